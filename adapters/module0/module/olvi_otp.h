// The one-time-programmable (OTP) memory of the integrated-NVM generations
// (MAC ids 70 to 72): its description to the access layer, the dword read,
// the verified dword write with retries, the per-block lock bits, the
// protection status, and the mirror of an OTP image into the Shadow RAM.
#pragma once

#include <cstdint>

#include "kepadapter.h"
#include "kephandle.h"
#include "kepstatus.h"

// ---- Geometry ------------------------------------------------------------------------------

#define OLVI_OTP_ACCESS_UNIT_BYTES 4u
#define OLVI_OTP_SIZE_IN_UNITS 64u           // 256 bytes
#define OLVI_OTP_UNITS_PER_LOCK_BIT 2u       // one lock bit per 8 bytes, 32 lock bits
#define OLVI_OTP_ONE_BIT_WRITE_TIMEOUT_US 10u

// ---- Registers -----------------------------------------------------------------------------

#define OLVI_REGISTER_OTP_DATA 0x12120u        // + byte offset rounded down to 4
#define OLVI_REGISTER_OTP_LOCK 0x12220u        // + 4 x lock-bit index; the bit in bit 0
#define OLVI_REGISTER_OTP_PROTECTION 0x12114u  // bit 0: protection enabled
#define OLVI_REGISTER_OTP_CONTROL 0x12324u
#define OLVI_OTP_CONTROL_WRITE_ENABLE 0x0000A5A1u  // written before any programming, 0 afterwards
#define OLVI_OTP_CONTROL_DISABLE 0x00000000u
#define OLVI_OTP_READY_MASK 0x5u
#define OLVI_OTP_READY_VALUE 0x1u
#define OLVI_OTP_POLL_STEP_US 5u
#define OLVI_OTP_WRITE_ATTEMPTS 10u

#define OLVI_REGISTER_SHADOW_WORD_WRITE 0x12018u  // (value << 16) | (word << 2) | 1; bit 1 done
#define OLVI_SHADOW_WORD_WRITE_START 0x1u
#define OLVI_SHADOW_WORD_WRITE_DONE 0x2u
#define OLVI_SHADOW_WORD_WRITE_POLLS 100u
#define OLVI_SHADOW_WORD_WRITE_STEP_US 5u
#define OLVI_SHADOW_RAM_MIRROR_WORDS 2048u
#define OLVI_OTP_MIRROR_MAX_BYTES 4097u

// The lock-bit index of a byte offset.
uint32_t _KepQ70OtpLockBitIndex(uint32_t ByteOffset);

// ---- Slot operations -----------------------------------------------------------------------

[[nodiscard]] KEP_STATUS _KepQ70InitializeOtp(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] KEP_STATUS _KepQ70IsOtpAvailable(KEP_ADAPTER_HANDLE Handle, bool *Available);
[[nodiscard]] KEP_STATUS _KepQ70ReadOtp32(KEP_ADAPTER_HANDLE Handle, uint32_t ByteOffset, uint32_t *Value);
[[nodiscard]] KEP_STATUS _KepQ70WriteOtp32(KEP_ADAPTER_HANDLE Handle, uint32_t ByteOffset, uint32_t Value);
[[nodiscard]] KEP_STATUS _KepQ70GetOtpLockBit(KEP_ADAPTER_HANDLE Handle, uint32_t ByteOffset, bool *LockBit);
[[nodiscard]] KEP_STATUS _KepQ70SetOtpLockBit(KEP_ADAPTER_HANDLE Handle, uint32_t ByteOffset, bool LockBit);
// *Status is one byte: 1 when protection is enabled, else 0.
[[nodiscard]] KEP_STATUS _KepQ70GetOtpProtectionStatus(KEP_ADAPTER_HANDLE Handle, void *Status);
[[nodiscard]] KEP_STATUS _KepOlviMirrorOtpImageToShadowRam(KEP_ADAPTER_HANDLE Handle, void *Image, uint32_t Length);

// ---- Module routines -----------------------------------------------------------------------

// Polls the OTP control register until (value & Mask) == Expected, Step µs
// apart, within BudgetUs; KEP_STATUS_OTP_ACCESS_FAILED when it never does
// (at once for a budget of 0).
[[nodiscard]] KEP_STATUS _KepQ70WaitOtpReady(KEP_ADAPTER_HANDLE Handle, uint32_t Mask, uint32_t Expected,
                                             uint32_t BudgetUs, uint32_t StepUs);
// Writes one Shadow RAM word through the word-write register;
// KEP_STATUS_ADAPTER_HANDLE_INVALID (0xC86A2001) when it never completes.
[[nodiscard]] KEP_STATUS _KepOlviWriteShadowWordByRegister(KEP_ADAPTER_HANDLE Handle, uint32_t Word, uint16_t Value);
