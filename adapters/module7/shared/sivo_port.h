// The 100-gigabit port record: one per port index, created by the hardware
// initialization and freed with it. Each area adds its fields here.
#pragma once

#include <cstdint>

#include "sivo_dcb_cfg.h"
#include "sivo_sched_bw_info.h"
#include "sivo_type.h"

struct sivo_sched_node;

constexpr uint32_t SIVO_MAX_PORT_INDEX = 20;       // port indexes 0-20
constexpr uint32_t SIVO_NUM_PORT_RECORDS = 21;     // in switch mode
constexpr uint32_t SIVO_INTERNAL_PORT_INDEX = 20;  // bit added to ena_lports
constexpr uint32_t SIVO_ETH_ALEN = 6;
constexpr uint32_t SIVO_MAX_TRAFFIC_CLASS = 8;
constexpr uint32_t SIVO_AQC_TOPO_MAX_LEVEL_NUM = 9;

// Port flags.
constexpr uint8_t SIVO_PORT_FLAG_VF = 0x01;
constexpr uint8_t SIVO_PORT_FLAG_HAS_TC_NODES = 0x04;
constexpr uint8_t SIVO_PORT_FLAG_INTERNAL = 0x08;
constexpr uint8_t SIVO_PORT_FLAG_KEEP_RL_PROFILES = 0x10;
constexpr uint8_t SIVO_PORT_FLAG_VIRTUAL = 0x20;

// Link speeds of the link status.
constexpr uint16_t SIVO_AQ_LINK_SPEED_50GB = 0x0200;
constexpr uint16_t SIVO_AQ_LINK_SPEED_100GB = 0x0400;
constexpr uint8_t SIVO_AQ_LINK_UP = 0x01;

struct sivo_mac_info {
    uint8_t lan_addr[SIVO_ETH_ALEN];
    uint8_t perm_addr[SIVO_ETH_ALEN];
};

struct sivo_link_status {
    uint64_t phy_type_low;
    uint64_t phy_type_high;
    uint16_t link_speed;
    uint8_t link_info;
    uint8_t an_info;
    // Link information.
    uint8_t topo_media_conflict;
    uint16_t max_frame_size;
    uint8_t link_cfg_err;
    uint8_t lse_ena;   // link-status events enabled
    uint8_t ext_info;
    uint8_t fec_info;  // bits 2-0
    uint8_t pacing;    // bits 7-3 of the configuration byte
    uint8_t module_type[3];
};

struct sivo_port_info {
    sivo_hw *hw;
    uint8_t lport;
    uint8_t local_fwd_mode;
    uint16_t swid;
    uint16_t pf_vf_num;
    uint8_t phys_port;
    uint8_t port_flags;
    sivo_link_status link_status;
    sivo_mac_info mac;
    // Link information.
    uint8_t get_link_info;  // the link information must be refreshed
    uint32_t req_fc_mode;   // requested flow control
    uint32_t curr_fc_mode;  // current flow control: 0 none, 1 receive, 2 transmit, 3 full
    sivo_link_status link_status_old;
    uint64_t phy_type_low;  // reported with media
    uint64_t phy_type_high;
    uint32_t media_type;
    uint8_t curr_phy_cfg[24]; // the set-PHY-configuration record last accepted
    // Scheduler mirror.
    sivo_sched_node *sched_root;
    sivo_sched_node *sib_head[SIVO_MAX_TRAFFIC_CLASS][SIVO_AQC_TOPO_MAX_LEVEL_NUM];
    uint32_t last_node_teid;
    uint8_t sched_state;
    sivo_lock sched_lock;
    // Port prune rule and its VSI list (bitmap of VSI handles).
    uint8_t prune_rule_added;
    uint16_t prune_rule_id;
    uint16_t prune_list_id;
    uint32_t prune_vsi_map[SIVO_MAX_VSI / 32];
    sivo_bw_info root_bw; // saved bandwidth settings of the root and of each class node
    sivo_bw_info tc_bw[SIVO_MAX_TRAFFIC_CLASS];
    // DCB: the local, desired and remote configurations, and the DCBX
    // status (bits 0-2 the firmware's, bit 3 the software-LLDP flag).
    sivo_dcbx_cfg dcb_local;
    sivo_dcbx_cfg dcb_desired;
    sivo_dcbx_cfg dcb_remote;
    uint8_t dcbx_status;
};
