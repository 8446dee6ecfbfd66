// HMC objects: creating and deleting a range of one type's objects, the
// segment descriptors (SDs) that back the range's FPM bytes, the page
// descriptors (PDs) of paged SDs, and programming the SDs through the CQP.
#include "dorviw.h"
#include "dorviw_hmc.h"
#include "dorviw_layout.h"
#include "dorviw_pble_i.h"
#include "dorviw_vchnl.h"
#include "kepmemoryaccess.h"

namespace {
constexpr uint64_t kSdBytes = 0x200000;
constexpr uint64_t kPageBytes = 4096;
constexpr uint32_t kPageAlignment = 4096;
constexpr uint32_t kPbleType = DORVIW_HMC_OBJECT_TYPES - 1;
constexpr uint8_t kFirstVfFunction = 16;
constexpr uint32_t kPdInvalidatePf = 1u << 15;
constexpr uint32_t kPdIndexShift = 16;
constexpr uint32_t kSdIndexMaskPf = 0x7FFF;
constexpr uint32_t kSdIndexMaskVf = 0xFFFF;
constexpr uint64_t kPdValid = 0x1;

struct Range {
    uint32_t firstSd, endSd, firstPage, endPage;
};

Range RangeOf(const hmc_info *info, uint32_t type, uint32_t start, uint32_t count)
{
    const dorviw_hmc_obj_info &obj = info->hmc_obj[type];
    const uint64_t first = obj.base + start * obj.size;
    const uint64_t last = first + count * obj.size - 1;
    return {static_cast<uint32_t>(first / kSdBytes), static_cast<uint32_t>(last / kSdBytes + 1),
            static_cast<uint32_t>(first / kPageBytes), static_cast<uint32_t>(last / kPageBytes + 1)};
}

void Invalidate(dorviw_hw *hw, const hmc_info *info, uint32_t sd, uint32_t pd, bool pf)
{
    if (pf) {
        dorviw_wr32(hw, DORVIW_REG_PD_INVALIDATE, (sd & kSdIndexMaskPf) | kPdInvalidatePf | pd << kPdIndexShift);
    } else {
        dorviw_wr32(hw, DORVIW_REG_VF_PD_INVALIDATE + 4u * info->hmc_fn_id, (sd & kSdIndexMaskVf) | pd << kPdIndexShift);
    }
}

void WriteSlot(dorviw_hmc_sd_entry *sd, uint32_t slot, uint64_t value)
{
    dorviw_put_qwords(static_cast<uint8_t *>(sd->pd_page.va) + 8 * slot, &value, 1);
}

dorviw_status CheckRange(const hmc_info *info, uint32_t type, uint32_t start, uint32_t count, const char *name,
                         bool deleting, dorviw_sc_dev *dev)
{
    const uint32_t c = info->hmc_obj[type].cnt;
    if (start >= c) {
        if (deleting) {
            dorviw_debug_print(dev, 0, "%s: error start_idx[%04d]  >= [type %04d].cnt[%04d]\n", name, start, type, c);
        }
        return DORVIW_ERR_INVALID_HMC_OBJ_INDEX;
    }
    if (start + count > c) {
        if (deleting) {
            dorviw_debug_print(dev, 0, "%s: error start_idx[%04d] + count %04d  >= [type %04d].cnt[%04d]\n", name,
                               start, count, type, c);
        } else {
            dorviw_debug_print(dev, 0, "%s: error type %u, start = %u, req cnt %u, cnt = %u\n", name, type, start,
                               count, c);
        }
        return DORVIW_ERR_INVALID_HMC_OBJ_COUNT;
    }
    return DORVIW_SUCCESS;
}

bool Usable(const dorviw_sc_dev *dev, const hmc_info *info, uint32_t type)
{
    return dorviw_dev_valid(dev) && info != nullptr && info->hmc_obj != nullptr && info->sd_entry != nullptr &&
           type < DORVIW_HMC_OBJECT_TYPES;
}
} // namespace

