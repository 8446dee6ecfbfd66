// Physical buffer list entries: the rows of the PBLE range, handing out and
// freeing chunks, backing a row's next chunks with host pages (a direct
// 2 MiB SD or a page of a paged SD), and releasing the range's backing.
#include "dorviw.h"
#include "dorviw_hmc.h"
#include "dorviw_layout.h"
#include "dorviw_pble_i.h"
#include "dorviw_vchnl.h"

namespace {
constexpr uint32_t kPbleType = kDorviwPbleType;
constexpr uint64_t kSdBytes = kDorviwSdBytes;
constexpr uint64_t kPageBytes = kDorviwPageBytes;
constexpr uint32_t kChunk256 = kDorviwChunk256Bytes;
constexpr uint32_t kChunks256PerPage = kPageBytes / kChunk256;
constexpr uint32_t kTraceMask = DORVIW_PBLE_TRACE_MASK;
// Both chunk sizes are counted in 8-byte PBLEs: 32 entries fill 256 bytes and 512 entries fill 4
// KiB.
constexpr uint32_t kChunk256Pbles = 32;
constexpr uint32_t kChunk4kPbles = 512;
constexpr uint32_t kPblesPer4kChunk = 1024; // one 4 KiB chunk per 1,024 PBLEs of the count
// Each 1,024 PBLEs are split into halves: one 4 KiB chunk takes 512 entries and 16 chunks of 256
// bytes take the other 512. That is why a small chunk is counted per 64 PBLEs although it holds
// only 32.
constexpr uint32_t kPblesPer256Chunk = 64;
constexpr uint32_t k256ChunksPer4k = 16;
} // namespace

// The text is formatted here first and then passed on as the argument of "%s", so a percent sign
// in the finished line is not read as a format again. Text beyond 255 characters is cut off.
void dorviw_pble_trace(const char *format, ...)
{
    char line[256];
    va_list arguments;
    va_start(arguments, format);
    (void)vsnprintf(line, sizeof line, format, arguments);
    va_end(arguments);
    (void)KepDebugPrintRaw("%s", line);
}

// Neither the device's own record nor the lookup's answer is checked here, so the callers test the
// result for null before they use it.
hmc_info *dorviw_pble_hmc_of(dorviw_sc_dev *dev, uint8_t hmc_fn_id)
{
    if (hmc_fn_id == dev->hmc_fn_id) {
        return dev->hmc_info_ptr;
    }
    return vf_hmc_info_find(dev, hmc_fn_id);
}

// The range is half open. A base of 0x1FF000 with 1,024 PBLEs ends at byte 0x200FFF, so it touches
// SDs 0 and 1 and gives first 0, end 2. A count of zero has its own case because the "- 1" would
// otherwise wrap at base 0. The last step pulls first down to end, so a range beyond the SD table
// gives an empty loop.
void dorviw_pble_sds(const hmc_info *info, uint32_t *first, uint32_t *end)
{
    const dorviw_hmc_obj_info &obj = info->hmc_obj[kPbleType];
    *first = static_cast<uint32_t>(obj.base / kSdBytes);
    *end = obj.cnt == 0 ? *first
                        : static_cast<uint32_t>((obj.base + static_cast<uint64_t>(obj.cnt) * DORVIW_PBLE_SIZE - 1) /
                                                    kSdBytes +
                                                1);
    *end = *end < info->sd_cnt ? *end : info->sd_cnt;
    *first = *first < *end ? *first : *end;
}

// A null record and a row number of 2 or more both give null, which lets callers cover the two
// cases with one test.
dorviw_pble_row *dorviw_pble_row_of(dorviw_pble_info *info, uint32_t row)
{
    return info != nullptr && row < DORVIW_PBLE_ROWS ? &info->rows[row] : nullptr;
}

// There is no bounds check here: the caller must have capped n so that last_added + n stays below
// max_chunk_cnt. The memory at address has to be contiguous for all n chunks, since each chunk's
// va is computed from it.
void dorviw_pble_fill_chunks(dorviw_pble_row *r, uint64_t address, uint32_t n)
{
    const uint32_t first = r->last_added + 1; // DORVIW_PBLE_NONE + 1 == 0
    for (uint32_t i = 0; i < n; ++i) {
        dorviw_pble_chunk &c = r->chunks[first + i];
        c.va = address + static_cast<uint64_t>(i) * r->chunk_size * DORVIW_PBLE_SIZE;
        // For example, chunk 3 of a 256-byte row that starts at PBLE 2048 gets 3 * 32 + 2048 =
        // 2144.
        c.fpm_idx = (first + i) * r->chunk_size + r->first_fpm_idx;
        c.backed = 1;
        c.in_use = 0;
    }
    // Unsigned wrap also covers the first batch: 0xFFFFFFFF + 8 gives 7, the index of the eighth
    // chunk.
    r->last_added += n;
}

