// The PBLE routines of a virtual function's RDMA shared code (handing out
// chunks round-robin, backing them with pages the VF allocated, freeing
// those pages) and the PF's routines that program and clear the SDs of a
// VF's PBLE range with the addresses the VF sent.
#include "dorviw.h"
#include "dorviw_hmc.h"
#include "dorviw_layout.h"
#include "dorviw_pble_i.h"
#include "kepmemoryaccess.h"

namespace {
constexpr uint32_t kTraceMask = DORVIW_PBLE_TRACE_MASK;
constexpr uint32_t kPageAlignment = 4096;
// A PD invalidate word holds the SD index in its low bits, this flag, and the entry's index from
// bit 16 up: SD 3 and entry 5 give 0x58003.
constexpr uint32_t kPdInvalidate = 1u << 15;
constexpr uint32_t kPdIndexShift = 16;

// A paged SD's PD-entry array (the VF and the PF-for-VF routines fill it).
dorviw_status PdEntries(dorviw_hw *hw, dorviw_hmc_sd_entry *sd)
{
    // Calling this again for the same SD keeps the existing array and the entries in it, so each
    // page added to the SD can call it first.
    if (sd->pd_entry != nullptr) {
        return DORVIW_SUCCESS;
    }
    const dorviw_status status =
        dorviw_allocate_virt_mem(hw, &sd->pd_entry_virt_mem, DORVIW_HMC_PD_PER_SD * sizeof(dorviw_hmc_pd_entry));
    if (status != DORVIW_SUCCESS) {
        return status;
    }
    sd->pd_entry = static_cast<dorviw_hmc_pd_entry *>(sd->pd_entry_virt_mem.va);
    // Every entry must start with valid at 0, since the callers read that field to tell a free
    // slot from a used one.
    for (uint32_t i = 0; i < DORVIW_HMC_PD_PER_SD; ++i) {
        sd->pd_entry[i] = {};
    }
    return DORVIW_SUCCESS;
}

void FreePdEntries(dorviw_hw *hw, dorviw_hmc_sd_entry *sd)
{
    if (sd->pd_entry != nullptr) {
        (void)dorviw_free_virt_mem(hw, &sd->pd_entry_virt_mem);
        // Clearing the pointer lets PdEntries allocate a new array when the SD is used again, and
        // makes a second call here do nothing.
        sd->pd_entry = nullptr;
    }
}

bool FunctionAllowed(const dorviw_sc_dev *dev, uint8_t f)
{
    // Accepts ids 16 to 46 and the device's own id, as long as that is not above 46. On a device
    // with id 2, for example, 2 and 20 pass while 3 and 47 are refused.
    return f <= DORVIW_LAST_VF_HMC_FN && (f >= DORVIW_FIRST_VF_HMC_FN || f == dev->hmc_fn_id);
}

// Releases each valid SD of a function's PBLE range through a visitor
// (which may fail and end the walk); the SD then becomes invalid.
template <typename Visit>
dorviw_status ReleasePbleSds(dorviw_sc_dev *dev, hmc_info *info, const char *name, Visit visit)
{
    // The object table is needed as well as the SD table, because the range to walk is computed
    // from the PBLE object's base and count. A null dev->hmc_info_ptr or a failed lookup also ends
    // here, so callers may pass the record unchecked.
    if (info == nullptr || info->hmc_obj == nullptr) {
        dorviw_debug_print(dev, kTraceMask, "%s: %s: bad hmc_info ptr = NULL\n", name, name);
        return DORVIW_ERR_BAD_PTR;
    }
    if (info->sd_entry == nullptr) {
        dorviw_debug_print(dev, kTraceMask, "%s: %s: bad sd_entry ptr = NULL\n", name, name);
        return DORVIW_ERR_BAD_PTR;
    }
    uint32_t first = 0;
    uint32_t end = 0;
    dorviw_pble_sds(info, &first, &end);
    for (uint32_t s = first; s < end; ++s) {
        dorviw_hmc_sd_entry &sd = info->sd_entry[s];
        if (sd.valid == 0) {
            continue;
        }
        // The visitor releases what the SD holds and must leave the bookkeeping to this loop. If
        // it fails, the SD stays valid and uncounted while the SDs before it are already released,
        // so a later call resumes at this one.
        const dorviw_status status = visit(s, sd);
        if (status != DORVIW_SUCCESS) {
            return status;
        }
        sd.valid = 0;
        sd.pd_ref_cnt = 0;
        // The count stops at zero instead of wrapping.
        info->valid_sd_cnt = info->valid_sd_cnt > 0 ? info->valid_sd_cnt - 1 : 0;
    }
    return DORVIW_SUCCESS;
}
} // namespace

