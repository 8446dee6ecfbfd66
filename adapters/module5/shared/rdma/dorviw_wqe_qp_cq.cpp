// Builders of the queue-pair and completion-queue elements: QP create,
// modify, destroy, flush and context upload; CQ create, destroy and modify
// (shared with the CCQ's start and stop).
#include "dorviw.h"
#include "dorviw_cq_wqe.h"
#include "dorviw_layout.h"

namespace {
constexpr uint32_t kMaxQpId = 0x3FFFF;
constexpr uint32_t kMaxCqId = 0x20000;
constexpr uint32_t kMaxCeqId = 256;
constexpr uint8_t kStateTerminate = 5;
constexpr uint8_t kTermLengthExtra = 2;
constexpr dorviw_field kModifyFlags[10] = {DORVIW_WQE_BIT42, DORVIW_WQE_BIT43, DORVIW_WQE_BIT44, DORVIW_WQE_BIT46,
                                           DORVIW_WQE_BIT47, DORVIW_WQE_BIT52, DORVIW_WQE_BIT53, DORVIW_WQE_BIT55,
                                           DORVIW_WQE_BIT58, DORVIW_WQE_BIT59};

dorviw_sc_cqp *QpCqp(dorviw_sc_qp *qp)
{
    return qp != nullptr && dorviw_dev_valid(qp->dev) ? qp->dev->cqp : nullptr;
}

void QpCommon(uint64_t *q, const dorviw_sc_qp *qp)
{
    dorviw_set(q, DORVIW_WQE_Q2, qp->hw_host_ctx_pa);
    dorviw_set(q, DORVIW_WQE_Q5, qp->shadow_area_pa);
    dorviw_set(q, DORVIW_WQE_HDR_ID32, qp->qp_id);
    dorviw_set(q, DORVIW_WQE_QP_KIND, qp->qp_type);
}

} // namespace

dorviw_status qp_start(dorviw_sc_qp *qp, dorviw_qp_create_info *info, uint64_t scratch, bool post)
{
    if (QpCqp(qp) == nullptr || info == nullptr) {
        return DORVIW_ERR_BAD_PTR;
    }
    if (qp->qp_id < 1 || qp->qp_id > kMaxQpId) {
        return DORVIW_ERR_INVALID_QP_ID;
    }
    uint64_t q[DORVIW_WQE_QWORDS] = {};
    QpCommon(q, qp);
    dorviw_set(q, DORVIW_WQE_BIT42, info->ord_valid);
    dorviw_set(q, DORVIW_WQE_BIT43, info->tcp_ctx_valid);
    dorviw_set(q, DORVIW_WQE_BIT47, info->cq_num_valid);
    dorviw_set(q, DORVIW_WQE_BIT53, info->arp_cache_idx_valid);
    dorviw_set(q, DORVIW_WQE_BIT59, info->mac_valid);
    dorviw_set(q, DORVIW_WQE_BIT45, qp->virtual_map);
    dorviw_set(q, DORVIW_WQE_QP_STATE, info->next_iwarp_state);
    dorviw_set(q, DORVIW_WQE_OPCODE, DORVIW_OP_QP_CREATE);
    return dorviw_wqe_submit(qp->dev->cqp, scratch, q, "QP_CREATE WQE", post);
}

dorviw_status qp_change_state(dorviw_sc_qp *qp, dorviw_qp_modify_info *info, uint64_t scratch, bool post)
{
    if (QpCqp(qp) == nullptr || info == nullptr) {
        return DORVIW_ERR_BAD_PTR;
    }
    uint64_t q[DORVIW_WQE_QWORDS] = {};
    dorviw_set(q, DORVIW_WQE_QP_VALUE14, info->value14);
    dorviw_set(q, DORVIW_WQE_QP_VALUE4B, info->value4);
    QpCommon(q, qp);
    for (uint32_t i = 0; i < 10; ++i) {
        dorviw_set(q, kModifyFlags[i], info->flags[i]);
    }
    dorviw_set(q, DORVIW_WQE_BIT45, qp->virtual_map);
    dorviw_set(q, DORVIW_WQE_QP_STATE, info->next_iwarp_state);
    if (info->next_iwarp_state == kStateTerminate) {
        const uint32_t length = info->termlen + (info->termlen_flag != 0 ? kTermLengthExtra : 0u);
        q[3] |= static_cast<uint64_t>(length) << DORVIW_WQE_LENGTH56.shift;
    }
    dorviw_set(q, DORVIW_WQE_OPCODE, DORVIW_OP_QP_MODIFY);
    return dorviw_wqe_submit(qp->dev->cqp, scratch, q, "QP_MODIFY WQE", post);
}

