// Per-queue thread contexts and records of a threaded test: allocating and
// freeing them, running one thread per context and summing the queues'
// counters into the node; the number of threads a test may use.
#include <algorithm>
#include <cstring>

#include "broxdiag_engine.h"
#include "broxeng_thread.h"
#include "broxeng_txrx.h"
#include "broxpacket_list.h"
#include "kepfunctiontable.h"
#include "kepos_debug.h"
#include "kepos_memory.h"
#include "kepos_time.h"

namespace {
constexpr uint32_t kThreadCheckMs = 50;

BROX_PER_QUEUE_THREAD_DATA *Records(BROX_ADAPTER_NODE *Node)
{
    return static_cast<BROX_PER_QUEUE_THREAD_DATA *>(Node->PerQueueThreadData);
}

bool AllocateRecord(const BROX_ADAPTER_NODE *Node, BROX_PER_QUEUE_THREAD_DATA *Record)
{
    Record->HeaderList = static_cast<BROX_PACKET_HEADER_LIST *>(KEP_ALLOCATE(sizeof(BROX_PACKET_HEADER_LIST)));
    if (Record->HeaderList == nullptr) {
        return false;
    }
    if (Node->PacketHeaders != nullptr) {
        std::memcpy(Record->HeaderList, Node->PacketHeaders, sizeof(BROX_PACKET_HEADER_LIST));
    }
    Record->TransmitBuffer = static_cast<uint8_t *>(KEP_ALLOCATE(BROX_ENGINE_BUFFER_SIZE));
    Record->ReceiveBuffer = static_cast<uint8_t *>(KEP_ALLOCATE(BROX_ENGINE_BUFFER_SIZE));
    return Record->TransmitBuffer != nullptr && Record->ReceiveBuffer != nullptr;
}
} // namespace

BROX_THREAD_CONTEXT *_BroxAllocateThreadContexts(BROX_ADAPTER_NODE *Node, KEP_MUTEX *Mutex, uint32_t Count)
{
    KepDebugPrint(BROX_DEBUG_ENTRY_TRACE, "Allocating %d thread contexts\n", Count);
    BROX_THREAD_CONTEXT *contexts = nullptr;
    if (Node != nullptr && Count != 0) {
        contexts = static_cast<BROX_THREAD_CONTEXT *>(KEP_ALLOCATE(Count * sizeof(BROX_THREAD_CONTEXT)));
        Node->PerQueueThreadData = KEP_ALLOCATE(Count * sizeof(BROX_PER_QUEUE_THREAD_DATA));
        bool complete = contexts != nullptr && Node->PerQueueThreadData != nullptr;
        for (uint32_t queue = 0; complete && queue < Count; queue++) {
            complete = AllocateRecord(Node, &Records(Node)[queue]);
        }
        if (!complete) {
            _BroxFreeThreadContexts(Node, contexts, Count);
            contexts = nullptr;
        }
    }
    if (Mutex != nullptr) {
        KepInitializeMutex(Mutex);
    }
    return contexts;
}

void _BroxFreeThreadContexts(BROX_ADAPTER_NODE *Node, BROX_THREAD_CONTEXT *Contexts, uint32_t Count)
{
    KepDebugPrint(BROX_DEBUG_ENTRY_TRACE, "Freeing thread contexts\n");
    if (Node != nullptr && Node->PerQueueThreadData != nullptr) {
        for (uint32_t queue = 0; queue < Count; queue++) {
            BROX_PER_QUEUE_THREAD_DATA &record = Records(Node)[queue];
            KEP_FREE(record.TransmitBuffer);
            KEP_FREE(record.ReceiveBuffer);
            KEP_FREE(record.HeaderList);
        }
        KEP_FREE(Node->PerQueueThreadData);
        Node->PerQueueThreadData = nullptr;
    }
    KEP_FREE(Contexts);
}

KEP_STATUS _BroxRunThreads(KEP_THREAD_ROUTINE Routine, BROX_THREAD_CONTEXT *Contexts, uint32_t Count)
{
    KepDebugPrint(BROX_DEBUG_ENTRY_TRACE, "Creating %d threads\n", Count);
    if (Contexts == nullptr || Count == 0) {
        return KEP_SUCCESS;
    }
    for (uint32_t i = 0; i < Count; i++) {
        (void)KepCreateThread(Routine, &Contexts[i], &Contexts[i].Thread);
    }
    BROX_ADAPTER_NODE *node = Contexts[0].Node;
    uint32_t ended = 0;
    for (uint32_t i = 0; i < Count; i++) {
        while (KepIsThreadRunning(&Contexts[i].Thread)) {
            KepDelayMilliseconds(kThreadCheckMs);
            if (ended > 1 && node != nullptr) {
                _BroxSumThreadStatistics(node, Count);
            }
        }
        ended++;
    }
    if (node != nullptr) {
        _BroxSumThreadStatistics(node, Count);
    }
    return KEP_SUCCESS;
}

void _BroxSumThreadStatistics(BROX_ADAPTER_NODE *Node, uint32_t Count)
{
    if (Node == nullptr || Node->PerQueueThreadData == nullptr) {
        return;
    }
    uint64_t received = 0;
    uint64_t sent = 0;
    for (uint32_t queue = 0; queue < Count; queue++) {
        received += Records(Node)[queue].PacketsReceived;
        sent += Records(Node)[queue].PacketsSent;
    }
    Node->Statistics.Counters[BROX_STATISTIC_PACKETS_RECEIVED] = received;
    Node->Statistics.Counters[BROX_STATISTIC_PACKETS_SENT] = sent;
    Node->Statistics.Counters[BROX_STATISTIC_VERIFICATION_ERRORS] = 0;
}

uint32_t _BroxGetThreadCount(KEP_ADAPTER_HANDLE Handle, const BROX_TXRX_PARAMETERS *Parameters)
{
    if (Parameters == nullptr || !Parameters->EnableThreadedTxrx || Parameters->Threads <= 1) {
        return 1;
    }
    return std::min({KepGetRxQueueCount(Handle), KepGetTxQueueCount(Handle), Parameters->Threads,
                     KepGetProcessorCount()});
}
