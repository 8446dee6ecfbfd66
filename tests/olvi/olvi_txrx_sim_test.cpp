// Transmit and receive on simulated 1-gigabit adapters through the access
// layer: frames sent in MAC loopback come back byte for byte with legacy,
// extended and advanced descriptors; the three free-descriptor counting
// methods agree with the ring state; loaded packets go out in turn with
// one buffer reference per descriptor; queue resources follow their counts
// and every DMA block is given back at release.
#include "loopback_round_trip.h"
#include "olvi_reset.h"
#include "olvi_txrx_sim_fixture.h"

namespace {

constexpr uint32_t kPolls = 10;

TEST_F(OlviTxRxSim, FramesComeBackByteForByteInMacLoopback)
{
    struct Case {
        const char *What;
        uint8_t Bus;
        uint32_t TxType;
        uint32_t RxType;
        uint32_t Method;
    };
    const Case cases[] = {
        {"MAC id 66 legacy, descriptor write-back", kQ64Bus, OLVI_DESCRIPTOR_LEGACY, OLVI_DESCRIPTOR_LEGACY,
         OLVI_METHOD_WRITEBACK},
        {"MAC id 66 advanced, head/tail registers", kQ64Bus, OLVI_DESCRIPTOR_ADVANCED, OLVI_DESCRIPTOR_ADVANCED,
         OLVI_METHOD_HEAD_TAIL},
        {"MAC id 63 advanced into legacy, head write-back", kQ60Bus, OLVI_DESCRIPTOR_ADVANCED, OLVI_DESCRIPTOR_LEGACY,
         OLVI_METHOD_HEAD_WRITEBACK},
        {"MAC id 63 legacy into advanced, default counting", kQ60Bus, OLVI_DESCRIPTOR_LEGACY, OLVI_DESCRIPTOR_ADVANCED,
         OLVI_METHOD_DEFAULT},
        {"MAC id 20 extended, descriptor write-back", kQ36Bus, OLVI_DESCRIPTOR_ADVANCED, OLVI_DESCRIPTOR_ADVANCED,
         OLVI_METHOD_WRITEBACK},
        {"MAC id 20 legacy, head/tail registers", kQ36Bus, OLVI_DESCRIPTOR_LEGACY, OLVI_DESCRIPTOR_LEGACY,
         OLVI_METHOD_HEAD_TAIL},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.What);
        KEP_ADAPTER_HANDLE handle = Open(c.Bus);
        ASSERT_NE(nullptr, handle);
        ASSERT_EQ(KEP_SUCCESS, KepSetResourceCalculationMethod(handle, c.Method, 1));
        ASSERT_NO_FATAL_FAILURE(StartQueues(handle, c.TxType, c.RxType));
        ASSERT_NO_FATAL_FAILURE(MacLoopback(handle));
        const KEP_OLVI_TX_QUEUE &tx = Interface(handle)->TxQueues[0];
        ASSERT_EQ(32u, tx.Count);
        // More frames than the transmit ring holds, so that both rings wrap.
        for (uint32_t n = 0; n < 70; n++) {
            SCOPED_TRACE(n);
            ASSERT_NO_FATAL_FAILURE(
                ExpectFrameLoopsBack(handle, OlviFrame(60 + (n * 97) % 1400, static_cast<uint8_t>(n)), kPolls));
            // Nothing more is waiting: the re-armed ring reads as empty.
            uint32_t ready = 0;
            ASSERT_EQ(KEP_SUCCESS, KepGetReceiveResourceCountOnQueue(handle, 0, &ready));
            EXPECT_EQ(0u, ready);
            Frame received(2048, 0);
            uint32_t length = 2048;
            EXPECT_EQ(KEP_STATUS_RESOURCE_UNAVAILABLE,
                      KepReceiveDataAndDescriptorOnQueue(handle, 0, received.data(), &length, nullptr, nullptr));
        }
        EXPECT_TRUE(SimFw1WireFrames(Device(c.Bus)).empty());
        Close();
    }
}

