// The 40-gigabit module's protocol-engine entry points that build the
// objects of an iWARP loopback (ARP and local IP entries, the accelerated
// port, protection domain, completion queue, queue pair and registered
// memory), post work requests and read completions, and the caller-owned
// records they fill.
#pragma once

#include <cstdint>

#include "dorviw_qp.h"
#include "dorviw_type.h"
#include "kepadapter.h"

// One side's iWARP objects as a caller asks for them.
struct KEP_DORV_IWARP_CONFIG {
    const uint8_t *MacAddress;
    uint16_t ArpIndex;
    uint32_t LocalIpv4;  // must be non-zero
    uint32_t RemoteIpv4; // copied to the resources
    uint16_t LocalPort;  // programmed into the accelerated port table
    uint16_t RemotePort; // copied to the resources
    uint16_t PdId;
    uint32_t QpId;
    uint32_t CqId;
    dorviw_conn_ctx_info *ConnectionValues; // null: the defaults
    dorviw_rdma_ctx_info *RdmaValues;       // null: the defaults
};

// One side's iWARP objects once made; zeroed by the caller. A QP or CQ
// counts as created when its ring pointer is set.
struct KEP_DORV_IWARP_RESOURCES {
    uint8_t MacAddress[6];
    uint32_t LocalIpv4;
    uint32_t RemoteIpv4;
    uint16_t LocalPort;
    uint16_t RemotePort;
    uint16_t ArpIndex;
    uint8_t IpTableIndex;
    dorviw_sc_pd Pd;
    dorviw_sc_qp Qp;
    dorviw_sc_cq Cq;
};

// A registered memory region and the buffer behind it.
struct KEP_DORV_STAG {
    void *Va;
    uint64_t Pa;
    uint32_t Length;
    dorviw_sc_pd *Pd;
    uint32_t StagIndex;
    uint16_t Access;
    uint32_t Reserved; // always 0
};

// Actions of the local IP table.
#define KEP_DORV_IP_TABLE_ALLOCATE 0u
#define KEP_DORV_IP_TABLE_ADD 1u
#define KEP_DORV_IP_TABLE_DELETE 2u
// Indexes of the local IP table.
#define KEP_DORV_IP_TABLE_ENTRIES 64u

// Each returns 0xC86A1005 while the engine has no control queue pair.
// MAC given: adds the ARP entry at the index; null: deletes it.
KEP_STATUS _KepDorvManagePeArpTable(KEP_ADAPTER_HANDLE Handle, const uint8_t *Mac, uint16_t ArpIndex);
// Takes a free local MAC/IP index from the engine; 1 for a null out pointer.
KEP_STATUS _KepDorvAllocatePeIpTableEntry(KEP_ADAPTER_HANDLE Handle, uint8_t *Index);
// Allocates an index, allocates and adds the MAC at it, or deletes the entry at *Index.
KEP_STATUS _KepDorvManagePeIpTable(KEP_ADAPTER_HANDLE Handle, const uint8_t *Mac, uint32_t Ipv4, const void *AddressA,
                                   const void *AddressB, uint32_t Action, uint8_t *Index);
KEP_STATUS _KepDorvCreateProtectionDomain(KEP_ADAPTER_HANDLE Handle, uint16_t PdId, dorviw_sc_pd *Pd);
KEP_STATUS _KepDorvManageAcceleratedPortBitVectorTable(KEP_ADAPTER_HANDLE Handle, uint16_t Port, bool Add);
// A queue pair of 32 send and 32 receive elements (4 fragments each) with
// its host context written from the set-context record; every block is
// freed again when a step fails.
KEP_STATUS _KepDorvInitializePeQueuePair(KEP_ADAPTER_HANDLE Handle, dorviw_sc_pd *Pd,
                                         dorviw_qp_host_ctx_info *SetContext, uint32_t QpId, dorviw_sc_qp *Qp);
KEP_STATUS _KepDorvDestroyPeQueuePair(KEP_ADAPTER_HANDLE Handle, dorviw_sc_qp *Qp);
// A completion queue of 32 entries.
KEP_STATUS _KepDorvInitializePeCompletionQueue(KEP_ADAPTER_HANDLE Handle, uint32_t CqId, dorviw_sc_cq *Cq);
KEP_STATUS _KepDorvDestroyPeCompletionQueue(KEP_ADAPTER_HANDLE Handle, dorviw_sc_cq *Cq);
// A buffer of Length bytes registered under the STag index.
KEP_STATUS _KepDorvRegisterPeSteeringTag(KEP_ADAPTER_HANDLE Handle, dorviw_sc_pd *Pd, uint32_t StagIndex,
                                         uint32_t Length, uint16_t Access, KEP_DORV_STAG *Stag);
// Deallocates the STag, frees the buffer and zeroes the record; 0 (1 for a null record).
KEP_STATUS _KepDorvFreePeSteeringTag(KEP_ADAPTER_HANDLE Handle, KEP_DORV_STAG *Stag);
// One send or receive of the whole registered buffer.
KEP_STATUS _KepDorvPostWorkRequestToIwarpSendQueue(const KEP_DORV_STAG *Stag, KEP_DORV_IWARP_RESOURCES *Resources,
                                                   uint64_t WorkRequestId);
KEP_STATUS _KepDorvPostWorkRequestToIwarpReceiveQueue(const KEP_DORV_STAG *Stag, KEP_DORV_IWARP_RESOURCES *Resources,
                                                      uint64_t WorkRequestId);
// Polls the resources' completion queue once.
KEP_STATUS _KepDorvGetWorkQueueCompletion(KEP_DORV_IWARP_RESOURCES *Resources, dorviw_cq_poll_info *Info);
// One side's objects: ARP entry, local IP entry, accelerated port,
// protection domain, completion queue and queue pair; the first failing
// step's status (what was made before it stays).
KEP_STATUS _KepDorvInitializeIwarpResources(KEP_ADAPTER_HANDLE Handle, const KEP_DORV_IWARP_CONFIG *Config,
                                            KEP_DORV_IWARP_RESOURCES *Resources);
// Removes what exists of them; the ARP delete's status.
KEP_STATUS _KepDorvFreeIwarpResources(KEP_ADAPTER_HANDLE Handle, KEP_DORV_IWARP_RESOURCES *Resources);
