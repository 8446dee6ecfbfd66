// The QAV tests' traffic bookkeeping: which queue the next packet goes on
// (keeping each ring topped up, counting the times one ran empty) and the
// bandwidth of each queue from its transmitted-packet counter against the
// window expected of its configured share.
#include "broxdiag_msi.h"
#include "broxtestids.h"
#include "kepos_debug.h"
#include "kepregister.h"
#include "keptxrx.h"
#include "olvi_d_qav.h"
#include "olvi_d_qav_i.h"

namespace {
using olvi_qav::kBenchCategory;
using olvi_qav::NowNs;
using olvi_qav::ReadCounter;
constexpr uint32_t kQueues = 2;              // queues measured: 0 and 1
constexpr uint32_t kReserved = 3;            // descriptors a ring keeps back
constexpr uint32_t kTopUp = 29;              // a ring with more free than this ran empty
constexpr uint64_t kGigabit = 1000000000ull;
constexpr uint64_t kHundredMegabit = 100000000ull;
constexpr uint32_t kForced1000Full = 0x20;
constexpr uint64_t kPacketBits = 8192;       // a 1,024-byte test packet
constexpr uint64_t kNanosecondsPerSecond = 1000000000ull;

// The process-wide windows: one QAV test at a time.
struct Windows {
    BROX_QAV_BANDWIDTH_WINDOW Queue[kQueues];
    uint64_t PreviousNs = 0;
};
Windows g_windows;

// Free descriptors of a queue beyond those a ring keeps back.
uint32_t Free(BROX_ADAPTER_NODE *Node, uint32_t Queue)
{
    uint32_t free = 0;
    if (KepGetTransmitResourceCountOnQueue(Node->AdapterHandle, Queue, &free) != KEP_SUCCESS || free < kReserved) {
        return 0;
    }
    return free - kReserved;
}

} // namespace

bool _BroxOlviQavWindowHolds(const BROX_QAV_BANDWIDTH_WINDOW *Window)
{
    const BROX_QAV_BANDWIDTH_WINDOW &w = *Window;
    return w.Smallest >= w.Minimum && w.Largest <= w.Maximum && w.Largest - w.Smallest <= w.Expected * 5 / 100;
}

uint32_t _BroxOlviPickQavQueue(BROX_ADAPTER_NODE *Node, uint32_t TestId, uint32_t Index, uint32_t *Underruns)
{
    if (TestId == BROX_TEST_QAV_BANDWIDTH_2Q) {
        const uint32_t f0 = Free(Node, 0);
        const uint32_t f1 = Free(Node, 1);
        if (Index != 0 && (f0 > kTopUp || f1 > kTopUp)) {
            (*Underruns)++;
        }
        const uint32_t queue = f0 > f1 ? 0 : 1;
        return (queue == 0 ? f0 : f1) == 0 ? BROX_QAV_NO_QUEUE : queue;
    }
    const uint32_t f = Free(Node, 0);
    if (Index == 0) {
        *Underruns = 0;
        return f == 0 ? BROX_QAV_NO_QUEUE : 0;
    }
    if (f == 0) {
        return BROX_QAV_NO_QUEUE;
    }
    if (f > kTopUp) {
        (*Underruns)++;
    }
    return 0;
}

uint32_t _BroxOlviMeasureQavBandwidth(BROX_ADAPTER_NODE *Node, uint32_t TestId, uint32_t Index,
                                      const KEP_LINK_SETTINGS *LinkSettings)
{
    const uint64_t rate = LinkSettings->ForcedSpeedDuplex == kForced1000Full ? kGigabit : kHundredMegabit;
    const uint32_t measured = TestId == BROX_TEST_QAV_BANDWIDTH_2Q ? 2 : 1;
    KepDebugPrint(kBenchCategory, "\n << QAV benchmarks [%d] >>\n", Index);
    const uint64_t now = NowNs(Node);
    uint32_t pass = 1;
    if (Index == 0) {
        for (uint32_t q = 0; q < kQueues; q++) {
            BROX_QAV_BANDWIDTH_WINDOW &w = g_windows.Queue[q];
            w = {};
            if (q == 0) {
                w.Expected = TestId == BROX_TEST_QAV_FETCH_CONST_TIME ? rate * 8192 / 1000000 : rate * 25 / 100;
            } else if (TestId == BROX_TEST_QAV_BANDWIDTH_2Q) {
                w.Expected = rate * 12 / 100;
            }
            w.Minimum = w.Expected * 95 / 100;
            w.Maximum = w.Expected * 105 / 100;
            w.Smallest = rate;
            w.Largest = 0;
            (void)ReadCounter(Node, q);
            KepDebugPrint(kBenchCategory, "Queue [%d]\n\tBWexp_min\t:%d\tBWexp\t:%d\tBWexp_max\t:%d\n", q,
                          static_cast<int>(w.Minimum), static_cast<int>(w.Expected), static_cast<int>(w.Maximum));
        }
    } else {
        const uint64_t elapsed = now > g_windows.PreviousNs ? now - g_windows.PreviousNs : 1;
        for (uint32_t q = 0; q < measured; q++) {
            BROX_QAV_BANDWIDTH_WINDOW &w = g_windows.Queue[q];
            const uint64_t packets = ReadCounter(Node, q);
            // Bits per second from packets of 8,192 bits over the interval.
            w.Last = packets * kPacketBits * kNanosecondsPerSecond / elapsed * rate / kGigabit;
            w.Smallest = w.Last < w.Smallest ? w.Last : w.Smallest;
            w.Largest = w.Last > w.Largest ? w.Last : w.Largest;
            KepDebugPrint(kBenchCategory, "Queue [%d]\n\tBWmin\t:%d\tBW\t:%d\tBWmax\t:%d\n", q,
                          static_cast<int>(w.Smallest), static_cast<int>(w.Last), static_cast<int>(w.Largest));
            if (!_BroxOlviQavWindowHolds(&w)) {
                pass = 0;
            }
        }
    }
    g_windows.PreviousNs = now;
    return pass;
}
