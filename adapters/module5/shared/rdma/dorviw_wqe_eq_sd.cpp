// Builders of the event-queue, segment-descriptor and VF backing-page
// elements, and the SD update roads of the control queue pair.
#include <cstring>

#include "dorviw.h"
#include "dorviw_cq_wqe.h"
#include "dorviw_layout.h"
#include "kepmemoryaccess.h"

namespace {
constexpr uint32_t kSdTailPolls = 100000;
constexpr uint32_t kEntriesInElement = 3;
constexpr uint64_t kMoreEntry = 1ull << 63;
constexpr uint64_t kLowThreeBits = 0x7;

dorviw_sc_cqp *DevCqp(dorviw_sc_dev *dev) { return dorviw_dev_valid(dev) ? dev->cqp : nullptr; }

void EqCommon(uint64_t *q, uint32_t entries, uint64_t pa, uint8_t virtual_map, uint8_t pbl_field, uint32_t pbl,
              bool create)
{
    dorviw_set(q, DORVIW_WQE_Q2, entries);
    if (create) {
        dorviw_set(q, DORVIW_WQE_Q4, virtual_map != 0 ? 0 : pa);
        dorviw_set(q, DORVIW_WQE_Q6, virtual_map != 0 ? pbl : 0);
    } else {
        dorviw_set(q, DORVIW_WQE_Q6, pbl);
    }
    dorviw_set(q, DORVIW_WQE_BIT47, virtual_map);
    dorviw_set(q, DORVIW_WQE_PBL_FIELD, pbl_field);
}

dorviw_status Ceq(dorviw_sc_ceq *ceq, uint8_t op, uint64_t scratch, bool post, const char *label)
{
    if (ceq == nullptr || DevCqp(ceq->dev) == nullptr) {
        return DORVIW_ERR_BAD_PTR;
    }
    const bool create = op == DORVIW_OP_CREATE_CEQ;
    uint64_t q[DORVIW_WQE_QWORDS] = {};
    EqCommon(q, ceq->elem_cnt, ceq->ceq_elem_pa, ceq->virtual_map, ceq->pbl_field, ceq->first_pm_pbl_idx, create);
    if (create) {
        dorviw_set(q, DORVIW_WQE_Q7, ceq->value2);
    }
    dorviw_set(q, DORVIW_WQE_HDR_ID32, ceq->ceq_id);
    dorviw_set(q, DORVIW_WQE_BIT60, ceq->value1);
    dorviw_set(q, DORVIW_WQE_OPCODE, op);
    return dorviw_wqe_submit(ceq->dev->cqp, scratch, q, label, post);
}

dorviw_status Aeq(dorviw_sc_aeq *aeq, uint8_t op, uint64_t scratch, bool post, const char *label)
{
    if (aeq == nullptr || DevCqp(aeq->dev) == nullptr) {
        return DORVIW_ERR_BAD_PTR;
    }
    uint64_t q[DORVIW_WQE_QWORDS] = {};
    EqCommon(q, aeq->elem_cnt, aeq->aeq_elem_pa, aeq->virtual_map, aeq->pbl_field, aeq->first_pm_pbl_idx,
             op == DORVIW_OP_CREATE_AEQ);
    dorviw_set(q, DORVIW_WQE_OPCODE, op);
    return dorviw_wqe_submit(aeq->dev->cqp, scratch, q, label, post);
}
} // namespace

dorviw_status ceq_start(dorviw_sc_ceq *ceq, uint64_t scratch, bool post)
{
    return Ceq(ceq, DORVIW_OP_CREATE_CEQ, scratch, post, "CEQ_CREATE WQE");
}
dorviw_status ceq_stop(dorviw_sc_ceq *ceq, uint64_t scratch, bool post)
{
    return Ceq(ceq, DORVIW_OP_DESTROY_CEQ, scratch, post, "CEQ_DESTROY WQE");
}
dorviw_status aeq_start(dorviw_sc_aeq *aeq, uint64_t scratch, bool post)
{
    return Aeq(aeq, DORVIW_OP_CREATE_AEQ, scratch, post, "AEQ_CREATE WQE");
}
dorviw_status aeq_stop(dorviw_sc_aeq *aeq, uint64_t scratch, bool post)
{
    return Aeq(aeq, DORVIW_OP_DESTROY_AEQ, scratch, post, "AEQ_DESTROY WQE");
}

dorviw_status vf_pble_backing_manage(dorviw_sc_cqp *cqp, dorviw_vf_pble_info *info, uint64_t scratch, bool post)
{
    if (info == nullptr) {
        return DORVIW_ERR_BAD_PTR;
    }
    uint64_t q[DORVIW_WQE_QWORDS] = {};
    dorviw_set(q, DORVIW_WQE_VF_SD_INDEX, info->sd_index);
    dorviw_set(q, DORVIW_WQE_VF_SD_COUNT, info->sd_count);
    dorviw_set(q, DORVIW_WQE_VF_PAGE_INDEX, info->pd_index);
    dorviw_set(q, DORVIW_WQE_Q4, info->pd_entry_list_pa & ~kLowThreeBits);
    dorviw_set(q, DORVIW_WQE_BIT62, info->inv_pd_ent);
    dorviw_set(q, DORVIW_WQE_OPCODE, DORVIW_OP_MANAGE_VF_PBLE_BP);
    return dorviw_wqe_submit(cqp, scratch, q, "MANAGE VF_PBLE_BP WQE", post);
}

