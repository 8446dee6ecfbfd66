// The identification LED and the statistics operations of the 1-gigabit
// module.
#pragma once

#include <cstdint>

#include "kephandle.h"
#include "kepstatus.h"

#define OLVI_REG_LED_CONTROL 0x0E00u
#define OLVI_LED_MAC31_ON 0x404040u          // bit 6 of LEDs 0, 1 and 2
#define OLVI_LED_MODE_ON 0x0Fu
#define OLVI_LED_MODE_OFF 0x0Eu
#define OLVI_STATISTICS_BYTES (OLVI_STATISTICS_COUNTERS * 8u)

KEP_STATUS _KepOlviSetAdapterLed(KEP_ADAPTER_HANDLE Handle, bool On);
KEP_STATUS _KepOlviBlinkAdapterLed(KEP_ADAPTER_HANDLE Handle, uint32_t Seconds, uint32_t IntervalMs);
KEP_STATUS _KepOlviBlinkAdapterLedQ71(KEP_ADAPTER_HANDLE Handle, uint32_t Seconds, uint32_t Unused);
KEP_STATUS _KepOlviBlinkAdapterLedEx(KEP_ADAPTER_HANDLE Handle, uint32_t Seconds, uint32_t PeriodMs);
KEP_STATUS _KepOlviGetAdapterStatistics(KEP_ADAPTER_HANDLE Handle, void *Destination, uint32_t Size);
KEP_STATUS _KepOlviClearAdapterStatistics(KEP_ADAPTER_HANDLE Handle);
