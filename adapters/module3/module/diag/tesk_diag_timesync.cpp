// IEEE 1588 time stamps, the system clock and its frequency, and the
// time-synchronization set-up of the 10-gigabit module.
#include <cstdlib>
#include <cstring>

#include "kepdebugcategories.h"
#include "kepos_debug.h"
#include "keptimesync.h"
#include "tesk_diag.h"
#include "tesk_diag_regs.h"

using namespace tesk_diag;

namespace {
constexpr uint32_t kTxStampControl = 0x8C00, kTxStampLow = 0x8C04, kTxStampHigh = 0x8C08;
constexpr uint32_t kSystemTimeLow = 0x8C0C, kSystemTimeHigh = 0x8C10, kIncrement = 0x8C14;
constexpr uint32_t kTimeAdjustLow = 0x8C18, kTimeAdjustHigh = 0x8C1C, kAuxiliaryControl = 0x8C20;
constexpr uint32_t kRxStampControl = 0x5188, kRxStampLow = 0x51E8, kRxStampHigh = 0x51A4, kRxSequence = 0x51A8;
constexpr uint32_t kEthertypeFilter0 = 0x5128, kRxMessageType = 0x5120;
constexpr uint32_t kStampLatched = 0x1, kStampEnable = 0x10;
constexpr uint32_t kClockStopped = 0x80000000u;
constexpr uint32_t kIncrementValueMask = 0xFFFFFFu, kIncrementPeriodOne = 0x01000000u;
constexpr uint32_t kPtpEthertypeFilter = 0xC00088F7u; // EtherType 0x88F7, filter and stamp enable
constexpr uint32_t kRxMessageTypeAll = 0x100;
constexpr uint64_t kReferencePeriodValue = 16, kReferencePeriodExponent = 2;
constexpr uint64_t kLargeAdjustment = 0x7FFFFFF;
constexpr uint32_t kAdjustMaskJ47 = 0x3FFFFFFF, kAdjustNegative = 0x80000000u;

uint64_t Pair(KEP_ADAPTER_HANDLE Handle, uint32_t Low, uint32_t High)
{
    const uint64_t low = Read(Handle, Low);
    return (static_cast<uint64_t>(Read(Handle, High)) << 32) | low;
}

// A latched stamp: 0 with the stamp, or 0xC86A2030 with 0 when the control
// register shows none.
KEP_STATUS LatchedStamp(KEP_ADAPTER_HANDLE Handle, uint32_t Control, uint32_t Low, uint32_t High, uint64_t *Stamp)
{
    if (Stamp == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    if ((Read(Handle, Control) & kStampLatched) == 0) {
        *Stamp = 0;
        return KEP_STATUS_NO_TIMESTAMP;
    }
    *Stamp = Pair(Handle, Low, High);
    return KEP_SUCCESS;
}

KEP_STATUS ReleaseLatch(KEP_ADAPTER_HANDLE Handle, uint32_t Control, uint32_t Low, uint32_t High)
{
    uint64_t stamp = 0;
    return LatchedStamp(Handle, Control, Low, High, &stamp);
}

uint64_t Magnitude(int64_t Value)
{
    return Value < 0 ? 0 - static_cast<uint64_t>(Value) : static_cast<uint64_t>(Value);
}
} // namespace

KEP_STATUS _KepTeskCheckTimesyncTimestamps(KEP_ADAPTER_HANDLE Handle)
{
    const uint32_t rxControl = Read(Handle, kRxStampControl);
    if ((rxControl & kStampLatched) == 0) {
        KepDebugPrint(KEP_DEBUG_FLASH, "Valid Bit not set for Rx: %08X\n", rxControl);
        return KEP_STATUS_REGISTER_TEST_FAILED;
    }
    const uint32_t txControl = Read(Handle, kTxStampControl);
    if ((txControl & kStampLatched) == 0) {
        KepDebugPrint(KEP_DEBUG_FLASH, "Valid Bit not set for Tx: %08X\n", txControl);
        return KEP_STATUS_REGISTER_TEST_FAILED;
    }
    const uint32_t rxHigh = Read(Handle, kRxStampHigh), rxLow = Read(Handle, kRxStampLow);
    if (rxHigh == 0 && rxLow == 0) {
        KepDebugPrint(KEP_DEBUG_FLASH, "Timestamp is 0 for Rx: %08X'%08X\n", rxHigh, rxLow);
        return KEP_STATUS_REGISTER_TEST_FAILED;
    }
    const uint32_t txHigh = Read(Handle, kTxStampHigh), txLow = Read(Handle, kTxStampLow);
    if (txHigh == 0 && txLow == 0) {
        KepDebugPrint(KEP_DEBUG_FLASH, "Timestamp is 0 for Tx: %08X'%08X\n", txHigh, txLow);
        return KEP_STATUS_REGISTER_TEST_FAILED;
    }
    return KEP_SUCCESS;
}

KEP_STATUS _KepTeskReadTimesyncSystemTime(KEP_ADAPTER_HANDLE Handle, uint64_t *Time)
{
    if (Time == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    *Time = Pair(Handle, kSystemTimeLow, kSystemTimeHigh);
    return KEP_SUCCESS;
}

KEP_STATUS _KepTeskReadTxTimestamp(KEP_ADAPTER_HANDLE Handle, uint64_t *Stamp)
{
    return LatchedStamp(Handle, kTxStampControl, kTxStampLow, kTxStampHigh, Stamp);
}

KEP_STATUS _KepTeskClearTxTimestamp(KEP_ADAPTER_HANDLE Handle)
{
    return ReleaseLatch(Handle, kTxStampControl, kTxStampLow, kTxStampHigh);
}

KEP_STATUS _KepTeskReadRxTimestamp(KEP_ADAPTER_HANDLE Handle, uint64_t *Stamp)
{
    return LatchedStamp(Handle, kRxStampControl, kRxStampLow, kRxStampHigh, Stamp);
}

KEP_STATUS _KepTeskClearRxTimestamp(KEP_ADAPTER_HANDLE Handle)
{
    return ReleaseLatch(Handle, kRxStampControl, kRxStampLow, kRxStampHigh);
}

KEP_STATUS _KepTeskReadRxTimestampSequenceId(KEP_ADAPTER_HANDLE Handle, uint16_t *SequenceId)
{
    if (SequenceId == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    *SequenceId = static_cast<uint16_t>(Read(Handle, kRxSequence) >> 16);
    return KEP_SUCCESS;
}

KEP_STATUS _KepTeskAdjustTimesyncFrequency(KEP_ADAPTER_HANDLE Handle, uint64_t Base, int64_t Adjustment)
{
    if (Base == 0) {
        return KEP_INVALID_PARAMETER;
    }
    const uint64_t increment = Read(Handle, kIncrement) & kIncrementValueMask;
    const unsigned __int128 wide = static_cast<unsigned __int128>(increment) * Magnitude(Adjustment) / Base;
    const uint64_t delta = wide > kIncrementValueMask ? kIncrementValueMask + 1 : static_cast<uint64_t>(wide);
    uint64_t updated = 0;
    if (Adjustment > 0) {
        updated = increment + delta;
    } else {
        updated = delta >= increment ? 0 : increment - delta;
    }
    if (updated < 1) {
        updated = 1;
    }
    if (updated > kIncrementValueMask) {
        updated = kIncrementValueMask;
    }
    return Write(Handle, kIncrement, static_cast<uint32_t>(updated) | kIncrementPeriodOne);
}

KEP_STATUS _KepTeskSetDefaultTimesyncConfiguration(KEP_ADAPTER_HANDLE Handle)
{
    KEP_TIMESYNC_CONFIGURATION configuration;
    std::memset(&configuration, 0, sizeof(configuration));
    configuration.ClockPeriod.Value = 1;
    configuration.ClockPeriod.Exponent = J47AndLater(Handle) ? 2 : 0;
    return KepSetTimesyncConfiguration(Handle, &configuration);
}

KEP_STATUS _KepTeskSetTimesyncIncrement(KEP_ADAPTER_HANDLE Handle, uint64_t PeriodValue, uint64_t PeriodExponent)
{
    KEP_TIME_QUANTITY reference = {kReferencePeriodValue, static_cast<uint32_t>(kReferencePeriodExponent)};
    KEP_TIME_QUANTITY period = {PeriodValue, static_cast<uint32_t>(PeriodExponent)};
    const bool common = KepNormalizeTimeUnits(&reference, &period) == KEP_SUCCESS;
    if (common && period.Value != 0 && reference.Value >= period.Value &&
        reference.Value / period.Value <= kIncrementValueMask) {
        return Write(Handle, kIncrement, static_cast<uint32_t>(reference.Value / period.Value) | kIncrementPeriodOne);
    }
    // The period cannot give an increment: the reference takes its place.
    (void)KepSetTimesyncClockPeriod(Handle, reference.Value, reference.Exponent);
    return Write(Handle, kIncrement, kIncrementPeriodOne | 1u);
}

KEP_STATUS _KepTeskWriteTimesyncSystemTime(KEP_ADAPTER_HANDLE Handle, uint64_t Time)
{
    const uint32_t auxiliary = Read(Handle, kAuxiliaryControl);
    (void)Write(Handle, kAuxiliaryControl, auxiliary | kClockStopped);
    (void)Write(Handle, kSystemTimeLow, static_cast<uint32_t>(Time));
    (void)Write(Handle, kSystemTimeHigh, static_cast<uint32_t>(Time >> 32));
    return Write(Handle, kAuxiliaryControl, auxiliary);
}

KEP_STATUS _KepTeskAdjustTimesyncSystemTime(KEP_ADAPTER_HANDLE Handle, int64_t Offset)
{
    const uint64_t magnitude = Magnitude(Offset);
    if (!J47AndLater(Handle)) {
        (void)Write(Handle, kTimeAdjustLow, static_cast<uint32_t>(magnitude));
        const uint32_t high = static_cast<uint32_t>(magnitude >> 32) & ~kAdjustNegative;
        (void)Write(Handle, kTimeAdjustHigh, Offset < 0 ? high | kAdjustNegative : high);
        return KEP_SUCCESS;
    }
    if (magnitude > kLargeAdjustment) {
        uint64_t now = 0;
        (void)KepReadTimesyncSystemTime(Handle, &now);
        (void)_KepTeskWriteTimesyncSystemTime(Handle, now + static_cast<uint64_t>(Offset));
        return KEP_SUCCESS;
    }
    if (Offset != 0) {
        const uint32_t value = static_cast<uint32_t>(magnitude & kAdjustMaskJ47);
        (void)Write(Handle, kTimeAdjustLow, Offset < 0 ? value | kAdjustNegative : value);
    }
    return KEP_SUCCESS;
}

KEP_STATUS _KepTeskSetupTimesync(KEP_ADAPTER_HANDLE Handle, bool LoadDefaults, bool Enable)
{
    if (MacTypeOf(Handle) < KEP_MAC_TYPE_10G_J23) {
        return KEP_STATUS_FEATURE_NOT_SUPPORTED;
    }
    if (LoadDefaults) {
        (void)_KepTeskSetDefaultTimesyncConfiguration(Handle);
    }
    uint64_t dummy = 0;
    if (!Enable) {
        (void)Modify(Handle, kTxStampControl, kStampEnable, 0);
        (void)Modify(Handle, kRxStampControl, kStampEnable, 0);
        (void)Read(Handle, kRxStampHigh);
        (void)Read(Handle, kTxStampHigh);
        if (AboveJ46(Handle)) {
            (void)Modify(Handle, kAuxiliaryControl, 0, kClockStopped);
        }
        return KEP_SUCCESS;
    }
    KEP_TIMESYNC_CONFIGURATION configuration;
    std::memset(&configuration, 0, sizeof(configuration));
    (void)KepGetTimesyncConfiguration(Handle, &configuration);
    (void)Write(Handle, kTxStampControl, kStampEnable);
    (void)Write(Handle, kRxStampControl, kStampEnable);
    (void)_KepTeskSetTimesyncIncrement(Handle, configuration.ClockPeriod.Value, configuration.ClockPeriod.Exponent);
    if (AboveJ46(Handle)) {
        (void)Modify(Handle, kAuxiliaryControl, kClockStopped, 0);
    }
    (void)Write(Handle, kEthertypeFilter0, kPtpEthertypeFilter);
    (void)Write(Handle, kRxMessageType, configuration.Mode == 0 ? kRxMessageTypeAll : 0);
    // Reading the stamps releases whatever is latched.
    dummy = Read(Handle, kRxStampHigh);
    dummy += Read(Handle, kTxStampHigh);
    dummy += Read(Handle, kTxStampControl);
    dummy += Read(Handle, kRxStampControl);
    dummy += Read(Handle, kRxStampControl);
    (void)dummy;
    return KEP_SUCCESS;
}
