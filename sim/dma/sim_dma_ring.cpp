// Descriptor rings in the kernel access driver's memory (sim_dma_ring.h).
#include "sim_dma_ring.h"

#include <algorithm>
#include <cstring>

#include "kepbytes.h"
#include "sim_device.h"
#include "sim_moxdriver.h"

namespace {
uint8_t *DescriptorBytes(const SimDmaRing &ring, uint32_t index)
{
    if (index >= SimDmaRingCount(ring)) {
        return nullptr;
    }
    return SimMoxResolveMemory(ring.base + static_cast<uint64_t>(index) * SIM_DMA_DESCRIPTOR_BYTES,
                               SIM_DMA_DESCRIPTOR_BYTES);
}

uint64_t AddressOf(const SimDmaDescriptor &descriptor)
{
    return static_cast<uint64_t>(descriptor.w[1]) << 32 | descriptor.w[0];
}

void WriteHead(SimDmaRing *ring)
{
    if (ring->headWriteBack == 0) {
        return;
    }
    uint8_t *word = SimMoxResolveMemory(ring->headWriteBack, 4);
    if (word != nullptr) {
        KepPutLe32(word, ring->head);
    }
}
} // namespace

uint32_t SimDmaRingCount(const SimDmaRing &ring) { return ring.bytes / SIM_DMA_DESCRIPTOR_BYTES; }

SimDmaRing SimDmaRingAt(SimDevice *device, uint32_t block, bool headWriteBack)
{
    SimDmaRing ring;
    ring.base = static_cast<uint64_t>(SimDeviceStoredRegister(device, block + SIM_DMA_RING_BASE_HIGH)) << 32 |
                SimDeviceStoredRegister(device, block + SIM_DMA_RING_BASE_LOW);
    ring.bytes = SimDeviceStoredRegister(device, block + SIM_DMA_RING_LENGTH);
    ring.head = SimDeviceStoredRegister(device, block + SIM_DMA_RING_HEAD);
    ring.tail = SimDeviceStoredRegister(device, block + SIM_DMA_RING_TAIL);
    const uint32_t writeBack = SimDeviceStoredRegister(device, block + SIM_DMA_HEAD_WB_LOW);
    if (headWriteBack && (writeBack & SIM_DMA_HEAD_WB_ENABLE) != 0) {
        ring.headWriteBack = static_cast<uint64_t>(SimDeviceStoredRegister(device, block + SIM_DMA_HEAD_WB_HIGH)) << 32 |
                             (writeBack & ~0x3u);
    }
    return ring;
}

void SimDmaStoreHead(SimDevice *device, uint32_t block, const SimDmaRing &ring)
{
    (void)SimDeviceStoreRegister(device, block + SIM_DMA_RING_HEAD, ring.head);
}

bool SimDmaReadDescriptor(const SimDmaRing &ring, uint32_t index, SimDmaDescriptor *descriptor)
{
    const uint8_t *bytes = DescriptorBytes(ring, index);
    if (bytes == nullptr) {
        return false;
    }
    for (uint32_t i = 0; i < 4; i++) {
        descriptor->w[i] = KepGetLe32(bytes + 4 * i);
    }
    return true;
}

bool SimDmaWriteDescriptor(const SimDmaRing &ring, uint32_t index, const SimDmaDescriptor &descriptor)
{
    uint8_t *bytes = DescriptorBytes(ring, index);
    if (bytes == nullptr) {
        return false;
    }
    for (uint32_t i = 0; i < 4; i++) {
        KepPutLe32(bytes + 4 * i, descriptor.w[i]);
    }
    return true;
}

