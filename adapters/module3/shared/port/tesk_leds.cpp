// The port LEDs: four per port in LEDCTL, one byte each (a mode nibble and
// a blink bit). Blinking needs a link, so the link is forced up for as long
// as the LED blinks; the copper ports of J47EM drive their LEDs in the PHY
// as well.
#include "tesk_common.h"
#include "tesk_port_services.h"

namespace {
constexpr uint32_t kBlinkSettleMs = 10;
// The copper PHY's LED provisioning registers (device 0x1E): bit 8 drives
// the LED by hand.
constexpr uint32_t kPhyLedProvisioning = 0xC430u;
constexpr uint32_t kPhyVendorDevice = 0x1Eu;
constexpr uint16_t kPhyLedManualSet = 0x0100u;
constexpr uint32_t kJ47emCopperLeds = 3u;
// Where a link-activity LED is when none is set up for it.
constexpr uint32_t kDefaultActivityLedEm = 1u;
constexpr uint32_t kDefaultActivityLed = 2u;

uint32_t ModeMask(uint32_t index) { return TESK_LED_MODE_MASK_BASE << (TESK_LED_FIELD_SHIFT * index); }
uint32_t BlinkBit(uint32_t index) { return TESK_LED_BLINK_BASE << (TESK_LED_FIELD_SHIFT * index); }

int32_t SetMode(tesk_hw *hw, uint32_t index, uint32_t mode)
{
    if (index >= TESK_LED_COUNT) {
        return TESK_ERR_PARAM;
    }
    uint32_t ledctl = tesk_read_reg(hw, TESK_LEDCTL);
    ledctl = (ledctl & ~ModeMask(index)) | (mode << (TESK_LED_FIELD_SHIFT * index));
    tesk_write_reg(hw, TESK_LEDCTL, ledctl);
    tesk_write_flush(hw);
    return TESK_SUCCESS;
}

// The autonegotiation control through the generation's link-control
// routines, changed by `set` and `clear`.
int32_t ChangeLinkControl(tesk_hw *hw, uint32_t set, uint32_t clear)
{
    if (hw->mac.ops.read_link_control == nullptr || hw->mac.ops.write_link_control == nullptr) {
        return TESK_NOT_IMPLEMENTED;
    }
    bool locked = false;
    uint32_t autoc = 0;
    int32_t status = hw->mac.ops.read_link_control(hw, &locked, &autoc);
    if (status != TESK_SUCCESS) {
        return status;
    }
    autoc = (autoc & ~clear) | set;
    return hw->mac.ops.write_link_control(hw, autoc, locked);
}

int32_t SetCopperLed(tesk_hw *hw, uint32_t index, bool on)
{
    if (index >= kJ47emCopperLeds) {
        return TESK_ERR_PARAM;
    }
    uint16_t value = 0;
    int32_t status = tesk_read_phy_reg(hw, kPhyLedProvisioning + index, kPhyVendorDevice, &value);
    if (status != TESK_SUCCESS) {
        return status;
    }
    value = on ? static_cast<uint16_t>(value | kPhyLedManualSet) : static_cast<uint16_t>(value & ~kPhyLedManualSet);
    status = tesk_write_phy_reg(hw, kPhyLedProvisioning + index, kPhyVendorDevice, value);
    if (status != TESK_SUCCESS) {
        return status;
    }
    return on ? tesk_led_on_generic(hw, index) : tesk_led_off_generic(hw, index);
}
} // namespace

void tesk_ledctl_blink(tesk_hw *hw, uint32_t index)
{
    const uint32_t ledctl = tesk_read_reg(hw, TESK_LEDCTL);
    tesk_write_reg(hw, TESK_LEDCTL, (ledctl & ~ModeMask(index)) | BlinkBit(index));
}

void tesk_ledctl_link_activity(tesk_hw *hw, uint32_t index)
{
    const uint32_t ledctl = tesk_read_reg(hw, TESK_LEDCTL);
    tesk_write_reg(hw, TESK_LEDCTL, (ledctl & ~(ModeMask(index) | BlinkBit(index))) |
                                        (TESK_LED_MODE_LINK_ACTIVE << (TESK_LED_FIELD_SHIFT * index)));
}

int32_t tesk_led_on_generic(tesk_hw *hw, uint32_t index)
{
    TESK_DEBUG_ENTER();
    return SetMode(hw, index, TESK_LED_MODE_ON);
}

int32_t tesk_led_off_generic(tesk_hw *hw, uint32_t index)
{
    TESK_DEBUG_ENTER();
    return SetMode(hw, index, TESK_LED_MODE_OFF);
}

int32_t tesk_blink_led_start_generic(tesk_hw *hw, uint32_t index)
{
    TESK_DEBUG_ENTER();
    if (index >= TESK_LED_COUNT) {
        return TESK_ERR_PARAM;
    }
    uint32_t speed = 0;
    bool link_up = false;
    (void)tesk_check_link(hw, &speed, &link_up, false);
    if (!link_up) {
        const int32_t status = ChangeLinkControl(hw, TESK_AUTOC_FLU | TESK_AUTOC_RESTART, 0);
        if (status != TESK_SUCCESS) {
            return status;
        }
        tesk_write_flush(hw);
        KepDelayMilliseconds(kBlinkSettleMs);
    }
    tesk_ledctl_blink(hw, index);
    tesk_write_flush(hw);
    return TESK_SUCCESS;
}

int32_t tesk_blink_led_stop_generic(tesk_hw *hw, uint32_t index)
{
    TESK_DEBUG_ENTER();
    if (index >= TESK_LED_COUNT) {
        return TESK_ERR_PARAM;
    }
    const int32_t status = ChangeLinkControl(hw, TESK_AUTOC_RESTART, TESK_AUTOC_FLU);
    if (status != TESK_SUCCESS) {
        return status;
    }
    tesk_ledctl_link_activity(hw, index);
    tesk_write_flush(hw);
    return TESK_SUCCESS;
}

int32_t tesk_find_link_activity_led_generic(tesk_hw *hw)
{
    TESK_DEBUG_ENTER();
    const uint32_t ledctl = tesk_read_reg(hw, TESK_LEDCTL);
    for (uint32_t i = 0; i < TESK_LED_COUNT; i++) {
        if (((ledctl >> (TESK_LED_FIELD_SHIFT * i)) & TESK_LED_MODE_MASK_BASE) == TESK_LED_MODE_LINK_ACTIVE) {
            hw->mac.led_link_act = static_cast<uint8_t>(i);
            return TESK_SUCCESS;
        }
    }
    const bool embedded = hw->mac.type == tesk_mac_J47EM_x || hw->mac.type == tesk_mac_J47EM_a;
    hw->mac.led_link_act = static_cast<uint8_t>(embedded ? kDefaultActivityLedEm : kDefaultActivityLed);
    return TESK_SUCCESS;
}

int32_t tesk_led_on_t_J47em(tesk_hw *hw, uint32_t index)
{
    TESK_DEBUG_ENTER();
    return SetCopperLed(hw, index, true);
}

int32_t tesk_led_off_t_J47em(tesk_hw *hw, uint32_t index)
{
    TESK_DEBUG_ENTER();
    return SetCopperLed(hw, index, false);
}
