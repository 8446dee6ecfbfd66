// The J63 capability records that the firmware's device and function
// capability lists fill into the hardware record: the common part both lists
// share, then each list's own fields.
#pragma once

#include <cstdint>

#define TESK_EXT_TOPO_DEV_IMG_COUNT 4u

struct tesk_hw_common_caps {
    uint32_t valid_functions;
    uint32_t active_tc_bitmap;
    uint32_t maxtc;
    uint32_t rss_table_size;
    uint32_t rss_table_entry_width;
    uint32_t num_rxq;
    uint32_t rxq_first_id;
    uint32_t num_txq;
    uint32_t txq_first_id;
    uint32_t num_msix_vectors;
    uint32_t msix_vector_first_id;
    uint32_t max_mtu;
    uint8_t sr_iov_1_1;
    uint8_t qorvix;
    uint8_t dcb;
    uint8_t ieee_1588;
    uint8_t update_pending_nvm;
    uint8_t update_pending_orom;
    uint8_t update_pending_netlist;
    uint8_t sec_rev_disabled;
    uint8_t update_disabled;
    uint8_t nvm_unified_update;
    uint8_t netlist_auth;
    uint8_t pcie_reset_avoidance;
    uint8_t reset_restrict_support;
    uint32_t ext_topo_dev_img_ver_high[TESK_EXT_TOPO_DEV_IMG_COUNT];
    uint32_t ext_topo_dev_img_ver_low[TESK_EXT_TOPO_DEV_IMG_COUNT];
    uint8_t ext_topo_dev_img_part_num[TESK_EXT_TOPO_DEV_IMG_COUNT];
    uint8_t ext_topo_dev_img_load_en[TESK_EXT_TOPO_DEV_IMG_COUNT];
    uint8_t ext_topo_dev_img_prog_en[TESK_EXT_TOPO_DEV_IMG_COUNT];
    uint8_t orom_recovery_update;
    uint8_t next_cluster_id_support;
    uint8_t ptp_by_phy_support;
    // Firmware lockdown: supported, and in place (the logical id's bits 0
    // and 1 of the lockdown element).
    uint8_t fw_lockdown_support;
    uint8_t fw_lockdown_status;
};

// The device's time-sync capability (id 0x0046 of the device list).
struct tesk_ts_dev_info {
    uint32_t ena_ports;
    uint32_t tmr_own_map;
    uint32_t tmr0_owner;
    uint32_t tmr1_owner;
    uint8_t tmr0_owned;
    uint8_t tmr1_owned;
    uint8_t ieee_1588;
    uint8_t tmr0_ena;
    uint8_t tmr1_ena;
};

struct tesk_hw_dev_caps {
    tesk_hw_common_caps common_cap;
    uint32_t num_vfs_exposed;
    uint32_t num_vsi_allocd_to_host;
    uint32_t num_gorlance_fltr;
    tesk_ts_dev_info ts_dev_info;
    uint32_t num_funcs;
};

// The function's time-sync capability (id 0x0046 of the function list).
struct tesk_ts_func_info {
    uint32_t valid_clk_freq;
    uint8_t clk_freq;
    uint8_t clk_src;
    uint8_t tmr_index_assoc;
    uint8_t ieee_1588;
    uint8_t tmr_index_owned;
    uint8_t src_tmr_owned;
    uint8_t tmr_ena;
};

struct tesk_hw_func_caps {
    tesk_hw_common_caps common_cap;
    uint32_t num_allocd_vfs;
    uint32_t vf_base_id;
    uint32_t guar_num_vsi;
    tesk_ts_func_info ts_func_info;
};
