// Autonegotiation advertisement, restart and wait, the link probe and the
// generic copper set-up against a PHY register fake.
#include <gtest/gtest.h>

#include <string>

#include "debug_capture.h"
#include "fumo_api.h"
#include "fumo_phy_link.h"
#include "fumo_phy_link_fake.h"
#include "kepdebugcategories.h"

namespace {

using PhyLinkAutoneg = PhyLinkFake;

TEST_F(PhyLinkAutoneg, AdvertisementBitsFollowTheMaskedRequest)
{
    struct Case {
        uint16_t Advertised;
        uint16_t Mask;
        uint16_t Reg4Speeds;
        uint16_t Reg9;
        bool Writes9;
    };
    // The effective request is Advertised & Mask. Bits 0x01 to 0x08 map to register 4 bits 0x0020
    // to 0x0100, and 0x20 maps to register 9 bit 0x0200. For example 0x2F under mask 0x0F leaves
    // 0x0F, which gives 0x01E0 in register 4 and no access to register 9.
    const Case cases[] = {
        {0x01, 0x2F, 0x0020, 0x0000, true},  {0x02, 0x2F, 0x0040, 0x0000, true},
        {0x04, 0x2F, 0x0080, 0x0000, true},  {0x08, 0x2F, 0x0100, 0x0000, true},
        {0x2F, 0x2F, 0x01E0, 0x0200, true},  {0x20, 0x2F, 0x0000, 0x0200, true},
        {0x2F, 0x0F, 0x01E0, 0x0000, false},  // no 1000 in the mask: register 9 untouched
        {0x10, 0x3F, 0x0000, 0x0000, true},   // 1000 half is refused
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(OlviHex(c.Advertised) + " mask " + OlviHex(c.Mask));
        ClearLogs();
        // All four speed bits start set, so each one that was not asked for must be cleared, while
        // selector bit 0x0001 has to survive.
        Reg(4) = 0x01E1;  // stale speeds and the selector field
        // Starts with both gigabit bits set, so a row expecting 0x0200 shows that 0x0100 was
        // cleared.
        Reg(9) = 0x0300;
        Hw().phy.autoneg_advertised = c.Advertised;
        Hw().phy.autoneg_mask = c.Mask;
        Hw().fc.current_mode = FUMO_FC_NONE;
        ASSERT_EQ(fumo_phy_setup_autoneg(&Hw()), 0);
        EXPECT_EQ(Reg(4), c.Reg4Speeds | 0x0001);
        if (c.Writes9) {
            EXPECT_EQ(Reg(9), c.Reg9);
        } else {
            EXPECT_TRUE(WritesTo(9).empty());
            EXPECT_EQ(Reg(9), 0x0300);
        }
        // The masked request is written back to the record, so later code sees what was really
        // advertised.
        EXPECT_EQ(Hw().phy.autoneg_advertised, c.Advertised & c.Mask);
    }
}

TEST_F(PhyLinkAutoneg, OneThousandHalfAloneWritesNoSpeedAndLogsTheRefusal)
{
    DebugCapture capture(KEP_DEBUG_SHARED_CODE);
    Hw().phy.autoneg_advertised = 0x10;
    Hw().phy.autoneg_mask = 0x3F;
    ASSERT_EQ(fumo_phy_setup_autoneg(&Hw()), 0);
    EXPECT_EQ(Reg(4) & 0x01E0, 0);
    EXPECT_EQ(Reg(9) & 0x0300, 0);
    EXPECT_NE(capture.Text().find("Advertise 1000mb Half duplex request denied!"), std::string::npos);
}

TEST_F(PhyLinkAutoneg, FlowControlModesSetThePauseBits)
{
    // Receive pause advertises the same two bits as full flow control; only transmit pause uses
    // 0x0800 alone.
    const struct {
        uint32_t Mode;
        uint16_t Pause;
    } cases[] = {{FUMO_FC_NONE, 0x0000}, {FUMO_FC_RX_PAUSE, 0x0C00}, {FUMO_FC_TX_PAUSE, 0x0800}, {FUMO_FC_FULL, 0x0C00}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Mode);
        // Starting from 0x0400 makes the transmit case clear one bit and set the other, so neither
        // a pure OR nor a pure AND would pass.
        Reg(4) = c.Pause == 0 ? 0x0C00 : 0x0400;  // opposite of the wanted bits
        Hw().phy.autoneg_advertised = 0x0F;
        Hw().phy.autoneg_mask = 0x0F;
        Hw().fc.current_mode = c.Mode;
        ASSERT_EQ(fumo_phy_setup_autoneg(&Hw()), 0);
        EXPECT_EQ(Reg(4) & 0x0C00, c.Pause);
    }
}

