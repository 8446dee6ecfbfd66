// The threaded and multi-queue engines: per-queue thread contexts and
// records, running and summing them, the number of threads a test may use,
// the per-queue lock-step thread, the receive on every queue in use and
// the set-up of Qorvix receive pools.
#pragma once

#include <cstdint>

#include "broxapi.h"
#include "broxtxrx_parameters.h"
#include "kepos_thread.h"
#include "kepstatus.h"

// One thread of a threaded test.
typedef struct {
    BROX_ADAPTER_NODE *Node;
    BROX_TXRX_PARAMETERS *Parameters;
    uint8_t DestinationMacAddress[6];
    uint32_t QueueNumber;
    uint32_t PacketSize;
    const uint8_t *Payload;
    KEP_THREAD Thread;
    int32_t *StopFlag;
    KEP_STATUS Result;
} BROX_THREAD_CONTEXT;

// Count contexts and count per-queue records (in PerQueueThreadData) with
// their buffers and header-list copies, or null with nothing left
// allocated; the mutex is initialised in every case.
BROX_THREAD_CONTEXT *_BroxAllocateThreadContexts(BROX_ADAPTER_NODE *Node, KEP_MUTEX *Mutex, uint32_t Count);
void _BroxFreeThreadContexts(BROX_ADAPTER_NODE *Node, BROX_THREAD_CONTEXT *Contexts, uint32_t Count);
// Starts Routine once per context and waits for all; the node's totals are
// the per-queue sums after.
KEP_STATUS _BroxRunThreads(KEP_THREAD_ROUTINE Routine, BROX_THREAD_CONTEXT *Contexts, uint32_t Count);
void _BroxSumThreadStatistics(BROX_ADAPTER_NODE *Node, uint32_t Count);
uint32_t _BroxGetThreadCount(KEP_ADAPTER_HANDLE Handle, const BROX_TXRX_PARAMETERS *Parameters);

// One queue's lock-step cycle; its status is left in the context.
void _BroxGenericTransmitReceiveThread(void *Context);

KEP_STATUS _BroxGenericMultiQueueReceive(BROX_ADAPTER_NODE *Node, int32_t *StopFlag);
KEP_STATUS _BroxClearPerQueueStatistics(BROX_ADAPTER_NODE *Node);
KEP_STATUS _BroxConfigureQorvix(BROX_ADAPTER_NODE *Node, const uint8_t *BaseMacAddress, uint32_t PoolCount,
                                bool Enable);
