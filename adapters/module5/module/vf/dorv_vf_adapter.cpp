// Creating a virtual adapter for a VF of a 40-gigabit PF (the VF object,
// its family record, the VF admin queue when asked for, the PF's VEB and
// one queue pair) and releasing it again; and the family's private
// constant.
#include <cstring>

#include "dorv_adminq.h"
#include "dorv_devids.h"
#include "dorv_i.h"
#include "dorv_services.h"
#include "dorv_vf.h"
#include "kepdebugcategories.h"
#include "kepos_debug.h"
#include "kepos_memory.h"

namespace {
// The VF record: a family record for the VF reaching the registers of the PF.
void FillVfRecord(struct dorv_hw *Vf, const struct dorv_hw *Pf, KEP_ADAPTER_HANDLE Handle, DORV_VF_ADAPTER *Object,
                  uint32_t VfIndex)
{
    Vf->hw_addr = Pf->hw_addr;
    // Registers, delays and DMA memory are reached through the PF's handle.
    Vf->back = Handle;
    Vf->vf_object = Object;
    Vf->device_id = DORV_VF_DEVICE_ID;
    Vf->subsystem_device_id = Pf->subsystem_device_id;
    Vf->mac_type = DORV_MAC_GENERATION_1_VF;
    Vf->aq.asq_buf_size = DORV_VF_AQ_BUFFER_SIZE;
    Vf->aq.arq_buf_size = DORV_VF_AQ_BUFFER_SIZE;
    Vf->aq.asq_cmd_timeout = DORV_ASQ_CMD_TIMEOUT;
    Vf->debug_mask = Pf->debug_mask;
    Vf->vf_index = VfIndex;
}

// The VEB between the main VSI and its uplink that the VFs' VSIs hang from.
KEP_STATUS AddVeb(struct dorv_hw *Pf, KEP_STATUS AdminQStatus)
{
    uint16_t seid = 0;
    dorv_status shared = dorv_aq_add_veb(Pf, Pf->vsi_info.uplink_seid, static_cast<uint16_t>(Pf->main_vsi_seid), 0,
                                         Pf->pf_id != 0, &seid, false, nullptr);
    if (shared != DORV_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "_KepDorv_VfInitializeAdapter: VEB enablement failed\n");
        // A VEB that could not be added is a failure even when the admin
        // queue came up.
        return AdminQStatus != KEP_SUCCESS ? AdminQStatus : KEP_STATUS_INITIALIZATION_FAILED;
    }
    Pf->veb_seid = seid;
    Pf->vf_veb_created = true;
    return KEP_SUCCESS;
}

// The VEB goes with the PF's last virtual adapter: left in place it would
// keep the PF's switch changed after the diagnostics are done. When it
// cannot be deleted it is kept (and reused by the next VF).
void RemoveVebOfLastVf(struct dorv_hw *Pf)
{
    if (Pf->vf_live != 0 || !Pf->vf_veb_created) {
        return;
    }
    if (dorv_aq_delete_element(Pf, Pf->veb_seid, nullptr) != DORV_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "_KepDorvVfReleaseAdapter: failed to delete VEB 0x%X\n", Pf->veb_seid);
        return;
    }
    Pf->veb_seid = 0;
    Pf->vf_veb_created = false;
}
} // namespace

struct dorv_hw *_KepDorvVfRecord(KEP_VIRTUAL_ADAPTER_HANDLE VirtualAdapter)
{
    return VirtualAdapter != nullptr ? _KepDorvVfObject(VirtualAdapter)->VfInterface : nullptr;
}

struct dorv_hw *_KepDorvVfParentRecord(KEP_VIRTUAL_ADAPTER_HANDLE VirtualAdapter)
{
    return VirtualAdapter != nullptr ? _KepDorvHw(_KepDorvVfObject(VirtualAdapter)->ParentHandle) : nullptr;
}

