// The IEEE test modes of 1-gigabit ports: the generic set-up's record and
// link settings per test, the register writes each m88 test
// mode sends the PHY in order, the MMD window, and a stop that clears the
// test bits again.
#include <algorithm>
#include <cstring>
#include <vector>

#include "ieee.h"
#include "ieee_fixture.h"
#include "ieee_olvi.h"
#include "keplink.h"
#include "kepregister.h"
#include "sim_fw1_phy.h"

namespace {

using WriteList = std::vector<std::pair<uint32_t, uint16_t>>;

IEEE_TEST_RECORD Zeroed()
{
    IEEE_TEST_RECORD record;
    std::memset(&record, 0, sizeof record);
    return record;
}

} // namespace

TEST_F(IeeeTest, TheGenericSetUpFillsTheRecordAndTheLinkSettingsOfEachTest)
{
    struct Row {
        uint32_t Test;
        uint32_t Speed, Size, Kind, Pattern, A, B, C, D, Autoneg, TxRx;
        uint32_t LinkAutoneg;
    } rows[] = {
        {1, 1, 1500, 0, 6, 1, 2, 2, 2, 1, 3, 0},    {2, 1, 512, 1, 1, 1, 2, 2, 2, 1, 3, 0},
        {3, 1, 1500, 0, 5, 1, 2, 2, 2, 1, 3, 0},    {4, 1, 0, 0, 0, 1, 2, 2, 2, 1, 2, 0},
        {5, 1, 1500, 0, 1, 1, 2, 2, 2, 1, 3, 0},    {6, 1, 0, 0, 0, 2, 2, 2, 2, 1, 4, 0},
        {7, 1, 1500, 1, 1, 2, 2, 2, 2, 1, 3, 0},    {8, 1, 0, 0, 0, 2, 2, 2, 2, 2, 1, 0},
        {9, 1, 1500, 0, 11, 1, 2, 2, 2, 1, 3, 0},   {10, 8, 512, 0, 10, 1, 1, 1, 2, 0, 3, 0},
        {11, 8, 0, 0, 0, 1, 1, 1, 2, 0, 2, 0},      {12, 8, 64, 0, 0, 1, 1, 2, 1, 0, 3, 0},
        {13, 8, 0, 0, 0, 1, 2, 2, 2, 0, 2, 0},      {14, 8, 0, 0, 0, 2, 2, 2, 2, 0, 4, 0},
        {15, 0x20, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1},   {19, 0x20, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1},
        // Other tests keep the record's speed (none here) and clear the options.
        {25, 0, 0, 0, 0, 2, 2, 2, 2, 0, 1, 1},
    };
    BROX_ADAPTER_NODE *node = Open(kIeeeQ61);
    ASSERT_NE(nullptr, node);
    for (const Row &row : rows) {
        SCOPED_TRACE(row.Test);
        IEEE_TEST_RECORD record = Zeroed();
        ASSERT_EQ(KEP_SUCCESS, GenericSetupIeeeTest(node, row.Test, &record));
        EXPECT_EQ(row.Speed, record.Speed);
        EXPECT_EQ(row.Size, record.PacketSize);
        EXPECT_EQ(row.Kind, record.PacketKind);
        EXPECT_EQ(row.Pattern, record.DataPattern);
        EXPECT_EQ(row.A, record.OptionA);
        EXPECT_EQ(row.B, record.OptionB);
        EXPECT_EQ(row.C, record.OptionC);
        EXPECT_EQ(row.D, record.OptionD);
        EXPECT_EQ(row.Autoneg, record.AutonegMode);
        EXPECT_EQ(row.TxRx, record.TxRxMode);
        KEP_LINK_SETTINGS settings = {};
        settings.Size = sizeof settings;
        ASSERT_EQ(KEP_SUCCESS, KepGetLinkSettings(VudGetKepAdapterHandle(node), &settings));
        if (row.Speed != 0) {
            EXPECT_EQ(row.LinkAutoneg, settings.AutoNegEnabled);
            EXPECT_EQ(row.Speed, settings.AutoNegAdvertisedSpeedDuplex);
            EXPECT_EQ(row.LinkAutoneg != 0 ? 0xFFFFFFFFu : row.Speed, settings.ForcedSpeedDuplex);
        }
    }
    EXPECT_EQ(0u, BroxReleaseAdapter(node));
}

