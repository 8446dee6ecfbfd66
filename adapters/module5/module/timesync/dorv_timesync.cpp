// The time-sync unit through the adapter's register operations: the system
// time read low word first, stamps released by reading them, the increment
// kept near the one of the configured clock period, and time adjustments
// by the adjustment register or, for large steps, by writing the time.
#include "dorv_timesync.h"

#include "kepregister.h"
#include "keptimesync.h"

namespace {
constexpr uint32_t kIncrementShift = 30;
constexpr uint64_t kIncrementDivisor = 125;
constexpr uint64_t kLargestAdjustment = 0x7FFFFFFFu;

KEP_STATUS Read64(KEP_ADAPTER_HANDLE Handle, uint32_t Low, uint32_t High, uint64_t *Value)
{
    uint32_t low = 0;
    uint32_t high = 0;
    KEP_STATUS status = KepReadMacRegister32(Handle, Low, &low);
    if (status == KEP_SUCCESS) {
        status = KepReadMacRegister32(Handle, High, &high);
    }
    *Value = static_cast<uint64_t>(high) << 32 | low;
    return status;
}

uint64_t ReadIncrement(KEP_ADAPTER_HANDLE Handle)
{
    uint64_t value = 0;
    (void)Read64(Handle, DORV_TIMESYNC_INCREMENT_LOW, DORV_TIMESYNC_INCREMENT_HIGH, &value);
    return value & ((static_cast<uint64_t>(DORV_TIMESYNC_INCREMENT_HIGH_MASK) << 32) | 0xFFFFFFFFu);
}

void WriteIncrement(KEP_ADAPTER_HANDLE Handle, uint64_t Increment)
{
    (void)KepWriteMacRegister32(Handle, DORV_TIMESYNC_INCREMENT_LOW, static_cast<uint32_t>(Increment));
    (void)KepWriteMacRegister32(Handle, DORV_TIMESYNC_INCREMENT_HIGH, static_cast<uint32_t>(Increment >> 32));
}

uint64_t ConfiguredPeriod(KEP_ADAPTER_HANDLE Handle, uint32_t *Unit)
{
    KEP_TIMESYNC_CONFIGURATION configuration = {};
    (void)KepGetTimesyncConfiguration(Handle, &configuration);
    *Unit = configuration.ClockPeriod.Exponent;
    return configuration.ClockPeriod.Value;
}

// Reads the latched stamp of one pair (reading the high word releases it).
KEP_STATUS ReadStamp(KEP_ADAPTER_HANDLE Handle, uint32_t Low, uint32_t High, uint64_t *Stamp)
{
    return Read64(Handle, Low, High, Stamp);
}

KEP_STATUS TxStamp(KEP_ADAPTER_HANDLE Handle, uint64_t *Stamp)
{
    *Stamp = 0;
    uint32_t latched = 0;
    KEP_STATUS status = KepReadMacRegister32(Handle, DORV_TIMESYNC_TX_STATUS, &latched);
    if (status != KEP_SUCCESS) {
        return status;
    }
    if ((latched & DORV_TIMESYNC_TX_LATCHED) == 0) {
        return KEP_STATUS_NO_TIMESTAMP;
    }
    return ReadStamp(Handle, DORV_TIMESYNC_TX_STAMP_LOW, DORV_TIMESYNC_TX_STAMP_HIGH, Stamp);
}

KEP_STATUS RxStamp(KEP_ADAPTER_HANDLE Handle, uint64_t *Stamp)
{
    *Stamp = 0;
    uint32_t latched = 0;
    KEP_STATUS status = KepReadMacRegister32(Handle, DORV_TIMESYNC_RX_STATUS, &latched);
    if (status != KEP_SUCCESS) {
        return status;
    }
    bool found = false;
    for (uint32_t slot = 0; slot < DORV_TIMESYNC_RX_SLOTS; slot++) {
        if ((latched & (1u << slot)) == 0) {
            continue;
        }
        status = ReadStamp(Handle, DORV_TIMESYNC_RX_STAMP_LOW(slot), DORV_TIMESYNC_RX_STAMP_HIGH(slot), Stamp);
        if (status != KEP_SUCCESS) {
            return status;
        }
        found = true;
    }
    return found ? KEP_SUCCESS : KEP_STATUS_NO_TIMESTAMP;
}
} // namespace

uint64_t _KepDorvTimesyncIncrementOfPeriod(uint64_t Period)
{
    const unsigned __int128 increment = (static_cast<unsigned __int128>(Period) << kIncrementShift) / kIncrementDivisor;
    return increment > UINT64_MAX ? UINT64_MAX : static_cast<uint64_t>(increment);
}