dorviw_status sd_add_entry(dorviw_hw *hw, hmc_info *info, uint32_t j, uint32_t type, uint64_t size)
{
    dorviw_hmc_sd_entry &sd = info->sd_entry[j];
    if (sd.valid == 0) {
        if (type == DORVIW_SD_TYPE_PAGED) {
            dorviw_status status = dorviw_allocate_dma_mem(hw, &sd.pd_page, kPageBytes, kPageAlignment);
            if (status != DORVIW_SUCCESS) {
                return status;
            }
            (void)KepKMemset(sd.pd_page.va, 0, kPageBytes);
            status = dorviw_allocate_virt_mem(hw, &sd.pd_entry_virt_mem,
                                              DORVIW_HMC_PD_PER_SD * sizeof(dorviw_hmc_pd_entry));
            if (status != DORVIW_SUCCESS) {
                (void)dorviw_free_dma_mem(hw, &sd.pd_page);
                return status;
            }
            sd.pd_entry = static_cast<dorviw_hmc_pd_entry *>(sd.pd_entry_virt_mem.va);
            for (uint32_t i = 0; i < DORVIW_HMC_PD_PER_SD; ++i) {
                sd.pd_entry[i] = {};
            }
            sd.pd_ref_cnt = 0;
        } else {
            const dorviw_status status =
                dorviw_allocate_dma_mem(hw, &sd.bp, static_cast<uint32_t>(size), kPageAlignment);
            if (status != DORVIW_SUCCESS) {
                return status;
            }
            sd.bp_sd_index = j;
        }
        sd.entry_type = type;
        ++info->valid_sd_cnt;
    }
    if (sd.entry_type == DORVIW_SD_TYPE_DIRECT) {
        ++sd.bp_ref_cnt;
    }
    return DORVIW_SUCCESS;
}

dorviw_status pd_add_entry(dorviw_hw *hw, hmc_info *info, uint32_t k, dorviw_dma_mem *page)
{
    const uint32_t j = k / DORVIW_HMC_PD_PER_SD;
    const uint32_t slot = k % DORVIW_HMC_PD_PER_SD;
    if (j >= info->sd_cnt) {
        return DORVIW_ERR_INVALID_PAGE_DESC_INDEX;
    }
    dorviw_hmc_sd_entry &sd = info->sd_entry[j];
    if (sd.entry_type == DORVIW_SD_TYPE_DIRECT) {
        return DORVIW_SUCCESS;
    }
    dorviw_hmc_pd_entry &pd = sd.pd_entry[slot];
    if (pd.valid == 0) {
        if (page != nullptr) {
            pd.bp = *page;
            pd.rsrc_pg = 1;
        } else {
            const dorviw_status status = dorviw_allocate_dma_mem(hw, &pd.bp, kPageBytes, kPageAlignment);
            if (status != DORVIW_SUCCESS) {
                return status;
            }
            pd.rsrc_pg = 0;
        }
        pd.page_index = k;
        pd.sd_index = j;
        WriteSlot(&sd, slot, pd.bp.pa | kPdValid);
        pd.valid = 1;
        ++sd.pd_ref_cnt;
        if (info->hmc_fn_id < kFirstVfFunction) {
            Invalidate(hw, info, j, slot, true);
        } else {
            Invalidate(hw, info, j, slot, false);
        }
    }
    ++pd.ref_cnt;
    return DORVIW_SUCCESS;
}

