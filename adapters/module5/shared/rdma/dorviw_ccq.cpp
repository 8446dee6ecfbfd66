// The control completion queue: its set-up, the create and destroy
// elements that start and stop it, reading its completions and re-arming it.
#include "dorviw.h"
#include "dorviw_cq_wqe.h"
#include "dorviw_layout.h"

namespace {
constexpr uint32_t kMaxCcqEntries = 0xFFFFF;
constexpr uint32_t kMaxCeqId = 256;
constexpr uint8_t kCcqValue = 4;
constexpr uint32_t kStopPolls = 1000;
constexpr uint64_t kArmKeep = 0xBFFFull; // bits 13..0 and 15
constexpr uint64_t kArmSet = 1ull << 14;
constexpr uint32_t kArmSequenceShift = 16;
constexpr uint64_t kArmSequenceMask = 0x3;
constexpr uint32_t kLargeEntry = 64;
constexpr uint32_t kSmallEntry = 32;
} // namespace

dorviw_status ccq_setup(dorviw_sc_cq *ccq, dorviw_ccq_init_info *info)
{
    if (ccq == nullptr || info == nullptr) {
        return DORVIW_ERR_BAD_PTR;
    }
    if (info->num_entries < 1 || info->num_entries > kMaxCcqEntries) {
        return DORVIW_ERR_INVALID_SIZE;
    }
    if (info->ceq_id > kMaxCeqId) {
        return DORVIW_ERR_INVALID_CEQ_ID;
    }
    if (info->virtual_map != 0 && info->dev != nullptr && info->dev->hmc_info_ptr != nullptr &&
        info->dev->hmc_info_ptr->hmc_obj != nullptr &&
        info->first_pm_pbl_idx >= info->dev->hmc_info_ptr->hmc_obj[DORVIW_HMC_OBJECT_TYPES - 1].cnt) {
        return DORVIW_ERR_INVALID_PBLE_INDEX;
    }
    *ccq = {};
    ccq->signature = DORVIW_SIG_CQ;
    ccq->cq_base = info->cq_base;
    ccq->cq_pa = info->cq_pa;
    ccq->shadow_area = info->shadow_area;
    ccq->shadow_area_pa = info->shadow_area_pa;
    ccq->dev = info->dev;
    ccq->num_entries = info->num_entries;
    ccq->ring_size = info->num_entries;
    ccq->cq_id = 0;
    ccq->ceq_id = info->ceq_id;
    ccq->value18 = info->value18;
    ccq->pbl_list = info->pbl_list;
    ccq->bit48 = info->bit48;
    ccq->virtual_map = info->virtual_map;
    ccq->pbl_field = info->pbl_field;
    ccq->ceq_id_valid = info->ceq_id_valid;
    ccq->avoid_mem_cflct = info->avoid_mem_cflct;
    ccq->bit60 = info->bit60;
    ccq->value_q7 = info->value_q7;
    ccq->first_pm_pbl_idx = info->first_pm_pbl_idx;
    ccq->ccq_value = kCcqValue;
    ccq->polarity = 1;
    if (info->dev != nullptr) {
        info->dev->ccq = ccq;
    }
    return DORVIW_SUCCESS;
}

dorviw_status ccq_start(dorviw_sc_cq *ccq, uint64_t scratch, uint8_t flag, bool post)
{
    if (ccq == nullptr || !dorviw_dev_valid(ccq->dev)) {
        return DORVIW_ERR_BAD_PTR;
    }
    dorviw_status status = dorviw_cq_build(ccq->dev->cqp, ccq, DORVIW_OP_CQ_CREATE, flag, scratch, "CCQ_CREATE WQE");
    if (status != DORVIW_SUCCESS || !post) {
        return status;
    }
    status = dorviw_sc_cqp_post_sq(ccq->dev->cqp);
    if (status == DORVIW_SUCCESS) {
        status = ccq_wait_started(ccq);
    }
    if (status == DORVIW_SUCCESS) {
        ccq->dev->cqp->process_sd = sd_update_noop;
    }
    return status;
}

dorviw_status ccq_stop(dorviw_sc_cq *ccq, uint64_t scratch, bool post)
{
    if (ccq == nullptr || !dorviw_dev_valid(ccq->dev)) {
        return DORVIW_ERR_BAD_PTR;
    }
    dorviw_sc_cqp *cqp = ccq->dev->cqp;
    uint32_t before = 0;
    dorviw_status status = cqp_check_tail(cqp, &before);
    if (status != DORVIW_SUCCESS) {
        return status;
    }
    status = dorviw_cq_build(cqp, ccq, DORVIW_OP_CQ_DESTROY, 0, scratch, "CCQ_DESTROY WQE");
    if (status != DORVIW_SUCCESS || !post) {
        return status;
    }
    status = dorviw_sc_cqp_post_sq(cqp);
    return status != DORVIW_SUCCESS ? status : cqp_wait_tail(cqp, before, kStopPolls);
}

