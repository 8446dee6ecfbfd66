// The 40-gigabit module's operations for the remaining external PHYs: the
// Tamsker copper PHY's firmware version and the Broadcom PHY's reset and
// firmware upload into its processor's RAM.
#pragma once

#include <cstdint>

#include "kepfunctiontable.h"
#include "kephandle.h"
#include "kepstatus.h"

// Kind 0 only; Record points to a KEP_PHY_FIRMWARE_VERSION.
[[nodiscard]] KEP_STATUS _KepDorvTamskerGetPhyFirmwareVersionEx(KEP_ADAPTER_HANDLE Handle, uint32_t Kind, void *Record);
[[nodiscard]] KEP_STATUS _KepDorvTamskerGetPhyFirmwareVersionExString(KEP_ADAPTER_HANDLE Handle, uint32_t Kind,
                                                                      char *Text, uint64_t Size);

[[nodiscard]] KEP_STATUS _KepDorvBcmResetPhy(KEP_ADAPTER_HANDLE Handle);
// Image: 32-bit little-endian words; Length a multiple of 4.
[[nodiscard]] KEP_STATUS _KepDorvBcmUploadFirmware(KEP_ADAPTER_HANDLE Handle, const uint8_t *Image, uint32_t Length,
                                                   KEP_PROGRESS_CALLBACK Progress);
// Module kind 0 only.
[[nodiscard]] KEP_STATUS _KepDorvBcmUploadFirmwareModule(KEP_ADAPTER_HANDLE Handle, uint32_t Kind, void *Image,
                                                         uint32_t Length, KEP_PROGRESS_CALLBACK Progress);
