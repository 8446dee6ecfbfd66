// The Q19 generation's initializers: the MAC part with its media by device
// ID, the Microwire NVM, the PHY part by MAC type with the PHY reset and
// identification, and the TBI compatibility and PHY initialization
// switches.
#include "fumo_q19.h"

#include "fumo_generic.h"
#include "fumo_legacy_i.h"
#include "fumo_mac.h"
#include "fumo_phy.h"
#include "fumo_phy_link.h"

#include "kepdebugcategories.h"
#include "kepos_time.h"

using namespace fumo_legacy;

namespace {

constexpr uint16_t kFiberDeviceIds[] = {0x1D11, 0x1D22};
constexpr uint32_t kPhyResetSettleMs = 20;

bool IsQ19(const fumo_hw *hw) { return hw->mac.type == fumo_Q19; }

// The TBI switches act on MAC type 2 only; for the other type they say so.
bool TbiApplies(fumo_hw *hw, const char *Function)
{
    if (IsQ19(hw)) {
        return true;
    }
    KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: TBI compatibility workaround for Q19 only.\n", Function);
    return false;
}

void SetTbiFlag(fumo_hw *hw, uint32_t flag, bool state)
{
    uint32_t &flags = hw->dev_spec._Q19.tbi_compatibility;
    flags = state ? flags | flag : flags & ~flag;
}

} // namespace

bool fumo_is_fiber_device_Q19(uint16_t device_id) { return Listed(kFiberDeviceIds, device_id); }

void fumo_init_function_pointers_Q19(fumo_hw *hw)
{
    Trace(__func__);
    hw->mac.ops.init_mac_params = fumo_init_mac_params_Q19;
    hw->nvm.ops.init_nvm_params = fumo_init_nvm_params_Q19;
    hw->phy.ops.init_phy_params = fumo_init_phy_params_Q19;
}

int32_t fumo_init_mac_params_Q19(fumo_hw *hw)
{
    Trace(__func__);
    fumo_mac_ops &mac = hw->mac.ops;
    if (fumo_is_fiber_device_Q19(hw->device_id)) {
        hw->phy.media_type = FUMO_MEDIA_TYPE_FIBER;
        mac.setup_physical_interface = fumo_setup_fiber_link_Q19;
        mac.check_for_link = fumo_check_for_fiber_link_Q19;
        mac.get_link_up_info = fumo_get_speed_and_duplex_fiber_serdes_generic;
    } else {
        hw->phy.media_type = FUMO_MEDIA_TYPE_COPPER;
        mac.setup_physical_interface = fumo_setup_copper_link_Q19;
        mac.check_for_link = fumo_check_for_copper_link_Q19;
        mac.get_link_up_info = fumo_get_speed_and_duplex_copper_generic;
    }
    SetLegacyMacDefaults(hw);
    mac.set_lan_id = fumo_set_lan_id_from_header;
    mac.reset_hw = fumo_reset_hw_Q19;
    mac.init_hw = fumo_init_hw_Q19;
    mac.setup_link = fumo_setup_link_Q19;
    mac.write_vfta = fumo_write_vfta_Q19;
    mac.led_on = fumo_led_on_Q19;
    mac.led_off = fumo_led_off_Q19;
    mac.clear_hw_cntrs = fumo_clear_hw_cntrs_Q19;
    // TBI compatibility belongs to copper Q19 boards only.
    if (!(IsQ19(hw) && hw->phy.media_type == FUMO_MEDIA_TYPE_COPPER)) {
        fumo_set_tbi_compatibility_Q19(hw, false);
    }
    return FUMO_SUCCESS;
}

int32_t fumo_init_nvm_params_Q19(fumo_hw *hw)
{
    Trace(__func__);
    // No EEPROM request handshake: acquire and release keep their defaults.
    SetMicrowireNvm(hw, false);
    return FUMO_SUCCESS;
}

int32_t fumo_init_phy_params_Q19(fumo_hw *hw)
{
    Trace(__func__);
    fumo_phy_part &phy = hw->phy;
    if (phy.media_type != FUMO_MEDIA_TYPE_COPPER) {
        phy.type = FUMO_PHY_TYPE_NONE;
        return FUMO_SUCCESS;
    }
    phy.type = FUMO_PHY_TYPE_M88;
    phy.addr = kPhyAddress;
    phy.reset_delay_us = kPhyResetDelayUs;
    phy.autoneg_mask = kAutonegMask;
    fumo_phy_ops &ops = phy.ops;
    ops.check_polarity = fumo_check_polarity_m88;
    ops.get_cable_length = fumo_get_cable_length_m88;
    ops.get_info = fumo_get_phy_info_m88;
    ops.commit = fumo_phy_sw_reset_generic;
    ops.force_speed_duplex = fumo_phy_force_speed_duplex_Q19;
    ops.get_cfg_done = fumo_get_cfg_done_generic;
    ops.power_up = fumo_power_up_phy_copper;
    ops.power_down = fumo_power_down_phy_copper;
    if (IsQ19(hw)) {
        ops.read_reg = fumo_read_phy_reg_Q19;
        ops.write_reg = fumo_write_phy_reg_Q19;
        ops.reset = fumo_phy_hw_reset_Q19;
    } else {
        ops.read_reg = fumo_read_phy_reg_m88;
        ops.write_reg = fumo_write_phy_reg_m88;
        ops.reset = fumo_phy_hw_reset_generic;
    }
    if (!fumo_init_phy_disabled_Q19(hw)) {
        const int32_t status = ops.reset(hw);
        if (status != FUMO_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Resetting PHY during init failed.\n", __func__);
            return status;
        }
        KepDelayMilliseconds(kPhyResetSettleMs);
    }
    const int32_t status = fumo_get_phy_id(hw);
    if (status != FUMO_SUCCESS) {
        return status;
    }
    const uint32_t expected = IsQ19(hw) ? FUMO_PHY_ID_Q19 : FUMO_PHY_ID_Q30;
    return phy.id == expected ? FUMO_SUCCESS : FUMO_ERR_PHY;
}

// ---- Switches ------------------------------------------------------------------------------

bool fumo_tbi_compatibility_enabled_Q19(fumo_hw *hw)
{
    Trace(__func__);
    return TbiApplies(hw, __func__) && (hw->dev_spec._Q19.tbi_compatibility & FUMO_TBI_COMPATIBILITY_ENABLED) != 0;
}

void fumo_set_tbi_compatibility_Q19(fumo_hw *hw, bool state)
{
    Trace(__func__);
    if (TbiApplies(hw, __func__)) {
        SetTbiFlag(hw, FUMO_TBI_COMPATIBILITY_ENABLED, state);
    }
}

bool fumo_tbi_sbp_enabled_Q19(fumo_hw *hw)
{
    Trace(__func__);
    return TbiApplies(hw, __func__) && (hw->dev_spec._Q19.tbi_compatibility & FUMO_TBI_SBP_ENABLED) != 0;
}

void fumo_set_tbi_sbp_Q19(fumo_hw *hw, bool state)
{
    Trace(__func__);
    if (TbiApplies(hw, __func__)) {
        SetTbiFlag(hw, FUMO_TBI_SBP_ENABLED, state);
    }
}

void fumo_disable_init_phy_Q19(fumo_hw *hw, bool state)
{
    Trace(__func__);
    if (IsQ19(hw)) {
        hw->dev_spec._Q19.phy_init_disabled = state ? 1 : 0;
    }
}

bool fumo_init_phy_disabled_Q19(fumo_hw *hw)
{
    Trace(__func__);
    return IsQ19(hw) && hw->dev_spec._Q19.phy_init_disabled != 0;
}
