// The IEEE 1588 time-sync engines: one time-sync message sent with its
// transmit time stamp, the primary (Sync and Follow_Up at an interval,
// Delay_Req answered) and the secondary (the offset measured from the four
// time stamps, the clock shifted and its frequency trimmed).
#pragma once

#include <cstdint>

#include "broxapi.h"
#include "kepstatus.h"

// PTP message types the engines send and answer.
#define BROX_PTP_SYNC 0u
#define BROX_PTP_DELAY_REQ 1u
#define BROX_PTP_FOLLOW_UP 8u
#define BROX_PTP_DELAY_RESP 9u

// The offloads the time-sync engines need: time stamps and the clock.
#define BROX_TIMESYNC_OFFLOADS 0x8010000u

// The sends of a message until its transmit time stamp is captured.
#define BROX_TIMESYNC_SEND_TRIES 11u
// The reads of a transmit time stamp after a send, 100 us apart.
#define BROX_TIMESYNC_STAMP_READS 6u
#define BROX_TIMESYNC_STAMP_WAIT_US 100u
// The receive buffer of a run.
#define BROX_TIMESYNC_BUFFER_SIZE 16384u
// The test progress of a running time-sync engine.
#define BROX_TIMESYNC_PROGRESS 7

// One run of an engine: its receive buffer and the time of its last Sync.
typedef struct {
    uint8_t *Buffer;
    uint64_t SyncInterval;  // in clock units
    uint64_t LastSyncTime;
    KEP_STATUS Status;
} BROX_TIMESYNC_RUN;

KEP_STATUS _BroxSendTimesyncPacket(BROX_ADAPTER_NODE *Node, BROX_TIMESYNC_PARAMETERS *Parameters, uint8_t MessageType,
                                   uint16_t SequenceId, uint64_t Value);
KEP_STATUS _BroxGenericTestTimesyncPrimaryMode(BROX_ADAPTER_NODE *Node, BROX_TIMESYNC_PARAMETERS *Parameters,
                                               int32_t *StopFlag);
KEP_STATUS _BroxGenericTestTimesyncSecondaryMode(BROX_ADAPTER_NODE *Node, BROX_TIMESYNC_PARAMETERS *Parameters,
                                                 int32_t *StopFlag);

// The run of either engine (Secondary: with its samples); null when the
// buffers cannot be had. Released with _BroxReleaseTimesyncRun.
BROX_TIMESYNC_RUN *_BroxCreateTimesyncRun(BROX_TIMESYNC_PARAMETERS *Parameters, bool Secondary);
void _BroxReleaseTimesyncRun(BROX_TIMESYNC_RUN *Run, BROX_TIMESYNC_PARAMETERS *Parameters);
// One pass of an engine's loop, without its callback: one packet received
// and answered, and (primary) the Sync when its interval has passed.
void _BroxTimesyncPrimaryPass(BROX_ADAPTER_NODE *Node, BROX_TIMESYNC_PARAMETERS *Parameters, BROX_TIMESYNC_RUN *Run);
void _BroxTimesyncSecondaryPass(BROX_ADAPTER_NODE *Node, BROX_TIMESYNC_PARAMETERS *Parameters,
                                BROX_TIMESYNC_RUN *Run);
