// The 100-gigabit link, counter and statistics hooks: the default link
// settings, the transmitted-packet count, the byte totals of the port and
// the seven hardware statistics.
#include "broxfamilyhooks.h"
#include "kepdebugcategories.h"
#include "kepfunctiontable.h"
#include "kepos_debug.h"
#include "sivo_d.h"
#include "sivo_txrx_state.h"

namespace {

// The function's totals of the module's statistics block that the counter
// hooks read: its byte totals and its three transmitted-packet counters
// (unicast, multicast, broadcast).
constexpr uint32_t kBytesReceived = SIVO_STAT_FUNCTION_RX_BYTES;
constexpr uint32_t kBytesTransmitted = SIVO_STAT_FUNCTION_TX_BYTES;
constexpr uint32_t kPacketsTransmitted = SIVO_STAT_FUNCTION_TX_PACKETS;
constexpr uint32_t kPacketKinds = 3;

// clang-format off
constexpr BROX_HW_STATISTIC_SOURCE kHwStatistics[BROX_HW_STAT_COUNT] = {
    {{91, BROX_NO_ENTRY, BROX_NO_ENTRY}},   // packets discarded
    {{15, BROX_NO_ENTRY, BROX_NO_ENTRY}},   // CRC errors
    {{17, BROX_NO_ENTRY, BROX_NO_ENTRY}},   // second receive error counter
    {{1, 2, 3}},                            // port packets received
    {{7, 8, 9}},                            // port packets transmitted
    {{88, 89, 90}},                         // packets received
    {{94, 95, 96}},                         // packets transmitted
};
// clang-format on

// A total of the module's block, or false when the adapter has none (it
// was opened without transmit and receive).
bool ReadTotal(BROX_ADAPTER_NODE *Node, uint32_t Entry, uint64_t *Value)
{
    const SIVO_TXRX_STATE *state = _KepSivoTxRxOf(Node->AdapterHandle);
    if (state == nullptr) {
        return false;
    }
    *Value = state->Statistics[Entry];
    return true;
}

KEP_STATUS CopyTotal(BROX_ADAPTER_NODE *Node, uint32_t Entry, uint64_t *Bytes)
{
    if (Node == nullptr || Bytes == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    return ReadTotal(Node, Entry, Bytes) ? KEP_SUCCESS : KEP_STATUS_ADAPTER_HANDLE_INVALID;
}

}  // namespace

KEP_STATUS _BroxSivoGetDefaultLinkSettings(BROX_ADAPTER_NODE *Node, KEP_LINK_SETTINGS *Settings)
{
    if (Node == nullptr || Settings == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    if (!_BroxFillAutoNegotiatedLinkSettings(Node, Settings, 0)) {
        KepDebugPrint(KEP_DEBUG_GET_LINK, "ERROR: Could not get default AN Link Speed.\n");
    }
    return KEP_SUCCESS;
}

KEP_STATUS _BroxSivoUpdateTxPacketCount(BROX_ADAPTER_NODE *Node, const BROX_TXRX_PARAMETERS *)
{
    if (Node == nullptr) {
        KepDebugPrint(KEP_DEBUG_FAILURE, "ERROR: Invalid adapter node.\n");
        return KEP_INVALID_PARAMETER;
    }
    (void)KepUpdatePacketCounters(Node->AdapterHandle, true, false);
    const SIVO_TXRX_STATE *state = _KepSivoTxRxOf(Node->AdapterHandle);
    if (state != nullptr) {
        uint64_t sent = 0;
        for (uint32_t kind = 0; kind < kPacketKinds; kind++) {
            sent += state->Statistics[kPacketsTransmitted + kind];
        }
        Node->Statistics.Counters[BROX_STATISTIC_PACKETS_SENT] = sent;
    }
    return KEP_SUCCESS;
}

KEP_STATUS _BroxSivoGetTxByteCount(BROX_ADAPTER_NODE *Node, uint64_t *Bytes)
{
    return CopyTotal(Node, kBytesTransmitted, Bytes);
}

KEP_STATUS _BroxSivoGetRxByteCount(BROX_ADAPTER_NODE *Node, uint64_t *Bytes)
{
    return CopyTotal(Node, kBytesReceived, Bytes);
}

KEP_STATUS _BroxSivoGetHwStatistics(BROX_ADAPTER_NODE *Node, uint64_t *Counters)
{
    if (Node != nullptr && Node->HwStatistics == nullptr) {
        KepDebugPrint(KEP_DEBUG_FAILURE | KEP_DEBUG_DIAG | KEP_DEBUG_ENTRY,
                      "Error: Couldn't get pointer to Hw Statistics \n");
        return BROX_STATUS_OPERATOR_TERMINATION;
    }
    return _BroxReadHwStatistics(Node, BROX_SIVO_HW_STATISTICS_BYTES, kHwStatistics, Counters);
}
