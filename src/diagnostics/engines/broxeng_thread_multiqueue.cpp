// Receiving on every receive queue a test marked in use, the per-queue
// received counts, and the Qorvix receive pools (one receive address and
// one receive queue per pool).
#include "broxdiag_engine.h"
#include "broxeng_thread.h"
#include "broxeng_txrx_i.h"
#include "kepeeprom.h"
#include "kepfunctiontable.h"
#include "kepoffload.h"
#include "kepos_debug.h"
#include "kepos_time.h"
#include "keptxrx.h"

namespace {
constexpr uint32_t kDebugMultiQueue = 0x20u;
constexpr uint32_t kSweepPauseMicroseconds = 10;

bool InUse(const BROX_ADAPTER_NODE *Node, uint32_t Queue) { return Node->PerQueueStatistics[Queue].InUse != 0; }

void BackToQueueZero(KEP_ADAPTER_HANDLE Handle)
{
    (void)KepFreeReceiveResources(Handle);
    (void)KepSetCurrentTxQueue(Handle, 0);
    (void)KepSetCurrentRxQueue(Handle, 0);
}

// Takes in every packet waiting on a queue marked in use; the last failure
// or 0.
KEP_STATUS ReceiveOnQueue(BROX_ADAPTER_NODE *Node, uint32_t Queue, KEP_STATUS Last)
{
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    KepDebugPrint(kDebugMultiQueue, "Attempting receive on queue %d\n", Queue);
    uint32_t waiting = 0;
    (void)KepGetReceiveResourceCountOnQueue(handle, Queue, &waiting);
    if (waiting == 0) {
        return Last;
    }
    KepDebugPrint(kDebugMultiQueue, "Queue %d has %d packets\n", Queue, waiting);
    for (uint32_t packet = 0; packet < waiting; packet++) {
        uint32_t length = 0;
        const KEP_STATUS status = KepReceiveDataOnQueue(handle, Queue, nullptr, &length, 0);
        if (status != KEP_SUCCESS) {
            KepDebugPrint(kDebugMultiQueue, "Queue %d, packet %d failed KepReceiveData code 0x%08x\n", Queue, packet,
                          status);
            Last = status;
        } else {
            Node->PerQueueStatistics[Queue].PacketsReceived++;
        }
    }
    return Last;
}
} // namespace

KEP_STATUS _BroxGenericMultiQueueReceive(BROX_ADAPTER_NODE *Node, int32_t *StopFlag)
{
    if (Node == nullptr || Node->PerQueueStatistics == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    const uint32_t count = KepGetRxQueueCount(handle);
    KepDebugPrint(BROX_DEBUG_ENGINE, "Entering _BroxGenericMultiQueueReceive\n");
    (void)KepSetReceiveUnit(handle, true);
    if (!_BroxPollForValidLinkState(Node, StopFlag, 0, false)) {
        KepDebugPrint(kDebugMultiQueue, "_BroxGenericMultiQueueReceive quitting due to no link\n");
        return KEP_STATUS_NO_LINK;
    }
    for (uint32_t queue = 0; queue < count; queue++) {
        if (InUse(Node, queue)) {
            (void)KepSetCurrentRxQueue(handle, queue);
        }
    }
    KEP_STATUS last = KEP_SUCCESS;
    for (uint32_t queue = 0; count != 0 && !BroxStopRequested(StopFlag); queue = queue + 1 < count ? queue + 1 : 0) {
        if (!InUse(Node, queue)) {
            KepDebugPrint(kDebugMultiQueue, "Skipping receive on queue %d - it's not marked in use\n", queue);
        } else {
            last = ReceiveOnQueue(Node, queue, last);
        }
        // Each sweep gives the clock a moment and lets the periodic callback
        // run, the caller's way in.
        if (queue + 1 == count) {
            KepDelayMicroseconds(kSweepPauseMicroseconds);
            _BroxDetermineAndRunTxRxCallback(Node);
        }
    }
    BackToQueueZero(handle);
    return last;
}

KEP_STATUS _BroxClearPerQueueStatistics(BROX_ADAPTER_NODE *Node)
{
    if (Node != nullptr && Node->PerQueueStatistics != nullptr && Node->AdapterHandle != nullptr) {
        const uint32_t queues = KepGetRxQueueCount(Node->AdapterHandle);
        for (uint32_t queue = 0; queue < queues; queue++) {
            Node->PerQueueStatistics[queue].PacketsReceived = 0;
        }
    }
    return KEP_SUCCESS;
}

KEP_STATUS _BroxConfigureQorvix(BROX_ADAPTER_NODE *Node, const uint8_t *BaseMacAddress, uint32_t PoolCount,
                                bool Enable)
{
    if (Node == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    if (!Enable) {
        BackToQueueZero(handle);
        return KepEnableQorvix(handle, false);
    }
    if (KepGetReceiveAddressCount(handle) >= PoolCount) {
        uint8_t base[6] = {};
        if (BaseMacAddress != nullptr) {
            std::copy(BaseMacAddress, BaseMacAddress + 6, base);
        } else {
            (void)KepReadAdapterMacAddress(handle, base);
        }
        for (uint32_t entry = 1; entry < PoolCount; entry++) {
            uint8_t address[6];
            BroxOffsetMacAddress(base, entry, address);
            (void)KepSetReceiveAddress(handle, address, entry);
        }
    }
    (void)KepSetTxDescriptorType(handle, 0);
    (void)KepSetRxDescriptorType(handle, 1);
    uint32_t pools = 0;
    uint32_t stride = 0;
    bool strided = false;
    (void)KepGetQorvixPoolInfo(handle, &pools, &stride, &strided);
    for (uint32_t pool = 0; pool < PoolCount && pool < pools; pool++) {
        const KEP_STATUS status = KepSetCurrentRxQueue(handle, strided ? pool * stride : pool);
        if (status != KEP_SUCCESS) {
            KepDebugPrint(BROX_DEBUG_ENTRY_TRACE, "KepSetCurrentRxQueue failed with status %X %s\n", status,
                          KepGetStatusCodeText(status));
        }
    }
    return KepEnableQorvix(handle, true);
}
