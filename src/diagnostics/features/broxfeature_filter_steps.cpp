// The steps the filter steering tests share: hand the receive ring of the
// queue that held the last packet to the queue the next one must reach,
// and send the packet the header list describes, then catch it there.
#include <cstring>

#include "broxdiag_engine.h"
#include "broxdiag_txrx.h"
#include "broxfeatures.h"
#include "broxpacket.h"
#include "keptxrx.h"

void _BroxFeatureMoveReceiveRing(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters, uint32_t Expected,
                                 uint32_t *LastQueue)
{
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    if (Expected != 0 && Expected != *LastQueue) {
        (void)KepAllocateReceiveResourcesPerQueue(handle, Expected, *LastQueue);
        (void)KepDisableReceiveQueue(handle, *LastQueue);
        Parameters->RxQueueNumber = Expected;
        _BroxSelectTestQueue(Node, Parameters, false);
        *LastQueue = Expected;
    }
}

KEP_STATUS _BroxFeatureSendAndPollQueue(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters,
                                        BROX_FEATURE_BUFFERS *Buffers, uint32_t Queue, int32_t *StopFlag,
                                        bool *Sent)
{
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    const uint32_t length = BroxBuildPacketFromHeaders(Node, Parameters, nullptr, 0, Buffers->Transmit);
    uint32_t options = BROX_TX_OPTIONS_DEFAULT;
    *Sent = _BroxSendOnePacket(Node, Parameters, KepGetCurrentTxQueue(handle), Buffers->Transmit, length, &options) ==
            KEP_SUCCESS;
    if (!*Sent) {
        return KEP_SUCCESS;
    }
    return _BroxFeaturePollQueue(Node, Parameters, Buffers, Queue, StopFlag);
}

KEP_STATUS _BroxFeaturePollQueue(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters,
                                 BROX_FEATURE_BUFFERS *Buffers, uint32_t Queue, int32_t *StopFlag)
{
    std::memset(Buffers->Receive, 0, BROX_FEATURE_BUFFER_BYTES);
    uint32_t received = BROX_FEATURE_BUFFER_BYTES;
    uint32_t word = 0;
    return _BroxPollForAndReceivePacket(Node, Parameters, Queue, Buffers->Receive, &received, StopFlag, &word);
}
