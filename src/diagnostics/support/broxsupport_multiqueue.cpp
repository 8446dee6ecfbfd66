// Marking receive queues in use for the multi-queue receive, running it and
// reading the per-queue counts.
#include "broxsupport_multiqueue.h"

#include "broxdiag_engine.h"
#include "broxeng_thread.h"
#include "broxsupport.h"
#include "keplink.h"
#include "kepos_debug.h"
#include "keptxrx.h"

namespace {
void Mark(BROX_ADAPTER_NODE *Node, uint32_t Queue)
{
    KepDebugPrint(BROX_DEBUG_ENGINE, "Enabling RX queue %d for multi queue rx function\n", Queue);
    Node->PerQueueStatistics[Queue].InUse = 1;
}
} // namespace

KEP_STATUS BroxEnableMultiQueueReceive(BROX_ADAPTER_NODE *Node, uint32_t QueueIndex)
{
    if (Node == nullptr || Node->PerQueueStatistics == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    const uint32_t count = KepGetRxQueueCount(Node->AdapterHandle);
    if (QueueIndex == BROX_MULTI_QUEUE_CLEAR_ALL) {
        for (uint32_t queue = 0; queue < count; queue++) {
            Node->PerQueueStatistics[queue].InUse = 0;
        }
        KepDebugPrint(BROX_DEBUG_ENGINE, "Cleared RX all queues for multi queue rx function\n");
    } else if (QueueIndex == BROX_MULTI_QUEUE_ENABLE_ALL) {
        for (uint32_t queue = 0; queue < count; queue++) {
            Mark(Node, queue);
        }
    } else if (QueueIndex >= count) {
        KepDebugPrint(BROX_DEBUG_ENGINE, "Cannot enable queue 0x%08x. Invalid range\n", QueueIndex);
        return KEP_INVALID_PARAMETER;
    } else {
        Mark(Node, QueueIndex);
    }
    return KEP_SUCCESS;
}

KEP_STATUS BroxMultiQueueReceive(BROX_ADAPTER_NODE *Node, KEP_LINK_SETTINGS *LinkSettings, int32_t *StopFlag)
{
    if (Node == nullptr || Node->PerQueueStatistics == nullptr || StopFlag == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    const uint32_t count = KepGetRxQueueCount(Node->AdapterHandle);
    bool any = false;
    for (uint32_t queue = 0; queue < count; queue++) {
        any = any || Node->PerQueueStatistics[queue].InUse != 0;
    }
    if (!any) {
        KepDebugPrint(BROX_DEBUG_ENGINE, "BroxMultiQueueReceive exiting. No queues enabled\n");
        return KEP_INVALID_PARAMETER;
    }
    if (LinkSettings != nullptr) {
        (void)KepResetLink(Node->AdapterHandle, LinkSettings, nullptr);
    }
    (void)BroxClearStatistics(Node);
    return _BroxGenericMultiQueueReceive(Node, StopFlag);
}

uint64_t BroxGetQueueReceiveCount(const BROX_ADAPTER_NODE *Node, uint32_t QueueIndex)
{
    if (Node == nullptr || Node->PerQueueStatistics == nullptr ||
        QueueIndex >= KepGetRxQueueCount(Node->AdapterHandle)) {
        return 0;
    }
    return Node->PerQueueStatistics[QueueIndex].PacketsReceived;
}
