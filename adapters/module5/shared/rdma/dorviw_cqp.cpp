// The control queue pair: its record and host context, start and stop,
// the send ring's slots and doorbell, the wait by the tail register and
// the completion poll on the control completion queue.
#include <cstring>

#include "dorviw.h"
#include "dorviw_layout.h"
#include "kepmemoryaccess.h"
#include "kepos_time.h"

namespace {
constexpr uint32_t kMinRing = 4;
constexpr uint32_t kMaxRing = 2048;
constexpr uint32_t kPollDelayUs = 10;
constexpr uint32_t kStartPolls = 100001;
constexpr uint32_t kPollAttempts = 100001;
constexpr uint32_t kSdBufferSize = 128;
constexpr uint32_t kSdBufferAlignment = 256;

bool PowerOfTwo(uint32_t value) { return value != 0 && (value & (value - 1)) == 0; }

uint8_t EncodedSize(uint32_t size)
{
    uint8_t log = 0;
    while ((1u << (log + 1)) <= size) {
        ++log;
    }
    return static_cast<uint8_t>(log - 1);
}

uint32_t Reg(dorviw_sc_cqp *cqp, dorviw_register reg) { return dorviw_reg(cqp->dev, reg); }
} // namespace

bool dorviw_dev_valid(const dorviw_sc_dev *dev) { return dev != nullptr && dev->signature == DORVIW_SIG_DEVICE; }

bool dorviw_cqp_valid(const dorviw_sc_cqp *cqp)
{
    return cqp != nullptr && cqp->signature == DORVIW_SIG_CQP && cqp->sq_base != nullptr &&
           dorviw_dev_valid(cqp->dev);
}

dorviw_status dorviw_sc_cqp_init(dorviw_sc_cqp *cqp, dorviw_cqp_init_info *info)
{
    if (cqp == nullptr || info == nullptr) {
        return DORVIW_ERR_BAD_PTR;
    }
    if (info->sq_size < kMinRing || info->sq_size > kMaxRing || !PowerOfTwo(info->sq_size)) {
        return DORVIW_ERR_INVALID_SIZE;
    }
    *cqp = {};
    cqp->signature = DORVIW_SIG_CQP;
    cqp->size = DORVIW_SIZE_CQP;
    cqp->sq_pa = info->sq_pa;
    cqp->host_ctx_pa = info->host_ctx_pa;
    cqp->dev = info->dev;
    cqp->sq_base = info->sq;
    cqp->host_ctx = info->host_ctx;
    cqp->scratch_array = info->scratch_array;
    cqp->sq_size = info->sq_size;
    cqp->ring_size = info->sq_size;
    cqp->encoded_size = EncodedSize(info->sq_size);
    cqp->context_value = info->context_value;
    cqp->value3 = info->value3;
    cqp->value6 = info->value6;
    cqp->value_extra = info->value_extra;
    cqp->polarity = 0;
    return DORVIW_SUCCESS;
}

