// The 1588 clock of the 1-gigabit module: reading and setting the system
// time, adjusting it by an offset, adjusting its rate and setting up its
// increment. MAC ids 31, 52 and 64 keep a 24-bit increment with the period
// bits set; MAC ids 66..72 keep a signed magnitude; MAC ids 70..72 adjust by
// a 30-bit step and set the time outright for larger offsets.
#include "olvi_timesync.h"

#include "kepadapter.h"
#include "kepfunctiontable.h"
#include "keptimesync.h"
#include "olvi_i.h"
#include "olvi_reg_rw.h"

namespace {

constexpr uint32_t kQ70AdjustMask = 0x3FFFFFFFu;   // the 70..72 step: the magnitude's low 30 bits
constexpr uint32_t kMagnitudeMask = 0x7FFFFFFFu;
constexpr uint32_t kQ64RateShift = 35;             // offset x 2^35 / interval
const KEP_TIME_QUANTITY kReferencePeriod = {16, 2};     // 16 ns, the 31/52/64 clock
const KEP_TIME_QUANTITY kReferencePeriodQ64 = {1, 2};   // 1 ns, the 66..72 clock

uint64_t Magnitude(int64_t Offset)
{
    return Offset < 0 ? 0ull - static_cast<uint64_t>(Offset) : static_cast<uint64_t>(Offset);
}

KEP_TIMESYNC_CONFIGURATION *ConfigurationOf(KEP_ADAPTER_HANDLE Handle)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepOlviValidAdapter(Handle);
    return adapter != nullptr ? &adapter->ApiState.Timesync : nullptr;
}

} // namespace

