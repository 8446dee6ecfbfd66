// The platform seam answered by the real ESXi user world.
#include "kep_platform.h"
#include "kep_platform_wait.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/utsname.h>
#include <syslog.h>
#include <unistd.h>

int KepPlatGetSystemName(char *buffer, size_t size)
{
    struct utsname name = {};
    if (buffer == nullptr || size == 0 || uname(&name) != 0) {
        return -1;
    }
    std::strncpy(buffer, name.sysname, size - 1);
    buffer[size - 1] = '\0';
    return 0;
}

uint32_t KepPlatGetRealUserId(void) { return static_cast<uint32_t>(getuid()); }

int32_t KepPlatGetProcessId(void) { return static_cast<int32_t>(getpid()); }

int KepPlatGetClock(int clock, uint64_t *nanoseconds)
{
    struct timespec now = {};
    if (nanoseconds == nullptr ||
        clock_gettime(clock == KEP_PLAT_CLOCK_MONOTONIC ? CLOCK_MONOTONIC : CLOCK_REALTIME, &now) != 0) {
        return -1;
    }
    *nanoseconds = static_cast<uint64_t>(now.tv_sec) * 1000000000ull + static_cast<uint64_t>(now.tv_nsec);
    return 0;
}

void KepPlatWaitUntil(uint64_t targetNanoseconds)
{
    KepPlatWaitOnMonotonicClock(targetNanoseconds);
}

int64_t KepPlatGetWallTime(void) { return static_cast<int64_t>(time(nullptr)); }

int KepPlatRunCommand(const char *command) { return command == nullptr ? -1 : system(command); }

FILE *KepPlatOpenCommand(const char *command) { return command == nullptr ? nullptr : popen(command, "r"); }

int KepPlatCloseCommand(FILE *stream) { return stream == nullptr ? -1 : pclose(stream); }

std::string KepPlatHostPath(const char *path) { return path == nullptr ? std::string() : std::string(path); }

int KepPlatRenameFile(const char *from, const char *to)
{
    if (from == nullptr || to == nullptr) {
        errno = EINVAL;
        return -1;
    }
    return rename(from, to);
}

int KepPlatSyncFile(int descriptor) { return fsync(descriptor); }

int KepPlatOpenDevice(const char *path, int flags) { return open(path, flags); }

int KepPlatDeviceIoctl(int descriptor, unsigned long request, void *argument)
{
    return ioctl(descriptor, request, argument);
}

int KepPlatCloseDevice(int descriptor) { return close(descriptor); }

FILE *KepPlatAdoptWrittenFile(FILE *stream, const char *) { return stream; }

FILE *KepPlatAdoptReadFile(FILE *stream, const char *) { return stream; }

void KepPlatOpenSystemLog(const char *ident, int option, int facility) { openlog(ident, option, facility); }

void KepPlatWriteSystemLog(int priority, const char *text) { syslog(priority, "%s", text); }

void KepPlatCloseSystemLog(void) { closelog(); }
