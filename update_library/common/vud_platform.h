// The update library's platform layer for ESXi: root check, process id,
// read-only file attributes, number conversion, local time, and the fixed
// answers of this platform to the device code's questions about driver
// interfaces (no devlink, no driver unload or reload, no ioctl registers).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <ctime>

#include "vud_status.h"

struct VUD_DEVICE;

// This layer answers VUD_SUCCESS, VUD_NOT_SUPPORTED, VUD_INVALID_PARAMETER,
// VUD_FILE_ACCESS_FAILED and VUD_BASE_DRIVER_FEATURE_UNSUPPORTED.

[[nodiscard]] uint32_t _VudCheckRootPrivileges(bool *RestoreFlag);
uint32_t _VudGetProcessId(void);
[[nodiscard]] uint32_t _VudSetFileAttributes(const char *FileName);
// Standard conversion rules (errno is ERANGE after an overflow); 0 for null.
int64_t _VudStringToInt64(const char *Text, char **End, int Base);
[[nodiscard]] uint32_t _VudLocaltime(const time_t *Time, struct tm *BrokenDown);
[[nodiscard]] uint32_t _VudGetTimeString(char *Buffer, size_t Size);

// Fixed answers of this platform.
bool _VudIsPhyAccessSupported(VUD_DEVICE *Device);
[[nodiscard]] uint32_t _VudUnloadDriver(VUD_DEVICE *Device);
[[nodiscard]] uint32_t _VudLoadDriver(VUD_DEVICE *Device);
[[nodiscard]] uint32_t _VudForceFlashMode(VUD_DEVICE *Device, uint32_t ModuleMask);
[[nodiscard]] uint32_t VudCheckBaseDriverAccessToDevice(VUD_DEVICE *Device);
[[nodiscard]] uint32_t _VudSysUpdateMinSrev(VUD_DEVICE *Device, uint32_t Module);
[[nodiscard]] uint32_t _VudSysCheckNvmUpdateSupport(VUD_DEVICE *Device);
[[nodiscard]] uint32_t _VudSivoReadIoctlRegister32(VUD_DEVICE *Device, uint32_t Register, uint32_t *Value);
[[nodiscard]] uint32_t _VudGetAbsoluteFilePathToFile(const char *Path, char *Output);

// Platform hooks: no platform work on ESXi.
[[nodiscard]] uint32_t _VudPlatformStartHook(void);
[[nodiscard]] uint32_t _VudPlatformEndHook(void);
[[nodiscard]] uint32_t _VudPlatformInterfaceCheckHook(VUD_DEVICE *Device);
void _VudPlatformLogOpenHook(FILE *Stream, uint32_t DebugMask);
