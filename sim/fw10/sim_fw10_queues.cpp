// The queue registers of the simulated 10-gigabit MAC over the generic
// descriptor rings (sim_fw10_queues.h).
#include "sim_fw10_queues.h"

#include "sim_dma_ring.h"
#include "sim_fw10_diag.h"
#include "sim_fw10_i.h"
#include "sim_fw10_offload.h"
#include "sim_fw10_tag_parser.h"
#include "sim_fw10_vf.h"
#include "sim_fw_common.h"
#include "tesk_devids.h"
#include "sim_fw_cable.h"
#include "sim_fw_loopback_faults.h"
#include "sim_fw_macsec.h"
#include "sim_fw_rss.h"
#include "sim_fw_wakeup.h"
#include "sim_fw_tunnel.h"

namespace {
// Legacy and advanced transmit data descriptors: length in w2 bits 15-0,
// end of packet w2 bit 24; an advanced context descriptor (w2 bits 29 and
// 23-20 = 0x20200000) carries no data; the done bit is w3 bit 0 in both.
constexpr SimDmaTransmitLayout kTransmit = {2, 0xFFFFu, 0x01000000u, 0x20F00000u, 0x20200000u, 3, 0x1u};
// Receive write-back: legacy length in w2, status in w3; advanced
// (one-buffer) status in w2, length in w3, the addresses overwritten.
constexpr SimDmaReceiveLayout kReceiveLegacy = {2, 3, 0x1u, 0x2u, false};
constexpr SimDmaReceiveLayout kReceiveAdvanced = {3, 2, 0x1u, 0x2u, true};
constexpr uint32_t kDefaultBufferKb = 2;
constexpr uint32_t kLowRxQueues = 64;         // receive ring blocks at SIM_FW10_RX_RING_BASE
constexpr uint32_t kSrrctlAliasedQueues = 16; // SRRCTL also at SIM_FW10_SRRCTL_LOW
// The UDP port the MAC treats as VXLAN (bits 15-0).
constexpr uint32_t kVxlanPort = 0x507Cu;
// A tunnelled frame's transmit data descriptor mark in w2, beside its
// checksum requests: bit 17 (with bit 16 for NVGRE), and on the J47EM_a,
// whose descriptors give the tunnel a form of their own, bit 26 (with bit
// 16 for NVGRE).
constexpr uint32_t kTxTunnelled = 0x20000u;
struct TunnelMark {
    uint32_t macType;
    uint32_t mark;
};
constexpr TunnelMark kTunnelMarks[] = {{tesk_mac_J47EM_a, 0x4000000u}};
// Inner checksum errors of an advanced receive write-back (w2 bits 30 and 31).
constexpr uint32_t kRxL4Error = 1u << 30;
constexpr uint32_t kRxIpError = 1u << 31;
// The MAC security registers (sim_fw_macsec.h).
constexpr SimFwMacsecRegisters kMacsec = {0x8A04u, 0x8A08u, 0x8A0Cu, 0x8A14u, 0x8A1Cu, 0x8F04u, 0x8F20u};

uint32_t Stored(SimFw10 *fw, uint32_t offset) { return SimDeviceStoredRegister(fw->device, offset); }

uint16_t VxlanPort(SimFw10 *fw) { return static_cast<uint16_t>(Stored(fw, kVxlanPort)); }

uint32_t TunnelMarkOf(const SimFw10 *fw)
{
    for (const TunnelMark &row : kTunnelMarks) {
        if (row.macType == fw->facts->macType) {
            return row.mark;
        }
    }
    return kTxTunnelled;
}

// The inner checksum errors of a tunnelled frame, for the advanced write-back.
uint32_t TunnelErrors(SimFw10 *fw, const std::vector<uint8_t> &frame)
{
    const SimFwRxReport report = SimFwCheckTunnelRx(fw->device, frame, VxlanPort(fw));
    return (report.ipBad ? kRxIpError : 0u) | (report.l4Bad || report.sctpBad ? kRxL4Error : 0u);
}

// The first J21 parts (PCI revision 0) read and write every descriptor
// word inverted: the ring is complemented around the device's walk.
bool InvertedRings(const SimFw10 *fw)
{
    return fw->facts->macType == tesk_mac_J21 && fw->device->adapter->revision == 0;
}

void InvertRing(const SimDmaRing &ring)
{
    for (uint32_t i = 0; i < SimDmaRingCount(ring); i++) {
        SimDmaDescriptor d;
        if (!SimDmaReadDescriptor(ring, i, &d)) {
            return;
        }
        for (uint32_t &w : d.w) {
            w = ~w;
        }
        (void)SimDmaWriteDescriptor(ring, i, d);
    }
}

bool Enabled(SimFw10 *fw, uint32_t block)
{
    return (Stored(fw, block + SIM_FW10_RING_CONTROL) & SIM_FW10_QUEUE_ENABLE) != 0 &&
           Stored(fw, block + SIM_FW10_RING_LENGTH) != 0;
}

// The queue of `first` on, among the `count` ring blocks from `base`, whose
// tail register is the offset, or SIM_FW10_QUEUES. Asked at every register
// write, so it is computed rather than searched.
uint32_t TailQueueIn(uint32_t offset, uint32_t base, uint32_t first, uint32_t count)
{
    if (offset < base + SIM_FW10_RING_TAIL) {
        return SIM_FW10_QUEUES;
    }
    const uint32_t distance = offset - base - SIM_FW10_RING_TAIL;
    if (distance % SIM_FW10_RING_STRIDE != 0 || distance / SIM_FW10_RING_STRIDE >= count) {
        return SIM_FW10_QUEUES;
    }
    return first + distance / SIM_FW10_RING_STRIDE;
}

uint32_t TxQueueOfTail(uint32_t offset) { return TailQueueIn(offset, SIM_FW10_TX_RING_BASE, 0, SIM_FW10_QUEUES); }

// Receive queues 0-63 and 64 on have their blocks in two places (SimFw10RxRing).
uint32_t RxQueueOfTail(uint32_t offset)
{
    const uint32_t low = TailQueueIn(offset, SIM_FW10_RX_RING_BASE, 0, kLowRxQueues);
    return low < SIM_FW10_QUEUES ? low
                                 : TailQueueIn(offset, SIM_FW10_RX_RING_HIGH_BASE, kLowRxQueues,
                                               SIM_FW10_QUEUES - kLowRxQueues);
}

// The queue (0-15) whose SRRCTL is at the offset, at either of its two
// addresses, or kSrrctlAliasedQueues.
uint32_t AliasedSrrctlQueue(uint32_t offset)
{
    if (offset >= SIM_FW10_SRRCTL_LOW && offset < SIM_FW10_SRRCTL_LOW + 4 * kSrrctlAliasedQueues) {
        return offset % 4 == 0 ? (offset - SIM_FW10_SRRCTL_LOW) / 4 : kSrrctlAliasedQueues;
    }
    const uint32_t queue = TailQueueIn(offset + SIM_FW10_RING_TAIL - SIM_FW10_SRRCTL_RING, SIM_FW10_RX_RING_BASE, 0,
                                       kSrrctlAliasedQueues);
    return queue < SIM_FW10_QUEUES ? queue : kSrrctlAliasedQueues;
}

// Puts a frame into receive queue `queue`, with its RSS type and hash in
// an advanced write-back; false when that queue is not enabled (the frame
// is not taken).
bool ReceiveOn(SimFw10 *fw, uint32_t queue, const std::vector<uint8_t> &frame,
               const SimFwRssSteering &rss = SimFwRssSteering(), uint32_t firstWordBits = 0)
{
    const uint32_t block = SimFw10RxRing(queue);
    if (!Enabled(fw, block)) {
        return false;
    }
    if (SimFw10QueueStuck(fw, queue)) {
        return true;
    }
    SimDmaRing ring = SimDmaRingAt(fw->device, block, false);
    const uint32_t control = Stored(fw, SimFw10Srrctl(queue));
    uint32_t kb = control & SIM_FW10_SRRCTL_SIZE_MASK;
    kb = kb == 0 ? kDefaultBufferKb : kb;
    const bool advanced = ((control & SIM_FW10_SRRCTL_TYPE_MASK) >> SIM_FW10_SRRCTL_TYPE_SHIFT) != 0;
    const bool inverted = InvertedRings(fw);
    if (inverted) {
        InvertRing(ring);
    }
    const SimDmaReceiveLayout &layout = advanced ? kReceiveAdvanced : kReceiveLegacy;
    bool taken = false;
    if (!SimFw10RscReceive(fw, queue, &ring, layout, frame, kb * 1024u, &taken)) {
        std::vector<uint8_t> checked = frame;
        uint32_t security = advanced ? SimFwMacsecReceive(fw->device, kMacsec, &checked) : 0u;
        uint32_t securityFirstWord = 0;
        if (advanced) {
            SimFw10IpsecReceive(fw, &checked, &security, &securityFirstWord);
        }
        const SimFw10RxResult offloads = SimFw10ReceiveOffloads(fw, queue, advanced, &checked);
        taken = !offloads.drop &&
                SimDmaReceive(&ring, layout, checked, kb * 1024u,
                              offloads.statusBits | security | (advanced ? TunnelErrors(fw, frame) : 0u),
                              offloads.lengthWordBits,
                              offloads.firstWordBits | securityFirstWord | (advanced ? rss.type | firstWordBits : 0u),
                              advanced ? rss.hash : 0u);
    }
    if (inverted) {
        InvertRing(ring);
    }
    if (taken) {
        SimDmaStoreHead(fw->device, block, ring);
        SimFw10CountFrame(fw, false);
        SimFw10TimesyncFrame(fw, frame, false);
    }
    return true;
}

void Receive(SimFw10 *fw, const std::vector<uint8_t> &frame)
{
    constexpr uint32_t kAddressLow = 0xA200u; // receive address 0
    SimFwWakeUpReceive(fw->device, frame, kAddressLow);
    if ((Stored(fw, SIM_FW10_RX_CONTROL) & SIM_FW10_RX_ENABLE) == 0 || !SimFw10AddressFilterPasses(fw, frame)) {
        return;
    }
    // A frame an EtherType queue filter holds goes to the filter's queue.
    const SimFw10EthertypeSteering ethertype = SimFw10EthertypeSteer(fw, frame);
    if (ethertype.steers) {
        (void)ReceiveOn(fw, ethertype.queue, frame, SimFwRssSteering(), ethertype.firstWordBits);
        return;
    }
    // An FCoE frame goes to the queue its exchange identifier selects.
    const uint32_t redirected = SimFw10FcoeRedirect(fw, frame);
    if (redirected != SIM_FW10_FCOE_NOT_REDIRECTED) {
        (void)ReceiveOn(fw, redirected, frame);
        return;
    }
    // A frame a five-tuple filter holds goes to the filter's queue, one a
    // Gorlance filter holds to that filter's queue, one of a traffic class
    // to its class's queue, one for an address of a pool to the pool's
    // queue (on J21 with both on, the pool's queue within its class's; with
    // RSS in the pools, the hashed one within the pool's), or is lost there.
    SimFwRssSteering pooled;
    uint32_t steered = SimFw10TupleQueue(fw, frame);
    steered = steered < SIM_FW10_QUEUES ? steered : SimFw10GorlanceQueue(fw, frame);
    steered = steered < SIM_FW10_QUEUES ? steered : SimFw10ClassPoolQueue(fw, frame, &pooled);
    if (steered < SIM_FW10_QUEUES) {
        (void)ReceiveOn(fw, steered, frame, pooled);
        return;
    }
    // A hashed frame goes to the redirection table's queue, or is lost there.
    const SimFwRssSteering rss = SimFw10RssSteer(fw, frame);
    if (rss.on) {
        (void)ReceiveOn(fw, rss.queue, frame, rss);
        return;
    }
    for (uint32_t queue = 0; queue < SIM_FW10_QUEUES; queue++) {
        if (ReceiveOn(fw, queue, frame)) {
            return; // the first enabled queue takes it or drops it
        }
    }
}

// The adapter's switch: a frame to the address of a virtual function goes
// to that function's first receive queue, whatever the loopback; true when
// the frame was for a function (taken or lost there).
bool SwitchToFunction(SimFw10 *fw, const std::vector<uint8_t> &frame)
{
    const uint32_t vf = frame.size() >= SIM_FW10_ADDRESS_BYTES ? SimFw10VfOfAddress(fw, frame.data())
                                                               : SIM_FW10_MAX_VFS;
    if (vf >= SIM_FW10_MAX_VFS) {
        return false;
    }
    if (!SimFwFaultSet(fw->device, "vf_queue_dead") &&
        (Stored(fw, SIM_FW10_RX_CONTROL) & SIM_FW10_RX_ENABLE) != 0) {
        (void)ReceiveOn(fw, vf * SIM_FW10_VF_QUEUES, frame);
    }
    return true;
}

// One frame leaving the port: counted and stamped, then to a virtual
// function, the loopback or the wire.
void Leave(SimFw10 *fw, bool loopback, std::vector<uint8_t> *frame)
{
    SimFw10CountFrame(fw, true);
    SimFw10TimesyncFrame(fw, *frame, true);
    if (SwitchToFunction(fw, *frame)) {
        return;
    }
    if (loopback) {
        if (SimFwLoopbackFrame(fw->device, frame)) {
            Receive(fw, *frame);
        }
    } else if (SimFwCableSend(fw->device, *frame)) {
        fw->wireFramesBySpeed[SimFw10LinkSpeed(fw)]++;
    } else {
        fw->wire.push_back(std::move(*frame));
    }
}

void Transmit(SimFw10 *fw, uint32_t queue)
{
    const uint32_t block = SimFw10TxRing(queue);
    const bool dmaOn = fw->facts->macType == tesk_mac_J21 ||
                       (Stored(fw, SIM_FW10_TX_DMA_CONTROL) & SIM_FW10_TX_DMA_ENABLE) != 0;
    if (!dmaOn || !Enabled(fw, block)) {
        return;
    }
    // The stalled transmitter takes no descriptor: the ring fills and stays full.
    if (SimFwFaultSet(fw->device, "tx_stalled")) {
        return;
    }
    SimDmaRing ring = SimDmaRingAt(fw->device, block, true);
    const bool inverted = InvertedRings(fw);
    if (inverted) {
        InvertRing(ring);
    }
    std::vector<SimDmaDescriptor> firsts;
    std::vector<SimDmaDescriptor> contexts;
    std::vector<std::vector<uint8_t>> frames = SimDmaTransmit(&ring, kTransmit, &firsts, &contexts);
    if (inverted) {
        InvertRing(ring);
    }
    SimDmaStoreHead(fw->device, block, ring);
    const bool loopback = (Stored(fw, SIM_FW10_MAC_CONTROL) & SIM_FW10_MAC_LOOPBACK) != 0 || SimFw10PhyLoopback(fw) ||
                          SimFw10TransceiverLoopback(fw);
    for (size_t i = 0; i < frames.size(); i++) {
        std::vector<uint8_t> &frame = frames[i];
        const uint32_t *context = i < contexts.size() ? contexts[i].w : nullptr;
        std::vector<std::vector<uint8_t>> leaving;
        if (i < firsts.size() && SimFw10Segmenting(firsts[i].w, context)) {
            // Each segment is protected on its own, as a frame of its own.
            leaving = SimFw10SegmentFrame(fw, firsts[i].w, context, frame);
            for (std::vector<uint8_t> &segment : leaving) {
                SimFw10IpsecTransmit(fw, firsts[i].w, context, &segment);
            }
        } else {
            if (i < firsts.size() && (firsts[i].w[2] & TunnelMarkOf(fw)) != 0) {
                (void)SimFwApplyTunnelTxOffloads(fw->device, &frame, VxlanPort(fw),
                                                 SimFwDataDescriptorOffload(firsts[i].w));
            } else if (i < firsts.size()) {
                SimFw10ApplyTxOffloads(fw, &frame, SimFwDataDescriptorOffload(firsts[i].w));
                SimFw10FcoeTransmit(fw, firsts[i].w, &frame);
                SimFwMacsecTransmit(fw->device, kMacsec, firsts[i].w, &frame);
                SimFw10IpsecTransmit(fw, firsts[i].w, context, &frame);
                SimFw10InsertCongestionTag(fw, queue, &frame);
            }
            leaving.push_back(std::move(frame));
        }
        for (std::vector<uint8_t> &out : leaving) {
            Leave(fw, loopback, &out);
        }
    }
}
} // namespace

