// The congestion-management (BCN) tag the 1g and 10g MACs insert on
// transmit: four bytes behind a frame's addresses and VLAN tag (offset
// 16), the tag's EtherType (0x88 0x86), 0 and the one's complement of the
// low byte of the transmit queue. Each family decides from its own
// registers and descriptor whether a frame gets it. The fault switch
// bcn_tag_wrong leaves the queue byte uncomplemented.
#pragma once

#include <cstdint>
#include <vector>

struct SimDevice;

#define SIM_FW_BCN_ETHERTYPE 0x8886u

// Inserts the tag of transmit queue `queue` with EtherType `ethertype`; a
// frame shorter than the offset is left as it is.
void SimFwInsertCongestionTag(SimDevice *device, uint16_t ethertype, uint32_t queue, std::vector<uint8_t> *frame);
