// The 1-gigabit link, counter and statistics hooks: the default link
// settings, the transmitted-packet count, the byte totals, the IEEE
// statistics and the seven hardware statistics.
#include "broxfamilyhooks.h"
#include "kepfunctiontable.h"
#include "kepmactypes.h"
#include "kepoffload.h"
#include "keptxrx.h"
#include "olvi_d.h"
#include "olvi_i.h"

namespace {

// clang-format off
constexpr BROX_HW_STATISTIC_SOURCE kHwStatistics[BROX_HW_STAT_COUNT] = {
    {{50, BROX_NO_ENTRY, BROX_NO_ENTRY}},   // packets discarded
    {{0, BROX_NO_ENTRY, BROX_NO_ENTRY}},    // CRC errors
    {{2, BROX_NO_ENTRY, BROX_NO_ENTRY}},    // second receive error counter
    {{26, BROX_NO_ENTRY, BROX_NO_ENTRY}},   // port packets received
    {{29, BROX_NO_ENTRY, BROX_NO_ENTRY}},   // port packets transmitted
    {{42, BROX_NO_ENTRY, BROX_NO_ENTRY}},   // packets received
    {{43, BROX_NO_ENTRY, BROX_NO_ENTRY}},   // packets transmitted
};
// clang-format on

// The IEEE record's three counters and the statistics entries they take.
constexpr uint32_t kIeeeEntries[] = {26, 0, 4};
// The good-octet totals of the statistics record.
constexpr uint32_t kOctetsReceived = 30;
constexpr uint32_t kOctetsTransmitted = 31;

// Default link: every speed up to 1 Gb/s advertised (2.5 Gb/s too on the
// newest MAC id), flow control on.
constexpr uint32_t kAdvertisedSpeeds = 0x2F;
constexpr uint32_t kAdvertisedSpeedsWith2500 = 0xAF;
constexpr uint32_t kFlowControlOn = 1;

KEP_OLVI_ADAPTER_INTERFACE *InterfaceOf(BROX_ADAPTER_NODE *Node)
{
    return Node != nullptr ? static_cast<KEP_OLVI_ADAPTER_INTERFACE *>(KepGetAdapterInterface(Node->AdapterHandle))
                           : nullptr;
}

KEP_STATUS CopyTotal(BROX_ADAPTER_NODE *Node, uint32_t Entry, uint64_t *Value)
{
    const KEP_OLVI_ADAPTER_INTERFACE *interface = InterfaceOf(Node);
    if (interface == nullptr || Value == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    *Value = interface->StatisticsTotals[Entry];
    return KEP_SUCCESS;
}

}  // namespace

KEP_STATUS _BroxOlviGetDefaultLinkSettings(BROX_ADAPTER_NODE *Node, KEP_LINK_SETTINGS *Settings)
{
    if (Node == nullptr || Settings == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    const bool newest = KepGetMacType(Node->AdapterHandle) == KEP_MAC_TYPE_1G_72;
    Settings->AutoNegEnabled = 1;
    Settings->AutoNegAdvertisedSpeedDuplex = newest ? kAdvertisedSpeedsWith2500 : kAdvertisedSpeeds;
    Settings->AutoNegAdvertisedFlowControl = kFlowControlOn;
    Settings->ForcedSpeedDuplex = 0;
    Settings->LoopbackMode = KEP_LOOPBACK_NONE;
    return KEP_SUCCESS;
}

KEP_STATUS _BroxOlviCountTransmittedPacket(BROX_ADAPTER_NODE *Node, const BROX_TXRX_PARAMETERS *)
{
    const KEP_OLVI_ADAPTER_INTERFACE *interface = InterfaceOf(Node);
    if (interface == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    (void)KepUpdatePacketCounters(Node->AdapterHandle, true, false);
    Node->Statistics.Counters[BROX_STATISTIC_PACKETS_SENT] = interface->TransmittedPacketTotal;
    return KEP_SUCCESS;
}

KEP_STATUS _BroxOlviGetTxByteCount(BROX_ADAPTER_NODE *Node, uint64_t *Bytes)
{
    return CopyTotal(Node, kOctetsTransmitted, Bytes);
}

KEP_STATUS _BroxOlviGetRxByteCount(BROX_ADAPTER_NODE *Node, uint64_t *Bytes)
{
    return CopyTotal(Node, kOctetsReceived, Bytes);
}

KEP_STATUS _BroxOlviGetIeeeStatistics(BROX_ADAPTER_NODE *Node, uint64_t *Counters)
{
    if (Node == nullptr || Counters == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    if (Node->HwStatistics == nullptr) {
        return KEP_STATUS_RESOURCE_ALLOCATION_FAILED;
    }
    const KEP_STATUS status =
        KepGetAdapterStatistics(Node->AdapterHandle, Node->HwStatistics, BROX_OLVI_HW_STATISTICS_BYTES);
    const uint64_t *record = static_cast<const uint64_t *>(Node->HwStatistics);
    for (uint32_t i = 0; i < sizeof(kIeeeEntries) / sizeof(kIeeeEntries[0]); i++) {
        Counters[i] = record[kIeeeEntries[i]];
    }
    return status;
}

KEP_STATUS _BroxOlviGetHwStatistics(BROX_ADAPTER_NODE *Node, uint64_t *Counters)
{
    return _BroxReadHwStatistics(Node, BROX_OLVI_HW_STATISTICS_BYTES, kHwStatistics, Counters);
}
