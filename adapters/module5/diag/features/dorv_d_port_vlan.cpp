// The 40-gigabit port VLAN test: in switch loopback, one packet per VLAN
// identifier, each sent with that identifier as the main VSI's port VLAN
// (the switch tags the frame and takes it back through the MAC/VLAN filter
// of the same identifier) and received with its tag; every 50th identifier
// the port VLAN moves one on while the filter stays, and the packet sent
// then must not come back.
#include "broxdiag_engine.h"
#include "broxdiag_txrx.h"
#include "broxfeatures.h"
#include "broxpacket.h"
#include "devicegen_i.h"
#include "dorv_d_features.h"
#include "dorv_port_filters.h"
#include "dorv_services.h"
#include "kepeeprom.h"
#include "kepfunctiontable.h"
#include "kepos_debug.h"
#include "kepstatus.h"
#include "keptxrx.h"

namespace {
constexpr uint64_t kPortVlanFormat = 0xFF030001u;  // packet type 3, random data
constexpr uint64_t kPortVlanPackets = 4096;
constexpr uint32_t kVlanIdBits = 0xFFFu;
constexpr uint32_t kNegativeEvery = 50;
constexpr uint32_t kLegacyDescriptors = 0;
constexpr uint32_t kPromiscuousOff = 0;
constexpr uint32_t kPromiscuousAfterTest = DORV_PROMISCUOUS_UNICAST | DORV_PROMISCUOUS_MULTICAST |
                                           DORV_PROMISCUOUS_BROADCAST;
constexpr uint32_t kSwitchLoopback = 6;
constexpr uint32_t kNoLoopback = 0;
constexpr bool kPortVlanTagging = true;
// An 802.1Q tag after the two addresses: its type, then the identifier.
constexpr uint32_t kTagTypeAt = 12;
constexpr uint32_t kTagControlAt = 14;
constexpr uint16_t kTagType = 0x8100;

// The VLAN identifier of a received frame, or none (-1) when untagged.
int32_t FrameVlanId(const uint8_t *Frame, uint32_t Length)
{
    if (Length < kTagControlAt + 2 || (Frame[kTagTypeAt] << 8 | Frame[kTagTypeAt + 1]) != kTagType) {
        return -1;
    }
    return static_cast<int32_t>((Frame[kTagControlAt] << 8 | Frame[kTagControlAt + 1]) & kVlanIdBits);
}

KEP_STATUS SendPacket(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters, BROX_FEATURE_BUFFERS *Buffers,
                      uint32_t Length)
{
    uint32_t options = 1;
    return _BroxSendOnePacket(Node, Parameters, KepGetCurrentTxQueue(Node->AdapterHandle), Buffers->Transmit, Length,
                              &options);
}

KEP_STATUS ReceivePacket(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters, BROX_FEATURE_BUFFERS *Buffers,
                         int32_t *StopFlag, uint32_t *Received)
{
    *Received = BROX_FEATURE_BUFFER_BYTES;
    return _BroxPollForAndReceivePacket(Node, Parameters, KepGetCurrentRxQueue(Node->AdapterHandle),
                                        Buffers->Receive, Received, StopFlag, nullptr);
}

// With the port VLAN moved one on, the packet sent must stay out.
KEP_STATUS NegativeCase(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters, BROX_FEATURE_BUFFERS *Buffers,
                        uint32_t Length, uint16_t VlanId, int32_t *StopFlag)
{
    if (_KepDorvChangeVlanTag(Node->AdapterHandle, static_cast<uint16_t>(VlanId + 1)) != KEP_SUCCESS) {
        KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "Error, can't change VLAN tag for negative test case.\n");
        return BROX_STATUS_HW_CONFIGURATION_FAILURE;
    }
    const KEP_STATUS sent = SendPacket(Node, Parameters, Buffers, Length);
    if (sent != KEP_SUCCESS) {
        return sent;
    }
    uint32_t received = 0;
    if (ReceivePacket(Node, Parameters, Buffers, StopFlag, &received) == KEP_SUCCESS) {
        KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE,
                      "Error in VLAN Filtering. Received packet that shouldn't be received.\n");
        return BROX_STATUS_UNEXPECTED_PACKET;
    }
    return KEP_SUCCESS;
}

