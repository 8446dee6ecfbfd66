// Filling the pipeline block tables from the loaded package: every section
// of a table's type copied in package order, then the packet-type groups
// and VSI groups rebuilt from the translation tables. Also the clearing of
// every table and the release of a packet-type group.
#include <algorithm>
#include <cstring>

#include "kepbytes.h"
#include "sivo_ddp.h"
#include "sivo_flex_pipe.h"
#include "sivo_osdep.h"
#include "sivo_prof.h"

namespace {

// Where a section's entries start and how big each is.
constexpr uint32_t kCountOffsetHeader = 4; // count, first index
constexpr uint32_t kCountHeader = 2;       // count only (TCAM)

// How a section of one table type is read: header and elem are in bytes, capacity counts entries
// of the destination table.
struct TableView {
    uint32_t header;
    uint32_t elem;
    uint32_t capacity; // entries
};

// Matches the section type against the block's own five table types. False means the type belongs
// to none of them or its entries have no size, as with a field vector width of 0; the caller
// divides by elem and relies on this.
bool ViewOf(const sivo_pipe_block &b, uint32_t sid, TableView *view)
{
    if (sid == b.xlt1.sid) {
        *view = {kCountOffsetHeader, 1, b.xlt1.count};
    } else if (sid == b.xlt2.sid) {
        *view = {kCountOffsetHeader, 2, b.xlt2.count};
    } else if (sid == b.prof.sid) {
        *view = {kCountHeader, SIVO_TCAM_ENTRY_SIZE, b.prof.count};
    } else if (sid == b.prof_redir.sid) {
        *view = {kCountOffsetHeader, 1, b.prof_redir.count};
    } else if (sid == b.es.sid) {
        *view = {kCountOffsetHeader, SIVO_FV_WORD_SIZE * b.es.fvw, b.es.count};
    } else {
        return false;
    }
    return view->elem != 0;
}

// Copies n entries of a section to entry position at of the table.
void CopyEntries(sivo_pipe_block *b, uint32_t sid, const uint8_t *src, uint32_t at, uint32_t n, uint32_t elem)
{
    // The caller has already cut n to the section and to the room left in the table, so nothing is
    // checked here.
    if (sid == b->xlt1.sid) {
        std::memcpy(b->xlt1.t + at, src, n);
    } else if (sid == b->xlt2.sid) {
        // Group numbers are little-endian in the package and host-order in the table, so they are
        // converted one by one.
        for (uint32_t i = 0; i < n; i++) {
            b->xlt2.t[at + i] = KepGetLe16(src + 2 * i);
        }
    } else if (sid == b->prof.sid) {
        std::memcpy(b->prof.t + static_cast<size_t>(at) * SIVO_TCAM_ENTRY_SIZE, src,
                    static_cast<size_t>(n) * SIVO_TCAM_ENTRY_SIZE);
    } else if (sid == b->prof_redir.sid) {
        std::memcpy(b->prof_redir.t + at, src, n);
    } else {
        // Dividing by the word size gives back the field vector width. With 48 words per vector,
        // entry 2 starts at word 96 of the table.
        const uint32_t words = elem / SIVO_FV_WORD_SIZE;
        sivo_fv_word *dst = b->es.t + static_cast<size_t>(at) * words;
        for (uint32_t i = 0; i < n * words; i++) {
            // A packed word is the protocol id in byte 0 and the offset in bytes 1-2, so the
            // fields are set singly instead of copying over the struct.
            dst[i].prot_id = src[SIVO_FV_WORD_SIZE * i];
            dst[i].off = KepGetLe16(src + SIVO_FV_WORD_SIZE * i + 1);
        }
    }
}

// Makes a packet type a member of a group: out of its old group's list,
// onto the head of the new one's.
void AddPtypeToGroup(sivo_xlt1 *xlt1, uint16_t ptype, uint8_t ptg)
{
    sivo_ptype_member &member = xlt1->ptypes[ptype];
    if (member.ptg == ptg && ptg != 0) {
        return;
    }
    if (member.ptg != 0) {
        // Walks the links instead of the members, so removing the head needs no special case:
        // taking B out of A, B, C writes A's link, taking out A writes first_ptype.
        sivo_ptype_member **link = &xlt1->ptg_tbl[member.ptg].first_ptype;
        while (*link != nullptr && *link != &member) {
            link = &(*link)->next_ptype;
        }
        if (*link != nullptr) {
            *link = member.next_ptype;
        }
        member.next_ptype = nullptr;
        member.ptg = 0;
    }
    if (ptg == 0) {
        return;
    }
    // Adding at the head reverses the order: packet types 3, 7 and 9 added in turn are listed as
    // 9, 7, 3.
    member.ptg = ptg;
    member.next_ptype = xlt1->ptg_tbl[ptg].first_ptype;
    xlt1->ptg_tbl[ptg].first_ptype = &member;
    xlt1->t[ptype] = ptg;
}

// Needs a filled xlt1.t, which is its only source of membership. Packet types with group 0 join no
// list.
void RebuildPtypeGroups(sivo_hw *hw, uint32_t blk)
{
    sivo_xlt1 &xlt1 = hw->blk[blk].xlt1;
    for (uint16_t ptype = 0; ptype < xlt1.count; ptype++) {
        const uint8_t ptg = xlt1.t[ptype];
        if (ptg != 0) {
            xlt1.ptg_tbl[ptg].in_use = true;
            AddPtypeToGroup(&xlt1, ptype, ptg);
        }
    }
}

void RebuildVsiGroups(sivo_hw *hw, uint32_t blk)
{
    sivo_xlt2 &xlt2 = hw->blk[blk].xlt2;
    for (uint16_t vsi = 0; vsi < xlt2.count; vsi++) {
        // The whole value is passed on as the group, but only its masked index part is compared
        // with the table size; 0 means the VSI has no group.
        const uint16_t vsig = xlt2.t[vsi];
        // A group index beyond the table is not a group the block has.
        if (vsig == 0 || (vsig & SIVO_VSIG_IDX_M) >= SIVO_MAX_VSIGS) {
            continue;
        }
        (void)sivo_vsi_group_claim(hw, blk, vsig);
        // The claim's result is dropped since several VSIs may name one group; the move decides. A
        // membership taken from the table is no pending change, so its changed mark is cleared.
        if (sivo_vsi_move_to_group(hw, blk, vsi, vsig) == SIVO_SUCCESS) {
            xlt2.vsis[vsi].changed = false;
        }
    }
}

void FreeList(sivo_hw *hw, sivo_list_head *head)
{
    // A head that is still all zeros has a null next and counts as empty. The link's own address
    // is what gets freed, so entries must have their list link as first member.
    while (head->next != nullptr && !sivo_list_empty(head)) {
        sivo_list_head *link = head->next;
        sivo_list_del(link);
        sivo_free(hw, link);
    }
}

} // namespace

