// The 10-gigabit link, counter and statistics hooks: the default link
// settings, the transmitted-packet count, the byte totals, the IEEE
// statistics and the seven hardware statistics.
#include <cstring>

#include "broxfamilyhooks.h"
#include "kepdebugcategories.h"
#include "kepfunctiontable.h"
#include "kepos_debug.h"
#include "kepos_memory.h"
#include "keptxrx.h"
#include "tesk_api.h"
#include "tesk_d.h"
#include "tesk_i.h"

namespace {

// clang-format off
constexpr BROX_HW_STATISTIC_SOURCE kHwStatistics[BROX_HW_STAT_COUNT] = {
    {{4, BROX_NO_ENTRY, BROX_NO_ENTRY}},    // packets discarded
    {{0, BROX_NO_ENTRY, BROX_NO_ENTRY}},    // CRC errors
    {{1, 2, BROX_NO_ENTRY}},                // second receive error counter
    {{58, BROX_NO_ENTRY, BROX_NO_ENTRY}},   // port packets received
    {{61, BROX_NO_ENTRY, BROX_NO_ENTRY}},   // port packets transmitted
    {{80, BROX_NO_ENTRY, BROX_NO_ENTRY}},   // packets received
    {{81, BROX_NO_ENTRY, BROX_NO_ENTRY}},   // packets transmitted
};
// clang-format on

// The IEEE record's counters and the statistics entries they take.
constexpr uint32_t kIeeeFirst = 58;
constexpr uint32_t kIeeeSecond = 0;
constexpr uint32_t kIeeeThirdFrom = 5, kIeeeThirdTo = 12;
constexpr uint32_t kIeeeFifth[] = {0, 1, 2, 73};
constexpr uint32_t kIeeeSixth = 80;

}  // namespace

KEP_STATUS _BroxTeskGetDefaultLinkSettings(BROX_ADAPTER_NODE *Node, KEP_LINK_SETTINGS *Settings)
{
    if (Node == nullptr || Settings == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    Settings->Size = sizeof(*Settings);
    Settings->FecMode = 0;
    Settings->LoopbackMode = KEP_LOOPBACK_NONE;
    Settings->AutoNegAdvertisedFlowControl = 0;
    (void)_KepTeskInitializePhy(Node->AdapterHandle);
    uint32_t speeds = 0;
    bool autoneg = false;
    tesk_hw *hw = _KepTeskGetHw(Node->AdapterHandle);
    if (hw != nullptr) {
        (void)tesk_get_link_capabilities(hw, &speeds, &autoneg);
    }
    Settings->AutoNegEnabled = autoneg ? 1 : 0;
    Settings->AutoNegAdvertisedSpeedDuplex = autoneg ? speeds : 0;
    Settings->ForcedSpeedDuplex = autoneg ? 0 : speeds;
    return KEP_SUCCESS;
}

KEP_STATUS _BroxTeskUpdateTxPacketCount(BROX_ADAPTER_NODE *Node, const BROX_TXRX_PARAMETERS *)
{
    TESK_ADAPTER_INTERFACE *interface = Node != nullptr ? _KepTeskGetInterface(Node->AdapterHandle) : nullptr;
    if (interface == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    (void)KepUpdatePacketCounters(Node->AdapterHandle, true, false);
    Node->Statistics.Counters[BROX_STATISTIC_PACKETS_SENT] = interface->TxPacketCount;
    return KEP_SUCCESS;
}

KEP_STATUS _BroxTeskGetTxByteCount(BROX_ADAPTER_NODE *Node, uint64_t *Bytes)
{
    TESK_ADAPTER_INTERFACE *interface = Node != nullptr ? _KepTeskGetInterface(Node->AdapterHandle) : nullptr;
    if (interface == nullptr || Bytes == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    *Bytes = interface->TxByteCount;
    return KEP_SUCCESS;
}

KEP_STATUS _BroxTeskGetRxByteCount(BROX_ADAPTER_NODE *Node, uint64_t *Bytes)
{
    TESK_ADAPTER_INTERFACE *interface = Node != nullptr ? _KepTeskGetInterface(Node->AdapterHandle) : nullptr;
    if (interface == nullptr || Bytes == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    *Bytes = interface->RxByteCount;
    return KEP_SUCCESS;
}

KEP_STATUS _BroxTeskGetIeeeStatistics(BROX_ADAPTER_NODE *Node, uint64_t *Counters)
{
    if (Node == nullptr || Counters == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    uint64_t *record = static_cast<uint64_t *>(KEP_ALLOCATE(BROX_TESK_HW_STATISTICS_BYTES));
    if (record == nullptr) {
        return KEP_STATUS_RESOURCE_ALLOCATION_FAILED;
    }
    const KEP_STATUS status = KepGetAdapterStatistics(Node->AdapterHandle, record, BROX_TESK_HW_STATISTICS_BYTES);
    Counters[0] = record[kIeeeFirst];
    Counters[1] = record[kIeeeSecond];
    Counters[2] = 0;
    for (uint32_t entry = kIeeeThirdFrom; entry <= kIeeeThirdTo; entry++) {
        Counters[2] += record[entry];
    }
    // The fourth counter is left as the caller has it.
    Counters[4] = 0;
    for (uint32_t entry : kIeeeFifth) {
        Counters[4] += record[entry];
    }
    Counters[5] = record[kIeeeSixth];
    KEP_FREE(record);
    return status;
}

KEP_STATUS _BroxTeskGetHwStatistics(BROX_ADAPTER_NODE *Node, uint64_t *Counters)
{
    if (Node == nullptr || Counters == nullptr) {
        KepDebugPrint(KEP_DEBUG_DIAG, "Invalid parameter.\n");
        return KEP_INVALID_PARAMETER;
    }
    if (!KEP_IS_ADAPTER_VALID(static_cast<const KEP_ADAPTER_STRUCTURE *>(Node->AdapterHandle))) {
        KepDebugPrint(KEP_DEBUG_DIAG, "Invalid handle.\n");
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    return _BroxReadHwStatistics(Node, BROX_TESK_HW_STATISTICS_BYTES, kHwStatistics, Counters);
}
