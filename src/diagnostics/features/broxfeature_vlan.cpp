// The VLAN filtering test: a loopback run whose packets carry enabled VLAN
// identifiers (tagged by the adapter, the tag stripped and reported on
// receive), then one packet per disabled identifier, of which none may
// come back.
#include "broxdiag_engine.h"
#include "broxdiag_txrx.h"
#include "broxentries.h"
#include "broxfeatures.h"
#include "broxpacket.h"
#include "devicegen_i.h"
#include "kepeeprom.h"
#include "kepfunctiontable.h"
#include "kepos_debug.h"
#include "keptxrx.h"

namespace {
constexpr uint32_t kLegacyDescriptors = 0;
constexpr uint64_t kVlanTaggedFormat = 0xFF190001u;  // packet type 25, VLAN-tagged Ethernet
constexpr uint64_t kEnabledIdPackets = 4096;
constexpr uint32_t kVlanIds = 4096;

void EndFiltering(BROX_ADAPTER_NODE *Node)
{
    (void)KepSetupVlanFiltering(Node->AdapterHandle, false);
    _BroxFeatureLinkRestore(Node);
}

// Sends the test packet once per disabled identifier, tagged by the
// adapter, and polls once: nothing may arrive.
KEP_STATUS SendDisabledIds(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters, BROX_FEATURE_BUFFERS *Buffers,
                           int32_t *StopFlag)
{
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    const uint32_t length = BroxBuildTestPacket(Node, Parameters, Node->MacAddress, 0, nullptr, Buffers->Transmit);
    uint32_t options = 1;
    for (uint32_t id = 0; id < kVlanIds; id++) {
        if (KepIsVlanIdEnabled(handle, id)) {
            continue;
        }
        options = (options & 0xFFFFu) | BROX_TX_OPTIONS_INSERT_VLAN | id << BROX_TX_OPTIONS_TAG_SHIFT;
        const KEP_STATUS sent =
            _BroxSendOnePacket(Node, Parameters, KepGetCurrentTxQueue(handle), Buffers->Transmit, length, &options);
        if (sent != KEP_SUCCESS) {
            KepDebugPrint(BROX_DEBUG_ENTRY_TRACE, "_BroxSendOnePacket failed with status %X\n", sent);
        }
    }
    uint32_t received = BROX_FEATURE_BUFFER_BYTES;
    uint32_t descriptor = 0;
    const KEP_STATUS status = _BroxPollForAndReceivePacket(Node, Parameters, KepGetCurrentRxQueue(handle),
                                                           Buffers->Receive, &received, StopFlag, &descriptor);
    if (status == BROX_STATUS_EXPECTED_PACKET_NOT_RECEIVED) {
        return KEP_SUCCESS;
    }
    KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "Error in VLAN Filtering.  Packet received with a disabled VLAD ID.\n");
    return BROX_STATUS_PACKET_VALIDATION_FAILED;
}
} // namespace

KEP_STATUS _BroxGenericTestVlan(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters,
                                KEP_LINK_SETTINGS *LinkSettings, int32_t *StopFlag)
{
    if (Node == nullptr || Parameters == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    KepDebugPrint(BROX_DEBUG_ENTRY_TRACE, "Entering: %s\n", "_BroxGenericTestVlan");
    if (Parameters->DontResetAdapter == 0) {
        (void)KepResetAdapter(handle);
        Parameters->DontResetAdapter = 1;
    }
    (void)KepSetTxDescriptorType(handle, kLegacyDescriptors);
    (void)KepSetRxDescriptorType(handle, kLegacyDescriptors);
    Parameters->PacketFormat = kVlanTaggedFormat;
    (void)KepSetupVlanFiltering(handle, true);
    Parameters->VlanStrippingEnabled = 1;
    Parameters->VlanFilteringEnabled = 1;
    Parameters->PacketsToSend = kEnabledIdPackets;

    KepDebugPrint(BROX_DEBUG_ENGINE, "Running VLAN test with enabled VIDs\n");
    KEP_STATUS result = BroxTestLoopback(Node, nullptr, 0, nullptr, StopFlag, *Parameters);
    KepDebugPrint(BROX_DEBUG_ENGINE, "VLAN Loopback function testing enabled VIDs returned %08x\n", result);
    if (result != KEP_SUCCESS) {
        EndFiltering(Node);
        return result;
    }

    KepDebugPrint(BROX_DEBUG_ENGINE, "Running VLAN test with disabled VIDs\n");
    (void)KepResetAdapter(handle);
    (void)_BroxSetPreferredLoopbackMode(Node, LinkSettings);
    (void)_BroxPollForValidLinkState(Node, StopFlag, 0, Parameters->IgnoreLinkStatus != 0);
    (void)KepSetupVlanFiltering(handle, true);
    (void)KepReadAdapterMacAddress(handle, Node->MacAddress);
    (void)KepSetTransmitUnit(handle, true);
    (void)KepSetReceiveUnit(handle, true);
    {
        BROX_FEATURE_BUFFERS buffers;
        if (!buffers.Allocated()) {
            KepDebugPrint(BROX_DEBUG_FEATURE_RESOURCE, "Can't allocade buffer for Tx or Rx packet.\n");
            EndFiltering(Node);
            return BROX_STATUS_NO_TRANSMIT_RESOURCE;
        }
        result = SendDisabledIds(Node, Parameters, &buffers, StopFlag);
        (void)KepSetTransmitUnit(handle, false);
        (void)KepSetReceiveUnit(handle, false);
        (void)KepStopAdapter(handle);
        EndFiltering(Node);
    }
    return result;
}