// Unlike the PF's allocation, this one adds no page itself. Chunks must have been backed through
// dorviw_vf_hmc_add_bp before, and an unbacked chunk is reported to the caller instead. The three
// outputs are optional.
dorviw_status dorviw_vf_hmc_alloc_pble(dorviw_sc_dev *dev, uint32_t row, uint32_t *first_fpm_idx, uint64_t *va,
                                       uint32_t *chunk)
{
    static const char *const kName = "dorviw_vf_hmc_alloc_pble";
    if (!dorviw_dev_valid(dev)) {
        dorviw_debug_print(dev, kTraceMask, "%s: dorviw_vf_hmc_alloc_pble: bad dev ptr\n", kName);
        return DORVIW_ERR_BAD_PTR;
    }
    dorviw_pble_row *r = dorviw_pble_row_of(dorviw_pble_of(dev), row);
    // An empty row is refused here because the remainder operations below would divide by zero.
    if (r == nullptr || r->chunks == nullptr || r->max_chunk_cnt == 0) {
        dorviw_debug_print(dev, kTraceMask, "%s: dorviw_vf_hmc_alloc_pble: bad type_info ptr\n", kName);
        return DORVIW_ERR_BAD_PTR;
    }
    // The search starts behind the chunk handed out last and wraps at the end of the row. With 4
    // chunks, next_avail 3 and chunk 3 in use, it goes on to chunk 0; coming back to the start
    // means that every chunk is taken.
    const uint32_t start = r->next_avail % r->max_chunk_cnt;
    uint32_t index = start;
    while (r->chunks[index].in_use != 0) {
        index = (index + 1) % r->max_chunk_cnt;
        if (index == start) {
            return DORVIW_ERR_PBLE_EXHAUSTED;
        }
    }
    // next_avail is left alone on this path, so after the caller has backed more chunks the search
    // starts at the same place.
    if (r->chunks[index].backed == 0) {
        dorviw_debug_print(dev, kTraceMask, "%s: dorviw_vf_hmc_alloc_pble: backing page no valid\n", kName);
        return DORVIW_ERR_PBLE_REMAINDER;
    }
    // The chunk is taken (as on the PF) so that the round robin passes it by.
    r->chunks[index].in_use = 1;
    if (first_fpm_idx != nullptr) {
        *first_fpm_idx = r->chunks[index].fpm_idx;
    }
    if (va != nullptr) {
        *va = r->chunks[index].va;
    }
    if (chunk != nullptr) {
        *chunk = index;
    }
    // Freeing a chunk does not move this position back, so a freed chunk is handed out again only
    // once the search has come round to it.
    r->next_avail = (index + 1) % r->max_chunk_cnt;
    return DORVIW_SUCCESS;
}

