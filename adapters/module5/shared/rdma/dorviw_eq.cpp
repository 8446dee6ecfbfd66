// The completion event queues and the asynchronous event queue: set-up,
// the waits for their create and destroy, reading entries and handing AEQ
// entries back.
#include "dorviw.h"
#include "dorviw_cq_wqe.h"
#include "dorviw_eq.h"
#include "dorviw_layout.h"

namespace {
constexpr uint32_t kMaxCeqEntries = 0x1FFFF;
constexpr uint32_t kMaxAeqEntries = 0x7FFFF;
constexpr uint32_t kMaxReturn = 256;
constexpr uint32_t kPbleType = DORVIW_HMC_OBJECT_TYPES - 1;
// AEQ source kinds.
constexpr uint8_t kSourceCq[] = {2, 6, 10, 14};

bool PbleBeyond(const dorviw_sc_dev *dev, uint8_t virtual_map, uint32_t index)
{
    if (virtual_map == 0 || dev == nullptr || dev->hmc_info_ptr == nullptr || dev->hmc_info_ptr->hmc_obj == nullptr) {
        return false;
    }
    return index >= dev->hmc_info_ptr->hmc_obj[kPbleType].cnt;
}

dorviw_sc_cqp *DevCqp(dorviw_sc_dev *dev) { return dorviw_dev_valid(dev) ? dev->cqp : nullptr; }
} // namespace

dorviw_status ceq_setup(dorviw_sc_ceq *ceq, dorviw_ceq_init_info *info)
{
    if (ceq == nullptr || info == nullptr || !dorviw_dev_valid(info->dev)) {
        return DORVIW_ERR_BAD_PTR;
    }
    if (info->elem_cnt < 1 || info->elem_cnt > kMaxCeqEntries) {
        return DORVIW_ERR_INVALID_SIZE;
    }
    if (info->ceq_id >= DORVIW_MAX_CEQS) {
        return DORVIW_ERR_INVALID_CEQ_ID;
    }
    if (PbleBeyond(info->dev, info->virtual_map, info->first_pm_pbl_idx)) {
        return DORVIW_ERR_INVALID_PBLE_INDEX;
    }
    *ceq = {};
    ceq->signature = DORVIW_SIG_CEQ;
    ceq->size = DORVIW_SIZE_EQ;
    ceq->ceq_elem_pa = info->ceqe_pa;
    ceq->dev = info->dev;
    ceq->ceqe_base = info->ceqe_base;
    ceq->pbl_list = info->pbl_list;
    ceq->ceq_id = info->ceq_id;
    ceq->elem_cnt = info->elem_cnt;
    ceq->ring_size = info->elem_cnt;
    ceq->virtual_map = info->virtual_map;
    ceq->pbl_field = info->pbl_field;
    ceq->value1 = info->value1;
    ceq->value2 = info->value2;
    ceq->first_pm_pbl_idx = info->first_pm_pbl_idx;
    ceq->polarity = 1;
    info->dev->ceq[info->ceq_id] = ceq;
    return DORVIW_SUCCESS;
}

dorviw_status ceq0_wait_started(dorviw_sc_dev *dev)
{
    return dorviw_sc_poll_for_cqp_op_done(DevCqp(dev), DORVIW_OP_CREATE_CEQ, nullptr);
}

dorviw_status ceq0_wait_stopped(dorviw_sc_dev *dev)
{
    dorviw_sc_cqp *cqp = DevCqp(dev);
    if (cqp == nullptr) {
        return DORVIW_ERR_BAD_PTR;
    }
    cqp->process_sd = sd_update_by_tail;
    return dorviw_sc_poll_for_cqp_op_done(cqp, DORVIW_OP_DESTROY_CEQ, nullptr);
}

dorviw_status ceq0_start_and_wait(dorviw_sc_ceq *ceq, uint64_t scratch)
{
    const dorviw_status status = ceq_start(ceq, scratch, true);
    return status != DORVIW_SUCCESS ? status : ceq0_wait_started(ceq->dev);
}

dorviw_sc_cq *ceq_next_cq(dorviw_sc_dev *dev, dorviw_sc_ceq *ceq)
{
    if (ceq == nullptr || ceq->ring_size == 0) {
        return nullptr;
    }
    uint64_t entry = 0;
    dorviw_get_qwords(static_cast<const uint8_t *>(ceq->ceqe_base) + ceq->tail * DORVIW_CEQE_SIZE, &entry, 1);
    if (dorviw_get(&entry, DORVIW_CEQE_VALID) != ceq->polarity) {
        return nullptr;
    }
    const uint64_t address = dorviw_get(&entry, DORVIW_CEQE_CQ_CONTEXT) << 1;
    if (address == 0) {
        return nullptr;
    }
    auto *cq = reinterpret_cast<dorviw_sc_cq *>(static_cast<uintptr_t>(address));
    if (cq->signature != DORVIW_SIG_CQ || !dorviw_dev_valid(cq->dev) || !dorviw_cqp_valid(cq->dev->cqp)) {
        return nullptr;
    }
    ceq->tail = (ceq->tail + 1) % ceq->ring_size;
    if (ceq->tail == 0) {
        ceq->polarity = static_cast<uint8_t>(ceq->polarity ^ 1u);
    }
    dorviw_sc_dev *owner = dorviw_dev_valid(dev) ? dev : cq->dev;
    dorviw_wr32(owner->hw, dorviw_reg(owner, DORVIW_REG_CQ_AFTER_EVENT), cq->cq_id);
    return cq;
}

