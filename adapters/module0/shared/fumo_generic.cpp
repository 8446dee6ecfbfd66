// The generic defaults of the 1-gigabit shared code's operation tables: the
// null operations, which log their entry and answer 0 (or nothing), and the
// generic routines the default tables install, which every generation's
// initializer may keep or replace.
#include "fumo_generic.h"

#include "fumo_api.h"
#include "fumo_mac.h"
#include "fumo_mbx.h"
#include "fumo_nvm.h"
#include "fumo_rar_entry.h"

#include "kepdebugcategories.h"
#include "kepos_debug.h"
#include "kepos_time.h"

namespace {

// Registers the generic defaults use.
constexpr uint32_t kCtrlExt = 0x00018;
constexpr uint32_t kCtrlExtEeRst = 0x00002000; // reload the settings from the NVM
constexpr uint32_t kTctl = 0x00400;
constexpr uint32_t kTctlColdMask = 0x003FF000;
constexpr uint32_t kTctlColdShift = 12;
constexpr uint32_t kCollisionDistance = 0x3F;
constexpr uint32_t kStatusFuncMask = 0x0000000C;
constexpr uint32_t kStatusFuncShift = 2;
constexpr uint32_t kRal0 = 0x05400;
constexpr uint32_t kRah0 = 0x05404;
constexpr uint32_t kRarLowEntries = 16;         // entries 16 and above sit at kRarHighBase
constexpr uint32_t kRarHighBase = 0x05460;
constexpr uint8_t kMdi = 1;
constexpr uint8_t kMdiX = 2;

void Trace(const char *Function) { KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s\n", Function); }

// Receive-address register pair of an entry; the table's base is moved in
// the oldest register layout.
uint32_t RarLow(const fumo_hw *hw, uint32_t Index)
{
    return Index < kRarLowEntries ? fumo_array_register_base(hw, kRal0) + 8 * Index : kRarHighBase + 8 * Index;
}

} // namespace

// ---- Null operations: each logs its entry and answers 0 or nothing -------------------

int32_t fumo_null_ops_generic(fumo_hw *)
{
    Trace(__func__);
    return FUMO_SUCCESS;
}

bool fumo_null_mng_mode(fumo_hw *)
{
    Trace(__func__);
    return false;
}

void fumo_null_mac_generic(fumo_hw *) { Trace(__func__); }

int32_t fumo_null_link_info(fumo_hw *, uint16_t *, uint16_t *)
{
    Trace(__func__);
    return FUMO_SUCCESS;
}

void fumo_null_update_mc(fumo_hw *, uint8_t *, uint32_t) { Trace(__func__); }

void fumo_null_write_vfta(fumo_hw *, uint32_t, uint32_t) { Trace(__func__); }

int32_t fumo_null_set_obff_timer(fumo_hw *, uint32_t)
{
    Trace(__func__);
    return FUMO_SUCCESS;
}

int32_t fumo_null_set_page(fumo_hw *, uint16_t)
{
    Trace(__func__);
    return FUMO_SUCCESS;
}

int32_t fumo_null_read_reg(fumo_hw *, uint32_t, uint16_t *)
{
    Trace(__func__);
    return FUMO_SUCCESS;
}

int32_t fumo_null_write_reg(fumo_hw *, uint32_t, uint16_t)
{
    Trace(__func__);
    return FUMO_SUCCESS;
}

void fumo_null_phy_generic(fumo_hw *) { Trace(__func__); }

int32_t fumo_null_lplu_state(fumo_hw *, bool)
{
    Trace(__func__);
    return FUMO_SUCCESS;
}

int32_t fumo_read_i2c_byte_null(fumo_hw *, uint8_t, uint8_t, uint8_t *)
{
    Trace(__func__);
    return FUMO_SUCCESS;
}

int32_t fumo_write_i2c_byte_null(fumo_hw *, uint8_t, uint8_t, uint8_t)
{
    Trace(__func__);
    return FUMO_SUCCESS;
}

int32_t fumo_null_read_nvm(fumo_hw *, uint16_t, uint16_t, uint16_t *)
{
    Trace(__func__);
    return FUMO_SUCCESS;
}

int32_t fumo_null_write_nvm(fumo_hw *, uint16_t, uint16_t, uint16_t *)
{
    Trace(__func__);
    return FUMO_SUCCESS;
}

void fumo_null_nvm_generic(fumo_hw *) { Trace(__func__); }

int32_t fumo_null_led_default(fumo_hw *, uint16_t *)
{
    Trace(__func__);
    return FUMO_SUCCESS;
}

int32_t fumo_null_mbx_transact(fumo_hw *, uint32_t *, uint16_t, uint16_t)
{
    Trace(__func__);
    return FUMO_SUCCESS;
}

int32_t fumo_null_mbx_check_for_flag(fumo_hw *, uint16_t)
{
    Trace(__func__);
    return FUMO_SUCCESS;
}

// ---- Generic routines of the default tables ---------------------------------------------

// LAN id from the function bits of the device status register.
void fumo_set_lan_id_from_status(fumo_hw *hw)
{
    Trace(__func__);
    hw->bus.func = static_cast<uint16_t>((fumo_read_reg(hw, FUMO_STATUS) & kStatusFuncMask) >> kStatusFuncShift);
}

void fumo_config_collision_dist_generic(fumo_hw *hw)
{
    Trace(__func__);
    uint32_t tctl = fumo_read_reg(hw, kTctl);
    tctl = (tctl & ~kTctlColdMask) | (kCollisionDistance << kTctlColdShift);
    fumo_write_reg(hw, kTctl, tctl);
    fumo_write_flush(hw);
}

int32_t fumo_rar_set_generic(fumo_hw *hw, uint8_t *addr, uint32_t index)
{
    Trace(__func__);
    if (addr == nullptr) {
        return FUMO_ERR_INVALID_ARGUMENT;
    }
    uint32_t low = 0;
    uint32_t high = 0;
    fumo_rar_entry_words(addr, &low, &high);
    fumo_write_reg(hw, RarLow(hw, index), low);
    fumo_write_flush(hw);
    fumo_write_reg(hw, RarLow(hw, index) + 4, high);
    fumo_write_flush(hw);
    return FUMO_SUCCESS;
}

int32_t fumo_validate_mdi_setting_generic(fumo_hw *hw)
{
    Trace(__func__);
    if (hw->mac.autoneg == 0 && hw->phy.mdix != kMdi && hw->phy.mdix != kMdiX) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Invalid MDI setting detected\n", __func__);
        hw->phy.mdix = kMdi;
        return FUMO_ERR_CONFIG;
    }
    return FUMO_SUCCESS;
}

