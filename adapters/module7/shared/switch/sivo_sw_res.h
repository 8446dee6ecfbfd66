// Switch resources of the 100-gigabit shared code: single elements of a
// resource type (VSI lists, large actions, counters, RSS global lookup
// tables, switch IDs), the resource queries, mirror rules and storm
// control.
#pragma once

#include <cstdint>

#include "sivo_status.h"
#include "sivo_type.h"

// Resource types of the allocate/free command.
constexpr uint16_t SIVO_AQC_RES_TYPE_VEB_COUNTER = 0x0000;
constexpr uint16_t SIVO_AQC_RES_TYPE_COUNTER = 0x0001;
constexpr uint16_t SIVO_AQC_RES_TYPE_VSI_LIST_REP = 0x0003;
constexpr uint16_t SIVO_AQC_RES_TYPE_VSI_LIST_PRUNE = 0x0004;
constexpr uint16_t SIVO_AQC_RES_TYPE_SWID = 0x0007;
constexpr uint16_t SIVO_AQC_RES_TYPE_SWID_SHARED = 0x0087;
constexpr uint16_t SIVO_AQC_RES_TYPE_WIDE_TABLE_1 = 0x000A;
constexpr uint16_t SIVO_AQC_RES_TYPE_WIDE_TABLE_2 = 0x000B;
constexpr uint16_t SIVO_AQC_RES_TYPE_WIDE_TABLE_4 = 0x000C;
constexpr uint16_t SIVO_AQC_RES_TYPE_GLOBAL_RSS_HASH = 0x0020;
constexpr uint16_t SIVO_AQC_RES_TYPE_GLOBAL_RSS_HASH_SHARED = 0x00A0;
// The buffer of one element: type, count 1, the element.
constexpr uint16_t SIVO_ONE_RES_BUF_SIZE = 6;

// Allocates (0x0208) or frees (0x0209) one element of a resource type; on
// allocate the element comes back in *res_id.
[[nodiscard]] sivo_status sivo_alloc_free_one_res(sivo_hw *hw, uint16_t res_type, uint16_t opc, uint16_t *res_id);

[[nodiscard]] sivo_status sivo_alloc_rss_global_lut(sivo_hw *hw, bool shared_res, uint16_t *global_lut_id);
[[nodiscard]] sivo_status sivo_free_rss_global_lut(sivo_hw *hw, uint16_t global_lut_id);
[[nodiscard]] sivo_status sivo_alloc_sw(sivo_hw *hw, bool ena_stats, bool shared_res, uint16_t *sw_id,
                                        uint16_t *counter_id);
[[nodiscard]] sivo_status sivo_free_sw(sivo_hw *hw, uint16_t sw_id, uint16_t counter_id);

// Resource queries.
constexpr uint16_t SIVO_AQC_OPC_GET_RES_ALLOC = 0x0204;
constexpr uint16_t SIVO_AQC_OPC_GET_RES_DESC = 0x020A;
constexpr uint16_t SIVO_AQ_GET_RES_ALLOC_BUF_LEN = 1280;
[[nodiscard]] sivo_status sivo_aq_get_res_alloc(sivo_hw *hw, uint16_t *num_entries, void *buf, uint16_t buf_size,
                                                sivo_cmd_details *cd);
[[nodiscard]] sivo_status sivo_aq_get_res_descs(sivo_hw *hw, uint16_t num_entries, void *buf, uint16_t buf_size,
                                                uint16_t res_type, bool res_shared, uint16_t *desc_id,
                                                sivo_cmd_details *cd);

// Mirror rules.
constexpr uint16_t SIVO_AQC_OPC_ADD_UPDATE_MIR_RULE = 0x0260;
constexpr uint16_t SIVO_AQC_OPC_DEL_MIR_RULE = 0x0261;
constexpr uint16_t SIVO_AQC_RULE_TYPE_VPORT_INGRESS = 1;
constexpr uint16_t SIVO_AQC_RULE_TYPE_VPORT_EGRESS = 2;
constexpr uint16_t SIVO_AQC_RULE_TYPE_PPORT_INGRESS = 6;
constexpr uint16_t SIVO_AQC_RULE_TYPE_PPORT_EGRESS = 7;
constexpr uint16_t SIVO_MIRROR_RULE_ID_NEW = 0xFFFF;
constexpr uint16_t SIVO_MIRROR_RULE_ID_MAX = 64;
// A VSI entry of a mirror rule: bits 10-0 the VSI number, bit 15 set to
// take the VSI out of the rule.
constexpr uint16_t SIVO_AQC_RULE_MIRRORING_VSI_M = 0x07FF;
constexpr uint16_t SIVO_AQC_RULE_ACT_M = 0x8000;
[[nodiscard]] sivo_status sivo_aq_add_update_mirror_rule(sivo_hw *hw, uint16_t rule_type, uint16_t dest_vsi,
                                                         uint16_t count, const uint16_t *mr_list,
                                                         sivo_cmd_details *cd, uint16_t *rule_id);
[[nodiscard]] sivo_status sivo_aq_delete_mirror_rule(sivo_hw *hw, uint16_t rule_id, bool keep_allocd,
                                                     sivo_cmd_details *cd);

// Storm control.
constexpr uint16_t SIVO_AQC_OPC_SET_STORM_CFG = 0x0280;
constexpr uint16_t SIVO_AQC_OPC_GET_STORM_CFG = 0x0281;
constexpr uint32_t SIVO_AQ_THRESHOLD_M = 0x7FFFF;
[[nodiscard]] sivo_status sivo_aq_set_storm_ctrl(sivo_hw *hw, uint32_t bcast_thresh, uint32_t mcast_thresh,
                                                 uint32_t ctl_bitmask);
[[nodiscard]] sivo_status sivo_aq_get_storm_ctrl(sivo_hw *hw, uint32_t *bcast_thresh, uint32_t *mcast_thresh,
                                                 uint32_t *ctl_bitmask);
