// Segment and page entries of the host-memory cache: adding a segment
// (direct backing memory, or a page table with its page records), adding
// and removing the pages of a paged segment with their descriptors, and
// releasing segments once nothing refers to them.
#include "dorv_lan_hmc.h"
#include "dorv_osdep.h"
#include "kepbytes.h"

namespace {
constexpr uint32_t kPageDescriptorSize = 8;
constexpr uint64_t kPageValid = 1;
constexpr uint32_t kPageIndexShift = 16;

struct dorv_hmc_sd_entry *Segments(struct dorv_hmc_info *hmc_info)
{
    return static_cast<struct dorv_hmc_sd_entry *>(hmc_info->sd_entry);
}

dorv_status AllocatePageRecords(struct dorv_hw *hw, struct dorv_hmc_paged_segment *paged)
{
    dorv_status status =
        dorv_alloc_virt_mem(hw, &paged->pages_mem, DORV_HMC_PD_CNT_IN_SD * sizeof(struct dorv_hmc_page_record));
    if (status != DORV_SUCCESS) {
        return status;
    }
    paged->pages = static_cast<struct dorv_hmc_page_record *>(paged->pages_mem.va);
    for (uint32_t i = 0; i < DORV_HMC_PD_CNT_IN_SD; i++) {
        paged->pages[i] = dorv_hmc_page_record{};
    }
    return DORV_SUCCESS;
}

void FreePageRecords(struct dorv_hw *hw, struct dorv_hmc_paged_segment *paged)
{
    if (paged->pages != nullptr) {
        (void)dorv_free_virt_mem(hw, &paged->pages_mem);
        paged->pages = nullptr;
    }
}

void ProgramSegment(struct dorv_hw *hw, uint32_t idx, uint64_t address, uint32_t low_bits)
{
    dorv_wr32(hw, DORV_PFHMC_SDDATAHIGH, static_cast<uint32_t>(address >> 32));
    dorv_wr32(hw, DORV_PFHMC_SDDATALOW, static_cast<uint32_t>(address) | low_bits);
    dorv_wr32(hw, DORV_PFHMC_SDCMD, idx | DORV_PFHMC_SDCMD_WRITE);
}
} // namespace

dorv_status dorv_add_sd_table_entry(struct dorv_hw *hw, struct dorv_hmc_info *hmc_info, uint32_t sd_index,
                                    uint32_t type, uint64_t direct_mode_sz)
{
    if (hmc_info->sd_entry == nullptr) {
        dorv_debug_print(hw, DORV_DEBUG_ALL, "%s: dorv_add_sd_table_entry: bad sd_entry\n", __func__);
        return DORV_ERR_BAD_PTR;
    }
    if (sd_index >= hmc_info->sd_cnt) {
        dorv_debug_print(hw, DORV_DEBUG_ALL, "%s: dorv_add_sd_table_entry: bad sd_index\n", __func__);
        return DORV_ERR_INVALID_SD_INDEX;
    }
    struct dorv_hmc_sd_entry &entry = Segments(hmc_info)[sd_index];
    if (!entry.valid) {
        dorv_status status = DORV_SUCCESS;
        if (type == DORV_SD_TYPE_PAGED) {
            if (entry.paged.page_table.va == nullptr) {
                status = dorv_alloc_dma_mem(hw, &entry.paged.page_table, 0, DORV_HMC_PAGED_BP_SIZE,
                                            DORV_HMC_PAGED_BP_SIZE);
                if (status != DORV_SUCCESS) {
                    return status;
                }
                dorv_memset(entry.paged.page_table.va, 0, DORV_HMC_PAGED_BP_SIZE, DORV_DMA_MEM);
            }
            if (entry.paged.pages == nullptr && (status = AllocatePageRecords(hw, &entry.paged)) != DORV_SUCCESS) {
                (void)dorv_free_dma_mem(hw, &entry.paged.page_table);
                return status;
            }
        } else {
            if (entry.direct.backing.va == nullptr) {
                status = dorv_alloc_dma_mem(hw, &entry.direct.backing, 0, direct_mode_sz, DORV_HMC_PAGED_BP_SIZE);
                if (status != DORV_SUCCESS) {
                    return status;
                }
            }
            entry.direct.sd_index = sd_index;
        }
        entry.type = type;
        hmc_info->ref_cnt++;
    }
    if (entry.type == DORV_SD_TYPE_DIRECT) {
        entry.direct.ref_cnt++;
    }
    return DORV_SUCCESS;
}

