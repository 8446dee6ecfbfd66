// One side of an iWARP loopback on a 40-gigabit adapter: its ARP entry,
// local IP entry, accelerated port, protection domain, completion queue and
// queue pair made in that order, and removed again.
#include <cstring>
#include <initializer_list>

#include "dorv_d_pe_i.h"
#include "dorv_d_pe_iwarp.h"
#include "dorviw.h"
#include "kepdebugcategories.h"
#include "kepos_debug.h"
#include "kepos_memory.h"
#include "kepstatus.h"

namespace {
constexpr uint32_t kMacBytes = 6;

// The set-context record and the value records it points to, with the ones
// this call made itself.
struct ContextRecords {
    dorviw_qp_host_ctx_info *setContext = nullptr;
    dorviw_conn_ctx_info *ownConnection = nullptr;
    dorviw_rdma_ctx_info *ownRdma = nullptr;
    dorviw_conn_ctx_info *connection = nullptr;
    dorviw_rdma_ctx_info *rdma = nullptr;
};

void FreeRecords(const ContextRecords &r)
{
    for (void *block : {static_cast<void *>(r.setContext), static_cast<void *>(r.ownConnection),
                        static_cast<void *>(r.ownRdma)}) {
        if (block != nullptr) {
            KEP_FREE(block);
        }
    }
}

KEP_STATUS MakeRecords(const KEP_DORV_IWARP_CONFIG &Config, ContextRecords *r)
{
    r->setContext = static_cast<dorviw_qp_host_ctx_info *>(_KepDorvPeZeroed(sizeof(dorviw_qp_host_ctx_info)));
    r->connection = Config.ConnectionValues;
    r->rdma = Config.RdmaValues;
    if (r->connection == nullptr) {
        r->ownConnection = static_cast<dorviw_conn_ctx_info *>(_KepDorvPeZeroed(sizeof(dorviw_conn_ctx_info)));
        _KepDorvSetDefaultConnectionValues(r->ownConnection);
        r->connection = r->ownConnection;
    }
    if (r->rdma == nullptr) {
        r->ownRdma = static_cast<dorviw_rdma_ctx_info *>(_KepDorvPeZeroed(sizeof(dorviw_rdma_ctx_info)));
        _KepDorvSetDefaultRdmaValues(r->ownRdma);
        r->rdma = r->ownRdma;
    }
    return r->setContext != nullptr && r->connection != nullptr && r->rdma != nullptr ? KEP_SUCCESS
                                                                                        : KEP_STATUS_NOT_ENOUGH_SPACE;
}

// The connection the queue pair's host context describes. The remote end
// is stored before the context is written, so that the engine can tell the
// peer of the connection; the completion context names the queue pair, so
// that each completion can be matched to it.
void FillContext(KEP_DORV_IWARP_RESOURCES *Res, const ContextRecords &r)
{
    dorviw_conn_ctx_info &c = *r.connection;
    c.c12 = Res->LocalPort;
    c.c13 = Res->RemotePort;
    c.c17 = Res->RemoteIpv4;
    c.c20 = Res->ArpIndex;
    c.c23 = 0;
    constexpr uint32_t kZeroPairs[] = {2, 4, 6, 7, 12, 13}; // C28, C30, C32, C33, C38, C39 (C26 first)
    for (uint32_t pair : kZeroPairs) {
        c.pairs[pair] = 0;
    }
    r.rdma->r3 = Res->Pd.pd_id;
    dorviw_qp_host_ctx_info &s = *r.setContext;
    s.context_value = reinterpret_cast<uintptr_t>(&Res->Qp.qp_uk);
    s.conn_info = r.connection;
    s.rdma_info = r.rdma;
    s.first_cq_id = Res->Cq.cq_id;
    s.second_cq_id = Res->Cq.cq_id;
    s.value10 = 0;
    s.bit47 = 0;
    s.conn_info_valid = 1;
    s.rdma_info_valid = 1;
}

// The ARP index and MAC are stored once the entry exists.
bool ArpEntryMade(const KEP_DORV_IWARP_RESOURCES &r)
{
    bool made = r.ArpIndex != 0;
    for (uint8_t byte : r.MacAddress) {
        made = made || byte != 0;
    }
    return made;
}

KEP_STATUS Fail(KEP_STATUS Status, const char *Message)
{
    KepDebugPrint(DORV_PE_FAILURE_MASK, "%s", Message);
    return Status;
}

KEP_STATUS Build(KEP_ADAPTER_HANDLE Handle, const KEP_DORV_IWARP_CONFIG &Config, KEP_DORV_IWARP_RESOURCES *Res,
                 const ContextRecords &Records)
{
    KEP_STATUS status = _KepDorvManagePeArpTable(Handle, Config.MacAddress, Config.ArpIndex);
    if (status != KEP_SUCCESS) {
        return Fail(status, "Failed to initialize ARP Table entry\n");
    }
    Res->ArpIndex = Config.ArpIndex;
    std::memcpy(Res->MacAddress, Config.MacAddress, kMacBytes);
    status = _KepDorvManagePeIpTable(Handle, Config.MacAddress, Config.LocalIpv4, nullptr, nullptr,
                                     KEP_DORV_IP_TABLE_ADD, &Res->IpTableIndex);
    if (status != KEP_SUCCESS) {
        Res->IpTableIndex = 0;
        return Fail(status, "Failed to initialize IP Table entry\n");
    }
    Res->LocalIpv4 = Config.LocalIpv4;
    status = _KepDorvManageAcceleratedPortBitVectorTable(Handle, Config.LocalPort, true);
    if (status != KEP_SUCCESS) {
        return Fail(status, "Failed to initialize APBVT entry\n");
    }
    Res->LocalPort = Config.LocalPort;
    status = _KepDorvCreateProtectionDomain(Handle, Config.PdId, &Res->Pd);
    if (status != KEP_SUCCESS) {
        Res->Pd = {};
        return Fail(status, "Failed to initialize Protection Domain\n");
    }
    status = _KepDorvInitializePeCompletionQueue(Handle, Config.CqId, &Res->Cq);
    if (status != KEP_SUCCESS) {
        return Fail(status, "Failed to initialize Completion Queue\n");
    }
    Res->RemoteIpv4 = Config.RemoteIpv4;
    Res->RemotePort = Config.RemotePort;
    FillContext(Res, Records);
    status = _KepDorvInitializePeQueuePair(Handle, &Res->Pd, Records.setContext, Config.QpId, &Res->Qp);
    if (status != KEP_SUCCESS) {
        Res->RemoteIpv4 = 0;
        Res->RemotePort = 0;
        return Fail(status, "Failed to initialize Queue Pair\n");
    }
    return KEP_SUCCESS;
}
} // namespace

