// Strict priority between the transmit queues (test 53): from each start
// queue on, all the queues hold packets; only the start queue may send
// (the others at most the one already on its way).
#include <vector>

#include "broxdiag_engine.h"
#include "broxdiag_msi.h"
#include "kepos_debug.h"
#include "kepos_time.h"
#include "kepregister.h"
#include "keptxrx.h"
#include "olvi_d_qav.h"
#include "olvi_d_qav_i.h"

namespace {
using namespace olvi_qav;
constexpr uint64_t kEnough = 10000;
constexpr uint32_t kWaitUs = 20;
constexpr uint32_t kToggleMs = 100;
constexpr uint32_t kLastWait = 999;
constexpr uint32_t kAllLoaded = 0xFFFFFFFFu;

// Hands the queue's free descriptors (all its loaded packets) to the hardware.
uint32_t HandOver(KEP_ADAPTER_HANDLE Handle, uint32_t Queue, uint32_t Count)
{
    uint32_t count = Count;
    return KepTransmitPackets(Handle, Queue, nullptr, 0, kPacketSize, &count) == KEP_SUCCESS ? count : 0;
}

void Restart(BROX_ADAPTER_NODE *Node)
{
    (void)KepFreeTransmitResources(Node->AdapterHandle);
    BROX_TXRX_PARAMETERS parameters = {};
    (void)_BroxStartAdapterForTest(Node, &parameters, nullptr, true);
}
} // namespace

KEP_STATUS _BroxQ70QavPriorityTest(BROX_ADAPTER_NODE *Node)
{
    KepDebugPrint(kConfigCategory, "Entering _BroxQ70QavPriorityTest function .....\n");
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    const uint32_t n = KepGetTxQueueCount(handle);
    std::vector<uint64_t> tally(n);
    std::vector<uint32_t> counters(n);
    bool failed = false;
    for (uint32_t s = 0; s < n && !failed; s++) {
        for (uint32_t q = 0; q < n; q++) {
            (void)ReadCounter(Node, q);
            tally[q] = 0;
        }
        for (uint32_t q = s; q < n; q++) {
            tally[q] += HandOver(handle, q, kAllLoaded);
        }
        const uint32_t control = _BroxReadTestRegister(handle, kTxControl);
        (void)KepWriteMacRegister32(handle, kTxControl, control | kTxEnable);
        uint64_t sent = 0;
        uint32_t idle = 0;  // waits in a row without a descriptor back: a queue that stopped
        while (sent <= kEnough && idle < kLastWait) {
            uint32_t handed = 0;
            for (uint32_t q = s; q < n; q++) {
                uint32_t free = 0;
                if (KepGetTransmitResourceCountOnQueue(handle, q, &free) == KEP_SUCCESS && free != 0) {
                    const uint32_t count = HandOver(handle, q, free);
                    tally[q] += count;
                    handed += count;
                    sent += q == s ? count : 0;
                }
            }
            if (handed == 0) {
                idle++;
                KepDelayMicroseconds(kWaitUs);
            } else {
                idle = 0;
            }
        }
        (void)KepWriteMacRegister32(handle, kTxControl, _BroxReadTestRegister(handle, kTxControl) & ~kTxEnable);
        KepDebugPrint(kBenchCategory, "Test Queues [%d-%d] [packet sent, HW counters]\n", s, n - 1);
        for (uint32_t q = 0; q < n; q++) {
            counters[q] = ReadCounter(Node, q);
            KepDebugPrint(kBenchCategory, "\tQueue %d:\t%d\t%d\n", q, static_cast<int>(tally[q]),
                          static_cast<int>(counters[q]));
            const bool good = q == s ? counters[q] != 0 : counters[q] <= 1;
            if (!good) {
                failed = true;
                if (q == n - 1) {
                    break;
                }
            }
        }
    }
    if (failed) {
        const uint32_t control = _BroxReadTestRegister(handle, kTxControl);
        (void)KepWriteMacRegister32(handle, kTxControl, control | kTxEnable);
        KepDelayMilliseconds(kToggleMs);
        (void)KepWriteMacRegister32(handle, kTxControl, control & ~kTxEnable);
        KepDebugPrint(kConfigCategory, "QAV Priority Test FAILED");
    }
    Restart(Node);
    return failed ? BROX_QAV_PRIORITY_FAILED : KEP_SUCCESS;
}
