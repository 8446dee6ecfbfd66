// The identification LED of the 1-gigabit module: on and off, blinking for
// a time (through the shared code's blink mode or by toggling the LED), and
// blinking all four LEDs as a 4-bit counter. Every blink puts the LED
// control register back as it found it.
#include "fumo_api.h"
#include "fumo_phy.h"
#include "fumo_q71.h"
#include "kepadapter.h"
#include "kepdebugcategories.h"
#include "kepeeprom.h"
#include "kepfunctiontable.h"
#include "kepos_debug.h"
#include "kepos_time.h"
#include "olvi_eeprom.h"
#include "olvi_flash.h"
#include "olvi_i.h"
#include "olvi_led_stats.h"
#include "olvi_reg_rw.h"

namespace {

constexpr uint32_t kMac31Mask = ~OLVI_LED_MAC31_ON;
constexpr uint32_t kStepMinimumPeriod = 1600;   // ms: below it the step is 100 ms
constexpr uint32_t kStepDefault = 100;
constexpr uint32_t kStepsPerPeriod = 16;
constexpr uint32_t kMinimumDefaultTime = 6400;
constexpr uint32_t kMinimumSteps = 64;
constexpr uint32_t kMac69Factor = 5;
constexpr uint32_t kMac69LedRegister = 0x8130u;
constexpr uint32_t kMac69LedRegisterValue = 0x3210u;
constexpr uint32_t kMac69PhyPage = 3;
constexpr uint32_t kMac69PhyLed = 16;
constexpr uint32_t kMac69PhyLedKeep = 0xF0u;
constexpr uint16_t kMac69PhyLedValue = 0xBB0Bu;
constexpr uint32_t kMac69PhyPolarity = 18;
constexpr uint32_t kMac69PhyPolarityKeep = 0xF8FFu;
constexpr uint16_t kMac69PhyPolarityValue = 0x400u;
constexpr uint32_t kMac69PatternKeep = 0xBFBFBFB1u;
constexpr uint32_t kMac69PatternToggle = 0xFu;
constexpr uint32_t kCounterBase = 0x0E0E0E0Eu;

bool IsLomFrom53(uint64_t MacId) { return MacId >= KEP_MAC_TYPE_1G_53 && MacId <= KEP_MAC_TYPE_1G_62; }

uint32_t ReplaceByte(uint32_t Value, uint32_t Byte, uint32_t New)
{
    return (Value & ~(0xFFu << (8 * Byte))) | (New << (8 * Byte));
}

// Step 1 of the blink: the NVM (and, for the later LOM chipsets, the flash)
// ready for the LED set-up, and the LED control register saved.
uint32_t PrepareBlink(KEP_ADAPTER_HANDLE Handle, KEP_ADAPTER_STRUCTURE *Adapter, fumo_hw *Hw)
{
    const uint64_t macId = Adapter->MacType;
    uint32_t saved = 0;
    if (OlviIsLom(macId)) {
        if (IsLomFrom53(macId)) {
            if ((Adapter->InitFlags & OLVI_INIT_NVM) == 0) {
                Adapter->InitFlags |= OLVI_INIT_NVM | OLVI_INIT_FLASH;
                (void)_KepOlviMapAndIdFlash(Handle);
            }
            Hw->phy.ops.write_reg = fumo_write_phy_reg_zbt;
        }
        saved = OlviRead32(Handle, OLVI_REG_LED_CONTROL);
        return saved;
    }
    if ((Adapter->InitFlags & OLVI_INIT_NVM) == 0) {
        _KepOlviPrepareNvmForDetection(Adapter);
        Adapter->InitFlags |= OLVI_INIT_NVM;
    }
    if (macId >= KEP_MAC_TYPE_1G_6) {
        saved = OlviRead32(Handle, OLVI_REG_LED_CONTROL);
    }
    return saved;
}

// Step 2: the LED modes from the NVM, or, for the LOM chipsets that never
// detected it, from the saved register.
void SetUpLeds(KEP_ADAPTER_HANDLE Handle, KEP_ADAPTER_STRUCTURE *Adapter, fumo_hw *Hw, uint32_t Saved)
{
    if ((Adapter->InitFlags & OLVI_INIT_NVM) != 0) {
        uint32_t words = 0;
        (void)KepGetEepromSize(Handle, &words);
        (void)fumo_id_led_init(Hw);
        (void)fumo_setup_led(Hw);
        return;
    }
    Hw->mac.ledctl_default = Saved;
    Hw->mac.ledctl_mode1 = ReplaceByte(ReplaceByte(Saved, 1, OLVI_LED_MODE_ON), 2, OLVI_LED_MODE_ON);
    Hw->mac.ledctl_mode2 = ReplaceByte(ReplaceByte(Saved, 1, OLVI_LED_MODE_OFF), 2, OLVI_LED_MODE_ON);
}

bool UsesSharedCodeBlink(uint64_t MacId, const fumo_hw *Hw)
{
    return MacId >= KEP_MAC_TYPE_1G_20 && MacId != KEP_MAC_TYPE_1G_31 && !IsLomFrom53(MacId) &&
           Hw->phy.type != FUMO_PHY_TYPE_ZAV;
}

struct Mac69Saved {
    uint32_t LedRegister = 0;
    uint16_t PhyLed = 0;
    uint16_t PhyPolarity = 0;
};

void Mac69Prepare(KEP_ADAPTER_HANDLE Handle, Mac69Saved *Saved)
{
    Saved->LedRegister = OlviRead32(Handle, kMac69LedRegister);
    (void)OlviWrite32(Handle, kMac69LedRegister, kMac69LedRegisterValue);
    (void)KepReadPhyRegister16Ex(Handle, kMac69PhyPage, kMac69PhyLed, &Saved->PhyLed);
    (void)KepReadPhyRegister16Ex(Handle, kMac69PhyPage, kMac69PhyPolarity, &Saved->PhyPolarity);
    (void)KepWritePhyRegister16Ex(Handle, kMac69PhyPage, kMac69PhyLed,
                                  static_cast<uint16_t>((Saved->PhyLed & kMac69PhyLedKeep) | kMac69PhyLedValue));
    (void)KepWritePhyRegister16Ex(Handle, kMac69PhyPage, kMac69PhyPolarity,
                                  static_cast<uint16_t>((Saved->PhyPolarity & kMac69PhyPolarityKeep) |
                                                        kMac69PhyPolarityValue));
}

void Mac69Restore(KEP_ADAPTER_HANDLE Handle, const Mac69Saved &Saved)
{
    (void)OlviWrite32(Handle, kMac69LedRegister, Saved.LedRegister);
    (void)KepWritePhyRegister16Ex(Handle, kMac69PhyPage, kMac69PhyLed, Saved.PhyLed);
    (void)KepWritePhyRegister16Ex(Handle, kMac69PhyPage, kMac69PhyPolarity, Saved.PhyPolarity);
}

} // namespace

