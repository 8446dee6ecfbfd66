// The LAN host-memory cache registers of a 40-gigabit function: the context
// sizes (log2 bytes) and maximum counts the firmware gives, and the segment
// descriptors the tool programs through the command/data pair. The device
// finds a queue's context through them: the object's base register, the
// 2 MB segment the byte lands in, and (paged) the 4 KB page of that segment.
#include <cstring>

#include "kepbytes.h"
#include "sim_fw40_i.h"
#include "sim_moxdriver.h"

namespace {
constexpr uint32_t kTxContextSize = 0xC2004;
constexpr uint32_t kLanQueueMax = 0xC2008;
constexpr uint32_t kRxContextSize = 0xC200C;
constexpr uint32_t kFcoeContextSize = 0xC2010;
constexpr uint32_t kFcoeContextMax = 0xC2014;
constexpr uint32_t kFcoeFilterSize = 0xC2018;
constexpr uint32_t kFcoeFilterMax = 0xC20D0;
constexpr uint32_t kSegmentCommand = 0xC0000;
constexpr uint32_t kSegmentDataLow = 0xC0100;
constexpr uint32_t kSegmentDataHigh = 0xC0200;
constexpr uint32_t kPageInvalidate = 0xC0300;
constexpr uint32_t kCommandWrite = 0x80000000u;
constexpr uint32_t kSegmentIndexMask = 0xFFF;

// 128-byte transmit, 32-byte receive and 64-byte FCoE contexts and filters;
// the function's 64 queues, 4096 FCoE contexts and 2048 FCoE filters.
constexpr uint32_t kTxContextLog2 = 7;
constexpr uint32_t kRxContextLog2 = 5;
constexpr uint32_t kFcoeLog2 = 6;
constexpr uint32_t kQueues = 64;
constexpr uint32_t kFcoeContexts = 4096;
constexpr uint32_t kFcoeFilters = 2048;

constexpr uint32_t kObjectBase = 0xC6200;     // + 512 x kind + 4 x function, in 512-byte units
constexpr uint32_t kObjectKindStride = 512;
constexpr uint32_t kObjectBaseUnit = 512;
constexpr uint32_t kObjectBaseMask = 0x7FFF;
constexpr uint64_t kSegmentBytes = 0x200000;
constexpr uint64_t kPageBytes = 4096;
constexpr uint32_t kSegmentValid = 0x1;
constexpr uint32_t kSegmentDirect = 0x2;
constexpr uint64_t kPageValid = 0x1;
constexpr uint64_t kAddressMask = ~0xFFFull;

// The host memory behind one byte of the function's cache, with Length
// bytes that stay in its page; null when no valid segment or page holds it.
uint8_t *CacheBytes(SimFw40 *fw, uint64_t offset, uint32_t length)
{
    auto found = fw->hmcSegments.find(static_cast<uint32_t>(offset / kSegmentBytes));
    if (found == fw->hmcSegments.end() || (found->second.low & kSegmentValid) == 0) {
        return nullptr;
    }
    const uint64_t address = static_cast<uint64_t>(found->second.high) << 32 | (found->second.low & kAddressMask);
    const uint64_t within = offset % kSegmentBytes;
    if ((found->second.low & kSegmentDirect) != 0) {
        return SimMoxResolveMemory(address + within, length);
    }
    const uint8_t *descriptor = SimMoxResolveMemory(address + within / kPageBytes * 8, 8);
    if (descriptor == nullptr || (KepGetLe64(descriptor) & kPageValid) == 0 || within % kPageBytes + length > kPageBytes) {
        return nullptr;
    }
    return SimMoxResolveMemory((KepGetLe64(descriptor) & kAddressMask) + within % kPageBytes, length);
}
} // namespace

bool SimFw40HmcContext(SimFw40 *fw, bool transmit, uint32_t queue, uint8_t *bytes, uint32_t length)
{
    const uint32_t kind = transmit ? 0 : 1;
    const uint32_t function = fw->device->adapter->function;
    const uint32_t base = SimDeviceStoredRegister(fw->device, kObjectBase + kObjectKindStride * kind + 4 * function) &
                          kObjectBaseMask;
    const uint32_t size = 1u << (transmit ? kTxContextLog2 : kRxContextLog2);
    if (length > size) {
        return false;
    }
    const uint8_t *context = CacheBytes(fw, static_cast<uint64_t>(base) * kObjectBaseUnit +
                                                static_cast<uint64_t>(queue) * size, length);
    if (context == nullptr) {
        return false;
    }
    std::memcpy(bytes, context, length);
    return true;
}

bool SimFw40HmcReadRegister(SimFw40 *, uint32_t offset, uint32_t *value)
{
    switch (offset) {
    case kTxContextSize:
        *value = kTxContextLog2;
        return true;
    case kRxContextSize:
        *value = kRxContextLog2;
        return true;
    case kLanQueueMax:
        *value = kQueues;
        return true;
    case kFcoeContextSize:
    case kFcoeFilterSize:
        *value = kFcoeLog2;
        return true;
    case kFcoeContextMax:
        *value = kFcoeContexts;
        return true;
    case kFcoeFilterMax:
        *value = kFcoeFilters;
        return true;
    default:
        return false;
    }
}

bool SimFw40HmcWriteRegister(SimFw40 *fw, uint32_t offset, uint32_t value)
{
    switch (offset) {
    case kSegmentDataLow:
        fw->hmcDataLow = value;
        return true;
    case kSegmentDataHigh:
        fw->hmcDataHigh = value;
        return true;
    case kSegmentCommand:
        if ((value & kCommandWrite) != 0) {
            fw->hmcSegments[value & kSegmentIndexMask] = {fw->hmcDataLow, fw->hmcDataHigh};
        }
        return true;
    case kPageInvalidate:
        fw->hmcPageInvalidations.push_back(value);
        return true;
    case kTxContextSize:
    case kRxContextSize:
    case kLanQueueMax:
    case kFcoeContextSize:
    case kFcoeFilterSize:
    case kFcoeContextMax:
    case kFcoeFilterMax:
        return true; // read-only
    default:
        return false;
    }
}
