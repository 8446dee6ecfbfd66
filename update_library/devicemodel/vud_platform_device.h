// The platform layer's answers that involve device records or access-layer
// types: the native-driver mark of an adapter's location, the base-driver
// feature check, and the devlink (system interface) variants of device
// operations, which on ESXi have nothing behind them.
#pragma once

#include <cstdint>

#include "device_i.h"
#include "kephandle.h"

struct VUD_DEVICE;
struct VUD_FUNCTION;

// True when the adapter's location carries the native-driver mark; false,
// after an error line, when the location cannot be read.
bool _VudIsNativeDriverLocation(KEP_ADAPTER_HANDLE Adapter);

// 101 for a null device; else the status of the base-driver capability read
// (16 bytes into Capabilities).
[[nodiscard]] uint32_t _VudCheckBaseDriverFeatures(VUD_DEVICE *Device, uint8_t *Capabilities);

// The system interface's vendor information of a devlink device: all zeros here.
void _VudGetSysVendorInformation(VUD_DEVICE *Device, KEP_VENDOR_INFORMATION *Information);

// Devlink variants of operation-table slots (15, 24, 25, 26, 37, 41, 53, 64):
// each answers 100 (not supported).
[[nodiscard]] uint32_t _VudSysGetNvmVersion(VUD_DEVICE *Device);
[[nodiscard]] uint32_t _VudSysUpdateFlash(VUD_DEVICE *Device);
[[nodiscard]] uint32_t _VudSysUpdateOrom(VUD_DEVICE *Device);
[[nodiscard]] uint32_t _VudSysUpdateNetlist(VUD_DEVICE *Device);
[[nodiscard]] uint32_t _VudSysReadMacAddress(VUD_FUNCTION *Function, uint32_t Kind, uint8_t *Address);
[[nodiscard]] uint32_t _VudSysReadETrackId(VUD_DEVICE *Device, uint32_t Bank);
[[nodiscard]] uint32_t _VudSysIsOromSupported(VUD_DEVICE *Device, bool *Supported);
[[nodiscard]] uint32_t _VudSysReadModuleSecRev(VUD_DEVICE *Device, uint32_t Module, uint32_t *Revision);

// Platform hooks with no work on ESXi: the release of a function's devlink
// handle, and one hook nothing calls.
void _VudPlatformReleaseDevlinkHandleHook(void *DevlinkHandle);
[[nodiscard]] uint32_t _VudPlatformSpareHook(void);
