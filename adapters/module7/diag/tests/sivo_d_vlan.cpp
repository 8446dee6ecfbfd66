// The 100-gigabit VLAN test: a loopback run of tagged packets with VLAN
// filtering on (the port takes the tags out and reports them), then, with
// filtering off, one packet for each identifier below 128 that the module
// reports disabled, of which none may come back. Every path ends with the
// units off, the adapter stopped, the module's filtering flag cleared and
// the link back in its default settings.
#include "sivo_d_tests.h"

#include "broxdiag_engine.h"
#include "broxdiag_txrx.h"
#include "broxentries.h"
#include "broxfeatures.h"
#include "broxpacket.h"
#include "devicegen_i.h"
#include "kepeeprom.h"
#include "keplink.h"
#include "kepos_debug.h"
#include "kepstatus.h"
#include "keptxrx.h"
#include "sivo_txrx_state.h"

namespace {
constexpr KEP_STATUS kVlanFailed = BROX_STATUS_HW_CONFIGURATION_FAILURE;
constexpr uint32_t kLegacyDescriptors = 0;
constexpr uint64_t kVlanTaggedFormat = 0xFF190001u;
constexpr uint64_t kEnabledIdPackets = 4096;
constexpr uint32_t kCheckedIds = 128;

#define SIVO_VLAN_LOG(...) KepDebugPrint(BROX_DEBUG_ENGINE, __VA_ARGS__)

// The ends of every path.
void EndVlanTest(BROX_ADAPTER_NODE *Node)
{
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    if (KepSetTransmitUnit(handle, false) != KEP_SUCCESS) {
        SIVO_VLAN_LOG("Failed to set transmit unit\n");
    }
    if (KepSetReceiveUnit(handle, false) != KEP_SUCCESS) {
        SIVO_VLAN_LOG("Failed to set receive unit\n");
    }
    if (KepStopAdapter(handle) != KEP_SUCCESS) {
        SIVO_VLAN_LOG("Stop adapter after test failed.\n");
    }
    SIVO_TXRX_STATE *state = _KepSivoTxRxOf(handle);
    if (state != nullptr) {
        state->VlanFiltering = 0;
    }
    KEP_LINK_SETTINGS settings = {};
    (void)_BroxGetDefaultLinkSettings(Node, &settings);
    settings.LoopbackMode = 0;
    if (KepResetLink(handle, &settings, nullptr) != KEP_SUCCESS) {
        SIVO_VLAN_LOG("Reset link after VLAN test failed.\n");
    }
}

// The loopback run with filtering on: tagged packets of enabled identifiers.
KEP_STATUS EnabledIds(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters, int32_t *StopFlag)
{
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    SIVO_VLAN_LOG("Running VLAN test with enabled VIDs\n");
    if (KepSetRxDescriptorType(handle, kLegacyDescriptors) != KEP_SUCCESS) {
        SIVO_VLAN_LOG("Failed to set Rx descriptor type\n");
        return kVlanFailed;
    }
    Parameters->PacketFormat = kVlanTaggedFormat;
    if (KepSetupVlanFiltering(handle, true) != KEP_SUCCESS) {
        SIVO_VLAN_LOG("Failed to enable VLAN filtering\n");
        return kVlanFailed;
    }
    Parameters->VlanStrippingEnabled = 1;
    Parameters->VlanFilteringEnabled = 1;
    Parameters->PacketsToSend = kEnabledIdPackets;
    const KEP_STATUS status = BroxTestLoopback(Node, nullptr, 0, nullptr, StopFlag, *Parameters);
    if (status != KEP_SUCCESS) {
        SIVO_VLAN_LOG("VLAN Loopback function testing enabled VIDs failed - status: %08x\n", status);
        return status;
    }
    SIVO_VLAN_LOG("VLAN loopback testing enabled VIDs return success\n");
    return KEP_SUCCESS;
}

// With filtering off: one packet for each disabled identifier, none back.
KEP_STATUS DisabledIds(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters, KEP_LINK_SETTINGS *LinkSettings,
                       int32_t *StopFlag)
{
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    SIVO_VLAN_LOG("Running VLAN test with disabled VIDs\n");
    if (KepResetAdapter(handle) != KEP_SUCCESS) {
        SIVO_VLAN_LOG("Failed to reset adapter in VLAN test\n");
        return kVlanFailed;
    }
    (void)_BroxSetPreferredLoopbackMode(Node, LinkSettings);
    (void)_BroxPollForValidLinkState(Node, StopFlag, 0, Parameters->IgnoreLinkStatus != 0);
    if (KepSetupVlanFiltering(handle, false) != KEP_SUCCESS) {
        SIVO_VLAN_LOG("Failed to disable VLAN filtering\n");
        return kVlanFailed;
    }
    if (KepReadAdapterMacAddress(handle, Node->MacAddress) != KEP_SUCCESS) {
        SIVO_VLAN_LOG("Failed to read adapter MAC address\n");
        return kVlanFailed;
    }
    if (KepSetTransmitUnit(handle, true) != KEP_SUCCESS) {
        SIVO_VLAN_LOG("Failed to set transmit unit\n");
        return kVlanFailed;
    }
    if (KepSetReceiveUnit(handle, true) != KEP_SUCCESS) {
        SIVO_VLAN_LOG("Failed to set receive unit\n");
        return kVlanFailed;
    }
    BROX_FEATURE_BUFFERS buffers;
    if (!buffers.Allocated()) {
        SIVO_VLAN_LOG("Can't allocade buffer for Tx or Rx packet.\n");
        return BROX_STATUS_NO_TRANSMIT_RESOURCE;
    }
    const uint32_t length = BroxBuildTestPacket(Node, Parameters, Node->MacAddress, 0, nullptr, buffers.Transmit);
    for (uint32_t id = 0; id < kCheckedIds; id++) {
        if (KepIsVlanIdEnabled(handle, id)) {
            continue;
        }
        uint32_t options = 1u | BROX_TX_OPTIONS_INSERT_VLAN | id << BROX_TX_OPTIONS_TAG_SHIFT;
        const KEP_STATUS sent =
            _BroxSendOnePacket(Node, Parameters, KepGetCurrentTxQueue(handle), buffers.Transmit, length, &options);
        if (sent != KEP_SUCCESS) {
            SIVO_VLAN_LOG("_BroxSendOnePacket failed with status %X\n", sent);
        }
        uint32_t received = BROX_FEATURE_BUFFER_BYTES;
        uint32_t descriptor = 0;
        const KEP_STATUS status = _BroxPollForAndReceivePacket(Node, Parameters, KepGetCurrentRxQueue(handle),
                                                               buffers.Receive, &received, StopFlag, &descriptor);
        if (status != BROX_STATUS_EXPECTED_PACKET_NOT_RECEIVED) {
            KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE,
                          "Error in VLAN Filtering. Packet received with a disabled VLAN ID.\n");
            return BROX_STATUS_PACKET_VALIDATION_FAILED;
        }
    }
    return KEP_SUCCESS;
}
} // namespace

KEP_STATUS _BroxSivoTestVlan(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters, KEP_LINK_SETTINGS *LinkSettings,
                             int32_t *Event)
{
    KepDebugPrint(BROX_DEBUG_ENTRY_TRACE, "Entering: %s\n", "_BroxSivoTestVlan");
    if (Node == nullptr || Parameters == nullptr || Event == nullptr) {
        KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "Invalid parameter\n");
        return 1;
    }
    if (Parameters->DontResetAdapter == 0) {
        if (KepResetAdapter(Node->AdapterHandle) != KEP_SUCCESS) {
            SIVO_VLAN_LOG("Failed to reset adapter in VLAN test\n");
            return kVlanFailed;
        }
        Parameters->DontResetAdapter = 1;
    }
    KEP_STATUS status = EnabledIds(Node, Parameters, Event);
    if (status == KEP_SUCCESS) {
        status = DisabledIds(Node, Parameters, LinkSettings, Event);
    }
    EndVlanTest(Node);
    return status;
}