dorviw_status iwarp_qp_destroy(dorviw_sc_qp *qp, uint64_t scratch, uint8_t flag1, uint8_t flag2, bool post)
{
    if (QpCqp(qp) == nullptr) {
        return DORVIW_ERR_BAD_PTR;
    }
    uint64_t q[DORVIW_WQE_QWORDS] = {};
    QpCommon(q, qp);
    dorviw_set(q, DORVIW_WQE_BIT55, flag1);
    dorviw_set(q, DORVIW_WQE_BIT54, flag2);
    dorviw_set(q, DORVIW_WQE_OPCODE, DORVIW_OP_QP_DESTROY);
    return dorviw_wqe_submit(qp->dev->cqp, scratch, q, "QP_DESTROY WQE", post);
}

dorviw_status qp_flush_queues(dorviw_sc_qp *qp, dorviw_qp_flush_info *info, uint64_t scratch, bool post)
{
    if (QpCqp(qp) == nullptr || info == nullptr) {
        return DORVIW_ERR_BAD_PTR;
    }
    const bool flushA = info->rq != 0 && qp->flush_rq == 0;
    const bool flushB = info->sq != 0 && qp->flush_sq == 0;
    if (!flushA && !flushB) {
        return DORVIW_SUCCESS;
    }
    uint64_t q[DORVIW_WQE_QWORDS] = {};
    if (info->generate_ae != 0) {
        dorviw_set(q, DORVIW_WQE_FLUSH_EVENT_VALUE, info->ae_source);
        dorviw_set(q, DORVIW_WQE_FLUSH_EVENT_CODE, info->ae_code);
    }
    if (info->userflushcode != 0) {
        uint64_t codes = flushB ? info->rq_codes : 0;
        if (flushA) {
            codes |= static_cast<uint64_t>(info->sq_minor_code) << 32 | static_cast<uint64_t>(info->sq_major_code)
                                                                             << 48;
        }
        q[2] = codes;
    }
    dorviw_set(q, DORVIW_WQE_HDR_ID32, qp->qp_id);
    dorviw_set(q, DORVIW_WQE_BIT59, info->generate_ae);
    dorviw_set(q, DORVIW_WQE_BIT60, info->userflushcode);
    dorviw_set(q, DORVIW_WQE_BIT61, flushA ? 1 : 0);
    dorviw_set(q, DORVIW_WQE_BIT62, flushB ? 1 : 0);
    dorviw_set(q, DORVIW_WQE_OPCODE, DORVIW_OP_FLUSH_WQES);
    const dorviw_status status = dorviw_wqe_submit(qp->dev->cqp, scratch, q, "QP_FLUSH WQE", post);
    if (status == DORVIW_SUCCESS) {
        qp->flush_rq = static_cast<uint8_t>(qp->flush_rq | (flushA ? 1 : 0));
        qp->flush_sq = static_cast<uint8_t>(qp->flush_sq | (flushB ? 1 : 0));
    }
    return status;
}

dorviw_status qp_read_context(dorviw_sc_qp *qp, dorviw_upload_context_info *info, uint64_t scratch, bool post)
{
    if (QpCqp(qp) == nullptr || info == nullptr) {
        return DORVIW_ERR_BAD_PTR;
    }
    uint64_t q[DORVIW_WQE_QWORDS] = {};
    dorviw_set(q, DORVIW_WQE_Q2, info->buf_pa);
    dorviw_set(q, DORVIW_WQE_HDR_QPID18, info->qp_id);
    dorviw_set(q, DORVIW_WQE_BIT61, info->freeze_qp);
    dorviw_set(q, DORVIW_WQE_BIT62, info->raw_format);
    dorviw_set(q, DORVIW_WQE_QP_VALUE4, info->qp_type);
    dorviw_set(q, DORVIW_WQE_OPCODE, DORVIW_OP_UPLOAD_CONTEXT);
    return dorviw_wqe_submit(qp->dev->cqp, scratch, q, "QP_UPLOAD_CTX WQE", post);
}