dorviw_status cqp_start(dorviw_sc_cqp *cqp, uint8_t flag, uint16_t *major, uint16_t *minor)
{
    if (!dorviw_cqp_valid(cqp)) {
        return DORVIW_ERR_BAD_PTR;
    }
    dorviw_hw *hw = cqp->dev->hw;
    const dorviw_status status = dorviw_allocate_dma_mem(hw, &cqp->sdbuf, kSdBufferSize, kSdBufferAlignment);
    if (status != DORVIW_SUCCESS) {
        return status;
    }
    uint64_t ctx[DORVIW_CQP_CTX_SIZE / 8] = {};
    dorviw_set(ctx, DORVIW_CQP_CTX_ENCODED_SIZE, cqp->encoded_size);
    dorviw_set(ctx, DORVIW_CQP_CTX_FLAG, flag);
    dorviw_set(ctx, DORVIW_CQP_CTX_VALUE, cqp->context_value);
    dorviw_set(ctx, DORVIW_CQP_CTX_SQ_PA, cqp->sq_pa);
    dorviw_set(ctx, DORVIW_CQP_CTX_VALUE3, cqp->value3);
    dorviw_set(ctx, DORVIW_CQP_CTX_VALUE6, cqp->value6);
    dorviw_set(ctx, DORVIW_CQP_CTX_COMPLETION, reinterpret_cast<uintptr_t>(cqp));
    dorviw_put_qwords(cqp->host_ctx, ctx, DORVIW_CQP_CTX_SIZE / 8);
    dorviw_wr32(hw, Reg(cqp, DORVIW_REG_CQP_CTX_HIGH), static_cast<uint32_t>(cqp->host_ctx_pa >> 32));
    dorviw_wr32(hw, Reg(cqp, DORVIW_REG_CQP_CTX_LOW), static_cast<uint32_t>(cqp->host_ctx_pa));
    for (uint32_t poll = 0; poll < kStartPolls; ++poll) {
        if (dorviw_rd32(hw, Reg(cqp, DORVIW_REG_CQP_INIT_STATUS)) != 0) {
            cqp->process_sd = sd_update_by_tail;
            return DORVIW_SUCCESS;
        }
        KepDelayMicroseconds(kPollDelayUs);
    }
    (void)dorviw_free_dma_mem(hw, &cqp->sdbuf);
    const uint32_t code = dorviw_rd32(hw, Reg(cqp, DORVIW_REG_CQP_ERROR_CODE));
    if (major != nullptr) {
        *major = static_cast<uint16_t>(code >> DORVIW_ERROR_MAJOR_SHIFT);
    }
    if (minor != nullptr) {
        *minor = static_cast<uint16_t>(code & DORVIW_ERROR_MINOR_MASK);
    }
    return DORVIW_ERR_TIMEOUT;
}

dorviw_status cqp_stop(dorviw_sc_cqp *cqp)
{
    if (!dorviw_cqp_valid(cqp)) {
        return DORVIW_ERR_BAD_PTR;
    }
    dorviw_hw *hw = cqp->dev->hw;
    dorviw_wr32(hw, Reg(cqp, DORVIW_REG_CQP_CTX_HIGH), 0);
    dorviw_wr32(hw, Reg(cqp, DORVIW_REG_CQP_CTX_LOW), 0);
    dorviw_status status = DORVIW_ERR_TIMEOUT;
    for (uint32_t poll = 0; poll < kStartPolls; ++poll) {
        if (dorviw_rd32(hw, Reg(cqp, DORVIW_REG_CQP_INIT_STATUS)) == 0) {
            status = DORVIW_SUCCESS;
            break;
        }
        KepDelayMicroseconds(kPollDelayUs);
    }
    if (cqp->sdbuf.va != nullptr) {
        (void)dorviw_free_dma_mem(hw, &cqp->sdbuf);
    }
    return status;
}

dorviw_status dorviw_sc_cqp_post_sq(dorviw_sc_cqp *cqp)
{
    if (!dorviw_cqp_valid(cqp)) {
        return DORVIW_ERR_BAD_PTR;
    }
    dorviw_wr32(cqp->dev->hw, Reg(cqp, DORVIW_REG_CQP_DOORBELL), cqp->head);
    dorviw_debug_print(cqp->dev, 0, "%s: HEAD_TAIL[%04d,%04d,%04d]\n", "dorviw_sc_cqp_post_sq", cqp->head,
                       cqp->tail, cqp->sq_size);
    return DORVIW_SUCCESS;
}

bool cqp_ring_full(const dorviw_sc_cqp *cqp)
{
    const uint32_t n = cqp->sq_size;
    return n != 0 && (cqp->head + n - cqp->tail) % n == n - 1;
}

