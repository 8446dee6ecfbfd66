// Physical buffer list entries of the RDMA engine: the PBLE range of a
// function handed out in chunks of 256 bytes (row 0) and 4 KiB (row 1),
// each chunk backed with host pages on its first use.
#pragma once

#include "dorviw_type.h"

#define DORVIW_SIG_PBLE 0x50495347u // "GSIP"
#define DORVIW_PBLE_ROWS 2u
#define DORVIW_PBLE_ROW_256 0u
#define DORVIW_PBLE_ROW_4K 1u
#define DORVIW_PBLE_SIZE 8u
#define DORVIW_PBLE_NONE 0xFFFFFFFFu
#define DORVIW_ERR_PBLE_REMAINDER (-32)
#define DORVIW_ERR_PBLE_EXHAUSTED (-33)

// One chunk of a row (16 bytes).
struct dorviw_pble_chunk {
    uint64_t va;
    uint32_t fpm_idx;
    uint8_t in_use;
    uint8_t backed;
};
struct dorviw_pble_row {
    uint32_t first_fpm_idx;
    uint32_t max_chunk_cnt;
    uint32_t next_avail;
    uint32_t last_added; // DORVIW_PBLE_NONE when no chunk was added
    uint32_t chunk_size; // in PBLEs
    dorviw_pble_chunk *chunks;
};
// The record in the device's PBLE pointer; the owner supplies each row's
// chunk array (max_chunk_cnt entries once the rows are set up).
struct dorviw_pble_info {
    uint32_t signature;
    dorviw_pble_row rows[DORVIW_PBLE_ROWS];
};

dorviw_status dorviw_sc_pf_hmc_init_pble(dorviw_sc_dev *dev);
dorviw_status dorviw_sc_pf_hmc_alloc_pble(dorviw_sc_dev *dev, uint32_t row, uint32_t *chunk);
dorviw_status dorviw_sc_pfvf_hmc_free_pble(dorviw_pble_info *info, uint32_t row, uint32_t chunk);
dorviw_status dorviw_sc_pf_hmc_del_pble_objects(dorviw_sc_dev *dev, uint8_t hmc_fn_id);
dorviw_status dorviw_sc_pf_hmc_pble_get_va(dorviw_pble_info *info, uint32_t row, uint32_t chunk, uint64_t *va);
dorviw_status dorviw_sc_pf_hmc_pble_get_first_fpm_idx(dorviw_pble_info *info, uint32_t row, uint32_t chunk,
                                                       uint32_t *index);
dorviw_status dorviw_pf_hmc_add_bp_for_pble(dorviw_sc_dev *dev, uint8_t hmc_fn_id, uint32_t row);

// VF-side routines and the PF's counterparts for a VF's PBLE backing.
#define DORVIW_FIRST_VF_HMC_FN 16u
#define DORVIW_LAST_VF_HMC_FN 46u
dorviw_status dorviw_vf_hmc_alloc_pble(dorviw_sc_dev *dev, uint32_t row, uint32_t *first_fpm_idx, uint64_t *va,
                                       uint32_t *chunk);
// Backs the next chunks of a row with a page the VF allocated (SD type 1: a
// 4 KiB page of a paged SD, the page index out; type 2: a 2 MiB direct SD,
// the SD index out).
dorviw_status dorviw_vf_hmc_add_bp(dorviw_sc_dev *dev, dorviw_dma_mem *bp, uint32_t sd_type, uint32_t row,
                                   uint32_t *index);
dorviw_status dorviw_pf_configure_vf_bp_for_pbles(dorviw_sc_dev *dev, uint8_t hmc_fn_id, uint32_t sd_type,
                                                  uint32_t index, uint64_t pa);
dorviw_status dorviw_pf_unconfigure_vf_pble_bp(dorviw_sc_dev *dev, uint8_t hmc_fn_id);
dorviw_status dorviw_vf_free_pbl_chunk_bp(dorviw_sc_dev *dev);
