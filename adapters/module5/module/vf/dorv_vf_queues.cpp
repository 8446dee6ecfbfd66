// A VF's queues: its range of PF queues (VF v with n queues takes PF
// queues n x v + 1 onwards), per transmit queue the VF's VSI under the
// PF's VEB with the VF's MAC/VLAN element, the PF queue enables, the
// current queue, and freeing it all again.
#include <cstring>

#include "dorv_i.h"
#include "dorv_services.h"
#include "dorv_switch_cmds.h"
#include "dorv_vf.h"
#include "kepdebugcategories.h"
#include "kepos_debug.h"

namespace {
// The MAC/VLAN element of the VF's MAC address, VLAN 0.
void FillElement(uint8_t *Element, const DORV_VF_ADAPTER *Object, uint16_t Flags, uint16_t Queue)
{
    std::memset(Element, 0, DORV_AQC_MACVLAN_ENTRY_SIZE);
    std::memcpy(Element, Object->MacAddress, sizeof(Object->MacAddress));
    Element[DORV_AQC_MACVLAN_FLAGS_OFFSET] = static_cast<uint8_t>(Flags);
    Element[DORV_AQC_MACVLAN_FLAGS_OFFSET + 1] = static_cast<uint8_t>(Flags >> 8);
    Element[DORV_VF_MACVLAN_QUEUE_OFFSET] = static_cast<uint8_t>(Queue);
    Element[DORV_VF_MACVLAN_QUEUE_OFFSET + 1] = static_cast<uint8_t>(Queue >> 8);
}

// Records the range of n queues and checks it against the PF's count.
KEP_STATUS SetRange(struct dorv_hw *Vf, uint32_t QueueCount, uint32_t PfQueueCount, const char *Text)
{
    Vf->vf_first_queue = QueueCount * Vf->vf_index + 1;
    Vf->vf_queue_count = QueueCount;
    Vf->vf_current_queue = Vf->vf_first_queue;
    if (QueueCount == 0) {
        return KEP_STATUS_INITIALIZATION_FAILED;
    }
    if (Vf->vf_first_queue + QueueCount >= PfQueueCount) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "%s", Text);
        return KEP_STATUS_INITIALIZATION_FAILED;
    }
    return KEP_SUCCESS;
}

