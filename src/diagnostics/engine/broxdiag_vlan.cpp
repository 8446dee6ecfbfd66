// VLAN tags of the transmit/receive tests (the next id to send, the tag a
// received packet carried or had stripped) and the IPsec security
// association of the next packet.
#include "broxdiag_txrx.h"
#include "devicegen_ops_i.h"
#include "kepfunctiontable.h"
#include "kepoffload.h"
#include "kepos_debug.h"

namespace {
constexpr uint32_t kVlanIds = 4096;
constexpr uint32_t kIpsecSaEntryBytes = 56;

uint32_t NextVlanId(uint32_t Id) { return Id + 1 < kVlanIds ? Id + 1 : 0; }
uint32_t TagOf(uint32_t Word) { return Word >> BROX_TX_OPTIONS_TAG_SHIFT; }
} // namespace

KEP_STATUS _BroxSelectNextVlanTag(BROX_ADAPTER_NODE *Node, const BROX_TXRX_PARAMETERS *Parameters,
                                  uint32_t *TransmitOptions, uint32_t *VlanId)
{
    if (Parameters->VlanFilteringEnabled) {
        uint32_t id = *VlanId;
        bool found = false;
        for (uint32_t attempt = 0; attempt < kVlanIds && !found; attempt++) {
            id = NextVlanId(id);
            found = KepIsVlanIdEnabled(Node->AdapterHandle, id);
        }
        *VlanId = found ? id : 0;
    } else if (Parameters->VlanStrippingEnabled) {
        *VlanId = NextVlanId(*VlanId);
    } else {
        return KEP_SUCCESS;
    }
    *TransmitOptions = (*TransmitOptions & 0xFFFFu) | BROX_TX_OPTIONS_INSERT_VLAN | (*VlanId << BROX_TX_OPTIONS_TAG_SHIFT);
    return KEP_SUCCESS;
}

KEP_STATUS _BroxCheckReceivedVlanTag(BROX_ADAPTER_NODE *Node, const BROX_TXRX_PARAMETERS *Parameters,
                                     uint32_t SentOptions, uint32_t ReceivedDescriptor, uint32_t VlanId,
                                     KEP_STATUS ReceiveStatus)
{
    if (Parameters->VlanFilteringEnabled && !KepIsVlanIdEnabled(Node->AdapterHandle, VlanId)) {
        if (ReceiveStatus == BROX_STATUS_EXPECTED_PACKET_NOT_RECEIVED) {
            return KEP_SUCCESS; // a disabled id is filtered out, as it should be
        }
        KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "Received VLAN packet with disabled VLAN ID\n");
        return BROX_STATUS_VLAN_PACKET_VALIDATION_FAILED;
    }
    if (!Parameters->VlanStrippingEnabled) {
        return ReceiveStatus;
    }
    if (TagOf(SentOptions) == TagOf(ReceivedDescriptor)) {
        KepDebugPrint(BROX_DEBUG_VLAN_TRACE, "Received packet and stripped VLAN tag: 0x%04X\n", TagOf(ReceivedDescriptor));
        return ReceiveStatus;
    }
    KepDebugPrint(BROX_DEBUG_VLAN_TRACE,
                  "Error in expected VLAN tag in received packet.  Expected = 0x%04X, Received = 0x%04X\n",
                  TagOf(SentOptions), TagOf(ReceivedDescriptor));
    return BROX_STATUS_VLAN_PACKET_VALIDATION_FAILED;
}

KEP_STATUS _BroXsetIpSec(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters, uint32_t PacketIndex)
{
    if (Node == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    if ((KepGetOffloadMode(Node->AdapterHandle) & BROX_OFFLOAD_IPSEC) != 0) {
        const uint32_t used = KepGetIpsecSaCount(Node->AdapterHandle, nullptr);
        if (used != 0) {
            KepDebugPrint(BROX_DEBUG_ENGINE, "UsedSaCount in _BroXsetIpSec = %d\n", used);
            const uint8_t index = static_cast<uint8_t>(PacketIndex % used);
            uint8_t entry[kIpsecSaEntryBytes] = {};
            (void)KepSetCurrentIpsecSa(Node->AdapterHandle, index, entry);
            KepDebugPrint(BROX_DEBUG_ENGINE, "Set Current IpSec Sa to %d in _BroXsetIpSec\n", index);
        }
        if ((Parameters->EnableOffloads & BROX_OFFLOAD_IPSEC) != 0) {
            Parameters->PacketFormat = (Parameters->PacketFormat & 0xFFFFu) | BROX_PACKET_FORMAT_IPSEC;
        }
    }
    return KEP_SUCCESS;
}
