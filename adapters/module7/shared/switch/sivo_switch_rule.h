// Switch rules of the 100-gigabit shared code: the filters callers pass,
// the bookkeeping entry kept per programmed rule, the VSI list maps, the
// switch-rule command with its element formats, and the rule engine that
// adds rules, joins VSIs to them through VSI lists and takes them out again.
#pragma once

#include <cstddef>
#include <cstdint>

#include "sivo_status.h"
#include "sivo_switch.h"
#include "sivo_type.h"

// Lookup types; each simple lookup type is also its recipe's index.
enum sivo_lookup_type : uint32_t {
    SIVO_SW_LKUP_ETHERTYPE = 0,
    SIVO_SW_LKUP_MAC = 1,
    SIVO_SW_LKUP_MAC_VLAN = 2,
    SIVO_SW_LKUP_PROMISC = 3,
    SIVO_SW_LKUP_VLAN = 4,
    SIVO_SW_LKUP_DFLT = 5,
    SIVO_SW_LKUP_UNUSED_6 = 6,
    SIVO_SW_LKUP_UNUSED_7 = 7,
    SIVO_SW_LKUP_ETHERTYPE_MAC = 8,
    SIVO_SW_LKUP_PROMISC_VLAN = 9,
    SIVO_SW_LKUP_LAST = 10, // port prune
    SIVO_SW_LKUP_ADV = 11,
};

// Filter actions.
enum sivo_fltr_act : uint32_t {
    SIVO_FWD_TO_VSI = 0,
    SIVO_FWD_TO_VSI_LIST = 1,
    SIVO_FWD_TO_Q = 2,
    SIVO_FWD_TO_QGRP = 3,
    SIVO_DROP_PACKET = 4,
};

// Directions of a filter (fw_act_flag).
constexpr uint16_t SIVO_FLTR_RX = 0x1;
constexpr uint16_t SIVO_FLTR_TX = 0x2;
constexpr uint16_t SIVO_FLTR_RX_LB = 0x4;

// Kinds of a filter's source.
enum : uint32_t {
    SIVO_SRC_ID_VSI = 1,
    SIVO_SRC_ID_LPORT = 3,
};

constexpr uint16_t SIVO_HW_VSI_ID_M = 0x03FF;
constexpr uint16_t SIVO_QUEUE_ID_M = 0x07FF;
constexpr uint16_t SIVO_INVAL_LG_ACT_INDEX = 0xFFFF;
constexpr uint16_t SIVO_INVAL_SW_MARKER_ID = 0xFFFF;
constexpr uint8_t SIVO_INVAL_COUNTER_ID = 0xFF;
constexpr uint16_t SIVO_MAX_VLAN_ID = 0x0FFF;
constexpr uint16_t SIVO_ETH_P_8021Q = 0x8100;
constexpr uint32_t SIVO_LKUP_DATA_SIZE = 8;

// Lookup data of one filter, by lookup type (bytes of lookup_data).
constexpr uint32_t SIVO_LKUP_VLAN_ID = 0;    // VLAN: vlan_id, then vlan_tpid, then TPID-valid byte
constexpr uint32_t SIVO_LKUP_VLAN_TPID = 2;
constexpr uint32_t SIVO_LKUP_TPID_VALID = 4;
constexpr uint32_t SIVO_LKUP_MAC_VLAN_ID = 6; // MAC + VLAN: VLAN ID after the MAC
constexpr uint32_t SIVO_LKUP_ETH_MAC = 2;     // Ethernet type + MAC: MAC after the type

struct sivo_fltr_info {
    uint32_t lookup_type; // sivo_lookup_type
    uint32_t filt_act;    // sivo_fltr_act
    uint16_t filt_rule_id;
    uint16_t fw_act_flag;
    uint16_t src;
    uint32_t src_kind;
    uint8_t lookup_data[SIVO_LKUP_DATA_SIZE];
    uint16_t fwd_target;
    uint16_t vsi_handle;
    uint8_t queue_group_size;
    uint8_t lb_en;
    uint8_t lan_en;
};