// Records a page or a 2 MiB block that the caller has already allocated and backs the row's next
// chunks with it. The index given out is what the PF needs, along with the physical address, in
// dorviw_pf_configure_vf_bp_for_pbles. The memory must span a full page or a full SD, since chunks
// are placed up to its end.
dorviw_status dorviw_vf_hmc_add_bp(dorviw_sc_dev *dev, dorviw_dma_mem *bp, uint32_t sd_type, uint32_t row,
                                   uint32_t *index)
{
    static const char *const kName = "dorviw_vf_hmc_add_bp";
    if (index == nullptr) {
        dorviw_debug_print(dev, kTraceMask, "%s: dorviw_vf_hmc_add_bp: invalid pd_sd_idx 0x%p\n", kName,
                           static_cast<void *>(index));
        return DORVIW_ERR_BAD_PTR;
    }
    if (bp == nullptr) {
        dorviw_debug_print(dev, kTraceMask, "%s: dorviw_vf_hmc_add_bp: bad bp ptr\n", kName);
        return DORVIW_ERR_BAD_PTR;
    }
    hmc_info *info = dorviw_dev_valid(dev) ? dev->hmc_info_ptr : nullptr;
    dorviw_pble_row *r = info != nullptr ? dorviw_pble_row_of(dorviw_pble_of(dev), row) : nullptr;
    if (info == nullptr || info->sd_entry == nullptr || info->hmc_obj == nullptr || r == nullptr ||
        r->chunks == nullptr) {
        return DORVIW_ERR_BAD_PTR;
    }
    const uint64_t base = info->hmc_obj[kDorviwPbleType].base;
    // The next chunk is found as on the PF, and the wrap of last_added + 1 to 0 again covers an
    // empty row. The caller does not choose the place: it follows from the row alone.
    const uint64_t p = static_cast<uint64_t>(r->last_added + 1) * r->chunk_size + r->first_fpm_idx;
    const uint64_t a = p * DORVIW_PBLE_SIZE + base;
    const uint32_t s = static_cast<uint32_t>(a / kDorviwSdBytes);
    const uint32_t page = static_cast<uint32_t>(a / kDorviwPageBytes);
    if (s >= info->sd_cnt) {
        return DORVIW_ERR_INVALID_SD_INDEX;
    }
    dorviw_hmc_sd_entry &sd = info->sd_entry[s];
    uint64_t address = 0;
    uint32_t n = 0;
    if (sd_type == DORVIW_SD_TYPE_PAGED) {
        // One SD cannot be both paged and direct, so a page is refused for an SD that already has
        // a direct block.
        if (sd.valid != 0 && sd.entry_type != DORVIW_SD_TYPE_PAGED) {
            return DORVIW_ERR_INVALID_SD_TYPE;
        }
        const dorviw_status status = PdEntries(dev->hw, &sd);
        if (status != DORVIW_SUCCESS) {
            return status;
        }
        dorviw_hmc_pd_entry &pd = sd.pd_entry[page % DORVIW_HMC_PD_PER_SD];
        // A page slot can be filled only once; replacing the entry would lose the record of the
        // page that its chunks already use.
        if (pd.valid != 0) {
            dorviw_debug_print(dev, kTraceMask, "%s: dorviw_vf_hmc_add_bp: invalid pble idx pd\n", kName);
            return DORVIW_ERR_INVALID_PBLE_INDEX;
        }
        // The descriptor is copied, so the caller's structure need not outlive the call. The
        // memory it describes must stay allocated until dorviw_vf_free_pbl_chunk_bp releases it
        // through this copy.
        pd.bp = *bp;
        pd.page_index = page;
        pd.sd_index = s;
        pd.rsrc_pg = 0;
        pd.valid = 1;
        ++sd.pd_ref_cnt;
        // The SD is counted with its first page only; later pages in the same SD just raise
        // pd_ref_cnt.
        if (sd.valid == 0) {
            sd.entry_type = DORVIW_SD_TYPE_PAGED;
            sd.valid = 1;
            ++info->valid_sd_cnt;
        }
        *index = page;
        const uint64_t offset = a % kDorviwPageBytes;
        address = reinterpret_cast<uintptr_t>(bp->va) + offset;
        // The chunks start at the same offset in the page as in the function's range. At offset
        // 0x400 a page has room for (4,096 - 1,024) / 256 = 12 small chunks.
        n = row == DORVIW_PBLE_ROW_4K ? 1
                                      : static_cast<uint32_t>((kDorviwPageBytes - offset) / kDorviwChunk256Bytes);
    } else {
        // Any type other than paged is handled as direct. A direct block takes the whole SD, so
        // the SD must not be in use yet.
        if (sd.valid != 0) {
            dorviw_debug_print(dev, kTraceMask, "%s: dorviw_vf_hmc_add_bp: invalid pble idx sd\n", kName);
            return DORVIW_ERR_INVALID_PBLE_INDEX;
        }
        dorviw_pble_trace("[%s,%04d] bp[%p] \n", kName, __LINE__, static_cast<void *>(bp));
        sd.bp = *bp;
        sd.bp_sd_index = s;
        sd.entry_type = DORVIW_SD_TYPE_DIRECT;
        sd.valid = 1;
        ++info->valid_sd_cnt;
        *index = s;
        const uint64_t offset = a % kDorviwSdBytes;
        address = reinterpret_cast<uintptr_t>(bp->va) + offset;
        // A start 0x1000 into the SD leaves 8,176 small or 511 large chunks.
        n = static_cast<uint32_t>(row == DORVIW_PBLE_ROW_256 ? (kDorviwSdBytes - offset) / kDorviwChunk256Bytes
                                                             : (kDorviwSdBytes - offset) / kDorviwPageBytes);
    }
    const int64_t last = r->last_added == DORVIW_PBLE_NONE ? -1 : static_cast<int64_t>(r->last_added);
    // Reaching this branch means that fewer than n chunks are left. With 20 small chunks, last 15
    // and n = 16, the count is cut to 20 - 1 - 15 = 4. A 4 KiB row does not accept a shortened
    // count and returns the remainder error.
    if (last + n >= static_cast<int64_t>(r->max_chunk_cnt)) {
        const uint32_t capped = static_cast<uint32_t>(static_cast<int64_t>(r->max_chunk_cnt) - 1 - last);
        if (row == DORVIW_PBLE_ROW_4K && capped != n) {
            return DORVIW_ERR_PBLE_REMAINDER;
        }
        n = capped;
    }
    dorviw_pble_fill_chunks(r, address, n);
    return DORVIW_SUCCESS;
}

