// The descriptor words of 1-gigabit transmit and receive on simulated
// adapters: a received descriptor's status decoded into the result flags
// (errors, VLAN tag, checksum, tunnel and hash results), the re-arm of the
// descriptor it came in, the offload contexts an advanced (MAC ids from
// 63) or extended (MAC ids 20 to 62) transmit puts before its data, and
// the small queue accessors and counters.
#include <cstring>

#include "kepoffload.h"
#include "olvi_txrx_sim_fixture.h"
#include "sim_fw1_stats.h"

namespace {

// Words put into the receive ring at the queue's next descriptor, as the
// device writes them back.
void Place(KEP_ADAPTER_HANDLE Handle, const uint32_t (&Words)[4])
{
    const KEP_OLVI_RX_QUEUE &queue = _KepOlviInterface(static_cast<KEP_ADAPTER_STRUCTURE *>(Handle))->RxQueues[0];
    uint8_t *bytes = SimMoxResolveMemory(queue.RingPhysical + 16ull * queue.Next, 16);
    ASSERT_NE(nullptr, bytes);
    std::memcpy(bytes, Words, 16);
}

void SetContext(KEP_ADAPTER_HANDLE Handle, uint32_t At, uint32_t Value, uint32_t Bytes)
{
    uint8_t *context = static_cast<KEP_ADAPTER_STRUCTURE *>(Handle)->PacketContext;
    for (uint32_t i = 0; i < Bytes; i++) {
        context[At + i] = static_cast<uint8_t>(Value >> (8 * i));
    }
}

// A TCP segmentation packet: MAC header 14, IP header 20 (IPv4), TCP
// header 20, segments of 1448, payload 1000, IP checksum at 10, the
// extended format's L4 checksum offsets 50 and 34.
void TcpSegmentationContext(KEP_ADAPTER_HANDLE Handle)
{
    SetContext(Handle, 0, 0x10, 2);
    SetContext(Handle, 2, 14, 2);
    SetContext(Handle, 4, 20, 2);
    SetContext(Handle, 6, 1, 2);
    SetContext(Handle, 8, 20, 2);
    SetContext(Handle, 10, 1, 2);
    SetContext(Handle, 12, 1, 1);
    SetContext(Handle, 14, 50, 2);
    SetContext(Handle, 16, 34, 1);
    SetContext(Handle, 20, 1448, 4);
    SetContext(Handle, 24, 1000, 2);
    SetContext(Handle, 26, 10, 2);
}

std::vector<uint32_t> RingWords(const KEP_OLVI_TX_QUEUE &Queue, uint32_t Index)
{
    std::vector<uint32_t> words(4);
    const uint8_t *bytes = SimMoxResolveMemory(Queue.RingPhysical + 16ull * Index, 16);
    if (bytes != nullptr) {
        std::memcpy(words.data(), bytes, 16);
    }
    return words;
}

TEST_F(OlviTxRxSim, ReceivedStatusDecodesIntoTheResultFlags)
{
    struct Case {
        const char *What;
        uint8_t Bus;
        uint32_t Type;
        uint32_t Words[4];
        uint32_t FlagsIn;
        uint32_t FlagsOut;
    };
    const Case cases[] = {
        {"legacy, every error bit", kQ64Bus, OLVI_DESCRIPTOR_LEGACY, {0, 0, 64, 0x0000F703u}, 0, 0xFFu},
        {"legacy, VLAN tag without errors", kQ64Bus, OLVI_DESCRIPTOR_LEGACY, {0, 0, 64, 0x01230009u}, 0, 0x01230000u},
        {"MAC id 64 errors reported, IPv4 and the error bits", kQ61Bus, OLVI_DESCRIPTOR_ADVANCED,
         {0, 0, 0x83000003u, 64}, 0, 0x3u | 0x4u | 0x80u},
        {"MAC id 64 tunnel status", kQ61Bus, OLVI_DESCRIPTOR_ADVANCED, {0x1000u, 0, 0x00020003u, 64}, 0, 0x10001u},
        {"MAC id 64 tunnel status, bit 27", kQ61Bus, OLVI_DESCRIPTOR_ADVANCED, {0x2000u, 0, 0x08020003u, 64}, 0,
         0x20001u},
        {"MAC id 64 checksum status without a tunnel", kQ61Bus, OLVI_DESCRIPTOR_ADVANCED, {0, 0, 0x10020003u, 64}, 0,
         0x4001u | 0x10u},
        {"MAC id 64 packet type bits 4-6", kQ61Bus, OLVI_DESCRIPTOR_ADVANCED, {0x8050u, 0, 0x3u, 64}, 0,
         0x1u | (5u << 20)},
        {"MAC id 64 without reported errors keeps the caller's word", kQ61Bus, OLVI_DESCRIPTOR_ADVANCED,
         {0, 0, 0x1u, 64}, 0x100u, 0x100u},
        {"MAC id 66 hash type", kQ64Bus, OLVI_DESCRIPTOR_ADVANCED, {0x3u, 0xCAFEBABEu, 0x3u, 64}, 0, 0x1u | (3u << 23)},
        {"MAC id 20 extended without reported errors clears the word", kQ36Bus, OLVI_DESCRIPTOR_ADVANCED,
         {0, 0, 0x1u, 64}, 0x100u, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.What);
        KEP_ADAPTER_HANDLE handle = Open(c.Bus);
        ASSERT_NO_FATAL_FAILURE(StartQueues(handle, OLVI_DESCRIPTOR_LEGACY, c.Type));
        ASSERT_NO_FATAL_FAILURE(Place(handle, c.Words));
        uint32_t ready = 0;
        ASSERT_EQ(KEP_SUCCESS, KepGetReceiveResourceCountOnQueue(handle, 0, &ready));
        EXPECT_EQ(1u, ready);
        uint32_t flags = c.FlagsIn;
        uint32_t descriptor[4] = {};
        Frame buffer(2048);
        uint32_t length = 2048;
        ASSERT_EQ(KEP_SUCCESS, KepReceiveDataAndDescriptorOnQueue(handle, 0, buffer.data(), &length, descriptor, &flags));
        EXPECT_EQ(0x40u, length);
        EXPECT_EQ(c.FlagsOut, flags) << std::hex << flags;
        EXPECT_EQ(0, std::memcmp(c.Words, descriptor, 16));
        const KEP_OLVI_RX_QUEUE &queue = Interface(handle)->RxQueues[0];
        EXPECT_EQ(0, std::memcmp(c.Words, queue.RingCopy, 16)); // copied before the re-arm
        EXPECT_EQ(1u, queue.Next);
        EXPECT_EQ(0u, Read(handle, queue.TailRegister));
        if (c.Bus == kQ64Bus && c.Type == OLVI_DESCRIPTOR_ADVANCED) {
            EXPECT_EQ(0xCAFEBABEu, static_cast<KEP_ADAPTER_STRUCTURE *>(handle)->ApiState.QorvixRss.LastHash);
        }
    }
}

TEST_F(OlviTxRxSim, AReceiveOfLengthZeroCopiesNothingAndReArmsTheDescriptor)
{
    KEP_ADAPTER_HANDLE handle = Open(kQ64Bus);
    ASSERT_NO_FATAL_FAILURE(StartQueues(handle, OLVI_DESCRIPTOR_ADVANCED, OLVI_DESCRIPTOR_ADVANCED));
    const uint32_t words[4] = {0, 0, 0x3u, 64};
    ASSERT_NO_FATAL_FAILURE(Place(handle, words));
    Frame buffer(16, 0xEE);
    uint32_t length = 0;
    ASSERT_EQ(KEP_SUCCESS, KepReceiveDataAndDescriptorOnQueue(handle, 0, buffer.data(), &length, nullptr, nullptr));
    EXPECT_EQ(Frame(16, 0xEE), buffer);
    const KEP_OLVI_RX_QUEUE &queue = Interface(handle)->RxQueues[0];
    EXPECT_EQ(1u, queue.Next);
    // From MAC id 63 an advanced descriptor is re-armed with the buffer in both quadwords.
    const uint8_t *bytes = SimMoxResolveMemory(queue.RingPhysical, 16);
    ASSERT_NE(nullptr, bytes);
    uint64_t quad[2] = {};
    std::memcpy(quad, bytes, 16);
    EXPECT_EQ(queue.BufferPhysical[0], quad[0]);
    EXPECT_EQ(queue.BufferPhysical[0], quad[1]);
    // The accessors see the next descriptor's buffer; re-arming it moves on.
    EXPECT_EQ(queue.Buffers[1], KepGetReceiveQueueDescriptor(handle, OLVI_CURRENT_QUEUE));
    EXPECT_EQ(KEP_SUCCESS, KepResetReceiveQueueRing(handle, OLVI_CURRENT_QUEUE));
    EXPECT_EQ(2u, queue.Next);
    EXPECT_EQ(KEP_INVALID_PARAMETER, KepResetReceiveQueueRing(handle, Interface(handle)->RxQueueCount));
}

TEST_F(OlviTxRxSim, OffloadContextsGoBeforeTheirDataOnTheQueueGiven)
{
    struct Case {
        const char *What;
        uint8_t Bus;
        uint32_t Queue;
        std::vector<uint32_t> Context;
        std::vector<uint32_t> Data;
    };
    const Case cases[] = {
        {"MAC id 66 advanced context on queue 3 while queue 0 is current", kQ64Bus, 3,
         {0x1C14u, 0, 0x20200E00u, 0x05A81400u}, {0, 0, 0xAB3000C8u, 0x00FA0300u}},
        {"MAC id 20 extended context", kQ36Bus, 0, {0x0021180Eu, 0x3222u, 0x670003E8u, 0x05A83600u},
         {0, 0, 0x2F1000C8u, 0x300u}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.What);
        KEP_ADAPTER_HANDLE handle = Open(c.Bus);
        ASSERT_NO_FATAL_FAILURE(StartQueues(handle, OLVI_DESCRIPTOR_ADVANCED, OLVI_DESCRIPTOR_ADVANCED));
        ASSERT_EQ(KEP_SUCCESS, KepSetTransmitUnit(handle, false)); // the device leaves the ring as written
        ASSERT_EQ(KEP_SUCCESS, KepSetCurrentTxQueue(handle, c.Queue));
        ASSERT_EQ(KEP_SUCCESS, KepSetCurrentTxQueue(handle, 0));
        TcpSegmentationContext(handle);
        static_cast<KEP_ADAPTER_STRUCTURE *>(handle)->ApiState.OffloadMode = KEP_OFFLOAD_SEGMENTATION | 0x4u;
        Frame frame = OlviFrame(200, 9);
        ASSERT_EQ(KEP_SUCCESS, KepTransmitDataOnQueue(handle, c.Queue, frame.data(), 200, nullptr));
        const KEP_OLVI_TX_QUEUE &queue = Interface(handle)->TxQueues[c.Queue];
        EXPECT_EQ(2u, queue.Next);
        EXPECT_EQ(2u, Read(handle, queue.TailRegister));
        EXPECT_EQ(c.Context, RingWords(queue, 0));
        std::vector<uint32_t> data = RingWords(queue, 1);
        data[0] = data[1] = 0; // the pool buffer's address
        EXPECT_EQ(c.Data, data);
        EXPECT_NE(OLVI_NO_BUFFER, queue.BufferIndexes[1]);
        EXPECT_EQ(OLVI_NO_BUFFER, queue.BufferIndexes[0]);
        if (c.Queue != 0) {
            EXPECT_EQ(0u, Interface(handle)->TxQueues[0].Next);
        }
        EXPECT_EQ(nullptr, KepGetTransmitQueueDescriptor(handle, c.Queue)); // the next descriptor has no buffer yet
    }
}

TEST_F(OlviTxRxSim, SelectionCountersAndQueueEnables)
{
    KEP_ADAPTER_HANDLE handle = Open(kQ36Bus);
    KEP_OLVI_ADAPTER_INTERFACE *interface = Interface(handle);
    ASSERT_EQ(2u, interface->TxQueueCount);
    ASSERT_EQ(KEP_SUCCESS, KepSetCurrentTxQueue(handle, 1));
    EXPECT_EQ(KEP_INVALID_PARAMETER, KepSetCurrentTxQueue(handle, 2));
    EXPECT_EQ(1u, KepGetCurrentTxQueue(handle));
    EXPECT_NE(0u, Read(handle, 0x3940) & 0x400u); // queue 1 enabled by bit 10 of its arbitration register
    EXPECT_EQ(2u, KepGetTxQueueCount(handle));
    EXPECT_EQ(1u, KepGetRxQueueCount(handle));
    // Counters add what the clear-on-read registers held (the host cannot
    // write them: the device counts).
    struct Counter {
        uint32_t Offset;
        uint32_t Value;
    };
    for (const Counter &counter : {Counter{0x40D4, 7}, Counter{0x40D0, 5}, Counter{0x4000, 3}, Counter{0x4004, 2}}) {
        SimFw1CountStatistic(Device(kQ36Bus), counter.Offset, counter.Value, false);
    }
    ASSERT_EQ(KEP_SUCCESS, KepUpdatePacketCounters(handle, true, false));
    EXPECT_EQ(7u, interface->TransmittedPacketTotal);
    EXPECT_EQ(0u, interface->ReceivedPacketTotal);
    EXPECT_EQ(5u, KepGetReceiveErrorCount(handle));
    EXPECT_EQ(5u, KepGetReceiveErrorCount(handle)); // the registers cleared when read
    SimFw1CountStatistic(Device(kQ36Bus), 0x4000, 3, false);
    SimFw1CountStatistic(Device(kQ36Bus), 0x4004, 2, false);
    EXPECT_EQ(10u, KepGetReceiveErrorCount(handle)); // the totals run on
    // The receive unit's disable drops the address-valid bits and the wake-up control.
    ASSERT_EQ(KEP_SUCCESS, KepWriteMacRegister32(handle, 0x540C, 0x80001234u));
    ASSERT_EQ(KEP_SUCCESS, KepWriteMacRegister32(handle, 0x5800, 0x5u));
    ASSERT_EQ(KEP_SUCCESS, KepSetReceiveUnit(handle, false));
    EXPECT_EQ(0x1234u, Read(handle, 0x540C));
    EXPECT_EQ(0u, Read(handle, 0x5800));
    // No receive queues: freeing them is refused.
    const uint32_t rx = interface->RxQueueCount;
    interface->RxQueueCount = 0;
    EXPECT_EQ(KEP_STATUS_ADAPTER_HANDLE_INVALID, KepFreeReceiveResources(handle));
    interface->RxQueueCount = rx;
    // Descriptor types are refused above 1.
    EXPECT_EQ(KEP_INVALID_PARAMETER, KepSetRxDescriptorType(handle, 2));
}

} // namespace
