// The LAN queues of a 40-gigabit function. Enable registers: a queue's
// status bit follows its request bit at once, unless the queue_stuck
// switch holds every status bit where it was. The PF's queue allocation
// register shows the "lan_queues" queues of the host description (none by
// default). A queue's ring is read from its context in the host-memory
// cache: a transmit tail write hands the descriptors up to the tail to the
// device, which sends their frames, marks each descriptor done (type 0xF),
// moves its head (0xE4000 + 4q) and, when the context asks, writes the head
// into the write-back word. With the port in a loopback (a firmware
// loopback mode, or the main VSI's loopback flag), every frame comes back
// into receive queue 0, or the queue receive-side scaling steers it to
// (sim_fw40_rss.cpp): into the buffer of the descriptor at its head (16
// or 32 bytes, as its context says), written back with done, end of packet
// and the length in bits 63-38, and the receive checks' report: the IPv4
// header checksum error in bit 22, the TCP/UDP checksum or SCTP CRC error
// in bit 23, and the packet type in bits 37-30 (24 for an IPv4 frame, 1 for
// any other; a hashed frame carries its hash in bits 63-32 of the first
// quadword, hash-present bits 13-12 and the packet type of its hashed
// kind). Without a receive descriptor the frame is gone. The port's good-packet counters count what passed.
// A frame whose context descriptor asks for segmentation leaves as its
// segments (sim_fw40_tso.cpp). Before a frame leaves, the transmit offloads fill its checksums and tag
// (sim_fw40_offload.cpp) and the PF's FCoE completes an FCoE frame; a
// received FCoE frame may be distributed by its exchange (sim_fw40_fcoe.cpp). A VF's frame to another VF of the port goes
// through the VEB instead (sim_fw40_vfswitch.cpp).
#include <cstring>

#include "kepbytes.h"
#include "sim_dma_ring.h"
#include "sim_fw40_i.h"
#include "sim_moxdriver.h"
#include "sim_fw_cable.h"
#include "sim_fw_loopback_faults.h"
#include "sim_fw_offload.h"

