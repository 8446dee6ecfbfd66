// Work requests on the iWARP resources of a 40-gigabit adapter: one send or
// one receive of a registered buffer, and one poll of the completion queue.
#include "dorv_d_pe_i.h"
#include "dorv_d_pe_iwarp.h"
#include "dorviw.h"
#include "dorviw_layout.h"
#include "kepdebugcategories.h"
#include "kepos_debug.h"
#include "kepstatus.h"

namespace {
constexpr uint32_t kHeaderValue = 0;
// A region registered with key 0 is named by its STag index shifted past the key byte.
constexpr uint32_t kStagKeyBits = 8;

bool Created(const KEP_DORV_IWARP_RESOURCES &Resources)
{
    return Resources.Qp.qp_uk.sq_base != nullptr && Resources.Cq.cq_base != nullptr;
}

// The checks both posts make, and the single fragment of the whole buffer.
KEP_STATUS Prepare(const KEP_DORV_STAG *Stag, const KEP_DORV_IWARP_RESOURCES *Resources, dorviw_sge *Fragment)
{
    if (Stag == nullptr || Resources == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    if (!Created(*Resources) || Stag->Pd == nullptr) {
        return KEP_STATUS_FEATURE_NOT_ENABLED;
    }
    if (Stag->Pd->pd_id != Resources->Pd.pd_id) {
        return KEP_STATUS_PROTECTION_DOMAIN_MISMATCH;
    }
    Fragment->tag_off = 0;
    Fragment->len = Stag->Length;
    Fragment->stag = Stag->StagIndex << kStagKeyBits;
    return KEP_SUCCESS;
}
} // namespace

KEP_STATUS _KepDorvPostWorkRequestToIwarpSendQueue(const KEP_DORV_STAG *Stag, KEP_DORV_IWARP_RESOURCES *Resources,
                                                   uint64_t WorkRequestId)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s\n", __func__);
    dorviw_sge fragment = {};
    const KEP_STATUS status = Prepare(Stag, Resources, &fragment);
    if (status != KEP_SUCCESS) {
        return status;
    }
    dorviw_post_send_info info = {};
    info.wr_id = WorkRequestId;
    info.op_type = DORVIW_SQ_OP_SEND;
    info.flag62 = 1;
    info.u.frags.sg_list = &fragment;
    info.u.frags.num_sges = 1;
    dorviw_qp_uk *qp = &Resources->Qp.qp_uk;
    (void)qp->ops.send_post(qp, &info, kHeaderValue, true);
    return KEP_SUCCESS;
}

KEP_STATUS _KepDorvPostWorkRequestToIwarpReceiveQueue(const KEP_DORV_STAG *Stag, KEP_DORV_IWARP_RESOURCES *Resources,
                                                      uint64_t WorkRequestId)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s\n", __func__);
    dorviw_sge fragment = {};
    const KEP_STATUS status = Prepare(Stag, Resources, &fragment);
    if (status != KEP_SUCCESS) {
        return status;
    }
    dorviw_post_rq_info info = {};
    info.wr_id = WorkRequestId;
    info.sg_list = &fragment;
    info.num_sges = 1;
    dorviw_qp_uk *qp = &Resources->Qp.qp_uk;
    (void)qp->ops.receive_post(qp, &info);
    return KEP_SUCCESS;
}

KEP_STATUS _KepDorvGetWorkQueueCompletion(KEP_DORV_IWARP_RESOURCES *Resources, dorviw_cq_poll_info *Info)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s\n", __func__);
    if (Resources == nullptr || Info == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    if (Resources->Cq.cq_base == nullptr) {
        return KEP_STATUS_FEATURE_NOT_ENABLED;
    }
    dorviw_sc_cq *cq = &Resources->Cq;
    return _KepDorvPeCheck(cq->cq_ops.iw_cq_poll_completion(cq, Info, 1), "iw_cq_poll_completion");
}
