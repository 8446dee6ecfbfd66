// Topology nodes of a 100-gigabit adapter: one node's query, the part
// number and handle of a node (with the search of the mezzanine board's ID
// EEPROM on the devices that carry one), the search of a PHY node by its
// part number, the external PHY's ID and its flash detection.
#include "kepadminq.h"
#include "kepos_debug.h"
#include "kepphyflash.h"
#include "kepphynvm.h"
#include "kepregister.h"
#include "sivo_controlq.h"
#include "sivo_port.h"
#include "sivo_aq_desc.h"
#include "sivo_i.h"
#include "sivo_osdep.h"
#include "sivo_phy.h"
#include "sivo_port_cmds.h"
#include "sivo_svc_i.h"
#include "sivo_topology.h"
#include "sivo_type.h"

namespace {

// The device that sends its node queries without the port-valid flag.
constexpr uint16_t kDeviceNoPortValid = 0x579F;
// Devices whose ID EEPROM may sit on a mezzanine board.
constexpr uint16_t kMezzanineDevices[] = {0x124C, 0x124D, 0x124E, 0x124F, 0x188A, 0x188B,
                                          0x188C, 0x188D, 0x188E, 0x188F, 0x151D};
constexpr uint8_t kMezzanineIndexes = 5;
constexpr uint8_t kPhyNodeIndexes = 20;
constexpr uint32_t kPhyIdRegisterHigh = 2;
constexpr uint32_t kPhyIdRegisterLow = 3;
constexpr uint32_t kPhyIdMdioDevice = 1;

bool CarriesMezzanine(uint16_t DeviceId)
{
    for (uint16_t id : kMezzanineDevices) {
        if (id == DeviceId) {
            return true;
        }
    }
    return false;
}

uint16_t MezzanineOf(uint16_t Handle)
{
    return static_cast<uint16_t>((Handle >> kSivoHandleMezzanineShift) & kSivoHandleMezzanineMask);
}

// One node's handle and part number; false when the query failed.
bool QueryNode(KEP_ADAPTER_HANDLE Handle, uint8_t Port, uint8_t NodeType, uint8_t NodeContext, uint8_t Index,
               uint16_t *NodeHandle, uint8_t *PartNumber)
{
    KEP_ADMINQ_DESCRIPTOR desc;
    if (_KepSivoSendGetTopologyHandleCommand(Handle, Port, NodeType, NodeContext, Index, &desc) != KEP_SUCCESS) {
        return false;
    }
    *NodeHandle = sivo_desc_get16(&desc, kSivoTopoAnswerHandle);
    *PartNumber = sivo_desc_get8(&desc, kSivoTopoAnswerPartNumber);
    return true;
}

// The ID EEPROM of a board that may carry a mezzanine: the port's PHY node
// when it is on the main board, else the ID EEPROM node on the PHY's mezzanine.
KEP_STATUS FindMezzanineIdEeprom(KEP_ADAPTER_HANDLE Handle, uint8_t Port, uint16_t *NodeHandle, uint8_t *PartNumber)
{
    uint16_t phyHandle = 0;
    if (!QueryNode(Handle, Port, kSivoNodeTypePhy, kSivoNodePortPhy >> kSivoNodeContextShift, 0, &phyHandle,
                   PartNumber)) {
        KepDebugPrint(kSivoModuleLog, "ERROR: Failed to obtain PHY handle for port %u", Port);
        return KEP_STATUS_LINK_TOPOLOGY_UNKNOWN;
    }
    if ((phyHandle & kSivoHandleMezzanine) == 0) {
        *NodeHandle = phyHandle;
        return KEP_SUCCESS;
    }
    for (uint8_t index = 0; index < kMezzanineIndexes; index++) {
        uint16_t handle = 0;
        if (!QueryNode(Handle, Port, kSivoNodeTypeIdEeprom, 0, index, &handle, PartNumber)) {
            KepDebugPrint(kSivoModuleLog, "ERROR: Failed to obtain ID EEPROM handle for mezzanine index %d error code 0x%X",
                          index, KEP_STATUS_LINK_TOPOLOGY_UNKNOWN);
            return KEP_STATUS_LINK_TOPOLOGY_UNKNOWN;
        }
        if (MezzanineOf(handle) == MezzanineOf(phyHandle)) {
            KepDebugPrint(kSivoModuleLog, "ID for the mezzanine found");
            *NodeHandle = handle;
            return KEP_SUCCESS;
        }
    }
    KepDebugPrint(kSivoModuleLog, "Could not determine link topology");
    return KEP_STATUS_LINK_TOPOLOGY_UNKNOWN;
}

} // namespace

