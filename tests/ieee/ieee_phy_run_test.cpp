// The KYT, LOM and 0x004D PHYs' IEEE tests run end to end through the
// runner: the set-up dispatch reaches each family's mode, the runner's stop
// leaves the test registers as they were before, and a test number the
// family has no mode for gets its answer.
#include <algorithm>
#include <vector>

#include "ieee.h"
#include "ieee_phy_fixture.h"
#include "kepregister.h"
#include "sim_fw1_phy.h"

namespace {

bool Contains(const WriteList &Writes, const WriteList &Part)
{
    return std::search(Writes.begin(), Writes.end(), Part.begin(), Part.end()) != Writes.end();
}

// A test register as the PHY holds it: a plain register, or one behind the
// LOM window or the 0x004D selector.
struct TestRegister {
    bool Windowed;
    uint32_t Register;
    uint16_t Mask;
};

} // namespace

TEST_F(IeeePhyTest, TheRunnerReachesEachFamilysModeAndItsStopRestoresTheTestRegisters)
{
    struct Row {
        uint8_t Port;
        uint32_t Test;
        WriteList Mode;          // the family's writes, in order, within the run
        TestRegister Register;   // a register the mode changes and the stop restores
        uint16_t ChangedTo;      // what it holds between set-up and stop
    } rows[] = {
        {kPhyKyt3, 10, {{18, 0x0809}, {16, 0x4000}}, {false, 18, 0x000F}, 0x0009},
        {kPhyKyt3, 12, {{18, 0x0808}, {16, 0x4000}}, {false, 18, 0x000F}, 0x0008},
        {kPhyKyt, 17, {{0, 0x0140}, {9, 0x5B00}}, {false, 9, 0xE000}, 0x4000},
        {kPhyKyt3, 18, {{9, 0x7300}}, {false, 9, 0xE000}, 0x6000},
        {kPhyLom1, 10, {{16, 0x888B}, {17, 3}}, {true, 0x888B, 0xFFFF}, 3},
        {kPhyLom2, 1, {{16, 0x180F}, {17, 4}}, {true, 0x180F, 0xFFFF}, 4},
        {kPhyLom1, 16, {{9, 0x3B00}}, {false, 9, 0xE000}, 0x2000},
        {kPhy004D, 12, {{29, 0x0010}, {30, 0x0020}}, {true, 0x0010, 0x00E0}, 0x0020},
        {kPhy004D, 9, {{29, 0x0012}, {30, 0x0020}}, {true, 0x0012, 0x0023}, 0x0020},
        {kPhy004D, 19, {{9, 0x9B00}}, {false, 9, 0xE000}, 0x8000},
        // Test 15: normal autonegotiated operation, register 9 without test bits.
        {kPhyLom1, 15, {{0, 0x1000}}, {false, 9, 0xE000}, 0},
        {kPhy004D, 15, {{0, 0x1000}}, {false, 9, 0xE000}, 0},
        {kPhyKyt3, 15, {{0, 0x1000}}, {false, 9, 0xE000}, 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << "port " << int(row.Port) << " test " << row.Test);
        BROX_ADAPTER_NODE *node = Open(row.Port);
        ASSERT_NE(nullptr, node);
        KEP_ADAPTER_HANDLE handle = VudGetKepAdapterHandle(node);
        ASSERT_EQ(KEP_SUCCESS, KepWritePhyRegister16(handle, 18, 0x0800));
        ASSERT_EQ(KEP_SUCCESS, KepWritePhyRegister16(handle, 9, 0x0000));
        // A plain register read as the module reaches it (the LOM chipsets
        // reach page 0 at the PHY's second address).
        const auto value = [&] {
            uint16_t plain = 0;
            if (!row.Register.Windowed) {
                EXPECT_EQ(KEP_SUCCESS, KepReadPhyRegister16(handle, row.Register.Register, &plain));
            }
            return static_cast<uint16_t>(
                (row.Register.Windowed ? WindowRegister(row.Port, row.Register.Register) : plain) & row.Register.Mask);
        };
        const uint16_t before = value();
        SimFw1PhyClearWrites(Device(row.Port));
        IEEE_TEST_RECORD record = {};
        EXPECT_EQ(KEP_SUCCESS, IeeeSetupTest(node, row.Test, &record));
        EXPECT_TRUE(Contains(Writes(row.Port), row.Mode));
        EXPECT_EQ(row.ChangedTo, value());
        EXPECT_EQ(KEP_SUCCESS, IeeeStopTest(node));
        EXPECT_EQ(before, value());

        // The runner does the same, ending with the stop.
        SimFw1PhyClearWrites(Device(row.Port));
        int stop = 1;
        EXPECT_EQ(KEP_SUCCESS, IeeeRunTest(node, row.Test, &stop));
        EXPECT_TRUE(Contains(Writes(row.Port), row.Mode));
        EXPECT_EQ(before, value());
        EXPECT_EQ(0u, BroxReleaseAdapter(node));
    }
}

TEST_F(IeeePhyTest, ATestNumberWithoutModeGetsItsAnswerFromTheSetUp)
{
    struct Row {
        uint8_t Port;
        uint32_t Test;
        KEP_STATUS Status;
    } rows[] = {
        {kPhyLom1, 7, KEP_STATUS_NOT_IMPLEMENTED},
        {kPhy004D, 7, KEP_STATUS_NOT_IMPLEMENTED},
        // Tests outside the 1-gigabit tables: the options of the record only.
        {kPhyLom1, 30, KEP_SUCCESS},
        {kPhyKyt3, 30, KEP_SUCCESS},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << "port " << int(row.Port) << " test " << row.Test);
        BROX_ADAPTER_NODE *node = Open(row.Port);
        ASSERT_NE(nullptr, node);
        IEEE_TEST_RECORD record = {};
        EXPECT_EQ(row.Status, IeeeSetupTest(node, row.Test, &record));
        int stop = 1;
        EXPECT_EQ(KEP_SUCCESS, IeeeRunTest(node, row.Test, &stop));
        uint16_t gigabit = 0;
        EXPECT_EQ(KEP_SUCCESS, KepReadPhyRegister16(VudGetKepAdapterHandle(node), 9, &gigabit));
        EXPECT_EQ(0, gigabit & 0xE000);
        EXPECT_EQ(0u, BroxReleaseAdapter(node));
    }
}