KEP_STATUS _KepDorvInitializeIwarpResources(KEP_ADAPTER_HANDLE Handle, const KEP_DORV_IWARP_CONFIG *Config,
                                            KEP_DORV_IWARP_RESOURCES *Resources)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s\n", __func__);
    if (Config == nullptr || Resources == nullptr || Config->MacAddress == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    ContextRecords records;
    KEP_STATUS status = MakeRecords(*Config, &records);
    if (status == KEP_SUCCESS) {
        status = Build(Handle, *Config, Resources, records);
    }
    FreeRecords(records);
    return status;
}

KEP_STATUS _KepDorvFreeIwarpResources(KEP_ADAPTER_HANDLE Handle, KEP_DORV_IWARP_RESOURCES *Resources)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s\n", __func__);
    if (Resources == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    KEP_DORV_IWARP_RESOURCES &r = *Resources;
    if (r.RemoteIpv4 != 0) {
        r.RemoteIpv4 = 0;
        r.RemotePort = 0;
    }
    KEP_STATUS status = KEP_SUCCESS;
    if (r.Qp.qp_uk.sq_base != nullptr) {
        status = _KepDorvDestroyPeQueuePair(Handle, &r.Qp);
    }
    if (status == KEP_SUCCESS && r.Cq.cq_base != nullptr) {
        status = _KepDorvDestroyPeCompletionQueue(Handle, &r.Cq);
    }
    if (status != KEP_SUCCESS) {
        return Fail(status, "Failed to free Queue Pair\n");
    }
    if (r.LocalPort != 0) {
        status = _KepDorvManageAcceleratedPortBitVectorTable(Handle, r.LocalPort, false);
        if (status != KEP_SUCCESS) {
            return Fail(status, "Failed to delete APBVT entry\n");
        }
        r.LocalPort = 0;
    }
    if (r.LocalIpv4 != 0) {
        status = _KepDorvManagePeIpTable(Handle, nullptr, 0, nullptr, nullptr, KEP_DORV_IP_TABLE_DELETE,
                                         &r.IpTableIndex);
        if (status != KEP_SUCCESS) {
            return Fail(status, "Failed to delete IP Table entry\n");
        }
        r.LocalIpv4 = 0;
        r.IpTableIndex = 0;
    }
    if (!ArpEntryMade(r)) {
        return KEP_SUCCESS;
    }
    status = _KepDorvManagePeArpTable(Handle, nullptr, r.ArpIndex);
    if (status != KEP_SUCCESS) {
        return Fail(status, "Failed to delete ARP Table entry\n");
    }
    std::memset(r.MacAddress, 0, kMacBytes);
    r.ArpIndex = 0;
    return KEP_SUCCESS;
}

