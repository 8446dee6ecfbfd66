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