// One side's allocation (transmit or receive): the range against the PF's
// queue count of that side, then each queue of it through PerQueue; the
// last status.
typedef KEP_STATUS PER_QUEUE_ALLOCATION(KEP_VIRTUAL_ADAPTER_HANDLE, uint32_t, uint32_t, uint8_t);
KEP_STATUS AllocateRange(KEP_VIRTUAL_ADAPTER_HANDLE VirtualAdapter, uint32_t QueueCount, uint32_t Amount,
                         bool Transmit, PER_QUEUE_ALLOCATION *PerQueue, const char *Text)
{
    struct dorv_hw *vf = _KepDorvVfRecord(VirtualAdapter);
    struct dorv_hw *pf = _KepDorvVfParentRecord(VirtualAdapter);
    if (vf == nullptr || pf == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    KEP_STATUS status = SetRange(vf, QueueCount, Transmit ? pf->tx_queue_count : pf->rx_queue_count, Text);
    if (status != KEP_SUCCESS) {
        return status;
    }
    for (uint32_t q = vf->vf_first_queue; q < vf->vf_first_queue + QueueCount; q++) {
        status = PerQueue(VirtualAdapter, q, Amount, 0);
    }
    return status;
}

// One side's free: the range must still fit the PF's queue count of that
// side; then each queue of it through PerQueue; the last status.
typedef KEP_STATUS PER_QUEUE_FREE(KEP_VIRTUAL_ADAPTER_HANDLE, uint32_t);
KEP_STATUS FreeRange(KEP_VIRTUAL_ADAPTER_HANDLE VirtualAdapter, bool Transmit, PER_QUEUE_FREE *PerQueue)
{
    struct dorv_hw *vf = _KepDorvVfRecord(VirtualAdapter);
    struct dorv_hw *pf = _KepDorvVfParentRecord(VirtualAdapter);
    if (vf == nullptr || pf == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    if (vf->vf_queue_count + vf->vf_current_queue >= (Transmit ? pf->tx_queue_count : pf->rx_queue_count)) {
        if (Transmit) {
            KepDebugPrint(KEP_DEBUG_BUS_SCAN, "_KepDorvVfFreeTransmitResources: invalid number of LQPs to free\n");
        }
        return KEP_STATUS_INITIALIZATION_FAILED;
    }
    KEP_STATUS status = KEP_SUCCESS;
    for (uint32_t q = vf->vf_first_queue; q < vf->vf_first_queue + vf->vf_queue_count; q++) {
        status = PerQueue(VirtualAdapter, q);
    }
    return status;
}

KEP_STATUS CurrentQueue(KEP_VIRTUAL_ADAPTER_HANDLE VirtualAdapter, uint32_t *Queue, const char *Text)
{
    const struct dorv_hw *vf = _KepDorvVfRecord(VirtualAdapter);
    if (vf == nullptr || Queue == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    if (vf->vf_queue_count != 0 && vf->vf_current_queue >= vf->vf_first_queue &&
        vf->vf_current_queue < vf->vf_first_queue + vf->vf_queue_count) {
        *Queue = vf->vf_current_queue;
        return KEP_SUCCESS;
    }
    KepDebugPrint(KEP_DEBUG_BUS_SCAN, "%s", Text);
    return KEP_STATUS_RESOURCE_UNAVAILABLE;
}
} // namespace

KEP_STATUS _KepDorvVfGetCurrentTxQueue(KEP_VIRTUAL_ADAPTER_HANDLE VirtualAdapter, uint32_t *Queue)
{
    return CurrentQueue(VirtualAdapter, Queue, "_KepDorvVfGetCurrentTxQueue: current queue invalid. ");
}

KEP_STATUS _KepDorvVfGetCurrentRxQueue(KEP_VIRTUAL_ADAPTER_HANDLE VirtualAdapter, uint32_t *Queue, uint32_t)
{
    return CurrentQueue(VirtualAdapter, Queue, "_KepDorvVfGetCurrentRxQueue: current queue invalid. ");
}

KEP_STATUS _KepDorvVfEnableQueue(KEP_VIRTUAL_ADAPTER_HANDLE VirtualAdapter, uint32_t Queue, uint32_t Transmit)
{
    if (VirtualAdapter == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    return KepEnableQueue(_KepDorvVfObject(VirtualAdapter)->ParentHandle, Queue, Transmit);
}

KEP_STATUS _KepDorvVfDisableQueue(KEP_VIRTUAL_ADAPTER_HANDLE VirtualAdapter, uint32_t Queue, uint32_t Transmit)
{
    if (VirtualAdapter == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    return KepDisableQueue(_KepDorvVfObject(VirtualAdapter)->ParentHandle, Queue, Transmit);
}

KEP_STATUS _KepDorvVfAllocateTransmitResources(KEP_VIRTUAL_ADAPTER_HANDLE VirtualAdapter, uint32_t QueueCount,
                                               uint32_t Amount)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s\n", __func__);
    return AllocateRange(VirtualAdapter, QueueCount, Amount, true, KepVfAllocateTransmitResourcesPerQueue,
                         "_KepDorvVfAllocateTransmitResources: invalid number of LQPs to allocate\n");
}

KEP_STATUS _KepDorvVfAllocateTransmitResourcesPerQueue(KEP_VIRTUAL_ADAPTER_HANDLE VirtualAdapter, uint32_t Queue,
                                                       uint32_t, uint8_t)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s\n", __func__);
    struct dorv_hw *vf = _KepDorvVfRecord(VirtualAdapter);
    struct dorv_hw *pf = _KepDorvVfParentRecord(VirtualAdapter);
    if (vf == nullptr || pf == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    struct dorv_vsi_info &vsi = vf->vf_vsi;
    vsi.uplink_seid = pf->veb_seid;
    vsi.pf_num = vf->pf_id;
    vsi.vf_num = static_cast<uint8_t>(vf->vf_index);
    vsi.connection_type = DORV_VF_VSI_CONNECTION_TYPE;
    if (dorv_aq_add_vsi(pf, &vsi, nullptr) != DORV_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "_KepDorvVfAllocateTransmitResourcesPerQueue: VSI enablement failed\n");
        return KEP_STATUS_INITIALIZATION_FAILED;
    }
    uint8_t element[DORV_AQC_MACVLAN_ENTRY_SIZE];
    FillElement(element, _KepDorvVfObject(VirtualAdapter), DORV_VF_MACVLAN_ADD_FLAGS, static_cast<uint16_t>(Queue));
    if (dorv_aq_add_macvlan(pf, vsi.seid, element, 1, nullptr) != DORV_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN,
                      "_KepDorvVfAllocateTransmitResourcesPerQueue: failed to add MAC/VLAN pair\n");
        return KEP_STATUS_INITIALIZATION_FAILED;
    }
    if (KepVfEnableQueue(VirtualAdapter, Queue, 1) != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "_KepDorvVfAllocateTransmitResourcesPerQueue: failed to enable queue");
        return KEP_STATUS_INITIALIZATION_FAILED;
    }
    return KEP_SUCCESS;
}

