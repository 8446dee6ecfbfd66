// The diagnostics library's IEEE entries: their argument checks, the test
// run until the done flag (a 1000BASE-T mode set and cleared again), the
// pattern test with its two values, and the test bits through a handle.
#include <gtest/gtest.h>

#include "broxsupport.h"
#include "ieee.h"
#include "ieee_fixture.h"
#include "kepregister.h"
#include "sim_fw10.h"
#include "sim_fw1_phy.h"

namespace {

constexpr uint32_t kTestSelect = 0x42B8;
constexpr uint32_t kPatternLow = 0x42C4;
constexpr uint32_t kPatternHigh = 0x42C8;

TEST_F(IeeeTest, TheLibraryEntriesNeedTheNodeAndTheDoneFlag)
{
    BROX_ADAPTER_NODE *node = Open(kIeeeQ61);
    ASSERT_NE(nullptr, node);
    int done = 1;
    EXPECT_EQ(KEP_INVALID_PARAMETER, BroxRunIeeeTest(nullptr, 16, &done));
    EXPECT_EQ(KEP_INVALID_PARAMETER, BroxRunIeeeTest(node, 16, nullptr));
    EXPECT_EQ(KEP_INVALID_PARAMETER, BroxRunIeeeTestWithValues(nullptr, 68, 1, 2, &done));
    EXPECT_EQ(KEP_INVALID_PARAMETER, BroxRunIeeeTestWithValues(node, 68, 1, 2, nullptr));
    uint8_t bits[4] = {};
    EXPECT_EQ(KEP_INVALID_PARAMETER, BroxGetIeeeTestBits(nullptr, bits));
    EXPECT_EQ(KEP_INVALID_PARAMETER, BroxSetIeeeTestBits(nullptr, 0));
    // Off the 10-gigabit module the test bits are not there.
    KEP_ADAPTER_HANDLE handle = VudGetKepAdapterHandle(node);
    EXPECT_EQ(KEP_STATUS_NOT_IMPLEMENTED, BroxGetIeeeTestBits(&handle, bits));
    EXPECT_EQ(KEP_STATUS_NOT_IMPLEMENTED, BroxSetIeeeTestBits(&handle, 0x01010101u));
    EXPECT_EQ(0u, BroxReleaseAdapter(node));
}

// Test mode 1 of 1000BASE-T: register 9's mode bits set while the test
// runs and cleared by its stop once the done flag reads 1.
TEST_F(IeeeTest, TheLibraryRunsAnIeeeTestUntilTheDoneFlag)
{
    BROX_ADAPTER_NODE *node = Open(kIeeeQ61);
    ASSERT_NE(nullptr, node);
    SimFw1PhyClearWrites(Device(kIeeeQ61));
    int done = 1;
    EXPECT_EQ(KEP_SUCCESS, BroxRunIeeeTest(node, 16, &done, 7, 8, 9));
    bool set = false;
    for (const auto &write : Writes(kIeeeQ61)) {
        set = set || (write.first == 9 && (write.second & 0x3B00) == 0x3B00);
    }
    EXPECT_TRUE(set);
    EXPECT_EQ(0, PhyRegister(kIeeeQ61, 9) & 0xE000);
    EXPECT_EQ(0u, BroxReleaseAdapter(node));
}

// The pattern test of the 10-gigabit SerDes port takes its two words from
// the values; the test bits go through the caller's handle.
TEST_F(IeeeTest, TheLibraryHandsThePatternValuesAndTheTestBitsOn)
{
    BROX_ADAPTER_NODE *node = Open(kIeeeJ23);
    ASSERT_NE(nullptr, node);
    SimDevice *device = Device(kIeeeJ23);
    const size_t mark = SimFw10RegisterWrites(device).size();
    int done = 1;
    EXPECT_EQ(KEP_SUCCESS, BroxRunIeeeTestWithValues(node, 68, 0x12345678u, 0x9ABu, &done));
    bool low = false;
    bool high = false;
    const std::vector<SimFw10RegisterWrite> writes = SimFw10RegisterWrites(device);
    for (size_t i = mark; i < writes.size(); i++) {
        low = low || (writes[i].offset == kPatternLow && writes[i].value == 0x12345678u);
        high = high || (writes[i].offset == kPatternHigh && writes[i].value == 0x9ABu);
    }
    EXPECT_TRUE(low);
    EXPECT_TRUE(high);
    KEP_ADAPTER_HANDLE handle = VudGetKepAdapterHandle(node);
    ASSERT_EQ(KEP_SUCCESS, KepWriteMacRegister32(handle, kTestSelect, 0));
    EXPECT_EQ(KEP_SUCCESS, BroxSetIeeeTestBits(&handle, 0x01000100u));
    EXPECT_EQ((1u << 26) | (1u << 28), SimFw10Peek(device, kTestSelect));
    uint8_t bits[4] = {9, 9, 9, 9};
    EXPECT_EQ(KEP_SUCCESS, BroxGetIeeeTestBits(&handle, bits));
    EXPECT_EQ(0, bits[0]);
    EXPECT_EQ(1, bits[1]);
    EXPECT_EQ(0, bits[2]);
    EXPECT_EQ(1, bits[3]);
    EXPECT_EQ(0u, BroxReleaseAdapter(node));
}

}  // namespace