KEP_STATUS _KepOlviSetAdapterLed(KEP_ADAPTER_HANDLE Handle, bool On)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepOlviValidAdapter(Handle);
    KEP_OLVI_ADAPTER_INTERFACE *interface = _KepOlviInterface(adapter);
    if (interface == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (adapter->MacType == KEP_MAC_TYPE_1G_31) {
        const uint32_t value = OlviRead32(Handle, OLVI_REG_LED_CONTROL);
        (void)OlviWrite32(Handle, OLVI_REG_LED_CONTROL, On ? (value | OLVI_LED_MAC31_ON) : (value & kMac31Mask));
    } else if (On) {
        (void)fumo_led_on(&interface->Hw);
    } else {
        (void)fumo_led_off(&interface->Hw);
    }
    return KEP_SUCCESS;
}

KEP_STATUS _KepOlviBlinkAdapterLedQ71(KEP_ADAPTER_HANDLE Handle, uint32_t Seconds, uint32_t)
{
    KEP_OLVI_ADAPTER_INTERFACE *interface = _KepOlviInterface(_KepOlviValidAdapter(Handle));
    if (interface == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    KepDebugPrint(KEP_DEBUG_ENTRY, "Entering _KepOlviBlinkAdapterLedQ71\n");
    const uint32_t saved = OlviRead32(Handle, OLVI_REG_LED_CONTROL);
    KepDebugPrint(KEP_DEBUG_ENTRY, "Default FUMO_LEDCTL value: %x\n", saved);
    (void)fumo_blink_led_q71(&interface->Hw);
    KepDelayMilliseconds(Seconds * 1000u);
    (void)OlviWrite32(Handle, OLVI_REG_LED_CONTROL, saved);
    return KEP_SUCCESS;
}

KEP_STATUS _KepOlviBlinkAdapterLed(KEP_ADAPTER_HANDLE Handle, uint32_t Seconds, uint32_t IntervalMs)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepOlviValidAdapter(Handle);
    KEP_OLVI_ADAPTER_INTERFACE *interface = _KepOlviInterface(adapter);
    if (interface == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    fumo_hw *hw = &interface->Hw;
    const uint64_t macId = adapter->MacType;
    const uint32_t saved = PrepareBlink(Handle, adapter, hw);
    SetUpLeds(Handle, adapter, hw, saved);

    KEP_STATUS result = KEP_INVALID_PARAMETER;
    if (Seconds != 0 && IntervalMs != 0) {
        result = KEP_SUCCESS;
        const uint64_t total = static_cast<uint64_t>(Seconds) * 1000u;
        if (UsesSharedCodeBlink(macId, hw)) {
            (void)fumo_blink_led(hw);
            KepDelayMilliseconds(static_cast<uint32_t>(total));
            (void)fumo_cleanup_led(hw);
            (void)OlviWrite32(Handle, OLVI_REG_LED_CONTROL, saved);
            return KEP_SUCCESS;
        }
        uint64_t waited = 0;
        for (uint32_t n = 0; waited < total; n++) {
            (void)KepSetAdapterLed(Handle, (n & 1u) != 0);
            KepDelayMilliseconds(IntervalMs);
            waited += IntervalMs;
        }
    }
    if (IsLomFrom53(macId)) {
        (void)fumo_cleanup_led(hw);
    }
    if (macId >= KEP_MAC_TYPE_1G_6) {
        (void)OlviWrite32(Handle, OLVI_REG_LED_CONTROL, saved);
    }
    return result;
}

KEP_STATUS _KepOlviBlinkAdapterLedEx(KEP_ADAPTER_HANDLE Handle, uint32_t Seconds, uint32_t PeriodMs)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepOlviValidAdapter(Handle);
    if (adapter == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    const bool mac69 = adapter->MacType == KEP_MAC_TYPE_1G_69;
    const uint32_t saved = OlviRead32(Handle, OLVI_REG_LED_CONTROL);
    uint64_t step = kStepDefault;
    uint64_t period = kStepMinimumPeriod;
    uint64_t t = static_cast<uint64_t>(Seconds) * 1000u;
    if (PeriodMs < kStepMinimumPeriod) {
        t = t > kMinimumDefaultTime ? t : kMinimumDefaultTime;
    } else {
        step = PeriodMs / kStepsPerPeriod;
        period = PeriodMs & ~0xFu;
        t = t > kMinimumSteps * step ? t : kMinimumSteps * step;
    }
    Mac69Saved mac69Saved;
    if (mac69) {
        t *= kMac69Factor;
        Mac69Prepare(Handle, &mac69Saved);
    }
    if ((mac69 || PeriodMs >= kStepMinimumPeriod) && t <= period) {
        (void)OlviWrite32(Handle, OLVI_REG_LED_CONTROL, saved);
        if (mac69) {
            Mac69Restore(Handle, mac69Saved);
        }
        return KEP_SUCCESS;
    }
    uint32_t pattern = 0;
    do {
        if (mac69) {
            pattern = (pattern & kMac69PatternKeep) ^ kMac69PatternToggle;
            (void)OlviWrite32(Handle, OLVI_REG_LED_CONTROL, pattern);
            KepDelayMilliseconds(static_cast<uint32_t>(kMac69Factor * step));
        } else {
            for (uint32_t n = 0; n < kStepsPerPeriod; n++) {
                const uint32_t value = kCounterBase | (n & 1u) | ((n >> 1) & 1u) << 8 | ((n >> 2) & 1u) << 16 |
                                       ((n >> 3) & 1u) << 24;
                (void)OlviWrite32(Handle, OLVI_REG_LED_CONTROL, value);
                KepDelayMilliseconds(static_cast<uint32_t>(step));
            }
        }
        t -= period;
    } while (t > period);
    (void)OlviWrite32(Handle, OLVI_REG_LED_CONTROL, saved);
    if (mac69) {
        Mac69Restore(Handle, mac69Saved);
    }
    return KEP_SUCCESS;
}