// Splits the PBLE range into the two rows, with the 4 KiB chunks first and the 256-byte chunks
// behind them. Only the row fields are set: no page is backed here and the chunk arrays are not
// touched. It has to run before any chunk is handed out, because the other routines take their
// indexes and limits from these fields.
dorviw_status dorviw_sc_pf_hmc_init_pble(dorviw_sc_dev *dev)
{
    static const char *const kName = "dorviw_sc_pf_hmc_init_pble";
    if (!dorviw_dev_valid(dev)) {
        dorviw_debug_print(dev, kTraceMask, "%s: dorviw_sc_pf_hmc_init_pble: bad dev ptr\n", kName);
        return DORVIW_ERR_BAD_PTR;
    }
    hmc_info *hmc = dev->hmc_info_ptr;
    dorviw_pble_info *info = dorviw_pble_of(dev);
    if (hmc == nullptr || hmc->signature != DORVIW_SIG_HMC || hmc->hmc_obj == nullptr || info == nullptr) {
        dorviw_debug_print(dev, kTraceMask, "%s: dorviw_sc_pf_hmc_init_pble: bad hmc_info->signature\n", kName);
        return DORVIW_ERR_BAD_PTR;
    }
    const uint32_t count = hmc->hmc_obj[kPbleType].cnt;
    const uint64_t base = hmc->hmc_obj[kPbleType].base;
    uint32_t chunks4k = count / kPblesPer4kChunk;
    const uint32_t chunks256 = count / kPblesPer256Chunk;
    // This holds only when count is a multiple of 1,024. With 4,096 PBLEs there are 4 large and 64
    // small chunks, and (64 + 16 * 4) * 32 is 4,096 again; with 4,160 the sum gives 4,128 and the
    // call fails.
    if ((chunks256 + k256ChunksPer4k * chunks4k) * kChunk256Pbles != count) {
        dorviw_debug_print(dev, kTraceMask, "%s: dorviw_sc_pf_hmc_init_pble: wrong chunk cnt calculation\n", kName);
        return DORVIW_ERR_INVALID_SIZE;
    }
    dorviw_pble_trace("[%s,%04d] base[%llxh] total_pble_cnt[x%04X] chunk_cnt_4k[x%04X] chunk_cnt_256[x%04X] \n", kName,
                      __LINE__, static_cast<unsigned long long>(base), count, chunks4k, chunks256);
    info->signature = DORVIW_SIG_PBLE;
    uint32_t skip = 0;
    // A 4 KiB chunk must start on a page boundary, so the entries before the first boundary are
    // skipped and one large chunk is given up to make room for them. A base 0x800 into a page
    // skips 2,048 / 8 = 256 entries, fewer than the 512 that the dropped chunk would have used.
    if (base % kPageBytes != 0) {
        skip = static_cast<uint32_t>((kPageBytes - base % kPageBytes) / DORVIW_PBLE_SIZE);
        chunks4k -= 1;
        dorviw_pble_trace("[%s,%04d] initial_fpm_idx[%04d] chunk_cnt_4k[%04d] \n", kName, __LINE__, skip, chunks4k);
    }
    dorviw_pble_row &row4k = info->rows[DORVIW_PBLE_ROW_4K];
    row4k.first_fpm_idx = skip;
    row4k.max_chunk_cnt = chunks4k;
    row4k.next_avail = 0;
    row4k.last_added = DORVIW_PBLE_NONE;
    row4k.chunk_size = kChunk4kPbles;
    dorviw_pble_row &row256 = info->rows[DORVIW_PBLE_ROW_256];
    // With nothing skipped and 4 large chunks, the small chunks start at PBLE 2048. The start is
    // page aligned too, because both terms of the sum keep that alignment.
    row256.first_fpm_idx = skip + kChunk4kPbles * chunks4k;
    row256.max_chunk_cnt = chunks256;
    row256.next_avail = 0;
    row256.last_added = DORVIW_PBLE_NONE;
    row256.chunk_size = kChunk256Pbles;
    for (uint32_t i = 0; i < DORVIW_PBLE_ROWS; ++i) {
        const dorviw_pble_row &r = info->rows[i];
        dorviw_pble_trace("[%s,%04d] i=%d first_fpm_idx[x%04X] max_chunk_cnt[x%04X] next_avail[x%04X]"
                          "last_added_chunk[x%04X] chunk_size[x%04X]\n",
                          kName, __LINE__, i, r.first_fpm_idx, r.max_chunk_cnt, r.next_avail, r.last_added,
                          r.chunk_size);
    }
    return DORVIW_SUCCESS;
}

