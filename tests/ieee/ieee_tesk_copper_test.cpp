// The copper PHY test modes of 10-gigabit ports with an external clause-45
// PHY: the 1000BASE-T, 10GBASE-T (the three groups of eleven) and
// 100BASE-TX modes each written after the stop that clears them, what the
// stop leaves in the PHY and the MAC's SerDes test registers, and the
// vendor 0x00A1 PHY's own test register.
#include <gtest/gtest.h>

#include "broxapi.h"
#include "diag_host_session.h"
#include "diag_port_host.h"
#include "ieee.h"
#include "ieee_tesk.h"
#include "kepregister.h"
#include "sim_phy.h"

namespace {

constexpr uint8_t kJ23Lom = 0xA0;     // J23 port, a PHY of the LOM vendor value
constexpr uint8_t kJ23Vendor = 0xA1;  // J23 port, a vendor 0x03A1 PHY
constexpr uint8_t kJ47Vendor = 0xA2;  // J47 copper port (takes the 100BASE-TX modes), a vendor 0x03A1 PHY
constexpr uint8_t kJ2300A1 = 0xA3;    // J23 port, a vendor 0x00A1 PHY
constexpr DiagPort kPorts[] = {
    {kJ23Lom, "j23lom", "10g", "0x10FB", "teskn"},
    {kJ23Vendor, "j23vendor", "10g", "0x10FB", "teskn"},
    {kJ47Vendor, "j47vendor", "10g", "0x1563", "teskn"},
    {kJ2300A1, "j2300a1", "10g", "0x10FB", "teskn"},
};
// Every PHY starts with every bit of its test registers set.
constexpr const char *kRegisters =
    "phy_registers = 29.0xC501=0xFFFF, 1.0x84=0xFFFF, 7.0xC400=0xFFFF, 1.0xC412=0xFFFF, 30.0x13B=0xFFFF\n";
const char *const kPhyIds[] = {"0x04B10C00", "0x03A1B420", "0x03A1B420", "0x00A19410"};

constexpr uint32_t Key(uint32_t Device, uint32_t Register) { return Device << 16 | Register; }
constexpr uint32_t kVendorTest = Key(29, 0xC501);
constexpr uint32_t kTestMode = Key(1, 0x84);
constexpr uint32_t kAnGroup = Key(7, 0xC400);
constexpr uint32_t kPmaGroup = Key(1, 0xC412);
constexpr uint32_t k00A1Test = Key(30, 0x13B);
constexpr uint32_t kPatternEnable = 0x42A0;
constexpr uint32_t kPatternSelect = 0x42B8;

class IeeeTeskCopperTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string text = DiagPortHostText(kPorts, 0, "", "");
        for (size_t i = 0; i < sizeof kPorts / sizeof kPorts[0]; i++) {
            const std::string phy = std::string("media = copper\nexternal_phy = mdio\nphy_address = 1\nphy_id = ") +
                                    kPhyIds[i] + "\n" + kRegisters;
            const std::string port = DiagPortHostText(&kPorts[i], 1, phy, "");
            text += port.substr(port.find("\n[adapter"));
        }
        ASSERT_TRUE(host_.Start(text));
    }
    void TearDown() override { host_.Stop(); }
    static uint16_t Register(const char *Adapter, uint32_t Key)
    {
        SimPhy *phy = SimPhyFind(Adapter);
        return phy != nullptr && phy->registers.count(Key) != 0 ? phy->registers[Key] : 0xDEAD;
    }
    static uint32_t Mac(BROX_ADAPTER_NODE *Node, uint32_t Offset)
    {
        uint32_t value = 0xDEADBEEF;
        EXPECT_EQ(KEP_SUCCESS, KepReadMacRegister32(VudGetKepAdapterHandle(Node), Offset, &value));
        return value;
    }
    static void SetPatternBits(BROX_ADAPTER_NODE *Node)
    {
        KEP_ADAPTER_HANDLE handle = VudGetKepAdapterHandle(Node);
        ASSERT_EQ(KEP_SUCCESS, KepWriteMacRegister32(handle, kPatternEnable, Mac(Node, kPatternEnable) | 1u));
        ASSERT_EQ(KEP_SUCCESS, KepWriteMacRegister32(handle, kPatternSelect, Mac(Node, kPatternSelect) | 0xE0000000u));
    }

    DiagHostSession host_;
};

