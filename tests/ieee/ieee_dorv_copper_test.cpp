// The copper PHY test modes of 40-gigabit ports with the maker's PHY
// (vendor 0x03A1: the vendor test register and the 10GBASE-T test mode
// register) or the 0x0141 PHY (its 1000BASE-T control register), each
// after the stop that clears them, and the PHY debug mode around them.
#include <gtest/gtest.h>

#include "broxapi.h"
#include "diag_host_session.h"
#include "diag_port_host.h"
#include "ieee.h"
#include "sim_fw40.h"
#include "sim_phy.h"

namespace {

constexpr uint8_t kBus = 0x90;
constexpr DiagPort kPorts[] = {{kBus, "copper40", "40g", "0x1572", "dorvn"}};
// The PHYs start with every bit of their test registers set.
constexpr const char *kPhy03A1 =
    "external_phy = mdio\nphy_id = 0x03A10C00\nphy_registers = 29.0xC501=0xFFFF, 1.0x84=0xFFFF\n";
constexpr const char *kPhy0141 = "external_phy = mdio\nphy_id = 0x01410C00\nphy_registers = 0.9=0xFFFF, 0.16=0xFFFF\n";

constexpr uint32_t kVendorTest = 29u << 16 | 0xC501u;
constexpr uint32_t kTestMode = 1u << 16 | 0x84u;

class IeeeDorvCopperTest : public ::testing::Test {
protected:
    void Start(const char *Phy)
    {
        ASSERT_TRUE(host_.Start(DiagPortHostText(kPorts, Phy)));
        node_ = host_.Open(kBus);
        ASSERT_NE(nullptr, node_);
    }
    void TearDown() override { host_.Stop(); }
    static uint16_t Register(uint32_t Key)
    {
        SimPhy *phy = SimPhyFind("copper40");
        return phy != nullptr && phy->registers.count(Key) != 0 ? phy->registers[Key] : 0xDEAD;
    }
    static uint8_t LastDebug()
    {
        uint8_t flags = 0xFF;
        for (const SimFw40TestWrite &write : SimFw40TestWrites(DiagPortDevice(kBus))) {
            if (write.kind == SIM_FW40_PHY_DEBUG) {
                flags = static_cast<uint8_t>(write.value);
            }
        }
        return flags;
    }

    DiagHostSession host_;
    BROX_ADAPTER_NODE *node_ = nullptr;
};

} // namespace

TEST_F(IeeeDorvCopperTest, EachCopperTestSetsItsRegisterAfterTheStopAndTheStopClearsThemAgain)
{
    Start(kPhy03A1);
    struct Row {
        uint32_t Test;
        uint16_t VendorTest;  // MMD 29 register 0xC501 after the set-up
        uint16_t TestMode;    // MMD 1 register 0x84 after the set-up
    } rows[] = {
        {15, 0x1FFC, 0x03FF}, {17, 0x5FFC, 0x03FF}, {19, 0x9FFC, 0x03FF},  // 1000BASE-T test modes
        {20, 0x1FFC, 0x23FF}, {25, 0x1FFC, 0x93FF}, {30, 0x1FFC, 0xE3FF},  // 10GBASE-T, first group
        {40, 0x1FFC, 0x03FF},                                             // later groups: nothing
        {10, 0x1FFF, 0x03FF}, {11, 0x1FFD, 0x03FF}, {12, 0x1FFE, 0x03FF}, {14, 0x1FFC, 0x03FF},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.Test);
        IEEE_TEST_RECORD record = {};
        ASSERT_EQ(KEP_SUCCESS, IeeeSetupTest(node_, row.Test, &record));
        EXPECT_EQ(row.VendorTest, Register(kVendorTest)) << std::hex << Register(kVendorTest);
        EXPECT_EQ(row.TestMode, Register(kTestMode)) << std::hex << Register(kTestMode);
        EXPECT_EQ(0x30, LastDebug());  // the test drives the PHY
        ASSERT_EQ(KEP_SUCCESS, IeeeStopTest(node_));
        EXPECT_EQ(0x1FFC, Register(kVendorTest));
        EXPECT_EQ(0x03FF, Register(kTestMode));
        EXPECT_EQ(0x00, LastDebug());  // the firmware manages the link again
    }
    IEEE_TEST_RECORD record = {};
    EXPECT_EQ(BROX_STATUS_TEST_MODE_NOT_SUPPORTED, IeeeSetupTest(node_, 5, &record));
}

TEST_F(IeeeDorvCopperTest, The0141PhysGigabitModesGoToItsControlRegisterWithTheDownshiftBit)
{
    Start(kPhy0141);
    constexpr uint32_t kGigabitControl = 9;
    constexpr uint32_t kSpecificControl = 16;
    constexpr uint32_t kControl = 0;
    struct Row {
        uint32_t Test;
        uint16_t Gigabit;  // register 9 after the set-up
    } rows[] = {{15, 0x1FFF}, {16, 0x3FFF}, {18, 0x7FFF}, {19, 0x9FFF}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.Test);
        IEEE_TEST_RECORD record = {};
        ASSERT_EQ(KEP_SUCCESS, IeeeSetupTest(node_, row.Test, &record));
        EXPECT_EQ(row.Gigabit, Register(kGigabitControl)) << std::hex << Register(kGigabitControl);
        EXPECT_EQ(0xFFFF, Register(kSpecificControl));
        EXPECT_EQ(0x9140, Register(kControl));
        EXPECT_EQ(0x30, LastDebug());
        ASSERT_EQ(KEP_SUCCESS, IeeeStopTest(node_));
        EXPECT_EQ(0x1FFF, Register(kGigabitControl));
        EXPECT_EQ(0xFBFF, Register(kSpecificControl));  // bit 10 cleared
        EXPECT_EQ(0x00, LastDebug());
    }
}
