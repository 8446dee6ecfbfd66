// The 100-gigabit data descriptor's offload bits around the shared frame
// offloads (sim_fw_offload.h). Transmit (second quadword, w2): the inner IP
// type in bits 10-9 (3: IPv4 with its header checksum filled) and the
// layer-4 type in bits 13-12 (1 TCP, 2 SCTP, 3 UDP: that checksum or CRC
// filled); the VLAN tag request (bit 7) is not acted on, the frame leaves
// as the host gave it. Receive:
// the device verifies every IPv4 header checksum, TCP and UDP checksum and
// SCTP CRC it finds and reports an error in write-back status bit 22 (IPv4
// header) or bit 23 (layer 4).
#pragma once

#include <cstdint>
#include <vector>

#include "sim_dma_ring.h"

struct SimDevice;

// Applies what a frame's first data descriptor asks before it leaves.
void SimFw100TransmitOffloads(SimDevice *device, const SimDmaDescriptor &first, std::vector<uint8_t> *frame);

// Verifies a received frame; returns the write-back status bits.
uint32_t SimFw100ReceiveOffloads(SimDevice *device, std::vector<uint8_t> *frame);
