// The update library's platform layer for ESXi.
#include "vud_platform.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

#include "kephost.h"
#include "kepos_time.h"
#include "vud_log.h"

uint32_t _VudCheckRootPrivileges(bool *RestoreFlag)
{
    if (RestoreFlag != nullptr) {
        *RestoreFlag = false;
    }
    if (KepGetRealUserId() == 0) {
        return 0;
    }
    std::printf("Administrator privileges are needed to run application.\n");
    std::fflush(stdout);
    return 1;
}

uint32_t _VudGetProcessId(void) { return KepGetProcessId(); }

uint32_t _VudSetFileAttributes(const char *FileName)
{
    if (FileName == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    if (KepChangeFileMode(FileName, S_IRUSR) != 0) {
        int error = errno;
        VudDebugPrint("Chmod error - failed to set file attributes.\n");
        VudDebugPrint("errno = %d\n", error);
        return VUD_FILE_ACCESS_FAILED;
    }
    return 0;
}

int64_t _VudStringToInt64(const char *Text, char **End, int Base)
{
    if (Text == nullptr) {
        return 0;
    }
    errno = 0;
    return std::strtoll(Text, End, Base);
}

uint32_t _VudLocaltime(const time_t *Time, struct tm *BrokenDown)
{
    if (Time == nullptr || BrokenDown == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    return localtime_r(Time, BrokenDown) == nullptr ? VUD_INVALID_PARAMETER : 0;
}

uint32_t _VudGetTimeString(char *Buffer, size_t Size)
{
    if (Buffer == nullptr || Size < 26) {
        return VUD_INVALID_PARAMETER;
    }
    time_t now = static_cast<time_t>(KepGetSystemTime());
    struct tm local;
    if (_VudLocaltime(&now, &local) != 0 || asctime_r(&local, Buffer) == nullptr) {
        Buffer[0] = '\0';
        return 1;
    }
    return 0;
}

bool _VudIsPhyAccessSupported(VUD_DEVICE *) { return true; }

uint32_t _VudUnloadDriver(VUD_DEVICE *) { return 0; }

uint32_t _VudLoadDriver(VUD_DEVICE *) { return 0; }

uint32_t _VudForceFlashMode(VUD_DEVICE *, uint32_t) { return VUD_NOT_SUPPORTED; }

uint32_t VudCheckBaseDriverAccessToDevice(VUD_DEVICE *) { return VUD_NOT_SUPPORTED; }

uint32_t _VudSysUpdateMinSrev(VUD_DEVICE *, uint32_t) { return VUD_NOT_SUPPORTED; }

uint32_t _VudSysCheckNvmUpdateSupport(VUD_DEVICE *) { return VUD_BASE_DRIVER_FEATURE_UNSUPPORTED; }

uint32_t _VudSivoReadIoctlRegister32(VUD_DEVICE *, uint32_t, uint32_t *) { return VUD_NOT_SUPPORTED; }

uint32_t _VudGetAbsoluteFilePathToFile(const char *, char *) { return VUD_NOT_SUPPORTED; }

uint32_t _VudPlatformStartHook(void) { return 0; }

uint32_t _VudPlatformEndHook(void) { return 0; }

uint32_t _VudPlatformInterfaceCheckHook(VUD_DEVICE *) { return 0; }

void _VudPlatformLogOpenHook(FILE *, uint32_t) {}