// Takes the lowest free chunk of the row and backs it on demand. The search starts at 0 on each
// call and does not use next_avail, so a freed low chunk is reused before a new page is added.
dorviw_status dorviw_sc_pf_hmc_alloc_pble(dorviw_sc_dev *dev, uint32_t row, uint32_t *chunk)
{
    static const char *const kName = "dorviw_sc_pf_hmc_alloc_pble";
    if (!dorviw_dev_valid(dev)) {
        dorviw_debug_print(dev, kTraceMask, "%s: dorviw_sc_pf_hmc_alloc_pble: bad dev ptr\n", kName);
        return DORVIW_ERR_BAD_PTR;
    }
    dorviw_pble_row *r = dorviw_pble_row_of(dorviw_pble_of(dev), row);
    if (r == nullptr || r->chunks == nullptr) {
        dorviw_debug_print(dev, kTraceMask, "%s: dorviw_sc_pf_hmc_alloc_pble: bad chunk_info ptr\n", kName);
        return DORVIW_ERR_BAD_PTR;
    }
    uint32_t index = 0;
    while (index < r->max_chunk_cnt && r->chunks[index].in_use != 0) {
        ++index;
    }
    if (index == r->max_chunk_cnt) {
        return DORVIW_ERR_PBLE_EXHAUSTED;
    }
    // Chunks are backed in index order, so the first free chunk without backing is the one right
    // after last_added, which is where the call below starts. One call may back many chunks, and
    // later allocations then skip this step.
    if (r->chunks[index].backed == 0) {
        const dorviw_status status = dorviw_pf_hmc_add_bp_for_pble(dev, dev->hmc_fn_id, row);
        if (status != DORVIW_SUCCESS) {
            return status;
        }
    }
    // The index is optional; the chunk is marked as taken even when the caller passes null.
    if (chunk != nullptr) {
        *chunk = index;
    }
    r->chunks[index].in_use = 1;
    dorviw_pble_trace("[%s,%04d] next_avail[%04d] \n", kName, __LINE__, index);
    return DORVIW_SUCCESS;
}

