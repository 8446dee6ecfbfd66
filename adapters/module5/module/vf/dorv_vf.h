// Virtual adapters of a 40-gigabit PF for the diagnostics: the VF object
// and its family record, the VF's admin queue at the PF's per-VF admin
// queue registers, the PF<->VF messages, the VEB the VFs' VSIs hang from,
// the VF's VSI with its MAC/VLAN filter, its range of PF queues, and
// release. Every operation here is a private-table slot.
#pragma once

#include <cstdint>

#include "dorv_type.h"
#include "kephandle.h"
#include "kepprivatetable.h"
#include "kepstatus.h"

// The VF object the private operations receive as the virtual adapter.
// Its first two fields have the layout of KEP_VIRTUAL_ADAPTER, so the
// access layer's dispatchers reach the PF through it.
typedef struct {
    struct dorv_hw *VfInterface;    // the VF record
    KEP_ADAPTER_HANDLE ParentHandle; // the PF adapter
    uint8_t MacAddress[6];          // filled by the caller before queues are allocated
} DORV_VF_ADAPTER;

// The VF record's fixed facts.
#define DORV_VF_DEVICE_ID 0x154Cu
#define DORV_VF_AQ_BUFFER_SIZE 4096u
#define DORV_VF_AQ_CREATE_LENGTH 100u

// The PF's admin queue registers of VF v.
#define DORV_VF_PF_ATQBAL(v) (0x81000u + 4u * (v))
#define DORV_VF_PF_ATQBAH(v) (0x80800u + 4u * (v))
#define DORV_VF_PF_ATQLEN(v) (0x81800u + 4u * (v))
#define DORV_VF_PF_ARQBAL(v) (0x81400u + 4u * (v))
#define DORV_VF_PF_ARQBAH(v) (0x80C00u + 4u * (v))
#define DORV_VF_PF_ARQLEN(v) (0x81C00u + 4u * (v))
#define DORV_VF_PF_ATQH(v) (0x82000u + 4u * (v))
#define DORV_VF_PF_ATQT(v) (0x82800u + 4u * (v))
#define DORV_VF_PF_ARQH(v) (0x82400u + 4u * (v))
#define DORV_VF_PF_ARQT(v) (0x82C00u + 4u * (v))

// The MAC/VLAN element of a VF's queue: flags as added and as removed, and
// the place of the queue number in the element.
#define DORV_VF_MACVLAN_ADD_FLAGS 5u
#define DORV_VF_MACVLAN_REMOVE_FLAGS 1u
#define DORV_VF_MACVLAN_QUEUE_OFFSET 10u
// The VF's VSI: connected as a regular (not a default) VSI.
#define DORV_VF_VSI_CONNECTION_TYPE 1u
// The first cookie word of a message a VF sent to its PF.
#define DORV_VF_MESSAGE_COOKIE 1u
// Message polls: tries and their distance.
#define DORV_VF_MESSAGE_TRIES 10u
#define DORV_VF_MESSAGE_WAIT_MS 10u
// The family's private constant.
#define DORV_PRIVATE_FAMILY_CONSTANT 52u

// ---- Creation and release (private slots 2, 3, 26) -------------------------------------------
KEP_STATUS _KepDorvVfInitializeAdapter(KEP_ADAPTER_HANDLE Handle, uint32_t VfIndex,
                                       KEP_VIRTUAL_ADAPTER_HANDLE *VirtualAdapter, uint8_t AdminQFlag);
KEP_STATUS _KepDorvVfReleaseAdapter(KEP_VIRTUAL_ADAPTER_HANDLE VirtualAdapter);
KEP_STATUS _KepDorvGetPrivateFamilyConstant(uint32_t *Constant);

