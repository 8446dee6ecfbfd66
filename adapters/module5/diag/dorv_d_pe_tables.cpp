// The protocol engine's address tables on a 40-gigabit adapter: the ARP
// cache, the local MAC/IP table, the accelerated port bit-vector table, and
// the protection domains.
#include <cstring>

#include "dorv_d_pe_i.h"
#include "dorv_d_pe_iwarp.h"
#include "dorviw.h"
#include "dorviw_layout.h"
#include "kepos_debug.h"
#include "kepstatus.h"

namespace {
constexpr uint32_t kArpAnyAddress = 0xFFFFFFFFu;
constexpr uint8_t kArpValid = 1;
constexpr uint32_t kMacBytes = 6;
} // namespace

KEP_STATUS _KepDorvManagePeArpTable(KEP_ADAPTER_HANDLE Handle, const uint8_t *Mac, uint16_t ArpIndex)
{
    KEP_STATUS status = KEP_SUCCESS;
    dorviw_sc_dev *dev = _KepDorvPeEnter(Handle, __func__, true, &status);
    if (dev == nullptr) {
        return status;
    }
    if (Mac != nullptr) {
        dorviw_arp_entry_info entry = {};
        std::memcpy(entry.mac_addr, Mac, kMacBytes);
        entry.reach_max = kArpAnyAddress;
        entry.arp_index = ArpIndex;
        entry.permanent = kArpValid;
        return _KepDorvPePosted(dev, dev->cqp_misc_ops->add_arp_cache_entry(dev->cqp, &entry, 0, true),
                                "add_arp_cache_entry", DORVIW_OP_MANAGE_ARP);
    }
    return _KepDorvPePosted(dev, dev->cqp_misc_ops->delete_arp_cache_entry(dev->cqp, ArpIndex, 0, true),
                            "delete_arp_cache_entry", DORVIW_OP_MANAGE_ARP);
}

KEP_STATUS _KepDorvAllocatePeIpTableEntry(KEP_ADAPTER_HANDLE Handle, uint8_t *Index)
{
    KEP_STATUS status = KEP_SUCCESS;
    dorviw_sc_dev *dev = _KepDorvPeEnter(Handle, __func__, Index != nullptr, &status);
    if (dev == nullptr) {
        return status;
    }
    dorviw_ccq_cqe_info done = {};
    status = _KepDorvPePosted(dev, dev->cqp_misc_ops->alloc_local_mac_ipaddr_entry(dev->cqp, 0, true),
                              "alloc_local_mac_ipaddr_entry", DORVIW_OP_ALLOCATE_LOC_MAC_IP, &done);
    if (status == KEP_SUCCESS) {
        *Index = static_cast<uint8_t>(done.op_ret_val);
    }
    return status;
}

KEP_STATUS _KepDorvManagePeIpTable(KEP_ADAPTER_HANDLE Handle, const uint8_t *Mac, uint32_t Ipv4, const void *AddressA,
                                   const void *AddressB, uint32_t Action, uint8_t *Index)
{
    KEP_STATUS status = KEP_SUCCESS;
    dorviw_sc_dev *dev = _KepDorvPeEnter(Handle, __func__, Index != nullptr, &status);
    if (dev == nullptr) {
        return status;
    }
    switch (Action) {
    case KEP_DORV_IP_TABLE_ALLOCATE:
        return _KepDorvAllocatePeIpTableEntry(Handle, Index);
    case KEP_DORV_IP_TABLE_ADD: {
        // Only the MAC and the index reach the engine; the addresses only
        // have to be there.
        if (Mac == nullptr || (Ipv4 == 0 && (AddressA == nullptr || AddressB == nullptr))) {
            return KEP_INVALID_PARAMETER;
        }
        status = _KepDorvAllocatePeIpTableEntry(Handle, Index);
        if (status != KEP_SUCCESS) {
            return status;
        }
        dorviw_local_mac_ipaddr_entry_info entry = {};
        std::memcpy(entry.mac_addr, Mac, kMacBytes);
        entry.entry_idx = *Index;
        return _KepDorvPePosted(dev, dev->cqp_misc_ops->add_local_mac_ipaddr_entry(dev->cqp, &entry, 0, true),
                                "add_local_mac_ipaddr_entry", DORVIW_OP_MANAGE_LOC_MAC_IP);
    }
    case KEP_DORV_IP_TABLE_DELETE:
        if (*Index >= KEP_DORV_IP_TABLE_ENTRIES) {
            return KEP_INVALID_PARAMETER;
        }
        return _KepDorvPePosted(dev, dev->cqp_misc_ops->delete_local_ipaddr_entry(dev->cqp, *Index, 0, 0, true),
                                "delete_local_ipaddr_entry", DORVIW_OP_MANAGE_LOC_MAC_IP);
    default:
        // An unknown action still waits once for an allocation's completion.
        status = _KepDorvPeWait(dev, DORVIW_OP_ALLOCATE_LOC_MAC_IP);
        return status != KEP_SUCCESS ? status : KEP_INVALID_PARAMETER;
    }
}

KEP_STATUS _KepDorvCreateProtectionDomain(KEP_ADAPTER_HANDLE Handle, uint16_t PdId, dorviw_sc_pd *Pd)
{
    KEP_STATUS status = KEP_SUCCESS;
    dorviw_sc_dev *dev = _KepDorvPeEnter(Handle, __func__, Pd != nullptr, &status);
    if (dev == nullptr) {
        return status;
    }
    return _KepDorvPeCheck(dev->iw_pd_ops->iwarp_pd_init(dev, Pd, PdId), "iwarp_pd_init");
}

KEP_STATUS _KepDorvManageAcceleratedPortBitVectorTable(KEP_ADAPTER_HANDLE Handle, uint16_t Port, bool Add)
{
    KEP_STATUS status = KEP_SUCCESS;
    dorviw_sc_dev *dev = _KepDorvPeEnter(Handle, __func__, true, &status);
    if (dev == nullptr) {
        return status;
    }
    dorviw_apbvt_info entry = {Port, static_cast<uint8_t>(Add ? 1 : 0)};
    return _KepDorvPePosted(dev, dev->cqp_misc_ops->manage_apbvt_entry(dev->cqp, &entry, 0, true),
                            "manage_apbvt_entry", DORVIW_OP_MANAGE_APBVT);
}
