// Device and function capabilities of the 100-gigabit shared code: the two
// capability lists the firmware answers as 32-byte elements, parsed into a
// device record and a function record of the hardware record.
#pragma once

#include <cstdint>

struct sivo_hw;
struct sivo_cmd_details;

constexpr uint16_t SIVO_AQC_OPC_LIST_FUNC_CAPS = 0x000A;
constexpr uint16_t SIVO_AQC_OPC_LIST_DEV_CAPS = 0x000B;
constexpr uint32_t SIVO_CAPS_ELEM_SIZE = 32;
constexpr uint32_t SIVO_MAX_NUM_LED_PINS = 12;
constexpr uint32_t SIVO_MAX_NUM_SDP_PINS = 8;
constexpr uint32_t SIVO_EXT_TOPO_DEV_IMG_COUNT = 4;
constexpr uint32_t SIVO_NVM_WORD_PAIR_COUNT = 3;
constexpr uint32_t SIVO_MAX_TC_WITH_MANY_FUNCS = 4;

// Capability IDs.
enum : uint16_t {
    SIVO_AQC_CAPS_SWITCHING_MODE = 1,
    SIVO_AQC_CAPS_MANAGEABILITY_MODE = 2,
    SIVO_AQC_CAPS_OS2BMC = 4,
    SIVO_AQC_CAPS_VALID_FUNCTIONS = 5,
    SIVO_AQC_CAPS_SRIOV_WOL_PROXY = 8,
    SIVO_AQC_CAPS_802_1QBG = 21,
    SIVO_AQC_CAPS_802_1BR = 22,
    SIVO_AQC_CAPS_VSI = 23,
    SIVO_AQC_CAPS_DCB = 24,
    SIVO_AQC_CAPS_ISCSI = 34,
    SIVO_AQC_CAPS_RSS = 64,
    SIVO_AQC_CAPS_RXQS = 65,
    SIVO_AQC_CAPS_TXQS = 66,
    SIVO_AQC_CAPS_MSIX = 67,
    SIVO_AQC_CAPS_1588 = 70,
    SIVO_AQC_CAPS_MAX_MTU = 71,
    SIVO_AQC_CAPS_NVM_VER = 72,
    SIVO_AQC_CAPS_PENDING_NVM_VER = 73,
    SIVO_AQC_CAPS_OROM_VER = 74,
    SIVO_AQC_CAPS_PENDING_OROM_VER = 75,
    SIVO_AQC_CAPS_NET_VER = 76,
    SIVO_AQC_CAPS_PENDING_NET_VER = 77,
    SIVO_AQC_CAPS_LED = 97,
    SIVO_AQC_CAPS_SDP = 98,
    SIVO_AQC_CAPS_WR_CSR_PROT = 100,
    SIVO_AQC_CAPS_SENSOR_READING = 103,
    SIVO_AQC_CAPS_INLINE_IPSEC = 112,
    SIVO_AQC_CAPS_NUM_ENABLED_PORTS = 114,
    SIVO_AQC_CAPS_PCIE_RESET_AVOIDANCE = 118,
    SIVO_AQC_CAPS_POST_UPDATE_RESET_RESTRICT = 119,
    SIVO_AQC_CAPS_NVM_MGMT = 128,
    SIVO_AQC_CAPS_EXT_TOPO_DEV_IMG0 = 129,
    SIVO_AQC_CAPS_EXT_TOPO_DEV_IMG3 = 132,
    SIVO_AQC_CAPS_TX_SCHED_TOPO_COMP_MODE = 133,
    SIVO_AQC_CAPS_NAC_TOPOLOGY = 135,
    SIVO_AQC_CAPS_DYN_FLATTENING = 138,
    SIVO_AQC_CAPS_OROM_RECOVERY_UPDATE = 144,
    SIVO_AQC_CAPS_NEXT_CLUSTER_ID = 150,
    SIVO_AQC_CAPS_FW_LAG_SUPPORT = 242,
};

// One NVM word pair of capabilities 72 and 73.
struct sivo_nvm_word_pair {
    uint16_t nvm_word_address;
    uint16_t nvm_value;
};

// One external-topology device image (capabilities 129-132).
struct sivo_ext_topo_dev_img {
    uint32_t ver_high;
    uint32_t ver_low;
    uint8_t part_num;
    uint8_t load_en;
    uint8_t prog_en;
    uint8_t ver_schema;
};