// Enters memory that a VF allocated into the tables the engine reads. For a paged SD, index counts
// pages over the VF's whole range and is split into an SD and a slot; for a direct one it is the
// SD index itself. Only the physical address is known here, so no virtual address is stored for
// the memory.
dorviw_status dorviw_pf_configure_vf_bp_for_pbles(dorviw_sc_dev *dev, uint8_t hmc_fn_id, uint32_t sd_type,
                                                  uint32_t index, uint64_t pa)
{
    static const char *const kName = "dorviw_pf_configure_vf_bp_for_pbles";
    if (!dorviw_dev_valid(dev) || !FunctionAllowed(dev, hmc_fn_id)) {
        dorviw_debug_print(dev, kTraceMask, "%s: dorviw_pf_configure_vf_bp_for_pbles: invalid hmc_fn_id 0x%x\n", kName,
                           hmc_fn_id);
        return DORVIW_ERR_INVALID_HMC_FCN;
    }
    hmc_info *info = dorviw_pble_hmc_of(dev, hmc_fn_id);
    if (info == nullptr || info->sd_entry == nullptr) {
        dorviw_debug_print(dev, kTraceMask, "%s: dorviw_pf_configure_vf_bp_for_pbles: invalid hmc_info\n", kName);
        return DORVIW_ERR_INVALID_HMC_FCN;
    }
    if (sd_type == DORVIW_SD_TYPE_PAGED) {
        const uint32_t s = index / DORVIW_HMC_PD_PER_SD;
        if (s >= info->sd_cnt) {
            return DORVIW_ERR_INVALID_SD_INDEX;
        }
        dorviw_hmc_sd_entry &sd = info->sd_entry[s];
        // The first page of an SD also sets up the SD: a page-descriptor page for the engine, the
        // entry array for the host, and then the SD command. Later pages for the same SD go
        // straight to their slot.
        if (sd.valid == 0) {
            dorviw_status status = dorviw_allocate_dma_mem(dev->hw, &sd.pd_page, kDorviwPageBytes, kPageAlignment);
            if (status == DORVIW_SUCCESS) {
                (void)KepKMemset(sd.pd_page.va, 0, kDorviwPageBytes);
                status = PdEntries(dev->hw, &sd);
            }
            if (status != DORVIW_SUCCESS) {
                (void)dorviw_free_dma_mem(dev->hw, &sd.pd_page);
                return status;
            }
            sd.entry_type = DORVIW_SD_TYPE_PAGED;
            sd.valid = 1;
            // The descriptor page was zeroed before this command, so the engine finds no leftover
            // data in slots that are not filled yet.
            status = sd_program(dev, hmc_fn_id, sd.pd_page.pa, s, DORVIW_SD_TYPE_PAGED, true);
            if (status != DORVIW_SUCCESS) {
                dorviw_debug_print(dev, kTraceMask, "%s: CQP FAILURE\n", kName);
                return status;
            }
            ++info->valid_sd_cnt;
        }
        // An SD that was already valid may be a direct one, which has no page slots.
        if (sd.entry_type != DORVIW_SD_TYPE_PAGED || sd.pd_entry == nullptr) {
            return DORVIW_ERR_INVALID_SD_TYPE;
        }
        dorviw_hmc_pd_entry &pd = sd.pd_entry[index % DORVIW_HMC_PD_PER_SD];
        // A slot that is in use is not overwritten; the SD has to be released first.
        if (pd.valid != 0) {
            return DORVIW_ERR_INVALID_PAGE_DESC_INDEX;
        }
        pd.bp.pa = pa;
        pd.page_index = index;
        pd.sd_index = s;
        pd.rsrc_pg = 1; // the VF's page: the PF never frees it
        pd.valid = 1;
        ++sd.pd_ref_cnt;
        // The engine finds the page through the page-descriptor page.
        const uint64_t slot = pa | DORVIW_SD_DATA_VALID;
        // Slots are 8 bytes wide, so entry 5 is written at byte 40 of the descriptor page. The
        // write comes after the host-side entry is filled in, and it is what makes the page
        // visible to the engine.
        dorviw_put_qwords(static_cast<uint8_t *>(sd.pd_page.va) + 8 * (index % DORVIW_HMC_PD_PER_SD), &slot, 1);
        return DORVIW_SUCCESS;
    }
    // A direct SD is set up whole or not at all, so one that is already valid, of either type, is
    // refused.
    if (index >= info->sd_cnt || info->sd_entry[index].valid != 0) {
        dorviw_debug_print(dev, kTraceMask, "%s: dorviw_pf_configure_vf_bp_for_pbles: invalid sd index \n", kName);
        return DORVIW_ERR_INVALID_SD_INDEX;
    }
    dorviw_hmc_sd_entry &sd = info->sd_entry[index];
    sd.bp = {};
    sd.bp.pa = pa;
    sd.bp_sd_index = index;
    sd.entry_type = DORVIW_SD_TYPE_DIRECT;
    sd.valid = 1;
    const dorviw_status status = sd_program(dev, hmc_fn_id, pa, index, DORVIW_SD_TYPE_DIRECT, true);
    if (status != DORVIW_SUCCESS) {
        dorviw_debug_print(dev, kTraceMask, "%s: CQP FAILURE\n", kName);
        return status;
    }
    // Counted only after the command succeeded, as in the paged case.
    ++info->valid_sd_cnt;
    return DORVIW_SUCCESS;
}

