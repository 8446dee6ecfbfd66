// The 100-gigabit loopback engine: lock-step runs of 5,000 packets to the
// broadcast address (to the port's own address through the switch loop),
// started again a bounded number of times when a packet went missing after
// others came back; and the loopback and MAC loopback tests that put the
// port into the loop around it and take it out again.
#include "sivo_d_loopback.h"

#include "broxdiag_engine.h"
#include "broxdiag_family_loopback.h"
#include "broxfamilyhooks.h"
#include "broxtests.h"
#include "devicegen_i.h"
#include "kepadapter.h"
#include "kepeeprom.h"
#include "kepfunctiontable.h"
#include "keplink.h"
#include "keplinkstate.h"
#include "kepos_debug.h"
#include "kepstatus.h"
#include "keptxrx.h"
#include "sivo_i.h"

namespace {

constexpr uint8_t kBroadcast[6] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
// The location the MAC loopback test's lines carry and the category of its failures.
constexpr char kMacLoopbackTest[] = "_BroxSivoTestMacLoopback";
constexpr uint32_t kMacLoopbackFailure = 0x900020u;

#define SIVO_MAC_LOOPBACK_LOG(Mask, ...) KepDebugPrintWithLocation((Mask), kMacLoopbackTest, __LINE__, __VA_ARGS__)

// Broadcast, or the port's own address through the switch loop.
const uint8_t *Destination(BROX_ADAPTER_NODE *Node, const KEP_LINK_SETTINGS *LinkSettings)
{
    return LinkSettings != nullptr && LinkSettings->LoopbackMode == BROX_LOOPBACK_SWITCH ? Node->MacAddress
                                                                                          : kBroadcast;
}

void Restarting(uint64_t PacketsSent)
{
    KepDebugPrint(BROX_DEBUG_ENGINE, "  Resetting and continuing. Packets Sent: %lld\n",
                  static_cast<long long>(PacketsSent));
}

// What was sent counts from what came back.
void Recount(BROX_ADAPTER_NODE *Node, const BROX_TXRX_PARAMETERS *)
{
    Node->Statistics.Counters[BROX_STATISTIC_PACKETS_SENT] = Node->Statistics.Counters[BROX_STATISTIC_PACKETS_RECEIVED];
}

constexpr BROX_FAMILY_LOOPBACK kSivoLoopback = {"_BroxSivoLoopback", Destination, Restarting, Recount};

} // namespace

uint64_t _BroxSivoLoopbackRetryLimit(uint64_t PacketsToSend) { return _BroxFamilyLoopbackRetryLimit(PacketsToSend); }

KEP_STATUS _BroxSivoLoopback(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters,
                             KEP_LINK_SETTINGS *LinkSettings, uint16_t PacketSize, const uint8_t *PacketData,
                             int32_t *StopFlag)
{
    return _BroxFamilyLoopback(kSivoLoopback, Node, Parameters, LinkSettings, PacketSize, PacketData, StopFlag);
}

KEP_STATUS _BroxSivoTestLoopback(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters,
                                 KEP_LINK_SETTINGS *LinkSettings, uint16_t PacketSize, const uint8_t *PacketData,
                                 int32_t *StopFlag, uint32_t Mode)
{
    KepDebugPrint(BROX_DEBUG_ENGINE, "Entering %s\n", "_BroxSivoTestLoopback");
    if (Node == nullptr || Parameters == nullptr || StopFlag == nullptr) {
        KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "ERROR: Invalid parameter.\n");
        return KEP_INVALID_PARAMETER;
    }
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    (void)KepClearAdapterStatistics(handle);
    KEP_LINK_SETTINGS current = {};
    if (LinkSettings == nullptr) {
        (void)KepGetLinkSettings(handle, &current);
        LinkSettings = &current;
    }
    KEP_STATUS status = BROX_STATUS_LOOPBACK_FAILED;
    if (KepStartAdapter(handle) != KEP_SUCCESS) {
        KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "ERROR: Start adapter failed.\n");
    } else {
        LinkSettings->LoopbackMode = Mode;
        status = _BroxSivoLoopback(Node, Parameters, LinkSettings, PacketSize, PacketData, StopFlag);
        LinkSettings->LoopbackMode = KEP_LOOPBACK_NONE;
    }
    if (KepResetLink(handle, LinkSettings, nullptr) != KEP_SUCCESS) {
        KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "Reset link failed after test.\n");
    }
    if (KepStopAdapter(handle) != KEP_SUCCESS) {
        KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "Stop adapter failed after test.\n");
    }
    return status;
}

KEP_STATUS _BroxSivoTestMacLoopback(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters,
                                    KEP_LINK_SETTINGS *LinkSettings, uint16_t PacketSize, const uint8_t *PacketData,
                                    int32_t *StopFlag)
{
    KEP_ADAPTER_STRUCTURE *adapter = Node != nullptr ? _KepSivoGetAdapter(Node->AdapterHandle) : nullptr;
    if (Node == nullptr || !KEP_IS_ADAPTER_VALID(adapter)) {
        SIVO_MAC_LOOPBACK_LOG(kMacLoopbackFailure, "Adapter handle is not valid: %p, %p\n", static_cast<void *>(Node),
                      Node != nullptr ? Node->AdapterHandle : nullptr);
        return KEP_INVALID_PARAMETER;
    }
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    SIVO_MAC_LOOPBACK_LOG(BROX_DEBUG_ENGINE, "Performing MAC Loopback test\n");
    KEP_LINK_SETTINGS read = {};
    KEP_STATUS status = KepGetLinkSettings(handle, &read);
    if (status != KEP_SUCCESS) {
        SIVO_MAC_LOOPBACK_LOG(kMacLoopbackFailure, "Failed to get Link Settings: %s\n", BroxGetStatusText(status, nullptr));
    }
    KEP_LINK_SETTINGS *settings = LinkSettings != nullptr ? LinkSettings : &read;
    settings->LoopbackMode = KEP_LOOPBACK_MAC;
    status = KepResetLink(handle, settings, nullptr);
    if (status != KEP_SUCCESS) {
        SIVO_MAC_LOOPBACK_LOG(kMacLoopbackFailure, "Failed to enable MAC Loopback: %s\n", BroxGetStatusText(status, nullptr));
        return BROX_STATUS_MAC_LOOPBACK_TEST_FAILED;
    }
    status = _BroxSivoLoopback(Node, Parameters, settings, PacketSize, PacketData, StopFlag);
    if (status != KEP_SUCCESS) {
        SIVO_MAC_LOOPBACK_LOG(kMacLoopbackFailure, "Loopback test failes: %s\n", BroxGetStatusText(status, nullptr));
    }
    read.LoopbackMode = KEP_LOOPBACK_NONE;
    const KEP_STATUS off = KepResetLink(handle, &read, nullptr);
    if (off != KEP_SUCCESS && status != KEP_STATUS_NO_LINK) {
        SIVO_MAC_LOOPBACK_LOG(kMacLoopbackFailure, "Failed to disable MAC Loopback: %s\n", BroxGetStatusText(off, nullptr));
    }
    return status;
}
