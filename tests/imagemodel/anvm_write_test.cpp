// Writing the feature settings of a PFA feature-configuration TLV into the
// device, one (id, value) record per call, pairs with id 0 skipped.
#include <gtest/gtest.h>

#include <vector>

#include "fake_device_test.h"
#include "kepmactypes.h"
#include "kepstatus.h"
#include "vud_pfa.h"
#include "vud_status.h"

namespace {

struct Write {
    bool Immediate;
    std::vector<uint8_t> Record;
};
std::vector<Write> g_writes;
KEP_STATUS g_answer = 0;

KEP_STATUS Record(bool Immediate, void *Fields, uint16_t Size, uint16_t Count)
{
    EXPECT_EQ(Size, 6u);
    EXPECT_EQ(Count, 1u);
    const auto *bytes = static_cast<const uint8_t *>(Fields);
    g_writes.push_back({Immediate, std::vector<uint8_t>(bytes, bytes + Size)});
    return g_answer;
}

class WriteConfig : public FakeDeviceTest {
protected:
    WriteConfig() : FakeDeviceTest(KEP_MAC_TYPE_100G_W26) {}
    void SetUp() override
    {
        FakeDeviceTest::SetUp();
        g_writes.clear();
        g_answer = 0;
        KEP_ADAPTER_FUNCTION_TABLE &table = adapter_->Record->FunctionTable;
        table.WriteNvmFeatureConfig = [](KEP_ADAPTER_HANDLE, void *F, uint16_t S, uint16_t C) {
            return Record(false, F, S, C);
        };
        table.WriteNvmImmediateFields = [](KEP_ADAPTER_HANDLE, void *F, uint16_t S, uint16_t C) {
            return Record(true, F, S, C);
        };
        device_->Pfa.FeatureTlvTypes[0] = 0x49;
        device_->Pfa.FeatureTlvTypes[1] = 0x4E;
    }
};

TEST_F(WriteConfig, PairsOfTheTlvGoToTheirWriter)
{
    uint16_t data[] = {6, 0x0012, 0x0001, 0x0000, 0x5555, 0x0077, 0x0002};
    VUD_TLV tlv = {0x4E, 7, data};
    EXPECT_EQ(_VudWriteConfig(device_, &tlv), 0u);
    ASSERT_EQ(g_writes.size(), 1u);  // the zero id is skipped; W = 6 ends before the third pair
    EXPECT_TRUE(g_writes[0].Immediate);
    EXPECT_EQ(g_writes[0].Record, (std::vector<uint8_t>{0x12, 0, 0, 0, 0x01, 0}));
    EXPECT_EQ(adapter_->Acquired, 1u);
    EXPECT_EQ(adapter_->Released, 1u);

    g_writes.clear();
    tlv.Type = 0x49;
    data[0] = 8;
    EXPECT_EQ(_VudWriteConfig(device_, &tlv), 0u);
    ASSERT_EQ(g_writes.size(), 2u);
    EXPECT_FALSE(g_writes[1].Immediate);
    EXPECT_EQ(g_writes[1].Record, (std::vector<uint8_t>{0x77, 0, 0, 0, 0x02, 0}));
    // A first word beyond the TLV's data reads no further than the data.
    g_writes.clear();
    data[0] = 0x40;
    EXPECT_EQ(_VudWriteConfig(device_, &tlv), 0u);
    EXPECT_EQ(g_writes.size(), 2u);
}

TEST_F(WriteConfig, FailuresOfWritesAndOwnership)
{
    uint16_t data[] = {8, 0x0012, 0x0001, 0x0013, 0x0002, 0x0014, 0x0003};
    VUD_TLV tlv = {0x49, 7, data};
    g_answer = KEP_STATUS_NOT_IMPLEMENTED;
    EXPECT_EQ(_VudWriteConfig(device_, &tlv), VUD_UPDATE_ERROR);
    EXPECT_EQ(g_writes.size(), 1u);  // the first failing write ends the loop
    EXPECT_EQ(adapter_->Released, 1u);
    g_answer = 0;
    g_writes.clear();
    adapter_->OwnershipAnswer = KEP_STATUS_NOT_IMPLEMENTED;
    EXPECT_EQ(_VudWriteConfig(device_, &tlv), VUD_UPDATE_ERROR);
    EXPECT_EQ(g_writes.size(), 3u);  // the writes are still attempted
    tlv.Type = 0x50;
    EXPECT_EQ(_VudWriteConfig(device_, &tlv), VUD_INVALID_PARAMETER);
    EXPECT_EQ(_VudWriteConfig(device_, nullptr), VUD_INVALID_PARAMETER);
}

}  // namespace
