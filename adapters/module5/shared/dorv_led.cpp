// The port LED through the GPIO pin registers and the external PHY's LED
// registers (clause 45 device 30, or the firmware's PHY-register commands).
#include "dorv_link.h"
#include "dorv_osdep.h"
#include "dorv_phy.h"
#include "dorv_type.h"

namespace {
constexpr uint32_t kFirstLedPin = 22;
constexpr uint32_t kLastLedPin = 29;
constexpr uint32_t kPinPort = 0x3u;
constexpr uint32_t kPinNotLed = 0x8u;
constexpr uint32_t kPinModeShift = 12;
constexpr uint32_t kPinModeMask = 0x1Fu << kPinModeShift;
constexpr uint32_t kPinBlink = 1u << 11;
constexpr uint32_t kPinMode97 = 0x7u << 7;
constexpr uint32_t kPinMode7 = 1u << 7;
constexpr uint32_t kModeLimit = 32;
constexpr uint32_t kModeBit4 = 0x10;
constexpr uint8_t kLedDevice = 30;
constexpr uint16_t kFirstLed = 0xC430;
constexpr uint16_t kLastLed = 0xC432;
constexpr uint16_t kLedInUse = 0x00F0;
constexpr uint16_t kLedOn = 0x0100;

uint32_t GpioRegister(uint32_t pin) { return 0x88100u + 4u * pin; }

// Devices whose LED pins are not listed in the function capabilities.
bool AllPinsDevice(uint16_t device) { return device == 0x15FF || device == 0x101F || device == 0x0DD2; }

uint8_t PhyAddressOfPort(struct dorv_hw *hw) { return dorv_get_phy_address(hw, hw->port); }

// The first owned LED pin: its register value, and the pin (0 when none).
uint32_t FirstOwned(struct dorv_hw *hw, uint32_t *pin)
{
    for (uint32_t n = kFirstLedPin; n <= kLastLedPin; n++) {
        uint32_t value = dorv_led_owned(hw, n);
        if (value != 0) {
            *pin = n;
            return value;
        }
    }
    *pin = 0;
    return 0;
}
} // namespace

uint32_t dorv_led_owned(struct dorv_hw *hw, uint32_t gpio)
{
    if (!AllPinsDevice(hw->device_id) && (gpio >= DORV_HW_CAP_MAX_GPIO || !hw->func_caps.led[gpio])) {
        return 0;
    }
    uint32_t value = dorv_rd32(hw, GpioRegister(gpio));
    if ((value & kPinNotLed) != 0 || (value & kPinPort) != hw->port) {
        return 0;
    }
    return value;
}

uint32_t dorv_led_get(struct dorv_hw *hw)
{
    uint32_t pin = 0;
    return (FirstOwned(hw, &pin) & kPinModeMask) >> kPinModeShift;
}

bool dorv_led_get_blink(struct dorv_hw *hw)
{
    uint32_t pin = 0;
    return (FirstOwned(hw, &pin) & kPinBlink) != 0;
}

void dorv_led_set(struct dorv_hw *hw, uint32_t mode, bool blink)
{
    if (mode >= kModeLimit) {
        dorv_debug_print(hw, DORV_DEBUG_ALL, "%s: invalid mode passed in %X\n", "dorv_led_set", mode);
        return;
    }
    uint32_t pin = 0;
    uint32_t value = FirstOwned(hw, &pin);
    if (pin == 0) {
        return;
    }
    if (AllPinsDevice(hw->device_id)) {
        value &= ~kPinMode97;
        if ((mode & kModeBit4) == 0) {
            value |= kPinMode7;
        }
    }
    value = (value & ~kPinModeMask) | (mode << kPinModeShift);
    value = blink ? (value | kPinBlink) : (value & ~kPinBlink);
    dorv_wr32(hw, GpioRegister(pin), value);
}

