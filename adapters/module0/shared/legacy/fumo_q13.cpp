// The Q13 generation's initializers (media by device ID, the m88 PHY, the
// Microwire NVM sized by EECD bit 9), its reset, hardware initialization,
// MAC address, statistics clear and PHY power-down.
#include "fumo_q13.h"

#include "fumo_generic.h"
#include "fumo_legacy_i.h"
#include "fumo_mac.h"
#include "fumo_nvm.h"
#include "fumo_phy.h"
#include "fumo_phy_link.h"

#include "kepdebugcategories.h"
#include "kepos_time.h"

using namespace fumo_legacy;

namespace {

constexpr uint16_t kFiberDeviceIds[] = {0x1D33, 0x1D41, 0x1D52, 0x1D62, 0x1D73};
constexpr uint16_t kSerdesDeviceIds[] = {0x1D74, 0x1D75};
constexpr uint16_t kCtrlExtBit17DeviceIds[] = {0x1D75, 0x1D76};

constexpr uint32_t kEecdLargeMicrowire = 0x00000200;  // bit 9: 256 words, 8 address bits
constexpr uint32_t kCtrlExtBit17 = 0x00020000;
constexpr uint32_t kPreResetSettleMs = 10;
constexpr uint32_t kPostResetSettleMs = 5;
constexpr uint8_t kLanIdBit = 0x01;

bool IsLateRevision(const fumo_hw *hw) { return hw->mac.type == fumo_Q31_rev2 || hw->mac.type == fumo_Q32_rev2; }
bool IsFirstPair(const fumo_hw *hw) { return hw->mac.type == fumo_Q13 || hw->mac.type == fumo_Q31; }

} // namespace

bool fumo_is_fiber_device_Q13(uint16_t device_id) { return Listed(kFiberDeviceIds, device_id); }
bool fumo_is_serdes_device_Q13(uint16_t device_id) { return Listed(kSerdesDeviceIds, device_id); }
bool fumo_sets_ctrl_ext_bit17_Q13(uint16_t device_id) { return Listed(kCtrlExtBit17DeviceIds, device_id); }

void fumo_init_function_pointers_Q13(fumo_hw *hw)
{
    Trace(__func__);
    hw->mac.ops.init_mac_params = fumo_init_mac_params_Q13;
    hw->nvm.ops.init_nvm_params = fumo_init_nvm_params_Q13;
    hw->phy.ops.init_phy_params = fumo_init_phy_params_Q13;
}

int32_t fumo_init_mac_params_Q13(fumo_hw *hw)
{
    Trace(__func__);
    fumo_mac_ops &mac = hw->mac.ops;
    if (fumo_is_fiber_device_Q13(hw->device_id)) {
        hw->phy.media_type = FUMO_MEDIA_TYPE_FIBER;
        mac.check_for_link = fumo_check_for_fiber_link_generic;
        mac.setup_physical_interface = fumo_setup_fiber_serdes_link_Q13;
        mac.get_link_up_info = fumo_get_speed_and_duplex_fiber_serdes_generic;
    } else if (fumo_is_serdes_device_Q13(hw->device_id)) {
        hw->phy.media_type = FUMO_MEDIA_TYPE_INTERNAL_SERDES;
        mac.check_for_link = fumo_check_for_serdes_link_generic;
        mac.setup_physical_interface = fumo_setup_fiber_serdes_link_Q13;
        mac.get_link_up_info = fumo_get_speed_and_duplex_fiber_serdes_generic;
    } else {
        hw->phy.media_type = FUMO_MEDIA_TYPE_COPPER;
        mac.check_for_link = fumo_check_for_copper_link_generic;
        mac.setup_physical_interface = fumo_setup_copper_link_Q13;
        mac.get_link_up_info = fumo_get_speed_and_duplex_copper_generic;
    }
    SetLegacyMacDefaults(hw);
    mac.set_lan_id = fumo_set_lan_id_from_header;
    mac.reset_hw = fumo_reset_hw_Q13;
    mac.init_hw = fumo_init_hw_Q13;
    mac.setup_link = fumo_setup_link_generic;
    mac.id_led_init = fumo_id_led_init_generic;
    mac.setup_led = fumo_setup_led_generic;
    mac.cleanup_led = fumo_cleanup_led_generic;
    mac.led_on = fumo_led_on_generic;
    mac.led_off = fumo_led_off_generic;
    mac.read_mac_addr = fumo_read_mac_addr_Q13;
    mac.clear_hw_cntrs = fumo_clear_hw_cntrs_Q13;
    return FUMO_SUCCESS;
}

int32_t fumo_init_nvm_params_Q13(fumo_hw *hw)
{
    Trace(__func__);
    SetMicrowireNvm(hw, (fumo_read_reg(hw, kEecd) & kEecdLargeMicrowire) != 0);
    hw->nvm.ops.acquire = fumo_acquire_nvm_generic;
    hw->nvm.ops.release = fumo_release_nvm_generic;
    return FUMO_SUCCESS;
}

