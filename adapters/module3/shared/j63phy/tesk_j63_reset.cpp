// The J63 MAC reset and bring-up. The firmware manages the PHY, so the
// reset only quiesces the MAC, resets it through CTRL and brings its
// receive addresses back; the bring-up reads the firmware version and powers
// the PHY on before the generic start.
#include "kepdebugcategories.h"
#include "tesk_common.h"
#include "tesk_j63_link.h"
#include "tesk_mac_generic.h"
#include "tesk_mac_reset.h"

namespace {
constexpr uint32_t kFwsmFirmwareMode = 0x1u;
} // namespace

int32_t tesk_reset_hw_J63(tesk_hw *hw)
{
    TESK_DEBUG_ENTER();
    int32_t status = tesk_quiesce_mac(hw);
    if (status != TESK_SUCCESS) {
        return status;
    }
    if (hw->phy.ops.init != nullptr) {
        status = hw->phy.ops.init(hw);
        if (status != TESK_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Failed to initialize PHY ops, STATUS = %d\n", __func__, status);
        }
    }
    status = tesk_run_device_reset(hw, __func__);
    if (status == TESK_ERR_SWFW_SYNC) {
        return status;
    }
    if ((tesk_read_reg(hw, hw->reg_values->fwsm) & kFwsmFirmwareMode) != 0) {
        hw->mac.fw_manageability_present = true;
    }
    return status;
}

int32_t tesk_bring_up_hw_J63(tesk_hw *hw)
{
    TESK_DEBUG_ENTER();
    const int32_t status = tesk_get_fw_ver(hw);
    if (status != TESK_SUCCESS) {
        return status;
    }
    (void)tesk_set_phy_power(hw, true);
    const int32_t started = tesk_start_hw_generic(hw);
    if (started != TESK_SUCCESS) {
        return started;
    }
    return tesk_start_hw_second_gen(hw);
}
