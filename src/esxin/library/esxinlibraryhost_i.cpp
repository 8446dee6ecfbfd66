// The host services of the access layer on ESXi, through the platform seam.
#include <cerrno>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

#include "kep_platform.h"
#include "kephost.h"

uint32_t KepGetRealUserId(void) { return KepPlatGetRealUserId(); }

uint32_t KepGetProcessId(void) { return static_cast<uint32_t>(KepPlatGetProcessId()); }

std::string KepGetHostPath(const char *Path) { return KepPlatHostPath(Path); }

int KepRemoveFile(const char *Path) { return std::remove(KepPlatHostPath(Path).c_str()); }

int KepRemoveDirectory(const char *Path) { return rmdir(KepPlatHostPath(Path).c_str()); }

int KepChangeFileMode(const char *Path, uint32_t Mode)
{
    return chmod(KepPlatHostPath(Path).c_str(), static_cast<mode_t>(Mode));
}

int KepRenameFile(const char *From, const char *To)
{
    if (From == nullptr || To == nullptr) {
        errno = EINVAL;
        return -1;
    }
    return KepPlatRenameFile(From, To);
}

bool KepIsReplaceableFile(const char *Path)
{
    if (Path == nullptr) {
        return false;
    }
    struct stat info = {};
    if (lstat(KepPlatHostPath(Path).c_str(), &info) != 0) {
        return errno == ENOENT;
    }
    return S_ISREG(info.st_mode) && info.st_nlink == 1 && info.st_uid == geteuid();
}

bool KepIsSameFile(const char *First, const char *Second)
{
    if (First == nullptr || Second == nullptr) {
        return false;
    }
    struct stat first = {};
    struct stat second = {};
    if (stat(KepPlatHostPath(First).c_str(), &first) != 0 || stat(KepPlatHostPath(Second).c_str(), &second) != 0) {
        return false;
    }
    return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

bool KepIsPathReadable(const char *Path)
{
    return Path != nullptr && access(KepPlatHostPath(Path).c_str(), R_OK) == 0;
}

bool KepIsPlainDirectory(const char *Path)
{
    struct stat info = {};
    return Path != nullptr && lstat(KepPlatHostPath(Path).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

void KepOpenSystemLog(const char *Ident, int Option, int Facility) { KepPlatOpenSystemLog(Ident, Option, Facility); }

void KepWriteSystemLog(int Priority, const char *Text) { KepPlatWriteSystemLog(Priority, Text); }

void KepCloseSystemLog(void) { KepPlatCloseSystemLog(); }
