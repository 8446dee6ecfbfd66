// The flow profiles kept on a block's list: finding one by its segments
// (and fields, and VSI), binding VSIs to it and unbinding them through the
// block's profiles, and removing it with its block profile.
#include "sivo_flow.h"

#include "sivo_osdep.h"
#include "sivo_prof.h"
#include "sivo_vsi.h"

namespace {

bool SameSegments(const sivo_flow_profile &prof, const sivo_flow_segment *segs, uint8_t segs_cnt, bool fields)
{
    for (uint32_t i = 0; i < segs_cnt; i++) {
        if (prof.segs[i].hdrs != segs[i].hdrs) {
            return false;
        }
        if (fields && (prof.segs[i].match & SIVO_FLOW_FIELD_MATCH_M) != (segs[i].match & SIVO_FLOW_FIELD_MATCH_M)) {
            return false;
        }
    }
    return true;
}

sivo_flow_profile *FindLocked(sivo_hw *hw, uint32_t blk, uint32_t dir, const sivo_flow_segment *segs,
                              uint8_t segs_cnt, uint16_t vsi_handle, uint32_t conds)
{
    sivo_list_head *head = &hw->fl_profs[blk];
    if (head->next == nullptr) {
        return nullptr;
    }
    for (sivo_list_head *link = head->next; link != head; link = link->next) {
        auto *prof = reinterpret_cast<sivo_flow_profile *>(link);
        if (prof->dir != dir || segs_cnt == 0 || prof->segs_cnt != segs_cnt ||
            !SameSegments(*prof, segs, segs_cnt, (conds & SIVO_FLOW_FIND_PROF_CHK_FLDS) != 0)) {
            continue;
        }
        if ((conds & SIVO_FLOW_FIND_PROF_CHK_VSI) != 0 && sivo_is_vsi_valid(hw, vsi_handle) &&
            !sivo_flow_vsi_test(prof->vsis, vsi_handle)) {
            continue;
        }
        return prof;
    }
    return nullptr;
}

// Attaches the profile to the VSI's hardware VSI on the hashing block, or
// detaches it; a VSI already in that state needs nothing.
sivo_status ChangeBinding(sivo_hw *hw, sivo_flow_profile *prof, uint16_t vsi_handle, bool bind)
{
    if (sivo_flow_vsi_test(prof->vsis, vsi_handle) == bind) {
        return SIVO_SUCCESS;
    }
    const uint16_t vsi_num = sivo_get_hw_vsi_num(hw, vsi_handle);
    const sivo_status status = bind ? sivo_add_profile_for_vsi(hw, SIVO_BLK_RSS, vsi_num, prof->id)
                                    : sivo_remove_profile_for_vsi(hw, SIVO_BLK_RSS, vsi_num, prof->id);
    if (status != SIVO_SUCCESS) {
        sivo_debug_print(hw, SIVO_DBG_ALL, bind ? "HW profile add failed, %d\n" : "HW profile remove failed, %d\n",
                         status);
        return status;
    }
    sivo_flow_vsi_set(prof->vsis, vsi_handle, bind);
    return SIVO_SUCCESS;
}

} // namespace

sivo_flow_profile *sivo_find_flow_profile(sivo_hw *hw, uint32_t blk, uint32_t dir, const sivo_flow_segment *segs,
                                          uint8_t segs_cnt, uint16_t vsi_handle, uint32_t conds)
{
    if (blk >= SIVO_BLK_COUNT || segs == nullptr || segs_cnt > SIVO_FLOW_SEG_MAX) {
        return nullptr;
    }
    sivo_acquire_lock(&hw->fl_profs_locks[blk]);
    sivo_flow_profile *prof = FindLocked(hw, blk, dir, segs, segs_cnt, vsi_handle, conds);
    sivo_release_lock(&hw->fl_profs_locks[blk]);
    return prof;
}

uint64_t sivo_find_flow_profile_id(sivo_hw *hw, uint32_t blk, uint32_t dir, const sivo_flow_segment *segs,
                                   uint8_t segs_cnt)
{
    const sivo_flow_profile *prof =
        sivo_find_flow_profile(hw, blk, dir, segs, segs_cnt, SIVO_MAX_VSI, SIVO_FLOW_FIND_PROF_CHK_FLDS);
    return prof != nullptr ? prof->id : SIVO_FLOW_PROF_ID_INVAL;
}

sivo_status sivo_flow_bind_vsi(sivo_hw *hw, sivo_flow_profile *prof, uint16_t vsi_handle)
{
    return ChangeBinding(hw, prof, vsi_handle, true);
}

sivo_status sivo_flow_unbind_vsi(sivo_hw *hw, sivo_flow_profile *prof, uint16_t vsi_handle)
{
    return ChangeBinding(hw, prof, vsi_handle, false);
}

sivo_status sivo_remove_flow_profile(sivo_hw *hw, uint64_t prof_id)
{
    sivo_list_head *head = &hw->fl_profs[SIVO_BLK_RSS];
    sivo_acquire_lock(&hw->fl_profs_locks[SIVO_BLK_RSS]);
    sivo_flow_profile *found = nullptr;
    for (sivo_list_head *link = head->next; link != nullptr && link != head && found == nullptr; link = link->next) {
        auto *prof = reinterpret_cast<sivo_flow_profile *>(link);
        if (prof->id == prof_id) {
            found = prof;
        }
    }
    sivo_status status = SIVO_ERR_DOES_NOT_EXIST;
    if (found != nullptr) {
        status = sivo_remove_profile(hw, SIVO_BLK_RSS, prof_id);
        if (status == SIVO_SUCCESS) {
            sivo_list_del(&found->l_entry);
            sivo_free(hw, found);
        }
    }
    sivo_release_lock(&hw->fl_profs_locks[SIVO_BLK_RSS]);
    return status;
}

sivo_status sivo_flow_assign_vsi_group(sivo_hw *hw, uint32_t blk, uint16_t vsi_handle, uint16_t vsig)
{
    if (blk >= SIVO_BLK_COUNT || !sivo_is_vsi_valid(hw, vsi_handle)) {
        return SIVO_ERR_PARAM;
    }
    sivo_acquire_lock(&hw->fl_profs_locks[blk]);
    const sivo_status status = sivo_assign_vsi_group(hw, blk, sivo_get_hw_vsi_num(hw, vsi_handle), vsig);
    sivo_release_lock(&hw->fl_profs_locks[blk]);
    return status;
}
