// The profile lists of VSI groups: which group has which profiles, the
// profile attached to a group with one TCAM row per packet-type group, a
// new group made from a list of profiles, and a profile or a whole group
// removed, every hardware change recorded in the caller's change list.
#include <cstring>

#include "sivo_osdep.h"
#include "sivo_prof.h"

namespace {

sivo_list_head *ProfilesOf(sivo_hw *hw, uint32_t blk, uint16_t vsig)
{
    return &hw->blk[blk].xlt2.vsig_tbl[vsig & SIVO_VSIG_IDX_M].prop_lst;
}

bool GroupIndexOk(uint16_t vsig) { return (vsig & SIVO_VSIG_IDX_M) < SIVO_MAX_VSIGS; }

sivo_group_profile *FindGroupProfile(sivo_list_head *head, uint64_t id)
{
    for (sivo_list_head *link = head->next; link != head; link = link->next) {
        auto *gp = reinterpret_cast<sivo_group_profile *>(link);
        if (gp->profile_cookie == id) {
            return gp;
        }
    }
    return nullptr;
}

uint32_t Length(const sivo_list_head *head)
{
    uint32_t n = 0;
    for (const sivo_list_head *link = head->next; link != head; link = link->next) {
        n++;
    }
    return n;
}

// Releases every TCAM row of a group profile in use: -19 when one cannot be.
sivo_status ReleaseRows(sivo_hw *hw, uint32_t blk, sivo_group_profile *gp)
{
    for (uint32_t i = 0; i < gp->tcam_count && i < SIVO_MAX_PTG_PER_PROFILE; i++) {
        if (gp->tcam[i].in_use) {
            gp->tcam[i].in_use = false;
            if (sivo_tcam_release(hw, blk, gp->tcam[i].tcam_idx) != SIVO_SUCCESS) {
                return SIVO_ERR_HW_TABLE;
            }
        }
    }
    return SIVO_SUCCESS;
}

} // namespace

void sivo_free_link_first_records(sivo_hw *hw, sivo_list_head *lst)
{
    while (lst->next != nullptr && !sivo_list_empty(lst)) {
        sivo_list_head *link = lst->next;
        sivo_list_del(link);
        sivo_free(hw, link);
    }
}

sivo_status sivo_move_vsi_logged(sivo_hw *hw, uint32_t blk, uint16_t vsi, uint16_t vsig, sivo_list_head *chg)
{
    uint16_t orig = 0;
    sivo_status status = sivo_vsi_group_of(hw, blk, vsi, &orig);
    if (status != SIVO_SUCCESS) {
        return status;
    }
    auto *c = static_cast<sivo_table_change *>(sivo_malloc(hw, sizeof(sivo_table_change)));
    if (c == nullptr) {
        return SIVO_ERR_NO_MEMORY;
    }
    status = sivo_vsi_move_to_group(hw, blk, vsi, vsig);
    if (status != SIVO_SUCCESS) {
        sivo_free(hw, c);
        return status;
    }
    c->type = SIVO_CHG_VSI_MOVE;
    c->vsi = vsi;
    c->orig_vsig = orig;
    c->vsig = vsig;
    sivo_list_add_tail(&c->list_entry, chg);
    return SIVO_SUCCESS;
}

bool sivo_group_has_profile(sivo_hw *hw, uint32_t blk, uint16_t vsig, uint64_t id)
{
    if (GroupIndexOk(vsig) && FindGroupProfile(ProfilesOf(hw, blk, vsig), id) != nullptr) {
        return true;
    }
    sivo_debug_print(hw, SIVO_DBG_ALL, "Characteristic list for VSI group %d not found.\n", vsig);
    return false;
}

