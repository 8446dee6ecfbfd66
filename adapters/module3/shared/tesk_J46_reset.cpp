// J46 MAC reset, start and link capabilities, which the J47 generations
// keep: the device reset through CTRL under the PHY's semaphore (twice when
// the quiescing asks for it), the receive packet buffer and receive
// addresses brought back with the storage address reserved, the PHY
// powered before the generic start, and the copper PHY's speeds.
#include "tesk_J46.h"
#include "tesk_common.h"
#include "tesk_mac_generic.h"
#include "tesk_mac_reset.h"

namespace {
// FWSM bit 0: the firmware reports the thermal sensor.
constexpr uint32_t kFwsmThermalSensor = 0x1u;
} // namespace

int32_t tesk_reset_hw_J46(tesk_hw *hw)
{
    TESK_DEBUG_ENTER();
    int32_t status = tesk_quiesce_mac(hw);
    if (status != TESK_SUCCESS) {
        return status;
    }
    status = tesk_run_device_reset(hw, __func__);
    if (status == TESK_ERR_SWFW_SYNC) {
        return status;
    }
    tesk_reserve_san_mac_address(hw);
    (void)tesk_get_wwn_prefix(hw, &hw->mac.wwnn_prefix, &hw->mac.wwpn_prefix);
    if ((tesk_read_reg(hw, hw->reg_values->fwsm) & kFwsmThermalSensor) != 0) {
        hw->mac.thermal_sensor_enabled = true;
    }
    return status;
}

int32_t tesk_start_hw_J46(tesk_hw *hw)
{
    TESK_DEBUG_ENTER();
    (void)tesk_set_phy_power(hw, true);
    const int32_t status = tesk_start_hw_generic(hw);
    if (status == TESK_SUCCESS) {
        (void)tesk_start_hw_second_gen(hw);
    }
    return status;
}

int32_t tesk_get_link_capabilities_J46(tesk_hw *hw, uint32_t *speed, bool *autoneg)
{
    TESK_DEBUG_ENTER();
    if (hw->mac.fpga_platform) {
        *speed = TESK_LINK_SPEED_1GB_FULL;
        *autoneg = false;
        return TESK_SUCCESS;
    }
    return tesk_get_copper_link_capabilities_generic(hw, speed, autoneg);
}