TEST_F(OlviTxRxSim, WithoutLoopbackFramesReachTheWire)
{
    KEP_ADAPTER_HANDLE handle = Open(kQ64Bus);
    ASSERT_NO_FATAL_FAILURE(StartQueues(handle, OLVI_DESCRIPTOR_ADVANCED, OLVI_DESCRIPTOR_ADVANCED));
    const Frame sent = OlviFrame(128, 3);
    Frame copy = sent;
    ASSERT_EQ(KEP_SUCCESS, KepTransmitDataAndConfirmOnQueue(handle, 0, copy.data(), 128, kPolls, nullptr));
    const auto wire = SimFw1WireFrames(Device(kQ64Bus));
    ASSERT_EQ(1u, wire.size());
    EXPECT_EQ(sent, wire[0]);
    // The armed receive ring holds nothing: no packet is reported.
    uint32_t length = 2048;
    Frame buffer(length);
    EXPECT_EQ(KEP_STATUS_RESOURCE_UNAVAILABLE,
              KepReceiveDataAndDescriptorOnQueue(handle, 0, buffer.data(), &length, nullptr, nullptr));
    EXPECT_EQ(0u, Interface(handle)->RxQueues[0].Next);
}

// A hardware reset makes the device forget its rings: the buffers of the
// descriptors it never sent go back to the pool and no descriptor keeps one.
TEST_F(OlviTxRxSim, AHardwareResetGivesThePendingTransmitBuffersBack)
{
    KEP_ADAPTER_HANDLE handle = Open(kQ60Bus);
    ASSERT_NO_FATAL_FAILURE(StartQueues(handle, OLVI_DESCRIPTOR_LEGACY, OLVI_DESCRIPTOR_LEGACY));
    const uint32_t buffersBefore = _KepCountFreeTransmitBuffers(handle);
    ASSERT_EQ(KEP_SUCCESS, KepSetTransmitUnit(handle, false));
    for (uint8_t n = 0; n < 4; n++) {
        Frame frame = OlviFrame(64, n);
        ASSERT_EQ(KEP_SUCCESS, KepTransmitDataOnQueue(handle, 0, frame.data(), 64, nullptr));
    }
    EXPECT_EQ(buffersBefore - 4, _KepCountFreeTransmitBuffers(handle));
    ASSERT_EQ(KEP_SUCCESS, _KepOlviPerformHardwareReset(static_cast<KEP_ADAPTER_STRUCTURE *>(handle), false));
    EXPECT_EQ(buffersBefore, _KepCountFreeTransmitBuffers(handle));
    const KEP_OLVI_TX_QUEUE &queue = Interface(handle)->TxQueues[0];
    for (uint32_t i = 0; i < queue.Count; i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(OLVI_NO_BUFFER, queue.BufferIndexes[i]);
    }
}

