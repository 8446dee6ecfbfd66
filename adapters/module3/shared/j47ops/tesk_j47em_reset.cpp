// The embedded MACs' reset: the MAC stopped and quiesced, the PHY
// operations chosen again, the external PHY started, a pending SFP set-up
// done and the PHY reset, then the MAC reset through CTRL (a link reset
// while the link is down or a full reset is forced, a device reset while it
// is up) and the receive addresses brought back.
#include "kepdebugcategories.h"
#include "tesk_common.h"
#include "tesk_j47_features.h"
#include "tesk_j47em_ops.h"
#include "tesk_mac_generic.h"
#include "tesk_mac_reset.h"
#include "tesk_phy.h"

namespace {
constexpr uint32_t kResetSettleMs = 50;
constexpr uint16_t kRetimerSfpDevice = 0x15AC;

// A forced full reset skips the link query. Otherwise the link is checked without waiting and the
// check's status is dropped: link_up starts false, so a check that fails without setting it leads
// to the link reset.
uint32_t ResetBit(tesk_hw *hw)
{
    if (hw->force_full_reset) {
        return TESK_CTRL_LNK_RST;
    }
    uint32_t speed = 0;
    bool link_up = false;
    (void)tesk_check_link(hw, &speed, &link_up, false);
    return link_up ? TESK_CTRL_RST : TESK_CTRL_LNK_RST;
}

// The cycle takes ResetBit as a function because the bit depends on hw and on the link state at
// run time, which a constant could not hold.
const tesk_mac_reset_cycle kCycle = {ResetBit, kResetSettleMs, 0, "%s: Reset polling failed to complete.\n"};

int32_t Failed(int32_t status, const char *func)
{
    KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Reset HW failed, STATUS = %d\n", func, status);
    return status;
}
} // namespace

// Acts only when the alarm register shows one of the reset bits; without one it returns
// TESK_SUCCESS and writes nothing.
int32_t tesk_start_ext_phy_t_j47em(tesk_hw *hw)
{
    uint16_t alarms = 0;
    const int32_t status = tesk_read_phy_reg(hw, TESK_EXT_ALARMS_3, TESK_MDIO_MMD_PMA_PMD, &alarms);
    // One exit serves two cases: a failed read returns its error, and a good read without a reset
    // bit returns TESK_SUCCESS.
    if (status != TESK_SUCCESS || (alarms & TESK_EXT_ALARMS_3_RESET_MASK) == 0) {
        return status;
    }
    uint16_t provisioning = 0;
    const int32_t read = tesk_read_phy_reg(hw, TESK_EXT_PROVISIONING_1, TESK_MDIO_MMD_GLOBAL, &provisioning);
    if (read != TESK_SUCCESS) {
        return read;
    }
    // Only the LASI bit is cleared; the other provisioning bits go back as they were read.
    return tesk_write_phy_reg(hw, TESK_EXT_PROVISIONING_1, TESK_MDIO_MMD_GLOBAL,
                              static_cast<uint16_t>(provisioning & ~TESK_EXT_PROVISIONING_1_LASI));
}

int32_t tesk_reset_hw_J47em(tesk_hw *hw)
{
    TESK_DEBUG_ENTER();
    int32_t status = tesk_stop_adapter(hw);
    if (status != TESK_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Failed to stop adapter, STATUS = %d\n", __func__, status);
        return status;
    }
    tesk_flush_tx_pending(hw);
    tesk_adjust_mac_control_j47em(hw);
    if (hw->phy.ops.init != nullptr) {
        // A failure here is logged but does not end the reset, and the reset cycle below assigns
        // status afresh.
        status = hw->phy.ops.init(hw);
        if (status != TESK_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Failed to initialize PHY ops, STATUS = %d\n", __func__, status);
        }
    }
    if (hw->phy.type == TESK_PHY_TYPE_EXT_10GBASE_T) {
        status = tesk_start_ext_phy_t_j47em(hw);
        if (status != TESK_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Failed to start the external PHY, STATUS = %d\n", __func__,
                          status);
            return status;
        }
    }
    if (hw->phy.sfp_setup_needed) {
        status = hw->mac.ops.setup_sfp != nullptr ? hw->mac.ops.setup_sfp(hw) : TESK_SUCCESS;
        if (status != TESK_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Failed to setup SFP, STATUS = %d\n", __func__, status);
        }
        // The request is dropped whatever the outcome, so a failed set-up is not repeated by the
        // next reset unless the flag is set again.
        hw->phy.sfp_setup_needed = false;
    }
    if (!hw->phy.reset_disable && hw->phy.ops.reset != nullptr) {
        status = hw->phy.ops.reset(hw);
        // Over-temperature is the one PHY reset result that ends the function before the MAC
        // reset; other failures go on to it.
        if (status == TESK_ERR_OVERTEMP) {
            return status;
        }
    }
    status = tesk_run_mac_reset_cycle(hw, kCycle, __func__);
    // A semaphore failure returns at once. Another failure of the cycle still brings the receive
    // addresses back and is reported by the last line.
    if (status == TESK_ERR_SWFW_SYNC) {
        return Failed(status, __func__);
    }
    tesk_reset_receive_addresses(hw);
    tesk_adjust_mac_control_j47em(hw);
    if (hw->device_id == kRetimerSfpDevice) {
        tesk_setup_i2c_mux_pins_j47em(hw);
    }
    return status != TESK_SUCCESS ? Failed(status, __func__) : TESK_SUCCESS;
}
