// The 2.5-gigabit MAC's initializer, MAC parameters and MAC-side
// operations against a register model: the operation table, EEE in the
// MAC, low-power link-up bits, the LEDs, the copper set-up's MAC bits, the
// PHY parameters of a part that is not copper, and the initializer table
// rows of the integrated-NVM and 2.5-gigabit MAC types.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "debug_capture.h"
#include "fumo_api.h"
#include "fumo_generic.h"
#include "fumo_mac.h"
#include "fumo_q70.h"
#include "fumo_q71.h"
#include "fumo_q7x_chip_model.h"
#include "kepdebugcategories.h"
#include "olvi_register_model.h"
#include "sim_control.h"

namespace {

// Calls the shared-code functions of the Q71 MAC directly and checks what they leave in a register
// model, in the hardware record's operation pointers, in the debug text and on the simulated
// clock. The fixture turns the virtual clock on and marks its model as a Q71 before a test body
// runs. Tests that walk a table of cases build a separate model for each row, so registers and
// logs do not carry over between rows. Several start values contain bits that the functions must
// keep, so a lost neighbouring bit shows up in the comparison.
class FumoQ71MacTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Delays then run on simulated time and a wait can be measured exactly. TearDown switches
        // this off again so that it does not stay on for the next test.
        SimClockUseVirtual(true);
        model_.Hw().mac.type = fumo_Q71;
    }
    void TearDown() override { SimClockUseVirtual(false); }

    OlviRegisterModel model_;
};

// Each row sets only a device id, and the set-up call has to derive the MAC type and the
// initializers from it. The two Q70 rows carry a null MacParams, so for them only the type and the
// NVM initializer are compared.
TEST_F(FumoQ71MacTest, TheInitializerTableGivesEachMacTypeItsGeneration)
{
    struct Case {
        uint32_t MacType;
        int32_t (*MacParams)(fumo_hw *);
        int32_t (*NvmParams)(fumo_hw *);
    };
    const Case cases[] = {
        {fumo_Q70, nullptr, fumo_init_nvm_params_q70},
        {fumo_Q70_flashless, nullptr, fumo_init_nvm_params_q70},
        {fumo_Q71, fumo_init_mac_params_q71, fumo_init_nvm_params_q71},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.MacType);
        OlviRegisterModel model;
        fumo_hw &hw = model.Hw();
        hw.device_id = OlviDeviceIdOfMacType(c.MacType);
        ASSERT_NE(0, hw.device_id);
        ASSERT_EQ(FUMO_SUCCESS, fumo_setup_init_funcs(&hw, false));
        EXPECT_EQ(c.MacType, hw.mac.type);
        EXPECT_EQ(c.NvmParams, hw.nvm.ops.init_nvm_params);
        if (c.MacParams != nullptr) {
            EXPECT_EQ(c.MacParams, hw.mac.ops.init_mac_params);
            EXPECT_EQ(fumo_init_phy_params_q71, hw.phy.ops.init_phy_params);
        }
    }
}

