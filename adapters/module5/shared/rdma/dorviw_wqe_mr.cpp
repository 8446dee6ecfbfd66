// Builders of the memory-registration table's elements: STag and window
// allocation, non-shared and shared regions, deallocation and lookup.
#include "dorviw.h"
#include "dorviw_cq_wqe.h"
#include "dorviw_layout.h"

namespace {
constexpr uint32_t kPbleType = DORVIW_HMC_OBJECT_TYPES - 1;
constexpr uint8_t kAddressVirtual = 1;
constexpr uint8_t kRemoteAccessBits = 0x0C; // access-field bits 2 and 3
constexpr uint64_t kLowTwelveBits = 0xFFF;

dorviw_sc_cqp *Cqp(dorviw_sc_dev *dev) { return dorviw_dev_valid(dev) ? dev->cqp : nullptr; }

dorviw_status Submit(dorviw_sc_dev *dev, uint64_t *q, uint8_t op, uint64_t scratch, const char *label, bool post)
{
    if (Cqp(dev) == nullptr) {
        return DORVIW_ERR_BAD_PTR;
    }
    dorviw_set(q, DORVIW_WQE_OPCODE, op);
    return dorviw_wqe_submit(dev->cqp, scratch, q, label, post);
}
} // namespace

dorviw_status alloc_stag(dorviw_sc_dev *dev, dorviw_allocate_stag_info *info, uint64_t scratch, bool post)
{
    if (info == nullptr) {
        return DORVIW_ERR_BAD_PTR;
    }
    uint64_t q[DORVIW_WQE_QWORDS] = {};
    dorviw_set(q, DORVIW_WQE_PD_ID, info->pd_id);
    dorviw_set(q, DORVIW_WQE_MR_LENGTH, info->total_len);
    dorviw_set(q, DORVIW_WQE_STAG_INDEX, info->stag_idx);
    dorviw_set(q, DORVIW_WQE_FIELD6, info->hmc_fcn_index);
    dorviw_set(q, DORVIW_WQE_PBL_FIELD, info->chunk_size);
    dorviw_set(q, DORVIW_WQE_BIT46, info->page_size);
    dorviw_set(q, DORVIW_WQE_ACCESS, info->access_rights);
    dorviw_set(q, DORVIW_WQE_BIT53, info->remote_access);
    dorviw_set(q, DORVIW_WQE_BIT60, info->use_hmc_fcn_index);
    dorviw_set(q, DORVIW_WQE_BIT61, info->use_pf_rid);
    dorviw_set(q, DORVIW_WQE_BIT43, 1);
    return Submit(dev, q, DORVIW_OP_ALLOC_STAG, scratch, "ALLOC_STAG WQE", post);
}

dorviw_status mr_reg_non_shared(dorviw_sc_dev *dev, dorviw_reg_ns_stag_info *info, uint64_t scratch, bool post)
{
    if (info == nullptr || !dorviw_dev_valid(dev)) {
        return DORVIW_ERR_BAD_PTR;
    }
    if (info->chunk_size != 0 && dev->hmc_info_ptr != nullptr && dev->hmc_info_ptr->hmc_obj != nullptr &&
        info->first_pm_pbl_index >= dev->hmc_info_ptr->hmc_obj[kPbleType].cnt) {
        return DORVIW_ERR_INVALID_PBLE_INDEX;
    }
    uint64_t q[DORVIW_WQE_QWORDS] = {};
    dorviw_set(q, DORVIW_WQE_Q0, info->addr_type == kAddressVirtual ? info->va : info->fbo);
    dorviw_set(q, DORVIW_WQE_PD_ID, info->pd_id);
    dorviw_set(q, DORVIW_WQE_MR_LENGTH, info->total_len);
    dorviw_set(q, DORVIW_WQE_STAG_INDEX, info->stag_idx);
    dorviw_set(q, DORVIW_WQE_STAG_KEY, info->stag_key);
    if (info->chunk_size == 0) {
        dorviw_set(q, DORVIW_WQE_Q4, info->reg_addr_pa);
    } else {
        dorviw_set(q, DORVIW_WQE_Q6, info->first_pm_pbl_index);
    }
    dorviw_set(q, DORVIW_WQE_FIELD6, info->hmc_fcn_index);
    dorviw_set(q, DORVIW_WQE_PBL_FIELD, info->chunk_size);
    dorviw_set(q, DORVIW_WQE_BIT46, info->page_size & 1u);
    dorviw_set(q, DORVIW_WQE_ACCESS, info->access_rights);
    dorviw_set(q, DORVIW_WQE_BIT53, (info->access_rights & kRemoteAccessBits) != 0 ? 1 : 0);
    dorviw_set(q, DORVIW_WQE_BIT59, info->addr_type == kAddressVirtual ? 1 : 0);
    dorviw_set(q, DORVIW_WQE_BIT60, info->use_hmc_fcn_index);
    dorviw_set(q, DORVIW_WQE_BIT61, info->use_pf_rid);
    dorviw_set(q, DORVIW_WQE_BIT43, 1);
    return Submit(dev, q, DORVIW_OP_REG_MR, scratch, "MR_REG_NS WQE", post);
}

