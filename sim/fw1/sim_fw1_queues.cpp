// The queue registers of the simulated 1-gigabit controller over the
// generic descriptor rings (sim_fw1_queues.h).
#include "sim_fw1_queues.h"

#include "fumo_mac_type.h"
#include "sim_dma_ring.h"
#include "sim_fw1_bcn.h"
#include "sim_fw1_breaker.h"
#include "sim_fw1_eee.h"
#include "sim_fw1_i.h"
#include "sim_fw1_ipsec.h"
#include "sim_fw1_line_loopback.h"
#include "sim_fw1_offload.h"
#include "sim_fw1_phy.h"
#include "sim_fw1_q66lan.h"
#include "sim_fw1_qav.h"
#include "sim_fw_cable.h"
#include "sim_fw_common.h"
#include "sim_fw1_steering.h"
#include "sim_fw1_timesync.h"
#include "sim_fw1_tso.h"
#include "sim_fw_loopback_faults.h"
#include "sim_fw_rss.h"
#include "sim_fw_wakeup.h"

namespace {
// Legacy, extended and advanced transmit data descriptors: length in w2
// bits 15-0, end of packet w2 bit 24; a context descriptor (w2 bits 29,
// 23, 22, 20 = 0x20000000: extended kind 0 or advanced kind 2) carries no
// data; the done bit is w3 bit 0 in all of them.
constexpr SimDmaTransmitLayout kTransmit = {2, 0xFFFFu, 0x01000000u, 0x20D00000u, 0x20000000u, 3, 0x1u};
// Receive write-back: legacy length in w2, status in w3; extended and
// advanced status in w2, length in w3, the addresses overwritten.
constexpr SimDmaReceiveLayout kReceiveLegacy = {2, 3, 0x1u, 0x2u, false};
constexpr SimDmaReceiveLayout kReceiveAdvanced = {3, 2, 0x1u, 0x2u, true};
constexpr uint32_t kSrrctlTypeShift = 25;
constexpr uint32_t kSrrctlTypeMask = 0x0E000000u;
constexpr uint32_t kSrrctlSizeMask = 0x7Fu;
constexpr uint32_t kRctlSizeShift = 16;
constexpr uint32_t kRctlSizeExtension = 0x02000000u;
// The multiple-receive-queue control: bits 2-0 010 is RSS.
constexpr uint32_t kMultipleQueues = 0x5818u;
constexpr uint32_t kQueueModeBits = 0x7u;
constexpr uint32_t kQueueModeRss = 0x2u;

uint32_t Stored(SimFw1 *fw, uint32_t offset) { return SimDeviceStoredRegister(fw->device, offset); }

// The server family and later: per-queue enables and SRRCTL.
bool PerQueueControl(const SimFw1 *fw) { return fw->macType >= fumo_Q60; }

bool Enabled(SimFw1 *fw, uint32_t block, uint32_t queue)
{
    if (Stored(fw, block + SIM_DMA_RING_LENGTH) == 0) {
        return false;
    }
    return PerQueueControl(fw) ? (Stored(fw, block + SIM_DMA_RING_CONTROL) & SIM_FW1_QUEUE_ENABLE) != 0 : queue == 0;
}

// RCTL's buffer size: BSIZE bits 17-16, scaled by 16 with BSEX (bit 25).
uint32_t RctlBufferBytes(uint32_t rctl)
{
    static const uint32_t kBytes[] = {2048, 1024, 512, 256};
    const uint32_t bytes = kBytes[(rctl >> kRctlSizeShift) & 0x3u];
    return (rctl & kRctlSizeExtension) != 0 && bytes != 2048 ? bytes * 16 : bytes;
}

// The transmit ring blocks (SimFw1TxRing): queues 0-3 in the legacy place,
// 4 on in the extended one.
constexpr uint32_t kLegacyTxBase = 0x3800u;
constexpr uint32_t kLegacyRingStride = 0x100u;
constexpr uint32_t kLegacyQueues = 4;
constexpr uint32_t kExtendedTxBase = 0xE000u;
constexpr uint32_t kExtendedRingStride = 0x40u;

// The queue, among the `count` ring blocks from `first` on (the block of
// queue q at base + stride * q), whose tail register is the offset, or
// SIM_FW1_QUEUES.
uint32_t TailQueueIn(uint32_t offset, uint32_t base, uint32_t stride, uint32_t first, uint32_t count)
{
    const uint32_t firstTail = base + stride * first + SIM_DMA_RING_TAIL;
    if (offset < firstTail) {
        return SIM_FW1_QUEUES;
    }
    const uint32_t distance = offset - firstTail;
    if (distance % stride != 0 || distance / stride >= count) {
        return SIM_FW1_QUEUES;
    }
    return first + distance / stride;
}

// The transmit queue whose tail register is the offset, or SIM_FW1_QUEUES.
// Asked at every register write, so it is computed rather than searched.
uint32_t TxQueueOfTail(uint32_t offset)
{
    const uint32_t legacy = TailQueueIn(offset, kLegacyTxBase, kLegacyRingStride, 0, kLegacyQueues);
    return legacy < SIM_FW1_QUEUES ? legacy
                                   : TailQueueIn(offset, kExtendedTxBase, kExtendedRingStride, kLegacyQueues,
                                                 SIM_FW1_QUEUES - kLegacyQueues);
}

// True when a queue took the frame.
bool Receive(SimFw1 *fw, const std::vector<uint8_t> &frame)
{
    constexpr uint32_t kAddressLow = 0x5400u; // receive address 0
    SimFwWakeUpReceive(fw->device, frame, kAddressLow);
    // The manageability circuit breaker stands between the port and the host.
    if (SimFw1BreakerTakes(fw, frame)) {
        return false;
    }
    const uint32_t rctl = Stored(fw, SIM_FW1_RCTL);
    if ((rctl & SIM_FW1_RCTL_ENABLE) == 0 || !SimFw1AddressFilterPasses(fw, frame)) {
        return false;
    }
    SimFw1TimesyncFrame(fw, frame, false);
    uint32_t steered = SimFw1SteeredQueue(fw, frame);
    steered = steered != SIM_FW1_QUEUES ? steered : SimFw1TupleQueue(fw, frame);
    const SimFw1EthertypeMatch ethertype = SimFw1MatchEthertypeFilter(fw, frame);
    if (steered == SIM_FW1_QUEUES && ethertype.steers) {
        steered = ethertype.queue;
    }
    const uint32_t queueing = Stored(fw, kMultipleQueues);
    const SimFwRssSteering rss = steered == SIM_FW1_QUEUES && (queueing & kQueueModeBits) == kQueueModeRss
                                     ? SimFwRssSteer(fw->device, queueing, frame)
                                     : SimFwRssSteering();
    if (rss.on) {
        steered = rss.queue;
    }
    for (uint32_t queue = 0; queue < SIM_FW1_QUEUES; queue++) {
        const uint32_t block = SimFw1RxRing(queue);
        if ((steered != SIM_FW1_QUEUES && queue != steered) || !Enabled(fw, block, queue)) {
            continue;
        }
        if (SimFw1QueueStuck(fw, queue)) {
            return false;
        }
        bool advanced = (Stored(fw, SIM_FW1_RFCTL) & SIM_FW1_RFCTL_EXTENDED) != 0;
        uint32_t bytes = RctlBufferBytes(rctl);
        if (PerQueueControl(fw)) {
            const uint32_t split = Stored(fw, block + SIM_FW1_SRRCTL);
            advanced = ((split & kSrrctlTypeMask) >> kSrrctlTypeShift) != 0;
            bytes = (split & kSrrctlSizeMask) != 0 ? (split & kSrrctlSizeMask) * 1024u : bytes;
        }
        std::vector<uint8_t> taken = frame;
        const SimFw1RxResult offloads = SimFw1ReceiveOffloads(fw, advanced, &taken);
        if (offloads.drop) {
            return false;
        }
        SimDmaRing ring = SimDmaRingAt(fw->device, block, false);
        if (SimDmaReceive(&ring, advanced ? kReceiveAdvanced : kReceiveLegacy, taken, bytes, offloads.statusBits,
                          offloads.lengthWordBits,
                          offloads.firstWordBits | rss.type | (advanced ? ethertype.firstWordBits : 0u), rss.hash)) {
            SimDmaStoreHead(fw->device, block, ring);
            return true;
        }
        return false; // the first enabled queue takes it or drops it
    }
    return false;
}

// The chipset MACs loop in their MAC-PHY interconnect: register 3 bits
// 13:12 01 (MAC side) or 10 (PHY side).
bool InterconnectLoopsBack(SimFw1 *fw)
{
    constexpr uint32_t kLoopbackRegister = 3;
    constexpr uint16_t kLoopbackBits = 0x3000u;
    uint16_t value = 0;
    if (!SimFw1TrlwRegister(fw->device, kLoopbackRegister, &value)) {
        return false;
    }
    const uint16_t mode = value & kLoopbackBits;
    return mode == 0x1000u || mode == 0x2000u;
}

// A SerDes or fiber port of the server family and later loops in its SerDes
// when the SerDes control register (0x24) has its loopback bit (4).
bool SerdesLoopsBack(SimFw1 *fw)
{
    constexpr uint32_t kSerdesControl = 0x24;
    constexpr uint32_t kSerdesLoopback = 0x10u;
    const std::string &media = fw->device->adapter->media;
    return fw->macType >= fumo_Q60 && media != "copper" && media != "sgmii" &&
           (Stored(fw, kSerdesControl) & kSerdesLoopback) != 0;
}

// Sends from the head to the tail, or to `end` when it is a descriptor index.
constexpr uint32_t kToTail = 0xFFFFFFFFu;
void Transmit(SimFw1 *fw, uint32_t queue, uint32_t end = kToTail)
{
    const uint32_t block = SimFw1TxRing(queue);
    if ((Stored(fw, SIM_FW1_TCTL) & SIM_FW1_TCTL_ENABLE) == 0 || !Enabled(fw, block, PerQueueControl(fw) ? queue : 0)) {
        return;
    }
    // The stalled transmitter takes no descriptor: the ring fills and stays full.
    if (SimFwFaultSet(fw->device, "tx_stalled")) {
        return;
    }
    SimDmaRing ring = SimDmaRingAt(fw->device, block, PerQueueControl(fw));
    if (end != kToTail) {
        ring.tail = end;
    }
    std::vector<SimDmaDescriptor> firsts;
    std::vector<SimDmaDescriptor> contexts;
    std::vector<std::vector<uint8_t>> frames = SimDmaTransmit(&ring, kTransmit, &firsts, &contexts);
    SimDmaStoreHead(fw->device, block, ring);
    // What leaves the port: each frame, or the segments it is cut into,
    // each segment protected and tagged as a frame of its own.
    std::vector<std::vector<uint8_t>> leaving;
    for (size_t i = 0; i < frames.size(); i++) {
        if (i >= firsts.size()) {
            leaving.push_back(std::move(frames[i]));
            continue;
        }
        const uint32_t *context = i < contexts.size() ? contexts[i].w : nullptr;
        std::vector<std::vector<uint8_t>> pieces;
        if (SimFw1Segmenting(firsts[i].w, context)) {
            pieces = SimFw1SegmentFrame(fw, firsts[i].w, context, frames[i]);
        } else {
            SimFw1TransmitOffloads(fw, firsts[i], &frames[i]);
            pieces.push_back(std::move(frames[i]));
        }
        for (std::vector<uint8_t> &piece : pieces) {
            SimFw1IpsecTransmit(fw, firsts[i].w, context, &piece);
            SimFw1InsertCongestionTag(fw, queue, firsts[i], &piece);
            leaving.push_back(std::move(piece));
        }
    }
    if (!leaving.empty()) {
        SimFw1EeeTransmitted(fw);
        SimFw1QavCount(fw, queue, static_cast<uint32_t>(leaving.size()));
    }
    const bool loopback = (Stored(fw, SIM_FW1_RCTL) & SIM_FW1_RCTL_LOOPBACK_MASK) == SIM_FW1_RCTL_MAC_LOOPBACK ||
                          SimFw1PhyLoopsBack(fw) || InterconnectLoopsBack(fw) || SerdesLoopsBack(fw);
    for (auto &frame : leaving) {
        SimFw1TimesyncFrame(fw, frame, true);
        if (loopback) {
            if (SimFwLoopbackFrame(fw->device, &frame)) {
                Receive(fw, frame);
            }
        } else if (SimFwCableSend(fw->device, frame)) {
            continue;
        } else {
            fw->wire.push_back(std::move(frame));
        }
    }
}
} // namespace