// One identifier: its port VLAN set up, the packet through the switch and
// back with the tag, the negative case on every 50th identifier.
KEP_STATUS TestOneVlan(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters, BROX_FEATURE_BUFFERS *Buffers,
                       uint16_t VlanId, int32_t *StopFlag)
{
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    const uint32_t length = BroxBuildTestPacket(Node, Parameters, Node->MacAddress, 0, nullptr, Buffers->Transmit);
    KEP_STATUS status = _KepDorvSetupVlanFilteringEx(handle, true, kPortVlanTagging, VlanId);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "Error, can't configure VLAN filtering.\n");
        return status;
    }
    status = SendPacket(Node, Parameters, Buffers, length);
    if (status != KEP_SUCCESS) {
        return status;
    }
    uint32_t received = 0;
    status = ReceivePacket(Node, Parameters, Buffers, StopFlag, &received);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "Error in VLAN Filtering.  Packet not received.\n");
        return status;
    }
    if (FrameVlanId(Buffers->Receive, received) != VlanId) {
        KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "Error in VLAN Filtering. VLAN tag is incorrect.\n");
        return BROX_STATUS_VLAN_PACKET_VALIDATION_FAILED;
    }
    if (VlanId % kNegativeEvery == 0) {
        return NegativeCase(Node, Parameters, Buffers, length, VlanId, StopFlag);
    }
    return KEP_SUCCESS;
}

KEP_STATUS ReleaseVlan(BROX_ADAPTER_NODE *Node, uint16_t VlanId)
{
    const KEP_STATUS status = _KepDorvSetupVlanFilteringEx(Node->AdapterHandle, false, kPortVlanTagging, VlanId);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "Error, can't release VLAN configuration.\n");
    }
    return status;
}

KEP_STATUS RunVlans(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters, BROX_FEATURE_BUFFERS *Buffers,
                    int32_t *StopFlag)
{
    for (uint64_t i = 1; i <= Parameters->PacketsToSend; i++) {
        const auto vlanId = static_cast<uint16_t>(i & kVlanIdBits);
        const KEP_STATUS status = TestOneVlan(Node, Parameters, Buffers, vlanId, StopFlag);
        const KEP_STATUS released = ReleaseVlan(Node, vlanId);
        if (status != KEP_SUCCESS) {
            return status;
        }
        if (released != KEP_SUCCESS) {
            return released;
        }
    }
    return KEP_SUCCESS;
}
} // namespace

KEP_STATUS _BroxDorvTestPortVlan(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters,
                                 KEP_LINK_SETTINGS *LinkSettings, int32_t *StopFlag)
{
    KepDebugPrint(BROX_DEBUG_ENGINE, "Entering: %s\n", "_BroxDorvTestPortVlan");
    if (Node == nullptr || Parameters == nullptr) {
        KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "ERROR: invalid parameter\n");
        return KEP_INVALID_PARAMETER;
    }
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    Parameters->PacketFormat = kPortVlanFormat;
    Parameters->PacketsToSend = kPortVlanPackets;
    Parameters->VlanStrippingEnabled = 0;
    Parameters->VlanFilteringEnabled = 1;
    (void)_BroxStartAdapterForTest(Node, Parameters, LinkSettings, true);
    if (KepSetPromiscuousMode(handle, kPromiscuousOff) != KEP_SUCCESS) {
        KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "ERROR: Failed to set promiscuous mode\n");
        (void)KepStopAdapter(handle);
        return BROX_STATUS_HW_CONFIGURATION_FAILURE;
    }
    (void)KepSetTxDescriptorType(handle, kLegacyDescriptors);
    (void)KepSetRxDescriptorType(handle, kLegacyDescriptors);
    KepDebugPrint(BROX_DEBUG_ENGINE, "Running VLAN test with disabled VIDs\n");
    (void)_KepDorvSetLoopbackMode(handle, kSwitchLoopback);
    (void)_BroxPollForValidLinkState(Node, StopFlag, 0, Parameters->IgnoreLinkStatus != 0);
    KEP_STATUS result = KEP_SUCCESS;
    {
        BROX_FEATURE_BUFFERS buffers;
        result = buffers.Allocated() ? RunVlans(Node, Parameters, &buffers, StopFlag)
                                     : BROX_STATUS_NO_TRANSMIT_RESOURCE;
        (void)KepSetTransmitUnit(handle, false);
        (void)KepSetReceiveUnit(handle, false);
        (void)_KepDorvSetLoopbackMode(handle, kNoLoopback);
        if (KepSetPromiscuousMode(handle, kPromiscuousAfterTest) != KEP_SUCCESS) {
            KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "ERROR: Failed to set promiscuous mode after test\n");
            if (result == KEP_SUCCESS) {
                result = BROX_STATUS_HW_CONFIGURATION_FAILURE;
            }
        }
        (void)KepStopAdapter(handle);
    }
    Node->TestProgress = BROX_PROGRESS_IDLE;
    return result;
}
