// The threaded and multi-queue engines on simulated adapters in MAC
// loopback: the thread count a test may use, the per-queue contexts and
// records, the per-queue lock-step cycle with its missing and corrupted
// packet statuses, and the receive on the queues marked in use.
#include <gtest/gtest.h>

#include <vector>

#include "broxeng_thread.h"
#include "broxsupport_multiqueue.h"
#include "diag_engine_fixture.h"
#include "kepos_thread.h"
#include "olvi_i.h"
#include "olvi_txrx.h"

namespace {

// Asks for as many packets back as are sent and turns threading on. The thread count is left to
// the tests that need a particular one.
BROX_TXRX_PARAMETERS ThreadedParameters(uint64_t Packets)
{
    BROX_TXRX_PARAMETERS p = VerifyingParameters(Packets);
    p.PacketsToReceive = Packets;
    p.EnableThreadedTxrx = 1;
    return p;
}

TEST_F(DiagTxrxEngines, ThreadCountIsTheSmallestOfQueuesThreadsAndProcessors)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    for (const DiagAdapter &adapter : kDiagAdapters) {
        SCOPED_TRACE(adapter.Name);
        BROX_ADAPTER_NODE *node = Open(adapter);
        KEP_ADAPTER_HANDLE handle = node->AdapterHandle;
        ASSERT_NE(nullptr, handle);
        // A thread both sends and receives on its queue, so the direction with fewer queues sets
        // the limit.
        const uint32_t queues = std::min(KepGetRxQueueCount(handle), KepGetTxQueueCount(handle));
        struct Case {
            uint8_t Enabled;
            uint32_t Threads;
            uint32_t Expected;
        };
        // The 8 is the thread count requested by the case that expects this value. With 16 queue
        // pairs and 4 processors, for example, the result would be 4.
        const uint32_t most = std::min({queues, 8u, KepGetProcessorCount()});
        // Threading switched off gives one thread even when 8 are asked for, and a request for 0
        // threads also gives one. The last case is capped again because a machine with one
        // processor cannot grant 2.
        for (const Case c : {Case{0, 8, 1}, Case{1, 0, 1}, Case{1, 1, 1}, Case{1, 8, most}, Case{1, 2, std::min(most, 2u)}}) {
            BROX_TXRX_PARAMETERS p = ThreadedParameters(1);
            p.EnableThreadedTxrx = c.Enabled;
            p.Threads = c.Threads;
            EXPECT_EQ(c.Expected, _BroxGetThreadCount(handle, &p)) << int(c.Enabled) << " " << c.Threads;
        }
        EXPECT_EQ(1u, _BroxGetThreadCount(handle, nullptr));
        Close();
    }
}

TEST_F(DiagTxrxEngines, ThreadContextsOwnEachQueuesBuffersUntilFreed)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    BROX_ADAPTER_NODE *node = Open(kDiagAdapters[0]);
    ASSERT_NE(nullptr, node->AdapterHandle);
    KEP_MUTEX mutex;
    // The mutex is handed in unprepared and is usable afterwards, as the acquire below shows.
    // Freeing the contexts does not take the mutex, so uninitializing it is left to the caller.
    BROX_THREAD_CONTEXT *contexts = _BroxAllocateThreadContexts(node, &mutex, 3);
    ASSERT_NE(nullptr, contexts);
    // The records hang on the node and not on the returned contexts, so they are fetched from
    // there and must be read before the contexts are freed.
    auto *records = static_cast<BROX_PER_QUEUE_THREAD_DATA *>(node->PerQueueThreadData);
    ASSERT_NE(nullptr, records);
    for (uint32_t q = 0; q < 3; q++) {
        EXPECT_NE(nullptr, records[q].TransmitBuffer);
        EXPECT_NE(nullptr, records[q].ReceiveBuffer);
        ASSERT_NE(nullptr, records[q].HeaderList);
        // Each queue has its own header list, whose packet counter starts at the value of the
        // node's list.
        EXPECT_EQ(node->PacketHeaders->PacketCounter, records[q].HeaderList->PacketCounter);
        EXPECT_EQ(0u, records[q].PacketsSent);
        // Whole buffers: the last byte is there to write.
        records[q].TransmitBuffer[BROX_ENGINE_BUFFER_SIZE - 1] = 1;
        records[q].ReceiveBuffer[BROX_ENGINE_BUFFER_SIZE - 1] = 1;
    }
    EXPECT_EQ(KEP_SUCCESS, KepAcquireMutex(&mutex));
    KepReleaseMutex(&mutex);
    KepUninitializeMutex(&mutex);
    _BroxFreeThreadContexts(node, contexts, 3);
    EXPECT_EQ(nullptr, node->PerQueueThreadData);
    EXPECT_EQ(nullptr, _BroxAllocateThreadContexts(nullptr, nullptr, 2));
}

