// The record of the IEEE 1588 time-sync test: the transmit/receive
// parameters, the caller's mode, clock period and SDP clock output, then the
// fields the primary and secondary engines keep while they run.
#pragma once

#include <cstdint>

#include "broxtxrx_parameters.h"

// Modes of the record's Mode field: 0 primary, any other value secondary.
#define BROX_TIMESYNC_MODE_PRIMARY 0u
#define BROX_TIMESYNC_MODE_SECONDARY 1u

// The per-message counters of the record, in Counters[].
#define BROX_TIMESYNC_SYNC_SENT 0u
#define BROX_TIMESYNC_FOLLOW_UP_SENT 1u
#define BROX_TIMESYNC_DELAY_REQ_SENT 2u
#define BROX_TIMESYNC_DELAY_RESP_SENT 3u
#define BROX_TIMESYNC_SYNC_RECEIVED 4u
#define BROX_TIMESYNC_FOLLOW_UP_RECEIVED 5u
#define BROX_TIMESYNC_DELAY_REQ_RECEIVED 6u
#define BROX_TIMESYNC_DELAY_RESP_RECEIVED 7u
#define BROX_TIMESYNC_COUNTERS 8u

// One sample of the secondary: the correction it applied and the origin
// time of the Sync it came from.
typedef struct {
    int64_t Correction;
    uint64_t T1;
} BROX_TIMESYNC_SAMPLE;

typedef struct {
    BROX_TXRX_PARAMETERS TxRx;
    uint32_t Mode;
    uint64_t ClockPeriodValue;
    uint64_t ClockPeriodExponent;
    uint64_t SdpFrequency;
    uint64_t SdpFrequencyExponent;
    uint8_t SdpOutput;
    // The engines' fields.
    uint64_t SyncIntervalValue;
    uint64_t SyncIntervalExponent;
    uint32_t AdjustmentSampleCount;
    uint8_t NoAdjust;
    uint64_t LastSystemTime;
    uint64_t LastTxTimestamp;
    uint64_t LastRxTimestamp;
    int64_t MeanPathDelay;
    uint64_t Counters[BROX_TIMESYNC_COUNTERS];
    uint64_t T1;
    uint64_t T2;
    uint64_t T3;
    uint64_t T4;
    uint16_t SequenceId;
    BROX_TIMESYNC_SAMPLE *Samples;
    uint32_t SamplesTaken;
} BROX_TIMESYNC_PARAMETERS;
