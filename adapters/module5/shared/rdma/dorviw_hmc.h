// The host-memory cache of the RDMA engine: the FPM query and commit of a
// function, reading their buffers, and the sizing of the object counts.
#pragma once

#include "dorviw_type.h"

dorviw_status dorviw_sc_init_iw_hmc(dorviw_sc_dev *dev, uint8_t hmc_fn_id);
dorviw_status fpm_query_parse(const uint8_t *buffer, hmc_info *info, dorviw_hmc_limits *limits);
dorviw_status fpm_commit_parse(const uint8_t *buffer, dorviw_hmc_obj_info *objects);
dorviw_status configure_iw_fpm(dorviw_sc_dev *dev, uint8_t hmc_fn_id);
// Queries, sizes the counts for up to qp_count queue pairs, commits them and
// allocates the SD table; the SD table is freed by dorviw_free_sd_table.
dorviw_status dorviw_config_fpm_values(dorviw_sc_dev *dev, uint32_t qp_count);
void dorviw_free_sd_table(dorviw_sc_dev *dev, hmc_info *info);
// The passes the last sizing took (its loop is bounded).
uint32_t dorviw_last_sizing_passes(void);

// HMC objects and their segment descriptors and page descriptors.
dorviw_status Create_hmc_object(dorviw_sc_dev *dev, dorviw_hmc_create_obj_info *info);
dorviw_status delete_hmc_object(dorviw_sc_dev *dev, dorviw_hmc_del_obj_info *info);
// The device's create and delete entries, whose routines are the two above.
dorviw_status dorviw_sc_create_hmc_obj(dorviw_sc_dev *dev, dorviw_hmc_create_obj_info *info);
dorviw_status dorviw_sc_del_hmc_obj(dorviw_sc_dev *dev, dorviw_hmc_del_obj_info *info);
dorviw_status dorviw_hmc_sd_grp(dorviw_sc_dev *dev, hmc_info *info, uint32_t first, uint32_t count, bool set);
dorviw_status sd_add_entry(dorviw_hw *hw, hmc_info *info, uint32_t sd_index, uint32_t type, uint64_t direct_size);
dorviw_status pd_add_entry(dorviw_hw *hw, hmc_info *info, uint32_t page_index, dorviw_dma_mem *page);
dorviw_status pd_remove_entry(dorviw_hw *hw, hmc_info *info, uint32_t page_index, bool pf);
dorviw_status sd_prepare_remove_paged(hmc_info *info, uint32_t sd_index);
dorviw_status sd_prepare_remove_direct(hmc_info *info, uint32_t sd_index);
dorviw_status hmc_create_program_sds(dorviw_sc_dev *dev, dorviw_hmc_create_obj_info *info);
dorviw_status dorviw_finish_del_sd_reg(dorviw_sc_dev *dev, dorviw_hmc_del_obj_info *info);

// HMC set-up of a VF function (16..47) by its PF, with 15 counts or null
// (each type's maximum); the VF devices by HMC function id.
dorviw_status dorviw_pf_init_vfhmc(dorviw_sc_dev *dev, uint8_t vf_hmc_fn_id, const uint32_t *counts);
dorviw_vf_dev *vf_device_find(dorviw_sc_dev *dev, uint8_t hmc_fn_id);
hmc_info *vf_hmc_info_find(dorviw_sc_dev *dev, uint8_t hmc_fn_id);
