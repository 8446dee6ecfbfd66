// The credit-based shaper (QAV) of the 1-gigabit MAC ids 70 and 72: its
// configuration records, programming the global and per-queue parameters,
// and the saving and restoring of the registers a QAV test changes.
#pragma once

#include <cstdint>

#include "broxapi.h"

typedef struct {
    uint8_t Enabled;
    uint32_t TxBufferSize;        // at most 60
    uint8_t TxPrefetchThreshold;  // at most 16
    uint8_t MainQueuePriority;    // at most 1
    uint8_t QavQueuePriority;     // at most 3
    uint8_t SrModeEnabled;
    uint32_t IdleSlope;           // at most 0xEE6A
    uint32_t CreditMax;
} BROX_QAV_QUEUE_CONFIGURATION;

typedef struct {
    uint32_t MaxPacketSize;       // at most 9,727
    uint8_t QavModeActive;
    uint32_t FetchingPolicy;      // 0 round robin, 1 most empty first
    uint32_t LaunchPolicy;        // 0 SP, 1 SR
    uint8_t FetchTimerEnabled;
    uint8_t LaunchTimerEnabled;
    BROX_QAV_QUEUE_CONFIGURATION *Queues;  // QueueCount records
    uint8_t QueueCount;
} BROX_QAV_CONFIGURATION;

// What the configuration routines answer for a value out of range.
#define BROX_QAV_OUT_OF_RANGE 1u

// The maximum packet size and the control register's modes; 0 or 1.
KEP_STATUS _BroxSetQavConfigurationGlobalParameters(BROX_ADAPTER_NODE *Node, const BROX_QAV_CONFIGURATION *Configuration);
// Queue Queue's buffer size, control register, idle slope and credit (queues
// 0 and 1) and QAV priority; 0 or 1.
KEP_STATUS _BroxSetQavConfigurationQueueParameters(BROX_ADAPTER_NODE *Node, uint32_t Queue,
                                                   const BROX_QAV_CONFIGURATION *Configuration);

#define BROX_QAV_SAVE 0u
#define BROX_QAV_RESTORE 1u
// Saves the registers a QAV test changes (one process-wide set), or writes
// a saved set back; a restore without a saved set changes nothing.
void _BroxOlviSaveQavRegisters(BROX_ADAPTER_NODE *Node, uint32_t Restore);

// ---- The QAV tests (tests 51 to 54) ------------------------------------------------------

// What one QAV test runs with: its link settings and configuration, the
// queue records the configuration points to.
typedef struct {
    KEP_LINK_SETTINGS LinkSettings;
    BROX_QAV_CONFIGURATION Configuration;
} BROX_QAV_TEST_SETUP;

#define BROX_QAV_NO_QUEUE 0xFFu
// The QAV tests' failure statuses are this base plus the test id.
#define BROX_QAV_STATUS_BASE 0xC86B7FF2u
#define BROX_QAV_PRIORITY_FAILED 0xC86B8027u

// Configures the shaper, the transmit resources and the link for a test;
// 0, 1 or the start's failure status.
KEP_STATUS _BroxConfigureQavTest(BROX_ADAPTER_NODE *Node, uint32_t TestId, KEP_LINK_SETTINGS *LinkSettings,
                                 BROX_QAV_CONFIGURATION *Configuration);
// The queue the next packet goes on, or BROX_QAV_NO_QUEUE.
uint32_t _BroxOlviPickQavQueue(BROX_ADAPTER_NODE *Node, uint32_t TestId, uint32_t Index, uint32_t *Underruns);
// A queue's bandwidth window (bits per second): what its share expects, the
// 95 % and 105 % bounds, the last, smallest and largest values measured.
typedef struct {
    uint64_t Expected;
    uint64_t Minimum;
    uint64_t Maximum;
    uint64_t Last;
    uint64_t Smallest;
    uint64_t Largest;
} BROX_QAV_BANDWIDTH_WINDOW;
// False when the smallest value measured fell below the window, the
// largest rose above it, or they lie more than 5 % of the expected apart.
bool _BroxOlviQavWindowHolds(const BROX_QAV_BANDWIDTH_WINDOW *Window);
// One bandwidth measurement (index 0 sets the windows up); 1 pass, 0 fail.
uint32_t _BroxOlviMeasureQavBandwidth(BROX_ADAPTER_NODE *Node, uint32_t TestId, uint32_t Index,
                                      const KEP_LINK_SETTINGS *LinkSettings);
// Strict priority between the queues (test 53).
KEP_STATUS _BroxQ70QavPriorityTest(BROX_ADAPTER_NODE *Node);
// Slot 103: the QAV test of the id.
KEP_STATUS _BroxQ70QavTestsEngine(BROX_ADAPTER_NODE *Node, uint32_t TestId, uint32_t Value, int32_t *StopFlag);