TEST_F(FumoQ71MacTest, TheMacParametersFillTheTableAndTheCopperSettings)
{
    fumo_hw &hw = model_.Hw();
    // Starting from fiber means the copper value expected below can only come from the call.
    hw.phy.media_type = FUMO_MEDIA_TYPE_FIBER;
    ASSERT_EQ(FUMO_SUCCESS, fumo_init_mac_params_q71(&hw));
    EXPECT_EQ(128, hw.mac.mta_reg_count);
    EXPECT_EQ(16, hw.mac.rar_entry_count);
    EXPECT_EQ(FUMO_MEDIA_TYPE_COPPER, hw.phy.media_type);
    EXPECT_EQ(1, hw.dev_spec._Q71.clear_semaphore_once);
    EXPECT_EQ(1, hw.mac.arc_subsystem_valid);
    EXPECT_EQ(1, hw.mac.asf_firmware_present);
    const fumo_mac_ops &ops = hw.mac.ops;
    EXPECT_EQ(fumo_reset_hw_q71, ops.reset_hw);
    EXPECT_EQ(fumo_init_hw_q71, ops.init_hw);
    EXPECT_EQ(fumo_setup_link_generic, ops.setup_link);
    EXPECT_EQ(fumo_check_for_copper_link_generic, ops.check_for_link);
    EXPECT_EQ(fumo_get_speed_and_duplex_copper_generic, ops.get_link_up_info);
    EXPECT_EQ(fumo_acquire_swfw_sync_q71, ops.acquire_swfw_sync);
    EXPECT_EQ(fumo_release_swfw_sync_q71, ops.release_swfw_sync);
    EXPECT_EQ(fumo_setup_copper_link_q71, ops.setup_physical_interface);
    EXPECT_EQ(fumo_id_led_init_q71, ops.id_led_init);
    EXPECT_EQ(fumo_blink_led_q71, ops.blink_led);
    EXPECT_EQ(fumo_cleanup_led_generic, ops.cleanup_led);
    // Any non-null pointer passes here; the EEE behaviour itself is tested by calling
    // fumo_set_eee_q71 directly.
    EXPECT_NE(nullptr, ops.set_eee);
}

