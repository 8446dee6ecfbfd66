// The wake-up filters of the emulated ports: every frame a port receives is
// matched against the filters the driver enabled, and each filter the frame
// matches sets its bit in the port's wake-up status. The families lay the
// filter and status registers out differently; the matching is done here.
// Fault switch wol_false_match: every enabled filter reports a match,
// whatever the frame holds.
#pragma once

#include <cstdint>
#include <vector>

struct SimDevice;

// Filter and status bits (one bit per filter, the same in both registers).
#define SIM_FW_WAKE_MAGIC 0x02u      // magic packet: six 0xFF bytes, then the address 16 times
#define SIM_FW_WAKE_DIRECTED 0x04u   // destination is the port's own address
#define SIM_FW_WAKE_MULTICAST 0x08u  // destination is a multicast address other than broadcast
#define SIM_FW_WAKE_BROADCAST 0x10u  // destination is the broadcast address
#define SIM_FW_WAKE_FILTERS (SIM_FW_WAKE_MAGIC | SIM_FW_WAKE_DIRECTED | SIM_FW_WAKE_MULTICAST | SIM_FW_WAKE_BROADCAST)

// The status bits of the enabled Filters that a received frame matches,
// for a port whose own address is Address (six bytes).
uint32_t SimFwWakeUpMatch(const SimDevice *device, const std::vector<uint8_t> &frame, const uint8_t *Address,
                          uint32_t Filters);

// The wake-up registers of the 1- and 10-gigabit MACs: the filter control
// register at 0x5808 and the status at 0x5810, whose bits a write of ones
// clears.
#define SIM_FW_WAKE_FILTER_CONTROL 0x5808u
#define SIM_FW_WAKE_STATUS 0x5810u

// A write of the status register at StatusOffset: clears the bits written
// as ones. False for any other register.
bool SimFwWakeUpStatusWrite(SimDevice *device, uint32_t StatusOffset, uint32_t offset, uint32_t value);

// A received frame on a 1- or 10-gigabit port: the filters of 0x5808 are
// matched against the port's address (receive address register 0, whose
// low dword at AddressLow holds bytes 0-3 and the next dword bytes 4-5)
// and the bits found are added to 0x5810.
void SimFwWakeUpReceive(SimDevice *device, const std::vector<uint8_t> &frame, uint32_t AddressLow);
