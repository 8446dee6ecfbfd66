// The 2.5-gigabit MAC (Q71): its initializer, the MAC parameters and MAC
// operations (reset, initialization, copper set-up, LEDs, EEE in the MAC),
// and the PHY parameters of its internal PHY with low-power link-up.
#include "fumo_q71.h"

#include "fumo_api.h"
#include "fumo_generic.h"
#include "fumo_mac.h"
#include "fumo_nvm.h"
#include "fumo_phy.h"
#include "fumo_phy_link.h"
#include "fumo_q60.h"
#include "fumo_q60_nvm.h"
#include "fumo_q70.h"
#include "fumo_q70_regs.h"

#include "kepdebugcategories.h"
#include "kepos_debug.h"
#include "kepos_time.h"

namespace {

void Trace(const char *Function) { KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s\n", Function); }

constexpr uint16_t kMulticastTableSize = 128;
constexpr uint16_t kReceiveAddressEntries = 16;
constexpr uint32_t kPhyResetDelayUs = 100;
constexpr uint16_t kAutonegMask = 0x00AF;
constexpr uint32_t kPhyIdFailureDelayMs = 100;

// Sets or clears bits of a register.
void SetBits(fumo_hw *hw, uint32_t reg, uint32_t bits, bool set)
{
    const uint32_t value = fumo_read_reg(hw, reg);
    fumo_write_reg(hw, reg, set ? (value | bits) : (value & ~bits));
}

} // namespace

void fumo_init_function_pointers_2500mbps(fumo_hw *hw)
{
    Trace(__func__);
    fumo_init_mac_ops_generic(hw);
    fumo_init_phy_ops_generic(hw);
    fumo_init_nvm_ops_generic(hw);
    hw->mac.ops.init_mac_params = fumo_init_mac_params_q71;
    hw->nvm.ops.init_nvm_params = fumo_init_nvm_params_q71;
    hw->phy.ops.init_phy_params = fumo_init_phy_params_q71;
}

int32_t fumo_init_mac_params_q71(fumo_hw *hw)
{
    Trace(__func__);
    fumo_init_mac_ops_generic(hw);
    fumo_mac_part &mac = hw->mac;
    mac.mta_reg_count = kMulticastTableSize;
    hw->phy.media_type = FUMO_MEDIA_TYPE_COPPER;
    mac.rar_entry_count = kReceiveAddressEntries;
    hw->dev_spec._Q71.clear_semaphore_once = 1;
    mac.arc_subsystem_valid = 1;
    mac.asf_firmware_present = 1;

    fumo_mac_ops &ops = mac.ops;
    ops.set_eee = fumo_set_eee_q71;
    ops.reset_hw = fumo_reset_hw_q71;
    ops.init_hw = fumo_init_hw_q71;
    ops.setup_link = fumo_setup_link_generic;
    ops.check_for_link = fumo_check_for_copper_link_generic;
    ops.get_link_up_info = fumo_get_speed_and_duplex_copper_generic;
    ops.get_thermal_sensor_data = fumo_get_thermal_sensor_data_generic;
    ops.init_thermal_sensor_thresh = fumo_init_thermal_sensor_thresh_generic;
    ops.acquire_swfw_sync = fumo_acquire_swfw_sync_q71;
    ops.release_swfw_sync = fumo_release_swfw_sync_q71;
    ops.setup_physical_interface = fumo_setup_copper_link_q71;
    ops.update_mc_addr_list = fumo_update_mc_addr_list_generic;
    ops.write_vfta = fumo_write_vfta_generic;
    ops.cleanup_led = fumo_cleanup_led_generic;
    ops.id_led_init = fumo_id_led_init_q71;
    ops.blink_led = fumo_blink_led_q71;
    return FUMO_SUCCESS;
}

int32_t fumo_id_led_init_q71(fumo_hw *hw)
{
    Trace(__func__);
    hw->mac.ledctl_default = fumo_read_reg(hw, FUMO_Q71_LEDCTL);
    return FUMO_SUCCESS;
}

int32_t fumo_blink_led_q71(fumo_hw *hw)
{
    Trace(__func__);
    static_cast<void>(fumo_id_led_init_q71(hw));
    const uint32_t ledctl = (hw->mac.ledctl_default & ~FUMO_Q71_LEDCTL_BLINK_CLEAR) | FUMO_Q71_LEDCTL_BLINK;
    fumo_write_reg(hw, FUMO_Q71_LEDCTL, ledctl);
    return FUMO_SUCCESS;
}

int32_t fumo_reset_hw_q71(fumo_hw *hw)
{
    Trace(__func__);
    fumo_quiesce_pcie_for_reset_generic(hw, __func__, FUMO_TX_STOP_PAD_ONLY);

    const uint32_t ctrl = fumo_read_reg(hw, FUMO_Q7X_CTRL);
    KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Issuing a global reset to MAC\n", __func__);
    fumo_write_reg(hw, FUMO_Q7X_CTRL, ctrl | FUMO_Q7X_CTRL_RST);
    if (fumo_get_auto_rd_done_generic(hw) != FUMO_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Auto Read Done did not complete\n", __func__);
    }
    fumo_write_reg(hw, FUMO_Q7X_IMC, FUMO_Q7X_IMC_ALL);
    static_cast<void>(fumo_read_reg(hw, FUMO_Q7X_ICR));
    return fumo_check_alt_mac_addr_generic(hw);
}

int32_t fumo_get_cfg_done_q71(fumo_hw *hw)
{
    Trace(__func__);
    return fumo_wait_cfg_done_q70(hw, __func__);
}

int32_t fumo_init_hw_q71(fumo_hw *hw)
{
    Trace(__func__);
    hw->phy.ops.get_cfg_done = fumo_get_cfg_done_q71;
    return fumo_init_hw_base(hw);
}

int32_t fumo_setup_copper_link_q71(fumo_hw *hw)
{
    Trace(__func__);
    uint32_t ctrl = fumo_read_reg(hw, FUMO_Q7X_CTRL);
    ctrl = (ctrl & ~FUMO_Q7X_CTRL_SPEED_BITS) | FUMO_Q7X_CTRL_SLU;
    fumo_write_reg(hw, FUMO_Q7X_CTRL, ctrl);
    SetBits(hw, FUMO_Q71_PHPM, FUMO_Q71_PHPM_SPD_EN, false);
    return fumo_setup_copper_link_generic(hw);
}

int32_t fumo_set_eee_q71(fumo_hw *hw, bool adv2p5G, bool adv1G, bool adv100M)
{
    Trace(__func__);
    if (hw->mac.type != fumo_Q71 || hw->phy.media_type != FUMO_MEDIA_TYPE_COPPER) {
        return FUMO_SUCCESS;
    }
    uint32_t ipcnfg = fumo_read_reg(hw, FUMO_Q71_IPCNFG);
    uint32_t eeer = fumo_read_reg(hw, FUMO_Q71_EEER);
    const uint32_t advertised = FUMO_Q71_IPCNFG_EEE_2_5G | FUMO_Q71_IPCNFG_EEE_1G | FUMO_Q71_IPCNFG_EEE_100M;
    if (hw->dev_spec._Q71.eee_disable != 0) {
        ipcnfg &= ~advertised;
        eeer &= ~FUMO_Q71_EEER_LPI_BITS;
    } else {
        ipcnfg &= ~advertised;
        ipcnfg |= (adv2p5G ? FUMO_Q71_IPCNFG_EEE_2_5G : 0u) | (adv1G ? FUMO_Q71_IPCNFG_EEE_1G : 0u) |
                  (adv100M ? FUMO_Q71_IPCNFG_EEE_100M : 0u);
        if ((fumo_read_reg(hw, FUMO_Q71_EEE_SU) & FUMO_Q71_EEE_SU_LPI_CLK_STP) != 0) {
            KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: LPI Clock Stop Bit should not be set!\n", __func__);
        }
        eeer |= FUMO_Q71_EEER_LPI_BITS;
    }
    fumo_write_reg(hw, FUMO_Q71_IPCNFG, ipcnfg);
    fumo_write_reg(hw, FUMO_Q71_EEER, eeer);
    static_cast<void>(fumo_read_reg(hw, FUMO_Q71_IPCNFG));
    static_cast<void>(fumo_read_reg(hw, FUMO_Q71_EEER));
    return FUMO_SUCCESS;
}

int32_t fumo_set_d0_lplu_state_q71(fumo_hw *hw, bool active)
{
    Trace(__func__);
    SetBits(hw, FUMO_Q71_PHPM, FUMO_Q71_PHPM_D0_LPLU, active);
    return FUMO_SUCCESS;
}

int32_t fumo_set_d3_lplu_state_q71(fumo_hw *hw, bool active)
{
    Trace(__func__);
    SetBits(hw, FUMO_Q71_PHPM, FUMO_Q71_PHPM_D3_LPLU, active);
    return FUMO_SUCCESS;
}

int32_t fumo_init_phy_params_q71(fumo_hw *hw)
{
    Trace(__func__);
    fumo_phy_part &phy = hw->phy;
    phy.ops.read_i2c_byte = fumo_read_i2c_byte_generic;
    phy.ops.write_i2c_byte = fumo_write_i2c_byte_generic;
    if (phy.media_type != FUMO_MEDIA_TYPE_COPPER) {
        phy.type = FUMO_PHY_TYPE_NONE;
        return FUMO_SUCCESS;
    }
    phy.reset_delay_us = kPhyResetDelayUs;
    phy.ops.power_up = fumo_power_up_phy_copper;
    phy.ops.power_down = fumo_power_down_phy_copper_base;
    phy.autoneg_mask = kAutonegMask;
    phy.ops.acquire = fumo_acquire_phy_base;
    phy.ops.release = fumo_release_phy_base;
    phy.ops.check_reset_block = fumo_check_reset_block_generic;
    phy.ops.commit = fumo_phy_sw_reset_generic;
    phy.ops.reset = fumo_phy_hw_reset_generic;

    // The PHY reset must not change the MAC's extended control.
    const uint32_t ctrlExt = fumo_read_reg(hw, FUMO_CTRL_EXT);
    const int32_t reset = phy.ops.reset(hw);
    if (reset != FUMO_SUCCESS) {
        return reset;
    }
    fumo_write_reg(hw, FUMO_CTRL_EXT, ctrlExt);

    phy.ops.read_reg = fumo_read_phy_reg_gpy;
    phy.ops.write_reg = fumo_write_phy_reg_gpy;
    const int32_t status = fumo_get_phy_id(hw);
    phy.id &= ~FUMO_Q71_PHY_ID_REVISION_BITS;
    KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: PHY ID value = 0x%08x\n", __func__, static_cast<unsigned>(phy.id));
    if (phy.id == FUMO_Q71_INTERNAL_PHY_ID) {
        phy.type = FUMO_Q71_PHY_TYPE_GPY;
        phy.ops.set_d0_lplu_state = fumo_set_d0_lplu_state_q71;
        phy.ops.set_d3_lplu_state = fumo_set_d3_lplu_state_q71;
        return status;
    }
    KepDelayMilliseconds(kPhyIdFailureDelayMs);
    KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Failed to read PHY ID\n", __func__);
    return FUMO_ERR_Q71_PHY_ID;
}
