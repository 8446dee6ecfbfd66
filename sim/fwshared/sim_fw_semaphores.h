// The arbitration registers that an adapter's firmware shares with the host
// software, as the 1- and 10-gigabit controllers have them:
// - the software semaphore register: a read that finds SMBI (bit 0) clear
//   sets it (that read owns it); SWESMBI (bit 1) is owned when a write of it
//   reads back set;
// - SW_FW_SYNC: software resource bits in the low half, the firmware's copy
//   of each bit where the family puts it; optionally a register semaphore
//   bit taken by the read that finds it clear.
// Fault switches make the firmware (or another agent) hold bits, for a
// number of milliseconds from the first look or always: smbi_held,
// swesmbi_held, swfw_held (the firmware bits of swfw_held_mask, default the
// NVM bit 0x1) and regsmp_held. The family keeps the record in its device
// state; the two registers come from the adapter's stored register file
// when the device is made and go back to it when it is released, so that
// bits a run leaves taken are seen taken by the next one.
#pragma once

#include <cstdint>
#include <map>
#include <string>

struct SimDevice;

// A firmware hold set by a fault switch: started at the first look while the
// switch is set, over when its milliseconds have passed or the host took the
// bits away.
struct SimFwHold {
    bool started = false;
    bool ended = false;
    uint64_t untilUs = 0;
};
using SimFwHolds = std::map<std::string, SimFwHold>;

// Whether the fault switch `name` (milliseconds or "always") holds at nowUs.
bool SimFwHeld(const SimDevice *device, SimFwHolds *holds, const char *name, uint64_t nowUs);
// The host took the held bits away: the hold is over.
void SimFwEndHold(SimFwHolds *holds, const char *name);

#define SIM_FW_SWSM_SMBI 0x1u
#define SIM_FW_SWSM_SWESMBI 0x2u
#define SIM_FW_SWFW_EEPROM 0x1u // the NVM resource bit, the held mask's default

// Where a family keeps the two registers and its firmware's bits.
struct SimFwSemaphoreLayout {
    uint32_t swsm;         // software semaphore register offset
    uint32_t swFwSync;     // SW_FW_SYNC offset
    uint32_t regsmpBit;    // SW_FW_SYNC bit taken by the read that finds it clear (0: none)
    // The firmware bits of SW_FW_SYNC that stand for a software resource mask.
    uint32_t (*firmwareBits)(const void *context, uint32_t mask);
    const void *context;
};

struct SimFwSemaphores {
    SimDevice *device = nullptr;
    SimFwSemaphoreLayout layout = {};
    SimFwHolds *holds = nullptr;      // the family's holds (shared with its other firmware holds)
    uint64_t (*nowUs)(void) = nullptr; // the seam's monotonic clock in microseconds
    // The registers as the host left them (without the bits the firmware
    // holds under a fault switch).
    uint32_t swsm = 0;
    uint32_t swFwSync = 0;
    // The two as loaded: only a value this process changed goes back, so
    // that what another process left in the shared register file meanwhile
    // stays.
    uint32_t loadedSwsm = 0;
    uint32_t loadedSwFwSync = 0;
};

// Register accesses: true when the offset is one of the two.
bool SimFwSemaphoreRead(SimFwSemaphores *semaphores, uint32_t offset, uint32_t *value);
bool SimFwSemaphoreWrite(SimFwSemaphores *semaphores, uint32_t offset, uint32_t value);
// The two registers from the stored register file, and back to it.
void SimFwSemaphoresLoad(SimFwSemaphores *semaphores);
void SimFwSemaphoresSave(SimFwSemaphores *semaphores);
// The firmware bits the firmware holds now (part of what SW_FW_SYNC reads).
uint32_t SimFwSemaphoreHeldBits(SimFwSemaphores *semaphores);
