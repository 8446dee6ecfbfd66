// The protocol engine's queue pairs and completion queues on a 40-gigabit
// adapter: their device memory, their initialization and creation on the
// engine, and their destruction.
#include <initializer_list>

#include "dorv_d_pe_dma.h"
#include "dorv_d_pe_i.h"
#include "dorv_d_pe_iwarp.h"
#include "dorviw.h"
#include "dorviw_layout.h"
#include "kepos_debug.h"
#include "kepos_memory.h"
#include "kepstatus.h"

namespace {
constexpr uint32_t kAlignment = 128;
constexpr uint32_t kShadowBytes = 64;
constexpr uint32_t kQ2Bytes = 348;
constexpr uint32_t kRingBytes = 4096;
constexpr uint32_t kQueueSize = 32;
constexpr uint8_t kFragments = 4;
constexpr uint32_t kSendQuanta = kRingBytes / DORVIW_QUANTUM_SIZE;
constexpr uint32_t kCqEntries = 32;
constexpr uint32_t kCqRingBytes = 2048;
constexpr uint8_t kCqPblField = 1;

// The blocks of a queue pair, freed together.
struct QpBlocks {
    uint64_t shadowPa = 0, q2Pa = 0, contextPa = 0, sqPa = 0, rqPa = 0;
    void *shadow = nullptr, *q2 = nullptr, *context = nullptr, *sq = nullptr, *rq = nullptr;
    uint64_t *sqIds = nullptr, *rqIds = nullptr;
};

void FreeQpBlocks(KEP_ADAPTER_HANDLE Handle, const QpBlocks &b)
{
    for (void *va : {b.shadow, b.q2, b.context, b.sq, b.rq}) {
        _KepDorvPeFreeDma(Handle, va);
    }
    for (uint64_t *ids : {b.sqIds, b.rqIds}) {
        if (ids != nullptr) {
            KEP_FREE(ids);
        }
    }
}

bool AllocateQpBlocks(KEP_ADAPTER_HANDLE Handle, QpBlocks *b)
{
    b->shadow = _KepDorvPeDma(Handle, kShadowBytes, kAlignment, &b->shadowPa);
    b->q2 = _KepDorvPeDma(Handle, kQ2Bytes, kAlignment, &b->q2Pa);
    b->context = _KepDorvPeDma(Handle, DORVIW_QPC_SIZE, kAlignment, &b->contextPa);
    b->sq = _KepDorvPeDma(Handle, kRingBytes, kAlignment, &b->sqPa);
    b->rq = _KepDorvPeDma(Handle, kRingBytes, kAlignment, &b->rqPa);
    b->sqIds = static_cast<uint64_t *>(_KepDorvPeZeroed(kSendQuanta * sizeof(uint64_t)));
    b->rqIds = static_cast<uint64_t *>(_KepDorvPeZeroed(kQueueSize * sizeof(uint64_t)));
    return b->shadow != nullptr && b->q2 != nullptr && b->context != nullptr && b->sq != nullptr &&
           b->rq != nullptr && b->sqIds != nullptr && b->rqIds != nullptr;
}

QpBlocks BlocksOf(const dorviw_sc_qp &Qp)
{
    QpBlocks b;
    b.shadow = Qp.qp_uk.shadow_area;
    b.q2 = Qp.q2_buf;
    b.context = Qp.hw_host_ctx;
    b.sq = Qp.qp_uk.sq_base;
    b.rq = Qp.qp_uk.rq_base;
    b.sqIds = Qp.qp_uk.sq_wrid_array;
    b.rqIds = Qp.qp_uk.rq_wrid_array;
    return b;
}

dorviw_status StartQp(dorviw_sc_dev *dev, dorviw_sc_pd *Pd, dorviw_qp_host_ctx_info *SetContext, uint32_t QpId,
                      dorviw_sc_qp *Qp, const QpBlocks &b)
{
    dorviw_qp_init_info info = {};
    dorviw_qp_uk_init_info &uk = info.qp_uk_init_info;
    uk.sq = b.sq;
    uk.rq = b.rq;
    uk.shadow_area = b.shadow;
    uk.sq_wrid_array = b.sqIds;
    uk.rq_wrid_array = b.rqIds;
    uk.qp_id = QpId;
    uk.sq_size = kQueueSize;
    uk.rq_size = kQueueSize;
    uk.max_sq_frag_cnt = kFragments;
    uk.max_rq_frag_cnt = kFragments;
    info.pd = Pd;
    info.host_ctx = b.context;
    info.host_ctx_pa = b.contextPa;
    info.q2 = b.q2;
    info.q2_pa = b.q2Pa;
    info.sq_pa = b.sqPa;
    info.rq_pa = b.rqPa;
    info.shadow_area_pa = b.shadowPa;
    dorviw_status status = dev->iw_priv_qp_ops->qp_init(Qp, &info);
    if (status != DORVIW_SUCCESS) {
        KepDebugPrint(DORV_PE_FAILURE_MASK, "qp_init returned error 0x%x \n", static_cast<uint32_t>(status));
        return status;
    }
    status = dev->iw_priv_qp_ops->qp_write_context(Qp, static_cast<uint8_t *>(b.context), SetContext);
    if (status != DORVIW_SUCCESS) {
        KepDebugPrint(DORV_PE_FAILURE_MASK, "qp_write_context returned error 0x%x \n", static_cast<uint32_t>(status));
        return status;
    }
    dorviw_qp_create_info create = {};
    create.cq_num_valid = 1;
    status = dev->iw_priv_qp_ops->qp_start(Qp, &create, 0, true);
    if (status != DORVIW_SUCCESS) {
        KepDebugPrint(DORV_PE_FAILURE_MASK, "qp_start returned error 0x%x \n", static_cast<uint32_t>(status));
    }
    return status;
}
} // namespace

