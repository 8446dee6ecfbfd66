// The arbitration registers of the simulated 1-gigabit server family (MAC
// types 31-35), Q70 and Q71: the software semaphore register (0x5B50: SMBI
// bit 0, SWESMBI bit 1) and SW_FW_SYNC (0x5B5C: software bits 15-0, the
// firmware's copy of each bit 16 places up), on the model shared with the
// 10-gigabit emulator (sim_fw_semaphores.h) and its fault switches
// (smbi_held, swesmbi_held, swfw_held, swfw_held_mask).
#pragma once

#include <cstdint>

struct SimDevice;
struct SimFw1;
struct SimFw1Sync;

#define SIM_FW1_SW_FW_SYNC 0x5B5Cu
#define SIM_FW1_SWFW_FIRMWARE_SHIFT 16u

// Whether a MAC type has the two registers.
bool SimFw1HasSync(uint32_t macType);

// Device side (sim_fw1.cpp): null for a generation without them.
SimFw1Sync *SimFw1SyncCreate(SimDevice *device, uint32_t macType);
// Gives what the registers hold back to the stored register file.
void SimFw1SyncRelease(SimFw1Sync *sync);
// Register accesses: true when the offset is one of the two.
bool SimFw1SyncRead(SimFw1 *fw, uint32_t offset, uint32_t *value);
bool SimFw1SyncWrite(SimFw1 *fw, uint32_t offset, uint32_t value);

// What the registers hold as the host left them, without the side effect of
// a read (the SMBI a read takes) and without the bits a fault switch holds.
bool SimFw1SyncPeek(SimDevice *device, uint32_t *swsm, uint32_t *swFwSync);