// Works out where the row's next unbacked chunk lies in the function's range, makes sure that an
// SD and, if paged, a page stand behind that place, and then marks as many chunks as that memory
// holds. The order matters: the chunks are filled in last, so a failure on the way leaves
// last_added and the chunks unchanged.
dorviw_status dorviw_pf_hmc_add_bp_for_pble(dorviw_sc_dev *dev, uint8_t hmc_fn_id, uint32_t row)
{
    static const char *const kName = "dorviw_pf_hmc_add_bp_for_pble";
    hmc_info *info = dorviw_dev_valid(dev) ? dorviw_pble_hmc_of(dev, hmc_fn_id) : nullptr;
    dorviw_pble_row *r = info != nullptr ? dorviw_pble_row_of(dorviw_pble_of(dev), row) : nullptr;
    if (info == nullptr || info->sd_entry == nullptr || info->hmc_obj == nullptr || r == nullptr ||
        r->chunks == nullptr) {
        dorviw_debug_print(dev, kTraceMask, "%s: dorviw_pf_hmc_add_bp_for_pble: bad hmc_info\n", kName);
        return DORVIW_ERR_BAD_PTR;
    }
    const bool pf = dev->is_pf != 0;
    const uint64_t base = info->hmc_obj[kPbleType].base;
    // Before the first batch last_added + 1 wraps to 0, so p is the row's first PBLE. With
    // last_added 2 in a 4 KiB row starting at 0, p is 3 * 512 = 1536, which is 12,288 bytes past
    // the base.
    const uint64_t p = static_cast<uint64_t>(r->last_added + 1) * r->chunk_size + r->first_fpm_idx;
    const uint64_t a = p * DORVIW_PBLE_SIZE + base;
    const uint32_t s = static_cast<uint32_t>(a / kSdBytes);
    const uint32_t k = static_cast<uint32_t>(a / kPageBytes);
    if (s >= info->sd_cnt) {
        dorviw_debug_print(dev, kTraceMask, "%s: pf_hmc_add_bp_for_pble: error\n", kName);
        return DORVIW_ERR_INVALID_SD_INDEX;
    }
    dorviw_hmc_sd_entry &sd = info->sd_entry[s];
    // Remembered now because the steps further down program the SD only if this call set it up; an
    // SD that was already valid is just reused.
    const bool sdWasValid = sd.valid != 0;
    if (!sdWasValid) {
        // Starting from an error status makes the paged attempt the common fallback. It runs when
        // the device is a VF, when the address is not at the start of an SD, and when the direct 2
        // MiB attempt fails.
        dorviw_status status = DORVIW_ERR_INVALID_SD_TYPE;
        if (pf && k % DORVIW_HMC_PD_PER_SD == 0) {
            status = sd_add_entry(dev->hw, info, s, DORVIW_SD_TYPE_DIRECT, kSdBytes);
        }
        if (status != DORVIW_SUCCESS) {
            status = sd_add_entry(dev->hw, info, s, DORVIW_SD_TYPE_PAGED, kSdBytes);
        }
        if (status != DORVIW_SUCCESS) {
            dorviw_debug_print(dev, kTraceMask, "%s: pf_hmc_add_bp_for_pble: error\n", kName);
            return status;
        }
    }
    uint64_t address = 0;
    uint32_t n = 0;
    const uint64_t offsetInPage = (p * DORVIW_PBLE_SIZE + base) % kPageBytes;
    if (sd.entry_type == DORVIW_SD_TYPE_PAGED) {
        dorviw_hmc_pd_entry &pd = sd.pd_entry[k % DORVIW_HMC_PD_PER_SD];
        // Small chunks of one page share its entry, and an entry that is already valid is reused
        // without another allocation.
        if (pd.valid == 0) {
            const dorviw_status status = pd_add_entry(dev->hw, info, k, nullptr);
            if (status != DORVIW_SUCCESS) {
                return status;
            }
        }
        address = reinterpret_cast<uintptr_t>(pd.bp.va) + offsetInPage;
        // A 4 KiB chunk fills the whole page. For small chunks only the rest of the page counts:
        // an offset of 0x800 leaves 16 - 8 = 8 chunks.
        n = row == DORVIW_PBLE_ROW_4K ? 1 : kChunks256PerPage - static_cast<uint32_t>(offsetInPage / kChunk256);
    } else {
        const uint64_t offsetInSd = (p * DORVIW_PBLE_SIZE + base) % kSdBytes;
        address = reinterpret_cast<uintptr_t>(sd.bp.va) + offsetInSd;
        // A direct SD backs everything up to its end in one go: from offset 0 that is 8,192 small
        // or 512 large chunks.
        n = row == DORVIW_PBLE_ROW_256 ? static_cast<uint32_t>(kSdBytes / kChunk256 - offsetInSd / kChunk256)
                                       : static_cast<uint32_t>(kSdBytes / kPageBytes - offsetInSd / kPageBytes);
    }
    if (!sdWasValid) {
        sd.valid = 1;
        // Only the PF issues the SD command. The engine is given the page-descriptor page for a
        // paged SD and the backing memory itself for a direct one.
        if (pf) {
            const uint64_t pa = sd.entry_type == DORVIW_SD_TYPE_PAGED ? sd.pd_page.pa : sd.bp.pa;
            const dorviw_status status = sd_program(dev, hmc_fn_id, pa, s, sd.entry_type, true);
            if (status != DORVIW_SUCCESS) {
                dorviw_debug_print(dev, kTraceMask, "%s: CQP FAILURE\n", kName);
                return status;
            }
        }
    }
    // The last added chunk, -1 when none.
    const int64_t last = r->last_added == DORVIW_PBLE_NONE ? -1 : static_cast<int64_t>(r->last_added);
    // Signed arithmetic lets "none added" count as -1, so an empty row with n = 8 compares 7, the
    // last index of the batch, with the row's size.
    if (last + n < static_cast<int64_t>(r->max_chunk_cnt)) {
        dorviw_pble_trace("[%s,%04d] cnt_to_allocate[x%04x]\n", kName, __LINE__, n);
    } else {
        // The memory may reach past the end of the row. With 10 chunks, last 7 and n = 8, only 10
        // - 1 - 7 = 2 are left. A row of small chunks takes the shorter count; a 4 KiB row takes
        // it only when it is the whole row.
        const uint32_t remainder = static_cast<uint32_t>(static_cast<int64_t>(r->max_chunk_cnt) - 1 - last);
        if (row == DORVIW_PBLE_ROW_4K && remainder != n && remainder != r->max_chunk_cnt) {
            return DORVIW_ERR_PBLE_REMAINDER;
        }
        n = remainder;
    }
    if (!pf) {
        // A VF's PBLEs become objects of its function on the PF first.
        const uint32_t count = n * r->chunk_size;
        const dorviw_status status = dorviw_vchnl_vf_add_hmc_objs(dev, kPbleType, r->first_fpm_idx, count);
        if (status != DORVIW_SUCCESS) {
            dorviw_pble_trace("Add PBLEs (%u starting at 0x%08X) failed (%d)\n", count, r->first_fpm_idx, status);
            return status;
        }
    }
    dorviw_pble_fill_chunks(r, address, n);
    return DORVIW_SUCCESS;
}

