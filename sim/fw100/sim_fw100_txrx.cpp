// The LAN queues of the simulated 100-gigabit device and its MAC loopback.
// A queue's ring is known to the device from its queue context (the base
// and the descriptor count the firmware took when the queue was added);
// the queue registers then drive it: a transmit tail write hands the
// descriptors up to the tail to the device, which sends their frames,
// marks each descriptor done (type 0xF) and moves its head (0xE0000 + 4q);
// a receive queue's control register (0x120000 + 4q) shows the enabled
// bit 2 as soon as bit 0 asks for it, and its tail register (0x290000 +
// 4q) hands over receive descriptors. With MAC loopback on (0x0620) every
// frame sent comes back into receive queue 0: its buffer filled, its
// descriptor written back with done, end of packet and the length in bits
// 63-38. Without loopback, or without a receive descriptor, the frame is
// gone. The device's RAM: the queues last while the process runs.
#include "sim_device.h"
#include "sim_dma_ring.h"
#include "sim_fw100_i.h"

namespace {
constexpr uint32_t kTxHead = 0xE0000u;
constexpr uint32_t kTxTail = 0x2C0000u;
constexpr uint32_t kRxControl = 0x120000u;
constexpr uint32_t kRxTail = 0x290000u;
constexpr uint32_t kQueues = 2048;
constexpr uint32_t kRxEnableRequest = 0x1u;
constexpr uint32_t kRxEnabled = 0x4u;
constexpr uint32_t kLoopbackQueue = 0;

// Transmit data descriptor: the type in bits 3-0 of the second quadword
// (0 data, 1 context; the device writes 0xF when done), end of packet
// bit 4, the buffer size in bits 47-34.
const SimDmaTransmitLayout kTransmit = {2, 0x3FFFu, 0x10u, 0xFu, 0x1u, 2, 0xFu, 3, 2};
// Receive write-back: done bit 0, end of packet bit 1, the length from bit 38.
const SimDmaReceiveLayout kReceive = {3, 2, 0x1u, 0x2u, true, 6};

bool QueueOf(uint32_t offset, uint32_t block, uint32_t *queue)
{
    if (offset < block || offset >= block + 4 * kQueues || (offset - block) % 4 != 0) {
        return false;
    }
    *queue = (offset - block) / 4;
    return true;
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

void Deliver(SimFw100 *firmware, const std::vector<uint8_t> &frame)
{
    auto found = firmware->rxQueues.find(kLoopbackQueue);
    if (!firmware->macLoopback || found == firmware->rxQueues.end() || !found->second.enabled ||
        found->second.count == 0) {
        return;
    }
    SimFw100LanQueue &queue = found->second;
    SimDmaRing ring = RingOf(queue);
    if (SimDmaReceive(&ring, kReceive, frame, queue.bufferBytes)) {
        queue.head = ring.head;
    }
}

void Transmit(SimFw100 *firmware, uint32_t number)
{
    auto found = firmware->txQueues.find(number);
    if (found == firmware->txQueues.end() || found->second.count == 0) {
        return;
    }
    SimFw100LanQueue &queue = found->second;
    SimDmaRing ring = RingOf(queue);
    const std::vector<std::vector<uint8_t>> frames = SimDmaTransmit(&ring, kTransmit);
    queue.head = ring.head;
    for (const std::vector<uint8_t> &frame : frames) {
        firmware->framesSent++;
        Deliver(firmware, frame);
    }
}
} // namespace

void SimFw100SetQueueContext(SimDevice *device, uint32_t queue, bool transmit, uint64_t base, uint32_t count,
                             uint32_t bufferBytes)
{
    SimFw100 *firmware = SimFw100Of(device);
    SimFw100LanQueue &record = transmit ? firmware->txQueues[queue] : firmware->rxQueues[queue];
    const bool enabled = record.enabled;
    const uint32_t tail = record.tail;
    record = SimFw100LanQueue{};
    record.base = base;
    record.count = count;
    record.bufferBytes = bufferBytes;
    record.enabled = enabled;
    record.tail = transmit ? 0 : tail;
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
    return false;
}

bool SimFw100TxRxWrite(SimFw100 *firmware, uint32_t offset, uint32_t value)
{
    uint32_t queue = 0;
    if (QueueOf(offset, kTxHead, &queue)) {
        firmware->txQueues[queue].head = value;
        return true;
    }
    if (QueueOf(offset, kTxTail, &queue)) {
        firmware->txQueues[queue].tail = value;
        Transmit(firmware, queue);
        return true;
    }
    if (QueueOf(offset, kRxControl, &queue)) {
        firmware->rxQueues[queue].enabled = (value & kRxEnableRequest) != 0;
        return true;
    }
    if (QueueOf(offset, kRxTail, &queue)) {
        firmware->rxQueues[queue].tail = value;
        return true;
    }
    return false;
}
