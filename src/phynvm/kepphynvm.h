// PHY NVM (PHY flash, PHY EEPROM, PHY ID NVM, helper images) and OTP entry
// points: size and range checks against the cached PHY NVM information,
// the PHY flash ownership flag, recovery-mode gating of the PHY ID NVM and
// the guards that keep OTP writes from clearing programmed bits.
#pragma once

#include <cstdint>

#include "kepadapterrecords.h"
#include "kepfunctiontable.h"

// ---- PHY flash and PHY EEPROM ---------------------------------------------------

[[nodiscard]] KEP_STATUS KepAcquirePhyFlashOwnership(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] KEP_STATUS KepReleasePhyFlashOwnership(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] KEP_STATUS KepWritePhyFlash8(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint8_t Value);
[[nodiscard]] KEP_STATUS KepWritePhyFlashImage(KEP_ADAPTER_HANDLE Handle, void *Image, uint32_t Length, uint8_t Flag,
                                 KEP_PROGRESS_CALLBACK Progress);
[[nodiscard]] KEP_STATUS KepReadPhyFlash8(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint8_t *Value);
[[nodiscard]] KEP_STATUS KepReadPhyFlash16(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint16_t *Value);
[[nodiscard]] KEP_STATUS KepReadPhyFlash32(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t *Value);
[[nodiscard]] KEP_STATUS KepReadPhyFlashImage(KEP_ADAPTER_HANDLE Handle, void *Buffer, uint32_t Length,
                                KEP_PROGRESS_CALLBACK Progress);
// The family fills the adapter's record; the record is then copied out,
// also when the family failed.
[[nodiscard]] KEP_STATUS KepGetPhyFlashInfo(KEP_ADAPTER_HANDLE Handle, void *Information);
[[nodiscard]] KEP_STATUS KepGetPhyFlashSize(KEP_ADAPTER_HANDLE Handle, uint32_t *Size);
[[nodiscard]] KEP_STATUS KepUploadFirmwareModule(KEP_ADAPTER_HANDLE Handle, uint32_t Module, void *Image, uint32_t Size,
                                   KEP_PROGRESS_CALLBACK Progress);
[[nodiscard]] KEP_STATUS KepReserved371(KEP_ADAPTER_HANDLE Handle, uint32_t Argument, void *First, void *Second);
[[nodiscard]] KEP_STATUS KepProgramPhyHelperImage(KEP_ADAPTER_HANDLE Handle, void *Image, uint32_t Size,
                                    KEP_PROGRESS_CALLBACK Progress);
[[nodiscard]] KEP_STATUS KepWritePhyEeprom8(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint8_t Value);
[[nodiscard]] KEP_STATUS KepWritePhyEepromImage(KEP_ADAPTER_HANDLE Handle, void *Image, uint32_t Length, uint8_t Flag,
                                  KEP_PROGRESS_CALLBACK Progress);
[[nodiscard]] KEP_STATUS KepReadPhyEeprom8(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint8_t *Value);
[[nodiscard]] KEP_STATUS KepReadPhyEepromImage(KEP_ADAPTER_HANDLE Handle, void *Buffer, uint32_t Length,
                                 KEP_PROGRESS_CALLBACK Progress);
[[nodiscard]] KEP_STATUS KepGetPhyEepromInfo(KEP_ADAPTER_HANDLE Handle, void *Information);
[[nodiscard]] KEP_STATUS KepGetPhyEepromSize(KEP_ADAPTER_HANDLE Handle, uint32_t *Size);
uint32_t KepGetPhyNvmType(KEP_ADAPTER_HANDLE Handle);

// ---- PHY ID NVM and PHY firmware versions ---------------------------------------

bool KepIsPhyIdNvmSupported(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] KEP_STATUS KepWritePhyIdNvm8(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint8_t Value);
[[nodiscard]] KEP_STATUS KepReadPhyIdNvm8(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint8_t *Value);
[[nodiscard]] KEP_STATUS KepWritePhyIdNvmImage(KEP_ADAPTER_HANDLE Handle, void *Image, uint32_t Size,
                                 KEP_PROGRESS_CALLBACK Progress);
[[nodiscard]] KEP_STATUS KepReadPhyIdNvmImage(KEP_ADAPTER_HANDLE Handle, void *Buffer, uint32_t Size,
                                KEP_PROGRESS_CALLBACK Progress);
// The version record is 8 bytes; another record size is refused.
[[nodiscard]] KEP_STATUS KepGetPhyFwVersion(KEP_ADAPTER_HANDLE Handle, void *Version, uint8_t RecordSize);
[[nodiscard]] KEP_STATUS KepGetPhyFwVersionFromNvmBank(KEP_ADAPTER_HANDLE Handle, void *Version, uint8_t RecordSize, uint8_t Bank,
                                         uint32_t Argument);

// ---- OTP ------------------------------------------------------------------------

// Every non-zero result of an OTP operation leaves its status line
// ("%08x - %s\n", category 0x40000); returns the status.
[[nodiscard]] KEP_STATUS _KepFinishOtpCall(KEP_STATUS Status);
[[nodiscard]] KEP_STATUS KepDetectOtp(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] KEP_STATUS KepIsOtpAvailable(KEP_ADAPTER_HANDLE Handle, bool *Available);
[[nodiscard]] KEP_STATUS KepGetOtpSize(KEP_ADAPTER_HANDLE Handle, uint32_t *Size);
[[nodiscard]] KEP_STATUS KepGetOtpInfoStructure(KEP_ADAPTER_HANDLE Handle, KEP_OTP_INFO *Information);
[[nodiscard]] KEP_STATUS KepReadOtp(KEP_ADAPTER_HANDLE Handle, void *Data, uint32_t *DataLength, void *LockBits,
                      uint32_t *LockBitLength);
[[nodiscard]] KEP_STATUS KepWriteOtp(KEP_ADAPTER_HANDLE Handle, void *Data, uint32_t *DataLength, void *LockBits,
                       uint32_t *LockBitLength);
[[nodiscard]] KEP_STATUS KepReadOtp32(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t *Value);
[[nodiscard]] KEP_STATUS KepWriteOtp32(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t Value);
[[nodiscard]] KEP_STATUS KepGetOtpLockBit(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, bool *Locked);
[[nodiscard]] KEP_STATUS KepSetOtpLockBit(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, bool Lock);
[[nodiscard]] KEP_STATUS KepGetOtpProtectionStatus(KEP_ADAPTER_HANDLE Handle, void *Status);
[[nodiscard]] KEP_STATUS KepGetAvailableOtpSize(KEP_ADAPTER_HANDLE Handle, uint32_t *Size);