// The index is checked against the row's size only, so the caller must pass a chunk it got from an
// allocation; the address is set when the chunk is backed.
dorviw_status dorviw_sc_pf_hmc_pble_get_va(dorviw_pble_info *info, uint32_t row, uint32_t chunk, uint64_t *va)
{
    static const char *const kName = "dorviw_sc_pf_hmc_pble_get_va";
    dorviw_pble_trace("[%s,%04d] type[%d] idx[%04d] \n", kName, __LINE__, row, chunk);
    dorviw_pble_row *r = dorviw_pble_row_of(info, row);
    if (r == nullptr || r->chunks == nullptr || chunk >= r->max_chunk_cnt) {
        dorviw_debug_print(nullptr, kTraceMask, "%s: dorviw_sc_pf_hmc_pble_get_va: invalid pble index 0x%x\n", kName,
                           chunk);
        return DORVIW_ERR_INVALID_PBLE_INDEX;
    }
    if (va != nullptr) {
        *va = r->chunks[chunk].va;
    }
    return DORVIW_SUCCESS;
}

// Gives the chunk's first PBLE counted from the start of the function's PBLE range, as the fill
// step stored it.
dorviw_status dorviw_sc_pf_hmc_pble_get_first_fpm_idx(dorviw_pble_info *info, uint32_t row, uint32_t chunk,
                                                       uint32_t *index)
{
    static const char *const kName = "dorviw_sc_pf_hmc_pble_get_first_fpm_idx";
    dorviw_pble_trace("[%s,%04d] type[%d] idx[%04d] \n", kName, __LINE__, row, chunk);
    dorviw_pble_row *r = dorviw_pble_row_of(info, row);
    if (r == nullptr || r->chunks == nullptr || chunk >= r->max_chunk_cnt) {
        dorviw_debug_print(nullptr, kTraceMask, "%s: pble_get_first_fpm_idx: invalid pble index 0x%x\n", kName, chunk);
        return DORVIW_ERR_INVALID_PBLE_INDEX;
    }
    if (index != nullptr) {
        *index = r->chunks[chunk].fpm_idx;
    }
    return DORVIW_SUCCESS;
}

dorviw_status dorviw_sc_pfvf_hmc_free_pble(dorviw_pble_info *info, uint32_t row, uint32_t chunk)
{
    static const char *const kName = "dorviw_sc_pfvf_hmc_free_pble";
    dorviw_pble_row *r = dorviw_pble_row_of(info, row);
    if (r == nullptr || r->chunks == nullptr) {
        dorviw_debug_print(nullptr, kTraceMask, "%s: dorviw_sc_pfvf_hmc_free_pble: bad type_info ptr\n", kName);
        return DORVIW_ERR_BAD_PTR;
    }
    if (chunk >= r->max_chunk_cnt) {
        dorviw_debug_print(nullptr, kTraceMask, "%s: dorviw_sc_pfvf_hmc_free_pble: invalid pble index 0x%x\n", kName,
                           chunk);
        return DORVIW_ERR_INVALID_PBLE_INDEX;
    }
    // The backing, address and PBLE index stay in place, so the next allocation of this chunk
    // needs no new page. Freeing a chunk twice has no further effect.
    r->chunks[chunk].in_use = 0;
    return DORVIW_SUCCESS;
}