// An element of a caller's filter list.
struct sivo_fltr_list_entry {
    sivo_list_head list_entry;
    sivo_status status;
    sivo_fltr_info fltr_info;
};

// One VSI list (on the first switch record's vsi_list_maps) is declared in
// sivo_switch.h.

// The bookkeeping of one programmed rule (on its recipe's filt_rules).
struct sivo_fltr_mgmt_entry {
    sivo_vsi_list_map *vsi_list_info;
    uint16_t vsi_count;
    uint16_t lg_act_idx;
    uint16_t sw_marker_id;
    sivo_list_head list_entry;
    sivo_fltr_info fltr_info;
    uint8_t counter_index;
};

// ---- The switch-rule command ----------------------------------------------------------

constexpr uint16_t SIVO_AQC_OPC_ADD_SW_RULES = 0x02A0;
constexpr uint16_t SIVO_AQC_OPC_UPDATE_SW_RULES = 0x02A1;
constexpr uint16_t SIVO_AQC_OPC_REMOVE_SW_RULES = 0x02A2;

// Element types (first word of every element).
constexpr uint16_t SIVO_AQC_SW_RULES_T_LKUP_RX = 0;
constexpr uint16_t SIVO_AQC_SW_RULES_T_LKUP_TX = 1;
constexpr uint16_t SIVO_AQC_SW_RULES_T_LG_ACT = 2;
constexpr uint16_t SIVO_AQC_SW_RULES_T_VSI_LIST_SET = 3;
constexpr uint16_t SIVO_AQC_SW_RULES_T_VSI_LIST_CLEAR = 4;
constexpr uint16_t SIVO_AQC_SW_RULES_T_PRUNE_LIST_SET = 5;
constexpr uint16_t SIVO_AQC_SW_RULES_T_PRUNE_LIST_CLEAR = 6;

// Sizes of the elements.
constexpr uint16_t SIVO_SW_RULE_RX_TX_ETH_HDR_SIZE = 32; // lookup rule with its 16-byte header
constexpr uint16_t SIVO_SW_RULE_RX_TX_NO_HDR_SIZE = 16;  // lookup rule to remove
constexpr uint16_t SIVO_DUMMY_ETH_HDR_LEN = 16;
constexpr uint16_t SIVO_SW_RULE_VSI_LIST_HDR = 8;
constexpr uint16_t SIVO_SW_RULE_LG_ACT_HDR = 8;
constexpr uint32_t SIVO_MAX_LG_ACT = 4;
constexpr uint32_t SIVO_MAX_BULK_RULES = 128;

// Lookup rule element fields.
constexpr uint32_t SIVO_SW_RULE_TYPE = 0;
constexpr uint32_t SIVO_SW_RULE_STATUS = 2;
constexpr uint32_t SIVO_SW_RULE_RECIPE_ID = 4;
constexpr uint32_t SIVO_SW_RULE_SRC = 6;
constexpr uint32_t SIVO_SW_RULE_ACT = 8;
constexpr uint32_t SIVO_SW_RULE_INDEX = 12;
constexpr uint32_t SIVO_SW_RULE_HDR_LEN = 14;
constexpr uint32_t SIVO_SW_RULE_HDR = 16;
// VSI list and large action element fields.
constexpr uint32_t SIVO_SW_RULE_LIST_ID = 4;
constexpr uint32_t SIVO_SW_RULE_LIST_COUNT = 6;
constexpr uint32_t SIVO_SW_RULE_LIST_VSI = 8;

