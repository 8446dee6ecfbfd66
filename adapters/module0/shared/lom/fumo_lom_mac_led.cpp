// LEDs of the LOM MACs: the first generation's LEDCTL (or, with the ZAV
// PHY, its LED register), the VOG generations' LED configuration in the
// PHY (page 768 register 30) and their mode words.
#include "fumo_lom_mac.h"

#include "fumo_api.h"
#include "fumo_lom_i.h"
#include "fumo_lom_regs.h"
#include "fumo_phy.h"

#include "kepos_debug.h"

using namespace fumo_lom_regs;
using namespace fumo_lom;

namespace {

constexpr uint32_t kZavLedReg = 27;
constexpr uint16_t kZavLedCleanup = 0x00;
constexpr uint16_t kZavLedOn = 0x27;
constexpr uint16_t kZavLedOff = 0x26;
constexpr uint32_t kLeds = 4;
constexpr uint32_t kFieldBits = 5;
constexpr uint32_t kFieldMask = 0x1F;
constexpr uint32_t kFieldOn = 0x2;
constexpr uint32_t kFieldOff = 0xA;
constexpr uint32_t kFieldModeMask = 0x7;
constexpr uint32_t kFieldModeLinkUp = 2;
constexpr uint32_t kFieldInvert = 0x8;
constexpr uint16_t kLedWordOffset = 0x04;


int32_t WriteLed(fumo_hw *hw, uint16_t zavValue, uint32_t ledctl)
{
    if (hw->phy.type == FUMO_PHY_TYPE_ZAV) {
        return fumo_write_phy_reg(hw, kZavLedReg, zavValue);
    }
    fumo_write_reg(hw, kLedctl, ledctl);
    return FUMO_SUCCESS;
}

// Without link, every LED field shown on link-up has its invert bit toggled
// so that the LED shows the requested state; the word goes to the PHY.
int32_t WriteVogLed(fumo_hw *hw, uint32_t word)
{
    if ((fumo_read_reg(hw, kStatus) & kStatusLinkUp) == 0) {
        for (uint32_t i = 0; i < kLeds; i++) {
            const uint32_t field = (word >> (kFieldBits * i)) & kFieldMask;
            if ((field & kFieldModeMask) == kFieldModeLinkUp) {
                word ^= kFieldInvert << (kFieldBits * i);
            }
        }
    }
    return fumo_write_phy_reg(hw, kLedConfig, static_cast<uint16_t>(word));
}

uint32_t SetField(uint32_t word, uint32_t led, uint32_t field)
{
    const uint32_t shift = kFieldBits * led;
    return (word & ~(kFieldMask << shift)) | (field << shift);
}

} // namespace

int32_t fumo_cleanup_led_rux8lan(fumo_hw *hw)
{
    Trace(__func__);
    return WriteLed(hw, kZavLedCleanup, hw->mac.ledctl_default);
}

int32_t fumo_led_on_rux8lan(fumo_hw *hw)
{
    Trace(__func__);
    return WriteLed(hw, kZavLedOn, hw->mac.ledctl_mode2);
}

int32_t fumo_led_off_rux8lan(fumo_hw *hw)
{
    Trace(__func__);
    return WriteLed(hw, kZavLedOff, hw->mac.ledctl_mode1);
}

int32_t fumo_id_led_init_voglan(fumo_hw *hw)
{
    Trace(__func__);
    uint16_t data = 0;
    const int32_t status = hw->nvm.ops.valid_led_default != nullptr ? hw->nvm.ops.valid_led_default(hw, &data)
                                                                    : fumo_read_nvm(hw, kLedWordOffset, 1, &data);
    if (status != FUMO_SUCCESS) {
        return status;
    }
    fumo_mac_part &mac = hw->mac;
    mac.ledctl_default = fumo_read_reg(hw, kLedctl);
    mac.ledctl_mode1 = mac.ledctl_default;
    mac.ledctl_mode2 = mac.ledctl_default;
    for (uint32_t i = 0; i < kLeds; i++) {
        const uint32_t code = (data >> (4 * i)) & 0xF;
        switch (code) {
        case 4: case 5: case 6: mac.ledctl_mode1 = SetField(mac.ledctl_mode1, i, kFieldOn); break;
        case 7: case 8: case 9: mac.ledctl_mode1 = SetField(mac.ledctl_mode1, i, kFieldOff); break;
        default: break;
        }
        switch (code) {
        case 2: case 5: case 8: mac.ledctl_mode2 = SetField(mac.ledctl_mode2, i, kFieldOn); break;
        case 3: case 6: case 9: mac.ledctl_mode2 = SetField(mac.ledctl_mode2, i, kFieldOff); break;
        default: break;
        }
    }
    return FUMO_SUCCESS;
}

int32_t fumo_setup_led_voglan(fumo_hw *hw)
{
    Trace(__func__);
    return fumo_write_phy_reg(hw, kLedConfig, static_cast<uint16_t>(hw->mac.ledctl_mode1));
}

int32_t fumo_cleanup_led_voglan(fumo_hw *hw)
{
    Trace(__func__);
    return fumo_write_phy_reg(hw, kLedConfig, static_cast<uint16_t>(hw->mac.ledctl_default));
}

int32_t fumo_led_on_voglan(fumo_hw *hw)
{
    Trace(__func__);
    return WriteVogLed(hw, hw->mac.ledctl_mode2);
}

int32_t fumo_led_off_voglan(fumo_hw *hw)
{
    Trace(__func__);
    return WriteVogLed(hw, hw->mac.ledctl_mode1);
}