uint32_t SimFw1TxRing(uint32_t queue)
{
    return queue < kLegacyQueues ? kLegacyTxBase + kLegacyRingStride * queue : kExtendedTxBase + kExtendedRingStride * queue;
}

uint32_t SimFw1RxRing(uint32_t queue) { return queue < 4 ? 0x2800u + 0x100u * queue : 0xC000u + 0x40u * queue; }

bool SimFw1QueueWrite(SimFw1 *fw, uint32_t offset, uint32_t value)
{
    const uint32_t queue = TxQueueOfTail(offset);
    if (queue == SIM_FW1_QUEUES) {
        return false;
    }
    if (SimFw1QavShaping(fw)) {
        // The shaper sends what was earned before the new tail, and the rest later.
        SimFw1QavAdvance(fw);
        (void)SimDeviceStoreRegister(fw->device, offset, value);
        return true;
    }
    (void)SimDeviceStoreRegister(fw->device, offset, value);
    Transmit(fw, queue);
    return true;
}

void SimFw1TransmitUpTo(SimFw1 *fw, uint32_t queue, uint32_t end) { Transmit(fw, queue, end); }

void SimFw1WireReceive(SimDevice *device, const std::vector<uint8_t> &frame)
{
    SimFw1 *fw = SimFw1Of(device);
    if (fw != nullptr && fw->generation != nullptr && !SimFw1LineLoopFrame(fw, frame)) {
        (void)Receive(fw, frame);
    }
}

bool SimFw1ReceiveFromPhy(SimDevice *device, const std::vector<uint8_t> &frame)
{
    SimFw1 *fw = SimFw1Of(device);
    return fw != nullptr && fw->generation != nullptr && Receive(fw, frame);
}

std::vector<std::vector<uint8_t>> SimFw1WireFrames(SimDevice *device)
{
    SimFw1 *fw = SimFw1Of(device);
    return fw != nullptr ? fw->wire : std::vector<std::vector<uint8_t>>();
}
