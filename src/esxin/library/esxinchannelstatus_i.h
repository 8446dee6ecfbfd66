// Status words of the base-driver channel and of the driver name and
// version queries (their texts live in the status registry).
#pragma once

#include "kepstatus.h"

namespace kepchannel {
inline constexpr KEP_STATUS kSuccess = 0x0u;
inline constexpr KEP_STATUS kInvalidParameter = 0x1u;
inline constexpr KEP_STATUS kNotEnoughSpace = 0xC86A0002u;
inline constexpr KEP_STATUS kNotImplemented = 0xC86A0003u;
inline constexpr KEP_STATUS kAdapterHandleInvalid = 0xC86A2001u;
inline constexpr KEP_STATUS kResourceAllocationFailed = 0xC86A2013u;
inline constexpr KEP_STATUS kInvalidDriverHandle = 0xC86A2016u;
inline constexpr KEP_STATUS kIoctlFailed = 0xC86A2017u;
inline constexpr KEP_STATUS kFlashRegionProtected = 0xC86A2035u;
inline constexpr KEP_STATUS kFlashBusy = 0xC86A2045u;
inline constexpr KEP_STATUS kBaseDriverNotFound = 0xC86A2050u;
inline constexpr KEP_STATUS kFlashWriteFailed = 0xC86A2051u;
inline constexpr KEP_STATUS kFlashReadFailed = 0xC86A2052u;
inline constexpr KEP_STATUS kCannotAccessRegisters = 0xC86A2054u;
inline constexpr KEP_STATUS kPostResetReconfiguration = 0xC86A2062u;
inline constexpr KEP_STATUS kInvalidPciSlot = 0xC86A4002u;
inline constexpr KEP_STATUS kIoDriverCallFailed = 0xC86A4009u;
inline constexpr KEP_STATUS kCannotReadDeviceList = 0xC86A4013u;
inline constexpr KEP_STATUS kBaseDriverCannotBeUnloaded = 0xC86A8014u;
inline constexpr KEP_STATUS kBaseDriverCannotBeLoaded = 0xC86A8016u;
inline constexpr KEP_STATUS kInterfaceNameNotFound = 0xC86A8023u;
inline constexpr KEP_STATUS kBaseDriverNotConnected = 0xC86A8024u;
} // namespace kepchannel
