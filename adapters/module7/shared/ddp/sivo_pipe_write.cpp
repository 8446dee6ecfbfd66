// Writing pipeline table changes to the device: a change list becomes one
// command buffer of single-entry sections (field vectors, TCAM entries,
// packet-type translations, VSI translations, in that order) sent as one
// package update under the change lock; and the whole-table writers.
#include "kepbytes.h"
#include "sivo_cmd_buf.h"
#include "sivo_ddp.h"
#include "sivo_flex_pipe.h"
#include "sivo_osdep.h"
#include "sivo_prof.h"

namespace {

constexpr uint16_t kPtypeSectionSize = 5;  // count, offset, group
constexpr uint16_t kVsiSectionSize = 6;    // count, offset, group value
constexpr uint16_t kTcamSectionSize = 2 + SIVO_TCAM_ENTRY_SIZE;
constexpr uint32_t kTcamKeyOffset = 2;     // address, then the key
constexpr uint32_t kTcamProfOffset = 12;   // behind the 10-byte key
constexpr uint32_t kFirstIndexOffset = 2;
constexpr uint32_t kEntriesOffset = 4;

bool IsVsiChange(const sivo_table_change *c)
{
    return c->type == SIVO_CHG_VSIG_ADD || c->type == SIVO_CHG_VSIG_REM || c->type == SIVO_CHG_VSI_MOVE;
}

#define SIVO_FOR_EACH_CHANGE(c, head)                                                                               \
    for (sivo_table_change *c = reinterpret_cast<sivo_table_change *>((head)->next);                               \
         &c->list_entry != (head); c = reinterpret_cast<sivo_table_change *>(c->list_entry.next))

uint16_t CountSections(sivo_list_head *chg)
{
    uint32_t count = 0;
    SIVO_FOR_EACH_CHANGE(c, chg)
    {
        if (c->type == SIVO_CHG_PTG_FV) {
            count += c->add_ptg ? 1 : 0;
            count += c->add_prof ? 1 : 0;
        } else if (c->type == SIVO_CHG_TCAM || IsVsiChange(c)) {
            count++;
        }
    }
    return static_cast<uint16_t>(count > 0xFFFF ? 0xFFFF : count);
}

// A single-entry section: count 1 and the entry's first index.
uint8_t *AddSingle(sivo_cmd_buf *bld, uint32_t sid, uint16_t size, uint16_t first)
{
    uint8_t *sect = sivo_cmd_buf_add_section(bld, sid, size);
    if (sect != nullptr) {
        KepPutLe16(sect, 1);
        KepPutLe16(sect + kFirstIndexOffset, first);
    }
    return sect;
}

sivo_status AddSections(sivo_hw *hw, uint32_t blk, sivo_cmd_buf *bld, sivo_list_head *chg)
{
    const sivo_pipe_block &b = hw->blk[blk];
    SIVO_FOR_EACH_CHANGE(c, chg)
    {
        if (c->type != SIVO_CHG_PTG_FV || !c->add_prof) {
            continue;
        }
        if (c->prof_id >= b.es.count) {
            return SIVO_ERR_PARAM;
        }
        const uint16_t size = static_cast<uint16_t>(kEntriesOffset + SIVO_FV_WORD_SIZE * b.es.fvw);
        uint8_t *sect = AddSingle(bld, b.es.sid, size, c->prof_id);
        if (sect == nullptr) {
            return SIVO_ERR_MAX_LIMIT;
        }
        const sivo_fv_word *words = b.es.t + static_cast<size_t>(c->prof_id) * b.es.fvw;
        for (uint32_t w = 0; w < b.es.fvw; w++) {
            uint8_t *word = sect + kEntriesOffset + SIVO_FV_WORD_SIZE * w;
            word[0] = words[w].prot_id;
            KepPutLe16(word + 1, words[w].off);
        }
    }
    SIVO_FOR_EACH_CHANGE(c, chg)
    {
        if (c->type != SIVO_CHG_TCAM || !c->add_tcam_idx) {
            continue;
        }
        if (c->tcam_idx >= b.prof.count) {
            return SIVO_ERR_PARAM;
        }
        uint8_t *sect = sivo_cmd_buf_add_section(bld, b.prof.sid, kTcamSectionSize);
        if (sect == nullptr) {
            return SIVO_ERR_MAX_LIMIT;
        }
        const uint8_t *row = b.prof.t + static_cast<size_t>(c->tcam_idx) * SIVO_TCAM_ENTRY_SIZE;
        KepPutLe16(sect, 1);
        uint8_t *entry = sect + 2;
        KepPutLe16(entry, c->tcam_idx);
        for (uint32_t i = 0; i < SIVO_TCAM_KEY_SZ; i++) {
            entry[kTcamKeyOffset + i] = row[kTcamKeyOffset + i];
        }
        entry[kTcamProfOffset] = c->prof_id;
    }
    SIVO_FOR_EACH_CHANGE(c, chg)
    {
        if (c->type != SIVO_CHG_PTG_FV || !c->add_ptg) {
            continue;
        }
        uint8_t *sect = AddSingle(bld, b.xlt1.sid, kPtypeSectionSize, c->ptype);
        if (sect == nullptr) {
            return SIVO_ERR_MAX_LIMIT;
        }
        sect[kEntriesOffset] = c->ptg;
    }
    SIVO_FOR_EACH_CHANGE(c, chg)
    {
        if (!IsVsiChange(c)) {
            continue;
        }
        uint8_t *sect = AddSingle(bld, b.xlt2.sid, kVsiSectionSize, c->vsi);
        if (sect == nullptr) {
            return SIVO_ERR_MAX_LIMIT;
        }
        KepPutLe16(sect + kEntriesOffset, c->vsig);
    }
    return SIVO_SUCCESS;
}

// Sends one command buffer as a package update and frees it.
sivo_status SendAndFree(sivo_hw *hw, sivo_cmd_buf *bld)
{
    const sivo_status status = sivo_update_pkg_locked(hw, sivo_cmd_buf_data(bld), 1);
    if (status == SIVO_ERR_AQ_ERROR) {
        sivo_debug_print(hw, SIVO_DBG_ALL, "Unable to update HW profile\n");
    }
    sivo_cmd_buf_delete(hw, bld);
    return status;
}

} // namespace

