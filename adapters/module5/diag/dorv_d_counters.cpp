// The 40-gigabit link, counter and statistics hooks: the default link
// settings, the transmitted-packet count, the byte totals of the function
// and the seven hardware statistics.
#include "broxfamilyhooks.h"
#include "dorv_d.h"
#include "dorv_i.h"
#include "kepdebugcategories.h"
#include "kepfunctiontable.h"
#include "kepos_debug.h"

namespace {

// Totals of the function's (main VSI's) counters in the family's
// statistics record.
constexpr uint32_t kVsiBytesReceived = 94;
constexpr uint32_t kVsiBytesTransmitted = 100;
constexpr uint32_t kVsiPacketsTransmitted[] = {101, 102, 103};  // unicast, multicast, broadcast

// clang-format off
constexpr BROX_HW_STATISTIC_SOURCE kHwStatistics[BROX_HW_STAT_COUNT] = {
    {{98, BROX_NO_ENTRY, BROX_NO_ENTRY}},   // packets discarded
    {{14, BROX_NO_ENTRY, BROX_NO_ENTRY}},   // CRC errors
    {{16, BROX_NO_ENTRY, BROX_NO_ENTRY}},   // second receive error counter
    {{1, 2, 3}},                            // port packets received
    {{7, 8, 9}},                            // port packets transmitted
    {{95, 96, 97}},                         // packets received
    {{101, 102, 103}},                      // packets transmitted
};
// clang-format on

// 10 Gb/s, advertised when the link capabilities cannot be read.
constexpr uint32_t kFallbackSpeed = 0x80;

const uint64_t *Totals(BROX_ADAPTER_NODE *Node) { return _KepDorvHw(Node->AdapterHandle)->stats; }

}  // namespace

KEP_STATUS _BroxDorvGetDefaultLinkSettings(BROX_ADAPTER_NODE *Node, KEP_LINK_SETTINGS *Settings)
{
    if (Node == nullptr || Settings == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    if (!_BroxFillAutoNegotiatedLinkSettings(Node, Settings, kFallbackSpeed)) {
        KepDebugPrint(KEP_DEBUG_GET_LINK, "ERROR: Could not get default AN Link Speed, set it to 10Gb.\n");
    }
    return KEP_SUCCESS;
}

KEP_STATUS _BroxDorvUpdateTxPacketCount(BROX_ADAPTER_NODE *Node, const BROX_TXRX_PARAMETERS *)
{
    if (Node == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    (void)KepUpdatePacketCounters(Node->AdapterHandle, true, false);
    uint64_t sent = 0;
    for (uint32_t entry : kVsiPacketsTransmitted) {
        sent += Totals(Node)[entry];
    }
    Node->Statistics.Counters[BROX_STATISTIC_PACKETS_SENT] = sent;
    return KEP_SUCCESS;
}

KEP_STATUS _BroxDorvGetTxByteCount(BROX_ADAPTER_NODE *Node, uint64_t *Bytes)
{
    if (Node == nullptr || Bytes == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    *Bytes = Totals(Node)[kVsiBytesTransmitted];
    return KEP_SUCCESS;
}

KEP_STATUS _BroxDorvGetRxByteCount(BROX_ADAPTER_NODE *Node, uint64_t *Bytes)
{
    if (Node == nullptr || Bytes == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    *Bytes = Totals(Node)[kVsiBytesReceived];
    return KEP_SUCCESS;
}

KEP_STATUS _BroxDorvGetHwStatistics(BROX_ADAPTER_NODE *Node, uint64_t *Counters)
{
    return _BroxReadHwStatistics(Node, BROX_DORV_HW_STATISTICS_BYTES, kHwStatistics, Counters);
}
