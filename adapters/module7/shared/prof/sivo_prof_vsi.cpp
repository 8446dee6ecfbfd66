// Profiles of a VSI: attaching or detaching one moves the VSI to the group
// that has exactly its new set of profiles (reusing, splitting or removing
// groups as the sets change), and every change goes to the device as one
// package update at the end.
#include "sivo_osdep.h"
#include "sivo_prof.h"

namespace {

uint32_t MemberCount(const sivo_vsi_group &group)
{
    uint32_t n = 0;
    for (const sivo_vsi_member *m = group.first_vsi; m != nullptr && n <= SIVO_MAX_VSIGS; m = m->next_vsi) {
        n++;
    }
    return n;
}

uint32_t ProfileCount(const sivo_list_head *head)
{
    uint32_t n = 0;
    for (const sivo_list_head *link = head->next; link != head; link = link->next) {
        n++;
    }
    return n;
}

// A group profile record of the binding, its rows not allocated.
sivo_group_profile *NewUnplaced(sivo_hw *hw, const sivo_profile_binding &binding)
{
    auto *gp = static_cast<sivo_group_profile *>(sivo_malloc(hw, sizeof(sivo_group_profile)));
    if (gp != nullptr) {
        gp->profile_cookie = binding.id;
        gp->prof_id = binding.prof_id;
        gp->tcam_count = binding.ptg_cnt;
        for (uint32_t i = 0; i < binding.ptg_cnt; i++) {
            gp->tcam[i] = {SIVO_TCAM_INDEX_NONE, binding.ptg[i], binding.prof_id, false};
        }
    }
    return gp;
}

// A list holding one profile of the binding.
sivo_status SingleProfileList(sivo_hw *hw, const sivo_profile_binding &binding, sivo_list_head *lst)
{
    sivo_group_profile *gp = NewUnplaced(hw, binding);
    if (gp == nullptr) {
        return SIVO_ERR_NO_MEMORY;
    }
    sivo_list_add_tail(&gp->list, lst);
    return SIVO_SUCCESS;
}

sivo_status AttachToUngrouped(sivo_hw *hw, uint32_t blk, uint16_t vsi, const sivo_profile_binding &binding,
                              sivo_list_head *chg)
{
    sivo_list_head single;
    sivo_list_init_head(&single);
    sivo_status status = SingleProfileList(hw, binding, &single);
    uint16_t found = 0;
    if (status == SIVO_SUCCESS && sivo_find_group_with_profiles(hw, blk, &single, &found) == SIVO_SUCCESS) {
        status = sivo_move_vsi_logged(hw, blk, vsi, found, chg);
    } else if (status == SIVO_SUCCESS) {
        const uint16_t vsig = sivo_vsi_group_alloc(hw, blk);
        status = vsig == 0 ? SIVO_ERR_HW_TABLE : sivo_vsi_move_to_group(hw, blk, vsi, vsig);
        if (status == SIVO_SUCCESS) {
            status = sivo_add_profile_to_group(hw, blk, vsig, binding.id, chg);
        }
        if (status == SIVO_SUCCESS) {
            auto *c = static_cast<sivo_table_change *>(sivo_malloc(hw, sizeof(sivo_table_change)));
            if (c == nullptr) {
                status = SIVO_ERR_NO_MEMORY;
            } else {
                c->type = SIVO_CHG_VSIG_ADD;
                c->vsi = vsi;
                c->orig_vsig = 0;
                c->vsig = vsig;
                sivo_list_add_tail(&c->list_entry, chg);
            }
        }
    }
    sivo_free_link_first_records(hw, &single);
    return status;
}

sivo_status AttachToGrouped(sivo_hw *hw, uint32_t blk, uint16_t vsi, uint16_t vsig,
                            const sivo_profile_binding &binding, sivo_list_head *chg)
{
    if (sivo_group_has_profile(hw, blk, vsig, binding.id)) {
        return SIVO_ERR_ALREADY_EXISTS;
    }
    const uint16_t idx = vsig & SIVO_VSIG_IDX_M;
    if (idx >= SIVO_MAX_VSIGS || !hw->blk[blk].xlt2.vsig_tbl[idx].in_use) {
        return SIVO_ERR_DOES_NOT_EXIST;
    }
    const uint32_t members = MemberCount(hw->blk[blk].xlt2.vsig_tbl[idx]);
    sivo_list_head joined;
    sivo_list_init_head(&joined);
    sivo_status status = sivo_copy_group_profiles(hw, blk, vsig, &joined);
    if (status == SIVO_SUCCESS) {
        status = SingleProfileList(hw, binding, &joined);
    }
    uint16_t found = 0;
    if (status == SIVO_SUCCESS && sivo_find_group_with_profiles(hw, blk, &joined, &found) == SIVO_SUCCESS) {
        status = sivo_move_vsi_logged(hw, blk, vsi, found, chg);
        if (status == SIVO_SUCCESS && members == 1) {
            status = sivo_remove_vsi_group(hw, blk, vsig, chg);
        }
    } else if (status == SIVO_SUCCESS && members == 1) {
        status = sivo_add_profile_to_group(hw, blk, vsig, binding.id, chg);
        if (status == SIVO_SUCCESS) {
            status = sivo_reorder_group_tcams(hw, blk, vsig, chg);
        }
    } else if (status == SIVO_SUCCESS) {
        uint16_t made = 0;
        status = sivo_new_group_from_profiles(hw, blk, vsi, &joined, &made, chg);
        if (status == SIVO_SUCCESS) {
            status = sivo_reorder_group_tcams(hw, blk, made, chg);
        }
    }
    sivo_free_link_first_records(hw, &joined);
    return status;
}

sivo_status DetachLocked(sivo_hw *hw, uint32_t blk, uint16_t vsi, uint64_t id, sivo_list_head *chg)
{
    uint16_t vsig = 0;
    const uint16_t idx = sivo_vsi_group_of(hw, blk, vsi, &vsig) == SIVO_SUCCESS ? (vsig & SIVO_VSIG_IDX_M) : 0;
    if (idx == 0 || idx >= SIVO_MAX_VSIGS || !hw->blk[blk].xlt2.vsig_tbl[idx].in_use) {
        return SIVO_ERR_DOES_NOT_EXIST;
    }
    sivo_vsi_group &group = hw->blk[blk].xlt2.vsig_tbl[idx];
    if (MemberCount(group) == 1) {
        if (!sivo_group_has_profile(hw, blk, vsig, id)) {
            return SIVO_ERR_DOES_NOT_EXIST;
        }
        if (ProfileCount(&group.prop_lst) == 1) {
            return sivo_remove_vsi_group(hw, blk, vsig, chg);
        }
        const sivo_status status = sivo_remove_profile_from_group(hw, blk, vsig, id, chg);
        return status == SIVO_SUCCESS ? sivo_reorder_group_tcams(hw, blk, vsig, chg) : status;
    }
    sivo_list_head rest;
    sivo_list_init_head(&rest);
    sivo_status status = sivo_copy_group_profiles(hw, blk, vsig, &rest);
    bool dropped = false;
    for (sivo_list_head *link = rest.next; status == SIVO_SUCCESS && link != &rest; link = link->next) {
        if (reinterpret_cast<sivo_group_profile *>(link)->profile_cookie == id) {
            sivo_list_del(link);
            sivo_free(hw, link);
            dropped = true;
            break;
        }
    }
    uint16_t found = 0;
    if (status == SIVO_SUCCESS && !dropped) {
        status = SIVO_ERR_DOES_NOT_EXIST;
    } else if (status == SIVO_SUCCESS && sivo_list_empty(&rest)) {
        status = sivo_move_vsi_logged(hw, blk, vsi, SIVO_DEFAULT_VSIG, chg);
    } else if (status == SIVO_SUCCESS && sivo_find_group_with_profiles(hw, blk, &rest, &found) == SIVO_SUCCESS) {
        status = sivo_move_vsi_logged(hw, blk, vsi, found, chg);
    } else if (status == SIVO_SUCCESS) {
        uint16_t made = 0;
        status = sivo_new_group_from_profiles(hw, blk, vsi, &rest, &made, chg);
        if (status == SIVO_SUCCESS) {
            status = sivo_reorder_group_tcams(hw, blk, made, chg);
        }
    }
    sivo_free_link_first_records(hw, &rest);
    return status;
}

} // namespace

