// The IEEE test modes of the 0x004D PHYs: the set-up's MDIO commands and
// selector writes, each test number's waveform behind its selector, the
// routines beside the dispatch, and the stops.
#include <vector>

#include "ieee.h"
#include "ieee_olvi.h"
#include "ieee_phy_fixture.h"
#include "kepos_time.h"
#include "kepregister.h"
#include "sim_fw1_phy.h"

namespace {

// The registers the modes start from: 16 = 0x0060, 0 = 0x1140; behind the
// selector: 0x0029 = 0x8101, 0x0012 = 0x0100, 0x0010 = 0x0100.
void Prime(BROX_ADAPTER_NODE *Node)
{
    IeeePut(Node, 16, 0x0060);
    IeeePut(Node, 0, 0x1140);
    for (const uint16_t selector : {0x0029, 0x0012, 0x0010}) {
        IeeePut(Node, 29, selector);
        IeeePut(Node, 30, selector == 0x0029 ? 0x8101 : 0x0100);
    }
}

// The set-up's start: page 776 register 18 = 1 (by the MDIO commands),
// the MDI bits and the reset, the analog and hibernation selectors.
const WriteList kStart = {{18, 0x0001}, {16, 0x0000}, {0, 0x9140}, {29, 0x000B}, {30, 0x3C09}, {29, 0x0029},
                          {30, 0x0100}};

WriteList TenBaseT(uint16_t Waveform) { return {{29, 0x0012}, {30, static_cast<uint16_t>(0x0100 + Waveform)}}; }
WriteList HundredBaseTx(uint16_t Waveform)
{
    return {{0, 0x2000}, {29, 0x0010}, {30, static_cast<uint16_t>(0x0100 + Waveform)}};
}

// One test number of a mode routine: its answer, whether it handled the
// test, and its writes.
struct ModeRow {
    uint32_t Test;
    KEP_STATUS Status;
    bool Handled;
    WriteList Expected;
};

} // namespace

TEST_F(IeeePhyTest, Each0x004DModeWritesItsWaveformBehindItsSelectorAndTheStopClearsIt)
{
    const ModeRow rows[] = {
        {1, KEP_SUCCESS, true, kStart + TenBaseT(0x20)},
        {2, KEP_SUCCESS, true, kStart + TenBaseT(2)},
        {3, KEP_SUCCESS, true, kStart + TenBaseT(1)},
        {4, KEP_SUCCESS, true, kStart + TenBaseT(0)},
        {5, KEP_SUCCESS, true, kStart + TenBaseT(2)},
        {6, KEP_SUCCESS, true, kStart + WriteList{{0, 0}} + TenBaseT(0)},
        {7, KEP_STATUS_NOT_IMPLEMENTED, true, kStart + TenBaseT(0)},
        {8, KEP_SUCCESS, true, kStart + TenBaseT(3)},
        {9, KEP_SUCCESS, true, kStart + TenBaseT(0x20)},
        {10, KEP_SUCCESS, true, kStart + HundredBaseTx(0x40)},
        {11, KEP_SUCCESS, true, kStart + HundredBaseTx(0) + WriteList{{0, 0x2000}}},
        {12, KEP_SUCCESS, true, kStart + HundredBaseTx(0x20)},
        {13, KEP_SUCCESS, true, kStart + HundredBaseTx(0x80)},
        {14, KEP_SUCCESS, true, kStart + HundredBaseTx(0) + WriteList{{0, 0x2000}}},
        // The 1000BASE-T modes are the dispatch's own.
        {16, KEP_SUCCESS, false, kStart},
    };
    for (const ModeRow &row : rows) {
        SCOPED_TRACE(row.Test);
        BROX_ADAPTER_NODE *node = Open(kPhy004D);
        ASSERT_NE(nullptr, node);
        Prime(node);
        SimFw1PhyClearWrites(Device(kPhy004D));
        IEEE_TEST_RECORD record = IeeeRecordOf(row.Test);
        bool handled = false;
        EXPECT_EQ(row.Status, _IeeeVendor004DPhySetupTest(node, &record, &handled));
        EXPECT_EQ(row.Handled, handled);
        EXPECT_EQ(row.Expected, Writes(kPhy004D));
        // The stop leaves both selectors' registers as they were.
        EXPECT_EQ(KEP_SUCCESS, IeeeStopTest(node));
        EXPECT_EQ(0x0100, WindowRegister(kPhy004D, 0x0012));
        EXPECT_EQ(0x0100, WindowRegister(kPhy004D, 0x0010));
        EXPECT_EQ(0, PhyRegister(kPhy004D, 9) & 0xE000);
        EXPECT_EQ(0u, BroxReleaseAdapter(node));
    }
    IEEE_TEST_RECORD record = IeeeRecordOf(1);
    bool handled = false;
    EXPECT_EQ(KEP_INVALID_PARAMETER, _IeeeVendor004DPhySetupTest(nullptr, &record, &handled));
}

