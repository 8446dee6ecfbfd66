// The J23 MAC reset and start: the reset keeps the link-control words it
// found the first time and puts them back after later resets, reserves a
// receive-address entry for the storage (SAN) address, and the start of
// revision-0 parts programs the fixes those parts need.
#include "devicegen_ops_i.h"
#include "kepdebugcategories.h"
#include "tesk_J23.h"
#include "tesk_common.h"
#include "tesk_mac_generic.h"
#include "tesk_mac_reset.h"
#include "tesk_rx_filters.h"

namespace {

constexpr uint32_t kResetBits = TESK_J23_CTRL_RESET | TESK_J23_CTRL_LINK_RESET;
constexpr uint16_t kPcieTimeoutFix = 0x0005u; // bits 0 and 2 of device control 2

// One MAC reset: the full software reset when a full reset is forced or the
// link is down, else the link reset; false when the bits did not clear.
bool ResetOnce(tesk_hw *hw)
{
    uint32_t bit = TESK_J23_CTRL_LINK_RESET;
    if (!hw->force_full_reset) {
        uint32_t speed = 0;
        bool up = false;
        (void)tesk_check_link(hw, &speed, &up, false);
        bit = up ? TESK_J23_CTRL_RESET : TESK_J23_CTRL_LINK_RESET;
    }
    tesk_write_reg(hw, TESK_CTRL, tesk_read_reg(hw, TESK_CTRL) | bit);
    tesk_write_flush(hw);
    bool done = false;
    for (uint32_t poll = 0; poll < TESK_J23_RESET_POLLS && !done; poll++) {
        KepDelayMicroseconds(TESK_J23_RESET_POLL_US);
        done = (tesk_read_reg(hw, TESK_CTRL) & kResetBits) == 0;
    }
    return done;
}

// Puts the link-control words kept at the first reset back, or keeps them
// when this is the first.
int32_t RestoreLinkControl(tesk_hw *hw, uint32_t pre_reset_autoc)
{
    const uint32_t autoc = tesk_read_reg(hw, TESK_J23_AUTOC);
    uint32_t autoc2 = tesk_read_reg(hw, TESK_J23_AUTOC2);
    if ((autoc2 & TESK_J23_AUTOC2_PIPELINE_MASK) != 0) {
        autoc2 &= ~TESK_J23_AUTOC2_PIPELINE_MASK;
        tesk_write_reg(hw, TESK_J23_AUTOC2, autoc2);
        tesk_write_flush(hw);
    }
    tesk_mac_info &mac = hw->mac;
    if (!mac.saved_link_control_valid) {
        mac.saved_link_control = autoc;
        mac.saved_link_control_2 = autoc2;
        mac.saved_link_control_valid = true;
        return TESK_SUCCESS;
    }
    if (hw->phy.multispeed_fiber && tesk_manageability_receive_enabled(hw)) {
        mac.saved_link_control =
            (mac.saved_link_control & ~TESK_J23_AUTOC_LMS_MASK) | (pre_reset_autoc & TESK_J23_AUTOC_LMS_MASK);
    }
    if (autoc != mac.saved_link_control && mac.ops.write_link_control != nullptr) {
        const int32_t status = mac.ops.write_link_control(hw, mac.saved_link_control, false);
        if (status != TESK_SUCCESS) {
            return status;
        }
    }
    if ((autoc2 & TESK_J23_AUTOC2_UPPER_MASK) != (mac.saved_link_control_2 & TESK_J23_AUTOC2_UPPER_MASK)) {
        tesk_write_reg(hw, TESK_J23_AUTOC2,
                       (mac.saved_link_control_2 & TESK_J23_AUTOC2_UPPER_MASK) | (autoc2 & ~TESK_J23_AUTOC2_UPPER_MASK));
    }
    return TESK_SUCCESS;
}

} // namespace

int32_t tesk_reset_hw_J23(tesk_hw *hw)
{
    TESK_DEBUG_ENTER();
    int32_t status = tesk_stop_adapter(hw);
    if (status != TESK_SUCCESS) {
        return status;
    }
    tesk_flush_tx_pending(hw);
    status = hw->phy.ops.init != nullptr ? hw->phy.ops.init(hw) : TESK_SUCCESS;
    if (hw->phy.sfp_setup_needed) {
        status = hw->mac.ops.setup_sfp != nullptr ? hw->mac.ops.setup_sfp(hw) : TESK_SUCCESS;
        hw->phy.sfp_setup_needed = false;
    }
    if (!hw->phy.reset_disable && hw->phy.ops.reset != nullptr) {
        (void)hw->phy.ops.reset(hw);
    }
    const uint32_t pre_reset_autoc = tesk_read_reg(hw, TESK_J23_AUTOC);
    bool again = true;
    while (again) {
        if (!ResetOnce(hw)) {
            KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Reset polling failed to complete.\n", __func__);
            status = TESK_ERR_RESET_FAILED;
        }
        KepDelayMilliseconds(TESK_J23_RESET_SETTLE_MS);
        again = (hw->mac.flags & TESK_FLAGS_DOUBLE_RESET_REQUIRED) != 0;
        hw->mac.flags &= ~TESK_FLAGS_DOUBLE_RESET_REQUIRED;
    }
    const int32_t restored = RestoreLinkControl(hw, pre_reset_autoc);
    if (restored != TESK_SUCCESS) {
        return restored;
    }
    (void)tesk_get_mac_addr(hw, hw->mac.perm_addr);
    hw->mac.num_rar_entries = TESK_J23_RAR_ENTRIES;
    (void)tesk_init_rx_addrs(hw);
    tesk_reserve_san_mac_address(hw);
    (void)tesk_get_wwn_prefix(hw, &hw->mac.wwnn_prefix, &hw->mac.wwpn_prefix);
    return status;
}

int32_t tesk_start_hw_J23(tesk_hw *hw)
{
    TESK_DEBUG_ENTER();
    const int32_t status = tesk_start_hw_generic(hw);
    if (status == TESK_SUCCESS) {
        (void)tesk_start_hw_second_gen(hw);
        hw->mac.tx_laser_flap_pending = true;
    }
    return status;
}

int32_t tesk_start_hw_rev_0_J23(tesk_hw *hw)
{
    TESK_DEBUG_ENTER();
    hw->phy.media_type = tesk_get_media_type(hw);
    (void)tesk_identify_phy(hw);
    (void)tesk_init_rx_addrs(hw);
    (void)tesk_clear_vfta(hw);
    (void)tesk_clear_hw_cntrs(hw);
    tesk_write_reg(hw, TESK_CTRL_EXT, tesk_read_reg(hw, TESK_CTRL_EXT) | TESK_J23_CTRL_EXT_REV0);
    tesk_write_flush(hw);
    tesk_write_reg(hw, TESK_J23_REV0_REGISTER, 0);
    tesk_write_flush(hw);
    for (uint32_t queue = 0; queue < hw->mac.max_tx_queues; queue++) {
        tesk_write_reg(hw, TESK_RTTDQSEL, queue);
        tesk_write_reg(hw, TESK_RTTBCNRC, 0);
    }
    tesk_write_flush(hw);
    auto *handle = static_cast<KEP_ADAPTER_HANDLE>(hw->back);
    const uint16_t control2 = KepReadPciExConfigWord(handle, TESK_PCI_DEVICE_CONTROL2);
    (void)KepWritePciExConfigWord(handle, TESK_PCI_DEVICE_CONTROL2, static_cast<uint16_t>(control2 | kPcieTimeoutFix));
    hw->adapter_stopped = false;
    return TESK_SUCCESS;
}
