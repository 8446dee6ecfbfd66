// The 40-gigabit wake-up filter test: one magic packet to the broadcast
// address, sent in the preferred loopback with every wake-up filter
// programmed, must come back and leave the magic packet bit (bit 1) in the
// wake-up status.
#include "broxdiag_engine.h"
#include "broxdiag_txrx.h"
#include "broxfeatures.h"
#include "broxpacket.h"
#include "devicegen_i.h"
#include "dorv_d.h"
#include "dorv_d_features.h"
#include "kepfunctiontable.h"
#include "keplink.h"
#include "kepos_debug.h"
#include "kepos_time.h"
#include "kepstatus.h"
#include "keptxrx.h"

namespace {

// Sends a single magic packet to the adapter itself and decides from the wake-up status whether
// the filter saw it. The entry point settles the link settings, starts the adapter in loopback,
// and waits for link before handing over to the helper that builds, sends, receives and judges.
// Once the adapter is started, each outcome is carried in one result variable, so the link reset
// and the adapter stop at the end run on failures too.
constexpr const char *kName = "BroxTestWakeUpFilters";
// Every filter: magic packet, directed, multicast, broadcast and the flexible filters.
constexpr uint32_t kAllFilters = 0x000F00FFu;
constexpr uint32_t kMagicStatus = 0x2u;
// TCP over IPv4 over PTP over Ethernet II, the magic-packet payload.
constexpr uint64_t kMagicFormat = 0xFF37000Eu;
// Headers are added in this order, the innermost protocol first and Ethernet last.
constexpr uint32_t kHeaders[] = {BROX_PACKET_TCP, BROX_PACKET_IPV4, BROX_PACKET_PTP, BROX_PACKET_ETHERNET};
constexpr uint32_t kLinkSettleMs = 400;
constexpr uint32_t kStatusSettleMs = 100;

// Builds and sends the magic packet, catches it and judges the wake-up status.
KEP_STATUS SendMagicPacket(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters, BROX_FEATURE_BUFFERS *Buffers,
                           int32_t *StopFlag)
{
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    // This writes into the caller's parameters and is not undone, so they keep the magic-packet
    // format after the test.
    Parameters->PacketFormat = kMagicFormat;
    (void)BroxClearPacketHeaders(Node);
    for (uint32_t type : kHeaders) {
        (void)BroxAddPacketHeader(Node, type);
    }
    const uint32_t length = BroxBuildPacketFromHeaders(Node, Parameters, nullptr, 0, Buffers->Transmit);
    (void)KepSetWakeUpFilters(handle, kAllFilters);
    (void)KepClearWakeUpStatus(handle);
    // The filters are programmed and the old status cleared before this pause, and the packet goes
    // out after it. A clear placed after the send could wipe the very bit the test looks for.
    KepDelayMilliseconds(kStatusSettleMs);
    uint32_t options = 1;
    KEP_STATUS status =
        _BroxSendOnePacket(Node, Parameters, KepGetCurrentTxQueue(handle), Buffers->Transmit, length, &options);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "%s: Error, packet did not transmit.\n", kName);
        return status;
    }
    uint32_t received = BROX_FEATURE_BUFFER_BYTES;
    status = _BroxPollForAndReceivePacket(Node, Parameters, KepGetCurrentRxQueue(handle), Buffers->Receive, &received,
                                          StopFlag, nullptr);
    // Only these two failures get a message of their own; any other status is returned below
    // without one.
    if (status == BROX_STATUS_EXPECTED_PACKET_NOT_RECEIVED) {
        KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "%s: Packet was not received.\n", kName);
    } else if (status == BROX_STATUS_PACKET_VALIDATION_FAILED) {
        KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "%s: Packet validation error.\n", kName);
    }
    if (status != KEP_SUCCESS) {
        return status;
    }
    KepDebugPrint(BROX_DEBUG_ENGINE, "%s: Test successfully received packet.\n", kName);
    // The status of the read is ignored, so the zero matters: a read that stores nothing ends as a
    // packet not detected instead of testing an undefined value.
    uint32_t wakeUp = 0;
    (void)KepGetWakeUpStatus(handle, &wakeUp);
    // Only bit 1 decides. A status of 0x0A passes, because 0x0A & 0x2 is 0x2, while 0x0C fails
    // although other bits are set.
    if ((wakeUp & kMagicStatus) == 0) {
        KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "%s: Error, filter check fail for MAG / MC / BC.\n", kName);
        return BROX_STATUS_WAKE_UP_PACKET_NOT_DETECTED;
    }
    KepDebugPrint(BROX_DEBUG_ENGINE, "%s: Filter check for MAG / MC / BC passed!\n", kName);
    return KEP_SUCCESS;
}

}  // namespace

KEP_STATUS _BroxDorvTestWakeUpFilters(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters,
                                      KEP_LINK_SETTINGS *LinkSettings, int32_t *StopFlag)
{
    if (Node == nullptr || Parameters == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    KepDebugPrint(BROX_DEBUG_ENGINE, "Running Dorv Wake Up Filters Test\n");
    // Declared at function level because LinkSettings may point to it until the settings are
    // copied for the link reset at the end.
    KEP_LINK_SETTINGS defaults = {};
    if (LinkSettings == nullptr) {
        (void)_BroxDorvGetDefaultLinkSettings(Node, &defaults);
        defaults.LoopbackMode = static_cast<uint32_t>(Node->PreferredLoopbackMode);
        LinkSettings = &defaults;
    }
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    (void)_BroxStartAdapterForTest(Node, Parameters, LinkSettings, true);
    (void)_BroxSetPreferredLoopbackMode(Node, LinkSettings);
    KEP_STATUS result = KEP_SUCCESS;
    {
        // The inner block ends the buffers' lifetime before the link is reset and the adapter
        // stopped.
        BROX_FEATURE_BUFFERS buffers;
        if (!buffers.Allocated()) {
            result = KEP_STATUS_RESOURCE_ALLOCATION_FAILED;
        } else if (!_BroxPollForValidLinkState(Node, StopFlag, 0, Parameters->IgnoreLinkStatus != 0)) {
            result = KEP_STATUS_NO_LINK;
        } else {
            KepDelayMilliseconds(kLinkSettleMs);
            result = SendMagicPacket(Node, Parameters, &buffers, StopFlag);
        }
    }
    // Loopback is turned off in a copy, so a caller's own settings keep their loopback mode.
    KEP_LINK_SETTINGS settings = *LinkSettings;
    settings.LoopbackMode = 0;
    (void)KepResetLink(handle, &settings, nullptr);
    (void)KepStopAdapter(handle);
    return result;
}