KEP_STATUS _KepDorvVfAllocateReceiveResources(KEP_VIRTUAL_ADAPTER_HANDLE VirtualAdapter, uint32_t QueueCount,
                                              uint32_t Amount)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s\n", __func__);
    return AllocateRange(VirtualAdapter, QueueCount, Amount, false, KepVfAllocateReceiveResourcesPerQueue,
                         "_KepDorvVfAllocateReceiveResources: invalid number of LQPs to allocate\n");
}

KEP_STATUS _KepDorvVfAllocateReceiveResourcesPerQueue(KEP_VIRTUAL_ADAPTER_HANDLE VirtualAdapter, uint32_t Queue,
                                                      uint32_t, uint8_t)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s\n", __func__);
    return KepVfEnableQueue(VirtualAdapter, Queue, 0);
}

KEP_STATUS _KepDorvVfFreeTransmitResources(KEP_VIRTUAL_ADAPTER_HANDLE VirtualAdapter)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s\n", __func__);
    return FreeRange(VirtualAdapter, true, [](KEP_VIRTUAL_ADAPTER_HANDLE Va, uint32_t Queue) {
        return KepVfFreeTransmitResourcesPerQueue(Va, Queue, 0);
    });
}

KEP_STATUS _KepDorvVfFreeTransmitResourcesPerQueue(KEP_VIRTUAL_ADAPTER_HANDLE VirtualAdapter, uint32_t Queue,
                                                   uint32_t)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s\n", __func__);
    struct dorv_hw *vf = _KepDorvVfRecord(VirtualAdapter);
    struct dorv_hw *pf = _KepDorvVfParentRecord(VirtualAdapter);
    if (vf == nullptr || pf == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    KEP_STATUS status = KepVfDisableQueue(VirtualAdapter, Queue, 1);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "_KepDorvVfFreeTransmitResourcesPerQueue: Failed to disable queue %u\n",
                      Queue);
        return status;
    }
    uint8_t element[DORV_AQC_MACVLAN_ENTRY_SIZE];
    FillElement(element, _KepDorvVfObject(VirtualAdapter), DORV_VF_MACVLAN_REMOVE_FLAGS, 0);
    if (dorv_aq_remove_macvlan(pf, vf->vf_vsi.seid, element, 1, nullptr) != DORV_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN,
                      "_KepDorvVfFreeTransmitResourcesPerQueue: failed to remove MAC/VLAN filter.\n");
        status = KEP_STATUS_INITIALIZATION_FAILED;
    }
    if (dorv_aq_delete_element(pf, vf->vf_vsi.seid, nullptr) != DORV_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "_KepDorvVfFreeTransmitResourcesPerQueue: failed to delete VSI.\n");
        return KEP_STATUS_INITIALIZATION_FAILED;
    }
    std::memset(&vf->vf_vsi, 0, sizeof(vf->vf_vsi));
    return status;
}

KEP_STATUS _KepDorvVfFreeReceiveResources(KEP_VIRTUAL_ADAPTER_HANDLE VirtualAdapter)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s\n", __func__);
    return FreeRange(VirtualAdapter, false, [](KEP_VIRTUAL_ADAPTER_HANDLE Va, uint32_t Queue) {
        KEP_STATUS status = KepVfFreeReceiveResourcesPerQueue(Va, Queue);
        if (status != KEP_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_BUS_SCAN, "_KepDorvVfFreeReceiveResources: Failed to free RX Queue #%u\n", Queue);
        }
        return status;
    });
}