dorviw_status pd_remove_entry(dorviw_hw *hw, hmc_info *info, uint32_t k, bool pf)
{
    const uint32_t j = k / DORVIW_HMC_PD_PER_SD;
    const uint32_t slot = k % DORVIW_HMC_PD_PER_SD;
    if (j >= info->sd_cnt) {
        return DORVIW_ERR_INVALID_PAGE_DESC_INDEX;
    }
    dorviw_hmc_sd_entry &sd = info->sd_entry[j];
    if (sd.entry_type != DORVIW_SD_TYPE_PAGED) {
        return DORVIW_ERR_INVALID_SD_TYPE;
    }
    dorviw_hmc_pd_entry &pd = sd.pd_entry[slot];
    if (pd.ref_cnt > 0) {
        --pd.ref_cnt;
    }
    if (pd.ref_cnt != 0) {
        return DORVIW_SUCCESS;
    }
    pd.valid = 0;
    --sd.pd_ref_cnt;
    WriteSlot(&sd, slot, 0);
    Invalidate(hw, info, j, slot, pf);
    dorviw_status status = DORVIW_SUCCESS;
    if (pd.rsrc_pg == 0) {
        status = dorviw_free_dma_mem(hw, &pd.bp);
    }
    if (status != DORVIW_SUCCESS) {
        return status;
    }
    if (sd.pd_ref_cnt == 0) {
        status = dorviw_free_virt_mem(hw, &sd.pd_entry_virt_mem);
        sd.pd_entry = nullptr;
    }
    return status;
}

dorviw_status sd_prepare_remove_paged(hmc_info *info, uint32_t j)
{
    dorviw_hmc_sd_entry &sd = info->sd_entry[j];
    if (sd.pd_ref_cnt != 0) {
        return DORVIW_ERR_NOT_READY;
    }
    sd.valid = 0;
    --info->valid_sd_cnt;
    return DORVIW_SUCCESS;
}

dorviw_status sd_prepare_remove_direct(hmc_info *info, uint32_t j)
{
    dorviw_hmc_sd_entry &sd = info->sd_entry[j];
    if (sd.bp_ref_cnt > 0) {
        --sd.bp_ref_cnt;
    }
    if (sd.bp_ref_cnt != 0) {
        return DORVIW_ERR_NOT_READY;
    }
    sd.valid = 0;
    --info->valid_sd_cnt;
    return DORVIW_SUCCESS;
}

dorviw_status dorviw_hmc_sd_grp(dorviw_sc_dev *dev, hmc_info *info, uint32_t first, uint32_t count, bool set)
{
    if (!dorviw_dev_valid(dev) || dev->cqp == nullptr || dev->cqp->process_sd == nullptr) {
        return DORVIW_ERR_BAD_PTR;
    }
    dorviw_sd_request request = {};
    request.hmc_fn_id = info->hmc_fn_id;
    for (uint32_t j = first; j < first + count; ++j) {
        const dorviw_hmc_sd_entry &sd = info->sd_entry[j];
        const uint64_t direct = sd.entry_type == DORVIW_SD_TYPE_DIRECT ? DORVIW_SD_DATA_DIRECT : 0;
        if (set && sd.valid != 0) {
            const uint64_t pa = sd.entry_type == DORVIW_SD_TYPE_PAGED ? sd.pd_page.pa : sd.bp.pa;
            request.entry[request.cnt++] = {j | DORVIW_SD_CMD_WRITE, pa | DORVIW_SD_DATA_SET | direct};
        } else if (!set && sd.valid == 0) {
            request.entry[request.cnt++] = {j | DORVIW_SD_CMD_WRITE, DORVIW_SD_DATA_CLEAR | direct};
        }
        if (request.cnt == DORVIW_SD_REQUEST_ENTRIES) {
            const dorviw_status status = dev->cqp->process_sd(dev, &request);
            if (status != DORVIW_SUCCESS) {
                dorviw_debug_print(dev, 0, "dorviw_hmc_sd_grp: sd_programming failed\n");
                return status;
            }
            request.cnt = 0;
        }
    }
    if (request.cnt != 0) {
        const dorviw_status status = dev->cqp->process_sd(dev, &request);
        if (status != DORVIW_SUCCESS) {
            dorviw_debug_print(dev, 0, "dorviw_hmc_sd_grp: sd_programming failed\n");
            return status;
        }
    }
    return DORVIW_SUCCESS;
}

