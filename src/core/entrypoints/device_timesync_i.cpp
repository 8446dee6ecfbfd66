// Time-synchronization entry points that keep the adapter's time-sync
// configuration, and the SDP clock output's half period.
#include <cstring>

#include "device_entry_i.h"
#include "kepdebugcategories.h"
#include "kepos_debug.h"
#include "keptimesync.h"

namespace {
// The configuration setters and getters below return this one code for an unregistered handle and
// for a null pointer alike, so a caller cannot tell the two apart.
constexpr KEP_STATUS kRefused = KEP_INVALID_PARAMETER;

// Gives a pointer into the adapter's own record, not a copy, so a write through it changes the
// stored configuration at once. It is null when the handle has no registered record, and each
// caller tests for that before use.
KEP_TIMESYNC_CONFIGURATION *ConfigurationOf(KEP_ADAPTER_HANDLE Handle)
{
    KEP_ADAPTER_STRUCTURE *record = _KepRegisteredRecord(Handle);
    return record == nullptr ? nullptr : &record->ApiState.Timesync;
}

void LogSdpDelay(uint64_t Delay)
{
    KepDebugPrint(KEP_DEBUG_DIAG, "Sdp Delay = %llu\n", static_cast<unsigned long long>(Delay));
}
} // namespace

KEP_STATUS KepReadTxTimestamp(KEP_ADAPTER_HANDLE Handle, uint64_t *Timestamp)
{
    // The condition is a constant true, so this function adds no check of its own on Timestamp.
    return _KepForwardChecked<KEP_SLOT_OF(ReadTxTimestamp)>(kRefused, true, Handle, Timestamp);
}

KEP_STATUS KepSetTimesyncConfiguration(KEP_ADAPTER_HANDLE Handle, const KEP_TIMESYNC_CONFIGURATION *Configuration)
{
    KEP_TIMESYNC_CONFIGURATION *own = ConfigurationOf(Handle);
    if (own == nullptr || Configuration == nullptr) {
        return kRefused;
    }
    // The whole structure is replaced, including the SDP fields that KepSetSdpClockOutput keeps in
    // it.
    std::memcpy(own, Configuration, sizeof(*own));
    return KEP_SUCCESS;
}

KEP_STATUS KepGetTimesyncConfiguration(KEP_ADAPTER_HANDLE Handle, KEP_TIMESYNC_CONFIGURATION *Configuration)
{
    KEP_TIMESYNC_CONFIGURATION *own = ConfigurationOf(Handle);
    if (own == nullptr || Configuration == nullptr) {
        return kRefused;
    }
    std::memcpy(Configuration, own, sizeof(*own));
    return KEP_SUCCESS;
}

KEP_STATUS KepSetTimesyncMode(KEP_ADAPTER_HANDLE Handle, uint32_t Mode)
{
    KEP_TIMESYNC_CONFIGURATION *own = ConfigurationOf(Handle);
    if (own == nullptr) {
        return kRefused;
    }
    own->Mode = Mode;
    return KEP_SUCCESS;
}

KEP_STATUS KepGetTimesyncMode(KEP_ADAPTER_HANDLE Handle, uint32_t *Mode)
{
    KEP_TIMESYNC_CONFIGURATION *own = ConfigurationOf(Handle);
    if (own == nullptr || Mode == nullptr) {
        return kRefused;
    }
    *Mode = own->Mode;
    return KEP_SUCCESS;
}

KEP_STATUS KepSetTimesyncClockPeriod(KEP_ADAPTER_HANDLE Handle, uint64_t Value, uint32_t Exponent)
{
    KEP_TIMESYNC_CONFIGURATION *own = ConfigurationOf(Handle);
    if (own == nullptr) {
        return kRefused;
    }
    own->ClockPeriod = KEP_TIME_QUANTITY{Value, Exponent};
    return KEP_SUCCESS;
}

KEP_STATUS KepGetTimesyncClockPeriod(KEP_ADAPTER_HANDLE Handle, KEP_TIME_QUANTITY *Period)
{
    KEP_TIMESYNC_CONFIGURATION *own = ConfigurationOf(Handle);
    if (own == nullptr || Period == nullptr) {
        return kRefused;
    }
    *Period = own->ClockPeriod;
    return KEP_SUCCESS;
}

KEP_STATUS KepSetSdpClockOutput(KEP_ADAPTER_HANDLE Handle, uint64_t Frequency, int32_t Exponent, uint8_t PinValue)
{
    KEP_TIMESYNC_CONFIGURATION *own = ConfigurationOf(Handle);
    if (own == nullptr) {
        LogSdpDelay(0);
        return kRefused;
    }
    KEP_TIME_QUANTITY period = {};
    (void)KepFrequencyToPeriod(Frequency, Exponent, &period);
    // Work on a copy: normalizing takes both quantities by pointer, and the stored clock period
    // must stay as it was set.
    KEP_TIME_QUANTITY tick = own->ClockPeriod;
    // Stays 0 when the units cannot be brought together, because the division is then skipped.
    uint64_t delay = 0;
    bool comparable = KepNormalizeTimeUnits(&period, &tick) == KEP_SUCCESS;
    if (comparable) {
        // Half a period, in clock ticks.
        delay = KepDivideTimeValues(tick.Value, tick.Exponent, period.Value, period.Exponent) >> 1;
    }
    // The bare values may be compared only after normalizing. A period of exactly one tick is
    // accepted, and its half, 1 >> 1, is a delay of 0; a ratio of 7 ticks gives 3.
    if (comparable && period.Value >= tick.Value) {
        // This is the normalized period, so its value and exponent can differ from what the
        // frequency conversion gave.
        own->SdpOutputPeriod = period;
        own->SdpPinValue = PinValue;
        own->SdpHalfPeriodDelay = delay;
        LogSdpDelay(delay);
        return KEP_SUCCESS;
    }
    // The requested period is shorter than one clock tick (or cannot be compared with it).
    own->SdpPinValue = 0;
    // A refusal clears the pin value and the delay but leaves SdpOutputPeriod at its earlier
    // value.
    own->SdpHalfPeriodDelay = 0;
    LogSdpDelay(delay);
    return kRefused;
}
