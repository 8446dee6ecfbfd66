// The 10-gigabit filter set-ups of the library's five-tuple and Gorlance
// offload tests: the bytes each writes into its configuration record, what
// the access layer then holds, and their answers (the install's status; 1
// without Gorlance filters, the parameters untouched).
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "broxapi.h"
#include "diaghooks_fixture.h"
#include "kepbytes.h"
#include "kepoffload.h"
#include "kepstatus.h"
#include "tesk_d_offloads.h"

namespace {

const uint8_t *BytesOf(const void *Record) { return static_cast<const uint8_t *>(Record); }

TEST_F(DiagHooksTest, TheTupleSetUpFillsEveryFiveTupleFilterAndInstallsThem)
{
    BROX_ADAPTER_NODE *node = Open(kBusTeskJ46);
    ASSERT_NE(nullptr, node);
    ASSERT_EQ(_BroxTeskSetupTupleFilters, node->Functions.FuncConfigureTupleFilters);
    KEP_ADAPTER_HANDLE handle = node->AdapterHandle;
    const uint32_t n = KepGetFilterCount(handle, KEP_FILTER_KIND_FIVE_TUPLE);
    const uint32_t q = KepGetRxQueueCount(handle);
    ASSERT_GT(n, 7u);
    ASSERT_NE(0u, q);
    std::vector<KEP_TUPLE_FILTER_ENTRY> filters(n);
    KEP_TUPLE_FILTER_CONFIGURATION configuration;
    std::memset(&configuration, 0, sizeof(configuration));
    configuration.Filters = filters.data();
    EXPECT_EQ(KEP_SUCCESS, node->Functions.FuncConfigureTupleFilters(node, &configuration));
    const uint8_t *record = BytesOf(&configuration);
    EXPECT_EQ(1, record[10]);
    EXPECT_EQ(7, KepGetLe16(record + 16));
    // The mask byte of each rule, and the first rule-2 entries' queues by protocol.
    const uint8_t masks[] = {0x10, 0x0F, 0x0D, 0x0E, 0x0C, 0x04, 0x00};
    for (uint32_t i = 0; i < n; i++) {
        SCOPED_TRACE(i);
        const uint8_t *entry = BytesOf(&filters[i]);
        const uint32_t rule = i % 7 + 1;
        EXPECT_EQ(rule, entry[15]);
        EXPECT_EQ(masks[rule - 1], entry[14]);
        EXPECT_EQ(i + 1, KepGetLe32(entry + 0));
        EXPECT_EQ(i + 0x101, KepGetLe32(entry + 4));
        EXPECT_EQ((i + 0x101) & 0xFFFF, KepGetLe16(entry + 8));
        EXPECT_EQ((i + 1) & 0xFFFF, KepGetLe16(entry + 10));
        EXPECT_EQ(rule == 2 ? (i & 1) + 1 : rule == 1 ? 0 : i % 3, entry[12]);
        EXPECT_EQ(i % q, entry[13]);
        EXPECT_EQ(1, entry[16]);
    }
    // Rule 2 is filters 1 (protocol 2) and 8 (protocol 1).
    EXPECT_EQ(1 % q, KepGetLe32(record + 20 + 4 * 2));
    EXPECT_EQ(8 % q, KepGetLe32(record + 20 + 4 * 1));
    // The access layer holds the entries.
    std::vector<KEP_TUPLE_FILTER_ENTRY> held(n);
    KEP_TUPLE_FILTER_CONFIGURATION read;
    std::memset(&read, 0, sizeof(read));
    read.Filters = held.data();
    EXPECT_EQ(KEP_SUCCESS, KepGetTupleFilterConfiguration(handle, &read));
    EXPECT_EQ(0, std::memcmp(filters.data(), held.data(), n * sizeof(KEP_TUPLE_FILTER_ENTRY)));
    EXPECT_EQ(1, BytesOf(&read)[10]);
    EXPECT_EQ(0u, BroxReleaseAdapter(node));
}

TEST_F(DiagHooksTest, TheGorlanceSetUpInstallsOneFilterInItsModeAndTheOthersRemoved)
{
    BROX_ADAPTER_NODE *node = Open(kBusTeskJ63);
    ASSERT_NE(nullptr, node);
    KEP_ADAPTER_HANDLE handle = node->AdapterHandle;
    const uint32_t n = KepGetFilterCount(handle, KEP_FILTER_KIND_FLOW_STEERING);
    ASSERT_GT(n, 1u);
    BROX_TXRX_PARAMETERS parameters = {};
    parameters.EnableOffloads = 0x10;
    EXPECT_EQ(KEP_SUCCESS, _BroxTeskSetGorlanceFilters(node, 5, &parameters));
    EXPECT_EQ(TESK_DIAG_GORLANCE_OFFLOAD, parameters.EnableOffloads);
    std::vector<KEP_GORLANCE_FILTER_ENTRY> held(n);
    KEP_GORLANCE_CONFIGURATION read;
    std::memset(&read, 0, sizeof(read));
    read.Filters = held.data();
    ASSERT_EQ(KEP_SUCCESS, KepGetGorlanceConfiguration(handle, &read));
    const uint8_t *record = BytesOf(&read);
    EXPECT_EQ(1, record[8]);
    EXPECT_EQ(1, record[11]);
    EXPECT_EQ(0u, KepGetLe32(record + 20));
    // Entry 0: mode 5, mark 1, kind word 13, trailing 0x400000, nothing else.
    uint8_t first[64] = {};
    first[56] = 5;
    first[57] = 1;
    first[43] = 13;
    KepPutLe32(first + 60, 0x400000);
    EXPECT_EQ(0, std::memcmp(first, &held[0], sizeof(first)));
    // The others only carry the remove flag.
    uint8_t other[64] = {};
    other[58] = 1;
    for (uint32_t i = 1; i < n; i++) {
        EXPECT_EQ(0, std::memcmp(other, &held[i], sizeof(other))) << i;
    }
    EXPECT_EQ(0u, BroxReleaseAdapter(node));
}

TEST_F(DiagHooksTest, WithoutGorlanceFiltersTheSetUpAnswersOneAndLeavesTheParameters)
{
    // The first generation has no Gorlance filters.
    BROX_ADAPTER_NODE *node = Open(kBusTeskJ21);
    ASSERT_NE(nullptr, node);
    ASSERT_EQ(0u, KepGetFilterCount(node->AdapterHandle, KEP_FILTER_KIND_FLOW_STEERING));
    BROX_TXRX_PARAMETERS parameters = {};
    parameters.EnableOffloads = 0x10;
    EXPECT_EQ(1u, _BroxTeskSetGorlanceFilters(node, 1, &parameters));
    EXPECT_EQ(0x10u, parameters.EnableOffloads);
    EXPECT_EQ(0u, BroxReleaseAdapter(node));
}

}  // namespace