// One test number on a port: its status and the PHY's test registers
// after the set-up.
struct CopperRow {
    uint32_t Test;
    KEP_STATUS Status;
    uint16_t VendorTest;  // MMD 29 register 0xC501
    uint16_t TestMode;    // MMD 1 register 0x84
    uint16_t AnGroup;     // MMD 7 register 0xC400
    uint16_t PmaGroup;    // MMD 1 register 0xC412
};

// The PHYs with the vendor test register: the stop before every set-up
// leaves 0xC501 AND 0x1FFC and 0x84 AND 0x03FF; a 10GBASE-T mode is ORed
// into 0x84 without clearing the rest, its group in 0xC400 bits 11-10 and
// 0xC412 bits 15-14.
constexpr CopperRow kVendorRows[] = {
    {15, KEP_SUCCESS, 0x1FFC, 0x03FF, 0xFFFF, 0xFFFF}, {16, KEP_SUCCESS, 0x3FFC, 0x03FF, 0xFFFF, 0xFFFF},
    {18, KEP_SUCCESS, 0x7FFC, 0x03FF, 0xFFFF, 0xFFFF}, {19, KEP_SUCCESS, 0x9FFC, 0x03FF, 0xFFFF, 0xFFFF},
    {20, KEP_SUCCESS, 0x1FFC, 0x23FF, 0xF3FF, 0x3FFF}, {25, KEP_SUCCESS, 0x1FFC, 0x93FF, 0xF3FF, 0x3FFF},
    {30, KEP_SUCCESS, 0x1FFC, 0xE3FF, 0xF3FF, 0x3FFF}, {31, KEP_SUCCESS, 0x1FFC, 0x23FF, 0xF7FF, 0xBFFF},
    {41, KEP_SUCCESS, 0x1FFC, 0xE3FF, 0xF7FF, 0xBFFF}, {42, KEP_SUCCESS, 0x1FFC, 0x23FF, 0xFBFF, 0x7FFF},
    {52, KEP_SUCCESS, 0x1FFC, 0xE3FF, 0xFBFF, 0x7FFF},
};

} // namespace

TEST_F(IeeeTeskCopperTest, EachCopperModeIsWrittenAfterTheStopAndTheStopClearsItAgain)
{
    for (uint8_t port : {kJ23Lom, kJ23Vendor}) {
        const char *name = port == kJ23Lom ? "j23lom" : "j23vendor";
        BROX_ADAPTER_NODE *node = host_.Open(port);
        ASSERT_NE(nullptr, node);
        for (const CopperRow &row : kVendorRows) {
            SCOPED_TRACE(testing::Message() << name << " test " << row.Test);
            IEEE_TEST_RECORD record = {};
            ASSERT_EQ(row.Status, IeeeSetupTest(node, row.Test, &record));
            EXPECT_EQ(row.VendorTest, Register(name, kVendorTest)) << std::hex << Register(name, kVendorTest);
            EXPECT_EQ(row.TestMode, Register(name, kTestMode)) << std::hex << Register(name, kTestMode);
            EXPECT_EQ(row.AnGroup, Register(name, kAnGroup)) << std::hex << Register(name, kAnGroup);
            EXPECT_EQ(row.PmaGroup, Register(name, kPmaGroup)) << std::hex << Register(name, kPmaGroup);
            EXPECT_EQ(0u, record.TxRxMode);
            SetPatternBits(node);
            ASSERT_EQ(KEP_SUCCESS, IeeeStopTest(node));
            EXPECT_EQ(0x1FFC, Register(name, kVendorTest));
            EXPECT_EQ(0x03FF, Register(name, kTestMode));
            // The MAC's SerDes pattern enable and select are the stop's on
            // every PHY but those of vendors 0x03A1 and 0x00A1.
            const bool macCleared = port == kJ23Lom;
            EXPECT_EQ(macCleared ? 0u : 1u, Mac(node, kPatternEnable) & 1u);
            EXPECT_EQ(macCleared ? 0u : 0xE0000000u, Mac(node, kPatternSelect) & 0xE0000000u);
        }
        EXPECT_EQ(0u, BroxReleaseAdapter(node));
    }
}

