// The J23 optical module's pins: the module I2C bus of the QSFP board,
// which another agent shares through a request and grant pin pair, the
// transmit laser of dual-rate optics and their hard rate select.
#include "kepdebugcategories.h"
#include "tesk_J23.h"
#include "tesk_common.h"
#include "tesk_i2c.h"
#include "tesk_phy.h"
#include "tesk_semaphore.h"

namespace {

template <typename Access>
int32_t WithI2cGrant(tesk_hw *hw, const char *func, Access &&access)
{
    if (!hw->phy.qsfp_shared_i2c) {
        return access();
    }
    tesk_write_reg(hw, TESK_ESDP, tesk_read_reg(hw, TESK_ESDP) | TESK_J23_ESDP_I2C_REQUEST);
    tesk_write_flush(hw);
    int32_t status = TESK_ERR_I2C;
    bool granted = false;
    for (uint32_t poll = 0; poll < TESK_J23_I2C_GRANT_POLLS; poll++) {
        if ((tesk_read_reg(hw, TESK_ESDP) & TESK_J23_ESDP_I2C_GRANT) != 0) {
            granted = true;
            status = access();
            break;
        }
        KepDelayMilliseconds(TESK_J23_I2C_GRANT_POLL_MS);
    }
    if (!granted) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Driver can't access resource, acquiring I2C bus timeout.\n", func);
    }
    tesk_write_reg(hw, TESK_ESDP, tesk_read_reg(hw, TESK_ESDP) & ~TESK_J23_ESDP_I2C_REQUEST);
    tesk_write_flush(hw);
    return status;
}

} // namespace

int32_t tesk_read_i2c_byte_J23(tesk_hw *hw, uint8_t byte_offset, uint8_t dev_addr, uint8_t *data)
{
    return WithI2cGrant(hw, __func__, [&] { return tesk_read_i2c_byte_locked(hw, byte_offset, dev_addr, data); });
}

int32_t tesk_write_i2c_byte_J23(tesk_hw *hw, uint8_t byte_offset, uint8_t dev_addr, uint8_t data)
{
    return WithI2cGrant(hw, __func__, [&] { return tesk_write_i2c_byte_locked(hw, byte_offset, dev_addr, data); });
}

void tesk_disable_tx_laser_multispeed_fiber(tesk_hw *hw)
{
    if (tesk_check_reset_blocked(hw)) {
        return;
    }
    tesk_write_reg(hw, TESK_ESDP, tesk_read_reg(hw, TESK_ESDP) | TESK_J23_ESDP_LASER_OFF);
    tesk_write_flush(hw);
    KepDelayMicroseconds(TESK_J23_LASER_OFF_US);
}

void tesk_enable_tx_laser_multispeed_fiber(tesk_hw *hw)
{
    tesk_write_reg(hw, TESK_ESDP, tesk_read_reg(hw, TESK_ESDP) & ~TESK_J23_ESDP_LASER_OFF);
    tesk_write_flush(hw);
    KepDelayMilliseconds(TESK_J23_LASER_ON_MS);
}

void tesk_flap_tx_laser_multispeed_fiber(tesk_hw *hw)
{
    TESK_DEBUG_ENTER();
    if (tesk_check_reset_blocked(hw) || !hw->mac.tx_laser_flap_pending) {
        return;
    }
    tesk_disable_tx_laser_multispeed_fiber(hw);
    tesk_enable_tx_laser_multispeed_fiber(hw);
    hw->mac.tx_laser_flap_pending = false;
}

void tesk_set_hard_rate_select_speed(tesk_hw *hw, uint32_t speed)
{
    uint32_t esdp = tesk_read_reg(hw, TESK_ESDP);
    switch (speed) {
    case TESK_LINK_SPEED_1GB_FULL:
        esdp = (esdp | TESK_J23_ESDP_RATE_SELECT_DIR) & ~TESK_J23_ESDP_RATE_SELECT_0;
        break;
    case TESK_LINK_SPEED_10GB_FULL:
        esdp |= TESK_J23_ESDP_RATE_SELECT_DIR | TESK_J23_ESDP_RATE_SELECT_0;
        break;
    default:
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Invalid fixed module speed\n", __func__);
        return;
    }
    tesk_write_reg(hw, TESK_ESDP, esdp);
    tesk_write_flush(hw);
}
