// The 40-gigabit module's identification LED (the port's GPIO LED pins, or
// the external copper PHY's link LED), the wake-up filters and status, and
// the overheating check.
#pragma once

#include <cstdint>

#include "kephandle.h"
#include "kepstatus.h"

#define DORV_GPIO_CONTROL(i) (0x88100u + 4u * (i))
#define DORV_GPIO_PINS 30u
#define DORV_GPIO_PORT 0x3u
#define DORV_GPIO_NOT_ASSIGNED 0x8u
#define DORV_GPIO_FUNCTION_SHIFT 7u
#define DORV_GPIO_FUNCTION_MASK 0x7u
#define DORV_GPIO_FUNCTION_LED 1u
#define DORV_GPIO_LED_BLINK_INVERT 0xC00u
#define DORV_GPIO_LED_MODE 0x1F000u

// Wake-up registers (+ 4 x PF ID in flash mode 0).
#define DORV_WAKEUP_ENABLE 0xB8080u
#define DORV_WAKEUP_ENABLE_BIT 0x1u
#define DORV_WAKEUP_CONTROL 0x6B200u
#define DORV_WAKEUP_CONTROL_BIT 0x20u
#define DORV_WAKEUP_SHARED 0x6C800u
#define DORV_WAKEUP_SHARED_BIT 0x1u
#define DORV_WAKEUP_FILTER 0x6B400u
#define DORV_WAKEUP_STATUS 0x6B600u
#define DORV_WAKEUP_STATUS_VALID 0x4u
#define DORV_WAKEUP_STATUS_CAUSE_0 0x1u
#define DORV_WAKEUP_STATUS_CAUSE_1 0x2u

[[nodiscard]] KEP_STATUS _KepDorvSetAdapterLed(KEP_ADAPTER_HANDLE Handle, bool On);
[[nodiscard]] KEP_STATUS _KepDorvBlinkAdapterLed(KEP_ADAPTER_HANDLE Handle, uint32_t Seconds, uint32_t PeriodMs);
[[nodiscard]] KEP_STATUS _KepDorvBlinkPhyLed(KEP_ADAPTER_HANDLE Handle, uint32_t Seconds, uint32_t PeriodMs);
[[nodiscard]] KEP_STATUS _KepDorvSetWakeUpFilters(KEP_ADAPTER_HANDLE Handle, uint32_t Filter);
[[nodiscard]] KEP_STATUS _KepDorvClearWakeUpStatus(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] KEP_STATUS _KepDorvGetWakeUpStatus(KEP_ADAPTER_HANDLE Handle, uint32_t *Status);
[[nodiscard]] KEP_STATUS _KepDorvCheckOverheating(KEP_ADAPTER_HANDLE Handle, bool *Overheated);
