// The PHY ID NVM of the 40-gigabit OCP boards (MAC type 0x50003): its
// detection on port 1 or 3, byte access and image read and write.
#pragma once

#include <cstdint>

#include "kepfunctiontable.h"
#include "kephandle.h"
#include "kepstatus.h"

// 1 (not supported) on another MAC type; 0 otherwise, supported or not.
[[nodiscard]] KEP_STATUS _KepDorvGetPhyIdNvmConfiguration(KEP_ADAPTER_HANDLE Handle);
bool _KepDorvIsPhyIdNvmSupported(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] KEP_STATUS _KepDorvWritePhyIdNvm8(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint8_t Value);
[[nodiscard]] KEP_STATUS _KepDorvReadPhyIdNvm8(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint8_t *Value);
// Images are whole 16-bit words within the 256 bytes; others are refused
// (1) before the NVM is touched.
[[nodiscard]] KEP_STATUS _KepDorvWritePhyIdNvmImage(KEP_ADAPTER_HANDLE Handle, void *Image, uint32_t Length,
                                                    KEP_PROGRESS_CALLBACK Progress);
[[nodiscard]] KEP_STATUS _KepDorvReadPhyIdNvmImage(KEP_ADAPTER_HANDLE Handle, void *Buffer, uint32_t Length,
                                                   KEP_PROGRESS_CALLBACK Progress);