// With the transmitter off the device takes nothing, so n descriptors stay
// pending; each method then counts 31 - n free, and all 31 once the device
// has sent them. A head write-back value outside the ring counts none.
TEST_F(OlviTxRxSim, TheThreeCountingMethodsAgreeWithTheRing)
{
    struct Case {
        const char *What;
        uint8_t Bus;
        uint32_t Method;
        uint32_t Pending;
    };
    const Case cases[] = {
        {"descriptor write-back, 5 pending", kQ60Bus, OLVI_METHOD_WRITEBACK, 5},
        {"head/tail registers, 5 pending", kQ60Bus, OLVI_METHOD_HEAD_TAIL, 5},
        {"head write-back, 5 pending", kQ60Bus, OLVI_METHOD_HEAD_WRITEBACK, 5},
        {"descriptor write-back, 27 pending", kQ60Bus, OLVI_METHOD_WRITEBACK, 27},
        {"head/tail registers, 27 pending", kQ60Bus, OLVI_METHOD_HEAD_TAIL, 27},
        {"head write-back, 27 pending", kQ60Bus, OLVI_METHOD_HEAD_WRITEBACK, 27},
        {"MAC id 20 write-back, 9 pending", kQ36Bus, OLVI_METHOD_WRITEBACK, 9},
        {"MAC id 20 head/tail, 9 pending", kQ36Bus, OLVI_METHOD_HEAD_TAIL, 9},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.What);
        KEP_ADAPTER_HANDLE handle = Open(c.Bus);
        ASSERT_EQ(KEP_SUCCESS, KepSetResourceCalculationMethod(handle, c.Method, 1));
        ASSERT_NO_FATAL_FAILURE(StartQueues(handle, OLVI_DESCRIPTOR_LEGACY, OLVI_DESCRIPTOR_LEGACY));
        ASSERT_NO_FATAL_FAILURE(MacLoopback(handle));
        ASSERT_EQ(KEP_SUCCESS, KepSetTransmitUnit(handle, false));
        for (uint32_t n = 0; n < c.Pending; n++) {
            Frame frame = OlviFrame(64, static_cast<uint8_t>(n));
            ASSERT_EQ(KEP_SUCCESS, KepTransmitDataOnQueue(handle, 0, frame.data(), 64, nullptr));
        }
        uint32_t free = 0;
        ASSERT_EQ(KEP_SUCCESS, KepGetTransmitDescriptorCountOnQueue(handle, 0, &free));
        EXPECT_EQ(31u - c.Pending, free);
        const uint32_t buffersBefore = _KepCountFreeTransmitBuffers(handle);
        // The transmitter on and the tail written again: the device sends them.
        ASSERT_EQ(KEP_SUCCESS, KepSetTransmitUnit(handle, true));
        const uint32_t tail = Interface(handle)->TxQueues[0].TailRegister;
        ASSERT_EQ(KEP_SUCCESS, KepWriteMacRegister32(handle, tail, Read(handle, tail)));
        ASSERT_EQ(KEP_SUCCESS, KepGetTransmitDescriptorCountOnQueue(handle, 0, &free));
        EXPECT_EQ(31u, free);
        // Every buffer of a sent descriptor is back in the pool.
        EXPECT_EQ(buffersBefore + c.Pending, _KepCountFreeTransmitBuffers(handle));
        if (c.Method == OLVI_METHOD_HEAD_WRITEBACK) {
            uint8_t *word = SimMoxResolveMemory(Interface(handle)->TxQueues[0].HeadWriteBackPhysical, 4);
            ASSERT_NE(nullptr, word);
            word[0] = 32;
            ASSERT_EQ(KEP_SUCCESS, KepGetTransmitDescriptorCountOnQueue(handle, 0, &free));
            EXPECT_EQ(0u, free);
        }
        Close();
    }
}

TEST_F(OlviTxRxSim, TheLastThreeResourcesTakeOnlyADescriptorThatEndsAPacket)
{
    KEP_ADAPTER_HANDLE handle = Open(kQ60Bus);
    ASSERT_EQ(KEP_SUCCESS, KepSetResourceCalculationMethod(handle, OLVI_METHOD_HEAD_TAIL, 1));
    ASSERT_NO_FATAL_FAILURE(StartQueues(handle, OLVI_DESCRIPTOR_LEGACY, OLVI_DESCRIPTOR_LEGACY));
    ASSERT_EQ(KEP_SUCCESS, KepSetTransmitUnit(handle, false));
    Frame frame = OlviFrame(64, 1);
    for (int i = 0; i < 28; i++) {
        ASSERT_EQ(KEP_SUCCESS, KepTransmitDataOnQueue(handle, 0, frame.data(), 64, nullptr));
    }
    const KEP_OLVI_TX_QUEUE &queue = Interface(handle)->TxQueues[0];
    uint32_t notLast = 0; // flag bit 0 clear: command 0x0A
    EXPECT_EQ(KEP_STATUS_RESOURCE_UNAVAILABLE, KepTransmitDataOnQueue(handle, 0, frame.data(), 64, &notLast));
    EXPECT_EQ(28u, queue.Next); // refused before anything moved
    EXPECT_EQ(3u, queue.Available);
    EXPECT_EQ(KEP_SUCCESS, KepTransmitDataOnQueue(handle, 0, frame.data(), 64, nullptr));
    EXPECT_EQ(29u, queue.Next);
}