// The six bytes of receive-address entry 0.
void fumo_get_mac_addr_generic(fumo_hw *hw, uint8_t *mac_addr)
{
    Trace(__func__);
    if (mac_addr == nullptr) {
        return;
    }
    const uint32_t low = fumo_read_reg(hw, kRal0);
    const uint32_t high = fumo_read_reg(hw, kRah0);
    for (uint32_t i = 0; i < 4; i++) {
        mac_addr[i] = static_cast<uint8_t>(low >> (8 * i));
    }
    mac_addr[4] = static_cast<uint8_t>(high);
    mac_addr[5] = static_cast<uint8_t>(high >> 8);
}

void fumo_reload_nvm_generic(fumo_hw *hw)
{
    Trace(__func__);
    KepDelayMicroseconds(10);
    fumo_write_reg(hw, kCtrlExt, fumo_read_reg(hw, kCtrlExt) | kCtrlExtEeRst);
    fumo_write_flush(hw);
}

// ---- Generic default tables -----------------------------------------------------------

void fumo_init_mac_ops_generic(fumo_hw *hw)
{
    Trace(__func__);
    fumo_mac_ops &mac = hw->mac.ops;
    mac.init_mac_params = fumo_null_ops_generic;
    mac.id_led_init = nullptr;
    mac.blink_led = fumo_null_ops_generic;
    mac.check_mng_mode = fumo_null_mng_mode;
    mac.check_for_link = fumo_null_ops_generic;
    mac.cleanup_led = fumo_null_ops_generic;
    mac.clear_hw_cntrs = fumo_null_mac_generic;
    mac.clear_vfta = fumo_null_mac_generic;
    mac.get_bus_info = fumo_null_ops_generic;
    mac.set_lan_id = fumo_set_lan_id_from_status;
    mac.get_link_up_info = fumo_null_link_info;
    mac.led_on = fumo_null_ops_generic;
    mac.led_off = fumo_null_ops_generic;
    mac.update_mc_addr_list = fumo_null_update_mc;
    mac.reset_hw = fumo_null_ops_generic;
    mac.init_hw = fumo_null_ops_generic;
    mac.set_eee = nullptr;
    mac.shutdown_serdes = nullptr;
    mac.power_up_serdes = nullptr;
    mac.setup_link = fumo_null_ops_generic;
    mac.setup_physical_interface = fumo_null_ops_generic;
    mac.setup_led = fumo_null_ops_generic;
    mac.write_vfta = fumo_null_write_vfta;
    mac.config_collision_dist = fumo_config_collision_dist_generic;
    mac.rar_set = fumo_rar_set_generic;
    mac.read_mac_addr = fumo_read_mac_addr_generic;
    mac.validate_mdi_setting = fumo_validate_mdi_setting_generic;
    mac.get_mac_addr = fumo_get_mac_addr_generic;
    mac.set_obff_timer = fumo_null_set_obff_timer;
    mac.get_thermal_sensor_data = nullptr;
    mac.init_thermal_sensor_thresh = nullptr;
    mac.acquire_swfw_sync = nullptr;
    mac.release_swfw_sync = nullptr;
}

