// The LAN host-memory cache registers of a 40-gigabit function: the context
// sizes (log2 bytes) and maximum counts the firmware gives, and the segment
// descriptors the tool programs through the command/data pair.
#include "sim_fw40_i.h"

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
} // namespace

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
