// What the 1g and 10g IEEE 1588 clocks share: the recognition of a PTP
// event message (EtherType 0x88F7, plain or behind one VLAN tag, message
// type below 8: Sync, Delay_Req and the peer-delay pair), the only frames
// whose time stamps are latched, with its sequence id, and the two fault switches of the clocks (sim/README.md):
// ptp_no_tx_stamp (no transmit time stamp is ever latched) and
// ptp_clock_stuck (the system time does not run).
#pragma once

#include <cstdint>
#include <vector>

struct SimDevice;

// True for a PTP event message, with its sequence id.
bool SimFwPtpEventFrame(const std::vector<uint8_t> &frame, uint16_t *sequenceId);
bool SimFwPtpTxStampLost(const SimDevice *device);
bool SimFwPtpClockStuck(const SimDevice *device);