std::vector<std::vector<uint8_t>> SimDmaTransmit(SimDmaRing *ring, const SimDmaTransmitLayout &layout,
                                                 std::vector<SimDmaDescriptor> *firsts,
                                                 std::vector<SimDmaDescriptor> *contexts)
{
    std::vector<std::vector<uint8_t>> frames;
    const uint32_t count = SimDmaRingCount(*ring);
    if (count == 0 || ring->tail >= count) {
        return frames;
    }
    std::vector<uint8_t> frame;
    // The descriptor handled last in this walk, as it was read: its done
    // mark may overwrite the field that tells a context from a data one.
    SimDmaDescriptor previous = {};
    bool previousHandled = false;
    while (ring->head != ring->tail) {
        SimDmaDescriptor descriptor = {};
        if (!SimDmaReadDescriptor(*ring, ring->head, &descriptor)) {
            break;
        }
        const SimDmaDescriptor asRead = descriptor;
        const uint32_t control = descriptor.w[layout.controlWord];
        if ((control & layout.noDataMask) != layout.noDataValue) {
            const uint32_t lengthBits = layout.lengthWord == SIM_DMA_LENGTH_IN_CONTROL_WORD
                                            ? control
                                            : descriptor.w[layout.lengthWord] >> layout.lengthShift;
            const uint32_t length = lengthBits & layout.lengthMask;
            const uint8_t *data = length != 0 ? SimMoxResolveMemory(AddressOf(descriptor), length) : nullptr;
            if (length != 0 && data == nullptr) {
                break; // a buffer the device cannot reach: it stops on it
            }
            if (firsts != nullptr && firsts->size() == frames.size()) {
                firsts->push_back(descriptor);
            }
            if (contexts != nullptr && contexts->size() == frames.size()) {
                // The descriptor before a frame's first one, when it carries
                // no data, is the frame's context (it may have been handed
                // over by an earlier tail write).
                SimDmaDescriptor context = previous;
                if ((!previousHandled && !SimDmaReadDescriptor(*ring, (ring->head + count - 1) % count, &context)) ||
                    (context.w[layout.controlWord] & layout.noDataMask) != layout.noDataValue) {
                    context = {};
                }
                contexts->push_back(context);
            }
            if (data != nullptr) {
                frame.insert(frame.end(), data, data + length);
            }
            if ((control & layout.endOfPacket) != 0 && frame.empty()) {
                // A packet without a byte is no frame: the wire gets nothing.
                if (firsts != nullptr && firsts->size() > frames.size()) {
                    firsts->pop_back();
                }
                if (contexts != nullptr && contexts->size() > frames.size()) {
                    contexts->pop_back();
                }
            } else if ((control & layout.endOfPacket) != 0) {
                frames.push_back(std::move(frame));
                frame.clear();
            }
        }
        descriptor.w[layout.doneWord] |= layout.doneBit;
        (void)SimDmaWriteDescriptor(*ring, ring->head, descriptor);
        ring->head = (ring->head + 1) % count;
        previous = asRead;
        previousHandled = true;
    }
    WriteHead(ring);
    return frames;
}

bool SimDmaReceive(SimDmaRing *ring, const SimDmaReceiveLayout &layout, const std::vector<uint8_t> &frame,
                   uint32_t bufferBytes, uint32_t statusBits, uint32_t lengthWordBits, uint32_t firstWordBits,
                   uint32_t secondWordBits)
{
    const uint32_t count = SimDmaRingCount(*ring);
    if (count == 0 || ring->head == ring->tail || ring->head >= count) {
        return false;
    }
    SimDmaDescriptor descriptor = {};
    if (!SimDmaReadDescriptor(*ring, ring->head, &descriptor)) {
        return false;
    }
    const uint32_t length = std::min<uint32_t>({static_cast<uint32_t>(frame.size()), bufferBytes, 0xFFFFu});
    uint8_t *buffer = SimMoxResolveMemory(AddressOf(descriptor), length);
    if (buffer == nullptr) {
        return false;
    }
    if (length != 0) {
        std::memcpy(buffer, frame.data(), length);
    }
    if (layout.clearAddress) {
        descriptor.w[0] = firstWordBits;
        descriptor.w[1] = secondWordBits;
    }
    descriptor.w[layout.lengthWord] = length << layout.lengthShift | lengthWordBits;
    descriptor.w[layout.statusWord] = layout.doneBit | layout.endOfPacket | statusBits;
    (void)SimDmaWriteDescriptor(*ring, ring->head, descriptor);
    ring->head = (ring->head + 1) % count;
    return true;
}