dorviw_status dorviw_cq_build(dorviw_sc_cqp *cqp, dorviw_sc_cq *cq, uint8_t op, uint8_t flag, uint64_t scratch,
                              const char *label)
{
    if (cq == nullptr || !dorviw_cqp_valid(cqp)) {
        return DORVIW_ERR_BAD_PTR;
    }
    const bool ccq = cq->ccq_value != 0;
    const bool create = op == DORVIW_OP_CQ_CREATE;
    uint64_t q[DORVIW_WQE_QWORDS] = {};
    dorviw_set(q, DORVIW_WQE_Q0, cq->num_entries);
    dorviw_set(q, DORVIW_WQE_Q1, reinterpret_cast<uintptr_t>(cq) >> 1);
    if (create || !ccq) {
        dorviw_set(q, DORVIW_WQE_Q6, cq->virtual_map != 0 ? cq->first_pm_pbl_idx : 0);
    }
    if (create) {
        dorviw_set(q, DORVIW_WQE_Q2, cq->value18);
        dorviw_set(q, DORVIW_WQE_Q4, cq->virtual_map != 0 ? 0 : cq->cq_pa);
        dorviw_set(q, DORVIW_WQE_Q7, cq->value_q7);
        dorviw_set(q, DORVIW_WQE_BIT46, flag);
    }
    dorviw_set(q, DORVIW_WQE_Q5, cq->shadow_area_pa);
    dorviw_set(q, DORVIW_WQE_HDR_CQID, cq->cq_id);
    if (cq->ceq_id_valid != 0) {
        dorviw_set(q, DORVIW_WQE_HDR_CEQID, cq->ceq_id);
    }
    if (create || !ccq) {
        dorviw_set(q, DORVIW_WQE_BIT47, cq->virtual_map);
        dorviw_set(q, DORVIW_WQE_PBL_FIELD, cq->pbl_field);
    }
    dorviw_set(q, DORVIW_WQE_BIT48, cq->bit48);
    dorviw_set(q, DORVIW_WQE_BIT49, cq->ceq_id_valid);
    dorviw_set(q, DORVIW_WQE_BIT60, cq->bit60);
    dorviw_set(q, DORVIW_WQE_BIT61, cq->avoid_mem_cflct);
    dorviw_set(q, DORVIW_WQE_OPCODE, op);
    return dorviw_wqe_submit(cqp, scratch, q, label, false);
}

dorviw_status iwarp_cq_create(dorviw_sc_cq *cq, uint64_t scratch, uint8_t flag, bool post)
{
    if (cq == nullptr || !dorviw_dev_valid(cq->dev)) {
        return DORVIW_ERR_BAD_PTR;
    }
    if (cq->cq_id >= kMaxCqId) {
        return DORVIW_ERR_INVALID_CQ_ID;
    }
    if (cq->ceq_id > kMaxCeqId) {
        return DORVIW_ERR_INVALID_CEQ_ID;
    }
    const dorviw_status status = dorviw_cq_build(cq->dev->cqp, cq, DORVIW_OP_CQ_CREATE, flag, scratch, "CQ_CREATE WQE");
    return status == DORVIW_SUCCESS && post ? dorviw_sc_cqp_post_sq(cq->dev->cqp) : status;
}

dorviw_status iwarp_cq_destroy(dorviw_sc_cq *cq, uint64_t scratch, bool post)
{
    if (cq == nullptr || !dorviw_dev_valid(cq->dev)) {
        return DORVIW_ERR_BAD_PTR;
    }
    const dorviw_status status = dorviw_cq_build(cq->dev->cqp, cq, DORVIW_OP_CQ_DESTROY, 0, scratch, "CQ_DESTROY WQE");
    return status == DORVIW_SUCCESS && post ? dorviw_sc_cqp_post_sq(cq->dev->cqp) : status;
}