dorviw_status hmc_create_program_sds(dorviw_sc_dev *dev, dorviw_hmc_create_obj_info *req)
{
    const dorviw_status status =
        CheckRange(req->info, req->rsrc_type, req->start_idx, req->count, "dorviw_sc_create_hmc_obj", false, dev);
    if (status != DORVIW_SUCCESS || req->add_sd_cnt == 0) {
        return status;
    }
    return dorviw_hmc_sd_grp(dev, req->info, req->info->sd_indexes[0], req->add_sd_cnt, true);
}

dorviw_status Create_hmc_object(dorviw_sc_dev *dev, dorviw_hmc_create_obj_info *req)
{
    if (req == nullptr || !Usable(dev, req->info, req->rsrc_type)) {
        return DORVIW_ERR_BAD_PTR;
    }
    hmc_info *info = req->info;
    dorviw_status status =
        CheckRange(info, req->rsrc_type, req->start_idx, req->count, "dorviw_sc_create_hmc_obj", false, dev);
    if (status != DORVIW_SUCCESS) {
        return status;
    }
    if (dev->is_pf == 0) {
        // A VF asks its PF to add the objects.
        return dorviw_vchnl_vf_add_hmc_objs(dev, req->rsrc_type, 0, req->count);
    }
    req->add_sd_cnt = 0;
    const Range r = RangeOf(info, req->rsrc_type, req->start_idx, req->count);
    if (r.endSd > info->sd_cnt) {
        return DORVIW_ERR_INVALID_SD_INDEX;
    }
    const bool own = info == dev->hmc_info_ptr;
    for (uint32_t j = r.firstSd; j < r.endSd; ++j) {
        const bool wasValid = info->sd_entry[j].valid != 0;
        status = sd_add_entry(dev->hw, info, j, req->entry_type, kSdBytes);
        if (status != DORVIW_SUCCESS) {
            // The SDs this call added go again, newest first.
            for (uint32_t n = req->add_sd_cnt; n > 0; --n) {
                const uint32_t sd = info->sd_indexes[n - 1];
                const uint32_t kind = info->sd_entry[sd].entry_type;
                if (kind == DORVIW_SD_TYPE_PAGED) {
                    (void)sd_prepare_remove_paged(info, sd);
                } else if (kind == DORVIW_SD_TYPE_DIRECT) {
                    (void)sd_prepare_remove_direct(info, sd);
                } else {
                    return DORVIW_ERR_INVALID_SD_TYPE;
                }
            }
            return status;
        }
        if (info->sd_entry[j].entry_type == DORVIW_SD_TYPE_PAGED && own && req->rsrc_type != kPbleType) {
            const uint32_t from = r.firstPage > j * DORVIW_HMC_PD_PER_SD ? r.firstPage : j * DORVIW_HMC_PD_PER_SD;
            const uint32_t to = r.endPage < (j + 1) * DORVIW_HMC_PD_PER_SD ? r.endPage : (j + 1) * DORVIW_HMC_PD_PER_SD;
            for (uint32_t k = from; k < to; ++k) {
                if (pd_add_entry(dev->hw, info, k, nullptr) != DORVIW_SUCCESS) {
                    // The pages this SD took so far go again; the create goes on.
                    for (uint32_t back = from; back < k; ++back) {
                        (void)pd_remove_entry(dev->hw, info, back, req->is_pf);
                    }
                    break;
                }
            }
        }
        if (!wasValid) {
            info->sd_indexes[req->add_sd_cnt++] = j;
            info->sd_entry[j].valid = 1;
        }
    }
    return hmc_create_program_sds(dev, req);
}