void fumo_init_phy_ops_generic(fumo_hw *hw)
{
    Trace(__func__);
    fumo_phy_ops &phy = hw->phy.ops;
    phy.init_phy_params = fumo_null_ops_generic;
    phy.acquire = fumo_null_ops_generic;
    phy.cfg_on_link_up = fumo_null_ops_generic;
    phy.check_polarity = fumo_null_ops_generic;
    phy.check_reset_block = fumo_null_ops_generic;
    phy.commit = fumo_null_ops_generic;
    phy.force_speed_duplex = fumo_null_ops_generic;
    phy.get_cfg_done = fumo_null_ops_generic;
    phy.get_cable_length = fumo_null_ops_generic;
    phy.get_info = fumo_null_ops_generic;
    phy.set_page = fumo_null_set_page;
    phy.read_reg = fumo_null_read_reg;
    phy.read_reg_locked = fumo_null_read_reg;
    phy.read_reg_page = fumo_null_read_reg;
    phy.release = fumo_null_phy_generic;
    phy.reset = fumo_null_ops_generic;
    phy.set_d0_lplu_state = fumo_null_lplu_state;
    phy.set_d3_lplu_state = fumo_null_lplu_state;
    phy.write_reg = fumo_null_write_reg;
    phy.write_reg_locked = fumo_null_write_reg;
    phy.write_reg_page = fumo_null_write_reg;
    phy.power_up = fumo_null_phy_generic;
    phy.power_down = fumo_null_phy_generic;
    phy.read_i2c_byte = fumo_read_i2c_byte_null;
    phy.write_i2c_byte = fumo_write_i2c_byte_null;
}

void fumo_init_nvm_ops_generic(fumo_hw *hw)
{
    Trace(__func__);
    fumo_nvm_ops &nvm = hw->nvm.ops;
    nvm.init_nvm_params = fumo_null_ops_generic;
    nvm.acquire = fumo_null_ops_generic;
    nvm.read = fumo_null_read_nvm;
    nvm.release = fumo_null_nvm_generic;
    nvm.reload = fumo_reload_nvm_generic;
    nvm.update = fumo_null_ops_generic;
    nvm.valid_led_default = fumo_null_led_default;
    nvm.validate = fumo_null_ops_generic;
    nvm.write = fumo_null_write_nvm;
    nvm.get_protected_block_size = fumo_get_protected_block_size_generic;
    // The generations that keep blocks install their own table.
    nvm.get_protected_blocks = nullptr;
    nvm.read_protected_blocks = fumo_read_protected_blocks_generic;
    nvm.write_protected_blocks = fumo_write_protected_blocks_generic;
}

void fumo_init_mbx_ops_generic(fumo_hw *hw)
{
    Trace(__func__);
    fumo_mbx_ops &mbx = hw->mbx.ops;
    mbx.init_mbx_params = fumo_null_ops_generic;
    mbx.read = fumo_null_mbx_transact;
    mbx.write = fumo_null_mbx_transact;
    mbx.read_posted = fumo_read_posted_mbx;
    mbx.write_posted = fumo_write_posted_mbx;
    mbx.check_for_msg = fumo_null_mbx_check_for_flag;
    mbx.check_for_ack = fumo_null_mbx_check_for_flag;
    mbx.check_for_rst = fumo_null_mbx_check_for_flag;
}

int32_t fumo_read_mac_addr_generic(fumo_hw *hw)
{
    Trace(__func__);
    const uint32_t high = fumo_read_reg(hw, kRah0);
    const uint32_t low = fumo_read_reg(hw, kRal0);
    for (uint32_t i = 0; i < 4; i++) {
        hw->mac.perm_addr[i] = static_cast<uint8_t>(low >> (8 * i));
    }
    hw->mac.perm_addr[4] = static_cast<uint8_t>(high);
    hw->mac.perm_addr[5] = static_cast<uint8_t>(high >> 8);
    for (uint32_t i = 0; i < FUMO_ETH_ADDR_LEN; i++) {
        hw->mac.addr[i] = hw->mac.perm_addr[i];
    }
    return FUMO_SUCCESS;
}

