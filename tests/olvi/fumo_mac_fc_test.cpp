// Flow control of the generic MAC on the register model: the NVM default,
// the link set-up that programs it, the transmit configuration word, the
// forced MAC bits and the resolution against the partner after link-up.
#include <gtest/gtest.h>

#include <string>

#include "debug_capture.h"
#include "fumo_api.h"
#include "fumo_generic.h"
#include "fumo_mac.h"
#include "fumo_mac_fakes.h"
#include "kepdebugcategories.h"
#include "olvi_register_model.h"

namespace {

constexpr uint32_t kCtrlFcBits = 0x18000000;

class FumoMacFcTest : public ::testing::Test {
protected:
    // The order matters: the two init calls fill the generic operation tables, and only then are
    // the saved read pointers put back, so whatever the init calls left in those two slots does
    // not decide where the tests read from.
    void SetUp() override
    {
        hw().mac.type = fumo_Q61;
        fumo_init_mac_ops_generic(&hw());
        fumo_init_phy_ops_generic(&hw());
        FumoMacFakes::Current() = &fakes_;
        hw().nvm.ops.read = saved_nvm_read_;
        hw().phy.ops.read_reg = saved_phy_read_;
    }
    fumo_hw &hw() { return model_.Hw(); }

    OlviRegisterModel model_;
    FumoMacFakes fakes_{model_.Hw()};
    // Members are initialised in declaration order, so this copies the pointer as it stands after
    // fakes_ has been built on the same fumo_hw. Moved above fakes_, it would save the earlier
    // pointer and SetUp would restore that one.
    decltype(fumo_nvm_ops::read) saved_nvm_read_ = model_.Hw().nvm.ops.read;
    decltype(fumo_phy_ops::read_reg) saved_phy_read_ = model_.Hw().phy.ops.read_reg;
};

TEST_F(FumoMacFcTest, DefaultFromTheNvmControlWord)
{
    // Word is the NVM word the function must read, Value what the fake returns for it, and Mode
    // the result. On fumo_Q73 the word moves with the port by 0, 0x80, 0xC0 or 0x100 from 0x0F, so
    // port 1 reads 0x8F; on fumo_Q61 port 2 still reads 0x0F.
    struct Case {
        uint32_t MacType;
        uint16_t Func;
        uint16_t Word;
        uint16_t Value;
        uint32_t Mode;
    };
    // Two bits of the word decide: neither gives none, 0x2000 alone gives transmit pause, and both
    // 0x1000 and 0x3000 give full, so 0x2000 only means transmit pause while 0x1000 is clear.
    const Case cases[] = {
        {fumo_Q61, 0, 0x0F, 0x0000, FUMO_FC_NONE},  {fumo_Q61, 0, 0x0F, 0x2000, FUMO_FC_TX_PAUSE},
        {fumo_Q61, 0, 0x0F, 0x1000, FUMO_FC_FULL},  {fumo_Q61, 0, 0x0F, 0x3000, FUMO_FC_FULL},
        {fumo_Q61, 2, 0x0F, 0x0000, FUMO_FC_NONE},  {fumo_Q73, 0, 0x0F, 0x0000, FUMO_FC_NONE},
        {fumo_Q73, 1, 0x8F, 0x2000, FUMO_FC_TX_PAUSE}, {fumo_Q73, 2, 0xCF, 0x0000, FUMO_FC_NONE},
        {fumo_Q73, 3, 0x10F, 0x0000, FUMO_FC_NONE},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE("type " + std::to_string(c.MacType) + " port " + std::to_string(c.Func));
        fakes_.NvmWords.clear();
        // Emptied for each row, so that the comparison with a one-element vector proves a single
        // read of the right word.
        fakes_.NvmReads.clear();
        fakes_.NvmWords[c.Word] = c.Value;
        hw().mac.type = c.MacType;
        hw().bus.func = c.Func;
        hw().fc.requested_mode = FUMO_FC_DEFAULT;
        EXPECT_EQ(FUMO_SUCCESS, fumo_set_default_fc_generic(&hw()));
        EXPECT_EQ(c.Mode, hw().fc.requested_mode);
        EXPECT_EQ(std::vector<uint16_t>{c.Word}, fakes_.NvmReads);
    }
    // bus.func is still 3 from the last row, but with the type back at fumo_Q61 the function reads
    // 0x0F again, the word that now fails.
    fakes_.NvmFailing = {0x0F};
    hw().mac.type = fumo_Q61;
    // Starts from none so that the change shows: the error is returned, yet requested_mode ends up
    // as full.
    hw().fc.requested_mode = FUMO_FC_NONE;
    EXPECT_EQ(FUMO_ERR_NVM, fumo_set_default_fc_generic(&hw()));
    EXPECT_EQ(FUMO_FC_FULL, hw().fc.requested_mode);
}

TEST_F(FumoMacFcTest, CommitWritesTheTransmitConfigurationOfTheModeAndKeepsIt)
{
    // 0x80000020 is common to the four words; transmit pause adds 0x100, receive pause and full
    // both add 0x180. Receive-only therefore advertises the same as full, and it is the resolution
    // after link-up that narrows it down.
    const uint32_t words[] = {0x80000020, 0x800001A0, 0x80000120, 0x800001A0};
    for (uint32_t mode = FUMO_FC_NONE; mode <= FUMO_FC_FULL; mode++) {
        SCOPED_TRACE(mode);
        hw().fc.current_mode = mode;
        EXPECT_EQ(FUMO_SUCCESS, fumo_commit_fc_settings_generic(&hw()));
        EXPECT_EQ(words[mode], model_.Register(kTestTxcw));
        EXPECT_EQ(words[mode], hw().mac.txcw);
    }
    DebugCapture debug(KEP_DEBUG_SHARED_CODE);
    // Clears the writes of the loop above, so the empty log below speaks for the rejected call
    // alone.
    model_.ClearLog();
    // FUMO_FC_DEFAULT is a valid request but not a valid current mode: it has to be replaced by a
    // real mode before the commit.
    hw().fc.current_mode = FUMO_FC_DEFAULT;
    EXPECT_EQ(FUMO_ERR_CONFIG, fumo_commit_fc_settings_generic(&hw()));
    EXPECT_TRUE(model_.Writes().empty());
    EXPECT_NE(std::string::npos, debug.Text().find("fumo_commit_fc_settings_generic: Flow control param set incorrectly\n"));
}

TEST_F(FumoMacFcTest, ForceSetsTheControlFlowBitsOfTheMode)
{
    const uint32_t bits[] = {0x00000000, 0x08000000, 0x10000000, 0x18000000};
    for (uint32_t mode = FUMO_FC_NONE; mode <= FUMO_FC_FULL; mode++) {
        SCOPED_TRACE(mode);
        // The value 0x41 stands for unrelated control bits that must survive. For none the two
        // flow control bits start out set, so the function has to clear them; for the other modes
        // they start clear. Receive pause thus ends at 0x08000041.
        model_.Register(kTestCtrl) = 0x00000041 | (mode == FUMO_FC_NONE ? kCtrlFcBits : 0);
        hw().fc.current_mode = mode;
        EXPECT_EQ(FUMO_SUCCESS, fumo_force_mac_fc_generic(&hw()));
        EXPECT_EQ(0x00000041u | bits[mode], model_.Register(kTestCtrl));
    }
    DebugCapture debug(KEP_DEBUG_SHARED_CODE);
    // A mode beyond full is logged first and then refused.
    hw().fc.current_mode = 7;
    // Both bits are set beforehand, so a function that cleared them before refusing the mode would
    // be caught.
    model_.Register(kTestCtrl) = kCtrlFcBits;
    EXPECT_EQ(FUMO_ERR_CONFIG, fumo_force_mac_fc_generic(&hw()));
    EXPECT_EQ(kCtrlFcBits, model_.Register(kTestCtrl));
    const std::string text = debug.Text();
    EXPECT_NE(std::string::npos, text.find("fumo_force_mac_fc_generic: hw->fc.current_mode = 7\n"));
    EXPECT_NE(std::string::npos, text.find("fumo_force_mac_fc_generic: Flow control param set incorrectly\n"));
}

TEST_F(FumoMacFcTest, WatermarksOnlyWithTransmitPause)
{
    hw().fc.low_water = 0x1000;
    hw().fc.high_water = 0x2000;
    // With transmit pause in the mode the low mark goes to 0x2160 and the high mark to 0x2168, and
    // send_xon adds the top bit to the low one: 0x1000 becomes 0x80001000. Without it both
    // registers get zero even though send_xon is 1. The zero rows come last, so the function must
    // overwrite the earlier marks to pass.
    const struct {
        uint32_t Mode;
        uint8_t Xon;
        uint32_t Low;
        uint32_t High;
    } cases[] = {{FUMO_FC_FULL, 1, 0x80001000, 0x2000}, {FUMO_FC_TX_PAUSE, 0, 0x1000, 0x2000},
                 {FUMO_FC_RX_PAUSE, 1, 0, 0}, {FUMO_FC_NONE, 1, 0, 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Mode);
        hw().fc.current_mode = c.Mode;
        hw().fc.send_xon = c.Xon;
        EXPECT_EQ(FUMO_SUCCESS, fumo_set_fc_watermarks_generic(&hw()));
        EXPECT_EQ(c.Low, model_.Register(0x2160));
        EXPECT_EQ(c.High, model_.Register(0x2168));
    }
}

// Counts calls of the stubbed interface set-up. It lives outside the tests because the stubs are
// lambdas without captures; a test that uses it resets it first.
int g_interface_setups = 0;

// Follows one request through the whole set-up: the default is looked up in NVM word 0x0F, 0x2000
// there means transmit pause, that becomes current_mode 2, the interface is set up once, and then
// the pause registers and watermarks are written.
TEST_F(FumoMacFcTest, SetupLinkProgramsTheFlowControlRegisters)
{
    DebugCapture debug(KEP_DEBUG_SHARED_CODE);
    g_interface_setups = 0;
    hw().mac.ops.setup_physical_interface = [](fumo_hw *) -> int32_t {
        g_interface_setups++;
        return FUMO_SUCCESS;
    };
    fakes_.NvmWords[0x0F] = 0x2000;
    hw().fc.requested_mode = FUMO_FC_DEFAULT;
    hw().fc.pause_time = 0x0680;
    hw().fc.high_water = 0x5000;
    EXPECT_EQ(FUMO_SUCCESS, fumo_setup_link_generic(&hw()));
    EXPECT_EQ(FUMO_FC_TX_PAUSE, hw().fc.current_mode);
    EXPECT_EQ(1, g_interface_setups);
    // 0x8808 is the EtherType of MAC control frames in IEEE 802.3. The next two registers hold the
    // standard's multicast destination for pause frames with the first octet in the lowest byte:
    // four octets in 0x0028, the last two in 0x002C.
    EXPECT_EQ(0x8808u, model_.Register(0x0030));
    EXPECT_EQ(0x0100u, model_.Register(0x002C));
    EXPECT_EQ(0x00C28001u, model_.Register(0x0028));
    EXPECT_EQ(0x0680u, model_.Register(0x0170));
    // The high mark arrives here only because the resolved mode includes transmit pause.
    EXPECT_EQ(0x5000u, model_.Register(0x2168));
    const std::string text = debug.Text();
    EXPECT_NE(std::string::npos, text.find("fumo_setup_link_generic: After fix-ups FlowControl is now = 2\n"));
    EXPECT_NE(std::string::npos,
              text.find("fumo_setup_link_generic: Initializing the Flow Control address, type and timer regs\n"));
}

TEST_F(FumoMacFcTest, SetupLinkOnTheTwoPointFiveGigabitMacTakesFullWithoutTheNvm)
{
    hw().mac.type = fumo_Q71;
    hw().fc.requested_mode = FUMO_FC_DEFAULT;
    EXPECT_EQ(FUMO_SUCCESS, fumo_setup_link_generic(&hw()));
    EXPECT_EQ(FUMO_FC_FULL, hw().fc.requested_mode);
    EXPECT_EQ(FUMO_FC_FULL, hw().fc.current_mode);
    // No NVM word was read, so full is a fixed default for this MAC type and not something decoded
    // from a word.
    EXPECT_TRUE(fakes_.NvmReads.empty());
}

// Walks through three exits in the order the set-up reaches them: blocked reset, NVM default,
// interface. Each stage relies on what the one before left in requested_mode or sets it anew.
TEST_F(FumoMacFcTest, SetupLinkStopsEarlyOnABlockedResetOrAFailure)
{
    // Firmware blocks PHY resets: nothing is touched.
    hw().phy.ops.check_reset_block = [](fumo_hw *) -> int32_t { return FUMO_BLK_PHY_RESET; };
    hw().fc.requested_mode = FUMO_FC_DEFAULT;
    // A blocked reset counts as success, not as an error. The default is not even looked up, so
    // requested_mode stays FUMO_FC_DEFAULT, which the next stage needs to get to the NVM read.
    EXPECT_EQ(FUMO_SUCCESS, fumo_setup_link_generic(&hw()));
    EXPECT_TRUE(model_.Writes().empty());
    EXPECT_EQ(FUMO_FC_DEFAULT, hw().fc.requested_mode);

    // An NVM failure is returned before the interface set-up.
    fumo_init_phy_ops_generic(&hw());
    fakes_.NvmFailing = {0x0F};
    g_interface_setups = 0;
    hw().mac.ops.setup_physical_interface = [](fumo_hw *) -> int32_t {
        g_interface_setups++;
        // Differs from the NVM error on purpose of the checks below: the returned code tells which
        // step ended the set-up.
        return FUMO_ERR_PHY;
    };
    EXPECT_EQ(FUMO_ERR_NVM, fumo_setup_link_generic(&hw()));
    EXPECT_EQ(0, g_interface_setups);

    // An interface failure is returned before the flow-control registers.
    fakes_.NvmFailing.clear();
    // An explicit mode keeps the set-up away from the NVM default, so the interface stub is the
    // next step that can fail.
    hw().fc.requested_mode = FUMO_FC_RX_PAUSE;
    EXPECT_EQ(FUMO_ERR_PHY, fumo_setup_link_generic(&hw()));
    EXPECT_EQ(1, g_interface_setups);
    EXPECT_TRUE(WritesTo(model_.Writes(), 0x0030).empty());
}

// Copper autonegotiation results: local and partner advertisement bits 10
// (pause) and 11 (asymmetric), the requested mode, and the mode resolved.
TEST_F(FumoMacFcTest, CopperResolutionAgainstThePartner)
{
    struct Case {
        uint16_t Local;
        uint16_t Partner;
        uint32_t Requested;
        uint32_t Resolved;
        const char *Message;
    };
    // If both sides have bit 10, the requested mode decides between full and receive only, as both
    // advertise 0x0C00. Local 0x0800 against 0x0C00 gives transmit only, and 0x0C00 against 0x0800
    // receive only. The other pairings give none, such as 0x0400 against 0x0800, where the local
    // side lacks bit 11.
    const Case cases[] = {
        {0x0C00, 0x0C00, FUMO_FC_FULL, FUMO_FC_FULL, "Flow Control = FULL.\n"},
        {0x0400, 0x0400, FUMO_FC_FULL, FUMO_FC_FULL, "Flow Control = FULL.\n"},
        {0x0C00, 0x0400, FUMO_FC_RX_PAUSE, FUMO_FC_RX_PAUSE, "Flow Control = Rx PAUSE frames only.\n"},
        {0x0800, 0x0C00, FUMO_FC_TX_PAUSE, FUMO_FC_TX_PAUSE, "Flow Control = Tx PAUSE frames only.\n"},
        {0x0C00, 0x0800, FUMO_FC_FULL, FUMO_FC_RX_PAUSE, "Flow Control = Rx PAUSE frames only.\n"},
        {0x0800, 0x0800, FUMO_FC_FULL, FUMO_FC_NONE, "Flow Control = NONE.\n"},
        {0x0400, 0x0800, FUMO_FC_FULL, FUMO_FC_NONE, "Flow Control = NONE.\n"},
        {0x0000, 0x0C00, FUMO_FC_FULL, FUMO_FC_NONE, "Flow Control = NONE.\n"},
    };
    hw().phy.media_type = FUMO_MEDIA_TYPE_COPPER;
    hw().mac.autoneg = 1;
    // The real copper function is installed, so the duplex that the resolution sees is decoded
    // from the status register seeded below.
    hw().mac.ops.get_link_up_info = fumo_get_speed_and_duplex_copper_generic;
    model_.Register(kTestStatus) = 0x00000083;  // 1000 Mb/s, full duplex
    // Bit 5 of PHY register 1 reports completed autonegotiation; without it the resolution stops
    // before registers 4 and 5.
    fakes_.PhyRegisters[1] = 0x0020;
    for (const Case &c : cases) {
        SCOPED_TRACE(OlviHex(c.Local) + " / " + OlviHex(c.Partner));
        DebugCapture debug(KEP_DEBUG_SHARED_CODE);
        fakes_.PhyRegisters[4] = c.Local;
        fakes_.PhyRegisters[5] = c.Partner;
        hw().fc.requested_mode = c.Requested;
        // Copper forces the MAC bits from current_mode before it resolves, so this must be a valid
        // mode. With full resolved to none, the first forcing sets 0x18000000 and the second,
        // after the resolution, clears it again.
        hw().fc.current_mode = c.Requested;
        model_.Register(kTestCtrl) = 0;
        EXPECT_EQ(FUMO_SUCCESS, fumo_config_fc_after_link_up_generic(&hw()));
        EXPECT_EQ(c.Resolved, hw().fc.current_mode);
        const uint32_t bits[] = {0x00000000, 0x08000000, 0x10000000, 0x18000000};
        EXPECT_EQ(bits[c.Resolved], model_.Register(kTestCtrl));
        EXPECT_NE(std::string::npos,
                  debug.Text().find(std::string("fumo_config_fc_after_link_up_generic: ") + c.Message));
    }
}

TEST_F(FumoMacFcTest, HalfDuplexAlwaysResolvesToNone)
{
    hw().phy.media_type = FUMO_MEDIA_TYPE_COPPER;
    hw().mac.autoneg = 1;
    hw().mac.ops.get_link_up_info = fumo_get_speed_and_duplex_copper_generic;
    model_.Register(kTestStatus) = 0x00000042;  // 100 Mb/s, half duplex
    // Both sides advertise everything, which at full duplex would resolve to full; the half duplex
    // status alone brings the mode down to none, and the bits seeded in the control register must
    // go.
    fakes_.PhyRegisters = {{1, 0x0020}, {4, 0x0C00}, {5, 0x0C00}};
    hw().fc.requested_mode = FUMO_FC_FULL;
    model_.Register(kTestCtrl) = kCtrlFcBits;
    EXPECT_EQ(FUMO_SUCCESS, fumo_config_fc_after_link_up_generic(&hw()));
    EXPECT_EQ(FUMO_FC_NONE, hw().fc.current_mode);
    EXPECT_EQ(0u, model_.Register(kTestCtrl));
}

TEST_F(FumoMacFcTest, CopperWithoutCompletedAutonegotiationOrWithErrors)
{
    DebugCapture debug(KEP_DEBUG_SHARED_CODE);
    hw().phy.media_type = FUMO_MEDIA_TYPE_COPPER;
    hw().mac.autoneg = 1;
    hw().fc.current_mode = FUMO_FC_FULL;
    // Register 1 lacks the completion bit, while 4 and 5 hold a pairing that would resolve to full
    // if they were read.
    fakes_.PhyRegisters = {{1, 0x0000}, {4, 0x0C00}, {5, 0x0C00}};
    EXPECT_EQ(FUMO_SUCCESS, fumo_config_fc_after_link_up_generic(&hw()));
    // The status register has latching bits, so a first read can return an old state and the
    // second gives the current one.
    EXPECT_EQ((std::vector<uint32_t>{1, 1}), fakes_.PhyReads) << "status read twice, nothing more";
    EXPECT_NE(std::string::npos,
              debug.Text().find("fumo_config_fc_after_link_up_generic: Copper PHY and Auto Neg has not completed.\n"));
    // The forced MAC setting of copper ran first.
    EXPECT_EQ(kCtrlFcBits, model_.Register(kTestCtrl));

    fakes_.PhyFails = true;
    EXPECT_EQ(FUMO_ERR_PHY, fumo_config_fc_after_link_up_generic(&hw()));

    fakes_.PhyFails = false;
    // Autonegotiation has to look complete here, otherwise the function would return success
    // before it asks for speed and duplex.
    fakes_.PhyRegisters[1] = 0x0020;
    hw().mac.ops.get_link_up_info = [](fumo_hw *, uint16_t *, uint16_t *) -> int32_t { return FUMO_ERR_CONFIG; };
    EXPECT_EQ(FUMO_ERR_CONFIG, fumo_config_fc_after_link_up_generic(&hw()));
    EXPECT_NE(std::string::npos,
              debug.Text().find("fumo_config_fc_after_link_up_generic: Error getting link speed and duplex\n"));
}

TEST_F(FumoMacFcTest, WhenTheMacSettingIsForcedBeforeResolution)
{
    struct Case {
        uint32_t Media;
        uint8_t AutonegFailed;
        bool Forced;
    };
    // The condition is reversed between the media: copper is forced while autoneg_failed is 0,
    // fiber and internal SerDes only once it is 1.
    const Case cases[] = {
        {FUMO_MEDIA_TYPE_COPPER, 0, true},           {FUMO_MEDIA_TYPE_COPPER, 1, false},
        {FUMO_MEDIA_TYPE_FIBER, 1, true},            {FUMO_MEDIA_TYPE_FIBER, 0, false},
        {FUMO_MEDIA_TYPE_INTERNAL_SERDES, 1, true},  {FUMO_MEDIA_TYPE_INTERNAL_SERDES, 0, false},
    };
    hw().mac.autoneg = 0;  // no resolution after the forcing
    hw().fc.current_mode = FUMO_FC_FULL;
    for (const Case &c : cases) {
        SCOPED_TRACE("media " + std::to_string(c.Media) + " failed " + std::to_string(c.AutonegFailed));
        hw().phy.media_type = c.Media;
        hw().mac.autoneg_failed = c.AutonegFailed;
        model_.Register(kTestCtrl) = 0;
        EXPECT_EQ(FUMO_SUCCESS, fumo_config_fc_after_link_up_generic(&hw()));
        EXPECT_EQ(c.Forced ? kCtrlFcBits : 0u, model_.Register(kTestCtrl));
    }
}

TEST_F(FumoMacFcTest, SerdesResolutionUsesThePcsAndForcesItsFlowControl)
{
    struct Case {
        uint32_t Local;
        uint32_t Partner;
        uint32_t Resolved;
    };
    // The same rules as for copper with other bits: 0x0080 is pause and 0x0100 asymmetric. Local
    // 0x0100 against 0x0180 therefore gives transmit pause only.
    const Case cases[] = {
        {0x0180, 0x0180, FUMO_FC_FULL}, {0x0100, 0x0180, FUMO_FC_TX_PAUSE},
        {0x0180, 0x0100, FUMO_FC_RX_PAUSE}, {0x0100, 0x0100, FUMO_FC_NONE},
    };
    hw().phy.media_type = FUMO_MEDIA_TYPE_INTERNAL_SERDES;
    hw().mac.autoneg = 1;
    for (const Case &c : cases) {
        SCOPED_TRACE(OlviHex(c.Local) + " / " + OlviHex(c.Partner));
        // This bit of the PCS status marks autonegotiation as complete; the last part of the test
        // clears it.
        model_.Register(0x420C) = 0x00010000;
        model_.Register(0x4218) = c.Local;
        model_.Register(0x421C) = c.Partner;
        model_.Register(0x4208) = 0x01;
        hw().fc.requested_mode = FUMO_FC_FULL;
        EXPECT_EQ(FUMO_SUCCESS, fumo_config_fc_after_link_up_generic(&hw()));
        EXPECT_EQ(c.Resolved, hw().fc.current_mode);
        // 0x80 is added to the 0x01 already there, whatever the mode: the PCS flow control is
        // forced for none just as for full.
        EXPECT_EQ(0x81u, model_.Register(0x4208));
    }
    DebugCapture debug(KEP_DEBUG_SHARED_CODE);
    model_.Register(0x420C) = 0;
    model_.Register(0x4208) = 0;
    // An unfinished PCS negotiation is reported as success, and the force bit stays clear.
    EXPECT_EQ(FUMO_SUCCESS, fumo_config_fc_after_link_up_generic(&hw()));
    EXPECT_EQ(0u, model_.Register(0x4208));
    EXPECT_NE(std::string::npos,
              debug.Text().find("fumo_config_fc_after_link_up_generic: PCS Auto Neg has not completed.\n"));
}

} // namespace