TEST_F(PhyLinkAutoneg, AnUnknownFlowControlModeIsRefusedWithoutWriting)
{
    DebugCapture capture(KEP_DEBUG_SHARED_CODE);
    Hw().phy.autoneg_advertised = 0x0F;
    Hw().phy.autoneg_mask = 0x0F;
    // 7 matches none of the four modes tested above.
    Hw().fc.current_mode = 7;
    EXPECT_EQ(fumo_phy_setup_autoneg(&Hw()), FUMO_ERR_CONFIG);
    EXPECT_TRUE(PhyWrites().empty());
    EXPECT_NE(capture.Text().find("Flow control param set incorrectly"), std::string::npos);
}

TEST_F(PhyLinkAutoneg, ReadErrorsAreReturnedBeforeAnyWrite)
{
    // Mask 0x2F includes gigabit, so register 9 is read too. No write may be logged even when that
    // second read fails, so register 4 must not be updated before both reads succeed.
    for (uint32_t reg : {4u, 9u}) {
        SCOPED_TRACE(reg);
        ClearLogs();
        ClearFailures();
        FailReads(reg);
        Hw().phy.autoneg_advertised = 0x2F;
        Hw().phy.autoneg_mask = 0x2F;
        EXPECT_EQ(fumo_phy_setup_autoneg(&Hw()), FUMO_ERR_PHY);
        EXPECT_TRUE(PhyWrites().empty());
    }
}

TEST_F(PhyLinkAutoneg, RestartSetsTheRestartBitsAndWaitsOnTheVirtualClock)
{
    // These bits must survive the restart, which adds 0x1200 to them and leaves 0x1340.
    Reg(0) = 0x0140;
    Hw().phy.autoneg_advertised = 0;  // nothing asked: the whole mask is advertised
    Hw().phy.autoneg_mask = 0x2F;
    Hw().phy.autoneg_wait_to_complete = 1;
    // Each pass reads the status register twice. Three passes use up six reads and cost 100 ms
    // each, which gives the 300000 us below; the fourth pass sees the bit and ends without a
    // further wait.
    StatusBitsAfter(0x0020, 6);  // complete on the 4th pass (reads 7 and 8)
    ASSERT_EQ(fumo_copper_link_autoneg(&Hw()), 0);
    EXPECT_EQ(Hw().phy.autoneg_advertised, 0x2F);
    EXPECT_EQ(Reg(0), 0x0140 | 0x1200);
    EXPECT_EQ(ReadsOf(1), 8u);
    EXPECT_EQ(ElapsedMicroseconds(), 300000u);
    EXPECT_EQ(Hw().mac.get_link_status, 1);
}

TEST_F(PhyLinkAutoneg, TheWaitGivesUpAfterFortyFivePasses)
{
    // The status register stays 0, so the bit does not come up. 45 passes of two reads make 90
    // reads, and 45 waits of 100 ms make 4.5 s. Running out of passes still returns 0, so the
    // result does not tell whether negotiation completed.
    ASSERT_EQ(fumo_wait_autoneg(&Hw()), 0);
    EXPECT_EQ(ReadsOf(1), 90u);
    EXPECT_EQ(ElapsedMicroseconds(), 4500000u);
}

TEST_F(PhyLinkAutoneg, AFailedAdvertisementStopsTheRestart)
{
    Hw().phy.autoneg_mask = 0x2F;
    // An unknown flow control mode makes the advertisement step fail. The error must come back
    // before control register 0 is written and before the link status is marked for a new look.
    Hw().fc.current_mode = 9;
    EXPECT_EQ(fumo_copper_link_autoneg(&Hw()), FUMO_ERR_CONFIG);
    EXPECT_TRUE(WritesTo(0).empty());
    EXPECT_EQ(Hw().mac.get_link_status, 0);
}

TEST_F(PhyLinkAutoneg, TheLinkProbeCountsItsPassesAndWaits)
{
    // Starts as true, so the probe has to write false itself.
    bool link = true;
    ASSERT_EQ(fumo_phy_has_link_generic(&Hw(), 5, 10, &link), 0);
    EXPECT_FALSE(link);
    EXPECT_EQ(ReadsOf(1), 10u);
    // Five passes wait 10 us each.
    EXPECT_EQ(ElapsedMicroseconds(), 50u);

    ClearLogs();
    // Reads 1 to 3 show no link and read 4 does, so the probe stops in its second pass. The call
    // also restarts the fake's own status read counter, which ClearLogs leaves alone.
    StatusBitsAfter(0x0004, 3);  // up on the second pass's second read
    ASSERT_EQ(fumo_phy_has_link_generic(&Hw(), 5, 2000, &link), 0);
    EXPECT_TRUE(link);
    EXPECT_EQ(ReadsOf(1), 4u);
}

