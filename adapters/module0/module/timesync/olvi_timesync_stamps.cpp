// Time stamps, the SDP clock output, the stamp check and the time-sync
// offload switch of the 1-gigabit module.
#include "kepdebugcategories.h"
#include "olvi_timesync.h"

#include <cstring>
#include <initializer_list>

#include "kepadapter.h"
#include "kepfunctiontable.h"
#include "kepos_debug.h"
#include "keptimesync.h"
#include "olvi_i.h"
#include "olvi_reg_rw.h"

namespace {

constexpr uint32_t kMediaTypeSerdes = 3u;
constexpr uint32_t kRxFilterMac31And52 = 0x10088F7u;    // mode 0: the PTP EtherType with the filter enabled
constexpr uint32_t kEthertypeFilterPtp = 0xC40088F7u;   // queue filter entry 3 for PTP frames
constexpr uint32_t kPtpQueueControl = 0x100u;
constexpr uint32_t kFlushReads = 2;

// Consecutive tolerated transmit-stamp misses, one counter for every
// adapter of the module.
uint32_t g_TimestampMisses = 0;

struct StampRegisters {
    uint32_t Control;
    uint32_t Low;
    uint32_t High;
};
constexpr StampRegisters kTxStamp = {OLVI_TS_TX_CONTROL, OLVI_TS_TX_LOW, OLVI_TS_TX_HIGH};
constexpr StampRegisters kRxStamp = {OLVI_TS_RX_CONTROL, OLVI_TS_RX_LOW, OLVI_TS_RX_HIGH};

KEP_STATUS ReadStamp(KEP_ADAPTER_HANDLE Handle, const StampRegisters &Registers, uint64_t *Stamp)
{
    if (_KepOlviValidAdapter(Handle) == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    uint64_t stamp = 0;
    KEP_STATUS status = KEP_STATUS_NO_TIMESTAMP;
    if ((OlviRead32(Handle, Registers.Control) & OLVI_TS_STAMP_VALID) != 0) {
        stamp = OlviRead64(Handle, Registers.Low, Registers.High);
        status = KEP_SUCCESS;
    }
    if (Stamp != nullptr) {
        *Stamp = stamp;
    }
    return status;
}

bool HasTimesync(uint64_t MacId)
{
    return MacId == KEP_MAC_TYPE_1G_31 || MacId == KEP_MAC_TYPE_1G_52 || MacId == KEP_MAC_TYPE_1G_64 ||
           MacId > KEP_MAC_TYPE_1G_65;
}

// Both words of a stamp, the high register read first.
bool StampIsZero(KEP_ADAPTER_HANDLE Handle, const StampRegisters &Registers)
{
    const uint32_t high = OlviRead32(Handle, Registers.High);
    const uint32_t low = OlviRead32(Handle, Registers.Low);
    return high == 0 && low == 0;
}

void InstallPtpFilters(KEP_ADAPTER_HANDLE Handle, uint64_t MacId, uint32_t Mode)
{
    if (MacId >= KEP_MAC_TYPE_1G_64) {
        (void)OlviWrite32(Handle, OLVI_TS_ETHERTYPE_FILTER3, kEthertypeFilterPtp);
        (void)OlviWrite32(Handle, OLVI_TS_PTP_QUEUE_CONTROL, Mode == 0 ? kPtpQueueControl : 0u);
        return;
    }
    const uint32_t value = Mode == 0 ? kRxFilterMac31And52 : OLVI_TS_PTP_ETHERTYPE;
    (void)OlviWrite32(Handle, OLVI_TS_RX_PTP_FILTER, value);
    if (MacId == KEP_MAC_TYPE_1G_31) {
        (void)OlviWrite32(Handle, OLVI_TS_RX_PTP_FILTER, value);
    }
}

} // namespace

void _KepOlviResetTimesyncCheckCounter() { g_TimestampMisses = 0; }

KEP_STATUS _KepOlviReadTxTimestamp(KEP_ADAPTER_HANDLE Handle, uint64_t *Stamp)
{
    return ReadStamp(Handle, kTxStamp, Stamp);
}

KEP_STATUS _KepOlviReadRxTimestamp(KEP_ADAPTER_HANDLE Handle, uint64_t *Stamp)
{
    return ReadStamp(Handle, kRxStamp, Stamp);
}

KEP_STATUS _KepOlviClearTxTimestamp(KEP_ADAPTER_HANDLE Handle) { return ReadStamp(Handle, kTxStamp, nullptr); }

KEP_STATUS _KepOlviClearRxTimestamp(KEP_ADAPTER_HANDLE Handle) { return ReadStamp(Handle, kRxStamp, nullptr); }

KEP_STATUS _KepOlviReadRxTimestampSequenceId(KEP_ADAPTER_HANDLE Handle, uint16_t *SequenceId)
{
    if (SequenceId == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    *SequenceId = static_cast<uint16_t>(OlviRead32(Handle, OLVI_TS_RX_SEQUENCE) >> 16);
    return KEP_SUCCESS;
}

KEP_STATUS _KepOlviSetupSdpClockOutput(KEP_ADAPTER_HANDLE Handle, uint8_t Enable)
{
    (void)OlviWrite32(Handle, OLVI_TS_SDP_CONTROL, Enable != 0 ? OLVI_TS_SDP_CLOCK_OUT : 0u);
    OlviWrite64(Handle, OLVI_TS_TARGET0_LOW, OLVI_TS_TARGET0_HIGH, 0);
    OlviModify32(Handle, OLVI_TS_AUX_CONTROL, OLVI_TS_AUX_HOLD, 0);
    return KEP_SUCCESS;
}

KEP_STATUS _KepOlviRefreshSdpClockOutput(KEP_ADAPTER_HANDLE Handle)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepOlviValidAdapter(Handle);
    if (adapter == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    const uint64_t period = adapter->ApiState.Timesync.SdpOutputPeriod.Value;
    if (period == 0) {
        return KEP_INVALID_PARAMETER;
    }
    const uint32_t aux = OlviRead32(Handle, OLVI_TS_AUX_CONTROL);
    uint64_t time = 0;
    (void)KepReadTimesyncSystemTime(Handle, &time);
    if ((aux & OLVI_TS_AUX_ARM_TARGET0) != 0) {
        const uint64_t target = OlviRead64(Handle, OLVI_TS_TARGET0_LOW, OLVI_TS_TARGET0_HIGH);
        KepDebugPrint(KEP_DEBUG_DIAG, "SystemTime   %08X'%08X\n", static_cast<uint32_t>(time >> 32),
                      static_cast<uint32_t>(time));
        KepDebugPrint(KEP_DEBUG_DIAG, "TargetTime   %08X'%08X\n", static_cast<uint32_t>(target >> 32),
                      static_cast<uint32_t>(target));
        if (target >= time && target - time <= period) {
            return KEP_SUCCESS;
        }
    }
    KepDebugPrint(KEP_DEBUG_DIAG, "Reset\n");
    const uint32_t control = OlviRead32(Handle, OLVI_TS_DEVICE_CONTROL);
    const uint64_t next = period * (time / period + 1);
    const bool odd = ((next / period) & 1u) != 0;
    const bool pinHigh = (control & OLVI_TS_SDP_PIN_LEVEL) != 0;
    if (odd != pinHigh) {
        return KEP_SUCCESS;
    }
    OlviWrite64(Handle, OLVI_TS_TARGET0_LOW, OLVI_TS_TARGET0_HIGH, next);
    OlviModify32(Handle, OLVI_TS_AUX_CONTROL, 0, OLVI_TS_AUX_ARM_TARGET0);
    return KEP_SUCCESS;
}

KEP_STATUS _KepOlviCheckTimesyncTimestamps(KEP_ADAPTER_HANDLE Handle)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepOlviValidAdapter(Handle);
    if (adapter == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    const uint32_t rxControl = OlviRead32(Handle, OLVI_TS_RX_CONTROL);
    if ((rxControl & OLVI_TS_STAMP_VALID) == 0) {
        KepDebugPrint(KEP_DEBUG_DIAG, "Valid Bit not set for Rx 0x%X\n", rxControl);
        g_TimestampMisses = 0;
        return KEP_STATUS_REGISTER_TEST_FAILED;
    }
    KepDebugPrint(KEP_DEBUG_DIAG, "TSYNCRXCTL set to Rx 0x%X\n", rxControl);
    bool tolerant = false;
    const uint32_t txControl = OlviRead32(Handle, OLVI_TS_TX_CONTROL);
    if ((txControl & OLVI_TS_STAMP_VALID) == 0) {
        KepDebugPrint(KEP_DEBUG_DIAG, "Valid Bit not set for Tx %d\n", static_cast<int>(txControl));
        if (adapter->MacType != KEP_MAC_TYPE_1G_64 || KepGetMediaType(Handle) != kMediaTypeSerdes) {
            g_TimestampMisses = 0;
            return KEP_STATUS_REGISTER_TEST_FAILED;
        }
        g_TimestampMisses++;
        tolerant = true;
    }
    KEP_STATUS result = KEP_SUCCESS;
    if (StampIsZero(Handle, kRxStamp)) {
        KepDebugPrint(KEP_DEBUG_DIAG, "Timestamp is 0 for Rx %d %d\n", 0, 0);
        result = KEP_STATUS_REGISTER_TEST_FAILED;
    } else if (StampIsZero(Handle, kTxStamp)) {
        KepDebugPrint(KEP_DEBUG_DIAG, "Timestamp is 0 for Tx %d %d\n", 0, 0);
        if (!tolerant) {
            g_TimestampMisses = 0;
            return KEP_STATUS_REGISTER_TEST_FAILED;
        }
        return g_TimestampMisses < OLVI_TS_CHECK_TOLERANCE ? KEP_SUCCESS : KEP_STATUS_REGISTER_TEST_FAILED;
    }
    if (tolerant) {
        return g_TimestampMisses < OLVI_TS_CHECK_TOLERANCE ? result : KEP_STATUS_REGISTER_TEST_FAILED;
    }
    g_TimestampMisses = 0;
    return result;
}

KEP_STATUS _KepOlviSetDefaultTimesyncConfiguration(KEP_ADAPTER_HANDLE Handle)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepOlviValidAdapter(Handle);
    if (adapter == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    KEP_TIMESYNC_CONFIGURATION configuration;
    std::memset(&configuration, 0, sizeof configuration);
    configuration.ClockPeriod.Value = 1;
    configuration.ClockPeriod.Exponent = adapter->MacType > KEP_MAC_TYPE_1G_65 ? 2u : 0u;
    return KepSetTimesyncConfiguration(Handle, &configuration);
}

KEP_STATUS _KepOlviSetupTimesync(KEP_ADAPTER_HANDLE Handle, bool InstallDefaults, bool Enable)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepOlviValidAdapter(Handle);
    if (adapter == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    const uint64_t macId = adapter->MacType;
    if (!HasTimesync(macId)) {
        return KEP_STATUS_FEATURE_NOT_SUPPORTED;
    }
    if (InstallDefaults) {
        (void)_KepOlviSetDefaultTimesyncConfiguration(Handle);
    }
    if (!Enable) {
        OlviModify32(Handle, OLVI_TS_TX_CONTROL, OLVI_TS_STAMP_ENABLE, 0);
        OlviModify32(Handle, OLVI_TS_RX_CONTROL, OLVI_TS_STAMP_ENABLE, 0);
        (void)OlviRead32(Handle, OLVI_TS_RX_HIGH);
        (void)OlviRead32(Handle, OLVI_TS_TX_HIGH);
        return KEP_SUCCESS;
    }
    (void)OlviWrite32(Handle, OLVI_TS_TX_CONTROL, OLVI_TS_STAMP_ENABLE);
    (void)OlviWrite32(Handle, OLVI_TS_RX_CONTROL, OLVI_TS_STAMP_ENABLE);
    const KEP_TIMESYNC_CONFIGURATION &configuration = adapter->ApiState.Timesync;
    const KEP_TIME_QUANTITY period = configuration.ClockPeriod;
    if (macId > KEP_MAC_TYPE_1G_65) {
        (void)_KepOlviSetTimesyncIncrementQ64(Handle, period.Value, period.Exponent);
        (void)_KepOlviSetupSdpClockOutput(Handle, configuration.SdpPinValue);
    } else {
        (void)_KepOlviSetTimesyncIncrement(Handle, period.Value, period.Exponent);
        if (macId == KEP_MAC_TYPE_1G_64) {
            (void)_KepOlviSetupSdpClockOutput(Handle, configuration.SdpPinValue);
        }
    }
    InstallPtpFilters(Handle, macId, configuration.Mode);
    for (uint32_t pass = 0; pass < kFlushReads; pass++) {
        for (uint32_t offset : {OLVI_TS_RX_HIGH, OLVI_TS_TX_HIGH, OLVI_TS_RX_SEQUENCE, OLVI_TS_TX_CONTROL,
                                OLVI_TS_RX_CONTROL}) {
            (void)OlviRead32(Handle, offset);
        }
    }
    return KEP_SUCCESS;
}
