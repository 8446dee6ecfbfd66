// The LAN queues of the simulated 100-gigabit device and its MAC loopback.
// A transmit queue's ring is known to the device from the queue context the
// firmware took when the queue was added (base in 128-byte units in bits
// 0-56, length in bits 75-87, source VSI in bits 65-74, completion queue
// enable bit 88 and number in bits 89-97); a receive queue's from its eight
// context registers (0x280000 + 4q + 0x2000 i: base bits 32-88, length
// 89-101, buffer size in 128-byte units 102-108, 32-byte descriptors bit
// 116), read when bit 0 of its control register asks for the queue.
// The queue registers then drive the rings: a transmit tail write hands
// the descriptors up to the tail to the device, which keeps the context
// descriptors it passes (type 1), sends the data descriptors' frames,
// marks each descriptor done (type 0xF) and moves its head (0xE0000 + 4q);
// with a completion queue it also flips that queue's generation bit
// (0xF2000 + 4n) and puts the completion first in its sixteen cached
// completions (0xF3800 + 0x800k + 4n: queue number bits 13-0, generation
// bit 15, descriptor index bits 28-16, type 1 in bits 31-29). A receive
// queue's control register (0x120000 + 4q) shows the enabled bit 2 as soon
// as bit 0 asks for it, and its tail register (0x290000 + 4q) hands over
// receive descriptors. With MAC loopback on (0x0620) every frame sent comes
// back into receive queue 0: its buffer filled, its descriptor written back
// with done, end of packet and the length in bits 63-38. Without loopback
// the frame is gone; without a receive descriptor it counts as discarded.
// The port's and the VSI's counters count what moved (see below). Rings of
// 32-byte receive descriptors are not modelled: their frames are dropped.
// The device's RAM: the queues last while the process runs.
#include "sim_device.h"
#include "sim_dma_ring.h"
#include "sim_fw100_i.h"
#include "sim_fw100_offload.h"
#include "sim_fw_cable.h"
#include "sim_fw100_wakeup.h"
#include "sim_fw_loopback_faults.h"