namespace {
constexpr uint32_t kTransmitEnable = 0x100000;
constexpr uint32_t kReceiveEnable = 0x120000;
constexpr uint32_t kTransmitTail = 0x108000;
constexpr uint32_t kTransmitHead = 0xE4000;
constexpr uint32_t kReceiveTail = 0x128000;
constexpr uint32_t kQueues = 1536;
constexpr uint32_t kRequest = 0x1;
constexpr uint32_t kStatus = 0x4;
constexpr uint32_t kQueueAllocation = 0x1C0400;
constexpr uint32_t kAllocationValid = 0x80000000u;
constexpr uint32_t kAllocationLastShift = 16;
constexpr uint32_t kQueuesPerFunction = 64;
constexpr uint32_t kFrameSize = 0x1E2140;
constexpr uint32_t kFrameSizeShift = 16;
constexpr uint16_t kDefaultFrameSize = 0x2600;
constexpr uint32_t kLoopbackQueue = 0;
constexpr uint32_t kVsiSecurityFlags = 4;
constexpr uint8_t kVsiAllowLoopback = 0x1;
// The receive write-back quadword: done and end of packet, the checksum
// error bits, the packet type and the length.
constexpr uint64_t kRxDoneEop = 0x3;
constexpr uint64_t kRxErrorIp = 1ull << 22;
constexpr uint64_t kRxErrorL4 = 1ull << 23;
constexpr uint32_t kRxPacketTypeShift = 30;
constexpr uint64_t kRxPacketTypeBits = 0xFF;
constexpr uint64_t kRxHashPresent = 3ull << 12; // the hash in the high half of the first quadword
constexpr uint64_t kRxTagPresent = 1ull << 2;   // the stripped tag in bits 31-16 of the first quadword
constexpr uint32_t kRxTagShift = 16;
constexpr uint64_t kPacketTypeIpv4 = 24;
constexpr uint64_t kPacketTypeL2 = 1;
constexpr uint32_t kRxLengthShift = 38;

// Counter registers (+ 8 x port): 40-bit counters read low then high.
struct Counter {
    uint32_t offset;
    uint64_t SimFw40PortCounters::*value;
};
constexpr Counter kCounters[] = {
    {0x300000, &SimFw40PortCounters::rxBytes},     {0x3005A0, &SimFw40PortCounters::rxUnicast},
    {0x3005C0, &SimFw40PortCounters::rxMulticast}, {0x3005E0, &SimFw40PortCounters::rxBroadcast},
    {0x300680, &SimFw40PortCounters::txBytes},     {0x3009C0, &SimFw40PortCounters::txUnicast},
    {0x3009E0, &SimFw40PortCounters::txMulticast}, {0x300A00, &SimFw40PortCounters::txBroadcast},
};
constexpr uint32_t kCounterPorts = 4;

// Context fields the device reads (bit positions of the LAN contexts).
constexpr uint32_t kTxContextBytes = 32;
constexpr uint32_t kRxContextBytes = 32;

uint64_t Bits(const uint8_t *bytes, uint32_t lsb, uint32_t width)
{
    uint64_t value = 0;
    for (uint32_t i = 0; i < width; i++) {
        const uint32_t bit = lsb + i;
        value |= static_cast<uint64_t>(bytes[bit / 8] >> (bit % 8) & 1u) << i;
    }
    return value;
}

bool InBlock(uint32_t offset, uint32_t base) { return offset >= base && offset < base + 4 * kQueues && offset % 4 == 0; }
uint32_t QueueOf(uint32_t offset, uint32_t base) { return (offset - base) / 4; }

bool Enabled(SimFw40 *fw, uint32_t base, uint32_t queue)
{
    return (SimDeviceStoredRegister(fw->device, base + 4 * queue) & kRequest) != 0;
}

struct RxRing {
    uint64_t base = 0;
    uint32_t count = 0;
    uint32_t bufferBytes = 0;
    uint32_t descriptorBytes = 16;
};

bool ReceiveRing(SimFw40 *fw, uint32_t queue, RxRing *ring)
{
    uint8_t context[kRxContextBytes] = {};
    if (!SimFw40HmcContext(fw, false, queue, context, sizeof(context))) {
        return false;
    }
    ring->base = Bits(context, 32, 57) * 128;
    ring->count = static_cast<uint32_t>(Bits(context, 89, 13));
    ring->bufferBytes = static_cast<uint32_t>(Bits(context, 102, 7)) * 128;
    ring->descriptorBytes = Bits(context, 116, 1) != 0 ? 32 : 16;
    return ring->base != 0 && ring->count != 0;
}

bool LoopbackCloses(SimFw40 *fw)
{
    return fw->phyConfig.loopbackType != 0 || (fw->sw.vsiContext[kVsiSecurityFlags] & kVsiAllowLoopback) != 0;
}

void Count(const std::vector<uint8_t> &frame, uint64_t *bytes, uint64_t *unicast, uint64_t *multicast,
           uint64_t *broadcast)
{
    *bytes += frame.size();
    const bool broadcastAddress = frame.size() >= 6 && std::memcmp(frame.data(), "\xFF\xFF\xFF\xFF\xFF\xFF", 6) == 0;
    if (broadcastAddress) {
        (*broadcast)++;
    } else if (!frame.empty() && (frame[0] & 1u) != 0) {
        (*multicast)++;
    } else {
        (*unicast)++;
    }
}

// The write-back bits of the receive checks, which the device always runs,
// and of the main VSI's tag stripping (the frame loses its tag, which the
// first quadword then carries).
uint64_t ReceiveChecks(SimFw40 *fw, std::vector<uint8_t> *frame, uint64_t *firstWord)
{
    SimFwRxChecks checks;
    checks.ipChecksum = true;
    checks.l4Checksum = true;
    checks.sctpCrc = true;
    checks.stripVlan = SimFw40StripsVlan(fw);
    const SimFwRxReport report = SimFwCheckRxOffloads(fw->device, frame, checks);
    uint64_t bits = (report.ipChecked ? kPacketTypeIpv4 : kPacketTypeL2) << kRxPacketTypeShift;
    bits |= report.ipBad ? kRxErrorIp : 0u;
    bits |= report.l4Bad || report.sctpBad ? kRxErrorL4 : 0u;
    if (checks.stripVlan && report.vlanSeen) {
        bits |= kRxTagPresent;
        *firstWord |= static_cast<uint64_t>(report.vlanTag) << kRxTagShift;
    }
    return bits;
}

// A frame into a receive queue: the receive checks' write-back, with the
// hash that receive-side scaling gave it (rss.on); the port counts it when
// it came through the port.
void Land(SimFw40 *fw, const std::vector<uint8_t> &arrived, uint32_t queue, const SimFw40RssSteering &rss,
          bool ThroughPort)
{
    std::vector<uint8_t> frame = arrived;
    uint64_t firstWord = 0;
    uint64_t status = kRxDoneEop | ReceiveChecks(fw, &frame, &firstWord);
    RxRing ring;
    if (queue >= kQueues || !Enabled(fw, kReceiveEnable, queue) || !ReceiveRing(fw, queue, &ring)) {
        return;
    }
    uint32_t &head = fw->rxHeads[queue];
    const uint32_t tail = SimDeviceStoredRegister(fw->device, kReceiveTail + 4 * queue);
    if (head >= ring.count || head == tail % ring.count) {
        return; // no descriptor handed over: the frame is dropped
    }
    uint8_t *descriptor = SimMoxResolveMemory(ring.base + static_cast<uint64_t>(head) * ring.descriptorBytes,
                                              ring.descriptorBytes);
    if (descriptor == nullptr) {
        return;
    }
    const uint32_t length = static_cast<uint32_t>(frame.size() < ring.bufferBytes ? frame.size() : ring.bufferBytes);
    uint8_t *buffer = SimMoxResolveMemory(KepGetLe64(descriptor), length);
    if (buffer == nullptr) {
        return;
    }
    std::memcpy(buffer, frame.data(), length);
    std::memset(descriptor, 0, ring.descriptorBytes);
    status |= static_cast<uint64_t>(length) << kRxLengthShift;
    if (rss.on) {
        status = (status & ~(kRxPacketTypeBits << kRxPacketTypeShift)) |
                 static_cast<uint64_t>(rss.packetType) << kRxPacketTypeShift | kRxHashPresent;
        firstWord |= static_cast<uint64_t>(rss.hash) << 32;
    }
    KepPutLe64(descriptor, firstWord);
    KepPutLe64(descriptor + 8, status);
    head = head + 1 == ring.count ? 0 : head + 1;
    if (!ThroughPort) {
        return;
    }
    Count(arrived, &fw->counters.rxBytes, &fw->counters.rxUnicast, &fw->counters.rxMulticast,
          &fw->counters.rxBroadcast);
}

void Deliver(SimFw40 *fw, const std::vector<uint8_t> &arrived)
{
    if (!SimFw40VlanFilterPasses(fw, arrived)) {
        return;
    }
    SimFw40WakeUpReceive(fw, arrived);
    const SimFw40RssSteering rss = SimFw40RssSteer(fw, arrived);
    uint32_t queue = rss.on ? rss.queue : kLoopbackQueue;
    (void)SimFw40PoolSteer(fw, arrived, &queue);
    (void)SimFw40CloudSteer(fw, arrived, &queue);
    (void)SimFw40FcoeSteer(fw, arrived, &queue);
    Land(fw, arrived, queue, rss, true);
}

// Transmit data descriptor: the type in bits 3-0 of the second quadword (0
// data, 1 context; done written as 0xF), end of packet bit 4, the buffer
// size in bits 47-34.
const SimDmaTransmitLayout kTransmit = {2, 0x3FFFu, 0x10u, 0xFu, 0x1u, 2, 0xFu, 3, 2};

void Transmit(SimFw40 *fw, uint32_t queue)
{
    uint8_t context[kTxContextBytes] = {};
    if (!Enabled(fw, kTransmitEnable, queue) || !SimFw40HmcContext(fw, true, queue, context, sizeof(context))) {
        return;
    }
    SimDmaRing ring;
    ring.base = Bits(context, 32, 57) * 128;
    ring.bytes = static_cast<uint32_t>(Bits(context, 161, 13)) * SIM_DMA_DESCRIPTOR_BYTES;
    ring.head = fw->txHeads[queue];
    ring.tail = SimDeviceStoredRegister(fw->device, kTransmitTail + 4 * queue);
    if (Bits(context, 160, 1) != 0) {
        ring.headWriteBack = Bits(context, 192, 64);
    }
    if (ring.base == 0 || ring.bytes == 0) {
        return;
    }
    std::vector<SimDmaDescriptor> firsts;
    std::vector<SimDmaDescriptor> contexts;
    const std::vector<std::vector<uint8_t>> handed = SimDmaTransmit(&ring, kTransmit, &firsts, &contexts);
    fw->txHeads[queue] = ring.head;
    SimFw40FifoBurst(fw, handed.size());
    std::vector<std::vector<uint8_t>> frames;
    for (size_t i = 0; i < handed.size() && i < firsts.size() && i < contexts.size(); i++) {
        std::vector<std::vector<uint8_t>> pieces =
            SimFw40Segmenting(contexts[i]) ? SimFw40SegmentFrame(fw, firsts[i], contexts[i], handed[i])
                                           : std::vector<std::vector<uint8_t>>{handed[i]};
        for (std::vector<uint8_t> &piece : pieces) {
            SimFw40TransmitOffloads(fw, firsts[i], &piece);
            SimFw40FcoeTransmit(fw, &piece);
            frames.push_back(std::move(piece));
        }
    }
    for (const std::vector<uint8_t> &frame : frames) {
        Count(frame, &fw->counters.txBytes, &fw->counters.txUnicast, &fw->counters.txMulticast,
              &fw->counters.txBroadcast);
        if (!LoopbackCloses(fw)) {
            (void)SimFwCableSend(fw->device, frame);
            continue;
        }
        if (SimFw40VfSwitch(fw, queue, frame)) {
            continue; // switched between the VFs' VSIs
        }
        std::vector<uint8_t> looped = frame;
        if (SimFwLoopbackFrame(fw->device, &looped)) {
            Deliver(fw, looped);
        }
    }
}

bool CounterRead(SimFw40 *fw, uint32_t offset, uint32_t *value)
{
    const uint32_t port = fw->device->adapter->function % kCounterPorts;
    for (const Counter &counter : kCounters) {
        const uint32_t low = counter.offset + 8 * port;
        if (offset == low || offset == low + 4) {
            const uint64_t total = fw->counters.*counter.value;
            *value = offset == low ? static_cast<uint32_t>(total) : static_cast<uint32_t>(total >> 32) & 0xFFu;
            return true;
        }
    }
    return false;
}
} // namespace

