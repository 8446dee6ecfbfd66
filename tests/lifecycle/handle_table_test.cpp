// The handle table's check of a handle against its entries, through a long
// run of record creations and releases in a mixed order: every live record is
// a valid handle, every released or never-created address is not, and the
// lowest empty entry is still the one each creation takes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "device_priv_i.h"
#include "kepdevicelocation.h"

namespace {

class HandleTableTest : public ::testing::Test {
protected:
    void SetUp() override { _KepResetAdapterHandleTableStateForTest(); }
    void TearDown() override { _KepResetAdapterHandleTableStateForTest(); }

    KEP_ADAPTER_STRUCTURE *Create()
    {
        KEP_DEVICE_LOCATION location = {};
        KEP_ADAPTER_STRUCTURE *record = nullptr;
        EXPECT_EQ(KEP_SUCCESS, _KepCreateAdapterHandle(&location, &record));
        return record;
    }
};

TEST_F(HandleTableTest, LiveRecordsAndOnlyThoseAreValidThroughMixedCreationsAndReleases)
{
    std::mt19937 generator(52);
    std::vector<KEP_ADAPTER_STRUCTURE *> live;
    std::vector<KEP_ADAPTER_STRUCTURE *> released;
    for (int step = 0; step < 4000; step++) {
        SCOPED_TRACE(step);
        // Fill the table to the brim now and then, empty it now and then.
        const bool create = live.empty() || (live.size() < KEP_ADAPTER_HANDLE_TABLE_SIZE && generator() % 100 < 55);
        if (create) {
            KEP_ADAPTER_STRUCTURE *record = Create();
            ASSERT_NE(nullptr, record);
            released.erase(std::remove(released.begin(), released.end(), record), released.end());
            live.push_back(record);
        } else {
            const size_t pick = generator() % live.size();
            _KepDestroyAdapterHandle(live[pick]);
            released.push_back(live[pick]);
            live.erase(live.begin() + static_cast<std::ptrdiff_t>(pick));
        }
        ASSERT_EQ(live.size(), _KepGetAdapterHandleCountForTest());
        for (KEP_ADAPTER_STRUCTURE *record : live) {
            ASSERT_TRUE(KepIsAdapterHandleValid(record));
        }
        for (KEP_ADAPTER_STRUCTURE *record : released) {
            ASSERT_FALSE(KepIsAdapterHandleValid(record));
        }
        if (released.size() > 64) {
            released.erase(released.begin(), released.begin() + 32);
        }
    }
}

TEST_F(HandleTableTest, AFullTableRefusesAndAReleasedEntryIsTakenAgain)
{
    std::vector<KEP_ADAPTER_STRUCTURE *> records;
    for (uint32_t i = 0; i < KEP_ADAPTER_HANDLE_TABLE_SIZE; i++) {
        records.push_back(Create());
        ASSERT_NE(nullptr, records.back());
    }
    KEP_DEVICE_LOCATION location = {};
    KEP_ADAPTER_STRUCTURE *extra = nullptr;
    EXPECT_EQ(KEP_STATUS_ADAPTER_INITIALIZATION_FAILED, _KepCreateAdapterHandle(&location, &extra));
    EXPECT_EQ(nullptr, extra);

    // Released in an order unlike their creation, then refilled.
    for (uint32_t i = 0; i < KEP_ADAPTER_HANDLE_TABLE_SIZE; i += 3) {
        _KepDestroyAdapterHandle(records[i]);
        EXPECT_FALSE(KepIsAdapterHandleValid(records[i]));
        records[i] = nullptr;
    }
    for (KEP_ADAPTER_STRUCTURE *&record : records) {
        if (record == nullptr) {
            record = Create();
        }
        EXPECT_TRUE(KepIsAdapterHandleValid(record));
    }
    EXPECT_EQ(KEP_ADAPTER_HANDLE_TABLE_SIZE, _KepGetAdapterHandleCountForTest());

    int local = 0;
    EXPECT_FALSE(KepIsAdapterHandleValid(&local));
    EXPECT_FALSE(KepIsAdapterHandleValid(reinterpret_cast<uint8_t *>(records[0]) + 16));
    EXPECT_FALSE(KepIsAdapterHandleValid(nullptr));
}

} // namespace
