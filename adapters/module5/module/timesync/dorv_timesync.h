// The port's IEEE 1588 time-sync unit: the system time, the latched
// transmit and receive time stamps, the time and increment adjustments and
// the unit's enables.
#pragma once

#include <cstdint>

#include "kephandle.h"
#include "kepstatus.h"

#define DORV_TIMESYNC_TIME_LOW 0x1E4100u
#define DORV_TIMESYNC_TIME_HIGH 0x1E4120u
#define DORV_TIMESYNC_INCREMENT_LOW 0x1E4040u
#define DORV_TIMESYNC_INCREMENT_HIGH 0x1E4060u
#define DORV_TIMESYNC_INCREMENT_HIGH_MASK 0x3Fu
#define DORV_TIMESYNC_ADJUST 0x1E4280u
#define DORV_TIMESYNC_ADJUST_SUBTRACT 0x80000000u
#define DORV_TIMESYNC_TX_STATUS 0x1E4220u
#define DORV_TIMESYNC_TX_LATCHED 0x10u
#define DORV_TIMESYNC_TX_STAMP_LOW 0x1E41C0u
#define DORV_TIMESYNC_TX_STAMP_HIGH 0x1E41E0u
#define DORV_TIMESYNC_RX_STATUS 0x85140u
#define DORV_TIMESYNC_RX_SLOTS 4u
#define DORV_TIMESYNC_RX_STAMP_LOW(i) (0x850C0u + 32u * (i))
#define DORV_TIMESYNC_RX_STAMP_HIGH(i) (0x85040u + 32u * (i))
#define DORV_TIMESYNC_TX_ENABLE 0x1E4200u
#define DORV_TIMESYNC_RX_ENABLE 0x85020u
#define DORV_TIMESYNC_ENABLE 0x80000000u

// The nominal clock period (1600 at unit 1) and the increment of a period.
#define DORV_TIMESYNC_CLOCK_PERIOD 1600u
#define DORV_TIMESYNC_CLOCK_UNIT 1u
uint64_t _KepDorvTimesyncIncrementOfPeriod(uint64_t Period);

[[nodiscard]] KEP_STATUS _KepDorvReadTimesyncSystemTime(KEP_ADAPTER_HANDLE Handle, uint64_t *Time);
[[nodiscard]] KEP_STATUS _KepDorvReadTxTimestamp(KEP_ADAPTER_HANDLE Handle, uint64_t *Stamp);
[[nodiscard]] KEP_STATUS _KepDorvClearTxTimestamp(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] KEP_STATUS _KepDorvReadRxTimestamp(KEP_ADAPTER_HANDLE Handle, uint64_t *Stamp);
[[nodiscard]] KEP_STATUS _KepDorvClearRxTimestamp(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] KEP_STATUS _KepDorvAdjustTimesyncIncrement(KEP_ADAPTER_HANDLE Handle, uint64_t Divisor, int64_t Amount);
[[nodiscard]] KEP_STATUS _KepDorvSetTimesyncClockPeriod(KEP_ADAPTER_HANDLE Handle, uint64_t Value, uint32_t Unit);
[[nodiscard]] KEP_STATUS _KepDorvAdjustTimesyncSystemTime(KEP_ADAPTER_HANDLE Handle, int64_t Delta);
[[nodiscard]] KEP_STATUS _KepDorvSetupTimesyncOffload(KEP_ADAPTER_HANDLE Handle, bool SetDefault, bool Enable);
void _KepDorvSetDefaultTimesyncConfiguration(KEP_ADAPTER_HANDLE Handle);
