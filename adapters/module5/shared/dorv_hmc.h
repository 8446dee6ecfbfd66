// Records of the LAN host-memory cache of a 40-gigabit function that the
// module reads besides the cache code itself: the segment entries that
// hmc.sd_entry points at (one per 2 MB segment) and the page records of a
// paged segment.
#pragma once

#include <cstdint>

#include "dorv_type.h"

#define DORV_SD_TYPE_INVALID 0u
#define DORV_SD_TYPE_PAGED 1u
#define DORV_SD_TYPE_DIRECT 2u

// One 4 KB page of a paged segment.
struct dorv_hmc_page_record {
    bool valid;
    bool caller_memory; // the page memory was given by the caller
    struct dorv_dma_mem page;
    uint32_t page_index;
    uint32_t ref_cnt;
    uint32_t sd_index;
};

struct dorv_hmc_paged_segment {
    struct dorv_dma_mem page_table;     // 4096 bytes of page descriptors
    struct dorv_hmc_page_record *pages; // 512 records, or null
    struct dorv_virt_mem pages_mem;
    uint32_t valid_pages;
};

struct dorv_hmc_direct_segment {
    struct dorv_dma_mem backing;
    uint32_t sd_index;
    uint32_t ref_cnt;
};

struct dorv_hmc_sd_entry {
    uint32_t type; // DORV_SD_TYPE_*
    bool valid;
    struct dorv_hmc_paged_segment paged;
    struct dorv_hmc_direct_segment direct;
};