TEST_F(IeeeTest, TheM88100BaseTxModesWriteTheirTestRegisterBehindTheDebugPort)
{
    BROX_ADAPTER_NODE *node = Open(kIeeeQ61);
    ASSERT_NE(nullptr, node);
    struct Row {
        uint32_t Test;
        uint16_t TestValue;  // register 30 behind debug address 2, from 0x000C
    } rows[] = {{10, 0x0008}, {11, 0x0000}, {12, 0x000C}, {13, 0x0000}, {14, 0x0000}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.Test);
        // Register 30 starts with bits 3-2 set; register 16 with option a set.
        ASSERT_EQ(KEP_SUCCESS, KepWritePhyRegister16(VudGetKepAdapterHandle(node), 30, 0x000C));
        ASSERT_EQ(KEP_SUCCESS, KepWritePhyRegister16(VudGetKepAdapterHandle(node), 16, 0x0460));
        SimFw1PhyClearWrites(Device(kIeeeQ61));
        IEEE_TEST_RECORD record = Zeroed();
        record.TestNumber = row.Test;
        bool handled = false;
        ASSERT_EQ(KEP_SUCCESS, _IeeeVendor0141PhySetupTest(node, &record, &handled));
        EXPECT_TRUE(handled);
        const WriteList expected = {{16, 0x0060}, {0, 0xA000}, {16, 0x0460}, {29, 2}, {30, row.TestValue}};
        EXPECT_EQ(expected, Writes(kIeeeQ61));
    }
    EXPECT_EQ(0u, BroxReleaseAdapter(node));
}

TEST_F(IeeeTest, TheMacTestBitPhyRunsItsPacketGeneratorStepsFor10BaseT)
{
    BROX_ADAPTER_NODE *node = Open(kIeeeQ70);
    ASSERT_NE(nullptr, node);
    KEP_ADAPTER_HANDLE handle = VudGetKepAdapterHandle(node);
    ASSERT_EQ(KEP_SUCCESS, KepWritePhyRegister16(handle, 16, 0x0400));
    ASSERT_EQ(KEP_SUCCESS, KepWritePhyRegister16(handle, 26, 0x000C));
    uint32_t mac = 0;
    ASSERT_EQ(KEP_SUCCESS, KepReadMacRegister32(handle, 0xE14, &mac));
    ASSERT_EQ(KEP_SUCCESS, KepWriteMacRegister32(handle, 0xE14, mac | 0x20));
    SimFw1PhyClearWrites(Device(kIeeeQ70));
    IEEE_TEST_RECORD record = Zeroed();
    record.TestNumber = 1;
    bool handled = true;
    ASSERT_EQ(KEP_SUCCESS, _IeeeVendor0141PhySetupTest(node, &record, &handled));
    EXPECT_FALSE(handled);
    // Register 16 bit 10 clear, register 26 bits 3-2 clear, control 0, bit
    // 10 back, then register 16 = 0 behind page select 6 (page selects are
    // not in the log) and control 0 again.
    const WriteList expected = {{16, 0x0000}, {26, 0x0000}, {0, 0x0000}, {16, 0x0400}, {16, 0x0000}, {0, 0x0000}};
    EXPECT_EQ(expected, Writes(kIeeeQ70));
    uint32_t macAfter = 0;
    ASSERT_EQ(KEP_SUCCESS, KepReadMacRegister32(handle, 0xE14, &macAfter));
    EXPECT_EQ(0u, macAfter & 0x20);
    // The stop clears register 26 bits 3-2 and the MAC-side bit.
    ASSERT_EQ(KEP_SUCCESS, KepWritePhyRegister16(handle, 26, 0x000C));
    ASSERT_EQ(KEP_SUCCESS, KepWriteMacRegister32(handle, 0xE14, macAfter | 0x20));
    EXPECT_EQ(KEP_SUCCESS, IeeeStopTest(node));
    EXPECT_EQ(0u, PhyRegister(kIeeeQ70, 26) & 0x000C);
    ASSERT_EQ(KEP_SUCCESS, KepReadMacRegister32(handle, 0xE14, &macAfter));
    EXPECT_EQ(0u, macAfter & 0x20);
    EXPECT_EQ(0u, BroxReleaseAdapter(node));
}