uint64_t *dorviw_sc_cqp_get_next_send_wqe(dorviw_sc_cqp *cqp, uint64_t scratch)
{
    if (!dorviw_cqp_valid(cqp) || cqp->sq_size == 0) {
        return nullptr;
    }
    if (cqp_ring_full(cqp)) {
        dorviw_debug_print(cqp->dev, 0, "%s: ring is full head %x tail %x size %x\n",
                           "dorviw_sc_cqp_get_next_send_wqe", cqp->head, cqp->tail, cqp->sq_size);
        return nullptr;
    }
    const uint32_t index = cqp->head;
    cqp->head = (cqp->head + 1) % cqp->sq_size;
    if (index == 0) {
        cqp->polarity = static_cast<uint8_t>(cqp->polarity ^ 1u);
    }
    if (cqp->scratch_array != nullptr) {
        cqp->scratch_array[index] = scratch;
    }
    auto *wqe = reinterpret_cast<uint64_t *>(static_cast<uint8_t *>(cqp->sq_base) + index * DORVIW_WQE_SIZE);
    (void)KepKMemset(wqe, 0, DORVIW_WQE_SIZE);
    return wqe;
}

uint32_t cqp_read_tail(dorviw_sc_cqp *cqp) { return dorviw_rd32(cqp->dev->hw, Reg(cqp, DORVIW_REG_CQP_TAIL)); }

dorviw_status cqp_check_tail(dorviw_sc_cqp *cqp, uint32_t *before)
{
    *before = cqp_read_tail(cqp);
    return (*before & DORVIW_CQP_TAIL_ERROR) != 0 ? DORVIW_ERR_CQP_COMPL_ERROR : DORVIW_SUCCESS;
}

dorviw_status cqp_wait_tail(dorviw_sc_cqp *cqp, uint32_t before, uint32_t count)
{
    for (uint32_t poll = 0; poll < count; ++poll) {
        const uint32_t tail = cqp_read_tail(cqp);
        if ((tail & DORVIW_CQP_TAIL_ERROR) != 0) {
            (void)dorviw_rd32(cqp->dev->hw, Reg(cqp, DORVIW_REG_CQP_ERROR_CODE));
            return DORVIW_ERR_CQP_COMPL_ERROR;
        }
        if ((tail & DORVIW_CQP_TAIL_MASK) != (before & DORVIW_CQP_TAIL_MASK)) {
            cqp->tail = (cqp->tail + 1) % cqp->sq_size;
            return DORVIW_SUCCESS;
        }
        KepDelayMicroseconds(kPollDelayUs);
    }
    return DORVIW_ERR_TIMEOUT;
}

dorviw_status dorviw_sc_poll_for_cqp_op_done(dorviw_sc_cqp *cqp, uint8_t op, dorviw_ccq_cqe_info *info)
{
    if (!dorviw_cqp_valid(cqp) || cqp->dev->ccq == nullptr) {
        return DORVIW_ERR_BAD_PTR;
    }
    for (uint32_t attempt = 0; attempt < kPollAttempts; ++attempt) {
        dorviw_ccq_cqe_info entry = {};
        if (ccq_next_completion(cqp->dev->ccq, &entry) != DORVIW_SUCCESS) {
            KepDelayMicroseconds(kPollDelayUs);
            continue;
        }
        if (entry.error != 0) {
            if (info != nullptr) {
                *info = entry;
            }
            return DORVIW_ERR_CQP_COMPL_ERROR;
        }
        if (entry.op_code == op) {
            if (info != nullptr) {
                *info = entry;
            }
            return DORVIW_SUCCESS;
        }
        dorviw_debug_print(cqp->dev, 0, "%s: opcode mismatch for my op code 0x%x, returned opcode %x\n",
                           "dorviw_sc_poll_for_cqp_op_done", op, entry.op_code);
    }
    return DORVIW_ERR_TIMEOUT;
}

dorviw_status fpm_commit_wait(dorviw_sc_cqp *cqp)
{
    return dorviw_sc_poll_for_cqp_op_done(cqp, DORVIW_OP_COMMIT_FPM_VALUES, nullptr);
}
dorviw_status fpm_query_wait(dorviw_sc_cqp *cqp)
{
    return dorviw_sc_poll_for_cqp_op_done(cqp, DORVIW_OP_QUERY_FPM_VALUES, nullptr);
}
dorviw_status pm_function_table_wait(dorviw_sc_cqp *cqp)
{
    return dorviw_sc_poll_for_cqp_op_done(cqp, DORVIW_OP_MANAGE_HMC_PM_FUNC_TABLE, nullptr);
}
