// The integrated NVM (iNVM) of the simulated Q70 (MAC types 36 and 37): 64
// one-time-programmable dwords the host reads at 0x12120 + 4 n. A record's
// bits 2-0 give its type: 0 the end (not programmed), 1 a word autoload
// (bits 15-9 the word address, bits 31-16 its value), 2 a register autoload
// (and one dword after it), 4 an RSA key (and eight after it). The dwords
// are the adapter's state file invm.bin (256 bytes, little-endian), made
// with the device's first use: with flash_present = no the word autoloads
// of the MAC address (words 0-2, the function's mac_address entry) and, in
// dword 61, the version record: image type in bits 28-23, major in bits
// 12-7 and minor in bits 6-3, taken from eeprom_version's nibbles 15-12
// (major), 7-4 (minor) and 3-0 (image type); with a flash nothing is
// programmed. Host writes do not program it.
#pragma once

#include <cstdint>
#include <vector>

#include "sim_host.h"

struct SimDevice;
struct SimFw1;
struct SimFw1Invm;

#define SIM_FW1_INVM_DATA 0x12120u
#define SIM_FW1_INVM_DWORDS 64u
#define SIM_FW1_INVM_VERSION_DWORD 61u

// Record types and fields.
#define SIM_FW1_INVM_RECORD_END 0u
#define SIM_FW1_INVM_RECORD_WORD 1u
#define SIM_FW1_INVM_RECORD_TYPE_MASK 0x7u
#define SIM_FW1_INVM_WORD_ADDRESS_SHIFT 9u
#define SIM_FW1_INVM_WORD_VALUE_SHIFT 16u
#define SIM_FW1_INVM_IMAGE_TYPE_SHIFT 23u
#define SIM_FW1_INVM_MAJOR_SHIFT 7u
#define SIM_FW1_INVM_MINOR_SHIFT 3u

// Whether a MAC type has the iNVM.
bool SimFw1HasInvm(uint32_t macType);
// The dwords a new adapter's iNVM holds.
std::vector<uint32_t> SimFw1InvmBuild(const SimAdapter &adapter);

// Device side (sim_fw1.cpp): null for a generation without one.
SimFw1Invm *SimFw1InvmCreate(SimDevice *device, uint32_t macType);
void SimFw1InvmRelease(SimFw1Invm *invm);
bool SimFw1InvmRead(SimFw1 *fw, uint32_t offset, uint32_t *value);
bool SimFw1InvmWrite(SimFw1 *fw, uint32_t offset, uint32_t value);

// For tests: the 64 dwords (empty without an iNVM).
std::vector<uint32_t> SimFw1InvmDwords(SimDevice *device);

// Programs record dword Index of the device's iNVM (bits only go from 0 to
// 1, as in a one-time-programmable array) and keeps it in the adapter's
// state; false without an iNVM or beyond it. The OTP model's programming
// road (sim_fw1_otp.h).
bool SimFw1InvmProgram(SimDevice *device, uint32_t index, uint32_t value);
