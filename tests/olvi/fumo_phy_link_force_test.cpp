// Forced speed and duplex: the common PHY and device control set-up and
// each family's register and link-wait sequence.
#include <gtest/gtest.h>

#include <string>

#include "debug_capture.h"
#include "fumo_api.h"
#include "fumo_phy_link.h"
#include "fumo_phy_link_fake.h"
#include "kepdebugcategories.h"

namespace {

using PhyLinkForce = PhyLinkFake;

constexpr uint32_t kCtrl = 0x0;

TEST_F(PhyLinkForce, TheCommonSetUpForcesEachSpeedAndDuplex)
{
    const struct {
        uint8_t Forced;
        uint16_t PhyCtrl;
        uint32_t DevCtrl;
    } cases[] = {
        {0x01, 0x0000, 0x1800},  // 10 half: device control bits 0, 8, 9 clear
        {0x02, 0x0100, 0x1801},
        {0x04, 0x2000, 0x1900},
        {0x08, 0x2100, 0x1901},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(static_cast<int>(c.Forced));
        Model().Register(kCtrl) = 0x00000321;  // FD, ASDE and both speed bits set
        Hw().fc.current_mode = FUMO_FC_FULL;
        Hw().mac.forced_speed_duplex = c.Forced;
        uint16_t phy_ctrl = 0x1140;  // autonegotiation, full duplex, 1000
        fumo_phy_force_speed_duplex_setup(&Hw(), &phy_ctrl);
        EXPECT_EQ(phy_ctrl, c.PhyCtrl);
        EXPECT_EQ(Model().Register(kCtrl), c.DevCtrl);
        EXPECT_EQ(Hw().fc.current_mode, FUMO_FC_NONE);
    }
}

TEST_F(PhyLinkForce, KytAndZavClearTheirCrossoverBitsAndWaitTwiceWithoutLink)
{
    const struct {
        const char *Name;
        int32_t (*Force)(fumo_hw *);
        uint32_t Reg;
        uint16_t Before;
        uint16_t After;
        const char *Waiting;
    } cases[] = {
        {"kyt", fumo_phy_force_speed_duplex_kyt, 18, 0x3005, 0x0005, "Waiting for forced speed/duplex link on KYT phy."},
        {"zav", fumo_phy_force_speed_duplex_zav, 28, 0x00C3, 0x0003, "Waiting for forced speed/duplex link on ZAV phy."},
        {"q63", fumo_phy_force_speed_duplex_Q63, 0, 0, 0, "Waiting for forced speed/duplex link on Q63 phy"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        DebugCapture capture(KEP_DEBUG_SHARED_CODE);
        ClearLogs();
        const uint64_t start = ElapsedMicroseconds();
        if (c.Reg != 0) {
            Reg(c.Reg) = c.Before;
        }
        Reg(0) = 0x1140;
        Hw().mac.forced_speed_duplex = 0x08;
        Hw().phy.autoneg_wait_to_complete = 1;
        ASSERT_EQ(c.Force(&Hw()), 0);
        EXPECT_EQ(Reg(0), 0x2100);
        if (c.Reg != 0) {
            EXPECT_EQ(Reg(c.Reg), c.After);
        }
        EXPECT_EQ(ReadsOf(1), 80u);
        EXPECT_GE(ElapsedMicroseconds() - start, 4000000u);
        const std::string text = capture.Text();
        EXPECT_NE(text.find(c.Waiting), std::string::npos);
        EXPECT_NE(text.find("Link taking longer than expected."), std::string::npos);
    }
}

TEST_F(PhyLinkForce, WithoutTheWaitFlagNoLinkIsProbed)
{
    Hw().phy.autoneg_wait_to_complete = 0;
    ASSERT_EQ(fumo_phy_force_speed_duplex_kyt(&Hw()), 0);
    EXPECT_EQ(ReadsOf(1), 0u);
}

TEST_F(PhyLinkForce, M88OlderTypeTwoResetsItsDspWithoutLinkAndRestoresItsTuning)
{
    Hw().phy.type = 2;
    Hw().phy.id = 0x01410C30;
    Hw().phy.autoneg_wait_to_complete = 1;
    Hw().mac.forced_speed_duplex = 0x02;
    Reg(16) = 0x0068;
    Reg(0) = 0x1140;
    ASSERT_EQ(fumo_phy_force_speed_duplex_m88(&Hw()), 0);
    EXPECT_EQ(WritesTo(29), std::vector<uint16_t>{0x1D});
    EXPECT_EQ(WritesTo(30), (std::vector<uint16_t>{0xC1, 0}));
    EXPECT_EQ(Reg(20) & 0x70, 0x70);
    EXPECT_EQ(Reg(16), 0x0808);
    // Register 0: the forced value, then the software reset on top of it.
    EXPECT_EQ(WritesTo(0), (std::vector<uint16_t>{0x0100, 0x8100}));
}

TEST_F(PhyLinkForce, M88NewerAndOtherTypesOnlyWaitLonger)
{
    const struct {
        uint32_t Type;
        uint32_t Id;
    } cases[] = {{2, 0x01410DC0}, {2, 0x67C9DC00}, {8, 0x01410CC0}, {15, 0x01410DD0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(OlviHex(c.Id));
        DebugCapture capture(KEP_DEBUG_SHARED_CODE);
        ClearLogs();
        Reg(16) = 0x0060;
        Hw().phy.type = c.Type;
        Hw().phy.id = c.Id;
        Hw().phy.autoneg_wait_to_complete = 1;
        ASSERT_EQ(fumo_phy_force_speed_duplex_m88(&Hw()), 0);
        EXPECT_TRUE(WritesTo(30).empty());
        EXPECT_TRUE(WritesTo(20).empty());
        EXPECT_NE(capture.Text().find("Link taking longer than expected."), std::string::npos);
        // Type 15 keeps its crossover setting.
        EXPECT_EQ(WritesTo(16).empty(), c.Type == 15);
    }
}

TEST_F(PhyLinkForce, AFailedPhyAccessIsReturned)
{
    FailWrites(0);
    EXPECT_EQ(fumo_phy_force_speed_duplex_zav(&Hw()), FUMO_ERR_PHY);
    ClearFailures();
    FailReads(16);
    Hw().phy.type = 2;
    EXPECT_EQ(fumo_phy_force_speed_duplex_m88(&Hw()), FUMO_ERR_PHY);
}

}  // namespace