// 100BASE-TX modes: bits 1-0 of the vendor test register; a port other
// than the copper test port writes them and still refuses the test, and
// 10BASE-T is refused everywhere without a write.
TEST_F(IeeeTeskCopperTest, The100BaseTxModesRunOnTheCopperPortAndAreRefusedElsewhere)
{
    struct Row {
        uint8_t Port;
        const char *Name;
        uint32_t Test;
        KEP_STATUS Status;
        uint16_t VendorTest;
    } rows[] = {
        {kJ47Vendor, "j47vendor", 10, KEP_SUCCESS, 0x1FFF},
        {kJ47Vendor, "j47vendor", 11, KEP_SUCCESS, 0x1FFD},
        {kJ47Vendor, "j47vendor", 12, KEP_SUCCESS, 0x1FFE},
        {kJ47Vendor, "j47vendor", 13, KEP_SUCCESS, 0x1FFD},
        {kJ47Vendor, "j47vendor", 14, KEP_SUCCESS, 0x1FFC},
        {kJ47Vendor, "j47vendor", 5, BROX_STATUS_TEST_MODE_NOT_SUPPORTED, 0x1FFC},
        {kJ23Vendor, "j23vendor", 10, BROX_STATUS_TEST_MODE_NOT_SUPPORTED, 0x1FFF},
        {kJ23Lom, "j23lom", 12, BROX_STATUS_TEST_MODE_NOT_SUPPORTED, 0x1FFE},
        {kJ23Lom, "j23lom", 1, BROX_STATUS_TEST_MODE_NOT_SUPPORTED, 0x1FFC},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << row.Name << " test " << row.Test);
        BROX_ADAPTER_NODE *node = host_.Open(row.Port);
        ASSERT_NE(nullptr, node);
        IEEE_TEST_RECORD record = {};
        EXPECT_EQ(row.Status, IeeeSetupTest(node, row.Test, &record));
        EXPECT_EQ(row.VendorTest, Register(row.Name, kVendorTest)) << std::hex << Register(row.Name, kVendorTest);
        ASSERT_EQ(KEP_SUCCESS, IeeeStopTest(node));
        EXPECT_EQ(0x1FFC, Register(row.Name, kVendorTest));
        EXPECT_EQ(0u, BroxReleaseAdapter(node));
    }
}

// The 0x00A1 PHY keeps its 1000BASE-T test mode in MMD 30 register 0x13B,
// which the set-up first writes 0x8000; its 100BASE-TX tests do nothing.
TEST_F(IeeeTeskCopperTest, The00A1PhysGigabitModesGoToItsOwnTestRegister)
{
    BROX_ADAPTER_NODE *node = host_.Open(kJ2300A1);
    ASSERT_NE(nullptr, node);
    const struct {
        uint32_t Test;
        uint16_t Value;
    } rows[] = {{15, 0x0000}, {16, 0x2000}, {17, 0x4000}, {18, 0x6000}, {19, 0x8000}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Test);
        IEEE_TEST_RECORD record = {};
        ASSERT_EQ(KEP_SUCCESS, IeeeSetupTest(node, row.Test, &record));
        EXPECT_EQ(row.Value, Register("j2300a1", k00A1Test)) << std::hex << Register("j2300a1", k00A1Test);
        ASSERT_EQ(KEP_SUCCESS, IeeeStopTest(node));
        EXPECT_EQ(0x0000, Register("j2300a1", k00A1Test));
    }
    IEEE_TEST_RECORD record = {};
    EXPECT_EQ(KEP_SUCCESS, IeeeSetupTest(node, 10, &record));
    EXPECT_EQ(0xFFFF, Register("j2300a1", kVendorTest));
    EXPECT_EQ(0u, BroxReleaseAdapter(node));
}