KEP_STATUS _KepSivoSendGetTopologyHandleCommand(KEP_ADAPTER_HANDLE Handle, uint8_t Port, uint8_t NodeType,
                                                uint8_t NodeContext, uint8_t Index, KEP_ADMINQ_DESCRIPTOR *Descriptor)
{
    sivo_hw *hw = _KepSivoGetHw(Handle);
    if (hw == nullptr || Descriptor == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    sivo_fill_default_cmd_desc(Descriptor, SIVO_AQC_OPC_GET_LINK_TOPO);
    sivo_desc_set8(Descriptor, 16, Port);
    sivo_desc_set8(Descriptor, 17, hw->device_id == kDeviceNoPortValid ? 0 : 1);
    sivo_desc_set8(Descriptor, 18,
                   static_cast<uint8_t>((NodeType & kSivoNodeTypeMask) | NodeContext << kSivoNodeContextShift));
    sivo_desc_set8(Descriptor, 19, Index);
    if (sivo_aq_send_cmd(hw, Descriptor, nullptr, 0, nullptr) != SIVO_SUCCESS) {
        KepDebugPrint(kSivoModuleLog, "ERROR: AQ command failed with error %d", hw->adminq.sq_last_status);
        return KEP_STATUS_ADMINQ_COMMAND_FAILED;
    }
    return KEP_SUCCESS;
}

KEP_STATUS _KepSivoGetTopologyHandle(KEP_ADAPTER_HANDLE Handle, uint8_t NodeTypeContext, uint8_t Index, uint8_t Port,
                                     uint8_t IdEeprom, uint32_t *PartNumber)
{
    if (PartNumber == nullptr) {
        KepDebugPrint(kSivoModuleLog, "ERROR: NodePartNumber is NULL");
        return KEP_INVALID_PARAMETER;
    }
    if (_KepSivoGetAdapter(Handle) == nullptr) {
        KepDebugPrint(kSivoModuleLog, "ERROR: Handle is invalid");
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    sivo_hw *hw = _KepSivoGetHw(Handle);
    if (hw == nullptr) {
        KepDebugPrint(kSivoModuleLog, "ERROR: HW pointer is NULL");
        return KEP_INVALID_PARAMETER;
    }
    uint16_t nodeHandle = 0;
    uint8_t part = 0;
    if (IdEeprom != 0 && NodeTypeContext == kSivoNodeTypeIdEeprom && CarriesMezzanine(hw->device_id)) {
        const KEP_STATUS status = FindMezzanineIdEeprom(Handle, Port, &nodeHandle, &part);
        if (status != KEP_SUCCESS) {
            return status;
        }
    } else if (!QueryNode(Handle, Port, NodeTypeContext & kSivoNodeTypeMask,
                          static_cast<uint8_t>(NodeTypeContext >> kSivoNodeContextShift), Index, &nodeHandle, &part)) {
        KepDebugPrint(kSivoModuleLog, "ERROR: Failed to acquire topology handle - error code 0x%x",
                      KEP_STATUS_LINK_TOPOLOGY_UNKNOWN);
        return KEP_STATUS_LINK_TOPOLOGY_UNKNOWN;
    }
    *PartNumber = part;
    if (IdEeprom != 0) {
        hw->phy_id_handle = nodeHandle;
    } else {
        hw->phy_node_port = Port;
        hw->phy_node_index = Index;
        hw->phy_node_handle = nodeHandle;
    }
    return KEP_SUCCESS;
}

KEP_STATUS _KepSivoDiscoverPhyHandle(KEP_ADAPTER_STRUCTURE *Adapter, uint8_t PartNumber, uint8_t NodeTypeContext,
                                     bool IdEeprom)
{
    KepDebugPrint(kSivoModuleLog, "Entering %s NodePartNumber=%u NodeTypeContext=%u EEPROMID=%s", __func__,
                  PartNumber, NodeTypeContext, IdEeprom ? "TRUE" : "FALSE");
    KEP_ADAPTER_HANDLE handle = Adapter;
    sivo_hw *hw = _KepSivoGetHw(handle);
    if (hw == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    KEP_STATUS status = _KepSivoAcquireToolsAq(Adapter);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(kSivoModuleLog, "ERROR: Could not acquire Tools Q ");
        return status;
    }
    status = KepAcquirePhyInterface(handle);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(kSivoModuleLog, "Error during acquiring PHY Flash ownership.");
        (void)_KepSivoReleaseToolsAq(Adapter);
        return status;
    }
    const uint8_t port = hw->port_info != nullptr ? hw->port_info->lport : static_cast<uint8_t>(0);
    status = KEP_STATUS_LINK_TOPOLOGY_UNKNOWN;
    for (uint8_t index = 0; index < kPhyNodeIndexes; index++) {
        uint32_t found = 0;
        const KEP_STATUS query = _KepSivoGetTopologyHandle(handle, NodeTypeContext, index, port, IdEeprom, &found);
        if (query != KEP_SUCCESS) {
            KepDebugPrint(kSivoModuleLog, "Error %x during discovering PHY handle %x ", query, PartNumber);
            status = query;
            break;
        }
        if (found == PartNumber) {
            KepDebugPrint(kSivoModuleLog, "Link topology was found for Node Part Number %x ", PartNumber);
            if (!IdEeprom) {
                hw->phy_node_part_number = PartNumber;
            }
            status = KEP_SUCCESS;
            break;
        }
    }
    (void)KepReleasePhyInterface(handle);
    (void)_KepSivoReleaseToolsAq(Adapter);
    KepDebugPrint(kSivoModuleLog, "Exiting %s Status=0x%08X (%s)", __func__, status, KepGetStatusCodeText(status));
    return status;
}

KEP_STATUS _KepSivoGetPhyId(KEP_ADAPTER_HANDLE Handle, uint32_t *PhyId)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepSivoGetAdapter(Handle);
    if (adapter == nullptr || PhyId == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    uint32_t &cached = adapter->ApiState.ExternalPhy.PhyId;
    if (cached == KEP_PHY_ID_NOT_READ || cached == 0) {
        uint16_t high = 0;
        uint16_t low = 0;
        KEP_STATUS status = _KepSivoReadPhyRegister16Ex(Handle, kPhyIdMdioDevice, kPhyIdRegisterHigh, &high);
        if (status == KEP_SUCCESS) {
            status = _KepSivoReadPhyRegister16Ex(Handle, kPhyIdMdioDevice, kPhyIdRegisterLow, &low);
        }
        if (status != KEP_SUCCESS) {
            return status;
        }
        cached = static_cast<uint32_t>(high) << 16 | low;
    }
    *PhyId = cached;
    KepDebugPrint(kSivoModuleLog, "%s returns PHY ID = 0x%X", __func__, *PhyId);
    return KEP_SUCCESS;
}

KEP_STATUS _KepSivoDiscoverPhyNvmHandle(KEP_ADAPTER_HANDLE Handle, void *)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepSivoGetAdapter(Handle);
    if (adapter == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    KEP_STATUS status = _KepSivoAcquireToolsAq(adapter);
    if (status != KEP_SUCCESS) {
        return status;
    }
    status = KepAcquirePhyFlashOwnership(Handle);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(kSivoModuleLog, "Error during acquiring PHY Flash ownership.");
    } else {
        status = _KepAquantiaDetectPhyFlash(Handle);
        if (status == KEP_STATUS_FLASH_DOES_NOT_EXIST) {
            KepDebugPrint(kSivoModuleLog, "Can't detect PHY flash");
        } else if (status != KEP_SUCCESS) {
            KepDebugPrint(kSivoModuleLog, "Error during searching for PHY flash.");
        } else if (adapter->ApiState.PhyFlashInfo.Detected != 0) {
            KepDebugPrint(kSivoModuleLog, "PHY flash found.");
        }
        (void)KepReleasePhyFlashOwnership(Handle);
    }
    (void)_KepSivoReleaseToolsAq(adapter);
    KepDebugPrint(kSivoModuleLog, "Exiting %s Status=0x%08X (%s)", __func__, status, KepGetStatusCodeText(status));
    return status;
}