dorviw_status dorviw_finish_del_sd_reg(dorviw_sc_dev *dev, dorviw_hmc_del_obj_info *req)
{
    hmc_info *info = req->info;
    dorviw_status status = DORVIW_SUCCESS;
    if (req->is_pf && req->del_sd_cnt != 0) {
        status = dorviw_hmc_sd_grp(dev, info, info->sd_indexes[0], req->del_sd_cnt, false);
        if (status != DORVIW_SUCCESS) {
            dorviw_debug_print(dev, 0, "%s: error cqp sd sd_grp\n", "dorviw_finish_del_sd_reg");
        }
    }
    for (uint32_t n = 0; n < req->del_sd_cnt; ++n) {
        dorviw_hmc_sd_entry &sd = info->sd_entry[info->sd_indexes[n]];
        status = dorviw_free_dma_mem(dev->hw, sd.entry_type == DORVIW_SD_TYPE_PAGED ? &sd.pd_page : &sd.bp);
        if (status == DORVIW_SUCCESS && sd.pd_entry_virt_mem.va != nullptr) {
            // A paged SD whose pages were never added (the PBLE type) still holds its PD entries.
            status = dorviw_free_virt_mem(dev->hw, &sd.pd_entry_virt_mem);
            sd.pd_entry = nullptr;
        }
        if (status != DORVIW_SUCCESS) {
            dorviw_debug_print(dev, 0, "%s: error cqp sd mem\n", "dorviw_finish_del_sd_reg");
        }
    }
    return status;
}

dorviw_status delete_hmc_object(dorviw_sc_dev *dev, dorviw_hmc_del_obj_info *req)
{
    if (req == nullptr || !Usable(dev, req->info, req->rsrc_type)) {
        return DORVIW_ERR_BAD_PTR;
    }
    hmc_info *info = req->info;
    dorviw_status status =
        CheckRange(info, req->rsrc_type, req->start_idx, req->count, "dorviw_sc_del_hmc_obj", true, dev);
    if (status != DORVIW_SUCCESS) {
        return status;
    }
    if (dev->is_pf == 0) {
        // A VF asks its PF to delete the objects; its own PBLE pages go below.
        status = dorviw_vchnl_vf_del_hmc_obj(dev, req->rsrc_type, 0, req->count);
        if (req->rsrc_type != kDorviwPbleType) {
            return status;
        }
    }
    const Range r = RangeOf(info, req->rsrc_type, req->start_idx, req->count);
    for (uint32_t k = r.firstPage; k < r.endPage; ++k) {
        const uint32_t j = k / DORVIW_HMC_PD_PER_SD;
        if (j >= info->sd_cnt) {
            break;
        }
        dorviw_hmc_sd_entry &sd = info->sd_entry[j];
        if (sd.entry_type == DORVIW_SD_TYPE_PAGED && sd.pd_entry != nullptr &&
            sd.pd_entry[k % DORVIW_HMC_PD_PER_SD].valid != 0) {
            status = pd_remove_entry(dev->hw, info, k, req->is_pf);
            if (status != DORVIW_SUCCESS) {
                dorviw_debug_print(dev, 0, "%s: error\n", "dorviw_sc_del_hmc_obj");
                return status;
            }
        }
    }
    if (r.endSd > info->sd_cnt) {
        dorviw_debug_print(dev, 0, "%s: error invalid sd_idx\n", "dorviw_sc_del_hmc_obj");
        return DORVIW_ERR_INVALID_SD_INDEX;
    }
    req->del_sd_cnt = 0;
    for (uint32_t j = r.firstSd; j < r.endSd; ++j) {
        dorviw_hmc_sd_entry &sd = info->sd_entry[j];
        if (sd.valid == 0) {
            continue;
        }
        status = sd.entry_type == DORVIW_SD_TYPE_PAGED ? sd_prepare_remove_paged(info, j)
                                                        : sd_prepare_remove_direct(info, j);
        if (status == DORVIW_SUCCESS) {
            info->sd_indexes[req->del_sd_cnt++] = j;
        }
    }
    return dorviw_finish_del_sd_reg(dev, req);
}

dorviw_status dorviw_sc_create_hmc_obj(dorviw_sc_dev *dev, dorviw_hmc_create_obj_info *info)
{
    return Create_hmc_object(dev, info);
}

dorviw_status dorviw_sc_del_hmc_obj(dorviw_sc_dev *dev, dorviw_hmc_del_obj_info *info)
{
    return delete_hmc_object(dev, info);
}
