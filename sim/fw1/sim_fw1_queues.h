// The transmit and receive queues of the simulated 1-gigabit controller:
// the ring registers of every queue (transmit at 0x3800 + 0x100 n for
// n < 4 and 0xE000 + 0x40 n from 4 on, receive at 0x2800 / 0xC000 alike),
// whose rings live in the kernel access driver's DMA memory
// (sim_dma_ring.h). A write of a transmit tail with the transmitter on
// (TCTL 0x400 bit 1) sends what the host handed over at once. With MAC
// loopback (RCTL 0x100 bits 7-6 = 01) and the receiver on (RCTL bit 1)
// each frame sent comes back on the first receive queue that has a ring
// and is enabled; otherwise it goes to the wire. From the server family on
// a queue is enabled by bit 25 of its control register (+0x28) and the
// receive format is its SRRCTL's (+0x0C, bits 27-25: 0 legacy, 1 advanced;
// bits 6-0 the buffer in KB); before it only queue 0 receives, in the
// extended format when RFCTL (0x5008) bit 15 is set, else legacy, with
// the buffer size of RCTL. Frames with no receive descriptor are dropped.
#pragma once

#include <cstdint>
#include <vector>

#include "sim_device.h"

#define SIM_FW1_QUEUES 16u
#define SIM_FW1_TCTL 0x400u
#define SIM_FW1_TCTL_ENABLE 0x2u
#define SIM_FW1_RCTL 0x100u
#define SIM_FW1_RCTL_ENABLE 0x2u
#define SIM_FW1_RCTL_LOOPBACK_MASK 0xC0u
#define SIM_FW1_RCTL_MAC_LOOPBACK 0x40u
#define SIM_FW1_RFCTL 0x5008u
#define SIM_FW1_RFCTL_EXTENDED 0x8000u
#define SIM_FW1_QUEUE_ENABLE 0x02000000u
#define SIM_FW1_SRRCTL 0x0Cu

// Register blocks of queue n.
uint32_t SimFw1TxRing(uint32_t queue);
uint32_t SimFw1RxRing(uint32_t queue);

struct SimFw1;
// A host write the queue model takes (stored, then acted on); false for
// other offsets.
bool SimFw1QueueWrite(SimFw1 *fw, uint32_t offset, uint32_t value);
// Sends the queue's descriptors from its head up to (not including) the
// index, as a tail write with the transmitter on does; the QAV shaper's
// release (sim_fw1_qav.h).
void SimFw1TransmitUpTo(SimFw1 *fw, uint32_t queue, uint32_t end);
// A frame from the port's cable (the family row's wireReceive): received
// as a looped frame is.
void SimFw1WireReceive(SimDevice *device, const std::vector<uint8_t> &frame);
// A frame the port's own PHY hands the MAC (a cable test's capture),
// received the same way; false when no queue took it.
bool SimFw1ReceiveFromPhy(SimDevice *device, const std::vector<uint8_t> &frame);

// ---- What tests look at ---------------------------------------------------------------
// Frames the device put on the wire (not looped back, no cable) since it was made.
std::vector<std::vector<uint8_t>> SimFw1WireFrames(SimDevice *device);
