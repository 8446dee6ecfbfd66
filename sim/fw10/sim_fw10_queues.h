// The transmit and receive queues of the simulated 10-gigabit MAC: the ring
// registers of every queue (transmit at 0x6000 + 0x40 n, receive at
// 0x1000 + 0x40 n below 64 and 0xD000 + 0x40 (n - 64) from 64 on), whose
// rings live in the kernel access driver's DMA memory (sim_dma_ring.h). A
// write of a transmit tail sends what the host handed over at once; with
// MAC loopback on (0x4240 bit 15) and receive enabled (0x3000 bit 0) each
// frame sent comes back on the first enabled receive queue that has a ring,
// in the format its SRRCTL names (bits 27-25: 0 legacy, 1 advanced
// one-buffer). Frames with no receive descriptor to take them are dropped.
// Tunnelled frames get their inner checksums filled on transmit and checked
// on receive (sim_fw_tunnel.h; the VXLAN port is register 0x507C).
#pragma once

#include <cstdint>
#include <vector>

#include "sim_device.h"

#define SIM_FW10_TX_RING_BASE 0x6000u
#define SIM_FW10_RX_RING_BASE 0x1000u
#define SIM_FW10_RX_RING_HIGH_BASE 0xD000u
#define SIM_FW10_RING_STRIDE 0x40u
#define SIM_FW10_RING_BASE_LOW 0x00u
#define SIM_FW10_RING_BASE_HIGH 0x04u
#define SIM_FW10_RING_LENGTH 0x08u
#define SIM_FW10_RING_HEAD 0x10u
#define SIM_FW10_RING_TAIL 0x18u
#define SIM_FW10_RING_CONTROL 0x28u
#define SIM_FW10_TX_HEAD_WB_LOW 0x38u
#define SIM_FW10_TX_HEAD_WB_HIGH 0x3Cu
#define SIM_FW10_QUEUE_ENABLE 0x02000000u
#define SIM_FW10_HEAD_WB_ENABLE 0x1u
#define SIM_FW10_QUEUES 128u
#define SIM_FW10_MAC_CONTROL 0x4240u
#define SIM_FW10_MAC_LOOPBACK 0x8000u
#define SIM_FW10_TX_DMA_CONTROL 0x4A80u
#define SIM_FW10_TX_DMA_ENABLE 0x1u
#define SIM_FW10_RX_CONTROL 0x3000u
#define SIM_FW10_RX_ENABLE 0x1u
#define SIM_FW10_SRRCTL_LOW 0x2100u // queues 0-15
#define SIM_FW10_SRRCTL_RING 0x14u  // queues 16 and up: in the ring's block
#define SIM_FW10_SRRCTL_SIZE_MASK 0x3Fu   // buffer size in KB
#define SIM_FW10_SRRCTL_TYPE_SHIFT 25u
#define SIM_FW10_SRRCTL_TYPE_MASK 0x0E000000u
#define SIM_FW10_RSCCTL 0x2Cu // in the receive ring's block
#define SIM_FW10_RSCCTL_ENABLE 0x1u

// Register offsets of queue n.
uint32_t SimFw10TxRing(uint32_t queue);
uint32_t SimFw10RxRing(uint32_t queue);
uint32_t SimFw10Srrctl(uint32_t queue);

struct SimFw10;
// A host write the queue model takes (stored, then acted on); false for
// other offsets.
bool SimFw10QueueWrite(SimFw10 *fw, uint32_t offset, uint32_t value);
// Receive coalescing (sim_fw10_rsc.cpp): false when the queue does not
// coalesce or the frame is no TCP segment (the caller delivers it);
// otherwise the frame was joined to its flow or delivered and its flow
// opened, taken telling whether it reached the host's memory.
struct SimDmaRing;
struct SimDmaReceiveLayout;
bool SimFw10RscReceive(SimFw10 *fw, uint32_t queue, SimDmaRing *ring, const SimDmaReceiveLayout &layout,
                       const std::vector<uint8_t> &frame, uint32_t bufferBytes, bool *taken);
// The receive queue of a frame's traffic class with the DCE mode on, else
// SIM_FW10_QUEUES (sim_fw10_steering.cpp).
uint32_t SimFw10ClassQueue(SimFw10 *fw, const std::vector<uint8_t> &frame);
// A frame hashed and steered by the shared RSS registers when the
// multiple-receive-queue mode is RSS alone; `on` false otherwise
// (sim_fw10_steering.cpp).
struct SimFwRssSteering;
// The queue of the pool of the receive address entry that holds a frame's
// destination with the pools on, else SIM_FW10_QUEUES; in a pool mode with
// RSS the frame's hash as well, which `rss` receives (sim_fw10_steering.cpp).
uint32_t SimFw10PoolQueue(SimFw10 *fw, const std::vector<uint8_t> &frame, SimFwRssSteering *rss);
// The queue of a frame's traffic class or pool (on J21 with both on, the
// pool's queue within its class's), else SIM_FW10_QUEUES.
uint32_t SimFw10ClassPoolQueue(SimFw10 *fw, const std::vector<uint8_t> &frame, SimFwRssSteering *rss);
SimFwRssSteering SimFw10RssSteer(SimFw10 *fw, const std::vector<uint8_t> &frame);
// The queue of the five-tuple filter that holds a received frame, else
// SIM_FW10_QUEUES (sim_fw10_tuple.cpp).
uint32_t SimFw10TupleQueue(SimFw10 *fw, const std::vector<uint8_t> &frame);
// The EtherType queue filter that steers a received frame (`steers` false
// when none does, `firstWordBits` the match the advanced write-back
// reports), and whether rx_queue_stuck stops a queue (sim_fw10_bcn.cpp).
struct SimFw10EthertypeSteering {
    bool steers = false;
    uint32_t queue = 0;
    uint32_t firstWordBits = 0;
};
SimFw10EthertypeSteering SimFw10EthertypeSteer(SimFw10 *fw, const std::vector<uint8_t> &frame);
bool SimFw10QueueStuck(SimFw10 *fw, uint32_t queue);
// The congestion-management tag a frame sent on a queue leaves with, when
// the BCN control tags that queue (sim_fw10_bcn.cpp).
void SimFw10InsertCongestionTag(SimFw10 *fw, uint32_t queue, std::vector<uint8_t> *frame);
// Whether the port's address filter takes a received frame: its destination
// in a valid receive address entry, or the promiscuous or broadcast bit of its
// kind on (sim_fw10_steering.cpp).
bool SimFw10AddressFilterPasses(SimFw10 *fw, const std::vector<uint8_t> &frame);
// Whether the port's PHY returns what the MAC sends (sim_fw10_phy_loopback.cpp).
bool SimFw10PhyLoopback(SimFw10 *fw);
// Whether the J21's or J23's transceiver returns what the MAC sends: the
// J21's analog register 0x24 bit 0, the J23's register 0x86 of analog page
// 4 bit 1 (sim_fw10_phy_loopback.cpp).
bool SimFw10TransceiverLoopback(SimFw10 *fw);
// A frame from the port's cable (the family row's wireReceive): received
// as a looped frame is.
void SimFw10WireReceive(SimDevice *device, const std::vector<uint8_t> &frame);

// ---- What tests look at ---------------------------------------------------------------
// Frames the device put on the wire (not looped back, no cable) since it was made.
std::vector<std::vector<uint8_t>> SimFw10WireFrames(SimDevice *device);