// Walks the SDs under the range and releases their memory. SDs that are not valid are skipped, so
// a call after a failure goes on with the SD that failed.
dorviw_status dorviw_sc_pf_hmc_del_pble_objects(dorviw_sc_dev *dev, uint8_t hmc_fn_id)
{
    static const char *const kName = "dorviw_sc_pf_hmc_del_pble_objects";
    hmc_info *info = dorviw_dev_valid(dev) ? dorviw_pble_hmc_of(dev, hmc_fn_id) : nullptr;
    if (info == nullptr || info->sd_entry == nullptr || info->hmc_obj == nullptr) {
        dorviw_debug_print(dev, kTraceMask,
                           "%s: dorviw_pf_hmc_delete_pble_objects: bad hmc_info or hmc_info->sd_table.sd_entry\n",
                           kName);
        return DORVIW_ERR_BAD_PTR;
    }
    // Page-descriptor invalidation is written only when the PF releases its own range, not when it
    // works on a VF's.
    const bool own = dev->is_pf != 0 && hmc_fn_id == dev->hmc_fn_id;
    uint32_t firstSd = 0;
    uint32_t endSd = 0;
    dorviw_pble_sds(info, &firstSd, &endSd);
    for (uint32_t i = firstSd; i < endSd; ++i) {
        dorviw_hmc_sd_entry &sd = info->sd_entry[i];
        if (sd.valid == 0) {
            continue;
        }
        if (sd.entry_type == DORVIW_SD_TYPE_PAGED) {
            for (uint32_t j = 0; j < DORVIW_HMC_PD_PER_SD && sd.pd_entry != nullptr; ++j) {
                dorviw_hmc_pd_entry &pd = sd.pd_entry[j];
                if (pd.valid == 0) {
                    continue;
                }
                if (own) {
                    dorviw_wr32(dev->hw, DORVIW_REG_PD_INVALIDATE,
                                (i & DORVIW_SD_CMD_INDEX_MASK) | 1u << 15 | j << 16);
                }
                dorviw_pble_trace("%s,%04d] index[%04d] pd_entry[%p] rsrc_pg[%s]\n", kName, __LINE__, j,
                                  static_cast<void *>(&pd), pd.rsrc_pg != 0 ? "True" : "False");
                // A page flagged with rsrc_pg belongs to someone else and is not freed here; only
                // its entry is dropped.
                if (pd.rsrc_pg == 0) {
                    dorviw_pble_trace("%s,%04d] index[%04d] pd_entry[%p] rsrc_pg[False]\n", kName, __LINE__, j,
                                      static_cast<void *>(&pd));
                    (void)dorviw_free_dma_mem(dev->hw, &pd.bp);
                }
                pd.valid = 0;
                sd.pd_ref_cnt = sd.pd_ref_cnt > 0 ? sd.pd_ref_cnt - 1 : 0;
                // The last valid entry is gone, so the entry array itself can be freed. The loop
                // must stop here because pd_entry no longer points to anything.
                if (sd.pd_ref_cnt == 0) {
                    dorviw_pble_trace("%s,%04d] calling dorviw_free_virt_mem [i=%04d,j=%04d] sd_entry[%p] "
                                      "&pd_entry_virt_mem[%p] \n",
                                      kName, __LINE__, i, j, static_cast<void *>(&sd),
                                      static_cast<void *>(&sd.pd_entry_virt_mem));
                    (void)dorviw_free_virt_mem(dev->hw, &sd.pd_entry_virt_mem);
                    sd.pd_entry = nullptr;
                    break;
                }
            }
            dorviw_pble_trace("%s,%04d] calling dorviw_free_dma_mem &sd_entry->u.bp.addr[%p] "
                              "sd_entry->u.bp.addr.va[%p] pd_page_addr.va[%p]\n",
                              kName, __LINE__, static_cast<void *>(&sd.bp), sd.bp.va, sd.pd_page.va);
            (void)dorviw_free_dma_mem(dev->hw, &sd.pd_page);
        } else {
            // The SD is cleared in the engine before its memory is freed, so that the engine no
            // longer refers to pages returned to the host. If the command fails, the memory is
            // kept and the SD stays valid.
            const dorviw_status status = sd_program(dev, hmc_fn_id, 0, i, sd.entry_type, false);
            if (status != DORVIW_SUCCESS) {
                dorviw_pble_trace("%s,%04d] CLEAR SD CQP CMD failed\n", kName, __LINE__);
                return status;
            }
            (void)dorviw_free_dma_mem(dev->hw, &sd.bp);
        }
        sd.valid = 0;
        info->valid_sd_cnt = info->valid_sd_cnt > 0 ? info->valid_sd_cnt - 1 : 0;
    }
    return DORVIW_SUCCESS;
}
