// The shadow of the classification pipeline's tables of a 100-gigabit
// adapter: allocated with the hardware record's bring-up, freed at release.
#include "sivo_flex_pipe.h"

#include "sivo_osdep.h"

// Packet types, VSIs, TCAM entries, profile IDs, class-ID bits, redirection
// entries, field vectors, words per vector, overwrite, reverse.
const sivo_blk_size_details sivo_blk_sizes[SIVO_BLK_COUNT] = {
    {1024, 768, 512, 256, 0, 256, 256, 48, false, false},
    {1024, 768, 512, 128, 0, 128, 128, 32, false, false},
    {1024, 768, 512, 128, 0, 128, 128, 24, false, true},
    {1024, 768, 512, 128, 0, 128, 128, 24, true, true},
    {1024, 768, 64, 32, 0, 32, 32, 24, false, false},
};

// Section type bases of blocks 0..4.
const uint32_t sivo_blk_sid_base[SIVO_BLK_COUNT] = {10, 20, 30, 40, 80};

namespace {
// Frees every record of a list whose list link is the record's first field.
void sivo_free_link_first_list(sivo_hw *hw, sivo_list_head *head)
{
    // A head whose next pointer is null was zeroed but never initialised, so there is no ring to
    // walk and the function returns at once.
    if (head->next == nullptr) {
        return;
    }
    // The link's address doubles as the address of the whole record, which holds only while the
    // link is the first field; moving it would hand sivo_free a wrong pointer. Unlinking before
    // freeing keeps the ring intact and leaves the head empty and reusable.
    while (!sivo_list_empty(head)) {
        sivo_list_head *link = head->next;
        sivo_list_del(link);
        sivo_free(hw, link);
    }
}

// Copies one block's sizes into its records and asks for eleven zeroed tables. It frees nothing
// itself: on false some pointers may be set and others null, and the caller has to release the
// block.
bool sivo_alloc_block_tables(sivo_hw *hw, uint32_t blk)
{
    const sivo_blk_size_details &size = sivo_blk_sizes[blk];
    sivo_pipe_block *b = &hw->blk[blk];
    const uint32_t base = sivo_blk_sid_base[blk];
    // The five section types are the block's base plus a fixed offset. Block 3 has base 40, so its
    // tables get 42, 43, 44, 45 and 46.
    b->xlt1.sid = base + SIVO_SID_XLT1_OFF;
    b->xlt2.sid = base + SIVO_SID_XLT2_OFF;
    b->prof.sid = base + SIVO_SID_PR_OFF;
    b->prof_redir.sid = base + SIVO_SID_PR_REDIR_OFF;
    b->es.sid = base + SIVO_SID_ES_OFF;
    b->xlt1.count = size.xlt1;
    b->xlt1.ptypes = static_cast<sivo_ptype_member *>(sivo_calloc(hw, size.xlt1, sizeof(sivo_ptype_member)));
    // The group table has the same 256 slots in each block, which covers the whole range of the
    // 8-bit ptg field of a packet type member.
    b->xlt1.ptg_tbl = static_cast<sivo_ptype_group *>(sivo_calloc(hw, SIVO_MAX_PTGS, sizeof(sivo_ptype_group)));
    b->xlt1.t = static_cast<uint8_t *>(sivo_calloc(hw, size.xlt1, sizeof(uint8_t)));
    b->xlt2.count = size.xlt2;
    b->xlt2.vsis = static_cast<sivo_vsi_member *>(sivo_calloc(hw, size.xlt2, sizeof(sivo_vsi_member)));
    // There are as many groups as VSIs, so even a separate group for each VSI would fit.
    b->xlt2.vsig_tbl = static_cast<sivo_vsi_group *>(sivo_calloc(hw, size.xlt2, sizeof(sivo_vsi_group)));
    b->xlt2.t = static_cast<uint16_t *>(sivo_calloc(hw, size.xlt2, sizeof(uint16_t)));
    b->prof.count = size.prof_tcam;
    b->prof.max_prof_id = size.prof_id;
    b->prof.cdid_bits = size.prof_cdid_bits;
    // Entries are 13 bytes wide, so blocks 0 to 3 take 512 * 13 = 6656 bytes and block 4 takes 64
    // * 13 = 832.
    b->prof.t = static_cast<uint8_t *>(sivo_calloc(hw, size.prof_tcam, SIVO_TCAM_ENTRY_SIZE));
    b->prof_redir.count = size.prof_redir;
    b->prof_redir.t = static_cast<uint8_t *>(sivo_calloc(hw, size.prof_redir, sizeof(uint8_t)));
    b->es.count = size.es;
    b->es.fvw = size.fvw;
    b->es.overwrite = size.overwrite;
    b->es.reverse = size.reverse;
    // The field vectors lie in one flat array of es * fvw words: 256 * 48 = 12288 in block 0, but
    // 32 * 24 = 768 in block 4.
    b->es.t = static_cast<sivo_fv_word *>(sivo_calloc(hw, static_cast<uint32_t>(size.es) * size.fvw, sizeof(sivo_fv_word)));
    b->es.ref_count = static_cast<uint16_t *>(sivo_calloc(hw, size.es, sizeof(uint16_t)));
    b->es.written = static_cast<uint8_t *>(sivo_calloc(hw, size.es, sizeof(uint8_t)));
    // Zeroed memory is not a valid empty list, so each group's head is linked to itself here,
    // including groups not yet in use. The null test is needed because the allocations are checked
    // only afterwards.
    if (b->xlt2.vsig_tbl != nullptr) {
        for (uint32_t i = 0; i < size.xlt2; i++) {
            sivo_list_init_head(&b->xlt2.vsig_tbl[i].prop_lst);
        }
    }
    return b->xlt1.ptypes && b->xlt1.ptg_tbl && b->xlt1.t && b->xlt2.vsis && b->xlt2.vsig_tbl && b->xlt2.t &&
           b->prof.t && b->prof_redir.t && b->es.t && b->es.ref_count && b->es.written;
}
} // namespace

