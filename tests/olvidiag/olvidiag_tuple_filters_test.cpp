// The 1-gigabit five-tuple filter set-up: only MAC ids 66 and 67 have it;
// it gives each filter its rule, addresses, port, layer-4 kind and queue,
// fills the queue table from the entries of rules 2 and 3 as they stood,
// and the adapter keeps the installed configuration.
#include <gtest/gtest.h>

#include <vector>

#include "kepoffload.h"
#include "kepstatus.h"
#include "olvidiag_fixture.h"

namespace {

TEST_F(OlviDiagTest, OnlyMacIds66And67SetUpTheFiveTupleFilters)
{
    const struct {
        uint16_t DeviceId;
        bool Has;
    } rows[] = {{0x1F00, true}, {0x1F10, true}, {0x1EF0, false}, {0x1F30, false}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.DeviceId);
        TearDown();
        ASSERT_NE(nullptr, Start(row.DeviceId));
        EXPECT_EQ(row.Has, node_->Functions.FuncConfigureTupleFilters != nullptr);
    }
}

TEST_F(OlviDiagTest, TheFiveTupleSetUpFillsEveryFilterAndInstallsTheConfiguration)
{
    ASSERT_NE(nullptr, Start(0x1F00));
    const uint32_t count = KepGetFilterCount(node_->AdapterHandle, KEP_FILTER_KIND_FIVE_TUPLE);
    ASSERT_GE(count, 8u);
    uint32_t queues = KepGetRxQueueCount(node_->AdapterHandle);
    queues = queues != 0 ? queues : 1;
    std::vector<KEP_TUPLE_FILTER_ENTRY> filters(count);
    for (uint32_t i = 0; i < count; i++) {
        filters[i].Queue = static_cast<uint8_t>(0xA0 + i);  // what the entries held before
    }
    KEP_TUPLE_FILTER_CONFIGURATION configuration = {};
    configuration.Filters = filters.data();
    ASSERT_EQ(KEP_SUCCESS, node_->Functions.FuncConfigureTupleFilters(node_, &configuration));
    // Rule, mask and layer-4 kind of filters 0 to 7 (rules 1 to 7, then 1 again).
    const struct {
        uint8_t Rule, Mask, Kind;
    } expected[] = {{1, 0x10, 0}, {2, 0x08, 1}, {3, 0x08, 2}, {4, 0x10, 0},
                    {5, 0x10, 1}, {6, 0x10, 1}, {7, 0x00, 0}, {1, 0x10, 1}};
    for (uint32_t i = 0; i < 8; i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(expected[i].Rule, filters[i].Priority);
        EXPECT_EQ(expected[i].Mask, filters[i].Mask);
        EXPECT_EQ(expected[i].Kind, filters[i].Kind);
        EXPECT_EQ(i + 1, filters[i].SourceAddress);
        EXPECT_EQ(i + 0x101, filters[i].DestinationAddress);
        EXPECT_EQ(0u, filters[i].SourcePort);
        EXPECT_EQ(i + 1, filters[i].DestinationPort);
        EXPECT_EQ(i % queues, filters[i].Queue);
        EXPECT_EQ(1u, filters[i].PoolFlag);
    }
    // Filter 1 (rule 2, UDP) and filter 2 (rule 3, SCTP) gave their former queues.
    EXPECT_EQ(0u, configuration.QueueTable[KEP_LAYER4_KIND_TCP]);
    EXPECT_EQ(0xA1u, configuration.QueueTable[KEP_LAYER4_KIND_UDP]);
    EXPECT_EQ(0xA2u, configuration.QueueTable[KEP_LAYER4_KIND_SCTP]);
    EXPECT_EQ(7u, configuration.UsedEntryCount);
    EXPECT_EQ(1u, configuration.Enable);
    // The adapter keeps what was installed.
    std::vector<KEP_TUPLE_FILTER_ENTRY> kept(count);
    KEP_TUPLE_FILTER_CONFIGURATION stored = {};
    stored.Filters = kept.data();
    ASSERT_EQ(KEP_SUCCESS, KepGetTupleFilterConfiguration(node_->AdapterHandle, &stored));
    EXPECT_EQ(1u, stored.Enable);
    EXPECT_EQ(0xA2u, stored.QueueTable[KEP_LAYER4_KIND_SCTP]);
    EXPECT_EQ(filters[5].DestinationAddress, kept[5].DestinationAddress);
    EXPECT_EQ(filters[5].Priority, kept[5].Priority);
}

} // namespace
