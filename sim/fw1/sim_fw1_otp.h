// The one-time-programmable (OTP) memory of the simulated Q70 (MAC types 36
// and 37) and Q71 (38): 64 dwords at 0x12120 + 4 n, 32 lock bits at
// 0x12220 + 4 i (bit 0; lock bit i covers bytes 8 i to 8 i + 7, dwords 2 i
// and 2 i + 1), the protection bit at 0x12114 (bit 0) and the control
// register 0x12324. On Q70 the dwords are the iNVM records (sim_fw1_invm.h);
// on Q71 they are the adapter's state file otp_data.bin (256 bytes,
// little-endian, all zero when new). The lock bits and the protection bit
// are the state file otp.bin (32 lock bytes, then the protection byte).
//
// Programming needs the control register enabled (any value other than 0
// written to it; 0 disables it again): a write to a data dword sets the
// written bits that are clear (bits never go back to 0), a write of bit 0 to
// a lock bit sets it. A locked dword, or any dword or lock bit once the
// protection bit is set, refuses programming: the write goes nowhere. A
// write of bit 0 to 0x12114 sets the protection bit for good. The control
// register reads 1 when the array is ready and 4 while it programs, a few
// microseconds on the seam's clock after each programming write.
#pragma once

#include <cstdint>
#include <vector>

struct SimDevice;
struct SimFw1;
struct SimFw1Otp;

#define SIM_FW1_OTP_DATA 0x12120u
#define SIM_FW1_OTP_DWORDS 64u
#define SIM_FW1_OTP_LOCK 0x12220u
#define SIM_FW1_OTP_LOCK_BITS 32u
#define SIM_FW1_OTP_DWORDS_PER_LOCK 2u
#define SIM_FW1_OTP_PROTECTION 0x12114u
#define SIM_FW1_OTP_CONTROL 0x12324u
#define SIM_FW1_OTP_READY 0x1u
#define SIM_FW1_OTP_BUSY 0x4u
// How long one programming write keeps the array busy (nanoseconds).
#define SIM_FW1_OTP_PROGRAM_NS 5000ull

// Device side (sim_fw1.cpp): null for a generation without the OTP.
SimFw1Otp *SimFw1OtpCreate(SimDevice *device, uint32_t macType);
void SimFw1OtpRelease(SimFw1Otp *otp);
bool SimFw1OtpRead(SimFw1 *fw, uint32_t offset, uint32_t *value);
bool SimFw1OtpWrite(SimFw1 *fw, uint32_t offset, uint32_t value);

// For tests: the 64 dwords, the lock bits (one per entry) and the
// protection bit (empty and false without an OTP).
std::vector<uint32_t> SimFw1OtpDwords(SimDevice *device);
std::vector<bool> SimFw1OtpLocks(SimDevice *device);
bool SimFw1OtpProtected(SimDevice *device);