dorv_status dorv_add_pd_table_entry(struct dorv_hw *hw, struct dorv_hmc_info *hmc_info, uint32_t pd_index,
                                    struct dorv_dma_mem *rsrc_pg)
{
    const uint32_t sd_idx = pd_index / DORV_HMC_PD_CNT_IN_SD;
    if (hmc_info->sd_entry == nullptr || sd_idx >= hmc_info->sd_cnt) {
        dorv_debug_print(hw, DORV_DEBUG_ALL, "%s: dorv_add_pd_table_entry: bad pd_index\n", __func__);
        return DORV_ERR_INVALID_PD_INDEX;
    }
    struct dorv_hmc_sd_entry &entry = Segments(hmc_info)[sd_idx];
    if (entry.type != DORV_SD_TYPE_PAGED) {
        return DORV_SUCCESS;
    }
    // The page records go when the last page goes; a later page brings them back.
    if (entry.paged.pages == nullptr) {
        dorv_status status = AllocatePageRecords(hw, &entry.paged);
        if (status != DORV_SUCCESS) {
            return status;
        }
    }
    const uint32_t rel = pd_index % DORV_HMC_PD_CNT_IN_SD;
    struct dorv_hmc_page_record &page = entry.paged.pages[rel];
    if (!page.valid) {
        if (rsrc_pg != nullptr) {
            page.page = *rsrc_pg;
            page.caller_memory = true;
        } else {
            dorv_status status =
                dorv_alloc_dma_mem(hw, &page.page, 0, DORV_HMC_PAGED_BP_SIZE, DORV_HMC_PAGED_BP_SIZE);
            if (status != DORV_SUCCESS) {
                return status;
            }
            page.caller_memory = false;
        }
        page.page_index = rel;
        page.sd_index = sd_idx;
        uint8_t descriptor[kPageDescriptorSize];
        KepPutLe64(descriptor, page.page.pa | kPageValid);
        dorv_memcpy(static_cast<uint8_t *>(entry.paged.page_table.va) + rel * kPageDescriptorSize, descriptor,
                    kPageDescriptorSize, DORV_NONDMA_TO_DMA);
        page.valid = true;
        entry.paged.valid_pages++;
    }
    page.ref_cnt++;
    return DORV_SUCCESS;
}

dorv_status dorv_remove_pd_bp(struct dorv_hw *hw, struct dorv_hmc_info *hmc_info, uint32_t idx)
{
    const uint32_t sd_idx = idx / DORV_HMC_PD_CNT_IN_SD;
    if (hmc_info->sd_entry == nullptr || sd_idx >= hmc_info->sd_cnt) {
        dorv_debug_print(hw, DORV_DEBUG_ALL, "%s: dorv_remove_pd_bp: bad idx\n", __func__);
        return DORV_ERR_INVALID_PD_INDEX;
    }
    struct dorv_hmc_sd_entry &entry = Segments(hmc_info)[sd_idx];
    if (entry.type != DORV_SD_TYPE_PAGED) {
        dorv_debug_print(hw, DORV_DEBUG_ALL, "%s: dorv_remove_pd_bp: wrong sd_entry type\n", __func__);
        return DORV_ERR_INVALID_SD_TYPE;
    }
    const uint32_t rel = idx % DORV_HMC_PD_CNT_IN_SD;
    if (entry.paged.pages == nullptr || !entry.paged.pages[rel].valid) {
        return DORV_SUCCESS; // nothing held there
    }
    struct dorv_hmc_page_record &page = entry.paged.pages[rel];
    if (--page.ref_cnt > 0) {
        return DORV_SUCCESS;
    }
    page.valid = false;
    dorv_memset(static_cast<uint8_t *>(entry.paged.page_table.va) + rel * kPageDescriptorSize, 0,
                kPageDescriptorSize, DORV_DMA_MEM);
    entry.paged.valid_pages--;
    dorv_wr32(hw, DORV_PFHMC_PDINV, sd_idx | (rel << kPageIndexShift));
    if (!page.caller_memory) {
        (void)dorv_free_dma_mem(hw, &page.page);
    }
    page.page = dorv_dma_mem{};
    if (entry.paged.valid_pages == 0) {
        FreePageRecords(hw, &entry.paged);
    }
    return DORV_SUCCESS;
}

dorv_status dorv_hmc_release_pd_segment(struct dorv_hw *hw, struct dorv_hmc_info *hmc_info, uint32_t idx)
{
    struct dorv_hmc_sd_entry &entry = Segments(hmc_info)[idx];
    if (entry.paged.valid_pages > 0) {
        return DORV_ERR_NOT_READY;
    }
    entry.valid = false;
    hmc_info->ref_cnt--;
    ProgramSegment(hw, idx, 0, DORV_HMC_SD_PAGED_INVALID);
    FreePageRecords(hw, &entry.paged);
    if (entry.paged.page_table.va != nullptr) {
        (void)dorv_free_dma_mem(hw, &entry.paged.page_table);
    }
    return DORV_SUCCESS;
}

dorv_status dorv_hmc_release_direct_segment(struct dorv_hw *hw, struct dorv_hmc_info *hmc_info, uint32_t idx)
{
    struct dorv_hmc_sd_entry &entry = Segments(hmc_info)[idx];
    if (entry.direct.ref_cnt > 0) {
        entry.direct.ref_cnt--;
    }
    if (entry.direct.ref_cnt > 0) {
        return DORV_ERR_NOT_READY;
    }
    entry.valid = false;
    hmc_info->ref_cnt--;
    ProgramSegment(hw, idx, 0, DORV_HMC_SD_DIRECT_INVALID);
    if (entry.direct.backing.va != nullptr) {
        (void)dorv_free_dma_mem(hw, &entry.direct.backing);
    }
    return DORV_SUCCESS;
}

void dorv_hmc_program_segment(struct dorv_hw *hw, uint32_t idx, uint64_t address, uint32_t low_bits)
{
    ProgramSegment(hw, idx, address, low_bits);
}
