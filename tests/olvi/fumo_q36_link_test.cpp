// The Q36 generation's link and PHY routines against a chip model: the
// internal SerDes state machine, low-power link-up, the Q39 LED, the
// configuration-done wait, the copper set-up's PHY-type check and the
// manageability and PHY-hang checks of Q39.
#include <gtest/gtest.h>

#include <string>

#include "debug_capture.h"
#include "fumo_api.h"
#include "fumo_phy.h"
#include "fumo_q36.h"
#include "fumo_q36_chip_model.h"
#include "kepdebugcategories.h"
#include "sim_control.h"

using namespace fumo_q36_test;

namespace {
// Exercises the Q36 generation's link and PHY routines one call at a time, each on a freshly built
// FumoQ36Chip. A test seeds the chip's registers and the hardware record, calls the routine and
// then checks the return code, the record, the registers and the chip's access log. Debug text is
// captured where a message is part of the expected behaviour. The fixture runs the virtual clock
// for the length of each test, so waits are measured in simulated nanoseconds. OlviHexWord merely
// labels table rows in failure messages.
std::string OlviHexWord(uint32_t Value)
{
    char text[16];
    // Pads to four digits but does not cut longer values; "0x", eight digits and the terminator
    // still fit in the buffer.
    std::snprintf(text, sizeof(text), "0x%04X", Value);
    return text;
}
} // namespace

