// Character devices of the legacy drivers on the simulated host.
#include <cerrno>

#include "kep_platform.h"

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