// Action word of a lookup rule.
constexpr uint32_t SIVO_SINGLE_ACT_VSI_FORWARDING = 0x0;
constexpr uint32_t SIVO_SINGLE_ACT_TO_Q = 0x1;
constexpr uint32_t SIVO_SINGLE_ACT_PRUNE = 0x2;
constexpr uint32_t SIVO_SINGLE_ACT_PTR = 0x2;
constexpr uint32_t SIVO_SINGLE_ACT_LB_ENABLE = 0x4;
constexpr uint32_t SIVO_SINGLE_ACT_LAN_ENABLE = 0x8;
constexpr uint32_t SIVO_SINGLE_ACT_VSI_ID_S = 4;
constexpr uint32_t SIVO_SINGLE_ACT_VSI_LIST = 0x4000;
constexpr uint32_t SIVO_SINGLE_ACT_Q_INDEX_S = 4;
constexpr uint32_t SIVO_SINGLE_ACT_Q_REGION_S = 15;
constexpr uint32_t SIVO_SINGLE_ACT_EGRESS = 0x8000;
constexpr uint32_t SIVO_SINGLE_ACT_INGRESS = 0x10000;
constexpr uint32_t SIVO_SINGLE_ACT_PTR_VAL_S = 4;
constexpr uint32_t SIVO_SINGLE_ACT_PTR_VAL_M = 0x1FFF;
constexpr uint32_t SIVO_SINGLE_ACT_VALID_BIT = 0x20000;
constexpr uint32_t SIVO_SINGLE_ACT_DROP = 0x40000;

// Large-action words.
constexpr uint32_t SIVO_LG_ACT_VSI_FORWARDING = 0;
constexpr uint32_t SIVO_LG_ACT_VSI_LIST_ID_S = 3;
constexpr uint32_t SIVO_LG_ACT_VSI_LIST = 0x2000;
constexpr uint32_t SIVO_LG_ACT_VALID_BIT = 0x10000;
constexpr uint32_t SIVO_LG_ACT_GENERIC = 5;
constexpr uint32_t SIVO_LG_ACT_GENERIC_VALUE_S = 3;
constexpr uint32_t SIVO_LG_ACT_GENERIC_OFFSET_S = 19;
constexpr uint32_t SIVO_LG_ACT_GENERIC_OFF_RX_DESC_PROF_IDX = 7;
constexpr uint32_t SIVO_LG_ACT_STAT_COUNT = 7;
constexpr uint32_t SIVO_LG_ACT_STAT_COUNT_S = 3;
constexpr uint32_t SIVO_LG_ACT_STAT_COUNT_M = 0x3F8;

// ---- The rule engine ---------------------------------------------------------------

[[nodiscard]] sivo_status sivo_aq_sw_rules(sivo_hw *hw, void *rule_list, uint16_t rule_list_sz, uint8_t num_rules,
                                           uint16_t opc);
[[nodiscard]] sivo_status sivo_vsi_list_resource(sivo_hw *hw, uint16_t *vsi_list_id, uint32_t lkup_type, uint16_t opc);
[[nodiscard]] sivo_status sivo_alloc_large_action(sivo_hw *hw, uint16_t *l_id, uint16_t num_acts);
[[nodiscard]] sivo_status sivo_send_vsi_list_rule(sivo_hw *hw, const uint16_t *vsi_handle_arr, uint16_t num_vsi,
                                                  uint16_t vsi_list_id, bool remove, uint16_t opc,
                                                  uint32_t lkup_type);
[[nodiscard]] sivo_status sivo_new_vsi_list(sivo_hw *hw, const uint16_t *vsi_handle_arr, uint16_t num_vsi,
                                            uint16_t *vsi_list_id, uint32_t lkup_type);
sivo_vsi_list_map *sivo_new_vsi_list_map(sivo_hw *hw, const uint16_t *vsi_handle_arr, uint16_t num_vsi,
                                         uint16_t vsi_list_id);
