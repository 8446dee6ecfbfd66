// VSI groups of a pipeline block: claiming, allocating and freeing group
// indexes, and moving a VSI between groups with its translation entry.
#include "sivo_osdep.h"
#include "sivo_prof.h"

namespace {

// Drops the PF number that sivo_vsi_group_claim puts above the index, so callers may pass either a
// bare index or a full group value.
uint16_t IndexOf(uint16_t vsig) { return vsig & SIVO_VSIG_IDX_M; }

void FreeGroupProfiles(sivo_hw *hw, sivo_list_head *head)
{
    // A null next marks a head that was never initialised; it counts as an empty list.
    while (head->next != nullptr && !sivo_list_empty(head)) {
        sivo_list_head *link = head->next;
        // Unlinked before it is freed, because unlinking still reads the entry's own pointers.
        sivo_list_del(link);
        sivo_free(hw, link);
    }
}

} // namespace

// Claiming a group that is already in use changes nothing and returns the same value, the index
// with this function's PF number above it.
uint16_t sivo_vsi_group_claim(sivo_hw *hw, uint32_t blk, uint16_t vsig)
{
    const uint16_t idx = IndexOf(vsig);
    sivo_vsi_group &group = hw->blk[blk].xlt2.vsig_tbl[idx];
    // Only a fresh claim resets the profile list; doing it again would lose the entries of a live
    // group.
    if (!group.in_use) {
        sivo_list_init_head(&group.prop_lst);
        group.in_use = true;
    }
    return static_cast<uint16_t>(idx | (static_cast<uint32_t>(hw->pf_id) << SIVO_VSIG_PF_SHIFT));
}

uint16_t sivo_vsi_group_alloc(sivo_hw *hw, uint32_t blk)
{
    // The search takes the lowest free index and starts at 1, because 0 is the default group and
    // doubles as the "none free" result.
    for (uint16_t idx = 1; idx < SIVO_MAX_VSIGS; idx++) {
        if (!hw->blk[blk].xlt2.vsig_tbl[idx].in_use) {
            return sivo_vsi_group_claim(hw, blk, idx);
        }
    }
    return 0;
}

sivo_status sivo_vsi_group_free(sivo_hw *hw, uint32_t blk, uint16_t vsig)
{
    const uint16_t idx = IndexOf(vsig);
    if (idx >= SIVO_MAX_VSIGS) {
        return SIVO_ERR_PARAM;
    }
    sivo_vsi_group &group = hw->blk[blk].xlt2.vsig_tbl[idx];
    if (!group.in_use) {
        return SIVO_ERR_DOES_NOT_EXIST;
    }
    group.in_use = false;
    sivo_vsi_member *vsi = group.first_vsi;
    while (vsi != nullptr) {
        // Saved first, since the member's own link is cleared below.
        sivo_vsi_member *next = vsi->next_vsi;
        // The VSI is back in the default group: a value naming the freed
        // group would keep it out of every group made later.
        vsi->changed = true;
        vsi->next_vsi = nullptr;
        vsi->vsig = 0;
        // The pointer's distance from the start of vsis is the VSI's number: the member at vsis +
        // 5 clears t[5].
        hw->blk[blk].xlt2.t[vsi - hw->blk[blk].xlt2.vsis] = 0;
        vsi = next;
    }
    group.first_vsi = nullptr;
    FreeGroupProfiles(hw, &group.prop_lst);
    sivo_list_init_head(&group.prop_lst);
    return SIVO_SUCCESS;
}

void sivo_free_all_vsi_groups(sivo_hw *hw, uint32_t blk)
{
    // Starts at 1, so the default group is left alone.
    for (uint16_t idx = 1; idx < SIVO_MAX_VSIGS; idx++) {
        if (hw->blk[blk].xlt2.vsig_tbl[idx].in_use) {
            (void)sivo_vsi_group_free(hw, blk, idx);
        }
    }
}

sivo_status sivo_vsi_group_of(sivo_hw *hw, uint32_t blk, uint16_t vsi, uint16_t *vsig)
{
    // On success the caller gets the value the VSI was last moved with, or 0 while it is in the
    // default group.
    if (vsig == nullptr || vsi >= SIVO_MAX_VSIGS) {
        return SIVO_ERR_PARAM;
    }
    *vsig = hw->blk[blk].xlt2.vsis[vsi].vsig;
    return SIVO_SUCCESS;
}

sivo_status sivo_vsi_move_to_group(sivo_hw *hw, uint32_t blk, uint16_t vsi, uint16_t vsig)
{
    sivo_xlt2 &xlt2 = hw->blk[blk].xlt2;
    const uint16_t idx = IndexOf(vsig);
    if (vsi >= SIVO_MAX_VSIGS || idx >= SIVO_MAX_VSIGS) {
        return SIVO_ERR_PARAM;
    }
    if (vsig != 0 && !xlt2.vsig_tbl[idx].in_use) {
        return SIVO_ERR_DOES_NOT_EXIST;
    }
    sivo_vsi_member &member = xlt2.vsis[vsi];
    const uint16_t orig = member.vsig;
    // The full values are compared, PF number included; a match leaves the lists and the changed
    // mark as they are.
    if (orig == vsig) {
        return SIVO_SUCCESS;
    }
    if (orig != 0) {
        // Take the VSI out of its group.
        const uint16_t orig_idx = IndexOf(orig);
        if (orig_idx >= SIVO_MAX_VSIGS) {
            return SIVO_ERR_PARAM;
        }
        sivo_vsi_group &from = xlt2.vsig_tbl[orig_idx];
        if (!from.in_use) {
            return SIVO_ERR_DOES_NOT_EXIST;
        }
        if (orig_idx != SIVO_DEFAULT_VSIG) {
            // A member that names this group while its list is empty means the tables disagree,
            // which gets its own error code.
            if (from.first_vsi == nullptr) {
                return SIVO_ERR_CFG;
            }
            // link points at the pointer that leads to the member, so the head and a later entry
            // are removed by the same store. With A, B, C and B leaving, link stops at A's
            // next_vsi, which then receives C.
            sivo_vsi_member **link = &from.first_vsi;
            while (*link != nullptr && *link != &member) {
                link = &(*link)->next_vsi;
            }
            if (*link == nullptr) {
                return SIVO_ERR_DOES_NOT_EXIST;
            }
            *link = member.next_vsi;
        }
        member.next_vsi = nullptr;
        member.vsig = 0;
        member.changed = true;
    }
    // Members of the default group are kept on no list, so there is nothing to link.
    if (idx == SIVO_DEFAULT_VSIG) {
        return SIVO_SUCCESS;
    }
    member.vsig = vsig;
    member.changed = true;
    // The VSI goes in at the head of the list, so the order of members is the reverse of their
    // arrival.
    member.next_vsi = xlt2.vsig_tbl[idx].first_vsi;
    xlt2.vsig_tbl[idx].first_vsi = &member;
    xlt2.t[vsi] = vsig;
    return SIVO_SUCCESS;
}