dorv_status dorv_read_phy_led_register(struct dorv_hw *hw, uint16_t led_addr, uint16_t *value)
{
    if ((hw->flags & DORV_HW_FLAG_AQ_PHY_ACCESS_CAPABLE) != 0) {
        uint32_t read = 0;
        dorv_status status = dorv_aq_get_phy_register(hw, DORV_PHY_SELECT_EXTERNAL, kLedDevice, true, false, 0,
                                                      kFirstLed, &read, nullptr);
        if (status == DORV_SUCCESS) {
            *value = static_cast<uint16_t>(read);
        }
        return status;
    }
    return dorv_read_phy_register_clause45(hw, kLedDevice, led_addr, PhyAddressOfPort(hw), value);
}

dorv_status dorv_write_phy_led_register(struct dorv_hw *hw, uint16_t led_addr, uint16_t value)
{
    if ((hw->flags & DORV_HW_FLAG_AQ_PHY_ACCESS_CAPABLE) != 0) {
        return dorv_aq_set_phy_register(hw, DORV_PHY_SELECT_EXTERNAL, kLedDevice, true, false, 0, kFirstLed, value,
                                        nullptr);
    }
    return dorv_write_phy_register_clause45(hw, kLedDevice, led_addr, PhyAddressOfPort(hw), value);
}

dorv_status dorv_get_phy_led(struct dorv_hw *hw, uint16_t *led_addr, uint16_t *val)
{
    *led_addr = 0;
    *val = 0;
    for (uint16_t reg = kFirstLed; reg <= kLastLed; reg++) {
        uint16_t value = 0;
        dorv_status status = dorv_read_phy_led_register(hw, reg, &value);
        if (status != DORV_SUCCESS) {
            return status;
        }
        if ((value & kLedInUse) != 0) {
            *led_addr = reg;
            *val = value;
            break;
        }
    }
    return DORV_SUCCESS;
}

dorv_status dorv_led_set_phy(struct dorv_hw *hw, bool on, uint16_t led_addr, int32_t mode)
{
    uint16_t value = 0;
    dorv_status status = dorv_read_phy_led_register(hw, led_addr, &value);
    if (status != DORV_SUCCESS) {
        return status;
    }
    if ((value & kLedInUse) != 0) {
        status = dorv_write_phy_led_register(hw, led_addr, 0);
        if (status != DORV_SUCCESS) {
            return status;
        }
    }
    status = dorv_write_phy_led_register(hw, led_addr, on ? kLedOn : 0);
    if (status == DORV_SUCCESS && mode >= 0) {
        status = dorv_write_phy_led_register(hw, led_addr, static_cast<uint16_t>(mode));
    }
    return status;
}

dorv_status dorv_blink_phy_link_led(struct dorv_hw *hw, uint32_t time, uint32_t interval)
{
    uint8_t phy = PhyAddressOfPort(hw);
    uint16_t led = 0;
    uint16_t saved = 0;
    for (uint16_t reg = kFirstLed; reg <= kLastLed; reg++) {
        uint16_t value = 0;
        dorv_status status = dorv_read_phy_register_clause45(hw, kLedDevice, reg, phy, &value);
        if (status != DORV_SUCCESS) {
            return status;
        }
        if ((value & kLedInUse) != 0) {
            led = reg;
            saved = value;
            status = dorv_write_phy_register_clause45(hw, kLedDevice, reg, phy, 0);
            if (status != DORV_SUCCESS) {
                return status;
            }
            break;
        }
    }
    dorv_status status = DORV_SUCCESS;
    if (time != 0 && interval != 0) {
        for (uint64_t elapsed = 0; elapsed < static_cast<uint64_t>(time) * 1000u; elapsed += interval) {
            uint16_t value = 0;
            status = dorv_read_phy_register_clause45(hw, kLedDevice, led, phy, &value);
            if (status != DORV_SUCCESS) {
                break;
            }
            status = dorv_write_phy_register_clause45(hw, kLedDevice, led, phy, (value & kLedOn) == 0 ? kLedOn : 0);
            if (status != DORV_SUCCESS) {
                break;
            }
            dorv_msec_delay(interval);
        }
    }
    dorv_status restore = dorv_write_phy_register_clause45(hw, kLedDevice, led, phy, saved);
    return status != DORV_SUCCESS ? status : restore;
}