TEST_F(PhyLinkAutoneg, TheLinkProbeReturnsAReadErrorWithoutLinkAndNeedsAReadOperation)
{
    FailReads(1);
    bool link = true;
    EXPECT_EQ(fumo_phy_has_link_generic(&Hw(), 3, 10, &link), FUMO_ERR_PHY);
    EXPECT_FALSE(link);
    // A failed first read is followed by the second read of the same pass; after that the probe
    // returns the error without using its other two passes.
    EXPECT_EQ(ReadsOf(1), 2u);

    // Without a read operation the probe reports no link but still returns success.
    Hw().phy.ops.read_reg = nullptr;
    EXPECT_EQ(fumo_phy_has_link_generic(&Hw(), 3, 10, &link), 0);
    EXPECT_FALSE(link);
}

TEST_F(PhyLinkAutoneg, CopperSetUpForcesWhenAutonegotiationIsOffAndReportsNoLinkAsSuccess)
{
    DebugCapture capture(KEP_DEBUG_SHARED_CODE);
    // The lambdas are stored as plain function pointers and so cannot capture; a static counter is
    // reachable without a capture. It keeps its value between runs in one process, hence the
    // reset.
    static int forced = 0;
    forced = 0;
    Hw().mac.autoneg = 0;
    Hw().phy.ops.force_speed_duplex = [](fumo_hw *) -> int32_t {
        forced++;
        return 0;
    };
    EXPECT_EQ(fumo_setup_copper_link_generic(&Hw()), 0);
    EXPECT_EQ(forced, 1);
    // No link appears, so ten passes of two reads go by, and the set-up still returns 0.
    EXPECT_EQ(ReadsOf(1), 20u);
    EXPECT_NE(capture.Text().find("Unable to establish link!!!"), std::string::npos);

    // An error from forcing speed and duplex, unlike a missing link, is handed back to the caller.
    Hw().phy.ops.force_speed_duplex = [](fumo_hw *) -> int32_t { return FUMO_ERR_PHY; };
    EXPECT_EQ(fumo_setup_copper_link_generic(&Hw()), FUMO_ERR_PHY);
    EXPECT_NE(capture.Text().find("Error Forcing Speed and Duplex"), std::string::npos);
}

TEST_F(PhyLinkAutoneg, CopperSetUpWithLinkSetsTheCollisionDistance)
{
    DebugCapture capture(KEP_DEBUG_SHARED_CODE);
    static int collisions = 0;
    collisions = 0;
    Hw().mac.autoneg = 1;
    Hw().phy.autoneg_mask = 0x2F;
    Hw().mac.ops.config_collision_dist = [](fumo_hw *) { collisions++; };
    // The link bit is up from the first read. The fake passes the stored value through because no
    // StatusBitsAfter is in force.
    Reg(1) = 0x0004;
    fumo_setup_copper_link_generic(&Hw());
    EXPECT_EQ(collisions, 1);
    // The restart bit shows that the set-up went through autonegotiation and not through a forced
    // speed.
    EXPECT_NE(Reg(0) & 0x0200, 0);
    EXPECT_NE(capture.Text().find("Valid link established!!!"), std::string::npos);
}

TEST_F(PhyLinkAutoneg, MasterSlaveSettingIsReadBackAndApplied)
{
    // Found is the setting decoded from Before: 0x1800 reads as 1, 0x1000 as 2, and 0x1000 clear
    // as 3. Setting is then applied the same way in reverse. In the last row Setting 0 leaves the
    // register alone, including the unrelated bit 0x0200.
    const struct {
        uint16_t Before;
        uint8_t Found;
        uint8_t Setting;
        uint16_t After;
    } cases[] = {
        {0x0000, 3, 1, 0x1800}, {0x1800, 1, 2, 0x1000}, {0x1000, 2, 3, 0x0000}, {0x1200, 2, 0, 0x1200},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(OlviHex(c.Before));
        Reg(9) = c.Before;
        Hw().phy.ms_type = c.Setting;
        ASSERT_EQ(fumo_set_ms_mode(&Hw()), 0);
        EXPECT_EQ(Hw().phy.original_ms_type, c.Found);
        EXPECT_EQ(Reg(9), c.After);
    }
}

}  // namespace
