// The platform seam answered by the simulated ESXi host.
#include "kep_platform.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <syslog.h>
#include <unistd.h>

int KepPlatGetSystemName(char *buffer, size_t size)
{
    if (buffer == nullptr || size == 0) {
        return -1;
    }
    std::strncpy(buffer, "VMkernel", size - 1);
    buffer[size - 1] = '\0';
    return 0;
}

uint32_t KepPlatGetRealUserId(void) { return static_cast<uint32_t>(getuid()); }

int32_t KepPlatGetProcessId(void) { return static_cast<int32_t>(getpid()); }
std::string KepPlatHostPath(const char *path) { return path == nullptr ? std::string() : std::string(path); }

int KepPlatOpenDevice(const char *, int)
{
    errno = ENOENT;
    return -1;
}

int KepPlatDeviceIoctl(int, unsigned long, void *)
{
    errno = EBADF;
    return -1;
}

int KepPlatCloseDevice(int) { return 0; }

void KepPlatOpenSystemLog(const char *, int, int) {}

void KepPlatWriteSystemLog(int, const char *) {}

void KepPlatCloseSystemLog(void) {}
