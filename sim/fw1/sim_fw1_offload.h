// The 1-gigabit controller's offload bits around the shared frame offloads
// (sim_fw_offload.h). Transmit: the data descriptor bits the 10-gigabit
// MAC shares (SimFwDataDescriptorOffload). Receive: RXCSUM (0x5000) bit 8 checks the IPv4 header, bit 9 TCP and UDP,
// bit 11 the SCTP CRC; CTRL (0x0) bit 30 strips the VLAN tag; with RCTL bit
// 18 a tagged frame whose identifier is clear in the VLAN table (0x5600 +
// 4 (id / 32), bit id mod 32) is dropped. The results: legacy status byte
// VP 0x8, TCPCS 0x20, IPCS 0x40 and error byte TCPE 0x20, IPE 0x40 (w3),
// the tag in w3 bits 31-16; advanced status VP, TCPCS and IPCS as in the
// legacy byte, errors L4E bit 29 and IPE bit 30 (w2), the tag in w3 bits
// 31-16 beside the length, and an IPv4/SCTP frame's packet type bit 10 in w0.
#pragma once

#include <cstdint>
#include <vector>

#include "sim_dma_ring.h"

struct SimFw1;

// Applies what a frame's first data descriptor asks before it leaves.
void SimFw1TransmitOffloads(SimFw1 *fw, const SimDmaDescriptor &first, std::vector<uint8_t> *frame);

// The receive offloads of one frame, with the bits the descriptor gets.
struct SimFw1RxResult {
    bool drop = false;  // refused by the VLAN filter
    uint32_t statusBits = 0;
    uint32_t lengthWordBits = 0;
    uint32_t firstWordBits = 0;  // advanced: the packet type (SCTP bit 10)
};
// Checks (and maybe strips) a frame for a queue of the given format.
SimFw1RxResult SimFw1ReceiveOffloads(SimFw1 *fw, bool advanced, std::vector<uint8_t> *frame);