int32_t fumo_init_phy_params_Q13(fumo_hw *hw)
{
    Trace(__func__);
    fumo_phy_part &phy = hw->phy;
    phy.type = FUMO_PHY_TYPE_M88;
    phy.addr = kPhyAddress;
    phy.reset_delay_us = kPhyResetDelayUs;
    phy.autoneg_mask = kAutonegMask;
    fumo_phy_ops &ops = phy.ops;
    ops.check_polarity = fumo_check_polarity_m88;
    ops.force_speed_duplex = fumo_phy_force_speed_duplex_m88;
    ops.get_cable_length = fumo_get_cable_length_m88;
    ops.get_info = fumo_get_phy_info_m88;
    ops.read_reg = fumo_read_phy_reg_m88;
    ops.write_reg = fumo_write_phy_reg_m88;
    ops.commit = fumo_phy_sw_reset_generic;
    ops.get_cfg_done = fumo_get_cfg_done_generic;
    ops.reset = fumo_phy_hw_reset_generic;
    ops.power_up = fumo_power_up_phy_copper;
    ops.power_down = fumo_power_down_phy_copper_Q13;
    const int32_t status = fumo_get_phy_id(hw);
    if (status != FUMO_SUCCESS) {
        return status;
    }
    if (hw->mac.type < fumo_Q13 || hw->mac.type > fumo_Q32_rev2) {
        return FUMO_ERR_PHY;
    }
    return phy.id == FUMO_PHY_ID_Q13 ? FUMO_SUCCESS : FUMO_ERR_PHY;
}

int32_t fumo_reset_hw_Q13(fumo_hw *hw)
{
    Trace(__func__);
    QuiesceForReset(hw, __func__);
    KepDelayMilliseconds(kPreResetSettleMs);
    const uint32_t ctrl = fumo_read_reg(hw, kCtrl) | kCtrlGlobalReset;
    KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Issuing a global reset to Q13/Q31/Q32 MAC\n", __func__);
    if (IsLateRevision(hw)) {
        fumo_write_reg(hw, kCtrlDuplicate, ctrl);
    } else {
        WriteControlThroughIoWindow(hw, ctrl);
    }
    KepDelayMilliseconds(kPostResetSettleMs);
    fumo_write_reg(hw, kManc, fumo_read_reg(hw, kManc) & ~kMancArpEnabled);
    fumo_write_reg(hw, kImc, kAllInterrupts);
    static_cast<void>(fumo_read_reg(hw, kIcr));
    return FUMO_SUCCESS;
}

int32_t fumo_init_hw_Q13(fumo_hw *hw)
{
    Trace(__func__);
    if (fumo_id_led_init(hw) != FUMO_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Error initializing identification LED\n", __func__);
    }
    KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Initializing the IEEE VLAN\n", __func__);
    if (IsFirstPair(hw)) {
        fumo_write_reg(hw, kVlanEtherType, 0);
    }
    fumo_clear_vfta(hw);
    fumo_init_rx_addrs_generic(hw, hw->mac.rar_entry_count);
    ZeroMulticastTable(hw, __func__);
    if (IsFirstPair(hw)) {
        fumo_pcix_mmrbc_workaround_generic(hw);
    }
    const int32_t status = fumo_setup_link(hw);
    SetTransmitDescriptorControl(hw);
    fumo_clear_hw_cntrs_Q13(hw);
    if (fumo_sets_ctrl_ext_bit17_Q13(hw->device_id)) {
        fumo_write_reg(hw, kCtrlExt, fumo_read_reg(hw, kCtrlExt) | kCtrlExtBit17);
    }
    return status;
}

int32_t fumo_read_mac_addr_Q13(fumo_hw *hw)
{
    Trace(__func__);
    for (uint16_t i = 0; i < FUMO_ETH_ADDR_LEN / 2; i++) {
        uint16_t word = 0;
        const int32_t status = fumo_read_nvm(hw, i, 1, &word);
        if (status != FUMO_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: NVM Read Error\n", __func__);
            return status;
        }
        hw->mac.perm_addr[2 * i] = static_cast<uint8_t>(word);
        hw->mac.perm_addr[2 * i + 1] = static_cast<uint8_t>(word >> 8);
    }
    // The second port's address is the first one's with the last bit flipped.
    if (hw->bus.func == 1) {
        hw->mac.perm_addr[FUMO_ETH_ADDR_LEN - 1] ^= kLanIdBit;
    }
    for (uint32_t i = 0; i < FUMO_ETH_ADDR_LEN; i++) {
        hw->mac.addr[i] = hw->mac.perm_addr[i];
    }
    return FUMO_SUCCESS;
}

void fumo_clear_hw_cntrs_Q13(fumo_hw *hw)
{
    Trace(__func__);
    ClearLegacyCounters(hw, true);
}

void fumo_power_down_phy_copper_Q13(fumo_hw *hw)
{
    Trace(__func__);
    PowerDownUnlessManaged(hw);
}
