// Profiles bound on a pipeline block: a field vector shared by every
// profile with the same words, its hardware profile ID from the firmware
// and counted by reference, and the packet-type groups the profile covers.
#include <cstring>

#include "sivo_osdep.h"
#include "sivo_prof.h"
#include "sivo_sendpolicy.h"

namespace {

constexpr uint32_t kPtypeCount = 1024;

// The profile ID of a field vector equal to the words, among the first
// IDs (the field-vector count taken as 8 bits): true when one matches.
bool FindVector(const sivo_fv_table &es, const sivo_fv_word *words, uint8_t *prof_id)
{
    const uint8_t count = static_cast<uint8_t>(es.count);
    for (uint32_t p = 0; p < count; p++) {
        const sivo_fv_word *fv = es.t + static_cast<size_t>(p) * es.fvw;
        bool same = true;
        for (uint32_t w = 0; w < es.fvw && same; w++) {
            same = fv[w].prot_id == words[w].prot_id && fv[w].off == words[w].off;
        }
        if (same) {
            *prof_id = static_cast<uint8_t>(p);
            return true;
        }
    }
    return false;
}

sivo_status RemoveLocked(sivo_hw *hw, uint32_t blk, uint64_t id)
{
    sivo_profile_binding *binding = sivo_find_profile_binding(hw, blk, id);
    if (binding == nullptr) {
        return SIVO_ERR_DOES_NOT_EXIST;
    }
    sivo_list_head chg;
    sivo_list_init_head(&chg);
    sivo_status status = SIVO_SUCCESS;
    sivo_xlt2 &xlt2 = hw->blk[blk].xlt2;
    for (uint16_t idx = 1; idx < SIVO_MAX_VSIGS && status == SIVO_SUCCESS; idx++) {
        if (!xlt2.vsig_tbl[idx].in_use) {
            continue;
        }
        const uint16_t vsig = static_cast<uint16_t>(idx | (static_cast<uint32_t>(hw->pf_id) << SIVO_VSIG_PF_SHIFT));
        if (sivo_group_has_profile(hw, blk, vsig, id)) {
            status = sivo_remove_profile_from_group(hw, blk, vsig, id, &chg);
        }
    }
    if (status == SIVO_SUCCESS) {
        status = sivo_write_table_changes(hw, blk, &chg);
    }
    if (status == SIVO_SUCCESS) {
        sivo_fv_table &es = hw->blk[blk].es;
        const uint8_t prof = binding->prof_id;
        if (es.ref_count[prof] > 0) {
            es.ref_count[prof]--;
        }
        if (es.ref_count[prof] == 0) {
            std::memset(es.t + static_cast<size_t>(prof) * es.fvw, 0, sizeof(sivo_fv_word) * es.fvw);
            es.written[prof] = false;
            uint16_t prof_type = 0;
            uint16_t tcam_type = 0;
            (void)sivo_prof_resource_types(blk, &prof_type, &tcam_type);
            uint16_t res = prof;
            status = sivo_free_hw_res(hw, prof_type, 1, &res);
        }
        sivo_list_del(&binding->list);
        sivo_free(hw, binding);
    }
    sivo_free_link_first_records(hw, &chg);
    return status;
}

} // namespace

sivo_profile_binding *sivo_find_profile_binding(sivo_hw *hw, uint32_t blk, uint64_t id)
{
    sivo_list_head *head = &hw->blk[blk].es.prof_map;
    if (head->next == nullptr) {
        return nullptr;
    }
    for (sivo_list_head *link = head->next; link != head; link = link->next) {
        auto *binding = reinterpret_cast<sivo_profile_binding *>(link);
        if (binding->id == id) {
            return binding;
        }
    }
    return nullptr;
}