KEP_STATUS _KepDorvReadTimesyncSystemTime(KEP_ADAPTER_HANDLE Handle, uint64_t *Time)
{
    if (Time == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    (void)Read64(Handle, DORV_TIMESYNC_TIME_LOW, DORV_TIMESYNC_TIME_HIGH, Time);
    return KEP_SUCCESS;
}

KEP_STATUS _KepDorvReadTxTimestamp(KEP_ADAPTER_HANDLE Handle, uint64_t *Stamp)
{
    return Stamp == nullptr ? KEP_INVALID_PARAMETER : TxStamp(Handle, Stamp);
}

KEP_STATUS _KepDorvClearTxTimestamp(KEP_ADAPTER_HANDLE Handle)
{
    uint64_t stamp = 0;
    return TxStamp(Handle, &stamp);
}

KEP_STATUS _KepDorvReadRxTimestamp(KEP_ADAPTER_HANDLE Handle, uint64_t *Stamp)
{
    return Stamp == nullptr ? KEP_INVALID_PARAMETER : RxStamp(Handle, Stamp);
}

KEP_STATUS _KepDorvClearRxTimestamp(KEP_ADAPTER_HANDLE Handle)
{
    uint64_t stamp = 0;
    return RxStamp(Handle, &stamp);
}

KEP_STATUS _KepDorvAdjustTimesyncIncrement(KEP_ADAPTER_HANDLE Handle, uint64_t Divisor, int64_t Amount)
{
    if (Divisor == 0) {
        return KEP_SUCCESS;
    }
    uint32_t unit = 0;
    const uint64_t period = ConfiguredPeriod(Handle, &unit);
    // The ceiling is half again the increment of the configured period (the
    // period itself is in time units, the increment in the unit's fraction).
    const uint64_t ceiling = _KepDorvTimesyncIncrementOfPeriod(period + period / 2);
    const int64_t step = Amount / static_cast<int64_t>(Divisor > INT64_MAX ? INT64_MAX : Divisor);
    const uint64_t current = ReadIncrement(Handle);
    uint64_t next = 0;
    if (step < 0) {
        const uint64_t down = static_cast<uint64_t>(-(step + 1)) + 1u;
        next = down > current ? 0 : current - down;
    } else {
        next = current + static_cast<uint64_t>(step);
        next = next < current ? UINT64_MAX : next;
    }
    WriteIncrement(Handle, next > ceiling ? ceiling : next);
    return KEP_SUCCESS;
}

KEP_STATUS _KepDorvSetTimesyncClockPeriod(KEP_ADAPTER_HANDLE Handle, uint64_t Value, uint32_t Unit)
{
    KEP_TIME_QUANTITY requested = {Value, Unit};
    KEP_TIME_QUANTITY configured = {};
    configured.Value = ConfiguredPeriod(Handle, &configured.Exponent);
    const uint64_t original = configured.Value;
    if (KepNormalizeTimeUnits(&requested, &configured) != KEP_SUCCESS ||
        requested.Exponent != configured.Exponent) {
        return KEP_INVALID_PARAMETER;
    }
    const uint64_t period = configured.Value;
    if (period == 0 || requested.Value < period - period / 2 || requested.Value > period + period / 2) {
        return KEP_INVALID_PARAMETER;
    }
    // The increment counts in the configured period's unit: a value given
    // in a finer unit is brought back to it (the ratio of the period's two
    // writings).
    const unsigned __int128 increment = (static_cast<unsigned __int128>(requested.Value) << kIncrementShift) *
                                        original / (static_cast<unsigned __int128>(kIncrementDivisor) * period);
    WriteIncrement(Handle, static_cast<uint64_t>(increment));
    return KEP_SUCCESS;
}

KEP_STATUS _KepDorvAdjustTimesyncSystemTime(KEP_ADAPTER_HANDLE Handle, int64_t Delta)
{
    const uint64_t magnitude = Delta < 0 ? static_cast<uint64_t>(-(Delta + 1)) + 1u : static_cast<uint64_t>(Delta);
    if (magnitude > kLargestAdjustment) {
        uint64_t time = 0;
        (void)Read64(Handle, DORV_TIMESYNC_TIME_LOW, DORV_TIMESYNC_TIME_HIGH, &time);
        time += static_cast<uint64_t>(Delta);
        (void)KepWriteMacRegister32(Handle, DORV_TIMESYNC_TIME_LOW, static_cast<uint32_t>(time));
        (void)KepWriteMacRegister32(Handle, DORV_TIMESYNC_TIME_HIGH, static_cast<uint32_t>(time >> 32));
        return KEP_SUCCESS;
    }
    if (magnitude != 0) {
        (void)KepWriteMacRegister32(Handle, DORV_TIMESYNC_ADJUST,
                                    static_cast<uint32_t>(magnitude) | (Delta < 0 ? DORV_TIMESYNC_ADJUST_SUBTRACT : 0u));
    }
    return KEP_SUCCESS;
}

KEP_STATUS _KepDorvSetupTimesyncOffload(KEP_ADAPTER_HANDLE Handle, bool SetDefault, bool Enable)
{
    if (SetDefault) {
        _KepDorvSetDefaultTimesyncConfiguration(Handle);
    }
    const uint32_t sides[] = {DORV_TIMESYNC_TX_ENABLE, DORV_TIMESYNC_RX_ENABLE};
    for (uint32_t side : sides) {
        uint32_t value = 0;
        (void)KepReadMacRegister32(Handle, side, &value);
        (void)KepWriteMacRegister32(Handle, side,
                                    Enable ? value | DORV_TIMESYNC_ENABLE : value & ~DORV_TIMESYNC_ENABLE);
    }
    if (!Enable) {
        (void)KepClearTxTimestamp(Handle);
        (void)KepClearRxTimestamp(Handle);
    }
    return KEP_SUCCESS;
}

void _KepDorvSetDefaultTimesyncConfiguration(KEP_ADAPTER_HANDLE Handle)
{
    KEP_TIMESYNC_CONFIGURATION configuration = {};
    configuration.ClockPeriod.Value = DORV_TIMESYNC_CLOCK_PERIOD;
    configuration.ClockPeriod.Exponent = DORV_TIMESYNC_CLOCK_UNIT;
    (void)KepSetTimesyncConfiguration(Handle, &configuration);
}
