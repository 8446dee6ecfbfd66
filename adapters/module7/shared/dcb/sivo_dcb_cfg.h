// The DCB configuration records of the 100-gigabit shared code: one DCB
// configuration (ETS, PFC, applications, DSCP map and DCBX mode) as the
// LLDP MIB parser fills it and the MIB builder reads it. Each port keeps
// its local, desired and remote configuration.
#pragma once

#include <cstdint>

constexpr uint32_t SIVO_MAX_USER_PRIORITY = 8;
constexpr uint32_t SIVO_DCBX_MAX_APPS = 64;
constexpr uint32_t SIVO_DSCP_NUM_VAL = 64;

// ETS configuration or recommendation.
struct sivo_dcb_ets {
    uint8_t willing;
    uint8_t cbs;
    uint8_t max_tcs;
    uint8_t prio_table[SIVO_MAX_USER_PRIORITY]; // traffic class of each user priority
    uint8_t tc_bw[SIVO_MAX_USER_PRIORITY];      // TC bandwidth in percent
    uint8_t tsa[SIVO_MAX_USER_PRIORITY];        // 0 strict priority, 2 ETS
};

struct sivo_dcb_pfc {
    uint8_t willing;
    uint8_t mbc;
    uint8_t pfc_cap;
    uint8_t pfc_enable;
};

struct sivo_dcb_app {
    uint16_t prot_id;
    uint8_t priority;
    uint8_t selector;
};

struct sivo_dcbx_cfg {
    uint32_t app_count;
    uint32_t tlv_status; // the CEE TLV status word of the firmware's CEE answer
    sivo_dcb_ets ets_cfg;
    sivo_dcb_ets ets_rec;
    sivo_dcb_pfc pfc;
    uint8_t pfc_mode; // 0 VLAN priority mode, else DSCP mode
    sivo_dcb_app apps[SIVO_DCBX_MAX_APPS];
    uint64_t dscp_mapped;
    uint8_t dscp_map[SIVO_DSCP_NUM_VAL];
    uint8_t dcbx_mode; // 1 CEE, 2 IEEE
    uint8_t app_mode;  // 1 when the applications are non-willing
};