dorviw_status cq_change(dorviw_sc_cq *cq, dorviw_cq_modify_info *info, uint64_t scratch, bool post)
{
    if (cq == nullptr || info == nullptr || !dorviw_dev_valid(cq->dev)) {
        return DORVIW_ERR_BAD_PTR;
    }
    if (info->ceq_valid != 0 && info->ceq_id > kMaxCeqId) {
        return DORVIW_ERR_INVALID_CEQ_ID;
    }
    if (info->cq_resize != 0 && info->virtual_map != 0 && info->first_pm_pbl_idx >= dorviw_pble_count(cq->dev)) {
        return DORVIW_ERR_INVALID_PBLE_INDEX;
    }
    cq->cq_pa = info->cq_pa;
    cq->cq_base = info->cq_base;
    cq->first_pm_pbl_idx = info->first_pm_pbl_idx;
    const uint32_t size = info->cq_resize != 0 ? info->cq_size : cq->num_entries;
    const uint32_t ceq_id = info->ceq_change != 0 ? info->ceq_id : cq->ceq_id;
    const uint8_t ceq_valid = info->ceq_change != 0 ? info->ceq_valid : cq->ceq_id_valid;
    uint8_t virtual_map = info->cq_resize != 0 ? info->virtual_map : cq->virtual_map;
    uint8_t pbl_field = info->cq_resize != 0 ? info->pbl_field : cq->pbl_field;
    if (virtual_map == 0) {
        pbl_field = 0;
        cq->first_pm_pbl_idx = 0;
    }
    const uint8_t bit46 = info->bit46_change != 0 ? info->bit46 : cq->bit46;
    cq->num_entries = size;
    cq->ceq_id = ceq_id;
    cq->ceq_id_valid = ceq_valid;
    cq->virtual_map = virtual_map;
    cq->pbl_field = pbl_field;
    cq->bit46 = bit46;
    uint64_t q[DORVIW_WQE_QWORDS] = {};
    dorviw_set(q, DORVIW_WQE_Q0, size);
    dorviw_set(q, DORVIW_WQE_Q1, reinterpret_cast<uintptr_t>(cq) >> 1);
    dorviw_set(q, DORVIW_WQE_Q2, info->value18);
    dorviw_set(q, DORVIW_WQE_Q4, virtual_map != 0 ? 0 : cq->cq_pa);
    dorviw_set(q, DORVIW_WQE_Q5, cq->shadow_area_pa);
    dorviw_set(q, DORVIW_WQE_Q6, virtual_map != 0 ? cq->first_pm_pbl_idx : 0);
    dorviw_set(q, DORVIW_WQE_Q7, cq->value_q7);
    dorviw_set(q, DORVIW_WQE_HDR_CQID, cq->cq_id);
    if (ceq_valid != 0) {
        dorviw_set(q, DORVIW_WQE_HDR_CEQID, ceq_id);
        dorviw_set(q, DORVIW_WQE_BIT49, 1);
    }
    dorviw_set(q, DORVIW_WQE_BIT43, info->cq_resize);
    if (virtual_map != 0) {
        dorviw_set(q, DORVIW_WQE_PBL_FIELD, pbl_field);
        dorviw_set(q, DORVIW_WQE_BIT47, 1);
    }
    dorviw_set(q, DORVIW_WQE_BIT46, bit46);
    dorviw_set(q, DORVIW_WQE_BIT48, cq->bit48);
    dorviw_set(q, DORVIW_WQE_BIT60, cq->bit60);
    dorviw_set(q, DORVIW_WQE_BIT61, cq->avoid_mem_cflct);
    dorviw_set(q, DORVIW_WQE_OPCODE, DORVIW_OP_CQ_MODIFY);
    return dorviw_wqe_submit(cq->dev->cqp, scratch, q, "CQ_MODIFY WQE", post);
}