sivo_fltr_mgmt_entry *sivo_find_fwd_rule(sivo_list_head *list_head, const sivo_fltr_info *f_info);
void sivo_build_lookup_rule(sivo_hw *hw, sivo_fltr_info *f_info, uint8_t *s_rule, uint16_t opc);
[[nodiscard]] sivo_status sivo_update_fwd_rule(sivo_hw *hw, sivo_fltr_info *f_info);
[[nodiscard]] sivo_status sivo_create_fwd_rule(sivo_hw *hw, sivo_sw_recipe *recp, sivo_fltr_list_entry *f_entry);
[[nodiscard]] sivo_status sivo_add_fwd_rule(sivo_hw *hw, sivo_sw_recipe *recp, uint8_t lport,
                                            sivo_fltr_list_entry *f_entry);
[[nodiscard]] sivo_status sivo_add_vsi_to_rule(sivo_hw *hw, sivo_fltr_mgmt_entry *m_entry, sivo_fltr_info *cur_fltr,
                                               sivo_fltr_info *new_fltr);
[[nodiscard]] sivo_status sivo_add_vlan_fwd_rule(sivo_hw *hw, sivo_sw_recipe *recp, sivo_fltr_list_entry *f_entry);
[[nodiscard]] sivo_status sivo_remove_fwd_rule(sivo_hw *hw, sivo_sw_recipe *recp, sivo_fltr_list_entry *f_entry);
[[nodiscard]] sivo_status sivo_add_mac_fwd_rules(sivo_hw *hw, sivo_list_head *m_list, sivo_switch_info *sw,
                                                 uint8_t lport);
[[nodiscard]] sivo_status sivo_attach_marker_action(sivo_hw *hw, sivo_fltr_mgmt_entry *m_entry, uint16_t sw_marker,
                                                    uint16_t l_id);
sivo_vsi_list_map *sivo_find_shared_vsi_list(sivo_sw_recipe *recp, uint16_t vsi_handle, uint16_t *vsi_list_id);
[[nodiscard]] sivo_status sivo_copy_rule_for_vsi(sivo_hw *hw, uint16_t vsi_handle, sivo_list_head *vsi_list_head,
                                                 const sivo_fltr_info *fi);
[[nodiscard]] sivo_status sivo_collect_vsi_rules(sivo_hw *hw, uint16_t vsi_handle, sivo_list_head *lkup_list_head,
                                                 sivo_list_head *vsi_list_head);
void sivo_clear_all_rule_entries(sivo_hw *hw);

// ---- Helpers shared by the rule operations -----------------------------------------

// Whether a lookup type is one of the simple ones a recipe holds (not 6 or 7,
// not above the advanced type).
bool sivo_lkup_type_valid(uint32_t lkup_type);
// The lowest VSI handle set in a map, SIVO_MAX_VSI when none.
uint16_t sivo_vsi_map_first(const sivo_vsi_list_map *map);
bool sivo_vsi_map_test(const sivo_vsi_list_map *map, uint16_t vsi_handle);
void sivo_vsi_map_set(sivo_vsi_list_map *map, uint16_t vsi_handle);
void sivo_vsi_map_clear(sivo_vsi_list_map *map, uint16_t vsi_handle);
// Whether a rule forwards to the VSI (to it alone, or to a list holding it).
bool sivo_rule_fwds_to_vsi(const sivo_fltr_mgmt_entry *m_entry, uint16_t vsi_handle);
// A filter list entry's container.
inline sivo_fltr_list_entry *sivo_fltr_list_entry_of(sivo_list_head *link)
{
    return reinterpret_cast<sivo_fltr_list_entry *>(reinterpret_cast<uint8_t *>(link) -
                                                    offsetof(sivo_fltr_list_entry, list_entry));
}
inline sivo_fltr_mgmt_entry *sivo_fltr_mgmt_entry_of(sivo_list_head *link)
{
    return reinterpret_cast<sivo_fltr_mgmt_entry *>(reinterpret_cast<uint8_t *>(link) -
                                                    offsetof(sivo_fltr_mgmt_entry, list_entry));
}
// Frees every filter list entry of a list (the list is left empty).
void sivo_free_fltr_list(sivo_hw *hw, sivo_list_head *list);
