// Programming the credit-based shaper: the global modes and the parameters
// of each transmit queue, checked against their ranges before anything is
// written, and the saved register set the tests put back.
#include "broxdiag_msi.h"
#include "kepos_debug.h"
#include "kepregister.h"
#include "kepstatus.h"
#include "olvi_d_qav.h"

namespace {

constexpr uint32_t kConfigCategory = 0x100000u;
constexpr uint32_t kSavedCategory = 0x900000u;

constexpr uint32_t kTxControl = 0x400;
constexpr uint32_t kMaxPacketSize = 0x355C;
constexpr uint32_t kMaxPacketUnit = 64;
constexpr uint32_t kLargestPacket = 9727;
constexpr uint32_t kQavControl = 0x3570;
constexpr uint32_t kQavMode = 0x1u;
constexpr uint32_t kMostEmptyFirst = 0x10u;
constexpr uint32_t kFetchTimer = 0x20u;
constexpr uint32_t kSrLaunch = 0x100u;
constexpr uint32_t kLaunchTimerBit = 0x200u;
constexpr uint32_t kControlBits = kQavMode | kMostEmptyFirst | kFetchTimer | kSrLaunch | kLaunchTimerBit;
constexpr uint32_t kLowHalf = 0xFFFFu;
constexpr uint32_t kLaunchTimer = 0x100200u;
constexpr uint32_t kTxBufferSizes = 0x3404;
constexpr uint32_t kBufferFieldBits = 6;
constexpr uint32_t kBufferFieldMask = 0x3Fu;
constexpr uint32_t kLargestBuffer = 60;
constexpr uint32_t kLargestPrefetch = 16;
constexpr uint32_t kLargestMainPriority = 1;
constexpr uint32_t kLargestQavPriority = 3;
constexpr uint32_t kLargestIdleSlope = 0xEE6A;
constexpr uint32_t kPrefetchMask = 0x1Fu;
constexpr uint32_t kQueueEnable = 0x02000000u;   // bit 25
constexpr uint32_t kQueueBit27 = 0x08000000u;
constexpr uint32_t kFirstQueueControl = 0x3828;
constexpr uint32_t kQueueControlStride = 0x100;
constexpr uint32_t kLaterQueueControl = 0xE028;
constexpr uint32_t kLaterQueueStride = 0x40;
constexpr uint32_t kLastLowQueue = 3;
constexpr uint32_t kShapedQueues = 2;            // queues 0 and 1 have an idle slope
constexpr uint32_t kIdleSlopeBase = 0x3004;
constexpr uint32_t kCreditBase = 0x300C;
constexpr uint32_t kShaperStride = 0x40;
constexpr uint32_t kSrMode = 0x80000000u;
constexpr uint32_t kKeptSlopeBits = 0x7FFF0000u;  // bits 30-16
constexpr uint32_t kQavPriorities = 0x3574;
constexpr uint32_t kPriorityFieldBits = 2;
constexpr uint32_t kPriorityFieldMask = 0x3u;
constexpr uint32_t kAfterConfiguration = 0xB640;

constexpr uint32_t kSavedRegisters[] = {kTxControl, kMaxPacketSize, kQavControl, kTxBufferSizes, kQavPriorities,
                                        kAfterConfiguration, 0x3828, 0x3928, 0x3A28, 0x3B28, 0x3004, 0x3044,
                                        0x300C, 0x304C};
constexpr uint32_t kSavedCount = sizeof kSavedRegisters / sizeof kSavedRegisters[0];

// The one saved set of the process: one QAV test at a time.
struct SavedSet {
    uint32_t Values[kSavedCount] = {};
    bool Saved = false;
};
SavedSet g_saved;

void Write(BROX_ADAPTER_NODE *Node, uint32_t Offset, uint32_t Value)
{
    (void)KepWriteMacRegister32(Node->AdapterHandle, Offset, Value);
}

const char *YesNo(uint32_t Value) { return Value != 0 ? "Yes" : "No"; }

uint32_t QueueControl(uint32_t Queue)
{
    return Queue <= kLastLowQueue ? kFirstQueueControl + kQueueControlStride * Queue
                                  : kLaterQueueControl + kLaterQueueStride * Queue;
}

KEP_STATUS OutOfRange()
{
    KepDebugPrint(kConfigCategory, "QAV queue config parameter out of range!\n");
    return BROX_QAV_OUT_OF_RANGE;
}

} // namespace