TEST_F(OlviTxRxSim, LoadedPacketsGoOutInTurnWithOneReferencePerDescriptor)
{
    KEP_ADAPTER_HANDLE handle = Open(kQ64Bus);
    ASSERT_EQ(KEP_SUCCESS, KepSetResourceCalculationMethod(handle, OLVI_METHOD_HEAD_TAIL, 1));
    ASSERT_NO_FATAL_FAILURE(StartQueues(handle, OLVI_DESCRIPTOR_ADVANCED, OLVI_DESCRIPTOR_ADVANCED));
    ASSERT_NO_FATAL_FAILURE(MacLoopback(handle));
    constexpr uint32_t kSize = 100;
    Frame packets;
    for (uint8_t p = 0; p < 3; p++) {
        const Frame one = OlviFrame(kSize, static_cast<uint8_t>(0x40 * p + 1));
        packets.insert(packets.end(), one.begin(), one.end());
    }
    const uint32_t freeBuffers = _KepCountFreeTransmitBuffers(handle);
    // The module's load itself: the access layer's entry also checks the
    // largest packet, which this adapter does not report yet.
    uint32_t count = 8;
    ASSERT_EQ(KEP_SUCCESS, _KepOlviLoadPackets(handle, 0, packets.data(), 3 * kSize, kSize, &count));
    EXPECT_EQ(8u, count);
    EXPECT_EQ(freeBuffers - 3, _KepCountFreeTransmitBuffers(handle)); // three buffers, reused
    const auto *pool = static_cast<const KEP_TRANSMIT_BUFFER *>(static_cast<KEP_ADAPTER_STRUCTURE *>(handle)->TransmitPoolList);
    const KEP_OLVI_TX_QUEUE &queue = Interface(handle)->TxQueues[0];
    uint32_t references = 0;
    for (uint32_t d = 0; d < 3; d++) {
        references += pool[queue.BufferIndexes[d]].ReferenceCount;
    }
    EXPECT_EQ(8u, references); // one per descriptor: five added to the first three
    EXPECT_TRUE(SimFw1WireFrames(Device(kQ64Bus)).empty());
    uint32_t send = 8;
    ASSERT_EQ(KEP_SUCCESS, KepTransmitPackets(handle, 0, nullptr, 0, 0, &send));
    EXPECT_EQ(8u, queue.Next);
    for (uint32_t d = 0; d < 8; d++) {
        SCOPED_TRACE(d);
        Frame received(2048, 0);
        uint32_t length = 2048;
        ASSERT_EQ(KEP_SUCCESS, KepReceiveDataAndDescriptorOnQueue(handle, 0, received.data(), &length, nullptr, nullptr));
        received.resize(length);
        const uint32_t p = d % 3; // packets 0, 1, 2, 0, 1, 2, 0, 1
        EXPECT_EQ(Frame(packets.begin() + p * kSize, packets.begin() + (p + 1) * kSize), received);
    }
    // Every buffer of the sent descriptors is given back by the count.
    uint32_t free = 0;
    ASSERT_EQ(KEP_SUCCESS, KepGetTransmitDescriptorCountOnQueue(handle, 0, &free));
    EXPECT_EQ(31u, free);
    EXPECT_EQ(freeBuffers, _KepCountFreeTransmitBuffers(handle));
    // All ones asks for the whole ring; a packet larger than its buffer is refused.
    count = OLVI_DEFAULT_COUNT;
    ASSERT_EQ(KEP_SUCCESS, _KepOlviLoadPackets(handle, 0, packets.data(), 3 * kSize, kSize, &count));
    EXPECT_EQ(queue.Count, count);
    count = 1;
    EXPECT_EQ(KEP_INVALID_PARAMETER, _KepOlviLoadPackets(handle, 0, packets.data(), kSize, kSize + 1, &count));
}

