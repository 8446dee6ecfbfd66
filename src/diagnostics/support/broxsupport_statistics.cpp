// Clearing a node's test statistics: its own counters, the adapter's and the
// per-queue received counts.
#include <cstring>

#include "broxeng_thread.h"
#include "broxsupport.h"
#include "kepadapter.h"

KEP_STATUS BroxClearStatistics(BROX_ADAPTER_NODE *Node)
{
    if (Node == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    std::memset(&Node->Statistics, 0, sizeof(Node->Statistics));
    (void)KepClearAdapterStatistics(Node->AdapterHandle);
    // The received counts start again; which queues a multi-queue test uses
    // stays marked.
    return _BroxClearPerQueueStatistics(Node);
}