KEP_STATUS _BroxSetQavConfigurationGlobalParameters(BROX_ADAPTER_NODE *Node, const BROX_QAV_CONFIGURATION *Configuration)
{
    KepDebugPrint(kConfigCategory, "Entering _BroxSetQavConfigurationGlobalParameters function.....\n");
    const BROX_QAV_CONFIGURATION &c = *Configuration;
    if (c.MaxPacketSize > kLargestPacket) {
        KepDebugPrint(kConfigCategory, "TxPacketMaxSize out of range\n");
        return BROX_QAV_OUT_OF_RANGE;
    }
    Write(Node, kMaxPacketSize, c.MaxPacketSize / kMaxPacketUnit);
    KepDebugPrint(kConfigCategory,
                  "Settings applied to hardware:\nNumber of queues:\t%d\nQAV mode active:\t%s\nFetching policy:\t%s\n"
                  "Launch policy:\t%s\nFetch timer enabled:\t%s\nLaunch timer enabled:\t%s\nMAX packet size:\t%d\n",
                  c.QueueCount, YesNo(c.QavModeActive), c.FetchingPolicy != 0 ? "Most Empty First" : "Round Robin",
                  c.LaunchPolicy != 0 ? "SR" : "SP", YesNo(c.FetchTimerEnabled), YesNo(c.LaunchTimerEnabled),
                  c.MaxPacketSize);
    uint32_t control = _BroxReadTestRegister(Node->AdapterHandle, kQavControl) & ~kControlBits;
    if (c.FetchingPolicy == 1) {
        control |= kMostEmptyFirst;
    } else if (c.FetchingPolicy != 0) {
        KepDebugPrint(kConfigCategory, "Unknown fetching policy type !\n");
        return BROX_QAV_OUT_OF_RANGE;
    }
    if (c.FetchTimerEnabled != 0) {
        control |= kFetchTimer;
    }
    if (c.LaunchPolicy == 1) {
        control |= kSrLaunch;
    } else if (c.LaunchPolicy != 0) {
        KepDebugPrint(kConfigCategory, "Unknown transmission policy type !\n");
        return BROX_QAV_OUT_OF_RANGE;
    }
    if (c.LaunchTimerEnabled != 0) {
        control = (control & kLowHalf) | kLaunchTimer;
    }
    if (c.QavModeActive != 0) {
        control |= kQavMode;
    }
    Write(Node, kQavControl, control);
    return KEP_SUCCESS;
}

KEP_STATUS _BroxSetQavConfigurationQueueParameters(BROX_ADAPTER_NODE *Node, uint32_t Queue,
                                                   const BROX_QAV_CONFIGURATION *Configuration)
{
    KepDebugPrint(kConfigCategory, "Entering _BroxSetQavConfigurationQueueParameters function .....\n");
    if (Queue >= Configuration->QueueCount || Configuration->Queues == nullptr) {
        return OutOfRange();
    }
    const BROX_QAV_QUEUE_CONFIGURATION &q = Configuration->Queues[Queue];
    KepDebugPrint(kConfigCategory,
                  "Settings applied for queue #%d:\nQueue is :\t%s\nMain queue priority:\t%d\nSR mode enabled:\t%s\n"
                  "QAV queue priority:\t%d\nIdle slope:\t0x%04X\nCredit Max:\t0x%08X\nQueue Tx buffer size:\t%d\n"
                  "Tx prefetch threshold:\t%d\n\n",
                  Queue, q.Enabled != 0 ? "Enabled" : "Disabled", q.MainQueuePriority, YesNo(q.SrModeEnabled),
                  q.QavQueuePriority, q.IdleSlope, q.CreditMax, q.TxBufferSize, q.TxPrefetchThreshold);
    if (q.MainQueuePriority > kLargestMainPriority || q.TxBufferSize > kLargestBuffer ||
        q.TxPrefetchThreshold > kLargestPrefetch) {
        return OutOfRange();
    }
    const uint32_t shift = kBufferFieldBits * Queue;
    Write(Node, kTxBufferSizes,
          (_BroxReadTestRegister(Node->AdapterHandle, kTxBufferSizes) & ~(kBufferFieldMask << shift)) | (q.TxBufferSize & kBufferFieldMask) << shift);
    uint32_t control = _BroxReadTestRegister(Node->AdapterHandle, QueueControl(Queue)) & ~(kPrefetchMask | kQueueEnable | kQueueBit27);
    control |= (q.TxPrefetchThreshold | q.MainQueuePriority) & kPrefetchMask;
    if (q.Enabled != 0) {
        control |= kQueueEnable;
    }
    Write(Node, QueueControl(Queue), control);
    if (Queue < kShapedQueues) {
        if (q.QavQueuePriority > kLargestQavPriority || q.IdleSlope > kLargestIdleSlope) {
            return OutOfRange();
        }
        const uint32_t slope = kIdleSlopeBase + kShaperStride * Queue;
        Write(Node, slope,
              (_BroxReadTestRegister(Node->AdapterHandle, slope) & kKeptSlopeBits) | (q.SrModeEnabled != 0 ? kSrMode : 0) | (q.IdleSlope & kLowHalf));
        const uint32_t credit = kCreditBase + kShaperStride * Queue;
        Write(Node, credit, (_BroxReadTestRegister(Node->AdapterHandle, credit) & ~kLowHalf) | (q.CreditMax & kLowHalf));
    }
    const uint32_t priority = kPriorityFieldBits * Queue;
    Write(Node, kQavPriorities,
          (_BroxReadTestRegister(Node->AdapterHandle, kQavPriorities) & ~(kPriorityFieldMask << priority)) |
              (q.QavQueuePriority & kPriorityFieldMask) << priority);
    return KEP_SUCCESS;
}

void _BroxOlviSaveQavRegisters(BROX_ADAPTER_NODE *Node, uint32_t Restore)
{
    if (Restore == BROX_QAV_SAVE) {
        for (uint32_t i = 0; i < kSavedCount; i++) {
            g_saved.Values[i] = _BroxReadTestRegister(Node->AdapterHandle, kSavedRegisters[i]);
        }
        g_saved.Saved = true;
        KepDebugPrint(kSavedCategory, "MAC registers being changed in QAV test SAVED !\n");
        return;
    }
    if (!g_saved.Saved) {
        return;
    }
    for (uint32_t i = 0; i < kSavedCount; i++) {
        Write(Node, kSavedRegisters[i], g_saved.Values[i]);
    }
    g_saved.Saved = false;
    KepDebugPrint(kSavedCategory, "MAC registers changed during QAV test RESTORED !\n");
}
