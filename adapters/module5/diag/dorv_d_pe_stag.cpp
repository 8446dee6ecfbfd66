// Registered memory of the protocol engine on a 40-gigabit adapter: an
// STag allocated, a device buffer registered under it as a non-shared
// region, and both given back.
#include "dorv_d_pe_dma.h"
#include "dorv_d_pe_i.h"
#include "dorv_d_pe_iwarp.h"
#include "dorviw.h"
#include "dorviw_layout.h"
#include "kepdebugcategories.h"
#include "kepos_debug.h"
#include "kepstatus.h"

namespace {
constexpr uint32_t kBufferAlignment = 0;
// The region's page size; the element carries only its bit 0.
constexpr uint32_t kPageSize = 4096;
constexpr uint8_t kTaggedOffsetZero = 0;

KEP_STATUS Allocate(dorviw_sc_dev *dev, dorviw_sc_pd *Pd, uint32_t StagIndex, uint32_t Length)
{
    dorviw_allocate_stag_info info = {};
    info.total_len = Length;
    info.stag_idx = StagIndex;
    info.pd_id = Pd->pd_id;
    info.remote_access = 1; // header bit 53
    info.use_pf_rid = 1;    // header bit 61
    return _KepDorvPePosted(dev, dev->mr_ops->alloc_stag(dev, &info, 0, true), "alloc_stag", DORVIW_OP_ALLOC_STAG);
}

KEP_STATUS Register(dorviw_sc_dev *dev, dorviw_sc_pd *Pd, uint32_t StagIndex, uint16_t Access, const KEP_DORV_STAG &S)
{
    dorviw_reg_ns_stag_info info = {};
    info.reg_addr_pa = S.Pa;
    info.va = reinterpret_cast<uintptr_t>(S.Va);
    info.total_len = S.Length;
    info.page_size = static_cast<uint8_t>(kPageSize & 0xFFu);
    info.stag_idx = StagIndex;
    info.access_rights = static_cast<uint8_t>(Access);
    info.pd_id = Pd->pd_id;
    info.addr_type = kTaggedOffsetZero;
    info.use_pf_rid = 1; // header bit 61
    return _KepDorvPePosted(dev, dev->mr_ops->mr_reg_non_shared(dev, &info, 0, true), "mr_reg_non_shared",
                            DORVIW_OP_REG_MR);
}
} // namespace

KEP_STATUS _KepDorvRegisterPeSteeringTag(KEP_ADAPTER_HANDLE Handle, dorviw_sc_pd *Pd, uint32_t StagIndex,
                                         uint32_t Length, uint16_t Access, KEP_DORV_STAG *Stag)
{
    KEP_STATUS status = KEP_SUCCESS;
    dorviw_sc_dev *dev = _KepDorvPeEnter(Handle, __func__, Pd != nullptr && Stag != nullptr, &status);
    if (dev == nullptr) {
        return status;
    }
    status = Allocate(dev, Pd, StagIndex, Length);
    if (status != KEP_SUCCESS) {
        return status;
    }
    KEP_DORV_STAG made = {};
    made.Va = _KepDorvPeDma(Handle, Length, kBufferAlignment, &made.Pa);
    if (made.Va == nullptr) {
        return KEP_STATUS_NOT_ENOUGH_SPACE;
    }
    made.Length = Length;
    made.Pd = Pd;
    made.StagIndex = StagIndex;
    made.Access = Access;
    status = Register(dev, Pd, StagIndex, Access, made);
    if (status != KEP_SUCCESS) {
        _KepDorvPeFreeDma(Handle, made.Va);
        return status;
    }
    *Stag = made;
    return KEP_SUCCESS;
}

KEP_STATUS _KepDorvFreePeSteeringTag(KEP_ADAPTER_HANDLE Handle, KEP_DORV_STAG *Stag)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s\n", __func__);
    if (Stag == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    KEP_STATUS status = KEP_SUCCESS;
    dorviw_sc_dev *dev = _KepDorvPeEngine(Handle, &status);
    if (dev != nullptr) {
        dorviw_dealloc_stag_info info = {};
        info.stag_idx = Stag->StagIndex;
        info.pd_id = Stag->Pd != nullptr ? Stag->Pd->pd_id : 0;
        // A failed deallocation is only logged: the buffer goes either way.
        (void)_KepDorvPePosted(dev, dev->mr_ops->dealloc_stag(dev, &info, 0, true), "dealloc_stag",
                               DORVIW_OP_DEALLOC_STAG);
    }
    _KepDorvPeFreeDma(Handle, Stag->Va);
    *Stag = {};
    return KEP_SUCCESS;
}