namespace {
constexpr uint32_t kTxHead = 0xE0000u;
constexpr uint32_t kTxTail = 0x2C0000u;
constexpr uint32_t kRxControl = 0x120000u;
constexpr uint32_t kRxTail = 0x290000u;
constexpr uint32_t kRxContext = 0x280000u;
constexpr uint32_t kRxContextStride = 0x2000u;
constexpr uint32_t kRxContextDwords = 8;
constexpr uint32_t kQueues = 2048;
constexpr uint32_t kRxEnableRequest = 0x1u;
constexpr uint32_t kRxEnabled = 0x4u;
constexpr uint32_t kLoopbackQueue = 0;
constexpr uint64_t kContextUnit = 128;
// Completion queues.
constexpr uint32_t kCqQueues = 512;
constexpr uint32_t kCqGeneration = 0xF2000u;
constexpr uint32_t kCqCache = 0xF3800u;
constexpr uint32_t kCqCacheStride = 0x800u;
constexpr uint32_t kCqCacheEntries = 16;
constexpr uint32_t kCqTypeCompleted = 1;
// Counters: 40-bit ones as a low and a high register (+4), 32-bit ones
// alone, eight bytes apart per port or per VSI number.
struct Counter {
    uint32_t base;
    bool vsi;
    bool wide;
    uint64_t SimFw100LanCounters::*field;
};
const Counter kCounters[] = {
    {0x380000u, false, true, &SimFw100LanCounters::rxBytes},
    {0x380100u, false, true, &SimFw100LanCounters::rxPackets},
    {0x380200u, false, true, &SimFw100LanCounters::txBytes},
    {0x380300u, false, true, &SimFw100LanCounters::txPackets},
    {0x380400u, false, false, &SimFw100LanCounters::rxNoDescriptor},
    {0x390000u, true, true, &SimFw100LanCounters::rxBytes},
    {0x391800u, true, true, &SimFw100LanCounters::rxPackets},
    {0x393000u, true, true, &SimFw100LanCounters::txBytes},
    {0x394800u, true, true, &SimFw100LanCounters::txPackets},
};
constexpr uint32_t kPorts = 8;
constexpr uint32_t kVsis = 768;

// Transmit data descriptor: the type in bits 3-0 of the second quadword
// (0 data, 1 context; the device writes 0xF when done), end of packet
// bit 4, the buffer size in bits 47-34.
const SimDmaTransmitLayout kTransmit = {2, 0x3FFFu, 0x10u, 0xFu, 0x1u, 2, 0xFu, 3, 2};
// Receive write-back: done bit 0, end of packet bit 1, the length from bit 38.
const SimDmaReceiveLayout kReceive = {3, 2, 0x1u, 0x2u, true, 6};

bool QueueOf(uint32_t offset, uint32_t block, uint32_t *queue, uint32_t count = kQueues)
{
    if (offset < block || offset >= block + 4 * count || (offset - block) % 4 != 0) {
        return false;
    }
    *queue = (offset - block) / 4;
    return true;
}

// A field of a packed little-endian context.
uint64_t Bits(const std::vector<uint8_t> &packed, uint32_t lsb, uint32_t width)
{
    uint64_t value = 0;
    for (uint32_t i = 0; i < width; i++) {
        const uint32_t bit = lsb + i;
        if (bit / 8 < packed.size() && ((packed[bit / 8] >> (bit % 8)) & 1u) != 0) {
            value |= 1ull << i;
        }
    }
    return value;
}

SimDmaRing RingOf(const SimFw100LanQueue &queue)
{
    SimDmaRing ring;
    ring.base = queue.base;
    ring.bytes = queue.count * SIM_DMA_DESCRIPTOR_BYTES;
    ring.head = queue.head;
    ring.tail = queue.tail;
    return ring;
}

// The receive queue's ring from its context registers.
void LearnRxQueue(SimFw100 *firmware, uint32_t number)
{
    std::vector<uint8_t> packed(kRxContextDwords * 4);
    for (uint32_t i = 0; i < kRxContextDwords; i++) {
        SimFwPut32(packed.data(), 4 * i,
                   SimDeviceStoredRegister(firmware->device, kRxContext + 4 * number + kRxContextStride * i));
    }
    SimFw100LanQueue &queue = firmware->rxQueues[number];
    const bool wide = Bits(packed, 116, 1) != 0;
    queue.base = Bits(packed, 32, 57) * kContextUnit;
    queue.count = wide ? 0 : static_cast<uint32_t>(Bits(packed, 89, 13));
    queue.bufferBytes = static_cast<uint32_t>(Bits(packed, 102, 7) * kContextUnit);
    queue.head = 0;
}

void Count(SimFw100 *firmware, uint16_t vsi, bool transmit, size_t bytes)
{
    const uint32_t port = firmware->device->adapter->function & 7u;
    for (SimFw100LanCounters *c : {&firmware->portCounters[port], &firmware->vsiCounters[vsi]}) {
        (transmit ? c->txPackets : c->rxPackets)++;
        (transmit ? c->txBytes : c->rxBytes) += bytes;
    }
}

// A frame into receive queue 0 (looped back, or from the cable).
void Receive(SimFw100 *firmware, uint16_t vsi, const std::vector<uint8_t> &arrived)
{
    SimFw100WakeUpFrame(firmware, arrived);
    auto found = firmware->rxQueues.find(kLoopbackQueue);
    if (found == firmware->rxQueues.end() || !found->second.enabled || found->second.count == 0) {
        firmware->portCounters[firmware->device->adapter->function & 7u].rxNoDescriptor++;
        return;
    }
    SimFw100LanQueue &queue = found->second;
    const auto props = firmware->sw.vsis.find(vsi);
    const std::vector<uint8_t> none;
    const std::vector<uint8_t> &vsiProps = props != firmware->sw.vsis.end() ? props->second : none;
    if (!SimFw100VsiTakesFrame(firmware->device, vsiProps, arrived)) {
        return;
    }
    SimDmaRing ring = RingOf(queue);
    std::vector<uint8_t> frame = arrived;
    const SimFw100RxBits bits = SimFw100ReceiveOffloads(firmware->device, vsiProps, &frame);
    if (SimDmaReceive(&ring, kReceive, frame, queue.bufferBytes, bits.status, 0, bits.firstWord)) {
        queue.head = ring.head;
        Count(firmware, vsi, false, frame.size());
    } else {
        firmware->portCounters[firmware->device->adapter->function & 7u].rxNoDescriptor++;
    }
}

void Deliver(SimFw100 *firmware, uint16_t vsi, const std::vector<uint8_t> &sent)
{
    if (!firmware->macLoopback) {
        // On the wire only while the link runs, at its speed.
        const SimFw100LinkNow link = SimFw100CurrentLink(firmware->device);
        if (link.up) {
            firmware->link.wireFramesBySpeed[link.speed]++;
            (void)SimFwCableSend(firmware->device, sent);
        }
        return;
    }
    std::vector<uint8_t> frame = sent;
    if (SimFwLoopbackFrame(firmware->device, &frame)) {
        Receive(firmware, vsi, frame);
    }
}

// The context descriptors between head and tail, kept before the walk.
void KeepContextDescriptors(SimFw100 *firmware, const SimDmaRing &ring)
{
    const uint32_t count = SimDmaRingCount(ring);
    for (uint32_t i = ring.head; count != 0 && i != ring.tail && i < count; i = (i + 1) % count) {
        SimDmaDescriptor d = {};
        if (!SimDmaReadDescriptor(ring, i, &d)) {
            return;
        }
        if ((d.w[2] & 0xFu) == 0x1u) {
            std::vector<uint8_t> bytes(16);
            for (uint32_t w = 0; w < 4; w++) {
                SimFwPut32(bytes.data(), 4 * w, d.w[w]);
            }
            firmware->contextDescriptors.push_back(bytes);
        }
    }
}

// The completion of a queue's last descriptor in its completion queue.
void Complete(SimFw100 *firmware, uint32_t number, const SimFw100LanQueue &queue)
{
    if (!queue.completionQueue || queue.completionQueueNumber >= kCqQueues || queue.count == 0) {
        return;
    }
    SimDevice *device = firmware->device;
    const uint32_t cq = queue.completionQueueNumber;
    const uint32_t generation = (SimDeviceStoredRegister(device, kCqGeneration + 4 * cq) ^ 1u) & 1u;
    (void)SimDeviceStoreRegister(device, kCqGeneration + 4 * cq, generation);
    for (uint32_t k = kCqCacheEntries - 1; k > 0; k--) {
        (void)SimDeviceStoreRegister(device, kCqCache + kCqCacheStride * k + 4 * cq,
                                     SimDeviceStoredRegister(device, kCqCache + kCqCacheStride * (k - 1) + 4 * cq));
    }
    const uint32_t last = (queue.head + queue.count - 1) % queue.count;
    const uint32_t entry = (number & 0x3FFFu) | generation << 15 | (last & 0x1FFFu) << 16 | kCqTypeCompleted << 29;
    (void)SimDeviceStoreRegister(device, kCqCache + 4 * cq, entry);
}

void Transmit(SimFw100 *firmware, uint32_t number)
{
    auto found = firmware->txQueues.find(number);
    if (found == firmware->txQueues.end() || found->second.count == 0) {
        return;
    }
    SimFw100LanQueue &queue = found->second;
    SimDmaRing ring = RingOf(queue);
    if (ring.head == ring.tail) {
        return;
    }
    KeepContextDescriptors(firmware, ring);
    std::vector<SimDmaDescriptor> firsts;
    std::vector<std::vector<uint8_t>> frames = SimDmaTransmit(&ring, kTransmit, &firsts);
    queue.head = ring.head;
    Complete(firmware, number, queue);
    for (size_t i = 0; i < frames.size(); i++) {
        std::vector<uint8_t> &frame = frames[i];
        if (i < firsts.size()) {
            SimFw100TransmitOffloads(firmware->device, firsts[i], &frame);
        }
        firmware->framesSent++;
        Count(firmware, queue.sourceVsi, true, frame.size());
        Deliver(firmware, queue.sourceVsi, frame);
    }
}

bool ReadCounter(SimFw100 *firmware, uint32_t offset, uint32_t *value)
{
    for (const Counter &c : kCounters) {
        const uint32_t count = c.vsi ? kVsis : kPorts;
        if (offset < c.base || offset >= c.base + 8 * count) {
            continue;
        }
        const uint32_t index = (offset - c.base) / 8;
        const uint32_t at = (offset - c.base) % 8;
        auto &table = c.vsi ? firmware->vsiCounters : firmware->portCounters;
        auto it = table.find(index);
        const uint64_t total = it != table.end() ? (it->second.*c.field) : 0;
        const uint64_t shown = total & (c.wide ? 0xFFFFFFFFFFull : 0xFFFFFFFFull);
        *value = at == 0 ? static_cast<uint32_t>(shown) : at == 4 && c.wide ? static_cast<uint32_t>(shown >> 32) : 0;
        return true;
    }
    return false;
}
} // namespace

