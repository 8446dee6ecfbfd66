// Time-synchronization entry points: the system clock, time stamps and the
// per-adapter time-sync configuration, and the arithmetic on time
// quantities from which the SDP clock output's half period is computed.
#pragma once

#include <cstdint>

#include "kepadapterrecords.h"
#include "kepfunctiontable.h"

[[nodiscard]] KEP_STATUS KepReadTxTimestamp(KEP_ADAPTER_HANDLE Handle, uint64_t *Timestamp);

[[nodiscard]] KEP_STATUS KepSetTimesyncConfiguration(KEP_ADAPTER_HANDLE Handle, const KEP_TIMESYNC_CONFIGURATION *Configuration);
[[nodiscard]] KEP_STATUS KepGetTimesyncConfiguration(KEP_ADAPTER_HANDLE Handle, KEP_TIMESYNC_CONFIGURATION *Configuration);
[[nodiscard]] KEP_STATUS KepSetTimesyncMode(KEP_ADAPTER_HANDLE Handle, uint32_t Mode);
[[nodiscard]] KEP_STATUS KepGetTimesyncMode(KEP_ADAPTER_HANDLE Handle, uint32_t *Mode);
[[nodiscard]] KEP_STATUS KepSetTimesyncClockPeriod(KEP_ADAPTER_HANDLE Handle, uint64_t Value, uint32_t Exponent);
[[nodiscard]] KEP_STATUS KepGetTimesyncClockPeriod(KEP_ADAPTER_HANDLE Handle, KEP_TIME_QUANTITY *Period);
// Stores the SDP output period and half-period delay for a frequency; 1
// when the period is shorter than one clock tick (pin value and delay are
// then cleared).
[[nodiscard]] KEP_STATUS KepSetSdpClockOutput(KEP_ADAPTER_HANDLE Handle, uint64_t Frequency, int32_t Exponent, uint8_t PinValue);

// The period of a frequency {Frequency, Exponent}: 1000 / Frequency at
// exponent Exponent + 1, refined one power of 1000 at a time until the
// division is exact, the exponent is 0, or a finer numerator would not fit
// in 64 bits. 1 (value 0) for a zero frequency, a null result, or an
// exponent below -1, whose period exponent could not be represented.
[[nodiscard]] KEP_STATUS KepFrequencyToPeriod(uint64_t Frequency, int32_t Exponent, KEP_TIME_QUANTITY *Period);
// Rewrites the quantity with the larger exponent (Second when equal) with
// the other's exponent. 1 for a null quantity, and 1 with both unchanged
// when the rewritten value would not fit in 64 bits.
[[nodiscard]] KEP_STATUS KepNormalizeTimeUnits(KEP_TIME_QUANTITY *First, KEP_TIME_QUANTITY *Second);
// Value (brought to the base's exponent, truncating when it gets coarser)
// divided by Base; 0 for a zero base, UINT64_MAX when the quotient does not
// fit in 64 bits.
uint64_t KepDivideTimeValues(uint64_t Base, uint32_t BaseExponent, uint64_t Value, uint32_t ValueExponent);