// ---- The VF admin queue (private slots 4, 5) ---------------------------------------------------
// (Re)starts both queues of the VF with Length entries.
KEP_STATUS _KepDorvVfInitializeAdminQ(KEP_VIRTUAL_ADAPTER_HANDLE VirtualAdapter, uint16_t Length);
KEP_STATUS _KepDorvVfShutdownAdminQ(KEP_VIRTUAL_ADAPTER_HANDLE VirtualAdapter);
// One queue's start at the VF registers, with the ring's configured length.
KEP_STATUS _KepDorvVfInitAdminSendQueue(struct dorv_hw *Vf);
KEP_STATUS _KepDorvVfInitAdminReceiveQueue(struct dorv_hw *Vf);

// ---- Messages (private slots 9, 11) ---------------------------------------------------------------
// Length: in, the buffer's size; out, the message's length.
KEP_STATUS _KepDorvPfReceiveMessageFromVf(KEP_VIRTUAL_ADAPTER_HANDLE VirtualAdapter, void *Buffer, uint16_t *Length);
KEP_STATUS _KepDorvVfReceiveMessageFromPf(KEP_VIRTUAL_ADAPTER_HANDLE VirtualAdapter, void *Buffer, uint16_t *Length);

// ---- Queues and resources (private slots 12, 13, 16-24) -----------------------------------------
KEP_STATUS _KepDorvVfGetCurrentTxQueue(KEP_VIRTUAL_ADAPTER_HANDLE VirtualAdapter, uint32_t *Queue);
KEP_STATUS _KepDorvVfGetCurrentRxQueue(KEP_VIRTUAL_ADAPTER_HANDLE VirtualAdapter, uint32_t *Queue, uint32_t Argument);
KEP_STATUS _KepDorvVfEnableQueue(KEP_VIRTUAL_ADAPTER_HANDLE VirtualAdapter, uint32_t Queue, uint32_t Transmit);
KEP_STATUS _KepDorvVfDisableQueue(KEP_VIRTUAL_ADAPTER_HANDLE VirtualAdapter, uint32_t Queue, uint32_t Transmit);
KEP_STATUS _KepDorvVfAllocateTransmitResources(KEP_VIRTUAL_ADAPTER_HANDLE VirtualAdapter, uint32_t QueueCount,
                                               uint32_t Amount);
KEP_STATUS _KepDorvVfAllocateTransmitResourcesPerQueue(KEP_VIRTUAL_ADAPTER_HANDLE VirtualAdapter, uint32_t Queue,
                                                       uint32_t Amount, uint8_t Flag);
KEP_STATUS _KepDorvVfAllocateReceiveResources(KEP_VIRTUAL_ADAPTER_HANDLE VirtualAdapter, uint32_t QueueCount,
                                              uint32_t Amount);
KEP_STATUS _KepDorvVfAllocateReceiveResourcesPerQueue(KEP_VIRTUAL_ADAPTER_HANDLE VirtualAdapter, uint32_t Queue,
                                                      uint32_t Amount, uint8_t Flag);
KEP_STATUS _KepDorvVfFreeTransmitResources(KEP_VIRTUAL_ADAPTER_HANDLE VirtualAdapter);
KEP_STATUS _KepDorvVfFreeTransmitResourcesPerQueue(KEP_VIRTUAL_ADAPTER_HANDLE VirtualAdapter, uint32_t Queue,
                                                   uint32_t State);
KEP_STATUS _KepDorvVfFreeReceiveResources(KEP_VIRTUAL_ADAPTER_HANDLE VirtualAdapter);

// The VF object of a virtual adapter and its two records (null when absent).
inline DORV_VF_ADAPTER *_KepDorvVfObject(KEP_VIRTUAL_ADAPTER_HANDLE VirtualAdapter)
{
    return reinterpret_cast<DORV_VF_ADAPTER *>(VirtualAdapter);
}
struct dorv_hw *_KepDorvVfRecord(KEP_VIRTUAL_ADAPTER_HANDLE VirtualAdapter);
struct dorv_hw *_KepDorvVfParentRecord(KEP_VIRTUAL_ADAPTER_HANDLE VirtualAdapter);