// Undoes dorviw_pf_configure_vf_bp_for_pbles for all SDs of the function's PBLE range. It frees
// what the PF allocated itself, the entry arrays and descriptor pages, and leaves the VF's own
// pages alone.
dorviw_status dorviw_pf_unconfigure_vf_pble_bp(dorviw_sc_dev *dev, uint8_t hmc_fn_id)
{
    static const char *const kName = "dorviw_pf_unconfigure_vf_pble_bp";
    if (!dorviw_dev_valid(dev) || !FunctionAllowed(dev, hmc_fn_id)) {
        dorviw_debug_print(dev, kTraceMask, "%s: dorviw_pf_unconfigure_vf_pble_bp: invalid hmc_fn_id 0x%x\n", kName,
                           hmc_fn_id);
        return DORVIW_ERR_INVALID_HMC_FCN;
    }
    auto release = [dev, hmc_fn_id](uint32_t s, dorviw_hmc_sd_entry &sd) -> dorviw_status {
        if (sd.entry_type == DORVIW_SD_TYPE_PAGED) {
            for (uint32_t j = 0; j < DORVIW_HMC_PD_PER_SD && sd.pd_entry != nullptr; ++j) {
                // Only entries that were filled in are invalidated, and this comes before the
                // descriptor page is freed below.
                if (sd.pd_entry[j].valid != 0 && dev->is_pf != 0) {
                    dorviw_wr32(dev->hw, DORVIW_REG_PD_INVALIDATE,
                                (s & DORVIW_SD_CMD_INDEX_MASK) | kPdInvalidate | j << kPdIndexShift);
                }
                sd.pd_entry[j].valid = 0;
            }
            FreePdEntries(dev->hw, &sd);
            (void)dorviw_free_dma_mem(dev->hw, &sd.pd_page);
            return DORVIW_SUCCESS;
        }
        // For a direct SD the PF owns no memory, so clearing the SD is all there is to do. The
        // status goes back to ReleasePbleSds, which ends the walk on a failure.
        const dorviw_status status = sd_program(dev, hmc_fn_id, 0, s, DORVIW_SD_TYPE_DIRECT, false);
        if (status != DORVIW_SUCCESS) {
            dorviw_debug_print(dev, kTraceMask, "%s: CQP FAILURE\n", kName);
        }
        return status;
    };
    return ReleasePbleSds(dev, dorviw_pble_hmc_of(dev, hmc_fn_id), kName, release);
}