dorviw_status sd_update_build(dorviw_sc_cqp *cqp, dorviw_sd_request *request, uint64_t scratch)
{
    if (request == nullptr || !dorviw_cqp_valid(cqp)) {
        return DORVIW_ERR_BAD_PTR;
    }
    if (request->cnt == 0 || request->cnt > DORVIW_SD_REQUEST_ENTRIES) {
        return DORVIW_ERR_INVALID_SIZE;
    }
    uint64_t q[DORVIW_WQE_QWORDS] = {};
    const uint32_t extra = request->cnt > kEntriesInElement ? request->cnt - kEntriesInElement : 0;
    if (extra != 0) {
        if (cqp->sdbuf.va == nullptr) {
            return DORVIW_ERR_BAD_PTR;
        }
        for (uint32_t i = 0; i < extra; ++i) {
            const dorviw_sd_request_entry &entry = request->entry[kEntriesInElement + i];
            const uint64_t pair[2] = {entry.cmd, entry.data};
            dorviw_put_qwords(static_cast<uint8_t *>(cqp->sdbuf.va) + i * DORVIW_SD_BUFFER_ENTRY_SIZE, pair, 2);
        }
        q[2] = cqp->sdbuf.pa;
    }
    dorviw_set(q, DORVIW_WQE_HMC_FN6, request->hmc_fn_id);
    const dorviw_field commands[kEntriesInElement] = {DORVIW_WQE_SD_CMD0, DORVIW_WQE_SD_CMD1, DORVIW_WQE_SD_CMD2};
    const dorviw_field data[kEntriesInElement] = {DORVIW_WQE_SD_DATA0, DORVIW_WQE_SD_DATA1, DORVIW_WQE_SD_DATA2};
    for (uint32_t i = 0; i < request->cnt && i < kEntriesInElement; ++i) {
        dorviw_set(q, commands[i], request->entry[i].cmd);
        if (i != 0) {
            q[commands[i].qword] |= kMoreEntry;
        }
        dorviw_set(q, data[i], request->entry[i].data);
    }
    dorviw_set(q, DORVIW_WQE_HDR_SD_COUNT, extra);
    dorviw_set(q, DORVIW_WQE_OPCODE, DORVIW_OP_UPDATE_PE_SDS);
    return dorviw_wqe_submit(cqp, scratch, q, "UPDATE_PE_SDS WQE", false);
}

dorviw_status sd_update_by_tail(dorviw_sc_dev *dev, dorviw_sd_request *request)
{
    dorviw_sc_cqp *cqp = DevCqp(dev);
    if (cqp == nullptr) {
        return DORVIW_ERR_BAD_PTR;
    }
    uint32_t before = 0;
    dorviw_status status = cqp_check_tail(cqp, &before);
    if (status == DORVIW_SUCCESS) {
        status = sd_update_build(cqp, request, 0);
    }
    if (status == DORVIW_SUCCESS) {
        status = dorviw_sc_cqp_post_sq(cqp);
    }
    return status != DORVIW_SUCCESS ? status : cqp_wait_tail(cqp, before, kSdTailPolls);
}

dorviw_status sd_update_post(dorviw_sc_dev *dev, dorviw_sd_request *request, uint64_t scratch)
{
    dorviw_sc_cqp *cqp = DevCqp(dev);
    if (cqp == nullptr) {
        return DORVIW_ERR_BAD_PTR;
    }
    const dorviw_status status = sd_update_build(cqp, request, scratch);
    return status != DORVIW_SUCCESS ? status : dorviw_sc_cqp_post_sq(cqp);
}

dorviw_status sd_program(dorviw_sc_dev *dev, uint8_t hmc_fn_id, uint64_t pa, uint32_t sd_index, uint32_t sd_type,
                         bool set)
{
    dorviw_sc_cqp *cqp = DevCqp(dev);
    if (cqp == nullptr || cqp->process_sd == nullptr) {
        return DORVIW_ERR_BAD_PTR;
    }
    dorviw_sd_request request = {};
    request.cnt = 1;
    request.hmc_fn_id = hmc_fn_id;
    request.entry[0].cmd = sd_index | DORVIW_SD_CMD_WRITE;
    const uint64_t direct = sd_type != DORVIW_SD_TYPE_PAGED ? DORVIW_SD_DATA_DIRECT : 0;
    request.entry[0].data = (set ? pa | DORVIW_SD_DATA_SET : DORVIW_SD_DATA_CLEAR) | direct;
    return cqp->process_sd(dev, &request);
}