sivo_status sivo_write_table_changes(sivo_hw *hw, uint32_t blk, sivo_list_head *chg)
{
    if (blk >= SIVO_BLK_COUNT || chg == nullptr || chg->next == nullptr) {
        return SIVO_ERR_PARAM;
    }
    const uint16_t count = CountSections(chg);
    if (count == 0) {
        return SIVO_SUCCESS;
    }
    sivo_cmd_buf *bld = sivo_cmd_buf_new(hw);
    if (bld == nullptr) {
        return SIVO_ERR_NO_MEMORY;
    }
    sivo_status status = sivo_cmd_buf_reserve_entries(bld, count);
    if (status == SIVO_SUCCESS) {
        status = AddSections(hw, blk, bld, chg);
    }
    if (status == SIVO_SUCCESS && sivo_cmd_buf_section_count(bld) != count) {
        status = SIVO_ERR_INVAL_SIZE;
    }
    if (status != SIVO_SUCCESS) {
        sivo_cmd_buf_delete(hw, bld);
        return status;
    }
    return SendAndFree(hw, bld);
}

sivo_status sivo_write_ptype_table(sivo_hw *hw, uint32_t blk)
{
    if (blk >= SIVO_BLK_COUNT) {
        return SIVO_ERR_PARAM;
    }
    const sivo_xlt1 &xlt1 = hw->blk[blk].xlt1;
    uint8_t *sect = nullptr;
    sivo_cmd_buf *bld =
        sivo_cmd_buf_new_single(hw, xlt1.sid, static_cast<uint16_t>(kEntriesOffset + xlt1.count), &sect);
    if (bld == nullptr) {
        return SIVO_ERR_NO_MEMORY;
    }
    KepPutLe16(sect, xlt1.count);
    KepPutLe16(sect + kFirstIndexOffset, 0);
    for (uint32_t p = 0; p < xlt1.count; p++) {
        sect[kEntriesOffset + p] = xlt1.ptypes[p].ptg;
    }
    return SendAndFree(hw, bld);
}

sivo_status sivo_write_changed_vsi_entries(sivo_hw *hw, uint32_t blk)
{
    if (blk >= SIVO_BLK_COUNT) {
        return SIVO_ERR_PARAM;
    }
    sivo_xlt2 &xlt2 = hw->blk[blk].xlt2;
    for (uint16_t vsi = 0; vsi < xlt2.count; vsi++) {
        if (!xlt2.vsis[vsi].changed) {
            continue;
        }
        uint8_t *sect = nullptr;
        sivo_cmd_buf *bld = sivo_cmd_buf_new_single(hw, xlt2.sid, kVsiSectionSize, &sect);
        if (bld == nullptr) {
            return SIVO_ERR_NO_MEMORY;
        }
        KepPutLe16(sect, 1);
        KepPutLe16(sect + kFirstIndexOffset, vsi);
        KepPutLe16(sect + kEntriesOffset, xlt2.vsis[vsi].vsig);
        const sivo_status status = SendAndFree(hw, bld);
        if (status != SIVO_SUCCESS) {
            return status;
        }
        xlt2.vsis[vsi].changed = false;
    }
    return SIVO_SUCCESS;
}
