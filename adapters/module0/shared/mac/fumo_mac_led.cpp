// LEDs of the generic MAC: the NVM's LED default word, the two LED modes
// derived from it, taking and giving back LED control, blinking, and on/off
// through LEDCTL (copper) or software-definable pin 0 (fiber).
#include "fumo_mac.h"

#include "fumo_api.h"
#include "fumo_mac_regs.h"

#include "kepdebugcategories.h"
#include "kepos_debug.h"

using namespace fumo_mac_regs;

namespace {

constexpr uint16_t kNvmIdLedSettings = 0x0004;
// Read from the lowest nibble, LEDs 0 and 1 have code 1 and keep their default, LED 2 has code 9
// and is off in both modes, and LED 3 has code 8, off in mode 1 and on in mode 2.
constexpr uint16_t kIdLedDefault = 0x8911;
// All ones is what erased NVM cells read as.
constexpr uint16_t kNvmBlank = 0xFFFF;
constexpr uint32_t kLedCount = 4;

// Modes of an LEDCTL byte field and its bits.
constexpr uint32_t kLedFieldMask = 0xFF;
constexpr uint32_t kLedModeMask = 0x0F;
// On an LED with the invert bit these two swap their effect, which fumo_blink_led_generic has to
// allow for.
constexpr uint32_t kLedModeOn = 0x0E;
constexpr uint32_t kLedModeOff = 0x0F;
constexpr uint32_t kLedIvrt = 0x40;
constexpr uint32_t kLedKeepOnSetup = 0x30;     // bits a fiber set-up keeps in LED 0
constexpr uint32_t kLedUpperBits = 0xF0;
// The blink bit 0x80 together with mode 0x0E.
constexpr uint32_t kLedBlinkOn = 0x8E;         // blink with mode "on"

// Codes of a nibble of the LED default word: what mode 1 and mode 2 make of
// the LED (on, off, or the default).
enum IdLedCode : uint16_t {
    // The codes go in threes by what mode 1 does (default, on, off), and within each three by what
    // mode 2 does. Code 0 and codes above 9 match no case and leave the LED at its default.
    kDef1Def2 = 1,
    kDef1On2 = 2,
    kDef1Off2 = 3,
    kOn1Def2 = 4,
    kOn1On2 = 5,
    kOn1Off2 = 6,
    kOff1Def2 = 7,
    kOff1On2 = 8,
    kOff1Off2 = 9,
};

void Trace(const char *Function) { KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s\n", Function); }

// Replaces the byte of one LED: word 0x11223344, LED 1 and field 0x0E give 0x11220E44. The LED
// must be 0 to 3 and the field must fit in 8 bits, or neighbouring LEDs would change.
uint32_t SetField(uint32_t word, uint32_t led, uint32_t field)
{
    const uint32_t shift = 8 * led;
    return (word & ~(kLedFieldMask << shift)) | (field << shift);
}

} // namespace

// Only a null pointer is an error; a failed NVM read is hidden behind the default word, so callers
// always get usable codes.
int32_t fumo_valid_led_default_generic(fumo_hw *hw, uint16_t *data)
{
    Trace(__func__);
    if (data == nullptr) {
        return FUMO_ERR_INVALID_ARGUMENT;
    }
    // An unreadable or blank word gives the default LED settings.
    if (fumo_read_nvm(hw, kNvmIdLedSettings, 1, data) != FUMO_SUCCESS || *data == 0 || *data == kNvmBlank) {
        *data = kIdLedDefault;
    }
    return FUMO_SUCCESS;
}

// Prepares the LEDCTL values that set-up, on, off, blink and clean-up write later, so it has to
// run before them. It writes no register itself. With LEDCTL at 0 and the word 0x8911, mode 1
// becomes 0x0F0F0000 and mode 2 becomes 0x0E0F0000.
int32_t fumo_id_led_init_generic(fumo_hw *hw)
{
    Trace(__func__);
    if (hw->nvm.ops.valid_led_default == nullptr) {
        return FUMO_ERR_CONFIG;
    }
    uint16_t data = 0;
    const int32_t status = hw->nvm.ops.valid_led_default(hw, &data);
    if (status != FUMO_SUCCESS) {
        return status;
    }
    const uint32_t ledctl = fumo_read_reg(hw, kLedctl);
    // All three start from the live register, so an LED with a default code keeps its present byte
    // in both modes.
    hw->mac.ledctl_default = ledctl;
    hw->mac.ledctl_mode1 = ledctl;
    hw->mac.ledctl_mode2 = ledctl;
    for (uint32_t i = 0; i < kLedCount; i++) {
        const uint16_t code = static_cast<uint16_t>((data >> (4 * i)) & 0xF);
        switch (code) {
        case kOn1Def2:
        case kOn1On2:
        case kOn1Off2:
            // The whole byte is replaced, so the invert and blink bits of this LED are lost from
            // the mode word.
            hw->mac.ledctl_mode1 = SetField(hw->mac.ledctl_mode1, i, kLedModeOn);
            break;
        case kOff1Def2:
        case kOff1On2:
        case kOff1Off2:
            hw->mac.ledctl_mode1 = SetField(hw->mac.ledctl_mode1, i, kLedModeOff);
            break;
        default:
            break;
        }
        // The same nibble is decoded a second time, as it holds a separate choice for mode 2.
        switch (code) {
        case kDef1On2:
        case kOn1On2:
        case kOff1On2:
            hw->mac.ledctl_mode2 = SetField(hw->mac.ledctl_mode2, i, kLedModeOn);
            break;
        case kDef1Off2:
        case kOn1Off2:
        case kOff1Off2:
            hw->mac.ledctl_mode2 = SetField(hw->mac.ledctl_mode2, i, kLedModeOff);
            break;
        default:
            break;
        }
    }
    return FUMO_SUCCESS;
}

int32_t fumo_setup_led_generic(fumo_hw *hw)
{
    Trace(__func__);
    // Goes ahead only if this very function is the installed set-up callback; otherwise nothing is
    // written.
    if (hw->mac.ops.setup_led != fumo_setup_led_generic) {
        return FUMO_ERR_CONFIG;
    }
    if (hw->phy.media_type == FUMO_MEDIA_TYPE_FIBER) {
        const uint32_t ledctl = fumo_read_reg(hw, kLedctl);
        // Saved again here so that fumo_cleanup_led_generic restores the register as it was just
        // before the change.
        hw->mac.ledctl_default = ledctl;
        const uint32_t led0 = (ledctl & kLedKeepOnSetup) | kLedModeOff;
        // LED 0 is put in mode off while bits 4 and 5 of its byte survive: 0x11223374 becomes
        // 0x1122333F.
        fumo_write_reg(hw, kLedctl, (ledctl & ~kLedFieldMask) | led0);
    } else if (hw->phy.media_type == FUMO_MEDIA_TYPE_COPPER) {
        fumo_write_reg(hw, kLedctl, hw->mac.ledctl_mode1);
    }
    return FUMO_SUCCESS;
}

int32_t fumo_cleanup_led_generic(fumo_hw *hw)
{
    Trace(__func__);
    // Relies on a value saved by fumo_id_led_init_generic or by the fiber set-up.
    fumo_write_reg(hw, kLedctl, hw->mac.ledctl_default);
    return FUMO_SUCCESS;
}

int32_t fumo_blink_led_generic(fumo_hw *hw)
{
    Trace(__func__);
    // For fiber this is the entire register value: LED 0 blinks and the bytes of the other LEDs
    // become zero.
    uint32_t blink = kLedBlinkOn;
    if (hw->phy.media_type != FUMO_MEDIA_TYPE_FIBER) {
        // Every LED that mode 2 turns on blinks instead.
        blink = hw->mac.ledctl_mode2;
        for (uint32_t i = 0; i < kLedCount; i++) {
            const uint32_t shift = 8 * i;
            const uint32_t field = (blink >> shift) & kLedFieldMask;
            // The invert bit is taken from the default value because the mode words lost it when
            // their bytes were replaced.
            const uint32_t inverted = (hw->mac.ledctl_default >> shift) & kLedIvrt;
            const uint32_t onMode = inverted != 0 ? kLedModeOff : kLedModeOn;
            if ((field & kLedModeMask) == onMode) {
                // Continuing the values above, mode 2 of 0x0E0F0000 is written as 0x8E0F0000: LED
                // 3 blinks and LED 2 stays off.
                blink = SetField(blink, i, (field & kLedUpperBits) | kLedBlinkOn);
            }
        }
    }
    fumo_write_reg(hw, kLedctl, blink);
    return FUMO_SUCCESS;
}

int32_t fumo_led_on_generic(fumo_hw *hw)
{
    Trace(__func__);
    if (hw->phy.media_type == FUMO_MEDIA_TYPE_COPPER) {
        fumo_write_reg(hw, kLedctl, hw->mac.ledctl_mode2);
    } else if (hw->phy.media_type == FUMO_MEDIA_TYPE_FIBER) {
        const uint32_t ctrl = fumo_read_reg(hw, kCtrl);
        // The pin is made an output and driven low, which lights the LED; fumo_led_off_generic
        // drives it high. Internal SerDes matches neither branch and nothing is written.
        fumo_write_reg(hw, kCtrl, (ctrl & ~kCtrlSwdPin0) | kCtrlSwdPio0);
    }
    return FUMO_SUCCESS;
}

int32_t fumo_led_off_generic(fumo_hw *hw)
{
    Trace(__func__);
    if (hw->phy.media_type == FUMO_MEDIA_TYPE_COPPER) {
        // Off means mode 1, so an LED whose code leaves it at the default in mode 1 goes back to
        // that and is not necessarily dark.
        fumo_write_reg(hw, kLedctl, hw->mac.ledctl_mode1);
    } else if (hw->phy.media_type == FUMO_MEDIA_TYPE_FIBER) {
        fumo_write_reg(hw, kCtrl, fumo_read_reg(hw, kCtrl) | kCtrlSwdPin0 | kCtrlSwdPio0);
    }
    return FUMO_SUCCESS;
}