TEST_F(OlviTxRxSim, QueueResourcesFollowTheirCountsAndAreAllGivenBack)
{
    const uint32_t blocksBefore = DmaBlocksInUse();
    KEP_ADAPTER_HANDLE handle = Open(kQ64Bus);
    KEP_OLVI_ADAPTER_INTERFACE *interface = Interface(handle);
    ASSERT_GE(interface->TxQueueCount, 2u);
    struct Case {
        const char *What;
        uint32_t Requested;
        KEP_STATUS Status;
        uint32_t Count;
    };
    const Case cases[] = {
        {"13 rounds up to 16", 13, KEP_SUCCESS, 16},
        {"0 is the default", 0, KEP_SUCCESS, 64},
        {"all ones is the default", OLVI_DEFAULT_COUNT, KEP_SUCCESS, 64},
        {"a count that rounds to zero", 0xFFFFFFF9u, KEP_STATUS_RESOURCE_ALLOCATION_FAILED, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.What);
        KEP_OLVI_TX_QUEUE &tx = interface->TxQueues[1];
        EXPECT_EQ(c.Status, KepOlviAllocateTransmitResources(handle, c.Requested, &tx));
        EXPECT_EQ(c.Count, tx.Count);
        EXPECT_EQ(c.Count == 0, tx.Ring == nullptr);
        EXPECT_EQ(c.Count == 0, tx.BufferIndexes == nullptr);
        for (uint32_t i = 0; i < tx.Count; i++) {
            ASSERT_EQ(OLVI_NO_BUFFER, tx.BufferIndexes[i]);
        }
        _KepOlviFreeTransmitQueue(handle, &tx);
        EXPECT_EQ(c.Status, _KepOlviAllocateReceiveResources(handle, c.Requested, 1));
        const KEP_OLVI_RX_QUEUE &rx = interface->RxQueues[1];
        EXPECT_EQ(c.Count == 64 ? 16u : c.Count, rx.Count); // receive queues but 0 default to 16
        EXPECT_EQ(rx.Count, rx.BufferCount);
        EXPECT_EQ(KEP_SUCCESS, KepFreeReceiveResourcesPerQueue(handle, 1));
    }
    // Selecting a receive queue the first time allocates it with its default.
    ASSERT_EQ(KEP_SUCCESS, KepSetCurrentRxQueue(handle, 1));
    EXPECT_EQ(16u, interface->RxQueues[1].Count);
    uint32_t amount = 0;
    ASSERT_EQ(KEP_SUCCESS, KepGetRxResourceAllocationAmount(handle, &amount));
    EXPECT_EQ(16u, amount);
    // The transmit defaults: 32 for queue 0, 8 for the others; a selection
    // out of range changes nothing.
    ASSERT_EQ(KEP_SUCCESS, KepSetCurrentTxQueue(handle, 1));
    EXPECT_EQ(32u, interface->TxQueues[0].Count);
    EXPECT_EQ(8u, interface->TxQueues[1].Count);
    EXPECT_TRUE(KepIsQueueEnabled(handle, 1, true));
    EXPECT_EQ(KEP_INVALID_PARAMETER, KepSetCurrentTxQueue(handle, interface->TxQueueCount));
    EXPECT_EQ(1u, KepGetCurrentTxQueue(handle));
    KEP_OLVI_TX_QUEUE record = {};
    EXPECT_EQ(KEP_INVALID_PARAMETER, KepGetReceiveQueueRecordByIndex(handle, interface->TxQueueCount, &record));
    ASSERT_EQ(KEP_SUCCESS, KepGetReceiveQueueRecordByIndex(handle, 1, &record));
    EXPECT_EQ(interface->TxQueues[1].RingPhysical, record.RingPhysical);
    // Methods: head write-back only for transmit from MAC id 63.
    EXPECT_EQ(KEP_INVALID_PARAMETER, KepSetResourceCalculationMethod(handle, OLVI_METHOD_HEAD_WRITEBACK, 0));
    EXPECT_EQ(KEP_INVALID_PARAMETER, KepSetResourceCalculationMethod(handle, 3, 1));
    EXPECT_EQ(7u, KepGetSupportedResourceCalculationMethods(handle, true));
    EXPECT_EQ(3u, KepGetSupportedResourceCalculationMethods(handle, false));
    EXPECT_GT(DmaBlocksInUse(), blocksBefore);
    Close();
    EXPECT_EQ(blocksBefore, DmaBlocksInUse());
    // Below MAC id 63 head write-back is refused for transmit too.
    handle = Open(kQ36Bus);
    EXPECT_EQ(KEP_INVALID_PARAMETER, KepSetResourceCalculationMethod(handle, OLVI_METHOD_HEAD_WRITEBACK, 1));
    EXPECT_EQ(3u, KepGetSupportedResourceCalculationMethods(handle, true));
}

} // namespace
