// The diagnostics library's test engine basics: the work area of a node the
// engines count into, preparing the adapter for a test, judging and polling
// the link, the periodic callback, the parameter dump and the family's
// preferred loopback.
#pragma once

#include <cstddef>
#include <cstdint>

#include "broxapi.h"
#include "broxtxrx_parameters.h"
#include "kepadapter.h"
#include "kepstatus.h"

// ---- Debug categories of the engine's messages -----------------------------------

#define BROX_DEBUG_PARAMETERS 0x18u          // the parameter dump
#define BROX_DEBUG_LINK_CHECK 0x2000u        // the link validity check
#define BROX_DEBUG_ENTRY_TRACE 0x10000u      // "Entering ..." of a test
#define BROX_DEBUG_ENGINE 0x100000u          // the engine's progress
#define BROX_DEBUG_VLAN_TRACE 0x100020u      // received VLAN tags
#define BROX_DEBUG_ENGINE_FAILURE 0x900000u  // failures the engine finds

// ---- The counters of BROX_TEST_STATISTICS the engines use --------------------------

#define BROX_STATISTIC_TX_BYTES 8u
#define BROX_STATISTIC_RX_BYTES 9u
#define BROX_STATISTIC_PACKETS_RECEIVED 16u
#define BROX_STATISTIC_BAD_PACKETS_RECEIVED 17u
#define BROX_STATISTIC_GOOD_PACKETS_RECEIVED 18u
#define BROX_STATISTIC_PACKETS_SENT 19u
#define BROX_STATISTIC_TX_ERRORS 20u
#define BROX_STATISTIC_RX_ERRORS 22u
static_assert(BROX_STATISTIC_VERIFICATION_ERRORS == 23u);
#define BROX_STATISTIC_VERIFICATION_SUCCESSES 24u
#define BROX_STATISTIC_PAYLOAD_CRC_ERRORS 25u
#define BROX_STATISTIC_PAYLOAD_CRC_MATCHES 26u

inline void BroxCount(BROX_ADAPTER_NODE *Node, uint32_t Counter) { Node->Statistics.Counters[Counter]++; }

// ---- Test progress codes ------------------------------------------------------------

#define BROX_PROGRESS_IDLE 0
#define BROX_PROGRESS_STARTED 1
#define BROX_PROGRESS_WAITING_FOR_LINK 2
#define BROX_PROGRESS_FINDING_RESPONDER 3
#define BROX_PROGRESS_RESPONDER_FOUND 4
#define BROX_PROGRESS_TRANSMITTING 5
#define BROX_PROGRESS_RECEIVING 6
#define BROX_PROGRESS_TRANSMITTING_AND_RECEIVING 7

// The stop flag's value that ends a test now.
#define BROX_STOP_NOW 1
inline bool BroxStopRequested(const int32_t *StopFlag) { return StopFlag != nullptr && *StopFlag == BROX_STOP_NOW; }

// ---- The corrupt-packet store of a node ---------------------------------------------
// A flag byte, the two compared packets and the first difference, laid out
// as a naturally aligned record in the node's bytes.
#define BROX_CORRUPT_PACKET_COPY_SIZE 16384u
typedef struct {
    uint8_t Stored;
    uint8_t First[BROX_CORRUPT_PACKET_COPY_SIZE];
    uint8_t Second[BROX_CORRUPT_PACKET_COPY_SIZE];
    uint32_t BadOffset;
    uint32_t CompareSize;
} BROX_CORRUPT_PACKET_STORE;
static_assert(sizeof(BROX_CORRUPT_PACKET_STORE) == BROX_CORRUPT_PACKET_STORE_SIZE);
static_assert(offsetof(BROX_ADAPTER_NODE, CorruptPacketStore) % alignof(BROX_CORRUPT_PACKET_STORE) == 0);
// The store of a node seen as that record, whether or not a failed compare
// is stored (the public BroxGetCorruptPacketStore answers only then).
inline BROX_CORRUPT_PACKET_STORE *_BroxCorruptPacketStoreOf(BROX_ADAPTER_NODE *Node)
{
    return reinterpret_cast<BROX_CORRUPT_PACKET_STORE *>(Node->CorruptPacketStore);
}

// ---- Per-queue thread data of a threaded test ----------------------------------------
// One queue's record of a threaded test: its own buffers, MAC address and
// packet-header list, and its received and sent counters, which the
// primitives count into. The threaded engines keep an array of these, one
// per queue, in PerQueueThreadData.
typedef struct {
    uint8_t *TransmitBuffer;
    uint8_t *ReceiveBuffer;
    uint8_t MacAddress[6];
    BROX_PACKET_HEADER_LIST *HeaderList;
    uint64_t PacketsReceived;
    uint64_t PacketsSent;
} BROX_PER_QUEUE_THREAD_DATA;

// ---- Link-state record fields ---------------------------------------------------------

uint32_t BroxLinkStateField(const KEP_LINK_STATE *State, uint32_t Offset);

// ---- Engine basics -------------------------------------------------------------------

void _BroxPrintTxrxParameters(const BROX_TXRX_PARAMETERS *Parameters);
KEP_STATUS _BroxStartAdapterForTest(BROX_ADAPTER_NODE *Node, const BROX_TXRX_PARAMETERS *Parameters,
                                    KEP_LINK_SETTINGS *LinkSettings, bool EnableTransmitAndReceive);
bool _BroxCheckForValidLinkState(BROX_ADAPTER_NODE *Node);
// The time-out in milliseconds; 0 is BROX_DEFAULT_LINK_TIMEOUT_MS.
#define BROX_DEFAULT_LINK_TIMEOUT_MS 20000u
bool _BroxPollForValidLink(BROX_ADAPTER_NODE *Node, int32_t *StopFlag, uint32_t TimeoutMilliseconds);
// The wait of the poll itself, which a family's poll hook runs too: every
// 100 ms the test's periodic callback and the link check, until the link
// is valid or the time-out (0: the default) has passed; false on a stop.
bool _BroxPollLinkStateUntilValid(BROX_ADAPTER_NODE *Node, int32_t *StopFlag, uint32_t TimeoutMilliseconds);
bool _BroxPollForValidLinkState(BROX_ADAPTER_NODE *Node, int32_t *StopFlag, uint32_t TimeoutMilliseconds,
                                bool IgnoreLink);
void _BroxDetermineAndRunTxRxCallback(BROX_ADAPTER_NODE *Node);
[[nodiscard]] KEP_STATUS _BroxGetDefaultLinkSettings(BROX_ADAPTER_NODE *Node, KEP_LINK_SETTINGS *Settings);
[[nodiscard]] KEP_STATUS _BroxSetPreferredLoopbackMode(BROX_ADAPTER_NODE *Node, KEP_LINK_SETTINGS *Settings);

// What _BroxStartAdapterForTest answers when the offload mode could not be
// set (the only failure it reports).
#define BROX_START_OFFLOAD_MODE_FAILED 1u

// The forced speed word of the preferred-loopback settings.
#define BROX_LOOPBACK_FORCED_SPEED 0x80000000u