// Runs the per-queue lock-step on queue 0 of the node as one thread.
KEP_STATUS RunQueueZero(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters)
{
    KEP_MUTEX mutex;
    BROX_THREAD_CONTEXT *contexts = _BroxAllocateThreadContexts(Node, &mutex, 1);
    EXPECT_NE(nullptr, contexts);
    // The fatal assertions of the test library need a function returning void, so this one records
    // the failure and returns an error status itself.
    if (contexts == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    int32_t stop = 0;
    contexts[0].Node = Node;
    contexts[0].Parameters = Parameters;
    std::copy(Node->MacAddress, Node->MacAddress + 6, contexts[0].DestinationMacAddress);
    contexts[0].QueueNumber = 0;
    contexts[0].StopFlag = &stop;
    // Preset to a failure, so a thread that never stores its result cannot pass for a successful
    // one.
    contexts[0].Result = KEP_INVALID_PARAMETER;
    // This status tells whether the threads were run. How the transfer went is in the context's
    // Result, which is copied out before the contexts are freed.
    EXPECT_EQ(KEP_SUCCESS, _BroxRunThreads(_BroxGenericTransmitReceiveThread, contexts, 1));
    const KEP_STATUS result = contexts[0].Result;
    _BroxFreeThreadContexts(Node, contexts, 1);
    KepUninitializeMutex(&mutex);
    return result;
}

TEST_F(DiagTxrxEngines, PerQueueLockStepCountsIntoTheQueuesRecordsAndSumsThem)
{
    struct Case {
        const char *Faults;
        KEP_STATUS Result;
        uint64_t Sent;
        uint64_t Received;
    };
    // Dropping the third frame ends the run with 3 sent and 2 received. A corrupted fourth frame
    // does arrive, so it counts as received before its check fails, giving 4 and 4.
    const Case cases[] = {
        {"", KEP_SUCCESS, 10, 10},
        {"olvi.loopback_drop = 3\ntesk.loopback_drop = 3\n", BROX_STATUS_EXPECTED_PACKET_NOT_RECEIVED, 3, 2},
        {"olvi.loopback_corrupt = 4\ntesk.loopback_corrupt = 4\n", BROX_STATUS_PACKET_VALIDATION_FAILED, 4, 4},
    };
    for (const Case &c : cases) {
        // Faults are part of the host description, so each case needs its own session, stopped at
        // the end of the case.
        ASSERT_NO_FATAL_FAILURE(Start(c.Faults));
        for (const DiagAdapter &adapter : kDiagAdapters) {
            SCOPED_TRACE(std::string(adapter.Name) + " " + c.Faults);
            BROX_ADAPTER_NODE *node = Open(adapter);
            ASSERT_NE(nullptr, node->AdapterHandle);
            ASSERT_TRUE(_BroxCheckForValidLinkState(node));
            BROX_TXRX_PARAMETERS p = ThreadedParameters(10);
            const uint64_t before = KepGetTimeStamp();
            EXPECT_EQ(c.Result, RunQueueZero(node, &p));
            // The node's totals are the queue's counters.
            EXPECT_EQ(c.Sent, Counter(node, BROX_STATISTIC_PACKETS_SENT));
            // The contexts and their records are already freed by now, so these totals must have
            // been added to the node before that.
            EXPECT_EQ(c.Received, Counter(node, BROX_STATISTIC_PACKETS_RECEIVED));
            // A missing packet costs one receive wait of 200 ms, no more.
            EXPECT_LT((KepGetTimeStamp() - before) / KepGetTimeStampsPerMillisecond(), 1000u);
            Close();
        }
        session_.Stop();
    }
}

TEST_F(DiagTxrxEngines, MultiQueueReceiveCountsOnTheQueuesMarkedInUse)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    for (const DiagAdapter &adapter : kDiagAdapters) {
        SCOPED_TRACE(adapter.Name);
        BROX_ADAPTER_NODE *node = Open(adapter);
        KEP_ADAPTER_HANDLE handle = node->AdapterHandle;
        ASSERT_NE(nullptr, handle);
        const uint32_t queues = KepGetRxQueueCount(handle);
        // One entry per receive queue. The node holds a plain pointer into this vector, which is
        // why it is cleared before the vector goes out of scope.
        std::vector<BROX_PER_QUEUE_STATISTICS> entries(queues);
        node->PerQueueStatistics = entries.data();
        int32_t stop = 0;
        // Queue numbers run from 0 to queues - 1, so the count itself is the first number out of
        // range.
        EXPECT_EQ(KEP_INVALID_PARAMETER, BroxEnableMultiQueueReceive(node, queues));
        // No queue is marked in use yet. The same arguments succeed further down, once queue 0 is
        // marked and the callback is set.
        EXPECT_EQ(KEP_INVALID_PARAMETER, BroxMultiQueueReceive(node, nullptr, &stop));
        EXPECT_EQ(KEP_SUCCESS, BroxEnableMultiQueueReceive(node, BROX_MULTI_QUEUE_ENABLE_ALL));
        EXPECT_EQ(queues, static_cast<uint32_t>(std::count_if(entries.begin(), entries.end(),
                                                              [](const auto &e) { return e.InUse != 0; })));
        // Clearing the marks first leaves queue 0 as the single one in use after the next call.
        EXPECT_EQ(KEP_SUCCESS, BroxEnableMultiQueueReceive(node, BROX_MULTI_QUEUE_CLEAR_ALL));
        EXPECT_EQ(KEP_SUCCESS, BroxEnableMultiQueueReceive(node, 0));
        BROX_TXRX_PARAMETERS p = VerifyingParameters(0);
        std::vector<uint8_t> frame = DiagFrame(node->MacAddress, 300, 3);
        // The receive call below occupies this thread, so the five frames have to be sent from the
        // callback it runs. The callback is also given the stop flag, through which the receive
        // can end.
        SendThenStop sender = {node, &p, frame.data(), 300, 5, {&stop, 3}, true};
        node->TxRxCallback = {1, SendThenStop::Run, 0, &sender};
        EXPECT_EQ(KEP_SUCCESS, BroxMultiQueueReceive(node, nullptr, &stop));
        EXPECT_EQ(5u, BroxGetQueueReceiveCount(node, 0));
        // A queue number out of range and a null node both read as a count of zero.
        EXPECT_EQ(0u, BroxGetQueueReceiveCount(node, queues));
        EXPECT_EQ(0u, BroxGetQueueReceiveCount(nullptr, 0));
        // The statistics clear starts the counts again and keeps the marks.
        EXPECT_EQ(KEP_SUCCESS, _BroxClearPerQueueStatistics(node));
        EXPECT_EQ(0u, BroxGetQueueReceiveCount(node, 0));
        EXPECT_EQ(1, entries[0].InUse);
        node->PerQueueStatistics = nullptr;
        Close();
    }
}

