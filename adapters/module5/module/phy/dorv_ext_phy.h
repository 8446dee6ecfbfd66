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

// ---- The Cortina PHY and its I2C EEPROM -----------------------------------------------

// Finds the port whose I2C lines lead to the Cortina PHY and detects its
// EEPROM there (skipped when an earlier detection stands).
[[nodiscard]] KEP_STATUS _KepDorvCortinaDetectI2CPhyEeprom(KEP_ADAPTER_HANDLE Handle);
// Slot 378: the detection, then the EEPROM facts it found into a
// KEP_PHY_EEPROM_INFO (when given).
[[nodiscard]] KEP_STATUS _KepDorvCortinaDetectI2CPhyEepromSlot(KEP_ADAPTER_HANDLE Handle, void *Information);
// Byte 0 is written 0 first and its real value last, so an interrupted
// write leaves an image the PHY does not load. Every byte is written, so
// the slot's erase-first flag changes nothing.
[[nodiscard]] KEP_STATUS _KepDorvCortinaWritePhyEepromImage(KEP_ADAPTER_HANDLE Handle, void *Image, uint32_t Length,
                                                            uint8_t EraseFirst, KEP_PROGRESS_CALLBACK Progress);
[[nodiscard]] KEP_STATUS _KepDorvCortinaReadPhyEepromImage(KEP_ADAPTER_HANDLE Handle, void *Buffer, uint32_t Length,
                                                           KEP_PROGRESS_CALLBACK Progress);
[[nodiscard]] KEP_STATUS _KepDorvCortinaResetPhy(KEP_ADAPTER_HANDLE Handle);