dorviw_status aeq_setup(dorviw_sc_dev *dev, dorviw_sc_aeq *aeq, dorviw_aeq_init_info *info)
{
    if (aeq == nullptr || info == nullptr || !dorviw_dev_valid(dev)) {
        return DORVIW_ERR_BAD_PTR;
    }
    if (info->elem_cnt < 1 || info->elem_cnt > kMaxAeqEntries) {
        return DORVIW_ERR_INVALID_SIZE;
    }
    if (PbleBeyond(dev, info->virtual_map, info->first_pm_pbl_idx)) {
        return DORVIW_ERR_INVALID_PBLE_INDEX;
    }
    *aeq = {};
    aeq->signature = DORVIW_SIG_AEQ;
    aeq->size = DORVIW_SIZE_EQ;
    aeq->aeq_elem_pa = info->aeq_elem_pa;
    aeq->dev = dev;
    aeq->aeqe_base = info->aeqe_base;
    aeq->pbl_list = info->pbl_list;
    aeq->elem_cnt = info->elem_cnt;
    aeq->ring_size = info->elem_cnt;
    aeq->virtual_map = info->virtual_map;
    aeq->pbl_field = info->pbl_field;
    aeq->first_pm_pbl_idx = info->first_pm_pbl_idx;
    aeq->polarity = 1;
    dev->aeq = aeq;
    return DORVIW_SUCCESS;
}

dorviw_status aeq_wait_started(dorviw_sc_dev *dev)
{
    return dorviw_sc_poll_for_cqp_op_done(DevCqp(dev), DORVIW_OP_CREATE_AEQ, nullptr);
}

dorviw_status aeq_wait_stopped(dorviw_sc_dev *dev)
{
    return dorviw_sc_poll_for_cqp_op_done(DevCqp(dev), DORVIW_OP_DESTROY_AEQ, nullptr);
}

dorviw_status aeq_return_entries(dorviw_sc_dev *dev, uint32_t count)
{
    if (!dorviw_dev_valid(dev)) {
        return DORVIW_ERR_BAD_PTR;
    }
    if (count >= kMaxReturn) {
        return DORVIW_ERR_INVALID_SIZE;
    }
    dorviw_wr32(dev->hw, dorviw_reg(dev, DORVIW_REG_AEQ_RETURN), count);
    return DORVIW_SUCCESS;
}

dorviw_status aeq_next_event(dorviw_sc_aeq *aeq, dorviw_aeqe_info *info)
{
    if (aeq == nullptr || info == nullptr || aeq->ring_size == 0) {
        return DORVIW_ERR_BAD_PTR;
    }
    uint64_t entry[2] = {};
    dorviw_get_qwords(static_cast<const uint8_t *>(aeq->aeqe_base) + aeq->tail * DORVIW_AEQE_SIZE, entry, 2);
    if (dorviw_get(entry, DORVIW_AEQE_VALID) != aeq->polarity) {
        return DORVIW_ERR_QUEUE_EMPTY;
    }
    *info = {};
    info->qp_cq_id = static_cast<uint32_t>(dorviw_get(entry, DORVIW_AEQE_QPCQ_ID));
    info->ae_id = static_cast<uint16_t>(dorviw_get(entry, DORVIW_AEQE_EVENT_CODE));
    info->tcp_state = static_cast<uint8_t>(dorviw_get(entry, DORVIW_AEQE_STATE4));
    info->iwarp_state = static_cast<uint8_t>(dorviw_get(entry, DORVIW_AEQE_STATE3));
    info->value2 = static_cast<uint8_t>(dorviw_get(entry, DORVIW_AEQE_VALUE2));
    info->bit33 = static_cast<uint8_t>(dorviw_get(entry, DORVIW_AEQE_BIT33));
    const uint8_t source = static_cast<uint8_t>(dorviw_get(entry, DORVIW_AEQE_SOURCE));
    const uint64_t context = dorviw_get(entry, DORVIW_AEQE_CONTEXT);
    const uint16_t index = static_cast<uint16_t>(dorviw_get(entry, DORVIW_AEQE_INDEX));
    switch (source) {
    case 1:
    case 3:
        info->qp = 1;
        info->wqe_idx = index;
        info->compl_ctx = context;
        break;
    case 5:
    case 7:
        info->qp = 1;
        info->wqe_idx = index;
        info->compl_ctx = context;
        info->in_rdrsp_wr = 1;
        break;
    case 9:
    case 11:
        info->qp = 1;
        info->out_rdrsp = 1;
        info->compl_ctx = context;
        break;
    case 13:
    case 15:
        info->qp = 1;
        info->last_source = 1;
        info->compl_ctx = context;
        break;
    default:
        for (uint8_t kind : kSourceCq) {
            if (source == kind) {
                info->cq = 1;
                info->compl_ctx = context << 1;
            }
        }
        break;
    }
    aeq->tail = (aeq->tail + 1) % aeq->ring_size;
    if (aeq->tail == 0) {
        aeq->polarity = static_cast<uint8_t>(aeq->polarity ^ 1u);
    }
    return DORVIW_SUCCESS;
}