// Queue 1 of both directions readied beside queue 0, as the module's
// bring-up readies each queue.
void ReadySecondOlviQueue(KEP_ADAPTER_HANDLE Handle)
{
    auto *record = static_cast<KEP_ADAPTER_STRUCTURE *>(Handle);
    // Buffers and rings come before the per-queue setup, the same order the fixture follows for
    // queue 0.
    EXPECT_EQ(KEP_SUCCESS, KepAllocateReceiveResources(Handle, 0, 1));
    _KepOlviSetupTransmitStructuresPerQueue(record, &_KepOlviInterface(record)->TxQueues[1], 1);
    _KepOlviSetupReceiveStructuresPerQueue(record, &_KepOlviInterface(record)->RxQueues[1], 1);
    _KepOlviSetupReceiveControl(record, 1);
    // Selecting a transmit queue enables it.
    EXPECT_EQ(KEP_SUCCESS, KepSetCurrentTxQueue(Handle, 1));
    // Queue 0 becomes the current transmit queue again, as the fixture left it.
    EXPECT_EQ(KEP_SUCCESS, KepSetCurrentTxQueue(Handle, 0));
}

// Two per-queue threads of a 1-gigabit port with two receive pools: each
// queue's frames, addressed to the queue's own MAC address, come back on
// that queue; a queue that takes no frame fails its thread alone.
TEST_F(DiagTxrxEngines, PerQueueThreadsGetTheirFramesBackOnTheirOwnQueues)
{
    for (const bool stuck : {false, true}) {
        SCOPED_TRACE(stuck ? "queue 1 stuck" : "both queues sound");
        ASSERT_NO_FATAL_FAILURE(Start(stuck ? "olvi.rx_queue_stuck = 1\n" : ""));
        BROX_ADAPTER_NODE *node = Open(kDiagAdapters[0]);
        KEP_ADAPTER_HANDLE handle = node->AdapterHandle;
        ASSERT_NE(nullptr, handle);
        // Sets up two receive pools, the second with its own MAC address. The matching call with
        // false at the end undoes this while the adapter is still open.
        ASSERT_EQ(KEP_SUCCESS, _BroxConfigureQorvix(node, node->MacAddress, 2, true));
        // Both rings in the descriptor format the fixture's queue 0 uses.
        for (const uint32_t q : {1u, 0u}) {
            // The descriptor format is set for the receive queue selected just before. Going from
            // 1 down to 0 leaves queue 0 as the current one.
            ASSERT_EQ(KEP_SUCCESS, KepSetCurrentRxQueue(handle, q));
            ASSERT_EQ(KEP_SUCCESS, KepSetRxDescriptorType(handle, OLVI_DESCRIPTOR_ADVANCED));
        }
        ReadySecondOlviQueue(handle);
        ASSERT_TRUE(_BroxCheckForValidLinkState(node));
        BROX_TXRX_PARAMETERS p = ThreadedParameters(10);
        p.Threads = 2;
        KEP_MUTEX mutex;
        BROX_THREAD_CONTEXT *contexts = _BroxAllocateThreadContexts(node, &mutex, 2);
        ASSERT_NE(nullptr, contexts);
        int32_t stop = 0;
        // Both threads get the node's address as destination and share one set of parameters and
        // one stop flag; they differ in their queue number.
        for (uint32_t q = 0; q < 2; q++) {
            contexts[q].Node = node;
            contexts[q].Parameters = &p;
            std::copy(node->MacAddress, node->MacAddress + 6, contexts[q].DestinationMacAddress);
            contexts[q].QueueNumber = q;
            contexts[q].StopFlag = &stop;
        }
        // Succeeds in the stuck case too, since a failing thread shows in its own Result and not
        // in this status.
        EXPECT_EQ(KEP_SUCCESS, _BroxRunThreads(_BroxGenericTransmitReceiveThread, contexts, 2));
        auto *records = static_cast<BROX_PER_QUEUE_THREAD_DATA *>(node->PerQueueThreadData);
        EXPECT_EQ(KEP_SUCCESS, contexts[0].Result);
        EXPECT_EQ(10u, records[0].PacketsReceived);
        // Queue 1's address is the node's with the last byte raised by one: 0x01 becomes 0x02.
        EXPECT_EQ(node->MacAddress[5] + 1, records[1].MacAddress[5]);
        // The first queue's counters end the run: queue 1 makes one cycle.
        EXPECT_EQ(stuck ? BROX_STATUS_EXPECTED_PACKET_NOT_RECEIVED : KEP_SUCCESS, contexts[1].Result);
        EXPECT_EQ(stuck ? 0u : 1u, records[1].PacketsReceived);
        // Queue 0 sends 10 and queue 1 sends 1, which makes 11 in both cases, because the stuck
        // queue still transmits its frame. Only the received total falls, from 11 to 10.
        EXPECT_EQ(11u, Counter(node, BROX_STATISTIC_PACKETS_SENT));
        EXPECT_EQ(stuck ? 10u : 11u, Counter(node, BROX_STATISTIC_PACKETS_RECEIVED));
        _BroxFreeThreadContexts(node, contexts, 2);
        KepUninitializeMutex(&mutex);
        EXPECT_EQ(KEP_SUCCESS, _BroxConfigureQorvix(node, nullptr, 2, false));
        Close();
        session_.Stop();
    }
}

} // namespace