KEP_STATUS _KepDorvInitializePeQueuePair(KEP_ADAPTER_HANDLE Handle, dorviw_sc_pd *Pd,
                                         dorviw_qp_host_ctx_info *SetContext, uint32_t QpId, dorviw_sc_qp *Qp)
{
    KEP_STATUS status = KEP_SUCCESS;
    const bool given = Pd != nullptr && SetContext != nullptr && Qp != nullptr;
    dorviw_sc_dev *dev = _KepDorvPeEnter(Handle, __func__, given, &status);
    if (dev == nullptr) {
        return status;
    }
    QpBlocks blocks;
    if (!AllocateQpBlocks(Handle, &blocks)) {
        FreeQpBlocks(Handle, blocks);
        return KEP_STATUS_NOT_ENOUGH_SPACE;
    }
    status = StartQp(dev, Pd, SetContext, QpId, Qp, blocks) == DORVIW_SUCCESS
                 ? _KepDorvPeWait(dev, DORVIW_OP_QP_CREATE)
                 : KEP_STATUS_INITIALIZATION_FAILED;
    if (status != KEP_SUCCESS) {
        FreeQpBlocks(Handle, blocks);
        *Qp = {};
    }
    return status;
}

KEP_STATUS _KepDorvDestroyPeQueuePair(KEP_ADAPTER_HANDLE Handle, dorviw_sc_qp *Qp)
{
    KEP_STATUS status = KEP_SUCCESS;
    dorviw_sc_dev *dev = _KepDorvPeEnter(Handle, __func__, Qp != nullptr, &status);
    if (dev == nullptr) {
        return status;
    }
    status = _KepDorvPePosted(dev, dev->iw_priv_qp_ops->iwarp_qp_destroy(Qp, 0, 0, 0, true), "iwarp_qp_destroy",
                              DORVIW_OP_QP_DESTROY);
    if (status != KEP_SUCCESS) {
        return status;
    }
    FreeQpBlocks(Handle, BlocksOf(*Qp));
    *Qp = {};
    return KEP_SUCCESS;
}

KEP_STATUS _KepDorvInitializePeCompletionQueue(KEP_ADAPTER_HANDLE Handle, uint32_t CqId, dorviw_sc_cq *Cq)
{
    KEP_STATUS status = KEP_SUCCESS;
    dorviw_sc_dev *dev = _KepDorvPeEnter(Handle, __func__, Cq != nullptr, &status);
    if (dev == nullptr) {
        return status;
    }
    dorviw_cq_init_info info = {};
    void *shadow = _KepDorvPeDma(Handle, kShadowBytes, kAlignment, &info.shadow_area_pa);
    void *ring = _KepDorvPeDma(Handle, kCqRingBytes, kAlignment, &info.cq_base_pa);
    if (shadow == nullptr || ring == nullptr) {
        status = KEP_STATUS_NOT_ENOUGH_SPACE;
    } else {
        info.dev = dev;
        info.pbl_field = kCqPblField;
        info.cq_uk_init_info.cq_base = ring;
        info.cq_uk_init_info.shadow_area = shadow;
        info.cq_uk_init_info.cq_size = kCqEntries;
        info.cq_uk_init_info.cq_id = CqId;
        status = _KepDorvPeCheck(dev->iw_priv_cq_ops->cq_init(Cq, &info), "iwarp_cq_init");
        if (status == KEP_SUCCESS) {
            status = _KepDorvPePosted(dev, dev->iw_priv_cq_ops->iwarp_cq_create(Cq, 0, 1, true), "iwarp_cq_create",
                                      DORVIW_OP_CQ_CREATE);
        }
    }
    if (status != KEP_SUCCESS) {
        _KepDorvPeFreeDma(Handle, shadow);
        _KepDorvPeFreeDma(Handle, ring);
        *Cq = {};
    }
    return status;
}

KEP_STATUS _KepDorvDestroyPeCompletionQueue(KEP_ADAPTER_HANDLE Handle, dorviw_sc_cq *Cq)
{
    KEP_STATUS status = KEP_SUCCESS;
    dorviw_sc_dev *dev = _KepDorvPeEnter(Handle, __func__, Cq != nullptr, &status);
    if (dev == nullptr) {
        return status;
    }
    status = _KepDorvPePosted(dev, dev->iw_priv_cq_ops->iwarp_cq_destroy(Cq, 0, true), "iwarp_cq_destroy",
                              DORVIW_OP_CQ_DESTROY);
    if (status != KEP_SUCCESS) {
        return status;
    }
    _KepDorvPeFreeDma(Handle, Cq->cq_base);
    _KepDorvPeFreeDma(Handle, Cq->shadow_area);
    *Cq = {};
    return KEP_SUCCESS;
}