namespace {

// TearDown also runs after a failed ASSERT, so the virtual clock does not leak into tests that
// follow.
class FumoQ36LinkTest : public ::testing::Test {
protected:
    void SetUp() override { SimClockUseVirtual(true); }
    void TearDown() override { SimClockUseVirtual(false); }
};

// The first three are bits of the receive configuration word (kRxcw), kLinkUp is a bit of kStatus
// and kSetLinkUp a bit of kCtrl.
constexpr uint32_t kSync = 0x40000000;
constexpr uint32_t kOrdered = 0x20000000;
constexpr uint32_t kInvalid = 0x08000000;
constexpr uint32_t kLinkUp = 0x2;
constexpr uint32_t kSetLinkUp = 0x40;

// Each row puts the state machine straight into State and makes a single call, so it checks one
// transition without depending on the ones before it.
TEST_F(FumoQ36LinkTest, SerdesStateMachine)
{
    struct Case {
        const char *Name;
        uint32_t State;
        std::vector<uint32_t> Rxcw;    // successive reads
        uint32_t Status;
        uint32_t NewState;
        bool HasLink;
        const char *Line;              // "" when no move is logged
        bool TxcwRestored;             // the saved word written back
    };
    // Synchronization and the invalid bit outrank the current state: those rows log ANYSTATE. In
    // the row "invalid, then invalid without /C/" the first two values serve the two opening
    // reads, the third is a re-read with /C/ and the fourth one without it, and the result is DOWN
    // although the status register reports link.
    const Case cases[] = {
        {"DOWN, valid", FUMO_SERDES_LINK_DOWN, {kSync}, 0, FUMO_SERDES_LINK_AUTONEG_PROGRESS, false,
         "DOWN      -> AN_PROG", true},
        {"DOWN, valid with /C/", FUMO_SERDES_LINK_DOWN, {kSync | kOrdered}, kLinkUp,
         FUMO_SERDES_LINK_AUTONEG_PROGRESS, false, "DOWN      -> AN_PROG", true},
        {"AN_PROG, /C/ and link", FUMO_SERDES_LINK_AUTONEG_PROGRESS, {kSync | kOrdered}, kLinkUp,
         FUMO_SERDES_LINK_AUTONEG_COMPLETE, true, "AN_PROG   -> AN_UP", false},
        {"AN_PROG, /C/ without link", FUMO_SERDES_LINK_AUTONEG_PROGRESS, {kSync | kOrdered}, 0,
         FUMO_SERDES_LINK_DOWN, false, "AN_PROG   -> DOWN", false},
        {"AN_PROG, no /C/", FUMO_SERDES_LINK_AUTONEG_PROGRESS, {kSync}, 0, FUMO_SERDES_LINK_FORCED_UP, true,
         "AN_PROG   -> FORCED_UP", false},
        {"AN_UP, link", FUMO_SERDES_LINK_AUTONEG_COMPLETE, {kSync}, kLinkUp, FUMO_SERDES_LINK_AUTONEG_COMPLETE, true,
         "", false},
        {"AN_UP, link lost", FUMO_SERDES_LINK_AUTONEG_COMPLETE, {kSync}, 0, FUMO_SERDES_LINK_AUTONEG_PROGRESS, false,
         "AN_UP     -> AN_PROG", false},
        {"FORCED_UP, no /C/", FUMO_SERDES_LINK_FORCED_UP, {kSync}, 0, FUMO_SERDES_LINK_FORCED_UP, true, "", false},
        {"FORCED_UP, /C/ again", FUMO_SERDES_LINK_FORCED_UP, {kSync | kOrdered}, 0,
         FUMO_SERDES_LINK_AUTONEG_PROGRESS, false, "FORCED_UP -> AN_PROG", true},
        {"invalid with /C/ throughout", FUMO_SERDES_LINK_AUTONEG_COMPLETE, {kSync | kOrdered | kInvalid}, kLinkUp,
         FUMO_SERDES_LINK_AUTONEG_PROGRESS, false, "ANYSTATE  -> AN_PROG", false},
        {"invalid, then invalid without /C/", FUMO_SERDES_LINK_AUTONEG_COMPLETE,
         {kSync | kInvalid, kSync | kInvalid, kSync | kOrdered | kInvalid, kSync | kInvalid}, kLinkUp,
         FUMO_SERDES_LINK_DOWN, false, "ANYSTATE  -> DOWN", false},
        {"not synchronized", FUMO_SERDES_LINK_FORCED_UP, {0}, kLinkUp, FUMO_SERDES_LINK_DOWN, false,
         "ANYSTATE  -> DOWN", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        FumoQ36Chip chip(fumo_Q36);
        fumo_hw &hw = chip.Hw();
        hw.phy.media_type = FUMO_MEDIA_TYPE_INTERNAL_SERDES;
        hw.dev_spec._Q36.serdes_link_state = c.State;
        // Starts as the opposite of the expected value, so the routine has to write it in every
        // row, even where the state stays the same.
        hw.mac.serdes_has_link = c.HasLink ? 0 : 1;
        hw.mac.txcw = 0x800001A0;
        chip.Register(kStatus) = c.Status;
        // Starts set, so the rows that restore the saved word also prove that the forced link is
        // taken back.
        chip.Register(kCtrl) = kSetLinkUp;
        // The chip hands out one value per read and repeats the last, so a single entry means a
        // steady signal.
        chip.SetRxcw(c.Rxcw);
        // Has to exist before the call in order to catch its message.
        DebugCapture capture(KEP_DEBUG_SHARED_CODE);
        EXPECT_EQ(FUMO_SUCCESS, fumo_check_for_serdes_link_Q36(&hw));
        EXPECT_EQ(c.NewState, hw.dev_spec._Q36.serdes_link_state);
        EXPECT_EQ(c.HasLink, hw.mac.serdes_has_link != 0);
        const std::string text = capture.Text();
        if (*c.Line != '\0') {
            EXPECT_NE(std::string::npos,
                      text.find(std::string("fumo_check_for_serdes_link_Q36: ") + c.Line + "\n"));
        } else {
            // Each logged move contains an arrow, so its absence shows that no transition was
            // reported.
            EXPECT_EQ(std::string::npos, text.find("->"));
        }
        const std::vector<uint32_t> txcw = chip.WritesTo(kTxcw);
        if (c.TxcwRestored) {
            ASSERT_EQ(1u, txcw.size());
            EXPECT_EQ(0x800001A0u, txcw[0]);
            EXPECT_EQ(0u, chip.Register(kCtrl) & kSetLinkUp);
        }
        // Applies to the row that enters FORCED_UP; the row that is already there writes no such
        // sequence to check.
        if (c.NewState == FUMO_SERDES_LINK_FORCED_UP && c.State == FUMO_SERDES_LINK_AUTONEG_PROGRESS) {
            ASSERT_EQ(1u, txcw.size());
            EXPECT_EQ(0x000001A0u, txcw[0]); // autonegotiation off
            // Link forced up together with bit 0, full duplex.
            EXPECT_EQ(kSetLinkUp | 0x1u, chip.Register(kCtrl) & (kSetLinkUp | 0x1u));
        }
        // Chosen by message, since AN_PROG is also reached from other states that do not re-read
        // the receive word.
        if (std::string(c.Line) == "ANYSTATE  -> AN_PROG") {
            EXPECT_EQ(0x80000000u, chip.Register(kTxcw) & 0x80000000u);
            EXPECT_EQ(7u, chip.CountReads(kRxcw)); // two, then five more
        }
    }
}

TEST_F(FumoQ36LinkTest, ForcingTheLinkUpReportsAFlowControlFailure)
{
    FumoQ36Chip chip(fumo_Q36);
    fumo_hw &hw = chip.Hw();
    hw.phy.media_type = FUMO_MEDIA_TYPE_INTERNAL_SERDES;
    hw.dev_spec._Q36.serdes_link_state = FUMO_SERDES_LINK_AUTONEG_PROGRESS;
    // Both this flag and the invalid mode are set up so that configuring flow control after the
    // link is forced has something to fail on.
    hw.mac.autoneg_failed = 1;
    hw.fc.current_mode = 7; // no such mode: the MAC cannot be forced to it
    // Synchronized without /C/, the same input that moves AN_PROG to FORCED_UP in the table above.
    chip.SetRxcw({kSync});
    DebugCapture capture(KEP_DEBUG_SHARED_CODE);
    EXPECT_NE(FUMO_SUCCESS, fumo_check_for_serdes_link_Q36(&hw));
    EXPECT_NE(std::string::npos, capture.Text().find("fumo_check_for_serdes_link_Q36: Error config flow control\n"));
    // The state advances after flow control has been configured, so a failure leaves it where it
    // was and the next call can try again.
    EXPECT_EQ(FUMO_SERDES_LINK_AUTONEG_PROGRESS, hw.dev_spec._Q36.serdes_link_state);
}

TEST_F(FumoQ36LinkTest, Q39LowPowerLinkUpBits)
{
    struct Case {
        const char *Name;
        bool D3;
        bool Active;
        uint16_t Advertised;
        uint32_t Before;
        uint32_t After;
    };
    // Bit 0x2 belongs to D0 and bit 0x4 to D3, and a call must leave the other one alone: turning
    // D0 off takes 0x6 to 0x4, turning D3 off takes 0x6 to 0x2. Turning D3 on depends on the
    // advertised speeds; with gigabit alone (0x20) the register stays 0.
    const Case cases[] = {
        {"D0 on", false, true, 0, 0x0, 0x2},
        {"D0 off", false, false, 0, 0x6, 0x4},
        {"D3 off", true, false, 0x2F, 0x6, 0x2},
        {"D3 on, all speeds", true, true, 0x0F, 0x0, 0x4},
        {"D3 on, all with gigabit", true, true, 0x2F, 0x0, 0x4},
        {"D3 on, 10 only", true, true, 0x03, 0x0, 0x4},
        {"D3 on, gigabit only", true, true, 0x20, 0x0, 0x0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        FumoQ36Chip chip(fumo_Q39);
        chip.Register(kPhyCtrl) = c.Before;
        chip.Hw().phy.autoneg_advertised = c.Advertised;
        const int32_t status = c.D3 ? fumo_set_d3_lplu_state_Q39(&chip.Hw(), c.Active)
                                    : fumo_set_d0_lplu_state_Q39(&chip.Hw(), c.Active);
        EXPECT_EQ(FUMO_SUCCESS, status);
        EXPECT_EQ(c.After, chip.Register(kPhyCtrl));
        // One write is expected even in the row whose value does not change.
        EXPECT_EQ(1u, chip.CountWrites(kPhyCtrl));
    }
}

TEST_F(FumoQ36LinkTest, Q36LowPowerLinkUpThroughTheKytRegisters)
{
    struct Case {
        const char *Name;
        bool Active;
        uint8_t SmartSpeed;
        uint16_t Reg25, Reg16;
    };
    // Register 25 carries the low-power bit 0x2 and register 16 the SmartSpeed bit 0x80. Turning
    // low power on clears SmartSpeed whatever the setting; turning it off sets or clears it as
    // configured, and the default setting leaves it as found.
    const Case cases[] = {
        {"on", true, FUMO_SMART_SPEED_ON, 0x0002, 0x0000},
        {"off, SmartSpeed on", false, FUMO_SMART_SPEED_ON, 0x0000, 0x00D5},
        {"off, SmartSpeed off", false, FUMO_SMART_SPEED_OFF, 0x0000, 0x0055},
        {"off, SmartSpeed default", false, FUMO_SMART_SPEED_DEFAULT, 0x0000, 0x0055},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        FumoQ36Chip chip(fumo_Q36);
        fumo_hw &hw = chip.Hw();
        // The routine reaches the PHY through these hooks; over MDIC the chip answers from the
        // values behind Phy().
        hw.phy.ops.read_reg = fumo_read_phy_reg_mdic;
        hw.phy.ops.write_reg = fumo_write_phy_reg_mdic;
        hw.phy.smart_speed = c.SmartSpeed;
        chip.Phy(25) = c.Active ? 0x0000 : 0x0002;
        // Starts with the SmartSpeed bit opposite to the expected result, except in the default
        // row. The 0x55 pattern has to survive: 0x0055 with the bit set is 0x00D5.
        chip.Phy(16) = c.Active ? 0x0080 : (c.SmartSpeed == FUMO_SMART_SPEED_OFF ? 0x00D5 : 0x0055);
        EXPECT_EQ(FUMO_SUCCESS, fumo_set_d0_lplu_state_Q36(&hw, c.Active));
        EXPECT_EQ(c.Reg25, chip.Phy(25));
        EXPECT_EQ(c.Reg16, chip.Phy(16));
    }
    // Without the read and write hooks the routine reports success and does not touch the device.
    FumoQ36Chip bare(fumo_Q36);
    EXPECT_EQ(FUMO_SUCCESS, fumo_set_d0_lplu_state_Q36(&bare.Hw(), true));
    EXPECT_TRUE(bare.Log().empty());
}

TEST_F(FumoQ36LinkTest, Q39LedOnMarksLinkDownModesWithoutLink)
{
    for (bool link : {true, false}) {
        SCOPED_TRACE(link ? "link" : "no link");
        FumoQ36Chip chip(fumo_Q39);
        chip.Hw().mac.ledctl_mode2 = 0x0E070E0E;
        chip.Register(kStatus) = link ? kLinkUp : 0;
        EXPECT_EQ(FUMO_SUCCESS, fumo_led_on_Q39(&chip.Hw()));
        // Without link, 0x40 is added to each byte holding mode 0x0E, giving 0x4E, while the byte
        // holding 0x07 stays.
        EXPECT_EQ(link ? 0x0E070E0Eu : 0x4E074E4Eu, chip.Register(kLedctl));
    }
}

TEST_F(FumoQ36LinkTest, ConfigurationDoneWaitsUpToAHundredMilliseconds)
{
    FumoQ36Chip chip(fumo_Q36);
    // The done bit is set from the start, so a single read is enough.
    chip.Register(kEemngctl) = 0x40000;
    EXPECT_EQ(FUMO_SUCCESS, fumo_get_cfg_done_Q36(&chip.Hw()));
    EXPECT_EQ(1u, chip.CountReads(kEemngctl));

    FumoQ36Chip late(fumo_Q36);
    DebugCapture capture(KEP_DEBUG_SHARED_CODE);
    const uint64_t start = SimClockNow();
    EXPECT_EQ(FUMO_ERR_RESET, fumo_get_cfg_done_Q36(&late.Hw()));
    // One hundred polls over at least 100 ms of virtual time, so about one per millisecond.
    EXPECT_EQ(100u, late.CountReads(kEemngctl));
    EXPECT_GE(SimClockNow() - start, 100000000ull);
    EXPECT_NE(std::string::npos,
              capture.Text().find("fumo_get_cfg_done_Q36: MNG configuration cycle has not completed.\n"));
}

TEST_F(FumoQ36LinkTest, CopperSetupRefusesAnUnexpectedPhyType)
{
    FumoQ36Chip chip(fumo_Q38);
    chip.Register(kCtrl) = 0x1800;
    chip.Hw().phy.type = FUMO_PHY_TYPE_Q67;
    EXPECT_EQ(FUMO_ERR_PHY, fumo_setup_copper_link_Q36(&chip.Hw()));
    // The control register is prepared before the PHY type is looked at: the 0x1800 bits are gone
    // and link-up is set although the call fails.
    EXPECT_EQ(kSetLinkUp, chip.Register(kCtrl));
}

TEST_F(FumoQ36LinkTest, SerdesControlIsWrittenOnQ36OnlyBeforeTheGenericSetUp)
{
    for (uint32_t type : {fumo_Q36, fumo_Q36_sibling, fumo_Q38}) {
        SCOPED_TRACE("MAC type " + std::to_string(type));
        FumoQ36Chip chip(type);
        chip.Hw().phy.media_type = FUMO_MEDIA_TYPE_INTERNAL_SERDES;
        // The result is dropped because this test is about the first register access, not about
        // whether a link comes up.
        static_cast<void>(fumo_setup_fiber_serdes_link_Q36(&chip.Hw()));
        const std::vector<uint32_t> writes = chip.WritesTo(0x24);
        // The empty check comes first and guards writes[0]. On Q38 the expression has to be false.
        EXPECT_EQ(type != fumo_Q38, !writes.empty() && writes[0] == 0x400u);
        if (!chip.Log().empty() && type != fumo_Q38) {
            // The log holds reads as well, so this write must come before any other access.
            EXPECT_EQ(0x24u, chip.Log()[0].Offset);
        }
    }
}

TEST_F(FumoQ36LinkTest, Q39ManageabilityModeAndPhyHang)
{
    struct MngCase {
        uint16_t Word15;
        bool Mode;
    };
    // Either of bits 13 and 14 is enough for true; 0x9FFF has all bits but those two.
    for (const MngCase &c : {MngCase{0x2000, true}, MngCase{0x4000, true}, MngCase{0x9FFF, false}}) {
        SCOPED_TRACE(OlviHexWord(c.Word15));
        FumoQ36Chip chip(fumo_Q39);
        // Size field 5 gives 2048 words, matching the chip's default, so word 15 is within bounds.
        // The set-up call also installs the NVM read hook.
        chip.Register(kEecd) = 0x400 | 5u << 11;
        ASSERT_EQ(FUMO_SUCCESS, fumo_init_nvm_params_Q36(&chip.Hw()));
        chip.Words()[15] = c.Word15;
        EXPECT_EQ(c.Mode, fumo_check_mng_mode_Q39(&chip.Hw()));
    }
    struct HangCase {
        uint16_t Reg21, Reg10;
        bool Hung;
    };
    // Register 10 counts by its low byte: 0x12FF reports a hang, 0x12FE misses by one bit. With
    // 0x7FFF in register 21 there is no hang, even though register 10 is all ones.
    for (const HangCase &c : {HangCase{0xFFFF, 0x12FF, true}, HangCase{0xFFFF, 0x12FE, false},
                              HangCase{0x7FFF, 0xFFFF, false}}) {
        SCOPED_TRACE(OlviHexWord(c.Reg21) + " " + OlviHexWord(c.Reg10));
        FumoQ36Chip chip(fumo_Q39);
        chip.Hw().phy.ops.read_reg = fumo_read_phy_reg_mdic;
        chip.Phy(21) = c.Reg21;
        chip.Phy(10) = c.Reg10;
        EXPECT_EQ(c.Hung, fumo_check_phy_Q39(&chip.Hw()));
    }
}

} // namespace