sivo_status sivo_add_profile_for_vsi(sivo_hw *hw, uint32_t blk, uint16_t vsi, uint64_t id)
{
    if (blk >= SIVO_BLK_COUNT || vsi >= SIVO_MAX_VSIGS) {
        return SIVO_ERR_PARAM;
    }
    sivo_list_head chg;
    sivo_list_init_head(&chg);
    sivo_pipe_block &b = hw->blk[blk];
    sivo_acquire_lock(&b.es.prof_map_lock);
    const sivo_profile_binding *binding = sivo_find_profile_binding(hw, blk, id);
    if (binding == nullptr) {
        sivo_release_lock(&b.es.prof_map_lock);
        return SIVO_ERR_DOES_NOT_EXIST;
    }
    sivo_status status = SIVO_SUCCESS;
    if (!b.es.written[binding->prof_id]) {
        auto *c = static_cast<sivo_table_change *>(sivo_malloc(hw, sizeof(sivo_table_change)));
        if (c == nullptr) {
            status = SIVO_ERR_NO_MEMORY;
        } else {
            c->type = SIVO_CHG_PTG_FV;
            c->add_prof = true;
            c->ptg = binding->ptg_cnt > 0 ? binding->ptg[0] : 0;
            c->prof_id = binding->prof_id;
            sivo_list_add_tail(&c->list_entry, &chg);
            b.es.written[binding->prof_id] = true;
        }
    }
    const sivo_profile_binding copy = *binding;
    sivo_release_lock(&b.es.prof_map_lock);

    uint16_t vsig = 0;
    if (status == SIVO_SUCCESS) {
        if (sivo_vsi_group_of(hw, blk, vsi, &vsig) != SIVO_SUCCESS || vsig == 0) {
            status = AttachToUngrouped(hw, blk, vsi, copy, &chg);
        } else {
            status = AttachToGrouped(hw, blk, vsi, vsig, copy, &chg);
        }
    }
    if (status == SIVO_SUCCESS) {
        status = sivo_write_table_changes(hw, blk, &chg);
    }
    sivo_free_link_first_records(hw, &chg);
    return status;
}