KEP_STATUS _KepDorvVfInitializeAdapter(KEP_ADAPTER_HANDLE Handle, uint32_t VfIndex,
                                       KEP_VIRTUAL_ADAPTER_HANDLE *VirtualAdapter, uint8_t AdminQFlag)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s\n", __func__);
    if (VirtualAdapter == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    auto *object = static_cast<DORV_VF_ADAPTER *>(KEP_ALLOCATE(sizeof(DORV_VF_ADAPTER)));
    if (object == nullptr) {
        // The caller keeps (and frees) the record it handed in.
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "_KepDorv_VfInitializeAdapter: Unable to allocate memory for VF adapter");
        return KEP_STATUS_NOT_ENOUGH_SPACE;
    }
    std::memset(object, 0, sizeof(*object));
    object->ParentHandle = Handle;
    // The access layer's placeholder is replaced by the VF object; it would
    // be lost otherwise.
    if (*VirtualAdapter != nullptr) {
        KEP_FREE(*VirtualAdapter);
    }
    *VirtualAdapter = reinterpret_cast<KEP_VIRTUAL_ADAPTER_HANDLE>(object);
    auto *vf = static_cast<struct dorv_hw *>(KEP_ALLOCATE(sizeof(struct dorv_hw)));
    if (vf == nullptr) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "_KepDorv_VfInitializeAdapter: Unable to allocate memory for VF interface");
        return KEP_STATUS_NOT_ENOUGH_SPACE;
    }
    std::memset(vf, 0, sizeof(*vf));
    struct dorv_hw *pf = _KepDorvHw(Handle);
    FillVfRecord(vf, pf, Handle, object, VfIndex);
    object->VfInterface = vf;
    pf->vf_live++;

    KEP_STATUS status = KEP_SUCCESS;
    if (AdminQFlag != 0 && pf->vf_admin_queue_wanted) {
        status = _KepDorvVfInitializeAdminQ(*VirtualAdapter, DORV_VF_AQ_CREATE_LENGTH);
    }
    if (!pf->vf_veb_created) {
        KEP_STATUS veb = AddVeb(pf, status);
        if (veb != KEP_SUCCESS) {
            return veb;
        }
    }
    const KEP_STATUS transmit = KepVfAllocateTransmitResources(*VirtualAdapter, 1, 0);
    if (transmit != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "_KepDorvVfInitializeAdapter: Failed to allocate TX resources.\n");
    }
    status = KepVfAllocateReceiveResources(*VirtualAdapter, 1, 0);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "_KepDorvVfInitializeAdapter: Failed to allocate RX resources.\n");
    }
    // A transmit failure is not hidden by a receive side that came up.
    return transmit != KEP_SUCCESS ? transmit : status;
}

KEP_STATUS _KepDorvVfReleaseAdapter(KEP_VIRTUAL_ADAPTER_HANDLE VirtualAdapter)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s\n", __func__);
    if (VirtualAdapter == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    DORV_VF_ADAPTER *object = _KepDorvVfObject(VirtualAdapter);
    KEP_STATUS status = KEP_SUCCESS;
    if (object->VfInterface != nullptr) {
        (void)KepVfFreeTransmitResources(VirtualAdapter);
        (void)KepVfFreeReceiveResources(VirtualAdapter);
        status = KepVfShutdownAdminQ(VirtualAdapter);
        if (status != KEP_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Failed to shutdown admin queue for Virtual Function\n");
        }
        KEP_FREE(object->VfInterface);
        struct dorv_hw *pf = _KepDorvHw(object->ParentHandle);
        if (pf->vf_live != 0) {
            pf->vf_live--;
        }
        RemoveVebOfLastVf(pf);
    }
    KEP_FREE(object);
    return status;
}

KEP_STATUS _KepDorvGetPrivateFamilyConstant(uint32_t *Constant)
{
    if (Constant == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    *Constant = DORV_PRIVATE_FAMILY_CONSTANT;
    return KEP_SUCCESS;
}
