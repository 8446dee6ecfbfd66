// The 100-gigabit data descriptor's offload bits around the shared frame
// offloads (sim_fw_offload.h). Transmit (second quadword, w2): the inner IP
// type in bits 10-9 (3: IPv4 with its header checksum filled) and the
// layer-4 type in bits 13-12 (1 TCP, 2 SCTP, 3 UDP: that checksum or CRC
// filled); the VLAN tag request (bit 7) puts the 802.1Q tag of w3 bits
// 31-16 behind the source address. Receive: the device verifies every IPv4
// header checksum, TCP and UDP checksum and SCTP CRC it finds and reports
// an error in write-back status bit 22 (IPv4 header) or bit 23 (layer 4).
// The receiving VSI's properties decide its VLAN handling: VLAN flags
// (byte 10) bit 4 takes untagged frames only (vlan_filter_off lets tagged
// ones by), and VLAN field 1 (byte 8) at 7 strips the tag into the
// write-back (status bit 2, the tag in bits 31-16 of the first word).
#pragma once

#include <cstdint>
#include <vector>

#include "sim_dma_ring.h"

struct SimDevice;

// Applies what a frame's first data descriptor asks before it leaves.
void SimFw100TransmitOffloads(SimDevice *device, const SimDmaDescriptor &first, std::vector<uint8_t> *frame);

// Whether the VSI of these properties takes the frame.
bool SimFw100VsiTakesFrame(SimDevice *device, const std::vector<uint8_t> &vsiProps, const std::vector<uint8_t> &frame);

// Verifies a received frame and strips its tag when the VSI says so; the
// write-back bits.
struct SimFw100RxBits {
    uint32_t status = 0;
    uint32_t firstWord = 0;
};
SimFw100RxBits SimFw100ReceiveOffloads(SimDevice *device, const std::vector<uint8_t> &vsiProps,
                                       std::vector<uint8_t> *frame);
