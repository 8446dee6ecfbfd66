// The diagnostic queues and data paths of a simulated 40-gigabit adapter
// started through the access layer with its LAN queues: frames sent in
// loopback come back byte for byte through the rings the module set up in
// the host-memory cache, bursts, counters, the resources of the queues and
// the port filters as the simulated firmware holds them.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "devicegen_i.h"
#include "devicegen_ops_i.h"
#include "dorv_module_fixture.h"
#include "dorv_txrx_fixture.h"
#include "dorv_lan_hmc.h"
#include "dorv_port_filters.h"
#include "dorv_queue.h"
#include "dorv_queue_state.h"
#include "dorv_txrx.h"
#include "kepeeprom.h"
#include "kepmemoryaccess.h"
#include "kepfunctiontable.h"
#include "kepregister.h"
#include "kepoffload.h"
#include "kepprivatetable.h"
#include "keptxrx.h"
#include "sim_fw40_i.h"
#include "sim_host.h"

namespace {

TEST_F(DorvTxRxTest, StartSetsUpTheDefaultRingsThroughTheCacheContexts)
{
    ASSERT_NE(nullptr, Tx());
    ASSERT_NE(nullptr, Rx());
    EXPECT_EQ(64u, Tx()->DescriptorCount);
    EXPECT_EQ(64u, Rx()->DescriptorCount);
    EXPECT_EQ(64u, Rx()->BufferCount);
    EXPECT_EQ(0u, Tx()->RingPhysical % 4096);
    EXPECT_TRUE(KepIsQueueEnabled(Handle(), 0, true));
    EXPECT_TRUE(KepIsQueueEnabled(Handle(), 0, false));
    // The PF owns its transmit queue; the receive tail hands over all but one descriptor.
    EXPECT_EQ(static_cast<uint32_t>(Hw()->pf_id) << 2 | 2u, Register(DORV_QTX_CTL(0)));
    EXPECT_EQ(63u, Register(DORV_QRX_TAIL(0)));
    // The contexts the device reads from the host-memory cache.
    uint8_t tx[128] = {};
    uint8_t rx[32] = {};
    ASSERT_TRUE(SimFw40HmcContext(Fw(), true, 0, tx, sizeof(tx)));
    ASSERT_TRUE(SimFw40HmcContext(Fw(), false, 0, rx, sizeof(rx)));
    const struct {
        const char *name;
        const uint8_t *context;
        uint32_t lsb;
        uint32_t width;
        uint64_t value;
    } fields[] = {
        {"tx base", tx, 32, 57, Tx()->RingPhysical / 128},
        {"tx new context", tx, 30, 1, 1},
        {"tx bit 28", tx, 28, 1, 1},
        {"tx bit 29", tx, 29, 1, 1},
        {"tx head write-back", tx, 160, 1, 0},
        {"tx length", tx, 161, 13, 64},
        {"rx base", rx, 32, 57, Rx()->RingPhysical / 128},
        {"rx length", rx, 89, 13, 64},
        {"rx data buffer", rx, 102, 7, 76},
        {"rx 32-byte", rx, 116, 1, 0},
        {"rx CRC strip", rx, 117, 1, 1},
        // Five buffers (48640 bytes) as far as the 14-bit field holds them.
        {"rx maximum frame", rx, 174, 14, 48640 & 0x3FFF},
    };
    for (const auto &field : fields) {
        SCOPED_TRACE(field.name);
        EXPECT_EQ(field.value, ContextField(field.context, field.lsb, field.width));
    }
    uint32_t maximum = 0;
    ASSERT_EQ(0u, KepGetMaxPacketSize(Handle(), &maximum));
    EXPECT_EQ(9724u, maximum); // the MAC's 9728-byte frames less the CRC
}

TEST_F(DorvTxRxTest, FramesComeBackByteForByteInBothDescriptorSizes)
{
    uint32_t maximum = 0;
    ASSERT_EQ(0u, KepGetMaxPacketSize(Handle(), &maximum));
    const struct {
        const char *name;
        uint32_t type;
        bool ownDescriptor;
    } rows[] = {
        {"16-byte receive descriptors", DORV_RX_DESCRIPTOR_16, false},
        {"16-byte, a caller-built descriptor", DORV_RX_DESCRIPTOR_16, true},
        {"32-byte receive descriptors", DORV_RX_DESCRIPTOR_32, false},
        {"32-byte, a caller-built descriptor", DORV_RX_DESCRIPTOR_32, true},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_EQ(0u, KepSetRxDescriptorType(Handle(), row.type));
        EXPECT_EQ(row.type, KepGetRxDescriptorType(Handle()));
        // 32-byte descriptors take two slots each.
        uint8_t rx[32] = {};
        ASSERT_TRUE(SimFw40HmcContext(Fw(), false, 0, rx, sizeof(rx)));
        EXPECT_EQ(row.type == DORV_RX_DESCRIPTOR_32 ? 32u : 64u, ContextField(rx, 89, 13));
        EXPECT_EQ(row.type, ContextField(rx, 116, 1));
        // Enough frames to wrap both rings.
        for (uint32_t size : {60u, 61u, 128u, 1514u, 4000u, 9000u, maximum, 60u, 77u, 1024u}) {
            for (uint32_t repeat = 0; repeat < 8; repeat++) {
                SCOPED_TRACE(size);
                std::vector<uint8_t> sent = TestFrame(size, static_cast<uint8_t>(size + repeat));
                if (row.ownDescriptor) {
                    uint8_t descriptor[16] = {};
                    const uint64_t w1 = DORV_TXD_CMD_EOP | DORV_TXD_CMD_RS | DORV_TXD_CMD_ICRC;
                    std::memcpy(descriptor + 8, &w1, 8);
                    ASSERT_EQ(0u, KepTransmitDataAndDescriptorAndConfirmOnQueue(Handle(), 0, sent.data(), size, kTxRxPolls,
                                                                                 descriptor, nullptr));
                } else {
                    ASSERT_EQ(0u, KepTransmitDataAndConfirmOnQueue(Handle(), 0, sent.data(), size, kTxRxPolls, nullptr));
                }
                uint32_t ready = 0;
                ASSERT_EQ(0u, KepGetReceiveResourceCountOnQueue(Handle(), 0, &ready));
                EXPECT_EQ(1u, ready);
                uint32_t status = 0;
                EXPECT_EQ(sent, Receive(&status));
                EXPECT_EQ(1u, status); // a complete packet without errors
            }
        }
        // Every buffer went back to the pool.
        EXPECT_EQ(Record()->TransmitPoolCount, _KepCountFreeTransmitBuffers(Handle()));
    }
}

TEST_F(DorvTxRxTest, ReceiveTruncatesToTheCallersRoomAndDropsLldp)
{
    std::vector<uint8_t> lldp = TestFrame(100, 1);
    lldp[12] = 0x88;
    lldp[13] = 0xCC;
    std::vector<uint8_t> test = TestFrame(200, 2);
    ASSERT_EQ(0u, KepTransmitDataAndConfirmOnQueue(Handle(), 0, lldp.data(), 100, kTxRxPolls, nullptr));
    ASSERT_EQ(0u, KepTransmitDataAndConfirmOnQueue(Handle(), 0, test.data(), 200, kTxRxPolls, nullptr));
    EXPECT_EQ(test, Receive());
    // Nothing more is ready.
    std::vector<uint8_t> buffer(64);
    uint32_t length = 64;
    EXPECT_EQ(KEP_STATUS_RESOURCE_UNAVAILABLE,
              KepReceiveDataAndDescriptorOnQueue(Handle(), 0, buffer.data(), &length, nullptr, nullptr));
    // A caller's buffer smaller than the packet: truncated, and that length reported.
    ASSERT_EQ(0u, KepTransmitDataAndConfirmOnQueue(Handle(), 0, test.data(), 200, kTxRxPolls, nullptr));
    std::vector<uint8_t> part = Receive(nullptr, 50);
    EXPECT_EQ(std::vector<uint8_t>(test.begin(), test.begin() + 50), part);
}

TEST_F(DorvTxRxTest, ReceiveWithoutABufferTakesThePacketAndCopiesNothing)
{
    std::vector<uint8_t> first = TestFrame(200, 3);
    std::vector<uint8_t> second = TestFrame(300, 4);
    ASSERT_EQ(0u, KepTransmitDataAndConfirmOnQueue(Handle(), 0, first.data(), 200, kTxRxPolls, nullptr));
    ASSERT_EQ(0u, KepTransmitDataAndConfirmOnQueue(Handle(), 0, second.data(), 300, kTxRxPolls, nullptr));
    uint32_t length = 0;
    uint32_t status = 0;
    EXPECT_EQ(KEP_SUCCESS, KepReceiveDataAndDescriptorOnQueue(Handle(), 0, nullptr, &length, nullptr, &status));
    EXPECT_EQ(0u, length);
    EXPECT_EQ(1u, status);
    // The first packet is gone from the ring: the second comes next.
    EXPECT_EQ(second, Receive());
}

TEST_F(DorvTxRxTest, BurstsLoadedIntoTheShadowRingAndSent)
{
    // A 128-descriptor queue holds 126 free descriptors.
    ASSERT_EQ(0u, KepFreeTransmitResources(Handle()));
    ASSERT_EQ(0u, KepAllocateTransmitResources(Handle(), 100, 0));
    ASSERT_EQ(128u, Tx()->DescriptorCount);
    ASSERT_EQ(0u, _KepDorvSetupTransmitQueue(Handle(), 0, Tx()));
    const uint32_t size = 64;
    std::vector<uint8_t> area(10 * size);
    for (uint32_t i = 0; i < 10; i++) {
        std::vector<uint8_t> frame = TestFrame(size, static_cast<uint8_t>(i));
        std::memcpy(area.data() + i * size, frame.data(), size);
    }
    const uint64_t sentBefore = Fw()->counters.txUnicast;
    uint32_t count = 100;
    ASSERT_EQ(0u, KepLoadPackets(Handle(), 0, area.data(), static_cast<uint32_t>(area.size()), size, &count));
    EXPECT_EQ(100u, count);
    // Ten buffers, each used by ten descriptors; nothing sent yet.
    for (uint32_t j = 0; j < 100; j++) {
        EXPECT_EQ(Tx()->BufferIndexes[j % 10], Tx()->BufferIndexes[j]);
    }
    EXPECT_EQ(sentBefore, Fw()->counters.txUnicast);
    ASSERT_EQ(0u, KepTransmitPackets(Handle(), 0, nullptr, 0, 0, &count));
    EXPECT_EQ(100u, count);
    EXPECT_EQ(100u, Register(DORV_QTX_TAIL(0)));
    EXPECT_EQ(sentBefore + 100, Fw()->counters.txUnicast);
    // The receive ring took the first 63 (its free descriptors) in order.
    for (uint32_t j = 0; j < 63; j++) {
        SCOPED_TRACE(j);
        EXPECT_EQ(TestFrame(size, static_cast<uint8_t>(j % 10)), Receive());
    }
    // The sent descriptors are free again and their buffers back in the pool.
    uint32_t free = 0;
    ASSERT_EQ(0u, KepGetTransmitDescriptorCountOnQueue(Handle(), 0, &free));
    EXPECT_EQ(126u, free);
    EXPECT_EQ(Record()->TransmitPoolCount, _KepCountFreeTransmitBuffers(Handle()));
    // A burst in one call, from the area.
    count = 20;
    ASSERT_EQ(0u, KepTransmitPackets(Handle(), 0, area.data(), static_cast<uint32_t>(area.size()), size, &count));
    EXPECT_EQ(20u, count);
    EXPECT_EQ(120u, Register(DORV_QTX_TAIL(0)));
    // A packet larger than the area is refused.
    count = 1;
    EXPECT_EQ(KEP_INVALID_PARAMETER, KepLoadPackets(Handle(), 0, area.data(), 10, size, &count));
}

TEST_F(DorvTxRxTest, FreeDescriptorsByHeadWriteBack)
{
    ASSERT_EQ(0u, KepSetResourceCalculationMethod(Handle(), DORV_RESOURCE_HEAD_WRITEBACK, 1));
    ASSERT_EQ(0u, _KepDorvSetupTransmitQueue(Handle(), 0, Tx()));
    uint8_t tx[128] = {};
    ASSERT_TRUE(SimFw40HmcContext(Fw(), true, 0, tx, sizeof(tx)));
    EXPECT_EQ(1u, ContextField(tx, 160, 1));
    EXPECT_EQ(Tx()->HeadWriteBackPhysical, ContextField(tx, 192, 64));
    const struct {
        uint32_t tail;
        uint32_t head;
        uint32_t free;
        KEP_STATUS status;
    } rows[] = {
        {10, 10, 62, KEP_SUCCESS},
        {63, 0, 0, KEP_SUCCESS},
        {0, 63, 61, KEP_SUCCESS},
        {5, 64, 0, KEP_STATUS_HEAD_WRITEBACK_FAILED},
        {64, 5, 0, KEP_STATUS_REGISTER_TEST_FAILED},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(testing::Message() << "tail " << row.tail << " head " << row.head);
        SetHeadWord(row.head);
        SetRegister(DORV_QTX_ENA(0), 0); // the device stops taking the tail
        SetRegister(DORV_QTX_TAIL(0), row.tail);
        uint32_t free = 0xFFFF;
        EXPECT_EQ(row.status, KepGetTransmitDescriptorCountOnQueue(Handle(), 0, &free));
        if (row.status == KEP_SUCCESS) {
            EXPECT_EQ(row.free, free);
        }
    }
    // A frame sent with head write-back is confirmed by the head word.
    SetRegister(DORV_QTX_TAIL(0), 0);
    SetHeadWord(0);
    ASSERT_EQ(0u, _KepDorvSetupTransmitQueue(Handle(), 0, Tx()));
    std::vector<uint8_t> sent = TestFrame(300, 9);
    ASSERT_EQ(0u, KepTransmitDataAndConfirmOnQueue(Handle(), 0, sent.data(), 300, kTxRxPolls, nullptr));
    EXPECT_EQ(1u, KepReadHeadWriteBack(Tx()->HeadWriteBack));
    EXPECT_EQ(sent, Receive());
    // Frames sent unconfirmed give their buffers back with the next confirmation.
    for (uint32_t i = 0; i < 2; i++) {
        ASSERT_EQ(0u, KepTransmitDataOnQueue(Handle(), 0, sent.data(), 300, nullptr));
    }
    ASSERT_EQ(0u, KepTransmitDataAndConfirmOnQueue(Handle(), 0, sent.data(), 300, kTxRxPolls, nullptr));
    EXPECT_EQ(4u, KepReadHeadWriteBack(Tx()->HeadWriteBack));
    EXPECT_EQ(Record()->TransmitPoolCount, _KepCountFreeTransmitBuffers(Handle()));
    EXPECT_EQ(KEP_INVALID_PARAMETER, KepSetResourceCalculationMethod(Handle(), DORV_RESOURCE_HEAD_WRITEBACK, 0));
    EXPECT_EQ(KEP_INVALID_PARAMETER, KepSetResourceCalculationMethod(Handle(), 2, 1));
    EXPECT_EQ(5u, KepGetSupportedResourceCalculationMethods(Handle(), true));
    EXPECT_EQ(1u, KepGetSupportedResourceCalculationMethods(Handle(), false));
}

TEST_F(DorvTxRxTest, AnUnconfirmedTransmitTimesOut)
{
    SetRegister(DORV_QTX_ENA(0), 0); // the device takes no descriptor
    std::vector<uint8_t> sent = TestFrame(60, 3);
    const uint64_t start = NowMs();
    EXPECT_EQ(KEP_STATUS_TRANSMIT_TIMED_OUT,
              KepTransmitDataAndConfirmOnQueue(Handle(), 0, sent.data(), 60, kTxRxPolls, nullptr));
    (void)start;
    // No descriptor or buffer: refused.
    EXPECT_EQ(KEP_INVALID_PARAMETER, KepTransmitDataAndDescriptorOnQueue(Handle(), 0, sent.data(), 60, nullptr, nullptr));
}

TEST_F(DorvTxRxTest, CountersFollowTheFramesSentAndReceived)
{
    ASSERT_EQ(0u, KepClearAdapterStatistics(Handle()));
    std::vector<uint8_t> unicast = TestFrame(100, 4);
    std::vector<uint8_t> broadcast = TestFrame(80, 5);
    std::memset(broadcast.data(), 0xFF, 6);
    for (uint32_t i = 0; i < 3; i++) {
        ASSERT_EQ(0u, KepTransmitDataAndConfirmOnQueue(Handle(), 0, unicast.data(), 100, kTxRxPolls, nullptr));
        (void)Receive();
    }
    ASSERT_EQ(0u, KepTransmitDataAndConfirmOnQueue(Handle(), 0, broadcast.data(), 80, kTxRxPolls, nullptr));
    (void)Receive();
    ASSERT_EQ(0u, KepUpdatePacketCounters(Handle(), true, true));
    std::vector<uint64_t> totals(DORV_DIAG_STATS);
    ASSERT_EQ(0u, KepGetAdapterStatistics(Handle(), totals.data(), static_cast<uint32_t>(totals.size() * 8)));
    const struct {
        uint32_t counter;
        uint64_t value;
    } rows[] = {
        {0, 380}, {1, 3}, {2, 0}, {3, 1}, {6, 380}, {7, 3}, {8, 0}, {9, 1},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.counter);
        EXPECT_EQ(row.value, totals[row.counter]);
    }
    // A 40-bit counter that wraps adds what it moved.
    Hw()->stats_last[0] = (1ull << 40) - 10;
    Hw()->stats[0] = 0;
    Fw()->counters.rxBytes = 5;
    ASSERT_EQ(0u, KepUpdatePacketCounters(Handle(), false, true));
    EXPECT_EQ(15u, Hw()->stats[0]);
    // Too small a record, and the clear.
    EXPECT_EQ(KEP_STATUS_NOT_ENOUGH_SPACE, KepGetAdapterStatistics(Handle(), totals.data(), 855));
    ASSERT_EQ(0u, KepClearAdapterStatistics(Handle()));
    ASSERT_EQ(0u, KepGetAdapterStatistics(Handle(), totals.data(), 856));
    EXPECT_EQ(std::vector<uint64_t>(DORV_DIAG_STATS, 0), totals);
    EXPECT_EQ(0u, KepGetReceiveErrorCount(Handle()));
}
} // namespace