sivo_status sivo_remove_profile_for_vsi(sivo_hw *hw, uint32_t blk, uint16_t vsi, uint64_t id)
{
    if (blk >= SIVO_BLK_COUNT || vsi >= SIVO_MAX_VSIGS) {
        return SIVO_ERR_PARAM;
    }
    sivo_list_head chg;
    sivo_list_init_head(&chg);
    sivo_status status = DetachLocked(hw, blk, vsi, id, &chg);
    if (status == SIVO_SUCCESS) {
        status = sivo_write_table_changes(hw, blk, &chg);
    }
    sivo_free_link_first_records(hw, &chg);
    return status;
}

sivo_status sivo_add_profile_for_vsis(sivo_hw *hw, uint32_t blk, const uint16_t *vsis, uint8_t count, uint64_t id)
{
    sivo_status status = SIVO_SUCCESS;
    for (uint8_t i = 0; i < count && status == SIVO_SUCCESS; i++) {
        status = sivo_add_profile_for_vsi(hw, blk, vsis[i], id);
    }
    return status;
}

sivo_status sivo_remove_profile_for_vsis(sivo_hw *hw, uint32_t blk, const uint16_t *vsis, uint8_t count,
                                         uint64_t id)
{
    sivo_status status = SIVO_SUCCESS;
    for (uint8_t i = 0; i < count && status == SIVO_SUCCESS; i++) {
        status = sivo_remove_profile_for_vsi(hw, blk, vsis[i], id);
    }
    return status;
}

sivo_status sivo_assign_vsi_group(sivo_hw *hw, uint32_t blk, uint16_t vsi, uint16_t vsig)
{
    if (blk >= SIVO_BLK_COUNT || (vsig & SIVO_VSIG_IDX_M) == 0) {
        return SIVO_ERR_PARAM;
    }
    sivo_list_head chg;
    sivo_list_init_head(&chg);
    sivo_status status = sivo_move_vsi_logged(hw, blk, vsi, vsig, &chg);
    if (status == SIVO_SUCCESS) {
        status = sivo_write_table_changes(hw, blk, &chg);
    }
    sivo_free_link_first_records(hw, &chg);
    return status;
}