TEST_F(IeeePhyTest, A0x004DPhyThatCannotBeReachedEndsTheSetUpWithItsStatus)
{
    struct Row {
        uint8_t Port;
        KEP_STATUS Status;
        WriteList Expected;  // what reached the PHY before the failure
    } rows[] = {
        // Register 16's read fails: nothing after the MDIO commands.
        {kPhy004DReadFails, BROX_STATUS_HW_CONFIGURATION_FAILURE, {{18, 0x0001}}},
        // Register 29's write fails: nothing behind the selector.
        {kPhy004DWriteFails, BROX_STATUS_PHY_WRITE_FAILED, {{18, 0x0001}, {16, 0x0000}, {0, 0x9140}}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(int(row.Port));
        BROX_ADAPTER_NODE *node = Open(row.Port);
        ASSERT_NE(nullptr, node);
        IeeePut(node, 0, 0x1140);
        SimFw1PhyClearWrites(Device(row.Port));
        IEEE_TEST_RECORD record = IeeeRecordOf(10);
        bool handled = false;
        EXPECT_EQ(row.Status, _IeeeVendor004DPhySetupTest(node, &record, &handled));
        EXPECT_FALSE(handled);
        EXPECT_EQ(row.Expected, Writes(row.Port));
        EXPECT_EQ(0u, BroxReleaseAdapter(node));
    }
}

TEST_F(IeeePhyTest, The0x004DTestModeRoutineWaitsAfterEachAccessAndAnswersForTestsItDoesNotKnow)
{
    const ModeRow rows[] = {
        {4, KEP_SUCCESS, true, TenBaseT(3)},
        {8, KEP_SUCCESS, true, TenBaseT(3)},
        {1, KEP_SUCCESS, true, TenBaseT(0x20)},
        {13, KEP_SUCCESS, true, HundredBaseTx(0x80)},
        {7, KEP_STATUS_NOT_IMPLEMENTED, false, TenBaseT(0)},
        {20, KEP_STATUS_NOT_IMPLEMENTED, false, {}},
    };
    BROX_ADAPTER_NODE *node = Open(kPhy004D);
    ASSERT_NE(nullptr, node);
    for (const ModeRow &row : rows) {
        SCOPED_TRACE(row.Test);
        Prime(node);
        SimFw1PhyClearWrites(Device(kPhy004D));
        IEEE_TEST_RECORD record = IeeeRecordOf(row.Test);
        bool handled = false;
        const uint64_t before = KepGetTimeStamp();
        EXPECT_EQ(row.Status, _IeeeVendor004DPhyTestMode(node, &record, &handled));
        EXPECT_EQ(row.Handled, handled);
        EXPECT_EQ(row.Expected, Writes(kPhy004D));
        // Each access (a read behind the selector among the writes) is followed by 100 ms.
        const uint64_t accesses = row.Expected.empty() ? 0 : row.Expected.size() + 1;
        EXPECT_LE(accesses * 100u, (KepGetTimeStamp() - before) / KepGetTimeStampsPerMillisecond());
    }
    EXPECT_EQ(0u, BroxReleaseAdapter(node));
}

TEST_F(IeeePhyTest, The0x004DSetUpRoutineFallsBackToRegister17AndRefusesTestsAbove14)
{
    BROX_ADAPTER_NODE *node = Open(kPhy004D);
    ASSERT_NE(nullptr, node);
    Prime(node);
    IEEE_TEST_RECORD record = IeeeRecordOf(0);
    EXPECT_EQ(BROX_STATUS_TEST_MODE_NOT_SUPPORTED, _IeeeVendor004DSetupTest(node, 15, &record));

    // Test 10 has its test mode: the waveform behind selector 0x0010.
    Prime(node);
    record = IeeeRecordOf(0);
    EXPECT_EQ(KEP_SUCCESS, _IeeeVendor004DSetupTest(node, 10, &record));
    EXPECT_EQ(0x0140, WindowRegister(kPhy004D, 0x0010));

    // Test 7 has none: its options (b, c, d cleared; a cleared, so both
    // speed bits too) go to register 17.
    IeeePut(node, 17, 0xD802 | 0x0004);
    Prime(node);
    SimFw1PhyClearWrites(Device(kPhy004D));
    record = IeeeRecordOf(0);
    EXPECT_EQ(KEP_SUCCESS, _IeeeVendor004DSetupTest(node, 7, &record));
    const WriteList writes = Writes(kPhy004D);
    ASSERT_FALSE(writes.empty());
    EXPECT_EQ(std::make_pair(17u, uint16_t{0x0004}), writes.back());
    EXPECT_EQ(0u, BroxReleaseAdapter(node));

    // Another vendor's PHY gets the generic set-up only.
    BROX_ADAPTER_NODE *kyt = Open(kPhyKyt3);
    ASSERT_NE(nullptr, kyt);
    IeeePut(kyt, 17, 0xD802);
    record = IeeeRecordOf(0);
    EXPECT_EQ(KEP_SUCCESS, _IeeeVendor004DSetupTest(kyt, 7, &record));
    EXPECT_EQ(0xD802, PhyRegister(kPhyKyt3, 17));
    EXPECT_EQ(0u, BroxReleaseAdapter(kyt));
}

TEST_F(IeeePhyTest, The0x004DStopClearsTheSelectorsOrRegister17ByIdentifier)
{
    struct Row {
        uint8_t Port;
        uint16_t Selector12, Selector10, Register17;  // after the stop
    } rows[] = {
        // 0x004DD061: the selectors' test bits cleared, register 17 kept.
        {kPhy004D, 0x0180, 0x0100, 0xFFFF},
        // Another identifier: register 17's test options cleared instead.
        {kPhy004DOther, 0x01A3, 0x01E0, 0x27FD},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(int(row.Port));
        BROX_ADAPTER_NODE *node = Open(row.Port);
        ASSERT_NE(nullptr, node);
        const WriteList start = {{29, 0x0012}, {30, 0x01A3}, {29, 0x0010}, {30, 0x01E0}, {17, 0xFFFF}};
        for (const auto &[reg, value] : start) {
            IeeePut(node, reg, value);
        }
        EXPECT_EQ(KEP_SUCCESS, _IeeeVendor004DStopTest(node));
        EXPECT_EQ(row.Selector12, WindowRegister(row.Port, 0x0012));
        EXPECT_EQ(row.Selector10, WindowRegister(row.Port, 0x0010));
        EXPECT_EQ(row.Register17, PhyRegister(row.Port, 17));
        EXPECT_EQ(0u, BroxReleaseAdapter(node));
    }
}
