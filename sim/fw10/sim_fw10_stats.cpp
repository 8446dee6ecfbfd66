// The clear-on-read statistics counters of the simulated 10-gigabit MAC
// (sim_fw10_diag.h).
#include "sim_fw10_diag.h"

#include "sim_fw10_i.h"
#include "tesk_devids.h"

namespace {
constexpr uint32_t kPacketsReceived = 0x40D0, kPacketsTransmitted = 0x40D4;
// Bounds the queue number in OfAQueue, so each per-queue counter block ends after n = 15.
constexpr uint32_t kQueues = 16;

struct Range {
    uint32_t first, last; // inclusive, dword steps
};
// Every generation.
constexpr Range kCommon[] = {
    {0x4000, 0x4010}, {0x3FA0, 0x3FBC}, {0x4034, 0x4040}, {0x3F60, 0x3F68}, {0x3F00, 0x3F3C},
    {0x405C, 0x4080}, {0x4088, 0x4094}, {0x3FC0, 0x3FDC}, {0x40A4, 0x40B8}, {0xCF90, 0xCF90},
    {0x40C0, 0x40C4}, {0x40D0, 0x40F4},
};
constexpr Range kJ21[] = {{0xCF60, 0xCF68}, {0xCF00, 0xCF3C}};
constexpr Range kLater[] = {{0x41A4, 0x41A8}, {0x4140, 0x417C}, {0x3240, 0x325C}};

// Both ends of a range count, and an offset that is not a multiple of 4 never matches, so 0x4002
// is no counter although it lies within 0x4000 to 0x4010.
template <size_t N>
bool InRanges(const Range (&Ranges)[N], uint32_t offset)
{
    for (const Range &r : Ranges) {
        if (offset >= r.first && offset <= r.last && (offset & 3u) == 0) {
            return true;
        }
    }
    return false;
}

// Whether the offset is first + stride * n for one of the queues.
bool OfAQueue(uint32_t offset, uint32_t first, uint32_t stride)
{
    // The first test must come first, because the unsigned subtraction would wrap for a lower
    // offset. With first 0x1030 and stride 0x40, 0x1070 is queue 1, while 0x1430 gives 16 and is
    // refused.
    return offset >= first && (offset - first) % stride == 0 && (offset - first) / stride < kQueues;
}

bool PerQueue(uint32_t macType, uint32_t offset)
{
    if (OfAQueue(offset, 0x1030, 0x40) || OfAQueue(offset, 0x6030, 0x40) || OfAQueue(offset, 0x1034, 0x40)) {
        return true;
    }
    if (macType == tesk_mac_J21) {
        return OfAQueue(offset, 0x6034, 0x40);
    }
    // 0x1430 carries on where the 0x1030 run stops, and the 0x8700 and 0x8704 runs interleave, 8
    // bytes apart per queue.
    return OfAQueue(offset, 0x1038, 0x40) || OfAQueue(offset, 0x8700, 8) || OfAQueue(offset, 0x8704, 8) ||
           OfAQueue(offset, 0x1430, 0x40);
}
// Every counter above lies between these two: the register file asks about
// each access, most of them far outside.
constexpr uint32_t kFirstCounter = 0x1030, kLastCounter = 0xCF90;
} // namespace

bool SimFw10IsStatisticsRegister(uint32_t macType, uint32_t offset)
{
    // A counter added outside these bounds to a table or to PerQueue stays unseen until the bounds
    // are widened.
    if (offset < kFirstCounter || offset > kLastCounter) {
        return false;
    }
    return InRanges(kCommon, offset) || (macType == tesk_mac_J21 ? InRanges(kJ21, offset) : InRanges(kLater, offset)) ||
           PerQueue(macType, offset);
}

// Returns the stored count and zeroes it, so a second read gives only what was counted in between.
// For any other offset it returns false and leaves the value and the register untouched.
bool SimFw10StatisticsRead(SimFw10 *fw, uint32_t offset, uint32_t *value)
{
    if (!SimFw10IsStatisticsRegister(fw->facts->macType, offset)) {
        return false;
    }
    *value = SimDeviceStoredRegister(fw->device, offset);
    (void)SimDeviceStoreRegister(fw->device, offset, 0);
    return true;
}

void SimFw10CountFrame(SimFw10 *fw, bool transmitted)
{
    // Both offsets lie in the last range of kCommon, so SimFw10StatisticsRead restarts these
    // counts on every MAC type.
    const uint32_t offset = transmitted ? kPacketsTransmitted : kPacketsReceived;
    (void)SimDeviceStoreRegister(fw->device, offset, SimDeviceStoredRegister(fw->device, offset) + 1);
}
