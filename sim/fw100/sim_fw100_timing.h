// The time-sync board parts of a simulated 100-gigabit adapter
// (sim_fw100_timing.cpp, sim_fw100_ptp.cpp): the software-controlled I/O
// expander that switches the SMA connectors, the clock generation unit and
// the satellite receiver (the shared timing parts, sim_fw_timing.h), and the
// precision clock of the MAC with the PHYs' port timers. Their state is the
// board's RAM: it lasts while the process runs.
#pragma once

#include <cstdint>
#include <map>

#include "sim_fw_timing.h"

struct SimFw100Command;

#define SIM_FW100_EXPANDER_HANDLE 0x0130u
#define SIM_FW100_EXPANDER_REGISTERS 16u
#define SIM_FW100_EXPANDER_IO_MAP 9u   // register 9: a set bit makes pin (bit + 8) an input
#define SIM_FW100_EXPANDER_INPUTS 0u   // register 0: bit 4 the receiver's presence line (high: unplugged)
#define SIM_FW100_GPS_BUS_ADDRESS 0x42u

struct SimFw100Expander {
    uint8_t registers[SIM_FW100_EXPANDER_REGISTERS] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF};
    bool pins[16] = {}; // the latched GPIO values
};

// One timer at a stamp of the simulated clock; it runs while enabled, one
// nanosecond a nanosecond. The MAC's counts nanoseconds, a PHY's counts
// nanoseconds << 32 (32 fraction bits).
struct SimFw100Timer {
    uint64_t base = 0;
    uint64_t stamp = 0; // monotonic nanoseconds of base
    bool running = false;
};

// A port's PHY timers and the registers the firmware keeps for it.
struct SimFw100PtpPort {
    std::map<uint16_t, uint32_t> registers; // offset -> value
    SimFw100Timer tx, rx;
    uint64_t startedAt = 0; // monotonic nanoseconds the timer last started (vernier measurement)
};

struct SimFw100Ptp {
    SimFw100Timer mac[2]; // source timers 0 and 1
    bool adjustPending[2] = {};
    uint64_t adjustAt[2] = {};
    int32_t adjustBy[2] = {};
    std::map<uint32_t, uint32_t> macRegisters;
    SimFw100PtpPort ports[20];
    std::map<uint32_t, uint32_t> quadRegisters; // quad << 16 | offset -> value
    uint32_t semaphore[8] = {};                 // per PF: bit 0 while owned
    uint32_t lowLatency = 0;
};

struct SimFw100Timing {
    SimFw100Expander expander;
    SimFwCgu cgu;
    SimFwUbxReceiver gps;
    SimFw100Ptp ptp;
};

// The board's answer to a topology, GPIO or I2C command addressed to its
// timing parts: true (with the return code) when the command was theirs.
bool SimFw100TimingTopology(SimFw100Command *command, uint16_t *rc);
bool SimFw100TimingPin(SimFw100Command *command, uint16_t *rc);
bool SimFw100TimingI2c(SimFw100Command *command, uint16_t *rc);
bool SimFw100TimingGpio(SimFw100Command *command, uint16_t *rc);

struct SimFw100;
// The MAC's time-sync registers (true when the offset is one of them).
bool SimFw100PtpRead(SimFw100 *firmware, uint32_t offset, uint32_t *value);
bool SimFw100PtpWrite(SimFw100 *firmware, uint32_t offset, uint32_t value);