sivo_status sivo_add_profile(sivo_hw *hw, uint32_t blk, uint64_t id, const uint8_t *ptypes, const sivo_fv_word *es)
{
    uint16_t prof_type = 0;
    uint16_t tcam_type = 0;
    if (blk >= SIVO_BLK_COUNT || ptypes == nullptr || !sivo_prof_resource_types(blk, &prof_type, &tcam_type)) {
        return SIVO_ERR_PARAM;
    }
    sivo_pipe_block &b = hw->blk[blk];
    sivo_acquire_lock(&b.es.prof_map_lock);
    uint8_t prof = 0;
    sivo_status status = SIVO_SUCCESS;
    if (es == nullptr || !FindVector(b.es, es, &prof)) {
        uint16_t res = 0;
        status = sivo_alloc_hw_res(hw, prof_type, 1, false, &res);
        if (status == SIVO_SUCCESS && res >= b.es.count) {
            (void)sivo_free_hw_res(hw, prof_type, 1, &res);
            status = SIVO_ERR_OUT_OF_RANGE; // an ID the table has no vector for
        }
        if (status == SIVO_SUCCESS) {
            prof = static_cast<uint8_t>(res);
            sivo_fv_word *fv = b.es.t + static_cast<size_t>(prof) * b.es.fvw;
            if (es != nullptr) {
                std::memcpy(fv, es, sizeof(sivo_fv_word) * b.es.fvw);
            } else {
                std::memset(fv, 0, sizeof(sivo_fv_word) * b.es.fvw);
                b.es.written[prof] = false;
            }
        }
    }
    if (status == SIVO_SUCCESS) {
        b.es.ref_count[prof]++;
        auto *binding = static_cast<sivo_profile_binding *>(sivo_malloc(hw, sizeof(sivo_profile_binding)));
        if (binding == nullptr) {
            status = SIVO_ERR_NO_MEMORY;
        } else {
            binding->id = id;
            binding->context = nullptr;
            binding->prof_id = prof;
            bool taken[SIVO_MAX_PTGS] = {};
            for (uint32_t p = 0; p < kPtypeCount && p < b.xlt1.count && binding->ptg_cnt < SIVO_MAX_PTG_PER_PROFILE;
                 p++) {
                if ((ptypes[p / 8] & (1u << (p % 8))) == 0) {
                    continue;
                }
                const uint8_t ptg = b.xlt1.ptypes[p].ptg;
                if (!taken[ptg]) {
                    taken[ptg] = true;
                    binding->ptg[binding->ptg_cnt++] = ptg;
                }
            }
            sivo_list_add_tail(&binding->list, &b.es.prof_map);
        }
    }
    sivo_release_lock(&b.es.prof_map_lock);
    return status;
}

sivo_status sivo_remove_profile(sivo_hw *hw, uint32_t blk, uint64_t id)
{
    if (blk >= SIVO_BLK_COUNT) {
        return SIVO_ERR_PARAM;
    }
    sivo_acquire_lock(&hw->blk[blk].es.prof_map_lock);
    const sivo_status status = RemoveLocked(hw, blk, id);
    sivo_release_lock(&hw->blk[blk].es.prof_map_lock);
    return status;
}

sivo_status sivo_set_profile_context(sivo_hw *hw, uint32_t blk, uint64_t id, void *context)
{
    sivo_profile_binding *binding = sivo_find_profile_binding(hw, blk, id);
    if (binding == nullptr) {
        return SIVO_ERR_DOES_NOT_EXIST;
    }
    binding->context = context;
    return SIVO_SUCCESS;
}

sivo_status sivo_get_profile_context(sivo_hw *hw, uint32_t blk, uint64_t id, void **context)
{
    const sivo_profile_binding *binding = sivo_find_profile_binding(hw, blk, id);
    if (binding == nullptr) {
        return SIVO_ERR_DOES_NOT_EXIST;
    }
    *context = binding->context;
    return SIVO_SUCCESS;
}

sivo_status sivo_get_profile_hw_id(sivo_hw *hw, uint32_t blk, uint64_t id, uint8_t *prof_id)
{
    const sivo_profile_binding *binding = sivo_find_profile_binding(hw, blk, id);
    if (binding == nullptr) {
        return SIVO_ERR_DOES_NOT_EXIST;
    }
    *prof_id = binding->prof_id;
    return SIVO_SUCCESS;
}