void SimFw40WireReceive(SimDevice *device, const std::vector<uint8_t> &frame)
{
    SimFw40 *fw = SimFw40Of(device);
    if (fw != nullptr) {
        Deliver(fw, frame);
    }
}

void SimFw40DeliverToQueue(SimFw40 *fw, const std::vector<uint8_t> &frame, uint32_t queue)
{
    Land(fw, frame, queue, SimFw40RssSteering(), false);
}

bool SimFw40QueueReadRegister(SimFw40 *fw, uint32_t offset, uint32_t *value)
{
    if (offset == kQueueAllocation) {
        const uint32_t queues = fw->device->adapter->lanQueues;
        const uint32_t first = kQueuesPerFunction * fw->device->adapter->function;
        *value = queues == 0 ? 0 : kAllocationValid | (first + queues - 1) << kAllocationLastShift | first;
        return true;
    }
    if (offset == kFrameSize) {
        const uint16_t size = fw->sw.maxFrameSize != 0 ? fw->sw.maxFrameSize : kDefaultFrameSize;
        *value = (SimDeviceStoredRegister(fw->device, offset) & 0xFFFFu) | static_cast<uint32_t>(size) << kFrameSizeShift;
        return true;
    }
    if (InBlock(offset, kTransmitHead)) {
        *value = fw->txHeads[QueueOf(offset, kTransmitHead)];
        return true;
    }
    if (CounterRead(fw, offset, value)) {
        return true;
    }
    if (!InBlock(offset, kTransmitEnable) && !InBlock(offset, kReceiveEnable)) {
        return false;
    }
    const uint32_t stored = SimDeviceStoredRegister(fw->device, offset) & ~kStatus;
    const bool stuck = SimFwFaultSet(fw->device, "queue_stuck");
    *value = stuck || (stored & kRequest) == 0 ? stored : stored | kStatus;
    return true;
}

bool SimFw40QueueWriteRegister(SimFw40 *fw, uint32_t offset, uint32_t value)
{
    if (InBlock(offset, kTransmitHead)) {
        fw->txHeads[QueueOf(offset, kTransmitHead)] = value;
        return true;
    }
    if (InBlock(offset, kTransmitTail)) {
        (void)SimDeviceStoreRegister(fw->device, offset, value);
        Transmit(fw, QueueOf(offset, kTransmitTail));
        return true;
    }
    if (InBlock(offset, kReceiveEnable)) {
        // A queue enabled again starts at its first descriptor.
        const uint32_t queue = QueueOf(offset, kReceiveEnable);
        if ((value & kRequest) != 0 && !Enabled(fw, kReceiveEnable, queue)) {
            fw->rxHeads[queue] = 0;
        }
        return false;
    }
    if (InBlock(offset, kTransmitEnable)) {
        const uint32_t queue = QueueOf(offset, kTransmitEnable);
        if ((value & kRequest) != 0 && !Enabled(fw, kTransmitEnable, queue)) {
            fw->txHeads[queue] = 0;
        }
        return false;
    }
    return offset == kQueueAllocation; // read-only
}