TEST_F(IeeeTest, Each1000BaseTModeSetsItsTestBitsAndTheStopClearsThem)
{
    struct Row {
        uint32_t Test;
        uint16_t Bits;  // register 9 bits the mode sets
    } rows[] = {{15, 0x0000}, {16, 0x3B00}, {17, 0x5B00}, {18, 0x7300}, {19, 0x9B00}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.Test);
        BROX_ADAPTER_NODE *node = Open(kIeeeQ61);
        ASSERT_NE(nullptr, node);
        const uint16_t before = PhyRegister(kIeeeQ61, 9);
        SimFw1PhyClearWrites(Device(kIeeeQ61));
        int stop = 1;
        EXPECT_EQ(KEP_SUCCESS, IeeeRunTest(node, row.Test, &stop));
        const WriteList writes = Writes(kIeeeQ61);
        // The mode's register 9 write: the low byte kept, the mode's bits set.
        std::vector<uint16_t> register9;
        for (const auto &write : writes) {
            if (write.first == 9) {
                register9.push_back(write.second);
            }
        }
        ASSERT_GE(register9.size(), 3u);
        // Its low byte written back, then the mode's bits set in it, then
        // the stop's clear of bits 15-13.
        const uint16_t low = register9[register9.size() - 3];
        EXPECT_EQ(0, low & 0xFF00);
        EXPECT_EQ(static_cast<uint16_t>(low | row.Bits), register9[register9.size() - 2]);
        EXPECT_EQ(static_cast<uint16_t>((low | row.Bits) & 0x1FFF), register9.back());
        if (row.Test == 15) {
            // Normal operation: autonegotiation on again through control 0x1000.
            EXPECT_NE(writes.end(), std::find(writes.begin(), writes.end(), std::make_pair(0u, uint16_t{0x1000})));
        }
        // The stop: register 9's test bits clear, the debug port's test register 0.
        EXPECT_EQ(0, PhyRegister(kIeeeQ61, 9) & 0xE000);
        ASSERT_GE(writes.size(), 2u);
        EXPECT_EQ(std::make_pair(29u, uint16_t{2}), writes[writes.size() - 2]);
        EXPECT_EQ(std::make_pair(30u, uint16_t{0}), writes.back());
        EXPECT_EQ(before & 0xE000, PhyRegister(kIeeeQ61, 9) & 0xE000);
        EXPECT_EQ(0u, BroxReleaseAdapter(node));
    }
}

TEST_F(IeeeTest, TheMmdWriteGoesThroughTheClause22Window)
{
    BROX_ADAPTER_NODE *node = Open(kIeeeQ61);
    ASSERT_NE(nullptr, node);
    // The PHY takes device 31's register 0x0FA3 through registers 13 and 14
    // (address, then data), leaving its neighbour alone.
    EXPECT_EQ(KEP_SUCCESS, _IeeeWriteMmdRegister(node, 31, 0x0FA3, 0x00AA));
    EXPECT_EQ(KEP_SUCCESS, _IeeeWriteMmdRegister(node, 31, 0x0FA4, 0x0023));
    EXPECT_EQ(0x00AA, SimFw1PhyMmdRegister(Device(kIeeeQ61), 1, 31, 0x0FA3));
    EXPECT_EQ(0x0023, SimFw1PhyMmdRegister(Device(kIeeeQ61), 1, 31, 0x0FA4));
    EXPECT_EQ(0x0000, SimFw1PhyMmdRegister(Device(kIeeeQ61), 1, 30, 0x0FA3));
    EXPECT_EQ(0u, BroxReleaseAdapter(node));
}

TEST_F(IeeeTest, TheDispatchStopsOnTestZeroAndByTheModule)
{
    BROX_ADAPTER_NODE *node = Open(kIeeeQ61);
    ASSERT_NE(nullptr, node);
    IEEE_TEST_RECORD record = Zeroed();
    ASSERT_EQ(KEP_SUCCESS, KepWritePhyRegister16(VudGetKepAdapterHandle(node), 9, 0x3B00));
    EXPECT_EQ(KEP_SUCCESS, IeeeSetupTest(node, IEEE_TEST_STOP, &record));
    EXPECT_EQ(0, PhyRegister(kIeeeQ61, 9) & 0xE000);
    EXPECT_EQ(0u, BroxReleaseAdapter(node));

    // The J63's firmware-managed PHY has no test modes of its own here: its
    // stop clears the MAC's SerDes pattern enable and select.
    BROX_ADAPTER_NODE *j63 = Open(kIeeeJ63);
    ASSERT_NE(nullptr, j63);
    EXPECT_EQ(KEP_SUCCESS, IeeeStopTest(j63));
    EXPECT_EQ(0u, BroxReleaseAdapter(j63));
    EXPECT_EQ(KEP_INVALID_PARAMETER, IeeeStopTest(nullptr));
}

TEST_F(IeeeTest, TheStopNeedsANodeWithAValidHandle)
{
    BROX_ADAPTER_NODE unopened = {};
    EXPECT_EQ(KEP_INVALID_PARAMETER, IeeeStopTest(&unopened));
    EXPECT_EQ(KEP_INVALID_PARAMETER, IeeeStopTest(nullptr));
}
