// The diagnostic side of the simulated 10-gigabit MAC: the clear-on-read
// statistics counters, the IEEE 1588 system clock with its transmit and
// receive time stamps on the host's clock, and the IPsec SA tables behind
// their index-and-command registers.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

struct SimFw10;

// ---- Statistics (sim_fw10_stats.cpp) --------------------------------------------
// Whether the offset is a statistics counter of the MAC type, which clears
// when read.
bool SimFw10IsStatisticsRegister(uint32_t macType, uint32_t offset);
// A counter read: its value, then 0.
bool SimFw10StatisticsRead(SimFw10 *fw, uint32_t offset, uint32_t *value);
// A frame through the MAC: the total transmitted (0x40D4) or received
// (0x40D0) packet counter counts it.
void SimFw10CountFrame(SimFw10 *fw, bool transmitted);

// ---- Time sync (sim_fw10_timesync.cpp) ------------------------------------------
// The system time, its increment, its adjustments and the two stamps.
bool SimFw10TimesyncRead(SimFw10 *fw, uint32_t offset, uint32_t *value);
bool SimFw10TimesyncWrite(SimFw10 *fw, uint32_t offset, uint32_t value);
// A frame sent or received: an IEEE 1588 frame (EtherType 0x88F7) latches
// the stamp of its direction when stamping is on and none is latched.
void SimFw10TimesyncFrame(SimFw10 *fw, const std::vector<uint8_t> &frame, bool transmitted);

// ---- IPsec tables (sim_fw10_ipsec.cpp) ------------------------------------------
bool SimFw10IpsecRead(SimFw10 *fw, uint32_t offset, uint32_t *value);
bool SimFw10IpsecWrite(SimFw10 *fw, uint32_t offset, uint32_t value);

// The record behind the clock and the tables, made on first use and
// released with the device.
struct SimFw10Clock {
    uint64_t time = 0;     // at `since`
    uint64_t since = 0;    // host microseconds
    uint32_t heldHigh = 0; // the high half fixed by the last low read
};
struct SimFw10Diag {
    SimFw10Clock clock;
    std::map<uint64_t, std::vector<uint32_t>> ipsec; // key: table << 32 | index
    std::map<uint32_t, uint32_t> ipsecRegisters;     // the index and data registers
};
SimFw10Diag *SimFw10DiagOf(SimFw10 *fw);
void SimFw10DiagRelease(SimFw10 *fw);

// ---- What tests look at ---------------------------------------------------------
struct SimDevice;
// The stored words of an IPsec table entry: transmit (table 0: four key
// words and the salt), receive IP address (2: four words), SPI (4: SPI and
// IP index) and key (6: four key words, the salt and the mode word).
std::vector<uint32_t> SimFw10IpsecEntry(SimDevice *device, uint32_t table, uint32_t index);
