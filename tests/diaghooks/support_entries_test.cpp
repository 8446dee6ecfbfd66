// The library's support entries on an opened simulated adapter: parameter records,
// custom packets addressed as asked, and the statistics clear that starts
// every count again while the queue marks of a multi-queue test stay.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "broxsupport.h"
#include "diaghooks_fixture.h"
#include "kepos_memory.h"

namespace {

TEST(SupportEntries, ParameterRecordsAreZeroFilledAndThePresetSendsTypeTwoPackets)
{
    BROX_TXRX_PARAMETERS zero = {};
    for (uint8_t preset : {0, 1}) {
        BROX_TXRX_PARAMETERS *parameters = BroxAllocateTxrxParameters(preset);
        ASSERT_NE(nullptr, parameters);
        BROX_TXRX_PARAMETERS expected = zero;
        if (preset != 0) {
            expected.ClearStatsCounts = 1;
            expected.PacketFormat = 0xFF020000u;
        }
        EXPECT_EQ(0, std::memcmp(&expected, parameters, sizeof expected)) << "preset " << int(preset);
        KEP_FREE(parameters);
    }
}

TEST_F(DiagHooksTest, CustomPacketsGoToTheBroadcastAddressUnlessOneIsGiven)
{
    BROX_ADAPTER_NODE *node = Open(kBusOlviQ61);
    ASSERT_NE(nullptr, node);
    std::vector<uint8_t> buffer(BROX_MAX_TEST_PAYLOAD + 512);
    const uint8_t peer[6] = {0x00, 0x1B, 0x21, 0x33, 0x44, 0x55};
    const uint8_t broadcast[6] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    const struct {
        const uint8_t *Destination;
        const uint8_t *Expected;
    } rows[] = {{nullptr, broadcast}, {peer, peer}};
    for (const auto &row : rows) {
        std::fill(buffer.begin(), buffer.end(), 0xA5);
        uint32_t length = BroxBuildCustomPacket(node, row.Destination, 2, 1, 256, nullptr, 0, buffer.data());
        EXPECT_EQ(256u, length);
        EXPECT_EQ(0, std::memcmp(row.Expected, buffer.data(), 6));
        EXPECT_EQ(0, std::memcmp(node->MacAddress, buffer.data() + 6, 6));
        EXPECT_EQ(length, _BroxBuildCustomPacket(node, row.Destination, 2, 1, 256, nullptr, 0, buffer.data()));
    }
    EXPECT_EQ(0u, BroxBuildCustomPacket(nullptr, nullptr, 2, 1, 256, nullptr, 0, buffer.data()));
    EXPECT_EQ(0u, BroxBuildCustomPacket(node, nullptr, 2, 1, 256, nullptr, 0, nullptr));
    BROX_TXRX_PARAMETERS parameters = {};
    EXPECT_EQ(0u, BroxBuildTransmitPacket(node, nullptr, nullptr, 0, nullptr, buffer.data()));
    EXPECT_EQ(0u, BroxBuildTransmitPacket(node, &parameters, nullptr, 0, nullptr, nullptr));
    EXPECT_EQ(0u, BroxReleaseAdapter(node));
}

TEST_F(DiagHooksTest, ClearingTheStatisticsStartsEveryCountAgainAndKeepsTheQueueMarks)
{
    BROX_ADAPTER_NODE *node = Open(kBusOlviQ61);
    ASSERT_NE(nullptr, node);
    ASSERT_NE(nullptr, node->PerQueueStatistics);
    ASSERT_GE(KepGetRxQueueCount(node->AdapterHandle), 2u);
    for (uint64_t &counter : node->Statistics.Counters) {
        counter = 3;
    }
    node->PerQueueStatistics[0] = {5, 1};
    node->PerQueueStatistics[1] = {7, 0};

    EXPECT_EQ(KEP_SUCCESS, BroxClearStatistics(node));
    for (uint64_t counter : node->Statistics.Counters) {
        EXPECT_EQ(0u, counter);
    }
    EXPECT_EQ(0u, node->PerQueueStatistics[0].PacketsReceived);
    EXPECT_EQ(1, node->PerQueueStatistics[0].InUse);
    EXPECT_EQ(0u, node->PerQueueStatistics[1].PacketsReceived);
    EXPECT_EQ(0, node->PerQueueStatistics[1].InUse);
    EXPECT_EQ(KEP_INVALID_PARAMETER, BroxClearStatistics(nullptr));
    EXPECT_EQ(0u, BroxReleaseAdapter(node));
}

}  // namespace
