// The identification LED: this port's GPIO LED pins switched on and off
// or blinked by toggling them on the access layer's clock, and the copper
// PHY's link LED blinked by the shared code.
#include "dorv_led_ops.h"

#include <vector>

#include "dorv_i.h"
#include "dorv_link.h"
#include "kepdebugcategories.h"
#include "kepos_debug.h"
#include "kepos_time.h"
#include "kepregister.h"

namespace {
// A pin is this port's LED when the firmware lists it as an LED pin, it is
// assigned to a port, that port is this one and its function is the LED.
bool IsPortLed(KEP_ADAPTER_HANDLE Handle, uint32_t Pin, uint32_t Value)
{
    const struct dorv_hw *hw = _KepDorvHw(Handle);
    return Pin < DORV_GPIO_PINS && hw->func_caps.led[Pin] && (Value & DORV_GPIO_NOT_ASSIGNED) == 0 &&
           (Value & DORV_GPIO_PORT) == _KepDorvGetPortNumber(Handle) &&
           ((Value >> DORV_GPIO_FUNCTION_SHIFT) & DORV_GPIO_FUNCTION_MASK) == DORV_GPIO_FUNCTION_LED;
}

struct SavedPin {
    uint32_t Pin;
    uint32_t Value;
};
} // namespace

KEP_STATUS _KepDorvSetAdapterLed(KEP_ADAPTER_HANDLE Handle, bool On)
{
    for (uint32_t pin = 0; pin < DORV_GPIO_PINS; pin++) {
        uint32_t value = 0;
        if (KepReadMacRegister32(Handle, DORV_GPIO_CONTROL(pin), &value) != KEP_SUCCESS ||
            !IsPortLed(Handle, pin, value)) {
            continue;
        }
        value = On ? value | DORV_GPIO_LED_MODE : value & ~DORV_GPIO_LED_MODE;
        (void)KepWriteMacRegister32(Handle, DORV_GPIO_CONTROL(pin), value);
    }
    return KEP_SUCCESS;
}

KEP_STATUS _KepDorvBlinkAdapterLed(KEP_ADAPTER_HANDLE Handle, uint32_t Seconds, uint32_t PeriodMs)
{
    std::vector<SavedPin> saved;
    for (uint32_t pin = 0; pin < DORV_GPIO_PINS; pin++) {
        uint32_t value = 0;
        if (KepReadMacRegister32(Handle, DORV_GPIO_CONTROL(pin), &value) != KEP_SUCCESS ||
            !IsPortLed(Handle, pin, value)) {
            continue;
        }
        saved.push_back({pin, value});
        (void)KepWriteMacRegister32(Handle, DORV_GPIO_CONTROL(pin), value & ~DORV_GPIO_LED_BLINK_INVERT);
    }
    if (Seconds != 0 && PeriodMs != 0) {
        const uint64_t limit = static_cast<uint64_t>(Seconds) * 1000u;
        bool on = true;
        for (uint64_t waited = 0; waited < limit; waited += PeriodMs) {
            (void)KepSetAdapterLed(Handle, on);
            KepDelayMilliseconds(PeriodMs);
            on = !on;
        }
    }
    (void)KepSetAdapterLed(Handle, true);
    for (const SavedPin &pin : saved) {
        (void)KepWriteMacRegister32(Handle, DORV_GPIO_CONTROL(pin.Pin), pin.Value);
    }
    return KEP_SUCCESS;
}

KEP_STATUS _KepDorvBlinkPhyLed(KEP_ADAPTER_HANDLE Handle, uint32_t Seconds, uint32_t PeriodMs)
{
    return dorv_blink_phy_link_led(_KepDorvHw(Handle), Seconds, PeriodMs) == DORV_SUCCESS ? KEP_SUCCESS
                                                                                          : KEP_STATUS_TIMEOUT;
}

KEP_STATUS _KepDorvCheckOverheating(KEP_ADAPTER_HANDLE Handle, bool *Overheated)
{
    (void)Handle;
    (void)Overheated;
    KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s\n", __func__);
    // The family has no overheating report.
    return KEP_STATUS_RESOURCE_UNAVAILABLE;
}