dorviw_status mr_reg_share_region(dorviw_sc_dev *dev, dorviw_register_shared_stag *info, uint64_t scratch,
                                  bool post)
{
    if (info == nullptr) {
        return DORVIW_ERR_BAD_PTR;
    }
    uint64_t q[DORVIW_WQE_QWORDS] = {};
    dorviw_set(q, DORVIW_WQE_Q0, info->addr_type == kAddressVirtual ? info->va : info->va & kLowTwelveBits);
    dorviw_set(q, DORVIW_WQE_PD_ID, info->pd_id);
    dorviw_set(q, DORVIW_WQE_STAG_INDEX, info->new_stag_idx);
    dorviw_set(q, DORVIW_WQE_STAG_KEY, info->new_stag_key);
    dorviw_set(q, DORVIW_WQE_PARENT_STAG, info->parent_stag_idx);
    dorviw_set(q, DORVIW_WQE_ACCESS, info->access_rights);
    dorviw_set(q, DORVIW_WQE_BIT53, (info->access_rights & kRemoteAccessBits) != 0 ? 1 : 0);
    dorviw_set(q, DORVIW_WQE_BIT59, info->addr_type == kAddressVirtual ? 1 : 0);
    dorviw_set(q, DORVIW_WQE_BIT43, 1);
    return Submit(dev, q, DORVIW_OP_REG_SMR, scratch, "MR_REG_SHARED WQE", post);
}

dorviw_status dealloc_stag(dorviw_sc_dev *dev, dorviw_dealloc_stag_info *info, uint64_t scratch, bool post)
{
    if (info == nullptr) {
        return DORVIW_ERR_BAD_PTR;
    }
    uint64_t q[DORVIW_WQE_QWORDS] = {};
    dorviw_set(q, DORVIW_WQE_PD_ID, info->pd_id);
    dorviw_set(q, DORVIW_WQE_STAG_INDEX, info->stag_idx);
    dorviw_set(q, DORVIW_WQE_BIT43, info->mr);
    return Submit(dev, q, DORVIW_OP_DEALLOC_STAG, scratch, "DEALLOC_STAG WQE", post);
}

dorviw_status stag_lookup(dorviw_sc_dev *dev, uint32_t stag_idx, uint64_t scratch, bool post)
{
    uint64_t q[DORVIW_WQE_QWORDS] = {};
    dorviw_set(q, DORVIW_WQE_STAG_INDEX, stag_idx);
    return Submit(dev, q, DORVIW_OP_QUERY_STAG, scratch, "QUERY_STAG WQE", post);
}

dorviw_status window_alloc(dorviw_sc_dev *dev, uint32_t stag_idx, uint16_t pd_id, uint64_t scratch, bool post)
{
    uint64_t q[DORVIW_WQE_QWORDS] = {};
    dorviw_set(q, DORVIW_WQE_PD_ID, pd_id);
    dorviw_set(q, DORVIW_WQE_STAG_INDEX, stag_idx);
    return Submit(dev, q, DORVIW_OP_ALLOC_STAG, scratch, "MW_ALLOC WQE", post);
}