void SimFw100LearnTxQueue(SimFw100 *firmware, uint32_t queue, const std::vector<uint8_t> &context)
{
    SimFw100LanQueue &record = firmware->txQueues[queue];
    record = SimFw100LanQueue{};
    record.base = Bits(context, 0, 57) * kContextUnit;
    record.sourceVsi = static_cast<uint16_t>(Bits(context, 65, 10));
    record.count = static_cast<uint32_t>(Bits(context, 75, 13));
    record.completionQueue = Bits(context, 88, 1) != 0;
    record.completionQueueNumber = static_cast<uint32_t>(Bits(context, 89, 9));
}

void SimFw100ForgetTxQueue(SimFw100 *firmware, uint32_t queue) { firmware->txQueues.erase(queue); }

void SimFw100WireReceive(SimDevice *device, const std::vector<uint8_t> &frame)
{
    SimFw100 *firmware = SimFw100Of(device);
    if (firmware != nullptr) {
        // Counted for the VSI that transmit queue 0 sends from (the PF's).
        auto sender = firmware->txQueues.find(0);
        Receive(firmware, sender != firmware->txQueues.end() ? sender->second.sourceVsi : 0, frame);
    }
}

bool SimFw100TxRxRead(SimFw100 *firmware, uint32_t offset, uint32_t *value)
{
    uint32_t queue = 0;
    if (QueueOf(offset, kTxHead, &queue)) {
        auto found = firmware->txQueues.find(queue);
        *value = found != firmware->txQueues.end() ? found->second.head : 0;
        return true;
    }
    if (QueueOf(offset, kRxControl, &queue)) {
        auto found = firmware->rxQueues.find(queue);
        const bool enabled = found != firmware->rxQueues.end() && found->second.enabled;
        *value = enabled ? kRxEnableRequest | kRxEnabled : 0;
        return true;
    }
    return ReadCounter(firmware, offset, value);
}

bool SimFw100TxRxWrite(SimFw100 *firmware, uint32_t offset, uint32_t value)
{
    uint32_t queue = 0;
    if (QueueOf(offset, kTxHead, &queue)) {
        auto found = firmware->txQueues.find(queue);
        if (found != firmware->txQueues.end()) {
            found->second.head = value;
        }
        return true;
    }
    if (QueueOf(offset, kTxTail, &queue)) {
        auto found = firmware->txQueues.find(queue);
        if (found != firmware->txQueues.end()) {
            found->second.tail = value;
            Transmit(firmware, queue);
        }
        return true;
    }
    if (QueueOf(offset, kRxControl, &queue)) {
        // Each enable request takes the ring from the context again: the
        // host set the queue up anew.
        const bool enable = (value & kRxEnableRequest) != 0;
        if (enable) {
            LearnRxQueue(firmware, queue);
        }
        firmware->rxQueues[queue].enabled = enable;
        return true;
    }
    if (QueueOf(offset, kRxTail, &queue)) {
        firmware->rxQueues[queue].tail = value;
        return true;
    }
    return ReadCounter(firmware, offset, &value); // counters are read-only
}