dorviw_status ccq_wait_started(dorviw_sc_cq *ccq)
{
    if (ccq == nullptr || !dorviw_dev_valid(ccq->dev)) {
        return DORVIW_ERR_BAD_PTR;
    }
    return dorviw_sc_poll_for_cqp_op_done(ccq->dev->cqp, DORVIW_OP_CQ_CREATE, nullptr);
}

dorviw_status ccq_next_completion(dorviw_sc_cq *ccq, dorviw_ccq_cqe_info *info)
{
    if (ccq == nullptr || info == nullptr || ccq->ring_size == 0) {
        return DORVIW_ERR_BAD_PTR;
    }
    const uint32_t stride = ccq->avoid_mem_cflct != 0 ? kLargeEntry : kSmallEntry;
    const uint8_t *entry = static_cast<const uint8_t *>(ccq->cq_base) + ccq->head * stride;
    uint64_t cqe[DORVIW_CCQE_QWORDS] = {};
    dorviw_get_qwords(entry + 3 * 8, &cqe[3], 1);
    if (dorviw_get(cqe, DORVIW_CCQE_VALID) != ccq->polarity) {
        return DORVIW_ERR_QUEUE_EMPTY;
    }
    dorviw_get_qwords(entry, cqe, 3);
    auto *cqp = reinterpret_cast<dorviw_sc_cqp *>(static_cast<uintptr_t>(dorviw_get(cqe, DORVIW_CCQE_CONTEXT)));
    if (!dorviw_cqp_valid(cqp)) {
        return DORVIW_ERR_BAD_PTR;
    }
    const uint32_t index = static_cast<uint32_t>(dorviw_get(cqe, DORVIW_CCQE_WQE_INDEX)) % cqp->sq_size;
    *info = {};
    info->min_err_code = static_cast<uint16_t>(dorviw_get(cqe, DORVIW_CCQE_MINOR));
    info->error = static_cast<uint8_t>(dorviw_get(cqe, DORVIW_CCQE_ERROR));
    if (info->error != 0) {
        info->maj_err_code = static_cast<uint16_t>(dorviw_get(cqe, DORVIW_CCQE_MAJOR));
    }
    info->scratch = cqp->scratch_array != nullptr ? cqp->scratch_array[index] : 0;
    info->op_ret_val = static_cast<uint32_t>(dorviw_get(cqe, DORVIW_CCQE_RETVAL));
    info->cqp = cqp;
    uint64_t wqe[DORVIW_WQE_QWORDS] = {};
    dorviw_get_qwords(static_cast<const uint8_t *>(cqp->sq_base) + index * DORVIW_WQE_SIZE + 3 * 8, &wqe[3], 1);
    info->op_code = static_cast<uint8_t>(dorviw_get(wqe, DORVIW_WQE_OPCODE));
    const uint32_t n = ccq->ring_size;
    dorviw_status status = DORVIW_SUCCESS;
    if ((ccq->head + n - ccq->tail) % n == n - 1) {
        status = DORVIW_ERR_RING_FULL;
    } else {
        ccq->head = (ccq->head + 1) % n;
        if (ccq->head == 0) {
            ccq->polarity = static_cast<uint8_t>(ccq->polarity ^ 1u);
        }
    }
    ccq->tail = (ccq->tail + 1) % n;
    const uint64_t head = ccq->head;
    dorviw_put_qwords(ccq->shadow_area, &head, 1);
    cqp->tail = (cqp->tail + 1) % cqp->sq_size;
    return status;
}

dorviw_status ccq_rearm(dorviw_sc_cq *ccq)
{
    if (ccq == nullptr || !dorviw_dev_valid(ccq->dev)) {
        return DORVIW_ERR_BAD_PTR;
    }
    uint8_t *arm = static_cast<uint8_t *>(ccq->shadow_area) + DORVIW_CQ_SHADOW_ARM_QWORD * 8;
    uint64_t word = 0;
    dorviw_get_qwords(arm, &word, 1);
    const uint64_t sequence = ((word >> kArmSequenceShift) + 1) & kArmSequenceMask;
    word = (word & kArmKeep) | kArmSet | sequence << kArmSequenceShift;
    dorviw_put_qwords(arm, &word, 1);
    dorviw_wr32(ccq->dev->hw, dorviw_reg(ccq->dev, DORVIW_REG_CQ_REARM), ccq->cq_id);
    return DORVIW_SUCCESS;
}