// Sets up the lists, locks and tables block by block. It either succeeds for all blocks or
// releases what it built and returns SIVO_ERR_NO_MEMORY, so a caller need not free the tables
// after a failure.
sivo_status sivo_init_pipe_tables(sivo_hw *hw)
{
    sivo_list_init_head(&hw->rss_list_head);
    sivo_init_lock(&hw->rss_locks);
    for (uint32_t blk = 0; blk < SIVO_BLK_COUNT; blk++) {
        sivo_pipe_block *b = &hw->blk[blk];
        // A block already set up keeps its lists and tables.
        if (b->is_list_init) {
            continue;
        }
        sivo_list_init_head(&hw->fl_profs[blk]);
        sivo_init_lock(&hw->fl_profs_locks[blk]);
        sivo_list_init_head(&b->es.prof_map);
        sivo_init_lock(&b->es.prof_map_lock);
        // The flag is set before the allocation so that, if the allocation fails,
        // sivo_free_pipe_tables still destroys this block's locks and frees its half-built tables.
        b->is_list_init = true;
        if (!sivo_alloc_block_tables(hw, blk)) {
            sivo_free_pipe_tables(hw);
            return SIVO_ERR_NO_MEMORY;
        }
    }
    return SIVO_SUCCESS;
}

void sivo_free_pipe_tables(sivo_hw *hw)
{
    for (uint32_t blk = 0; blk < SIVO_BLK_COUNT; blk++) {
        sivo_pipe_block *b = &hw->blk[blk];
        // Only a block whose flag is set has live locks; after a failure in block 2, blocks 3 and
        // 4 are passed over here. Each list is emptied under its lock, and the lock is destroyed
        // after its release.
        if (b->is_list_init) {
            sivo_acquire_lock(&b->es.prof_map_lock);
            sivo_free_link_first_list(hw, &b->es.prof_map);
            sivo_release_lock(&b->es.prof_map_lock);
            sivo_destroy_lock(&b->es.prof_map_lock);
            sivo_acquire_lock(&hw->fl_profs_locks[blk]);
            sivo_free_link_first_list(hw, &hw->fl_profs[blk]);
            sivo_release_lock(&hw->fl_profs_locks[blk]);
            sivo_destroy_lock(&hw->fl_profs_locks[blk]);
            b->is_list_init = false;
        }
        // The profile lists hang from the group table, so they are emptied before the table is
        // freed. Only groups marked in use are walked.
        if (b->xlt2.vsig_tbl != nullptr) {
            for (uint32_t i = 0; i < b->xlt2.count; i++) {
                if (b->xlt2.vsig_tbl[i].in_use) {
                    sivo_free_link_first_list(hw, &b->xlt2.vsig_tbl[i].prop_lst);
                }
            }
        }
        sivo_free(hw, b->xlt1.ptypes);
        sivo_free(hw, b->xlt1.ptg_tbl);
        sivo_free(hw, b->xlt1.t);
        sivo_free(hw, b->xlt2.vsis);
        sivo_free(hw, b->xlt2.vsig_tbl);
        sivo_free(hw, b->xlt2.t);
        sivo_free(hw, b->prof.t);
        sivo_free(hw, b->prof_redir.t);
        sivo_free(hw, b->es.t);
        sivo_free(hw, b->es.ref_count);
        sivo_free(hw, b->es.written);
    }
    sivo_free_link_first_list(hw, &hw->rss_list_head);
    sivo_destroy_lock(&hw->rss_locks);
    // Resetting the blocks clears the freed pointers, the counts and the flags, so a later
    // sivo_init_pipe_tables starts from nothing.
    for (sivo_pipe_block &b : hw->blk) {
        b = sivo_pipe_block{};
    }
}
