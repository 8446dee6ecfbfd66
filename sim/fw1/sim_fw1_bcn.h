// The congestion-management tag of the simulated 1-gigabit controller:
// with the tag offload on (BCN control 0x35A4 bits 0-1), a frame whose
// advanced data descriptor asks for it (w3 bit 7) leaves with four bytes
// inserted behind its addresses and VLAN tag (offset 16): 0x88, 0x86, 0 and
// the one's complement of the low byte of its transmit queue
// (sim_fw_bcn.h, with its fault switch bcn_tag_wrong).
#pragma once

#include <cstdint>
#include <vector>

#include "sim_dma_ring.h"

struct SimFw1;

void SimFw1InsertCongestionTag(SimFw1 *fw, uint32_t queue, const SimDmaDescriptor &first,
                               std::vector<uint8_t> *frame);
