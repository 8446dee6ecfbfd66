// Link of the server family: the SerDes/PCS set-up per link mode and flow
// control, the copper set-up's MAC side and SGMII PHY reset, the SerDes
// power controls, the PCS speed and duplex, the link check of PCS ports and
// the m88 copper/fiber media swap.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "debug_capture.h"
#include "fumo_api.h"
#include "fumo_q60_phy.h"
#include "fumo_q60_phy_fakes.h"
#include "kepdebugcategories.h"
#include "olvi_register_model.h"

namespace {

using namespace fumo_q60_test;

// Byte offsets into the register model. CTRL_EXT, the link mode values and the SDP3 bit are not
// defined here; they come from the shared fakes header, so a change there reaches these tests too.
constexpr uint32_t kCtrl = 0x0000;
constexpr uint32_t kStatus = 0x0008;
constexpr uint32_t kSerdesCtrl = 0x0024;
constexpr uint32_t kPhpm = 0x0E14;
constexpr uint32_t kPcsCfg = 0x4200;
constexpr uint32_t kPcsLctl = 0x4208;
constexpr uint32_t kPcsLstat = 0x420C;
constexpr uint32_t kPcsAnadv = 0x4218;

// NVM word 3 behind the NVM read operation, or a failing read.
uint16_t g_word3 = 0;
// Each test that installs Word3Read sets this itself, since the globals outlive a test and the
// set-up table and the NVM failure test want opposite values.
bool g_word3Fails = false;
// Failed calls count as well, because the counter goes up before the arguments are checked.
uint32_t g_nvmReads = 0;

// Accepts one request, a single word at offset 3. Anything else returns the NVM error, so a set-up
// that read another word would fail instead of working on a made-up value.
int32_t Word3Read(fumo_hw *, uint16_t offset, uint16_t words, uint16_t *data)
{
    g_nvmReads++;
    if (g_word3Fails || offset != 3 || words != 1) {
        return FUMO_ERR_NVM;
    }
    *data = g_word3;
    return FUMO_SUCCESS;
}

// Searches the write log rather than comparing register contents, so a write that stores the value
// already there is still found. The negative checks below depend on that.
bool Wrote(const OlviRegisterModel &model, uint32_t Offset)
{
    for (const auto &write : model.Writes()) {
        if (write.first == Offset) {
            return true;
        }
    }
    return false;
}

// The value of the first write to the register; 0xDEADBEEF when none.
uint32_t FirstWrite(const OlviRegisterModel &model, uint32_t Offset)
{
    for (const auto &write : model.Writes()) {
        if (write.first == Offset) {
            return write.second;
        }
    }
    // No expected CTRL value in these tests equals this marker, so a missing write shows up as a
    // plain mismatch in the comparison.
    return 0xDEADBEEF;
}

using FumoQ60LinkTest = Q60VirtualClockTest;

// Runs the set-up once per row from the same starting registers. The rows show what decides
// autoneg: SGMII negotiates although mac.autoneg is 0, KX forces the link although it is 1, and
// SerDes follows mac.autoneg, which bit 14 of NVM word 3 (0x4000) can overrule on Q61. Q60 and Q61
// also set bits 18 and 19 of CTRL, hence 0x000C1A41 instead of 0x00001A41.
TEST_F(FumoQ60LinkTest, TheSerdesSetUpConfiguresThePcsForEachLinkMode)
{
    struct Case {
        const char *Name;
        uint32_t MacType;
        uint32_t Mode;
        bool MacAutoneg;
        uint16_t Word3;
        uint32_t RequestedFc;
        uint32_t Ctrl;      // CTRL written (from 0)
        // Bit 16 marks autoneg. From 0x000500F3, SGMII ends at 0x0003004E with bit 16 set and bit
        // 18 cleared, while a forced link ends at 0x000400DE with bit 16 cleared and bit 18 set.
        // Bits 0 and 5 are set beforehand and must be gone in both.
        uint32_t PcsLctl;   // PCS_LCTL written (from 0x000500F3)
        // Pause is advertised in bits 7 and 8, and just when autoneg is used. Full and receive
        // pause give 0x60 | 0x180 = 0x1E0, transmit pause alone gives 0x60 | 0x100 = 0x160, and a
        // forced link keeps 0x60 whatever flow control was requested.
        uint32_t Anadv;     // advertisement after (from 0x00000060)
        uint32_t NvmReads;
    };
    // PCS_LCTL before: bits 0, 1, 4-7, 16 and 18 set.
    const Case cases[] = {
        {"KX on Q64", fumo_Q64, kKxMode, true, 0, FUMO_FC_FULL, 0x00001A41, 0x000400DE, 0x60, 0},
        {"KX on Q60 reads word 3", fumo_Q60, kKxMode, true, 0, FUMO_FC_FULL, 0x000C1A41, 0x000400DE, 0x60, 1},
        {"SGMII, full flow control", fumo_Q64, kSgmiiMode, false, 0, FUMO_FC_FULL, 0x00000040, 0x0003004E, 0x1E0, 0},
        {"SGMII, transmit pause", fumo_Q73, kSgmiiMode, false, 0, FUMO_FC_TX_PAUSE, 0x00000040, 0x0003004E, 0x160, 0},
        {"SGMII, receive pause", fumo_Q74, kSgmiiMode, false, 0, FUMO_FC_RX_PAUSE, 0x00000040, 0x0003004E, 0x1E0, 0},
        {"SGMII, no pause", fumo_Q64, kSgmiiMode, false, 0, FUMO_FC_NONE, 0x00000040, 0x0003004E, 0x60, 0},
        {"SerDes, autoneg", fumo_Q64, kSerdesMode, true, 0, FUMO_FC_TX_PAUSE, 0x00001A41, 0x0007004E, 0x160, 0},
        {"SerDes, forced", fumo_Q64, kSerdesMode, false, 0, FUMO_FC_FULL, 0x00001A41, 0x000400DE, 0x60, 0},
        {"SerDes on Q61, NVM allows autoneg", fumo_Q61, kSerdesMode, true, 0x0000, FUMO_FC_FULL, 0x000C1A41, 0x0007004E,
         0x1E0, 1},
        {"SerDes on Q61, NVM forbids autoneg", fumo_Q61, kSerdesMode, true, 0x4000, FUMO_FC_FULL, 0x000C1A41,
         0x000400DE, 0x60, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        OlviRegisterModel model;
        fumo_hw &hw = model.Hw();
        hw.mac.type = c.MacType;
        hw.mac.autoneg = c.MacAutoneg ? 1 : 0;
        // Media type and sgmii_active have to agree with the mode put in CTRL_EXT, because a
        // copper port without SGMII is left alone by the set-up, as the next test shows.
        hw.phy.media_type = c.Mode == kSgmiiMode ? FUMO_MEDIA_TYPE_COPPER : FUMO_MEDIA_TYPE_INTERNAL_SERDES;
        hw.dev_spec._Q60.sgmii_active = c.Mode == kSgmiiMode ? 1 : 0;
        hw.fc.requested_mode = c.RequestedFc;
        hw.nvm.ops.read = Word3Read;
        g_word3 = c.Word3;
        g_word3Fails = false;
        g_nvmReads = 0;
        // SDP3 starts set, which is the laser off. The set-up must clear it and leave the link
        // mode bits as they were, so CTRL_EXT ends up equal to the bare mode.
        model.Register(kCtrlExt) = c.Mode | kSdp3Data;
        model.Register(kPcsLctl) = 0x000500F3;
        model.Register(kPcsAnadv) = 0x00000060;
        DebugCapture debug(KEP_DEBUG_SHARED_CODE);
        ASSERT_EQ(FUMO_SUCCESS, fumo_setup_serdes_link_Q60(&hw));
        EXPECT_EQ(0x400u, model.Register(kSerdesCtrl));
        EXPECT_EQ(c.Mode, model.Register(kCtrlExt)) << "the laser on";
        // The flow control forced afterwards may change CTRL again.
        EXPECT_EQ(c.Ctrl, FirstWrite(model, kCtrl));
        EXPECT_EQ(c.PcsLctl, model.Register(kPcsLctl));
        EXPECT_EQ(c.Anadv, model.Register(kPcsAnadv));
        EXPECT_EQ(c.NvmReads, g_nvmReads);
        // The expected log text is derived from the expected register value, so the table needs no
        // extra column: 0x0007004E has bit 16 set and gives "Autoneg", 0x000400DE has it clear and
        // gives "Forced Link".
        const bool autoneg = (c.PcsLctl & 0x00010000) != 0;
        char line[96];
        std::snprintf(line, sizeof(line), "fumo_setup_serdes_link_Q60: Configuring %s:PCS_LCTL=0x%08X\n",
                      autoneg ? "Autoneg" : "Forced Link", c.PcsLctl);
        EXPECT_NE(std::string::npos, debug.Text().find(line)) << line;
    }
}

// CTRL_EXT says SerDes here, yet the port is copper and SGMII is not active, and those two fields
// win. The call succeeds without a single register write. Filling the model through Register()
// does not enter the write log, which is why the log can be expected to be empty.
TEST_F(FumoQ60LinkTest, TheSerdesSetUpLeavesACopperPortWithoutSgmiiAlone)
{
    OlviRegisterModel model;
    fumo_hw &hw = model.Hw();
    hw.mac.type = fumo_Q64;
    hw.phy.media_type = FUMO_MEDIA_TYPE_COPPER;
    model.Register(kCtrlExt) = kSerdesMode;
    EXPECT_EQ(FUMO_SUCCESS, fumo_setup_serdes_link_Q60(&hw));
    EXPECT_TRUE(model.Writes().empty());
}

// Both modes need word 3 on Q60, so a failed read has to end the set-up with the NVM error before
// CTRL or PCS_LCTL is written. A half-configured link would be the result of reading the word
// later. The checks cover these two registers and make no promise about others.
TEST_F(FumoQ60LinkTest, AnUnreadableNvmWordFailsTheSerdesSetUpOfQ60BeforeTheLinkIsTouched)
{
    const uint32_t modes[] = {kKxMode, kSerdesMode};
    for (uint32_t mode : modes) {
        SCOPED_TRACE(OlviHex(mode));
        OlviRegisterModel model;
        fumo_hw &hw = model.Hw();
        hw.mac.type = fumo_Q60;
        hw.mac.autoneg = 1;
        hw.phy.media_type = FUMO_MEDIA_TYPE_INTERNAL_SERDES;
        hw.nvm.ops.read = Word3Read;
        g_word3Fails = true;
        model.Register(kCtrlExt) = mode;
        model.Register(kPcsLctl) = 0x11;
        DebugCapture debug(KEP_DEBUG_SHARED_CODE);
        EXPECT_EQ(FUMO_ERR_NVM, fumo_setup_serdes_link_Q60(&hw));
        EXPECT_NE(std::string::npos, debug.Text().find("fumo_setup_serdes_link_Q60: NVM Read Error\n"));
        EXPECT_FALSE(Wrote(model, kCtrl));
        EXPECT_FALSE(Wrote(model, kPcsLctl));
        EXPECT_EQ(0x11u, model.Register(kPcsLctl));
    }
}

// The PHY type is unknown on purpose, so FUMO_ERR_PHY is the expected result and shows that the
// MAC part ran through to the PHY-specific step. CTRL goes from 0x1808 to 0x0048: bits 11 and 12
// are cleared, bit 6 is set and bit 3 survives. On some MAC types PHPM also loses bit 5, 0x27
// becoming 0x07.
TEST_F(FumoQ60LinkTest, TheCopperSetUpClearsTheForcedSpeedAndLinkDisconnectOfItsMacTypes)
{
    struct Case {
        const char *Name;
        uint32_t MacType;
        bool ClearsPhpmBit5;
    };
    const Case cases[] = {
        {"Q60", fumo_Q60, false}, {"Q61", fumo_Q61, false}, {"Q64", fumo_Q64, true},
        {"Q73", fumo_Q73, true},  {"Q74", fumo_Q74, false}, {"Q70", fumo_Q70, true},
        {"Q70 without flash", fumo_Q70_flashless, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        OlviRegisterModel model;
        fumo_hw &hw = model.Hw();
        hw.mac.type = c.MacType;
        hw.phy.media_type = FUMO_MEDIA_TYPE_COPPER;
        hw.phy.type = 0;  // no PHY of the table: the PHY-specific step refuses
        model.Register(kCtrl) = 0x00001800 | 0x00000008;
        model.Register(kPhpm) = 0x00000027;
        EXPECT_EQ(FUMO_ERR_PHY, fumo_setup_copper_link_Q60(&hw));
        EXPECT_EQ(0x00000048u, model.Register(kCtrl));
        EXPECT_EQ(c.ClearsPhpmBit5 ? 0x07u : 0x27u, model.Register(kPhpm));
        // Comparing the value alone would miss a needless write of 0x27, so MAC types that do not
        // clear the bit must not write PHPM at all.
        EXPECT_EQ(c.ClearsPhpmBit5, Wrote(model, kPhpm));
        EXPECT_FALSE(Wrote(model, kPcsLctl)) << "no PCS on a plain copper port";
    }
}

// FUMO_ERR_PHY comes from the unknown PHY type and means the set-up got past the reset; -9 means
// the failed reset ended it there and its status was handed back unchanged.
TEST_F(FumoQ60LinkTest, AnSgmiiPhyIsResetAfterItSettlesUnlessPhyResetIsDisabled)
{
    struct Case {
        const char *Name;
        bool ResetDisabled;
        int32_t ResetStatus;
        int32_t Expected;
        uint32_t Resets;
        bool Logged;
    };
    const Case cases[] = {
        {"reset", false, FUMO_SUCCESS, FUMO_ERR_PHY, 1, false},
        {"reset fails", false, -9, -9, 1, true},
        {"reset disabled", true, FUMO_SUCCESS, FUMO_ERR_PHY, 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        OlviRegisterModel model;
        fumo_hw &hw = model.Hw();
        // The fake PHY is one global object. Two rows in a row expect exactly one reset, which
        // holds because installing it starts the count afresh, so ResetStatus must be set after
        // this call.
        InstallFakePhy(hw);
        g_fakePhy.ResetStatus = c.ResetStatus;
        hw.mac.type = fumo_Q64;
        hw.phy.media_type = FUMO_MEDIA_TYPE_COPPER;
        hw.phy.type = 0;
        hw.phy.reset_disable = c.ResetDisabled ? 1 : 0;
        hw.dev_spec._Q60.sgmii_active = 1;
        model.Register(kCtrlExt) = kSgmiiMode;
        DebugCapture debug(KEP_DEBUG_SHARED_CODE);
        const uint64_t start = SimClockNow();
        EXPECT_EQ(c.Expected, fumo_setup_copper_link_Q60(&hw));
        EXPECT_EQ(c.Resets, g_fakePhy.Resets);
        // The simulated clock counts nanoseconds, so dividing by 1000000 gives whole milliseconds.
        // The 300 ms settling time belongs to the reset: with the reset disabled the wait is
        // skipped as well.
        EXPECT_EQ(c.Resets != 0 ? 300u : 0u, (SimClockNow() - start) / 1000000u);
        EXPECT_EQ(c.Logged, debug.Text().find("fumo_setup_copper_link_Q60: Error resetting the PHY.\n") !=
                                std::string::npos);
        // PCS_LCTL must be written even in the row where the reset fails, which pins the order:
        // PCS first, PHY reset second.
        EXPECT_TRUE(Wrote(model, kPcsLctl)) << "the SGMII PCS is set up first";
    }
}

// A port counts as a PCS port when its media is internal SerDes or SGMII is active. On such a port
// power-up sets bit 3 of the PCS configuration (0x01 to 0x09) and clears SDP3 to turn the laser
// on, and shutdown undoes both. Each takes 1 ms. Plain copper and fiber ports see no change and no
// delay.
TEST_F(FumoQ60LinkTest, TheSerdesPowersUpAndDownOnlyOnPcsPorts)
{
    struct Case {
        const char *Name;
        uint32_t Media;
        bool Sgmii;
        bool Acts;
    };
    const Case cases[] = {
        {"SerDes", FUMO_MEDIA_TYPE_INTERNAL_SERDES, false, true},
        {"SGMII copper", FUMO_MEDIA_TYPE_COPPER, true, true},
        {"copper", FUMO_MEDIA_TYPE_COPPER, false, false},
        {"fiber", FUMO_MEDIA_TYPE_FIBER, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        OlviRegisterModel model;
        fumo_hw &hw = model.Hw();
        hw.mac.type = fumo_Q64;
        hw.phy.media_type = c.Media;
        hw.dev_spec._Q60.sgmii_active = c.Sgmii ? 1 : 0;
        model.Register(kPcsCfg) = 0x00000001;
        model.Register(kCtrlExt) = kSerdesMode | kSdp3Data;
        uint64_t start = SimClockNow();
        fumo_power_up_serdes_link_Q60(&hw);
        EXPECT_EQ(c.Acts ? 0x09u : 0x01u, model.Register(kPcsCfg));
        // The conditional operator binds more loosely than |, so the second branch is the whole of
        // kSerdesMode | kSdp3Data: a port that is not acted on keeps its laser bit.
        EXPECT_EQ(c.Acts ? kSerdesMode : kSerdesMode | kSdp3Data, model.Register(kCtrlExt));
        EXPECT_EQ(c.Acts ? 1u : 0u, (SimClockNow() - start) / 1000000u);
        // The clock is read again so that the shutdown is timed apart from the power-up.
        start = SimClockNow();
        fumo_shutdown_serdes_link_Q60(&hw);
        // These two expectations need no condition. A PCS port has been brought back to its
        // starting values and another port never left them; the elapsed time below tells the two
        // apart.
        EXPECT_EQ(0x01u, model.Register(kPcsCfg));
        EXPECT_EQ(kSerdesMode | kSdp3Data, model.Register(kCtrlExt)) << "the laser off";
        EXPECT_EQ(c.Acts ? 1u : 0u, (SimClockNow() - start) / 1000000u);
    }
}

// In PCS_LSTAT bit 0 is link, bit 1 is 100 Mb/s, bit 2 is 1000 Mb/s and bit 3 is full duplex. 0x0D
// is thus link, 1000, full, and 0x09 has neither speed bit and means 10 full. Without bit 0 the
// other bits do not count: 0x0E gives speed 0 and duplex 0.
TEST_F(FumoQ60LinkTest, ThePcsReportsSpeedDuplexAndSerdesLink)
{
    struct Case {
        const char *Name;
        uint32_t MacType;
        uint32_t Lstat;
        // Looked at for Q74 alone. Bit 12 (0x1000) raises the result to 2500 and full duplex,
        // although bit 3 of PCS_LSTAT is clear in that row. With 0x2000 instead, the 1000 half
        // from the PCS stands.
        uint32_t Status;
        uint16_t Speed;
        uint16_t Duplex;
        bool Link;
        bool Logs2500;
    };
    const Case cases[] = {
        {"no link", fumo_Q64, 0x0000000E, 0, 0, 0, false, false},
        {"1000 full", fumo_Q64, 0x0000000D, 0, FUMO_SPEED_1000, FUMO_FULL_DUPLEX, true, false},
        {"100 half", fumo_Q61, 0x00000003, 0, FUMO_SPEED_100, FUMO_HALF_DUPLEX, true, false},
        {"10 full", fumo_Q73, 0x00000009, 0, FUMO_SPEED_10, FUMO_FULL_DUPLEX, true, false},
        {"1000 wins over 100", fumo_Q64, 0x00000007, 0, FUMO_SPEED_1000, FUMO_HALF_DUPLEX, true, false},
        {"Q74 at 2.5 Gb/s", fumo_Q74, 0x00000005, 0x00001000, FUMO_SPEED_2500, FUMO_FULL_DUPLEX, true, true},
        {"Q74 at 1 Gb/s", fumo_Q74, 0x00000005, 0x00002000, FUMO_SPEED_1000, FUMO_HALF_DUPLEX, true, false},
        {"Q73 ignores the status speed", fumo_Q73, 0x00000005, 0x00001000, FUMO_SPEED_1000, FUMO_HALF_DUPLEX, true, false},
        {"Q74 without link", fumo_Q74, 0x00000000, 0x00001000, 0, 0, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        OlviRegisterModel model;
        fumo_hw &hw = model.Hw();
        hw.mac.type = c.MacType;
        // Starts as the opposite of the expected link state, so the check below passes just when
        // the call really updates the field.
        hw.mac.serdes_has_link = c.Link ? 0 : 1;
        model.Register(kPcsLstat) = c.Lstat;
        model.Register(kStatus) = c.Status;
        // 0xFFFF is no valid answer, so the zeros expected without a link prove that both outputs
        // are written in that case too.
        uint16_t speed = 0xFFFF;
        uint16_t duplex = 0xFFFF;
        DebugCapture debug(KEP_DEBUG_SHARED_CODE);
        EXPECT_EQ(FUMO_SUCCESS, fumo_get_pcs_speed_and_duplex_Q60(&hw, &speed, &duplex));
        EXPECT_EQ(c.Speed, speed);
        EXPECT_EQ(c.Duplex, duplex);
        EXPECT_EQ(c.Link, hw.mac.serdes_has_link != 0);
        const std::string text = debug.Text();
        EXPECT_EQ(c.Logs2500, text.find("fumo_get_pcs_speed_and_duplex_Q60: 2500 Mbs, ") != std::string::npos);
        EXPECT_EQ(c.Logs2500, text.find("fumo_get_pcs_speed_and_duplex_Q60: Full Duplex\n") != std::string::npos);
        // The same answer through the link-up information of a PCS port.
        hw.phy.media_type = FUMO_MEDIA_TYPE_INTERNAL_SERDES;
        // The outputs are spoiled again, otherwise the values left by the first call would satisfy
        // the second round of checks.
        speed = 0xFFFF;
        duplex = 0xFFFF;
        EXPECT_EQ(FUMO_SUCCESS, fumo_get_link_up_info_Q60(&hw, &speed, &duplex));
        EXPECT_EQ(c.Speed, speed);
        EXPECT_EQ(c.Duplex, duplex);
    }
}

// get_link_status is a request to look again. It must drop to 0 once the PCS has link and go back
// to 1 when the link is lost.
TEST_F(FumoQ60LinkTest, ThePcsLinkCheckAsksForTheLinkAgainUntilThePcsHasIt)
{
    const bool links[] = {true, false};
    for (bool link : links) {
        SCOPED_TRACE(link);
        OlviRegisterModel model;
        fumo_hw &hw = model.Hw();
        hw.mac.type = fumo_Q64;
        hw.phy.media_type = FUMO_MEDIA_TYPE_INTERNAL_SERDES;
        // Preset to the opposite of the result expected below. With no link it starts at 0, and
        // PCS_LSTAT must still be read, so the PCS check does not depend on the request being
        // pending.
        hw.mac.get_link_status = link ? 1 : 0;
        model.Register(kPcsLstat) = link ? 0x0000000D : 0;
        DebugCapture debug(KEP_DEBUG_SHARED_CODE);
        // The status is kept rather than expected to be success, since configuring flow control
        // after link-up may fail on this bare model. What must hold is that an error status and
        // the log line appear together.
        const int32_t status = fumo_check_for_link_Q60(&hw);
        EXPECT_EQ(link, hw.mac.serdes_has_link != 0);
        EXPECT_EQ(link ? 0 : 1, hw.mac.get_link_status);
        // A flow-control failure is logged and returned.
        EXPECT_EQ(status != FUMO_SUCCESS,
                  debug.Text().find("fumo_check_for_link_Q60: Error configuring flow control\n") != std::string::npos);
        EXPECT_TRUE(std::find(model.Reads().begin(), model.Reads().end(), kPcsLstat) != model.Reads().end());
    }
}

// ---- Media swap ------------------------------------------------------------------------

TEST_F(FumoQ60LinkTest, TheMediaSwapCheckFollowsTheMediumThatHasLink)
{
    // Fiber is judged first. With fiber link the port becomes 2, the PHY stays on page 1 and no
    // link check follows. Otherwise the page goes back to 0 and the ordinary link check runs, with
    // the port set to 1 if copper has link and left alone if neither has. media_changed is set
    // just when the port number differs from before, so 0, no medium chosen yet, also counts as a
    // change.
    struct Case {
        const char *Name;
        bool Copper;
        bool Fiber;
        uint8_t PortBefore;
        uint8_t PortAfter;
        bool Changed;
        uint16_t PageAfter;
        bool LinkChecked;
    };
    const Case cases[] = {
        {"fiber comes up", false, true, 1, 2, true, 1, false},
        {"fiber stays up", false, true, 2, 2, false, 1, false},
        {"fiber wins over copper", true, true, 1, 2, true, 1, false},
        {"copper comes up", true, false, 2, 1, true, 0, true},
        {"copper at first check", true, false, 0, 1, true, 0, true},
        {"copper stays up", true, false, 1, 1, false, 0, true},
        {"no link", false, false, 2, 2, false, 0, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        OlviRegisterModel model;
        fumo_hw &hw = model.Hw();
        InstallFakePhy(hw);
        hw.mac.type = fumo_Q64;
        hw.phy.media_type = FUMO_MEDIA_TYPE_INTERNAL_SERDES;  // the link check reads the PCS
        hw.dev_spec._Q60.media_port = c.PortBefore;
        hw.dev_spec._Q60.media_changed = 0;
        // Page 3 is neither of the pages expected at the end, so the check of the page cannot pass
        // by chance.
        g_fakePhy.Page = 3;
        // The two status values differ in bit 2, the link bit of the standard PHY status register:
        // 0x796D has it and 0x7969 does not.
        g_fakePhy.At(0, 1) = c.Copper ? 0x796D : 0x7969;
        g_fakePhy.At(1, 1) = c.Fiber ? 0x796D : 0x7969;
        (void)fumo_check_for_link_media_swap(&hw);
        EXPECT_EQ(c.PortAfter, hw.dev_spec._Q60.media_port);
        EXPECT_EQ(c.Changed, hw.dev_spec._Q60.media_changed != 0);
        EXPECT_EQ(c.PageAfter, g_fakePhy.Page);
        // With internal SerDes media the link check reads PCS_LSTAT, so that read in the log is
        // the sign that the check ran.
        const bool checked = std::find(model.Reads().begin(), model.Reads().end(), kPcsLstat) != model.Reads().end();
        EXPECT_EQ(c.LinkChecked, checked);
        // Copper status on page 0 first, fiber status on page 1 next.
        ASSERT_GE(g_fakePhy.Log.size(), 4u);
        // Entries 0 and 2 of the log are the page selections, so the status reads are entries 1
        // and 3. The size assertion above keeps the indexing in range.
        EXPECT_EQ('r', g_fakePhy.Log[1].Kind);
        EXPECT_EQ(0u, g_fakePhy.Log[1].Page);
        EXPECT_EQ(1u, g_fakePhy.Log[1].Register);
        EXPECT_EQ('r', g_fakePhy.Log[3].Kind);
        EXPECT_EQ(1u, g_fakePhy.Log[3].Page);
        EXPECT_EQ(1u, g_fakePhy.Log[3].Register);
    }
}

// Whichever access fails, its status comes back as it is and neither the port, the change flag nor
// the link check is touched.
TEST_F(FumoQ60LinkTest, AFailingPhyAccessEndsTheMediaSwapCheckWithItsStatus)
{
    struct Case {
        const char *Name;
        // Counts PHY writes from 0, where write 0 selects the copper page and write 1 the fiber
        // page. The value -1 turns this failure, or the one by register, off.
        int64_t FailAtWrite;
        int64_t FailRegister;
    };
    const Case cases[] = {
        {"copper page", 0, -1},
        {"fiber page", 1, -1},
        {"status read", -1, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        OlviRegisterModel model;
        fumo_hw &hw = model.Hw();
        InstallFakePhy(hw);
        hw.mac.type = fumo_Q64;
        hw.phy.media_type = FUMO_MEDIA_TYPE_INTERNAL_SERDES;
        hw.dev_spec._Q60.media_port = 1;
        g_fakePhy.FailAtWrite = c.FailAtWrite;
        g_fakePhy.FailRegister = c.FailRegister;
        g_fakePhy.FailStatus = -7;
        // Gives fiber a link, so a check that ignored the error would move the port to 2 and fail
        // the expectation below.
        g_fakePhy.At(1, 1) = 0x0004;
        EXPECT_EQ(-7, fumo_check_for_link_media_swap(&hw));
        EXPECT_EQ(1, hw.dev_spec._Q60.media_port);
        EXPECT_EQ(0, hw.dev_spec._Q60.media_changed);
        EXPECT_TRUE(model.Reads().empty()) << "no link check";
    }
}

} // namespace