void sivo_fill_pipe_table(sivo_hw *hw, uint32_t blk, uint32_t sid)
{
    if (hw->seg == nullptr) {
        sivo_debug_print(hw, SIVO_DBG_ALL, "hw->seg is NULL, tables are not filled\n");
        return;
    }
    sivo_pipe_block *b = &hw->blk[blk];
    TableView view = {};
    if (blk >= SIVO_BLK_COUNT || !ViewOf(*b, sid, &view)) {
        return;
    }
    // Runs on across sections, so each one is appended behind the last; the first index in a
    // section's header is not used for placement.
    uint32_t filled = 0;
    sivo_pkg_iter iter = {};
    const uint8_t *seg = reinterpret_cast<const uint8_t *>(hw->seg);
    for (const uint8_t *sect = sivo_pkg_next_section_of_type(seg, &iter, sid); sect != nullptr && filled < view.capacity;
         sect = sivo_pkg_next_section_of_type(nullptr, &iter, sid)) {
        // The section's own count, cut to what its size holds and to the
        // space left in the table.
        if (iter.sect_size < view.header) {
            continue;
        }
        // Whole entries only: 25 bytes with a 4-byte header and 2-byte entries hold 10, and the
        // odd byte is ignored.
        const uint32_t fits = (iter.sect_size - view.header) / view.elem;
        // The smallest of the three wins: a count of 20 with 30 fitting and 90 of 100 entries
        // filled copies 10, which also ends the loop.
        const uint32_t n = std::min({static_cast<uint32_t>(KepGetLe16(sect)), fits, view.capacity - filled});
        CopyEntries(b, sid, sect + view.header, filled, n, view.elem);
        filled += n;
    }
}

