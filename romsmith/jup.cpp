// The instance lock: a write record lock on the lock file, taken without
// waiting. Record locks belong to the process, so the lock also ends when
// the process does; nothing is ever written into the file and it is never
// removed.
#include "jup.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

#include "kephost.h"
#include "vud_log.h"

namespace {

// Descriptor of the open lock file, -1 while none is open.
int gLockDescriptor = -1;

// Byte range of the lock: the whole file (length 0 reaches past any end of
// file) without a location, else one byte per segment and bus.
void GetLockRange(const char *Location, off_t *Start, off_t *Length)
{
    *Start = 0;
    *Length = 0;
    if (Location == nullptr) {
        return;
    }
    int segment = 0;
    int bus = 0;
    std::sscanf(Location, "%02d:%03d", &segment, &bus);
    *Start = static_cast<off_t>(segment) * 65536 + bus;
    *Length = 1;
}

void CloseLockFile(void)
{
    if (gLockDescriptor != -1) {
        close(gLockDescriptor);
        gLockDescriptor = -1;
    }
}

} // namespace

bool _JupIsLockHeldElsewhere(int Error)
{
    // POSIX lets a refused F_SETLK answer either EAGAIN or EACCES.
    return Error == EAGAIN || Error == EACCES;
}

uint32_t _JupLockInstanceAtPath(const char *Path, const char *Location)
{
    off_t start = 0;
    off_t length = 0;
    GetLockRange(Location, &start, &length);

    CloseLockFile();
    // Created as root in a shared folder: never follow a planted link.
    gLockDescriptor = open(Path, O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (gLockDescriptor == -1) {
        VUD_LOG_CALL_ERROR("open", -1);
        return JUP_LOCK_INSTANCE_ERROR;
    }

    struct flock request;
    std::memset(&request, 0, sizeof(request));
    request.l_type = F_WRLCK;
    request.l_whence = SEEK_SET;
    request.l_start = start;
    request.l_len = length;
    if (fcntl(gLockDescriptor, F_SETLK, &request) == -1) {
        int error = errno;
        VUD_LOG_CALL_ERROR("fcntl", -1);
        if (!_JupIsLockHeldElsewhere(error)) {
            // Not a conflict: the lock could not be requested at all, so the
            // run is not protected and must not go on as if it were.
            VudLogMessage(VUD_LOG_ERROR, "Cannot lock the instance lock file %s: %s.\n", Path,
                          std::strerror(error));
        }
        return JUP_LOCK_INSTANCE_ERROR;
    }

    if (Location != nullptr) {
        VudDebugPrint("Instance locks %s.\n", Location);
    }
    return 0;
}

uint32_t JupLockInstance(const char *Location)
{
    std::string path = KepGetHostPath(JUP_LOCK_FILE_PATH);
    return _JupLockInstanceAtPath(path.c_str(), Location);
}

uint32_t JupUnlockInstance(void)
{
    uint32_t result = 0;
    struct flock request;
    std::memset(&request, 0, sizeof(request));
    request.l_type = F_UNLCK;
    request.l_whence = SEEK_SET;
    request.l_start = 0;
    request.l_len = 0;
    if (fcntl(gLockDescriptor, F_SETLK, &request) == -1) {
        VUD_LOG_CALL_ERROR("fcntl", -1);
        result = JUP_LOCK_INSTANCE_ERROR;
    }
    CloseLockFile();
    return result;
}
