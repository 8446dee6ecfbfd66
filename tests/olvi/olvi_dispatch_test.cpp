// Set-up of the 1-gigabit shared code's operation tables and its dispatch
// layer: the set-up's order and refusals, what the generic defaults answer,
// the empty-slot answers, and the generic routines' register traffic.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "debug_capture.h"
#include "fumo_api.h"
#include "fumo_generic.h"
#include "kepdebugcategories.h"
#include "olvi_register_model.h"

namespace {

constexpr uint32_t kInfo = KEP_DEBUG_SHARED_CODE;

uint16_t UnlistedDeviceId()
{
    uint16_t id = 0;
    while (olvi_mac_type_for_device_id(id) != fumo_undefined) {
        id++;
    }
    return id;
}

// ---- Set-up ----------------------------------------------------------------------------

TEST(OlviSetup, AnUnknownDeviceIdIsRefusedBeforeTheMissingRegisters)
{
    DebugCapture debug(kInfo);
    fumo_hw hw{};
    hw.device_id = UnlistedDeviceId();
    EXPECT_EQ(FUMO_ERR_MAC_INIT, fumo_setup_init_funcs(&hw, true));
    const std::string text = debug.Text();
    EXPECT_NE(std::string::npos, text.find("fumo_setup_init_funcs: ERROR: MAC type could not be set properly.\n"));
    EXPECT_EQ(std::string::npos, text.find("Registers not mapped"));
    EXPECT_EQ(nullptr, hw.mac.ops.reset_hw);
}

TEST(OlviSetup, WithoutMappedRegistersNoTableIsTouched)
{
    DebugCapture debug(kInfo);
    fumo_hw hw{};
    hw.device_id = OlviDeviceIdOfMacType(fumo_Q60);
    EXPECT_EQ(FUMO_ERR_CONFIG, fumo_setup_init_funcs(&hw, false));
    EXPECT_NE(std::string::npos, debug.Text().find("fumo_setup_init_funcs: ERROR: Registers not mapped\n"));
    EXPECT_EQ(fumo_Q60, hw.mac.type);
    EXPECT_EQ(nullptr, hw.mac.ops.init_mac_params);
    EXPECT_EQ(nullptr, hw.phy.ops.read_reg);
    EXPECT_EQ(nullptr, hw.nvm.ops.read);
    EXPECT_EQ(nullptr, hw.mbx.ops.write);
}

TEST(OlviSetup, InstallsTheDefaultsInTableOrderWithTheirEntryTraces)
{
    DebugCapture debug(KEP_DEBUG_ENTRY);
    OlviRegisterModel model;
    model.Hw().device_id = OlviDeviceIdOfMacType(fumo_Q61);
    ASSERT_EQ(FUMO_SUCCESS, fumo_setup_init_funcs(&model.Hw(), false));
    const std::string text = debug.Text();
    const char *order[] = {"Entering fumo_set_mac_type\n", "Entering fumo_init_mac_ops_generic\n",
                           "Entering fumo_init_phy_ops_generic\n", "Entering fumo_init_nvm_ops_generic\n",
                           "Entering fumo_init_mbx_ops_generic\n"};
    size_t at = 0;
    for (const char *line : order) {
        SCOPED_TRACE(line);
        const size_t found = text.find(line, at);
        ASSERT_NE(std::string::npos, found);
        at = found;
    }
    // Without init_device no parameter initializer runs.
    EXPECT_EQ(std::string::npos, text.find("fumo_null_ops_generic"));
}

// After a set-up without the parameter initializers every MAC type answers
// with the generic defaults.
TEST(OlviSetup, EveryMacTypeGetsTheGenericDefaults)
{
    for (uint32_t type = fumo_Q17; type < fumo_num_macs; type++) {
        SCOPED_TRACE("MAC type " + std::to_string(type));
        OlviRegisterModel model;
        fumo_hw &hw = model.Hw();
        hw.device_id = OlviDeviceIdOfMacType(type);
        ASSERT_NE(0, hw.device_id);
        ASSERT_EQ(FUMO_SUCCESS, fumo_setup_init_funcs(&hw, false));
        EXPECT_EQ(type, hw.mac.type);
        uint16_t data[2] = {0x1234, 0x5678};
        EXPECT_EQ(FUMO_SUCCESS, fumo_read_nvm(&hw, 0, 2, data)) << "the null read";
        EXPECT_EQ(0x1234, data[0]);
        EXPECT_EQ(0x5678, data[1]);
        EXPECT_EQ(FUMO_SUCCESS, fumo_reset_hw(&hw)) << "the generic no-op";
        EXPECT_EQ(FUMO_ERR_CONFIG, fumo_set_eee(&hw, true, true, true)) << "no default";
        EXPECT_FALSE(fumo_check_mng_mode(&hw));
        EXPECT_EQ(FUMO_ERR_CONFIG, fumo_get_protected_blocks(&hw, nullptr, nullptr, 0, nullptr, 0));
    }
}

TEST(OlviSetup, WithInitDeviceTheParameterInitializersRunAndSetTheSettleDelay)
{
    DebugCapture debug(KEP_DEBUG_ENTRY);
    OlviRegisterModel model;
    // The virtual function's generation installs its four initializers.
    model.Hw().device_id = OlviDeviceIdOfMacType(fumo_Q61_vf);
    model.Hw().nvm.semaphore_delay = 77;
    ASSERT_EQ(FUMO_SUCCESS, fumo_setup_init_funcs(&model.Hw(), true));
    EXPECT_EQ(FUMO_NVM_DEFAULT_SETTLE_DELAY_MS, model.Hw().nvm.semaphore_delay);
    const std::string text = debug.Text();
    for (const char *line : {"Entering fumo_init_mac_params_vf\n", "Entering fumo_init_nvm_params_vf\n",
                             "Entering fumo_init_phy_params_vf\n", "Entering fumo_init_mbx_params_vf\n"}) {
        EXPECT_NE(std::string::npos, text.find(line)) << line;
    }
    EXPECT_EQ(std::string::npos, text.find("Entering fumo_null_ops_generic\n"));
}

TEST(OlviSetup, ARerunReinstallsTheDefaultsOverReplacedSlots)
{
    OlviRegisterModel model;
    fumo_hw &hw = model.Hw();
    hw.device_id = OlviDeviceIdOfMacType(fumo_rux8lan);
    ASSERT_EQ(FUMO_SUCCESS, fumo_setup_init_funcs(&hw, false));
    hw.mac.ops.reset_hw = [](fumo_hw *) -> int32_t { return FUMO_ERR_RESET; };
    ASSERT_EQ(FUMO_ERR_RESET, fumo_reset_hw(&hw));
    ASSERT_EQ(FUMO_SUCCESS, fumo_setup_init_funcs(&hw, false));
    EXPECT_EQ(FUMO_SUCCESS, fumo_reset_hw(&hw));
}

// ---- Parameter initializers ------------------------------------------------------------

TEST(OlviParameterInitializers, EmptyAndFailingSlotsAreReportedByTheirPart)
{
    struct Case {
        const char *Function;
        int32_t (*Run)(fumo_hw *);
        void (*Fill)(fumo_hw &, int32_t (*)(fumo_hw *));
        const char *EmptyMessage;
        const char *FailureMessage;
    };
    const Case cases[] = {
        {"fumo_init_mac_params", fumo_init_mac_params,
         [](fumo_hw &hw, int32_t (*op)(fumo_hw *)) { hw.mac.ops.init_mac_params = op; },
         "fumo_init_mac_params: mac.init_mac_params was NULL\n", "fumo_init_mac_params: MAC Initialization Error\n"},
        {"fumo_init_nvm_params", fumo_init_nvm_params,
         [](fumo_hw &hw, int32_t (*op)(fumo_hw *)) { hw.nvm.ops.init_nvm_params = op; },
         "fumo_init_nvm_params: nvm.init_nvm_params was NULL\n", "fumo_init_nvm_params: NVM Initialization Error\n"},
        {"fumo_init_phy_params", fumo_init_phy_params,
         [](fumo_hw &hw, int32_t (*op)(fumo_hw *)) { hw.phy.ops.init_phy_params = op; },
         "fumo_init_phy_params: phy.init_phy_params was NULL\n", "fumo_init_phy_params: PHY Initialization Error\n"},
        {"fumo_init_mbx_params", fumo_init_mbx_params,
         [](fumo_hw &hw, int32_t (*op)(fumo_hw *)) { hw.mbx.ops.init_mbx_params = op; },
         "fumo_init_mbx_params: mbx.init_mbx_params was NULL\n",
         "fumo_init_mbx_params: Mailbox Initialization Error\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Function);
        {
            DebugCapture debug(kInfo);
            fumo_hw hw{};
            EXPECT_EQ(FUMO_ERR_CONFIG, c.Run(&hw));
            EXPECT_EQ(std::string::npos, debug.Text().find("Initialization Error"));
            EXPECT_NE(std::string::npos, debug.Text().find(c.EmptyMessage));
        }
        {
            DebugCapture debug(kInfo);
            fumo_hw hw{};
            c.Fill(hw, [](fumo_hw *) -> int32_t { return FUMO_ERR_PHY; });
            EXPECT_EQ(FUMO_ERR_PHY, c.Run(&hw));
            EXPECT_NE(std::string::npos, debug.Text().find(c.FailureMessage));
        }
        {
            DebugCapture debug(kInfo);
            fumo_hw hw{};
            c.Fill(hw, [](fumo_hw *) -> int32_t { return FUMO_SUCCESS; });
            EXPECT_EQ(FUMO_SUCCESS, c.Run(&hw));
            const std::string text = debug.Text();
            EXPECT_EQ(std::string::npos, text.find(c.Function)) << text;
        }
    }
}

TEST(OlviParameterInitializers, TheNvmInitializerSeesTheDefaultSettleDelayAndMayOverrideIt)
{
    fumo_hw hw{};
    hw.nvm.semaphore_delay = 3;
    hw.nvm.ops.init_nvm_params = [](fumo_hw *h) -> int32_t {
        if (h->nvm.semaphore_delay != FUMO_NVM_DEFAULT_SETTLE_DELAY_MS) {
            return FUMO_ERR_NVM;
        }
        h->nvm.semaphore_delay = 25;
        return FUMO_SUCCESS;
    };
    EXPECT_EQ(FUMO_SUCCESS, fumo_init_nvm_params(&hw));
    EXPECT_EQ(25u, hw.nvm.semaphore_delay);

    // With an empty slot the delay is left alone.
    fumo_hw empty{};
    empty.nvm.semaphore_delay = 3;
    EXPECT_EQ(FUMO_ERR_CONFIG, fumo_init_nvm_params(&empty));
    EXPECT_EQ(3u, empty.nvm.semaphore_delay);
}

// ---- Dispatch --------------------------------------------------------------------------

// One dispatch function with a result: how to fill its slot with an
// operation answering Filled, and how to call it.
struct DispatchCase {
    const char *Function;
    int32_t Empty;
    std::function<void(fumo_hw &)> Fill;
    std::function<int32_t(fumo_hw &)> Call;
};

constexpr int32_t Filled = 0x5A;

std::vector<DispatchCase> DispatchCases()
{
    auto op0 = [](fumo_hw *) -> int32_t { return Filled; };
    std::vector<DispatchCase> cases = {
        {"fumo_get_bus_info", 0, [=](fumo_hw &h) { h.mac.ops.get_bus_info = op0; },
         [](fumo_hw &h) { return fumo_get_bus_info(&h); }},
        {"fumo_check_for_link", FUMO_ERR_CONFIG, [=](fumo_hw &h) { h.mac.ops.check_for_link = op0; },
         [](fumo_hw &h) { return fumo_check_for_link(&h); }},
        {"fumo_reset_hw", FUMO_ERR_CONFIG, [=](fumo_hw &h) { h.mac.ops.reset_hw = op0; },
         [](fumo_hw &h) { return fumo_reset_hw(&h); }},
        {"fumo_init_hw", FUMO_ERR_CONFIG, [=](fumo_hw &h) { h.mac.ops.init_hw = op0; },
         [](fumo_hw &h) { return fumo_init_hw(&h); }},
        {"fumo_setup_link", FUMO_ERR_CONFIG, [=](fumo_hw &h) { h.mac.ops.setup_link = op0; },
         [](fumo_hw &h) { return fumo_setup_link(&h); }},
        {"fumo_get_speed_and_duplex", FUMO_ERR_CONFIG,
         [](fumo_hw &h) {
             h.mac.ops.get_link_up_info = [](fumo_hw *, uint16_t *s, uint16_t *d) -> int32_t {
                 *s = FUMO_SPEED_1000;
                 *d = FUMO_FULL_DUPLEX;
                 return Filled;
             };
         },
         [](fumo_hw &h) {
             uint16_t speed = 0;
             uint16_t duplex = 0;
             const int32_t status = fumo_get_speed_and_duplex(&h, &speed, &duplex);
             return status == Filled && (speed != FUMO_SPEED_1000 || duplex != FUMO_FULL_DUPLEX) ? -99 : status;
         }},
        {"fumo_setup_led", 0, [=](fumo_hw &h) { h.mac.ops.setup_led = op0; },
         [](fumo_hw &h) { return fumo_setup_led(&h); }},
        {"fumo_cleanup_led", 0, [=](fumo_hw &h) { h.mac.ops.cleanup_led = op0; },
         [](fumo_hw &h) { return fumo_cleanup_led(&h); }},
        {"fumo_blink_led", 0, [=](fumo_hw &h) { h.mac.ops.blink_led = op0; },
         [](fumo_hw &h) { return fumo_blink_led(&h); }},
        {"fumo_id_led_init", 0, [=](fumo_hw &h) { h.mac.ops.id_led_init = op0; },
         [](fumo_hw &h) { return fumo_id_led_init(&h); }},
        {"fumo_led_on", 0, [=](fumo_hw &h) { h.mac.ops.led_on = op0; }, [](fumo_hw &h) { return fumo_led_on(&h); }},
        {"fumo_led_off", 0, [=](fumo_hw &h) { h.mac.ops.led_off = op0; },
         [](fumo_hw &h) { return fumo_led_off(&h); }},
        {"fumo_rar_set", 0,
         [](fumo_hw &h) {
             h.mac.ops.rar_set = [](fumo_hw *, uint8_t *a, uint32_t i) -> int32_t {
                 return a != nullptr && a[0] == 0xAB && i == 9 ? Filled : -99;
             };
         },
         [](fumo_hw &h) {
             uint8_t addr[6] = {0xAB, 1, 2, 3, 4, 5};
             return fumo_rar_set(&h, addr, 9);
         }},
        {"fumo_validate_mdi_setting", 0, [=](fumo_hw &h) { h.mac.ops.validate_mdi_setting = op0; },
         [](fumo_hw &h) { return fumo_validate_mdi_setting(&h); }},
        {"fumo_set_obff_timer", 0,
         [](fumo_hw &h) {
             h.mac.ops.set_obff_timer = [](fumo_hw *, uint32_t v) -> int32_t { return v == 0x1234 ? Filled : -99; };
         },
         [](fumo_hw &h) { return fumo_set_obff_timer(&h, 0x1234); }},
        {"fumo_get_thermal_sensor_data", 0, [=](fumo_hw &h) { h.mac.ops.get_thermal_sensor_data = op0; },
         [](fumo_hw &h) { return fumo_get_thermal_sensor_data(&h); }},
        {"fumo_init_thermal_sensor_thresh", 0, [=](fumo_hw &h) { h.mac.ops.init_thermal_sensor_thresh = op0; },
         [](fumo_hw &h) { return fumo_init_thermal_sensor_thresh(&h); }},
        {"fumo_set_eee", FUMO_ERR_CONFIG,
         [](fumo_hw &h) {
             h.mac.ops.set_eee = [](fumo_hw *, bool a, bool b, bool c) -> int32_t {
                 return a && !b && c ? Filled : -99;
             };
         },
         [](fumo_hw &h) { return fumo_set_eee(&h, true, false, true); }},
        {"fumo_read_phy_reg", 0,
         [](fumo_hw &h) {
             h.phy.ops.read_reg = [](fumo_hw *, uint32_t o, uint16_t *d) -> int32_t {
                 *d = 0xBEEF;
                 return o == 0x1F0011 ? Filled : -99;
             };
         },
         [](fumo_hw &h) {
             uint16_t data = 0;
             const int32_t status = fumo_read_phy_reg(&h, 0x1F0011, &data);
             return status == Filled && data != 0xBEEF ? -99 : status;
         }},
        {"fumo_write_phy_reg", 0,
         [](fumo_hw &h) {
             h.phy.ops.write_reg = [](fumo_hw *, uint32_t o, uint16_t d) -> int32_t {
                 return o == 0x1F0011 && d == 0xBEEF ? Filled : -99;
             };
         },
         [](fumo_hw &h) { return fumo_write_phy_reg(&h, 0x1F0011, 0xBEEF); }},
        {"fumo_acquire_phy", 0, [=](fumo_hw &h) { h.phy.ops.acquire = op0; },
         [](fumo_hw &h) { return fumo_acquire_phy(&h); }},
        {"fumo_check_polarity", 0, [=](fumo_hw &h) { h.phy.ops.check_polarity = op0; },
         [](fumo_hw &h) { return fumo_check_polarity(&h); }},
        {"fumo_check_reset_block", 0, [=](fumo_hw &h) { h.phy.ops.check_reset_block = op0; },
         [](fumo_hw &h) { return fumo_check_reset_block(&h); }},
        {"fumo_cfg_on_link_up", 0, [=](fumo_hw &h) { h.phy.ops.cfg_on_link_up = op0; },
         [](fumo_hw &h) { return fumo_cfg_on_link_up(&h); }},
        {"fumo_get_cable_length", 0, [=](fumo_hw &h) { h.phy.ops.get_cable_length = op0; },
         [](fumo_hw &h) { return fumo_get_cable_length(&h); }},
        {"fumo_get_phy_info", 0, [=](fumo_hw &h) { h.phy.ops.get_info = op0; },
         [](fumo_hw &h) { return fumo_get_phy_info(&h); }},
        {"fumo_phy_hw_reset", 0, [=](fumo_hw &h) { h.phy.ops.reset = op0; },
         [](fumo_hw &h) { return fumo_phy_hw_reset(&h); }},
        {"fumo_phy_sw_reset", 0, [=](fumo_hw &h) { h.phy.ops.commit = op0; },
         [](fumo_hw &h) { return fumo_phy_sw_reset(&h); }},
        {"fumo_set_d0_lplu_state", 0,
         [](fumo_hw &h) { h.phy.ops.set_d0_lplu_state = [](fumo_hw *, bool a) -> int32_t { return a ? Filled : -99; }; },
         [](fumo_hw &h) { return fumo_set_d0_lplu_state(&h, true); }},
        {"fumo_set_d3_lplu_state", 0,
         [](fumo_hw &h) { h.phy.ops.set_d3_lplu_state = [](fumo_hw *, bool a) -> int32_t { return a ? -99 : Filled; }; },
         [](fumo_hw &h) { return fumo_set_d3_lplu_state(&h, false); }},
        {"fumo_read_nvm", FUMO_ERR_CONFIG,
         [](fumo_hw &h) {
             h.nvm.ops.read = [](fumo_hw *, uint16_t o, uint16_t n, uint16_t *d) -> int32_t {
                 d[0] = 0xCAFE;
                 return o == 0x3F && n == 1 ? Filled : -99;
             };
         },
         [](fumo_hw &h) {
             uint16_t word = 0;
             const int32_t status = fumo_read_nvm(&h, 0x3F, 1, &word);
             return status == Filled && word != 0xCAFE ? -99 : status;
         }},
        {"fumo_write_nvm", 0,
         [](fumo_hw &h) {
             h.nvm.ops.write = [](fumo_hw *, uint16_t o, uint16_t n, uint16_t *d) -> int32_t {
                 return o == 0x10 && n == 1 && d[0] == 0xBABA ? Filled : -99;
             };
         },
         [](fumo_hw &h) {
             uint16_t word = 0xBABA;
             return fumo_write_nvm(&h, 0x10, 1, &word);
         }},
        {"fumo_validate_nvm_checksum", FUMO_ERR_CONFIG, [=](fumo_hw &h) { h.nvm.ops.validate = op0; },
         [](fumo_hw &h) { return fumo_validate_nvm_checksum(&h); }},
        {"fumo_update_nvm_checksum", FUMO_ERR_CONFIG, [=](fumo_hw &h) { h.nvm.ops.update = op0; },
         [](fumo_hw &h) { return fumo_update_nvm_checksum(&h); }},
        {"fumo_get_protected_block_size", FUMO_ERR_CONFIG,
         [](fumo_hw &h) {
             h.nvm.ops.get_protected_block_size = [](fumo_hw *, fumo_protected_block *b, uint16_t *, uint32_t n)
                 -> int32_t { return b != nullptr && n == 64 ? Filled : -99; };
         },
         [](fumo_hw &h) {
             fumo_protected_block block{};
             uint16_t image[64] = {};
             return fumo_get_protected_block_size(&h, &block, image, 64);
         }},
        {"fumo_get_protected_blocks", FUMO_ERR_CONFIG,
         [](fumo_hw &h) {
             h.nvm.ops.get_protected_blocks = [](fumo_hw *, fumo_protected_block *, uint16_t *count, uint32_t mask,
                                                 uint16_t *, uint32_t) -> int32_t {
                 *count = 3;
                 return mask == 0x1000 ? Filled : -99;
             };
         },
         [](fumo_hw &h) {
             uint16_t count = 0;
             const int32_t status = fumo_get_protected_blocks(&h, nullptr, &count, 0x1000, nullptr, 0);
             return status == Filled && count != 3 ? -99 : status;
         }},
        {"fumo_read_protected_blocks", FUMO_ERR_CONFIG,
         [](fumo_hw &h) {
             h.nvm.ops.read_protected_blocks = [](fumo_hw *, fumo_protected_block *, uint16_t n, uint16_t *,
                                                  uint32_t) -> int32_t { return n == 2 ? Filled : -99; };
         },
         [](fumo_hw &h) { return fumo_read_protected_blocks(&h, nullptr, 2, nullptr, 0); }},
        {"fumo_write_protected_blocks", FUMO_ERR_CONFIG,
         [](fumo_hw &h) {
             h.nvm.ops.write_protected_blocks = [](fumo_hw *, fumo_protected_block *, uint16_t n, uint16_t *,
                                                   uint32_t) -> int32_t { return n == 2 ? Filled : -99; };
         },
         [](fumo_hw &h) { return fumo_write_protected_blocks(&h, nullptr, 2, nullptr, 0); }},
        {"fumo_check_for_msg", FUMO_ERR_MBX,
         [](fumo_hw &h) { h.mbx.ops.check_for_msg = [](fumo_hw *, uint16_t id) -> int32_t { return id == 4 ? Filled : -99; }; },
         [](fumo_hw &h) { return fumo_check_for_msg(&h, 4); }},
        {"fumo_check_for_ack", FUMO_ERR_MBX,
         [](fumo_hw &h) { h.mbx.ops.check_for_ack = [](fumo_hw *, uint16_t id) -> int32_t { return id == 4 ? Filled : -99; }; },
         [](fumo_hw &h) { return fumo_check_for_ack(&h, 4); }},
        {"fumo_check_for_rst", FUMO_ERR_MBX,
         [](fumo_hw &h) { h.mbx.ops.check_for_rst = [](fumo_hw *, uint16_t id) -> int32_t { return id == 4 ? Filled : -99; }; },
         [](fumo_hw &h) { return fumo_check_for_rst(&h, 4); }},
    };
    return cases;
}

TEST(OlviDispatch, EmptySlotsGiveTheirAnswerAndFilledSlotsTheOperations)
{
    for (const DispatchCase &c : DispatchCases()) {
        SCOPED_TRACE(c.Function);
        fumo_hw empty{};
        EXPECT_EQ(c.Empty, c.Call(empty));
        fumo_hw filled{};
        c.Fill(filled);
        EXPECT_EQ(Filled, c.Call(filled)) << "-99: the operation saw other arguments";
    }
}

TEST(OlviDispatch, WriteNvmWithAnEmptySlotSucceedsWhileReadNvmFails)
{
    fumo_hw hw{};
    uint16_t word = 0x4242;
    EXPECT_EQ(FUMO_SUCCESS, fumo_write_nvm(&hw, 0, 1, &word));
    EXPECT_EQ(FUMO_ERR_CONFIG, fumo_read_nvm(&hw, 0, 1, &word));
    EXPECT_EQ(0x4242, word);
}

// Operations without a result: nothing happens on an empty slot (no
// crash), and a filled slot is called with the caller's arguments.
TEST(OlviDispatch, OperationsWithoutAResultReachTheirSlot)
{
    struct Case {
        const char *Function;
        std::function<void(fumo_hw &)> Fill;
        std::function<void(fumo_hw &)> Call;
    };
    static int calls;
    const Case cases[] = {
        {"fumo_clear_vfta", [](fumo_hw &h) { h.mac.ops.clear_vfta = [](fumo_hw *) { calls++; }; },
         [](fumo_hw &h) { fumo_clear_vfta(&h); }},
        {"fumo_write_vfta",
         [](fumo_hw &h) {
             h.mac.ops.write_vfta = [](fumo_hw *, uint32_t o, uint32_t v) { calls += o == 5 && v == 0x80 ? 1 : 100; };
         },
         [](fumo_hw &h) { fumo_write_vfta(&h, 5, 0x80); }},
        {"fumo_update_mc_addr_list",
         [](fumo_hw &h) {
             h.mac.ops.update_mc_addr_list = [](fumo_hw *, uint8_t *l, uint32_t n) {
                 calls += l != nullptr && n == 2 ? 1 : 100;
             };
         },
         [](fumo_hw &h) {
             uint8_t list[12] = {};
             fumo_update_mc_addr_list(&h, list, 2);
         }},
        {"fumo_config_collision_dist",
         [](fumo_hw &h) { h.mac.ops.config_collision_dist = [](fumo_hw *) { calls++; }; },
         [](fumo_hw &h) { fumo_config_collision_dist(&h); }},
        {"fumo_get_mac_addr",
         [](fumo_hw &h) { h.mac.ops.get_mac_addr = [](fumo_hw *, uint8_t *a) { calls += a != nullptr ? 1 : 100; }; },
         [](fumo_hw &h) {
             uint8_t addr[6] = {};
             fumo_get_mac_addr(&h, addr);
         }},
        {"fumo_clear_hw_cntrs", [](fumo_hw &h) { h.mac.ops.clear_hw_cntrs = [](fumo_hw *) { calls++; }; },
         [](fumo_hw &h) { fumo_clear_hw_cntrs(&h); }},
        {"fumo_shutdown_serdes_link", [](fumo_hw &h) { h.mac.ops.shutdown_serdes = [](fumo_hw *) { calls++; }; },
         [](fumo_hw &h) { fumo_shutdown_serdes_link(&h); }},
        {"fumo_power_up_serdes_link", [](fumo_hw &h) { h.mac.ops.power_up_serdes = [](fumo_hw *) { calls++; }; },
         [](fumo_hw &h) { fumo_power_up_serdes_link(&h); }},
        {"fumo_release_phy", [](fumo_hw &h) { h.phy.ops.release = [](fumo_hw *) { calls++; }; },
         [](fumo_hw &h) { fumo_release_phy(&h); }},
        {"fumo_power_down_phy", [](fumo_hw &h) { h.phy.ops.power_down = [](fumo_hw *) { calls++; }; },
         [](fumo_hw &h) { fumo_power_down_phy(&h); }},
        {"fumo_reload_nvm", [](fumo_hw &h) { h.nvm.ops.reload = [](fumo_hw *) { calls++; }; },
         [](fumo_hw &h) { fumo_reload_nvm(&h); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Function);
        calls = 0;
        fumo_hw empty{};
        c.Call(empty);
        EXPECT_EQ(0, calls);
        fumo_hw filled{};
        c.Fill(filled);
        c.Call(filled);
        EXPECT_EQ(1, calls);
    }
}

TEST(OlviDispatch, PowerUpPhyPowersUpThenAnswersAsSetupLink)
{
    static std::vector<std::string> order;
    struct Case {
        const char *Name;
        bool PowerUp;
        bool SetupLink;
        int32_t Expected;
        std::vector<std::string> Order;
    };
    const Case cases[] = {
        {"both filled", true, true, FUMO_ERR_NVM, {"power_up", "setup_link"}},
        {"no power_up", false, true, FUMO_ERR_NVM, {"setup_link"}},
        {"no setup_link", true, false, FUMO_ERR_CONFIG, {"power_up"}},
        {"neither", false, false, FUMO_ERR_CONFIG, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        order.clear();
        fumo_hw hw{};
        if (c.PowerUp) {
            hw.phy.ops.power_up = [](fumo_hw *) { order.push_back("power_up"); };
        }
        if (c.SetupLink) {
            hw.mac.ops.setup_link = [](fumo_hw *) -> int32_t {
                order.push_back("setup_link");
                return FUMO_ERR_NVM;
            };
        }
        EXPECT_EQ(c.Expected, fumo_power_up_phy(&hw));
        EXPECT_EQ(c.Order, order);
    }
}

TEST(OlviDispatch, MailboxTransfersAreBoundByTheMailboxSize)
{
    static uint16_t seen;
    fumo_hw hw{};
    hw.mbx.size = 16;
    uint32_t msg[17] = {};
    // Empty slots.
    EXPECT_EQ(FUMO_ERR_MBX, fumo_read_mbx(&hw, msg, 4, 0));
    EXPECT_EQ(FUMO_SUCCESS, fumo_write_mbx(&hw, msg, 4, 0));
    EXPECT_EQ(FUMO_ERR_MBX, fumo_write_mbx(&hw, msg, 17, 0)) << "too long even without a write slot";

    hw.mbx.ops.read = [](fumo_hw *, uint32_t *, uint16_t size, uint16_t) -> int32_t {
        seen = size;
        return FUMO_SUCCESS;
    };
    hw.mbx.ops.write = [](fumo_hw *, uint32_t *, uint16_t size, uint16_t) -> int32_t {
        seen = size;
        return FUMO_SUCCESS;
    };
    struct Case {
        const char *Name;
        bool Write;
        uint16_t Count;
        int32_t Expected;
        uint16_t Seen;
    };
    const Case cases[] = {
        {"read of 17 reads 16", false, 17, FUMO_SUCCESS, 16}, {"read of 16", false, 16, FUMO_SUCCESS, 16},
        {"read of 3", false, 3, FUMO_SUCCESS, 3},           {"write of 16", true, 16, FUMO_SUCCESS, 16},
        {"write of 17 is refused", true, 17, FUMO_ERR_MBX, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        seen = 0;
        EXPECT_EQ(c.Expected, c.Write ? fumo_write_mbx(&hw, msg, c.Count, 1) : fumo_read_mbx(&hw, msg, c.Count, 1));
        EXPECT_EQ(c.Seen, seen);
    }
}

// ---- Register access and the generic routines --------------------------------------------

TEST(OlviRegisterAccess, OffsetsAreTranslatedBelowMacType2Only)
{
    struct Case {
        const char *Name;
        uint32_t MacType;
        uint32_t Reaches;
    };
    const Case cases[] = {
        {"MAC type not set", fumo_undefined, 0x0040},
        {"oldest MAC", fumo_Q17, 0x0040},
        {"Q19", fumo_Q19, 0x5400},
        {"server family", fumo_Q60, 0x5400},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        OlviRegisterModel model;
        model.Hw().mac.type = c.MacType;
        model.Register(c.Reaches) = 0x11223344;
        EXPECT_EQ(0x11223344u, fumo_read_reg(&model.Hw(), 0x5400));
        fumo_write_reg(&model.Hw(), 0x5400, 0x55);
        ASSERT_EQ(1u, model.Writes().size());
        EXPECT_EQ(c.Reaches, model.Writes()[0].first);
        model.ClearLog();
        fumo_write_flush(&model.Hw());
        EXPECT_EQ(std::vector<uint32_t>{FUMO_STATUS}, model.Reads());
    }
}

TEST(OlviRegisterAccess, AFailedReadGivesZero)
{
    OlviRegisterModel model;
    model.Hw().mac.type = fumo_Q60;
    model.Adapter().Table().ReadMacRegister32 = [](KEP_ADAPTER_HANDLE, uint32_t, uint32_t *v) -> KEP_STATUS {
        *v = 0xDEADBEEF;
        return KEP_STATUS_NOT_IMPLEMENTED;
    };
    EXPECT_EQ(0u, fumo_read_reg(&model.Hw(), 0x0008));
}

TEST(OlviGenericMac, ReadMacAddrTakesEntryZeroAsThePermanentAndCurrentAddress)
{
    struct Case {
        const char *Name;
        bool EmptySlot;  // the dispatch falls back to the generic routine
    };
    const Case cases[] = {{"default slot", false}, {"empty slot", true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        OlviRegisterModel model;
        fumo_hw &hw = model.Hw();
        hw.device_id = OlviDeviceIdOfMacType(fumo_Q64);
        ASSERT_EQ(FUMO_SUCCESS, fumo_setup_init_funcs(&hw, false));
        if (c.EmptySlot) {
            hw.mac.ops.read_mac_addr = nullptr;
        }
        model.Register(0x5400) = 0x33221100;
        model.Register(0x5404) = 0x80005544;
        model.ClearLog();
        EXPECT_EQ(FUMO_SUCCESS, fumo_read_mac_addr(&hw));
        const uint8_t expected[6] = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55};
        EXPECT_EQ(0, memcmp(expected, hw.mac.perm_addr, 6));
        EXPECT_EQ(0, memcmp(expected, hw.mac.addr, 6));
        EXPECT_EQ((std::vector<uint32_t>{0x5404, 0x5400}), model.Reads()) << "high register first";
        EXPECT_TRUE(model.Writes().empty());
    }
}

TEST(OlviGenericMac, RarSetWritesTheEntryWithItsValidBit)
{
    struct Case {
        const char *Name;
        uint8_t Addr[6];
        uint32_t Index;
        uint32_t Low;
        uint32_t LowValue;
        uint32_t HighValue;
    };
    const Case cases[] = {
        {"entry 0", {0x00, 0x1B, 0x21, 0x3C, 0x4D, 0x5E}, 0, 0x5400, 0x3C211B00, 0x80005E4D},
        {"entry 15", {1, 2, 3, 4, 5, 6}, 15, 0x5478, 0x04030201, 0x80000605},
        {"entry 16 in the upper block", {1, 2, 3, 4, 5, 6}, 16, 0x54E0, 0x04030201, 0x80000605},
        {"a zero address clears the entry", {0, 0, 0, 0, 0, 0}, 3, 0x5418, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        OlviRegisterModel model;
        model.Hw().mac.type = fumo_Q61;
        uint8_t addr[6];
        memcpy(addr, c.Addr, 6);
        EXPECT_EQ(FUMO_SUCCESS, fumo_rar_set_generic(&model.Hw(), addr, c.Index));
        const std::vector<std::pair<uint32_t, uint32_t>> writes = {{c.Low, c.LowValue}, {c.Low + 4, c.HighValue}};
        EXPECT_EQ(writes, model.Writes());
        EXPECT_EQ((std::vector<uint32_t>{FUMO_STATUS, FUMO_STATUS}), model.Reads()) << "a flush after each";
    }
    OlviRegisterModel model;
    EXPECT_EQ(FUMO_ERR_INVALID_ARGUMENT, fumo_rar_set_generic(&model.Hw(), nullptr, 0));
    EXPECT_TRUE(model.Writes().empty());
}

TEST(OlviGenericMac, TheLanIdComesFromTheStatusFunctionBits)
{
    const uint32_t statuses[] = {0x0, 0x4, 0x8, 0xC, 0xFFFFFFF3};
    const uint16_t functions[] = {0, 1, 2, 3, 0};
    for (size_t i = 0; i < sizeof(statuses) / sizeof(statuses[0]); i++) {
        SCOPED_TRACE("status " + OlviHex(statuses[i]));
        OlviRegisterModel model;
        model.Hw().mac.type = fumo_Q60;
        model.Hw().bus.func = 7;
        model.Register(FUMO_STATUS) = statuses[i];
        fumo_set_lan_id_from_status(&model.Hw());
        EXPECT_EQ(functions[i], model.Hw().bus.func);
    }
}

TEST(OlviGenericMac, CollisionDistanceKeepsTheOtherTransmitControlBits)
{
    OlviRegisterModel model;
    model.Hw().mac.type = fumo_Q60;
    model.Register(0x0400) = 0xFFFFFFFF;
    fumo_config_collision_dist_generic(&model.Hw());
    EXPECT_EQ(0xFFC3FFFFu, model.Register(0x0400));
    model.Register(0x0400) = 0x0000000A;
    fumo_config_collision_dist_generic(&model.Hw());
    EXPECT_EQ(0x0003F00Au, model.Register(0x0400));
    EXPECT_EQ(FUMO_STATUS, model.Reads().back()) << "flushed";
}

TEST(OlviGenericMac, ValidateMdiSettingRepairsAForcedAutoSetting)
{
    struct Case {
        const char *Name;
        uint8_t Autoneg;
        uint8_t Mdix;
        int32_t Expected;
        uint8_t MdixAfter;
    };
    const Case cases[] = {
        {"autonegotiation, auto", 1, 0, FUMO_SUCCESS, 0},  {"forced, MDI", 0, 1, FUMO_SUCCESS, 1},
        {"forced, MDI-X", 0, 2, FUMO_SUCCESS, 2},          {"forced, auto", 0, 0, FUMO_ERR_CONFIG, 1},
        {"forced, out of range", 0, 3, FUMO_ERR_CONFIG, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        DebugCapture debug(kInfo);
        fumo_hw hw{};
        hw.mac.autoneg = c.Autoneg;
        hw.phy.mdix = c.Mdix;
        EXPECT_EQ(c.Expected, fumo_validate_mdi_setting_generic(&hw));
        EXPECT_EQ(c.MdixAfter, hw.phy.mdix);
        EXPECT_EQ(c.Expected != FUMO_SUCCESS,
                  debug.Text().find("fumo_validate_mdi_setting_generic: Invalid MDI setting detected\n") !=
                      std::string::npos);
    }
}

TEST(OlviGenericMac, GetMacAddrCopiesEntryZero)
{
    OlviRegisterModel model;
    model.Hw().mac.type = fumo_Q70;
    model.Register(0x5400) = 0xA3A2A1A0;
    model.Register(0x5404) = 0x8000A5A4;
    uint8_t addr[6] = {};
    fumo_get_mac_addr_generic(&model.Hw(), addr);
    const uint8_t expected[6] = {0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5};
    EXPECT_EQ(0, memcmp(expected, addr, 6));
    fumo_get_mac_addr_generic(&model.Hw(), nullptr);
}

TEST(OlviGenericNvm, ReloadSetsTheReloadBitAndFlushes)
{
    OlviRegisterModel model;
    model.Hw().mac.type = fumo_Q60;
    model.Register(0x0018) = 0x00000101;
    fumo_reload_nvm_generic(&model.Hw());
    EXPECT_EQ(0x00002101u, model.Register(0x0018));
    ASSERT_FALSE(model.Reads().empty());
    EXPECT_EQ(FUMO_STATUS, model.Reads().back());
}

} // namespace
