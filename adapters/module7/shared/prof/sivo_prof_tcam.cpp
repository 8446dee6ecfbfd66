// Profile TCAM rows of a pipeline block: row indexes from the firmware, the
// key of a row built from its packet-type group and VSI group, live and
// released rows, and the order of a group's rows (the first profile of the
// group owns each packet-type group).
#include "kepbytes.h"
#include "sivo_osdep.h"
#include "sivo_prof.h"
#include "sivo_sendpolicy.h"

namespace {

struct BlockResources {
    uint32_t blk;
    uint16_t prof;
    uint16_t tcam;
};
constexpr BlockResources kResources[] = {
    {SIVO_BLK_SW, 0x48, 0x49},
    {SIVO_BLK_RSS, 0x60, 0x61},
    {SIVO_BLK_PE, 0x68, 0x69},
};

constexpr uint8_t kAllOnes[SIVO_TCAM_KEY_VAL_SZ] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
constexpr uint8_t kLiveDontCare[SIVO_TCAM_KEY_VAL_SZ] = {0xFF, 0xFF, 0x00, 0x00, 0x00};
constexpr uint8_t kNoNeverMatch[SIVO_TCAM_KEY_VAL_SZ] = {0, 0, 0, 0, 0};
constexpr uint8_t kReleasedDontCare[SIVO_TCAM_KEY_VAL_SZ] = {0xFE, 0xFF, 0xFF, 0xFF, 0xFF};
constexpr uint8_t kReleasedNeverMatch[SIVO_TCAM_KEY_VAL_SZ] = {0x01, 0, 0, 0, 0};
// A row: address, 10-byte key, profile ID.
constexpr uint32_t kRowKeyOffset = 2;
constexpr uint32_t kRowProfOffset = 12;

} // namespace

bool sivo_prof_resource_types(uint32_t blk, uint16_t *prof_type, uint16_t *tcam_type)
{
    for (const BlockResources &r : kResources) {
        if (r.blk == blk) {
            *prof_type = r.prof;
            *tcam_type = r.tcam;
            return true;
        }
    }
    return false;
}

sivo_status sivo_tcam_index_alloc(sivo_hw *hw, uint32_t blk, uint16_t *idx)
{
    uint16_t prof_type = 0;
    uint16_t tcam_type = 0;
    if (!sivo_prof_resource_types(blk, &prof_type, &tcam_type)) {
        return SIVO_ERR_PARAM;
    }
    return sivo_alloc_hw_res(hw, tcam_type, 1, true, idx);
}

sivo_status sivo_tcam_write_row(sivo_hw *hw, uint32_t blk, uint16_t idx, uint8_t prof_id, uint8_t ptg, uint16_t vsig,
                                const uint8_t *vl_msk, const uint8_t *dc_msk, const uint8_t *nm_msk)
{
    sivo_prof_tcam &prof = hw->blk[blk].prof;
    if (idx >= prof.count) {
        return SIVO_ERR_PARAM; // a row the table does not have
    }
    uint8_t input[SIVO_TCAM_KEY_VAL_SZ] = {0, 0, ptg, 0, 0};
    KepPutLe16(input + 3, vsig);
    uint8_t *row = prof.t + static_cast<size_t>(idx) * SIVO_TCAM_ENTRY_SIZE;
    const sivo_status status = sivo_build_tcam_key(row + kRowKeyOffset, SIVO_TCAM_KEY_SZ, input, vl_msk, dc_msk,
                                                   nm_msk, 0, SIVO_TCAM_KEY_VAL_SZ);
    if (status != SIVO_SUCCESS) {
        return SIVO_ERR_CFG;
    }
    KepPutLe16(row, idx);
    row[kRowProfOffset] = prof_id;
    return SIVO_SUCCESS;
}

sivo_status sivo_tcam_release(sivo_hw *hw, uint32_t blk, uint16_t idx)
{
    uint16_t prof_type = 0;
    uint16_t tcam_type = 0;
    if (!sivo_prof_resource_types(blk, &prof_type, &tcam_type)) {
        return SIVO_ERR_PARAM;
    }
    const sivo_status status =
        sivo_tcam_write_row(hw, blk, idx, 0, 0, 0, kAllOnes, kReleasedDontCare, kReleasedNeverMatch);
    if (status != SIVO_SUCCESS) {
        return status;
    }
    return sivo_free_hw_res(hw, tcam_type, 1, &idx);
}

sivo_status sivo_tcam_enable(sivo_hw *hw, uint32_t blk, bool enable, uint16_t vsig, sivo_group_tcam *tcam,
                             sivo_list_head *chg)
{
    if (!enable) {
        const sivo_status status = sivo_tcam_release(hw, blk, tcam->tcam_idx);
        // The row's pending write is dropped with it.
        sivo_list_head *link = chg->next;
        while (link != chg) {
            sivo_list_head *next = link->next;
            auto *c = reinterpret_cast<sivo_table_change *>(link);
            if (c->type == SIVO_CHG_TCAM && c->tcam_idx == tcam->tcam_idx) {
                sivo_list_del(link);
                sivo_free(hw, c);
            }
            link = next;
        }
        tcam->in_use = false;
        tcam->tcam_idx = 0;
        return status;
    }
    uint16_t idx = 0;
    sivo_status status = sivo_tcam_index_alloc(hw, blk, &idx);
    if (status != SIVO_SUCCESS) {
        return status;
    }
    auto *c = static_cast<sivo_table_change *>(sivo_malloc(hw, sizeof(sivo_table_change)));
    if (c == nullptr) {
        return SIVO_ERR_NO_MEMORY;
    }
    status = sivo_tcam_write_row(hw, blk, idx, tcam->prof_id, tcam->ptg, vsig, kAllOnes, kLiveDontCare, kNoNeverMatch);
    if (status != SIVO_SUCCESS) {
        sivo_free(hw, c);
        return SIVO_ERR_CFG;
    }
    tcam->in_use = true;
    tcam->tcam_idx = idx;
    c->type = SIVO_CHG_TCAM;
    c->add_tcam_idx = true;
    c->prof_id = tcam->prof_id;
    c->ptg = tcam->ptg;
    c->vsig = 0;
    c->tcam_idx = idx;
    sivo_list_add_tail(&c->list_entry, chg);
    return SIVO_SUCCESS;
}

sivo_status sivo_reorder_group_tcams(sivo_hw *hw, uint32_t blk, uint16_t vsig, sivo_list_head *chg)
{
    const uint16_t idx = vsig & SIVO_VSIG_IDX_M;
    if (idx >= SIVO_MAX_VSIGS) {
        return SIVO_ERR_PARAM;
    }
    bool seen[SIVO_MAX_PTGS] = {};
    sivo_list_head *head = &hw->blk[blk].xlt2.vsig_tbl[idx].prop_lst;
    for (sivo_list_head *link = head->next; link != head; link = link->next) {
        auto *gp = reinterpret_cast<sivo_group_profile *>(link);
        for (uint32_t i = 0; i < gp->tcam_count && i < SIVO_MAX_PTG_PER_PROFILE; i++) {
            sivo_group_tcam *t = &gp->tcam[i];
            sivo_status status = SIVO_SUCCESS;
            if (seen[t->ptg] && t->in_use) {
                status = sivo_tcam_enable(hw, blk, false, vsig, t, chg);
            } else if (!seen[t->ptg] && !t->in_use) {
                status = sivo_tcam_enable(hw, blk, true, vsig, t, chg);
            }
            if (status != SIVO_SUCCESS) {
                return status;
            }
            seen[t->ptg] = true;
        }
    }
    return SIVO_SUCCESS;
}