sivo_status sivo_copy_group_profiles(sivo_hw *hw, uint32_t blk, uint16_t vsig, sivo_list_head *lst)
{
    if (!GroupIndexOk(vsig)) {
        return SIVO_ERR_PARAM;
    }
    sivo_list_head *head = ProfilesOf(hw, blk, vsig);
    for (sivo_list_head *link = head->next; link != head; link = link->next) {
        auto *copy = static_cast<sivo_group_profile *>(sivo_malloc(hw, sizeof(sivo_group_profile)));
        if (copy == nullptr) {
            sivo_free_link_first_records(hw, lst);
            return SIVO_ERR_NO_MEMORY;
        }
        std::memcpy(copy, link, sizeof(sivo_group_profile));
        sivo_list_add_tail(&copy->list, lst);
    }
    return SIVO_SUCCESS;
}

sivo_status sivo_find_group_with_profiles(sivo_hw *hw, uint32_t blk, sivo_list_head *lst, uint16_t *vsig)
{
    const uint32_t wanted = Length(lst);
    const sivo_xlt2 &xlt2 = hw->blk[blk].xlt2;
    for (uint16_t idx = 0; wanted != 0 && idx < SIVO_MAX_VSIGS; idx++) {
        const sivo_vsi_group &group = xlt2.vsig_tbl[idx];
        if (!group.in_use || Length(&group.prop_lst) != wanted) {
            continue;
        }
        const sivo_list_head *a = group.prop_lst.next;
        const sivo_list_head *b = lst->next;
        bool same = true;
        for (; a != &group.prop_lst && b != lst; a = a->next, b = b->next) {
            if (reinterpret_cast<const sivo_group_profile *>(a)->profile_cookie !=
                reinterpret_cast<const sivo_group_profile *>(b)->profile_cookie) {
                same = false;
                break;
            }
        }
        if (same) {
            *vsig = static_cast<uint16_t>(idx | (static_cast<uint32_t>(hw->pf_id) << SIVO_VSIG_PF_SHIFT));
            return SIVO_SUCCESS;
        }
    }
    return SIVO_ERR_DOES_NOT_EXIST;
}

sivo_status sivo_add_profile_to_group(sivo_hw *hw, uint32_t blk, uint16_t vsig, uint64_t id, sivo_list_head *chg)
{
    if (!GroupIndexOk(vsig)) {
        return SIVO_ERR_PARAM;
    }
    if (FindGroupProfile(ProfilesOf(hw, blk, vsig), id) != nullptr) {
        return SIVO_ERR_ALREADY_EXISTS;
    }
    auto *gp = static_cast<sivo_group_profile *>(sivo_malloc(hw, sizeof(sivo_group_profile)));
    if (gp == nullptr) {
        return SIVO_ERR_NO_MEMORY;
    }
    sivo_pipe_block &b = hw->blk[blk];
    sivo_acquire_lock(&b.es.prof_map_lock);
    const sivo_profile_binding *binding = sivo_find_profile_binding(hw, blk, id);
    if (binding == nullptr) {
        sivo_release_lock(&b.es.prof_map_lock);
        sivo_free(hw, gp);
        return SIVO_ERR_DOES_NOT_EXIST;
    }
    gp->profile_cookie = id;
    gp->prof_id = binding->prof_id;
    gp->tcam_count = binding->ptg_cnt;
    sivo_status status = SIVO_SUCCESS;
    for (uint32_t i = 0; i < binding->ptg_cnt && status == SIVO_SUCCESS; i++) {
        auto *c = static_cast<sivo_table_change *>(sivo_malloc(hw, sizeof(sivo_table_change)));
        if (c == nullptr) {
            status = SIVO_ERR_NO_MEMORY;
            break;
        }
        uint16_t idx = 0;
        status = sivo_tcam_index_alloc(hw, blk, &idx);
        if (status == SIVO_SUCCESS) {
            gp->tcam[i] = {idx, binding->ptg[i], binding->prof_id, true};
            c->type = SIVO_CHG_TCAM;
            c->add_tcam_idx = true;
            c->prof_id = binding->prof_id;
            c->ptg = binding->ptg[i];
            c->vsig = vsig;
            c->tcam_idx = idx;
            const uint8_t ones[SIVO_TCAM_KEY_VAL_SZ] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
            const uint8_t dc[SIVO_TCAM_KEY_VAL_SZ] = {0xFF, 0xFF, 0x00, 0x00, 0x00};
            const uint8_t nm[SIVO_TCAM_KEY_VAL_SZ] = {};
            status = sivo_tcam_write_row(hw, blk, idx, binding->prof_id, binding->ptg[i], vsig, ones, dc, nm);
        }
        if (status != SIVO_SUCCESS) {
            sivo_free(hw, c);
            break;
        }
        sivo_list_add_tail(&c->list_entry, chg);
    }
    sivo_release_lock(&b.es.prof_map_lock);
    if (status != SIVO_SUCCESS) {
        sivo_free(hw, gp);
        return status;
    }
    sivo_list_add_tail(&gp->list, ProfilesOf(hw, blk, vsig));
    return SIVO_SUCCESS;
}

