// Files and environment. Files are opened on the host's folders (through the
// platform's path mapping), never through a final symbolic link (O_NOFOLLOW),
// and only when they are regular files: the type is checked on the opened
// descriptor, so nothing swapped in between a look-up and the open slips by.
// A file opened for writing must in addition have one link and belong to
// this user, so that an output cannot reach another name's content.
#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "esxinlibrary_i.h"
#include "kep_platform.h"
#include "kepdebugcategories.h"
#include "kepos_debug.h"
#include "kepos_file.h"
#include "kepos_string.h"

namespace {
// open(2) flags of an fopen mode, or -1 for a mode fopen would refuse.
int OpenFlagsOfMode(const char *mode)
{
    int flags;
    switch (mode[0]) {
    case 'r':
        flags = 0;
        break;
    case 'w':
        flags = O_CREAT | O_TRUNC;
        break;
    case 'a':
        flags = O_CREAT | O_APPEND;
        break;
    default:
        return -1;
    }
    bool update = false;
    for (const char *c = mode + 1; *c != '\0'; c++) {
        if (*c == '+') {
            update = true;
        } else if (*c == 'x') {
            flags |= O_EXCL;
        } else if (*c == 'e') {
            flags |= O_CLOEXEC;
        }
    }
    if (update) {
        flags |= O_RDWR;
    } else {
        flags |= mode[0] == 'r' ? O_RDONLY : O_WRONLY;
    }
    return flags;
}
} // namespace

FILE *KepOpenFile(const char *Path, const char *Mode)
{
    if (Path == nullptr || Mode == nullptr) {
        return nullptr;
    }
    int flags = OpenFlagsOfMode(Mode);
    if (flags < 0) {
        errno = EINVAL;
        return nullptr;
    }
    std::string path = KepPlatHostPath(Path);
    // Opened without blocking, so that a FIFO or a device named as a file
    // cannot hold the run; truncation waits until the target is known to be
    // a file this user may replace.
    int descriptor = open(path.c_str(), (flags & ~O_TRUNC) | O_NOFOLLOW | O_NONBLOCK, 0666);
    if (descriptor < 0) {
        return nullptr;
    }
    struct stat info = {};
    bool writes = (flags & O_ACCMODE) != O_RDONLY;
    bool refused = fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode) ||
                   (writes && (info.st_nlink > 1 || info.st_uid != geteuid()));
    if (!refused && (flags & O_TRUNC) != 0 && ftruncate(descriptor, 0) != 0) {
        refused = true;
    }
    if (!refused) {
        refused = fcntl(descriptor, F_SETFL, fcntl(descriptor, F_GETFL) & ~O_NONBLOCK) != 0;
    }
    FILE *stream = refused ? nullptr : fdopen(descriptor, Mode);
    if (stream == nullptr) {
        close(descriptor);
        if (refused) {
            errno = EINVAL;
        }
        return nullptr;
    }
    return writes ? KepPlatAdoptWrittenFile(stream, Path) : KepPlatAdoptReadFile(stream, Path);
}

int KepScanFormattedFile(FILE *Stream, const char *Format, ...)
{
    if (Stream == nullptr || Format == nullptr) {
        return 0;
    }
    va_list args;
    va_start(args, Format);
    int result = std::vfscanf(Stream, Format, args);
    va_end(args);
    return result;
}

int KepCloseFile(FILE *Stream)
{
    if (Stream == nullptr) {
        KepDebugPrint(KEP_DEBUG_OS, "There was an attempt to close NULL Stream\n");
        return 0;
    }
    return std::fclose(Stream);
}

int KepSyncFile(FILE *Stream)
{
    if (Stream == nullptr) {
        errno = EINVAL;
        return -1;
    }
    if (std::fflush(Stream) != 0) {
        return -1;
    }
    return KepPlatSyncFile(fileno(Stream));
}

const char *KepGetEnvironmentVariable(const char *Name, char *Buffer, size_t Size)
{
    const char *value = Name == nullptr ? nullptr : std::getenv(Name);
    if (value != nullptr && Buffer != nullptr) {
        size_t length = std::strlen(value);
        if (length < Size) {
            KepStringCopySafe(Buffer, Size, value, length + 1);
        }
    }
    return value;
}

bool _KepIsEsxcliCheckEnabled(void)
{
    char value[20] = {};
    KepGetEnvironmentVariable("MOX_CHECK_ESXCLI", value, sizeof(value));
    return std::strcmp(value, "TRUE") == 0;
}
