// Time stamps, delays, the system time and the interval timer of the OS
// services.
#pragma once

#include <cstdint>

#include "kepstatus.h"

uint64_t KepGetTimeStamp(void);
void KepDelayMicroseconds(uint32_t Microseconds);
void KepDelayMilliseconds(uint32_t Milliseconds);
uint64_t KepGetTimeStampsPerMillisecond(void);
uint64_t KepGetTimeStampsPerMicrosecond(void);
uint64_t KepGetSystemTime(void);

typedef void (*KEP_TIMER_CALLBACK)(void *UserData);
[[nodiscard]] KEP_STATUS KepRegisterTimerCallback(KEP_TIMER_CALLBACK Callback, uint32_t *PeriodMilliseconds, void *UserData,
                                    uint32_t *TimerId);
[[nodiscard]] KEP_STATUS KepUnregisterTimerCallback(uint32_t TimerId);