TEST_F(FumoQ71MacTest, EeeAdvertisesTheFlagsAndEnablesLowPowerIdleUnlessDisabled)
{
    struct Case {
        const char *Name;
        uint32_t MacType;
        uint32_t Media;
        uint8_t Disabled;
        // Passed in this order as the last three arguments. Comparing the rows shows their IPCNFG
        // bits: the first gives 0x10, the third 0x04, and all three together 0x1C, which leaves
        // 0x08 for the second.
        bool Flags[3];
        uint32_t ClockStop;
        uint32_t Ipcnfg;  // expected; ~0u: untouched
        uint32_t Eeer;
        bool Warning;
    };
    const Case cases[] = {
        {"all three", fumo_Q71, FUMO_MEDIA_TYPE_COPPER, 0, {true, true, true}, 0, 0x1C | 0x1, 0x00070100, false},
        {"first only", fumo_Q71, FUMO_MEDIA_TYPE_COPPER, 0, {true, false, false}, 0, 0x10 | 0x1, 0x00070100, false},
        {"third only, clock stop set", fumo_Q71, FUMO_MEDIA_TYPE_COPPER, 0, {false, false, true},
         FUMO_Q71_EEE_SU_LPI_CLK_STP, 0x04 | 0x1, 0x00070100, true},
        {"disabled", fumo_Q71, FUMO_MEDIA_TYPE_COPPER, 1, {true, true, true}, 0, 0x1, 0x00000100, false},
        {"not copper", fumo_Q71, FUMO_MEDIA_TYPE_FIBER, 0, {true, true, true}, 0, ~0u, ~0u, false},
        {"another MAC", fumo_Q70, FUMO_MEDIA_TYPE_COPPER, 0, {true, true, true}, 0, ~0u, ~0u, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        OlviRegisterModel model;
        fumo_hw &hw = model.Hw();
        hw.mac.type = c.MacType;
        hw.phy.media_type = c.Media;
        hw.dev_spec._Q71.eee_disable = c.Disabled;
        model.Register(FUMO_Q71_IPCNFG) = 0x0000000C | 0x1;  // 1G and 100M advertised, bit 0 kept
        // Bits 16 and 18 start set and bit 17 clear. Enabling has to add bit 17 (0x00070100),
        // disabling has to clear all three (0x00000100), and bit 8 survives both.
        model.Register(FUMO_Q71_EEER) = 0x00050100;
        model.Register(FUMO_Q71_EEE_SU) = c.ClockStop;
        model.ClearLog();
        DebugCapture debug(KEP_DEBUG_SHARED_CODE);
        EXPECT_EQ(FUMO_SUCCESS, fumo_set_eee_q71(&hw, c.Flags[0], c.Flags[1], c.Flags[2]));
        // Rows marked ~0u expect success without a single register write, so the register
        // comparisons below do not apply to them.
        if (c.Ipcnfg == ~0u) {
            EXPECT_TRUE(model.Writes().empty());
            continue;
        }
        EXPECT_EQ(c.Ipcnfg, model.Register(FUMO_Q71_IPCNFG));
        EXPECT_EQ(c.Eeer, model.Register(FUMO_Q71_EEER));
        EXPECT_EQ(c.Warning, debug.Text().find("LPI Clock Stop Bit should not be set!") != std::string::npos);
    }
}

// The two states own separate bits and must not disturb each other. From 0x1, D0 adds 0x840
// (0x841) and D3 adds 0x1208 (0x1A49); clearing D0 then leaves 0x1209, and clearing D3 returns to
// 0x1.
TEST_F(FumoQ71MacTest, LowPowerLinkUpSetsAndClearsItsPhyPowerBits)
{
    fumo_hw &hw = model_.Hw();
    model_.Register(FUMO_Q71_PHPM) = 0x00000001;
    EXPECT_EQ(FUMO_SUCCESS, fumo_set_d0_lplu_state_q71(&hw, true));
    EXPECT_EQ(0x00000841u, model_.Register(FUMO_Q71_PHPM));
    EXPECT_EQ(FUMO_SUCCESS, fumo_set_d3_lplu_state_q71(&hw, true));
    EXPECT_EQ(0x00001A49u, model_.Register(FUMO_Q71_PHPM));
    EXPECT_EQ(FUMO_SUCCESS, fumo_set_d0_lplu_state_q71(&hw, false));
    EXPECT_EQ(0x00001209u, model_.Register(FUMO_Q71_PHPM));
    EXPECT_EQ(FUMO_SUCCESS, fumo_set_d3_lplu_state_q71(&hw, false));
    EXPECT_EQ(0x00000001u, model_.Register(FUMO_Q71_PHPM));
}

TEST_F(FumoQ71MacTest, BlinkingKeepsTheDefaultAndSetsTheBlinkBit)
{
    fumo_hw &hw = model_.Hw();
    model_.Register(FUMO_Q71_LEDCTL) = 0x12345F6Fu;
    EXPECT_EQ(FUMO_SUCCESS, fumo_blink_led_q71(&hw));
    EXPECT_EQ(0x12345F6Fu, hw.mac.ledctl_default);
    // The saved default stays unmodified while the register changes: 0x12345F6F without the mask
    // is 0x1230504F, and the added 0x8000 makes it 0x1230D04F.
    EXPECT_EQ((0x12345F6Fu & ~0x000F0F20u) | 0x00008000u, model_.Register(FUMO_Q71_LEDCTL));
}

TEST_F(FumoQ71MacTest, TheCopperSetUpForcesLinkUpWithoutForcedSpeed)
{
    fumo_hw &hw = model_.Hw();
    model_.Register(FUMO_Q7X_CTRL) = 0x00001801u;
    model_.Register(FUMO_Q71_PHPM) = 0x00000021u;
    // The status is discarded because only the two registers are judged. CTRL loses 0x1800, gains
    // 0x40 and keeps bit 0; PHPM loses 0x20 and keeps bit 0.
    static_cast<void>(fumo_setup_copper_link_q71(&hw));
    EXPECT_EQ(0x00000041u, model_.Register(FUMO_Q7X_CTRL));
    EXPECT_EQ(0x00000001u, model_.Register(FUMO_Q71_PHPM));
}

// Having no PHY counts as success, not as an error. The I2C read operation must still be
// installed, and no register may be written on this path.
TEST_F(FumoQ71MacTest, APartThatIsNotCopperHasNoPhy)
{
    fumo_hw &hw = model_.Hw();
    hw.phy.media_type = FUMO_MEDIA_TYPE_INTERNAL_SERDES;
    model_.ClearLog();
    EXPECT_EQ(FUMO_SUCCESS, fumo_init_phy_params_q71(&hw));
    EXPECT_EQ(FUMO_PHY_TYPE_NONE, hw.phy.type);
    EXPECT_NE(nullptr, hw.phy.ops.read_i2c_byte);
    EXPECT_TRUE(model_.Writes().empty());
}

TEST_F(FumoQ71MacTest, TheConfigurationWaitOfInitializationAlwaysSucceeds)
{
    fumo_hw &hw = model_.Hw();
    DebugCapture debug(KEP_DEBUG_SHARED_CODE);
    const uint64_t start = SimClockNow();
    // Success does not prove that the configuration finished: the call waits the full 100 ms, logs
    // that the cycle has not completed and still returns FUMO_SUCCESS.
    EXPECT_EQ(FUMO_SUCCESS, fumo_get_cfg_done_q71(&hw));
    EXPECT_EQ(100u, (SimClockNow() - start) / 1000000u);
    EXPECT_NE(std::string::npos, debug.Text().find("fumo_get_cfg_done_q71: MNG configuration cycle has not completed."));
}

TEST_F(FumoQ71MacTest, TheResetMasksInterruptsStopsTheQueuesAndIssuesTheGlobalReset)
{
    fumo_hw &hw = model_.Hw();
    model_.Register(FUMO_Q7X_CTRL) = 0x00000041u;
    DebugCapture debug(KEP_DEBUG_SHARED_CODE);
    static_cast<void>(fumo_reset_hw_q71(&hw));
    // The writes that matter, in this order, whatever else the generic steps write.
    const std::pair<uint32_t, uint32_t> wanted[] = {
        {FUMO_Q7X_IMC, FUMO_Q7X_IMC_ALL}, {FUMO_Q7X_RCTL, 0}, {FUMO_Q7X_TCTL, FUMO_Q7X_TCTL_PSP},
        {FUMO_Q7X_CTRL, 0}, {FUMO_Q7X_IMC, FUMO_Q7X_IMC_ALL},
    };
    // Matches the wanted writes as an ordered subsequence: next advances only when a write fits
    // the entry it points to, and other writes are passed over. The interrupt mask is listed
    // twice, so it must be written once before the reset and again after it.
    size_t next = 0;
    for (const auto &w : model_.Writes()) {
        // The bound is tested before wanted is indexed, since more writes may follow the fifth
        // match. For CTRL the table's 0 is not compared; the reset bit alone decides.
        if (next < 5 && w.first == wanted[next].first &&
            (w.first == FUMO_Q7X_CTRL ? (w.second & FUMO_Q7X_CTRL_RST) != 0 : w.second == wanted[next].second)) {
            next++;
        }
    }
    EXPECT_EQ(5u, next);
    EXPECT_NE(0u, model_.Register(FUMO_Q7X_CTRL) & 0x00000041u) << "the global reset keeps the other bits";
    const std::string text = debug.Text();
    EXPECT_NE(std::string::npos, text.find("fumo_reset_hw_q71: Masking off all interrupts"));
    EXPECT_LT(text.find("Masking off all interrupts"), text.find("fumo_reset_hw_q71: Issuing a global reset to MAC"));
}

TEST_F(FumoQ71MacTest, InitializationInstallsItsConfigurationWait)
{
    fumo_hw &hw = model_.Hw();
    // The status does not matter here; the wait function must be installed whichever way the call
    // ends.
    static_cast<void>(fumo_init_hw_q71(&hw));
    EXPECT_EQ(fumo_get_cfg_done_q71, hw.phy.ops.get_cfg_done);
}

TEST_F(FumoQ71MacTest, TheIntegratedNvmMacWithFlashSkipsThePllWorkaround)
{
    // Uses the chip model instead of the fixture's model_, because its constructor sets the
    // flash-present bit in EECD. The absence of writes to EEARBC and MDICNFG is what shows that
    // the workaround did not run.
    FumoQ7xChip chip(fumo_Q70);
    fumo_hw &hw = chip.Hw();
    static_cast<void>(fumo_init_hw_q70(&hw));
    EXPECT_EQ(fumo_get_cfg_done_q70, hw.phy.ops.get_cfg_done);
    EXPECT_EQ(0u, chip.CountWrites(FUMO_Q7X_EEARBC));
    EXPECT_EQ(0u, chip.CountWrites(FUMO_Q7X_MDICNFG));
}

} // namespace
