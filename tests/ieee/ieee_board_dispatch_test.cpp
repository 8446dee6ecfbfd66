// The set-up dispatch of the boards that may carry a retimer or an external
// PHY, without a retimer: the maker's 10GBASE-T PHY (bits 4 and 1 of its
// identifier ignored) takes the 10-gigabit copper modes, the five
// 1-gigabit PHY identifiers the 1-gigabit routines, and every other PHY the
// sideband SerDes patterns; a family without test modes answers 0xC86A0003.
#include <gtest/gtest.h>

#include "broxapi.h"
#include "diag_host_session.h"
#include "diag_port_host.h"
#include "ieee.h"
#include "kepregister.h"
#include "sim_fw40.h"
#include "sim_phy.h"

namespace {

struct BoardRow {
    uint8_t Bus;
    const char *Name;
    const char *PhyId;
    bool CopperMode;  // the 10GBASE-T mode reached MMD 1 register 0x84
    bool Sideband;    // the sideband SerDes bank was written
};
// clang-format off
constexpr BoardRow kRows[] = {
    {0xB0, "b10gt",    "0x01540240", true,  false},
    {0xB1, "b10gt12",  "0x01540252", true,  false},  // bits 4 and 1 set
    {0xB2, "b10gt08",  "0x01540248", false, true},   // bit 3 is not ignored
    {0xB3, "bea0",     "0x01410EA0", false, false},
    {0xB4, "bea2",     "0x01410EA2", false, false},
    {0xB5, "bdd1",     "0x01410DD1", false, false},  // bit 0 ignored
    {0xB6, "bea3",     "0x01410EA3", false, true},   // not one of the five
    {0xB7, "b03a1",    "0x03A10C00", false, true},
};
// clang-format on

constexpr uint32_t kTestMode = 1u << 16 | 0x84u;
constexpr uint32_t kEvenBankS = 0x420C;  // function 0's bank, target port 0
constexpr uint32_t kFirstGroupTest = 20;

class IeeeBoardDispatchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string text;
        for (const BoardRow &row : kRows) {
            const DiagPort port = {row.Bus, row.Name, "40g", "0x37D2", "dorvn"};
            const std::string phy = std::string("external_phy = mdio\nphy_id = ") + row.PhyId +
                                    "\nphy_registers = 1.0x84=0x0000\n";
            const std::string one = DiagPortHostText(&port, 1, phy, "");
            text += text.empty() ? one : one.substr(one.find("\n[adapter"));
        }
        ASSERT_TRUE(host_.Start(text));
    }
    void TearDown() override { host_.Stop(); }

    DiagHostSession host_;
};

} // namespace

TEST_F(IeeeBoardDispatchTest, ThePhyIdentifierChoosesTheRoutineOfABoardWithoutRetimer)
{
    for (const BoardRow &row : kRows) {
        SCOPED_TRACE(row.PhyId);
        BROX_ADAPTER_NODE *node = host_.Open(row.Bus);
        ASSERT_NE(nullptr, node);
        IEEE_TEST_RECORD record = {};
        (void)IeeeSetupTest(node, kFirstGroupTest, &record);
        EXPECT_EQ(0u, record.RetimerAddress);
        SimPhy *phy = SimPhyFind(row.Name);
        ASSERT_NE(nullptr, phy);
        EXPECT_EQ(row.CopperMode ? 0x2000 : 0x0000, phy->registers[kTestMode]);
        uint32_t bank = 0xDEADBEEF;
        ASSERT_EQ(KEP_SUCCESS, KepReadSidebandBusRegister(VudGetKepAdapterHandle(node), kEvenBankS, 0, &bank));
        EXPECT_EQ(row.Sideband ? 0x40048400u : 0u, bank);
    }
}

// The board's 1-gigabit PHYs 0x01410EA0-0x01410EA2 (and 0x01410DD0 itself,
// not 0x01410DD1) in a 1000BASE-T test mode: register 16 = 0x0400, register
// 0 = 0x9140, then the PHY debug mode on (the firmware leaves the link to
// the test).
TEST_F(IeeeBoardDispatchTest, TheBoardsGigabitPhyTakesThePhyDebugModeInItsGigabitModes)
{
    for (const BoardRow &row : kRows) {
        if (std::string(row.PhyId).rfind("0x01410EA", 0) != 0 || row.Sideband) {
            continue;
        }
        SCOPED_TRACE(row.PhyId);
        BROX_ADAPTER_NODE *node = host_.Open(row.Bus);
        ASSERT_NE(nullptr, node);
        IEEE_TEST_RECORD record = {};
        (void)IeeeSetupTest(node, 16, &record);
        uint32_t debug = 0xFF;
        for (const SimFw40TestWrite &write : SimFw40TestWrites(DiagPortDevice(row.Bus))) {
            if (write.kind == SIM_FW40_PHY_DEBUG) {
                debug = write.value;
            }
        }
        EXPECT_EQ(0x30u, debug);
    }
}

// A family without IEEE test modes (the 100-gigabit module): both the
// set-up and the stop answer 0xC86A0003.
TEST(IeeeDispatch, AModuleWithoutTestModesIsNotImplemented)
{
    constexpr uint8_t kBus = 0xB8;
    constexpr DiagPort kPorts[] = {{kBus, "w26", "100g", "0x1592", "sivon"}};
    DiagHostSession host;
    ASSERT_TRUE(host.Start(DiagPortHostText(kPorts, "")));
    BROX_ADAPTER_NODE *node = host.Open(kBus);
    ASSERT_NE(nullptr, node);
    IEEE_TEST_RECORD record = {};
    EXPECT_EQ(KEP_STATUS_NOT_IMPLEMENTED, IeeeSetupTest(node, 16, &record));
    EXPECT_EQ(KEP_STATUS_NOT_IMPLEMENTED, IeeeStopTest(node));
    int stop = 1;
    EXPECT_EQ(KEP_STATUS_NOT_IMPLEMENTED, IeeeRunTest(node, 16, &stop));
    host.Stop();
}