KEP_STATUS _KepOlviReadTimesyncSystemTime(KEP_ADAPTER_HANDLE Handle, uint64_t *Time)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepOlviValidAdapter(Handle);
    if (adapter == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (Time == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    if (adapter->MacType > KEP_MAC_TYPE_1G_65) {
        (void)OlviRead32(Handle, OLVI_TS_SYSTIM_LATCH);
    }
    *Time = OlviRead64(Handle, OLVI_TS_SYSTIM_LOW, OLVI_TS_SYSTIM_HIGH);
    return KEP_SUCCESS;
}

KEP_STATUS _KepOlviSetTimesyncSystemTime(KEP_ADAPTER_HANDLE Handle, uint64_t Time)
{
    const uint32_t aux = OlviRead32(Handle, OLVI_TS_AUX_CONTROL);
    (void)OlviWrite32(Handle, OLVI_TS_AUX_CONTROL, aux | OLVI_TS_AUX_HOLD);
    OlviWrite64(Handle, OLVI_TS_SYSTIM_LOW, OLVI_TS_SYSTIM_HIGH, Time);
    (void)OlviWrite32(Handle, OLVI_TS_AUX_CONTROL, aux);
    return KEP_SUCCESS;
}

KEP_STATUS _KepOlviAdjustTimesyncSystemTime(KEP_ADAPTER_HANDLE Handle, int64_t Offset)
{
    const uint64_t magnitude = Magnitude(Offset);
    const uint32_t high = static_cast<uint32_t>(magnitude >> 32) | (Offset < 0 ? OLVI_TS_NEGATIVE : 0u);
    (void)OlviWrite32(Handle, OLVI_TS_ADJUST_LOW, static_cast<uint32_t>(magnitude));
    (void)OlviWrite32(Handle, OLVI_TS_ADJUST_HIGH, high);
    return KEP_SUCCESS;
}

KEP_STATUS _KepOlviAdjustTimesyncSystemTimeQ70(KEP_ADAPTER_HANDLE Handle, int64_t Offset)
{
    const uint64_t magnitude = Magnitude(Offset);
    if (magnitude > OLVI_TS_Q70_SET_LIMIT) {
        uint64_t time = 0;
        (void)KepReadTimesyncSystemTime(Handle, &time);
        return _KepOlviSetTimesyncSystemTime(Handle, time + static_cast<uint64_t>(Offset));
    }
    if (Offset == 0) {
        return KEP_SUCCESS;
    }
    const uint32_t step = (static_cast<uint32_t>(magnitude) & kQ70AdjustMask) | (Offset < 0 ? OLVI_TS_NEGATIVE : 0u);
    (void)OlviWrite32(Handle, OLVI_TS_ADJUST_LOW, step);
    return KEP_SUCCESS;
}

KEP_STATUS _KepOlviAdjustTimesyncFrequency(KEP_ADAPTER_HANDLE Handle, uint64_t Interval, int64_t Offset)
{
    if (Interval == 0) {
        return KEP_SUCCESS;
    }
    const uint64_t value = OlviRead32(Handle, OLVI_TS_INCREMENT) & OLVI_TS_INCREMENT_VALUE;
    const uint64_t delta = value * Magnitude(Offset) / Interval;
    uint64_t adjusted = 0;
    if (Offset > 0) {
        adjusted = value + delta < value ? OLVI_TS_INCREMENT_VALUE : value + delta;
    } else {
        adjusted = delta >= value ? 0 : value - delta;
    }
    if (adjusted < 1) {
        adjusted = 1;
    }
    if (adjusted > OLVI_TS_INCREMENT_VALUE) {
        adjusted = OLVI_TS_INCREMENT_VALUE;
    }
    (void)OlviWrite32(Handle, OLVI_TS_INCREMENT, static_cast<uint32_t>(adjusted) | OLVI_TS_INCREMENT_PERIOD);
    return KEP_SUCCESS;
}

KEP_STATUS _KepOlviAdjustTimesyncFrequencyQ64(KEP_ADAPTER_HANDLE Handle, uint64_t Interval, int64_t Offset)
{
    if (Interval == 0) {
        return KEP_INVALID_PARAMETER;
    }
    const uint32_t raw = OlviRead32(Handle, OLVI_TS_INCREMENT);
    const int64_t current = (raw & OLVI_TS_NEGATIVE) != 0 ? -static_cast<int64_t>(raw & kMagnitudeMask)
                                                          : static_cast<int64_t>(raw & kMagnitudeMask);
    const int64_t step = static_cast<int64_t>(static_cast<uint64_t>(Offset) << kQ64RateShift) /
                         static_cast<int64_t>(Interval);
    const int32_t sum = static_cast<int32_t>(current + static_cast<int32_t>(step));
    const uint32_t written = sum < 0 ? (static_cast<uint32_t>(-static_cast<int64_t>(sum)) | OLVI_TS_NEGATIVE)
                                     : static_cast<uint32_t>(sum);
    return OlviWrite32(Handle, OLVI_TS_INCREMENT, written);
}

KEP_STATUS _KepOlviSetTimesyncIncrement(KEP_ADAPTER_HANDLE Handle, uint64_t Value, uint32_t Exponent)
{
    KEP_TIMESYNC_CONFIGURATION *configuration = ConfigurationOf(Handle);
    KEP_TIME_QUANTITY period = {Value, Exponent};
    KEP_TIME_QUANTITY reference = kReferencePeriod;
    (void)KepNormalizeTimeUnits(&period, &reference);
    if (period.Value != 0 && period.Value <= reference.Value) {
        return OlviWrite32(Handle, OLVI_TS_INCREMENT,
                           static_cast<uint32_t>(reference.Value / period.Value) | OLVI_TS_INCREMENT_PERIOD);
    }
    if (configuration != nullptr) {
        configuration->ClockPeriod = reference;
    }
    return OlviWrite32(Handle, OLVI_TS_INCREMENT, OLVI_TS_INCREMENT_PERIOD | 1u);
}

KEP_STATUS _KepOlviSetTimesyncIncrementQ64(KEP_ADAPTER_HANDLE Handle, uint64_t Value, uint32_t Exponent)
{
    KEP_TIMESYNC_CONFIGURATION *configuration = ConfigurationOf(Handle);
    KEP_TIME_QUANTITY period = {Value, Exponent};
    KEP_TIME_QUANTITY reference = kReferencePeriodQ64;
    (void)KepNormalizeTimeUnits(&period, &reference);
    if (period.Value != reference.Value && configuration != nullptr) {
        configuration->ClockPeriod = reference;
    }
    return OlviWrite32(Handle, OLVI_TS_INCREMENT, 0);
}