void sivo_fill_pipe_tables(sivo_hw *hw)
{
    for (uint32_t blk = 0; blk < SIVO_BLK_COUNT; blk++) {
        const sivo_pipe_block &b = hw->blk[blk];
        if (!b.is_list_init || b.xlt1.t == nullptr) {
            continue; // tables not allocated
        }
        sivo_fill_pipe_table(hw, blk, b.xlt1.sid);
        sivo_fill_pipe_table(hw, blk, b.xlt2.sid);
        sivo_fill_pipe_table(hw, blk, b.prof.sid);
        sivo_fill_pipe_table(hw, blk, b.prof_redir.sid);
        sivo_fill_pipe_table(hw, blk, b.es.sid);
    }
    // A second pass, because the groups are derived from xlt1.t and xlt2.t and those must be
    // filled first.
    for (uint32_t blk = 0; blk < SIVO_BLK_COUNT; blk++) {
        if (!hw->blk[blk].is_list_init || hw->blk[blk].xlt1.t == nullptr) {
            continue;
        }
        RebuildPtypeGroups(hw, blk);
        RebuildVsiGroups(hw, blk);
    }
}

void sivo_free_ptype_group(sivo_hw *hw, uint32_t blk, uint8_t ptg)
{
    sivo_xlt1 &xlt1 = hw->blk[blk].xlt1;
    xlt1.ptg_tbl[ptg].in_use = false;
    sivo_ptype_member *member = xlt1.ptg_tbl[ptg].first_ptype;
    while (member != nullptr) {
        // The next pointer is saved before the member's link is cleared; otherwise the walk would
        // stop after one member.
        sivo_ptype_member *next = member->next_ptype;
        member->ptg = 0;
        member->next_ptype = nullptr;
        member = next;
    }
    xlt1.ptg_tbl[ptg].first_ptype = nullptr;
}

void sivo_clear_pipe_tables(sivo_hw *hw)
{
    for (uint32_t blk = 0; blk < SIVO_BLK_COUNT; blk++) {
        sivo_pipe_block &b = hw->blk[blk];
        if (!b.is_list_init || b.xlt1.t == nullptr) {
            continue;
        }
        // Each list is emptied under its own lock, and the first lock is released before the
        // second is taken.
        sivo_acquire_lock(&b.es.prof_map_lock);
        FreeList(hw, &b.es.prof_map);
        sivo_release_lock(&b.es.prof_map_lock);
        sivo_acquire_lock(&hw->fl_profs_locks[blk]);
        FreeList(hw, &hw->fl_profs[blk]);
        sivo_release_lock(&hw->fl_profs_locks[blk]);
        // Has to come before the VSI tables are reset below, which drops the group and member
        // pointers needed to find what is to be freed.
        sivo_free_all_vsi_groups(hw, blk);
        // Members and group heads are cleared together, since the heads point into the member
        // array.
        std::memset(b.xlt1.ptypes, 0, sizeof(sivo_ptype_member) * b.xlt1.count);
        std::memset(b.xlt1.ptg_tbl, 0, sizeof(sivo_ptype_group) * SIVO_MAX_PTGS);
        std::memset(b.xlt1.t, 0, b.xlt1.count);
        std::memset(b.xlt2.vsis, 0, sizeof(sivo_vsi_member) * b.xlt2.count);
        // Set field by field because an empty property list needs an initialised head, which
        // zeroing alone would not give.
        for (uint32_t i = 0; i < b.xlt2.count; i++) {
            b.xlt2.vsig_tbl[i].first_vsi = nullptr;
            b.xlt2.vsig_tbl[i].in_use = false;
            sivo_list_init_head(&b.xlt2.vsig_tbl[i].prop_lst);
        }
        std::memset(b.xlt2.t, 0, sizeof(uint16_t) * b.xlt2.count);
        std::memset(b.prof.t, 0, static_cast<size_t>(b.prof.count) * SIVO_TCAM_ENTRY_SIZE);
        std::memset(b.prof_redir.t, 0, b.prof_redir.count);
        std::memset(b.es.t, 0, sizeof(sivo_fv_word) * b.es.count * b.es.fvw);
        std::memset(b.es.ref_count, 0, sizeof(uint16_t) * b.es.count);
        std::memset(b.es.written, 0, b.es.count);
    }
    // This list belongs to the device and not to a block, so it is emptied once, even when every
    // block was skipped.
    FreeList(hw, &hw->rss_list_head);
}