// The VF's half of the teardown: it frees the pages and blocks recorded by dorviw_vf_hmc_add_bp.
// The PF's SDs refer to this memory until dorviw_pf_unconfigure_vf_pble_bp has run, so that has to
// come first.
dorviw_status dorviw_vf_free_pbl_chunk_bp(dorviw_sc_dev *dev)
{
    static const char *const kName = "dorviw_vf_free_pbl_chunk_bp";
    // With an invalid device info is null, and ReleasePbleSds returns an error before the visitor
    // can use dev.
    hmc_info *info = dorviw_dev_valid(dev) ? dev->hmc_info_ptr : nullptr;
    auto release = [dev](uint32_t, dorviw_hmc_sd_entry &sd) -> dorviw_status {
        if (sd.entry_type == DORVIW_SD_TYPE_PAGED) {
            for (uint32_t j = 0; j < DORVIW_HMC_PD_PER_SD && sd.pd_entry != nullptr; ++j) {
                if (sd.pd_entry[j].valid != 0) {
                    (void)dorviw_free_dma_mem(dev->hw, &sd.pd_entry[j].bp);
                    sd.pd_entry[j].valid = 0;
                }
            }
            // The array goes after the pages, because their descriptors are stored in it. No
            // descriptor page is freed here, since dorviw_vf_hmc_add_bp does not allocate one.
            FreePdEntries(dev->hw, &sd);
        } else {
            (void)dorviw_free_dma_mem(dev->hw, &sd.bp);
        }
        return DORVIW_SUCCESS;
    };
    return ReleasePbleSds(dev, info, kName, release);
}