// What both lists describe alike.
struct sivo_hw_common_caps {
    uint64_t wr_csr_prot;
    uint32_t switching_mode;
    uint32_t mgmt_mode;
    uint32_t mgmt_protocols_mctp;
    uint32_t os2bmc;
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
    uint32_t num_wol_proxy_fltr;
    uint32_t wol_proxy_vsi_seid;
    uint32_t led_pin_num;
    uint32_t sdp_pin_num;
    uint8_t led[SIVO_MAX_NUM_LED_PINS];
    uint8_t sdp[SIVO_MAX_NUM_SDP_PINS];
    uint8_t evb_802_1_qbg;
    uint8_t evb_802_1_qbh;
    uint8_t dcb;
    uint8_t iscsi;
    uint8_t ieee_1588;
    uint8_t mgmt_cem;
    uint8_t apm_wol_support;
    uint8_t acpi_prog_mthd;
    uint8_t proxy_support;
    uint8_t inline_ipsec;
    sivo_nvm_word_pair nvm_word_pairs[SIVO_NVM_WORD_PAIR_COUNT];
    uint32_t orom_ver;
    uint32_t base_release_ver_major;
    uint32_t base_release_ver_type;
    uint32_t base_release_ver_iana;
    uint8_t update_pending_nvm;
    uint8_t update_pending_orom;
    uint8_t update_pending_netlist;
    uint8_t fw_lockdown_support;
    uint8_t fw_lockdown_status;
    uint8_t sec_rev_disabled;
    uint8_t update_disabled;
    uint8_t nvm_unified_update;
    uint8_t netlist_auth;
    uint8_t pcie_reset_avoidance;
    uint8_t reset_restrict_support;
    sivo_ext_topo_dev_img ext_topo_dev_img[SIVO_EXT_TOPO_DEV_IMG_COUNT];
    uint8_t tx_sched_topo_comp_mode_en; // capability 133
    uint8_t dyn_flattening_en;          // capability 138
    uint8_t orom_recovery_update;       // capability 144
    uint8_t next_cluster_id_support;    // capability 150
};

// 1588 facts of the device.
struct sivo_ts_dev_info {
    uint32_t tmr_own_map;
    uint8_t tmr0_owner; // 3 bits
    uint8_t tmr1_owner; // 3 bits
    uint8_t tmr0_owned;
    uint8_t tmr1_owned;
    uint8_t ena;
    uint8_t tmr0_ena;
    uint8_t tmr1_ena;
    uint8_t ts_ll_read;
    uint8_t ts_ll_int_read;
};

// 1588 facts of the function.
struct sivo_ts_func_info {
    uint8_t clk_freq;
    uint8_t clk_src;
    uint8_t tmr_index_assoc;
    uint8_t ena;
    uint8_t tmr_index_owned;
    uint8_t src_tmr_owned;
    uint8_t tmr_ena;
    uint8_t bit12_flag; // the unnamed flag of bit 12
};

// NAC topology of the device (capability 135).
struct sivo_nac_topology {
    uint32_t mode; // bit 0 is_primary, bit 1 is_dual
    uint8_t id;    // 4 bits
};
constexpr uint32_t SIVO_NAC_TOPO_PRIMARY_M = 0x01;
constexpr uint32_t SIVO_NAC_TOPO_DUAL_M = 0x02;

struct sivo_hw_dev_caps {
    sivo_hw_common_caps common_cap;
    uint32_t num_funcs;
    uint32_t num_vsi_allocd_to_host;
    sivo_ts_dev_info ts_dev_info;
    uint32_t supported_sensors;
    uint32_t num_lports;
    uint32_t ena_lports;
    uint8_t lport_groups;
    sivo_nac_topology nac_topo;
};

struct sivo_hw_func_caps {
    sivo_hw_common_caps common_cap;
    uint32_t guar_num_vsi;
    sivo_ts_func_info ts_func_info;
};

int32_t sivo_get_caps(sivo_hw *hw);
int32_t sivo_aq_list_caps(sivo_hw *hw, void *buf, uint16_t buf_size, uint32_t *cap_count, uint16_t opc,
                          sivo_cmd_details *cd);
bool sivo_parse_common_caps(sivo_hw *hw, sivo_hw_common_caps *caps, const uint8_t *elem, const char *prefix);
void sivo_print_led_caps(sivo_hw *hw, const sivo_hw_common_caps *caps, const char *prefix, bool dbg);
void sivo_print_sdp_caps(sivo_hw *hw, const sivo_hw_common_caps *caps, const char *prefix, bool dbg);
void sivo_dump_common_caps(sivo_hw *hw, const sivo_hw_common_caps *caps, const char *prefix);
void sivo_dump_caps(sivo_hw *hw);
void sivo_dump_ptp_func_caps(sivo_hw *hw);
void sivo_dump_ptp_dev_caps(sivo_hw *hw);
