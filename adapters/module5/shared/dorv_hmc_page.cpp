// A copy of one backing page of the LAN host-memory cache for the caller: a
// direct segment's memory or one page of a paged segment.
#include <cstring>

#include "dorv_data_services.h"
#include "dorv_hmc.h"
#include "dorv_i.h"
#include "kepmemoryaccess.h"
#include "kepos_debug.h"

KEP_STATUS _KepDorvReadHmcPage(KEP_ADAPTER_HANDLE Handle, uint32_t SegmentIndex, uint32_t PageIndex,
                               struct dorv_hmc_page *Page)
{
    if (Page == nullptr || Page->buffer == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    const struct dorv_hmc_info &hmc = _KepDorvHw(Handle)->hmc;
    const auto *segments = static_cast<const struct dorv_hmc_sd_entry *>(hmc.sd_entry);
    if (segments == nullptr) {
        KepDebugPrint(DORV_DEBUG_HMC, "HMC is not allocated");
        return KEP_STATUS_HMC_NOT_INITIALIZED;
    }
    Page->segment_count = hmc.sd_cnt;
    if (SegmentIndex >= hmc.sd_cnt) {
        KepDebugPrint(DORV_DEBUG_HMC, "Asked SdIndex %d is greater than limit %d", SegmentIndex, hmc.sd_cnt);
        return KEP_STATUS_HMC_PAGE_NOT_VALID;
    }
    if (PageIndex >= DORV_HMC_PAGES_PER_SEGMENT) {
        KepDebugPrint(DORV_DEBUG_HMC, "Asked PdIndex %d is greater than limit %d", PageIndex,
                      DORV_HMC_PAGES_PER_SEGMENT);
        return KEP_STATUS_HMC_PAGE_NOT_VALID;
    }
    std::memset(Page->buffer, 0, Page->buffer_length);
    Page->kind = DORV_HMC_PAGE_KIND_NONE;
    Page->page_size = 0;
    Page->reference_count = 0;
    Page->valid = 0;
    const struct dorv_hmc_sd_entry &segment = segments[SegmentIndex];
    const struct dorv_dma_mem *source = nullptr;
    if (segment.type == DORV_SD_TYPE_PAGED) {
        if (segment.paged.pages == nullptr) {
            return KEP_STATUS_HMC_PAGE_NOT_ALLOCATED;
        }
        Page->segment_index = SegmentIndex;
        Page->page_index = PageIndex;
        const struct dorv_hmc_page_record &record = segment.paged.pages[PageIndex];
        if (!record.valid) {
            return KEP_SUCCESS;
        }
        source = &record.page;
        Page->reference_count = record.ref_cnt;
        Page->kind = DORV_HMC_PAGE_KIND_PAGED;
    } else if (segment.type == DORV_SD_TYPE_DIRECT) {
        if (!segment.valid) {
            return KEP_SUCCESS;
        }
        Page->segment_index = SegmentIndex;
        source = &segment.direct.backing;
        Page->reference_count = segment.direct.ref_cnt;
        Page->kind = DORV_HMC_PAGE_KIND_DIRECT;
    } else if (segment.type == DORV_SD_TYPE_INVALID) {
        return KEP_SUCCESS;
    } else {
        return KEP_STATUS_NOT_IMPLEMENTED;
    }
    Page->valid = 1;
    Page->page_size = source->size;
    if (Page->buffer_length <= Page->page_size) {
        return KEP_STATUS_NOT_ENOUGH_SPACE;
    }
    (void)KepKtoUMemcpy(Page->buffer, source->va, source->size);
    return KEP_SUCCESS;
}