uint32_t SimFw10TxRing(uint32_t queue) { return SIM_FW10_TX_RING_BASE + SIM_FW10_RING_STRIDE * queue; }

uint32_t SimFw10RxRing(uint32_t queue)
{
    return queue < kLowRxQueues ? SIM_FW10_RX_RING_BASE + SIM_FW10_RING_STRIDE * queue
                                : SIM_FW10_RX_RING_HIGH_BASE + SIM_FW10_RING_STRIDE * (queue - kLowRxQueues);
}

uint32_t SimFw10Srrctl(uint32_t queue)
{
    return queue < kSrrctlAliasedQueues ? SIM_FW10_SRRCTL_LOW + 4 * queue : SimFw10RxRing(queue) + SIM_FW10_SRRCTL_RING;
}

bool SimFw10QueueWrite(SimFw10 *fw, uint32_t offset, uint32_t value)
{
    // SRRCTL of queues 0-15 answers at both its addresses (0x2100 + 4 n and
    // +0x14 of the ring's block), one register.
    const uint32_t aliased = AliasedSrrctlQueue(offset);
    if (aliased < kSrrctlAliasedQueues) {
        (void)SimDeviceStoreRegister(fw->device, SimFw10RxRing(aliased) + SIM_FW10_SRRCTL_RING, value);
        (void)SimDeviceStoreRegister(fw->device, SIM_FW10_SRRCTL_LOW + 4 * aliased, value);
        return true;
    }
    const uint32_t txQueue = TxQueueOfTail(offset);
    const uint32_t rxQueue = txQueue < SIM_FW10_QUEUES ? SIM_FW10_QUEUES : RxQueueOfTail(offset);
    if (txQueue == SIM_FW10_QUEUES && rxQueue == SIM_FW10_QUEUES) {
        return false;
    }
    (void)SimDeviceStoreRegister(fw->device, offset, value);
    if (txQueue < SIM_FW10_QUEUES) {
        Transmit(fw, txQueue);
    }
    return true;
}

void SimFw10WireReceive(SimDevice *device, const std::vector<uint8_t> &frame)
{
    SimFw10 *fw = SimFw10Of(device);
    if (fw != nullptr) {
        Receive(fw, frame);
    }
}

std::vector<std::vector<uint8_t>> SimFw10WireFrames(SimDevice *device)
{
    SimFw10 *fw = SimFw10Of(device);
    return fw != nullptr ? fw->wire : std::vector<std::vector<uint8_t>>();
}