sivo_status sivo_new_group_from_profiles(sivo_hw *hw, uint32_t blk, uint16_t vsi, sivo_list_head *lst,
                                         uint16_t *new_vsig, sivo_list_head *chg)
{
    const uint16_t vsig = sivo_vsi_group_alloc(hw, blk);
    if (vsig == 0) {
        return SIVO_ERR_HW_TABLE;
    }
    sivo_status status = sivo_move_vsi_logged(hw, blk, vsi, vsig, chg);
    for (sivo_list_head *link = lst->next; status == SIVO_SUCCESS && link != lst; link = link->next) {
        status = sivo_add_profile_to_group(hw, blk, vsig, reinterpret_cast<sivo_group_profile *>(link)->profile_cookie,
                                           chg);
    }
    if (status == SIVO_SUCCESS) {
        *new_vsig = vsig;
    }
    return status;
}

sivo_status sivo_remove_profile_from_group(sivo_hw *hw, uint32_t blk, uint16_t vsig, uint64_t id, sivo_list_head *chg)
{
    if (!GroupIndexOk(vsig)) {
        return SIVO_ERR_PARAM;
    }
    sivo_list_head *head = ProfilesOf(hw, blk, vsig);
    sivo_group_profile *gp = FindGroupProfile(head, id);
    if (gp == nullptr) {
        return SIVO_ERR_DOES_NOT_EXIST;
    }
    if (Length(head) == 1) {
        return sivo_remove_vsi_group(hw, blk, vsig, chg);
    }
    const sivo_status status = ReleaseRows(hw, blk, gp);
    if (status != SIVO_SUCCESS) {
        return status;
    }
    sivo_list_del(&gp->list);
    sivo_free(hw, gp);
    return SIVO_SUCCESS;
}

sivo_status sivo_remove_vsi_group(sivo_hw *hw, uint32_t blk, uint16_t vsig, sivo_list_head *chg)
{
    if (!GroupIndexOk(vsig)) {
        return SIVO_ERR_PARAM;
    }
    sivo_list_head *head = ProfilesOf(hw, blk, vsig);
    while (!sivo_list_empty(head)) {
        auto *gp = reinterpret_cast<sivo_group_profile *>(head->next);
        const sivo_status status = ReleaseRows(hw, blk, gp);
        if (status != SIVO_SUCCESS) {
            return status;
        }
        sivo_list_del(&gp->list);
        sivo_free(hw, gp);
    }
    sivo_xlt2 &xlt2 = hw->blk[blk].xlt2;
    for (sivo_vsi_member *m = xlt2.vsig_tbl[vsig & SIVO_VSIG_IDX_M].first_vsi; m != nullptr; m = m->next_vsi) {
        auto *c = static_cast<sivo_table_change *>(sivo_malloc(hw, sizeof(sivo_table_change)));
        if (c == nullptr) {
            return SIVO_ERR_NO_MEMORY;
        }
        c->type = SIVO_CHG_VSIG_REM;
        c->vsi = static_cast<uint16_t>(m - xlt2.vsis);
        c->vsig = 0;
        c->orig_vsig = vsig;
        sivo_list_add_tail(&c->list_entry, chg);
    }
    return sivo_vsi_group_free(hw, blk, vsig);
}
