// Dual-rate optical modules: the link is brought up by trying 10 Gb/s and
// then 1 Gb/s, with the module's rate select switched for each; and the
// SFF-8472 soft rate select of such modules.
#include "kepdebugcategories.h"
#include "tesk_common.h"
#include "tesk_port_services.h"

namespace {
constexpr uint32_t kRateSettleMs = 40;
constexpr uint32_t kLinkPollMs = 100;
constexpr uint32_t kTenGigabitPolls = 5;
constexpr uint32_t kOneGigabitPolls = 1;

// Selects the module's rate for the speed, sets up the MAC for it and polls
// the link; link_up tells whether it came.
int32_t TrySpeed(tesk_hw *hw, uint32_t speed, bool wait, uint32_t polls, bool *link_up, const char *func)
{
    switch (hw->phy.media_type) {
    case TESK_MEDIA_TYPE_FIBER:
    case TESK_MEDIA_TYPE_FIBER_FIXED:
        tesk_set_rate_select_speed(hw, speed);
        break;
    case TESK_MEDIA_TYPE_FIBER_QSFP:
        break;
    default:
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Unexpected media type.\n", func);
        break;
    }
    KepDelayMilliseconds(kRateSettleMs);
    int32_t status = tesk_setup_mac_link(hw, speed, wait);
    if (status != TESK_SUCCESS) {
        return status;
    }
    tesk_flap_tx_laser(hw);
    for (uint32_t i = 0; i < polls; i++) {
        KepDelayMilliseconds(kLinkPollMs);
        uint32_t link_speed = 0;
        status = tesk_check_link(hw, &link_speed, link_up, false);
        if (status != TESK_SUCCESS) {
            return status;
        }
        if (*link_up) {
            return TESK_SUCCESS;
        }
    }
    return TESK_SUCCESS;
}

int32_t RateSelectByte(tesk_hw *hw, uint8_t offset, uint8_t rate, const char *func, const char *read_failed,
                       const char *write_failed)
{
    uint8_t value = 0;
    if (tesk_read_i2c_byte(hw, offset, TESK_I2C_SFF8472_ADDR, &value) != TESK_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, read_failed, func);
        return TESK_ERR_PHY;
    }
    value = static_cast<uint8_t>((value & ~TESK_SFF_SOFT_RS_SELECT_MASK) | rate);
    if (tesk_write_i2c_byte(hw, offset, TESK_I2C_SFF8472_ADDR, value) != TESK_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, write_failed, func);
        return TESK_ERR_PHY;
    }
    return TESK_SUCCESS;
}
} // namespace

int32_t tesk_setup_mac_link_multispeed_fiber(tesk_hw *hw, uint32_t speed, bool autoneg_wait_to_complete)
{
    TESK_DEBUG_ENTER();
    uint32_t capabilities = 0;
    bool autoneg = false;
    int32_t status = tesk_get_link_capabilities(hw, &capabilities, &autoneg);
    if (status != TESK_SUCCESS) {
        return status;
    }
    speed &= capabilities;
    uint32_t highest = TESK_LINK_SPEED_UNKNOWN;
    uint32_t tried = 0;
    bool link_up = false;
    if ((speed & TESK_LINK_SPEED_10GB_FULL) != 0) {
        highest = TESK_LINK_SPEED_10GB_FULL;
        tried++;
        status = TrySpeed(hw, TESK_LINK_SPEED_10GB_FULL, autoneg_wait_to_complete, kTenGigabitPolls, &link_up,
                          __func__);
    }
    if (status == TESK_SUCCESS && !link_up && (speed & TESK_LINK_SPEED_1GB_FULL) != 0) {
        if (highest == TESK_LINK_SPEED_UNKNOWN) {
            highest = TESK_LINK_SPEED_1GB_FULL;
        }
        tried++;
        status = TrySpeed(hw, TESK_LINK_SPEED_1GB_FULL, autoneg_wait_to_complete, kOneGigabitPolls, &link_up,
                          __func__);
    }
    if (status == TESK_SUCCESS && !link_up && tried > 1) {
        // No speed brought a link: go back to the highest one tried.
        status = tesk_setup_mac_link_multispeed_fiber(hw, highest, autoneg_wait_to_complete);
    }
    hw->phy.autoneg_advertised = speed & (TESK_LINK_SPEED_10GB_FULL | TESK_LINK_SPEED_1GB_FULL);
    return status;
}

void tesk_set_soft_rate_select_speed(tesk_hw *hw, uint32_t speed)
{
    TESK_DEBUG_ENTER();
    uint8_t rate = 0;
    if (speed == TESK_LINK_SPEED_10GB_FULL) {
        rate = TESK_SFF_SOFT_RS_SELECT_10G;
    } else if (speed == TESK_LINK_SPEED_1GB_FULL) {
        rate = TESK_SFF_SOFT_RS_SELECT_1G;
    } else {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Invalid fixed module speed\n", __func__);
        return;
    }
    if (RateSelectByte(hw, TESK_SFF_SFF_8472_OSCB, rate, __func__, "%s: Failed to read Rx Rate Select RS0\n",
                       "%s: Failed to write Rx Rate Select RS0\n") != TESK_SUCCESS) {
        return;
    }
    (void)RateSelectByte(hw, TESK_SFF_SFF_8472_ESCB, rate, __func__, "%s: Failed to read Rx Rate Select RS1\n",
                         "%s: Failed to write Rx Rate Select RS1\n");
}
