// IEEE 1588 time synchronization of the 1-gigabit module (MAC ids 31, 52,
// 64 and 66..72): the system time, the transmit and receive time stamps,
// time and rate adjustments, the increment set-up, the SDP clock output, the
// stamp check and the time-sync offload switch.
#pragma once

#include <cstdint>

#include "kephandle.h"
#include "kepstatus.h"

// ---- Registers ---------------------------------------------------------------------------
#define OLVI_TS_DEVICE_CONTROL 0x0000u
#define OLVI_TS_SDP_PIN_LEVEL 0x40000u      // device control bit 18: the SDP pin's level
#define OLVI_TS_SDP_CONTROL 0x003Cu
#define OLVI_TS_SDP_CLOCK_OUT 0x100u
#define OLVI_TS_SYSTIM_LOW 0xB600u
#define OLVI_TS_SYSTIM_HIGH 0xB604u
#define OLVI_TS_INCREMENT 0xB608u
#define OLVI_TS_INCREMENT_VALUE 0xFFFFFFu    // bits 0-23 (MAC ids 31, 52, 64)
#define OLVI_TS_INCREMENT_PERIOD 0x1000000u  // bits 24-31 = 1
#define OLVI_TS_ADJUST_LOW 0xB60Cu
#define OLVI_TS_ADJUST_HIGH 0xB610u
#define OLVI_TS_NEGATIVE 0x80000000u         // sign bit of the adjustment and the 66..72 increment
#define OLVI_TS_TX_CONTROL 0xB614u
#define OLVI_TS_TX_LOW 0xB618u
#define OLVI_TS_TX_HIGH 0xB61Cu
#define OLVI_TS_RX_CONTROL 0xB620u
#define OLVI_TS_RX_LOW 0xB624u
#define OLVI_TS_RX_HIGH 0xB628u
#define OLVI_TS_STAMP_VALID 0x1u
#define OLVI_TS_STAMP_ENABLE 0x10u
#define OLVI_TS_RX_SEQUENCE 0xB630u
#define OLVI_TS_RX_PTP_FILTER 0xB634u
#define OLVI_TS_AUX_CONTROL 0xB640u
#define OLVI_TS_AUX_ARM_TARGET0 0x1u
#define OLVI_TS_AUX_HOLD 0x80000000u
#define OLVI_TS_TARGET0_LOW 0xB644u
#define OLVI_TS_TARGET0_HIGH 0xB648u
#define OLVI_TS_SYSTIM_LATCH 0xB6F8u         // read first on MAC ids above 65
#define OLVI_TS_ETHERTYPE_FILTER3 0x5CB0u
#define OLVI_TS_PTP_QUEUE_CONTROL 0x5F50u

#define OLVI_TS_PTP_ETHERTYPE 0x88F7u
#define OLVI_TS_CHECK_TOLERANCE 100u         // tolerated transmit-stamp misses
#define OLVI_TS_Q70_SET_LIMIT 999999900ull   // larger adjustments set the time instead

// ---- Operation slots -----------------------------------------------------------------------
KEP_STATUS _KepOlviReadTimesyncSystemTime(KEP_ADAPTER_HANDLE Handle, uint64_t *Time);
KEP_STATUS _KepOlviReadTxTimestamp(KEP_ADAPTER_HANDLE Handle, uint64_t *Stamp);
KEP_STATUS _KepOlviReadRxTimestamp(KEP_ADAPTER_HANDLE Handle, uint64_t *Stamp);
KEP_STATUS _KepOlviClearTxTimestamp(KEP_ADAPTER_HANDLE Handle);
KEP_STATUS _KepOlviClearRxTimestamp(KEP_ADAPTER_HANDLE Handle);
KEP_STATUS _KepOlviReadRxTimestampSequenceId(KEP_ADAPTER_HANDLE Handle, uint16_t *SequenceId);
// MAC ids 31, 52, 64: the 24-bit increment scaled by offset / interval.
KEP_STATUS _KepOlviAdjustTimesyncFrequency(KEP_ADAPTER_HANDLE Handle, uint64_t Interval, int64_t Offset);
// MAC ids 66..72: the signed-magnitude increment moved by offset x 2^35 / interval.
KEP_STATUS _KepOlviAdjustTimesyncFrequencyQ64(KEP_ADAPTER_HANDLE Handle, uint64_t Interval, int64_t Offset);
KEP_STATUS _KepOlviSetTimesyncIncrement(KEP_ADAPTER_HANDLE Handle, uint64_t Value, uint32_t Exponent);
KEP_STATUS _KepOlviSetTimesyncIncrementQ64(KEP_ADAPTER_HANDLE Handle, uint64_t Value, uint32_t Exponent);
KEP_STATUS _KepOlviAdjustTimesyncSystemTime(KEP_ADAPTER_HANDLE Handle, int64_t Offset);
KEP_STATUS _KepOlviAdjustTimesyncSystemTimeQ70(KEP_ADAPTER_HANDLE Handle, int64_t Offset);
KEP_STATUS _KepOlviRefreshSdpClockOutput(KEP_ADAPTER_HANDLE Handle);
KEP_STATUS _KepOlviCheckTimesyncTimestamps(KEP_ADAPTER_HANDLE Handle);

// ---- Internal steps ---------------------------------------------------------------------------
KEP_STATUS _KepOlviSetTimesyncSystemTime(KEP_ADAPTER_HANDLE Handle, uint64_t Time);
KEP_STATUS _KepOlviSetupSdpClockOutput(KEP_ADAPTER_HANDLE Handle, uint8_t Enable);
// The offload switch (offload bit 0x10000); 0xC86A2026 on MAC ids without time sync.
KEP_STATUS _KepOlviSetupTimesync(KEP_ADAPTER_HANDLE Handle, bool InstallDefaults, bool Enable);
KEP_STATUS _KepOlviSetDefaultTimesyncConfiguration(KEP_ADAPTER_HANDLE Handle);
// Resets the stamp check's shared miss counter (a fresh process starts at 0).
void _KepOlviResetTimesyncCheckCounter();
