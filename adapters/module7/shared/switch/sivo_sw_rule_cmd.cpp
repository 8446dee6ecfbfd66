// The switch-rule command and the pieces every rule operation builds on:
// VSI list and large-action resources, VSI list set/clear elements, VSI
// list maps, lookup-rule elements and the single-rule update.
#include "sivo_debug.h"
#include "sivo_switch_rule.h"

#include <cstring>

#include "kepbytes.h"
#include "sivo_aq_desc.h"
#include "sivo_controlq.h"
#include "sivo_osdep.h"
#include "sivo_port.h"
#include "sivo_sendpolicy.h"
#include "sivo_sw_res.h"
#include "sivo_vsi.h"

namespace {
constexpr uint32_t kNumRulesByte = 16;
// The switch ID byte of a VSI's properties.
constexpr uint32_t kVsiPropsSwid = 2;
constexpr uint8_t kDummyEthHeader[SIVO_DUMMY_ETH_HDR_LEN] = {0x02, 0, 0, 0, 0, 0, 0x02, 0,
                                                             0,    0, 0, 0, 0x81, 0x00, 0, 0};
// Header bytes of a lookup rule.
constexpr uint32_t kHdrEthType = 12;
constexpr uint32_t kHdrVlanTci = 14;

void sivo_put_be16(uint8_t *p, uint16_t value)
{
    p[0] = static_cast<uint8_t>(value >> 8);
    p[1] = static_cast<uint8_t>(value);
}

bool sivo_is_prune_lkup(uint32_t lkup_type)
{
    return lkup_type == SIVO_SW_LKUP_VLAN || lkup_type == SIVO_SW_LKUP_LAST;
}

// The port index whose switch the transmit rule's VSI belongs to.
uint32_t sivo_tx_rule_port_index(sivo_hw *hw, const sivo_fltr_info *f_info)
{
    if (!hw->bmsm_mode) {
        return 0;
    }
    if (f_info->src_kind == SIVO_SRC_ID_LPORT) {
        return f_info->src & 0xFFu;
    }
    const sivo_vsi_ctx *vsi = sivo_get_vsi_ctx(hw, f_info->vsi_handle);
    if (vsi == nullptr || hw->ena_lports == 0 || hw->port_info == nullptr) {
        return 0;
    }
    for (uint32_t i = 0; i <= SIVO_MAX_PORT_INDEX; i++) {
        if ((hw->ena_lports & (1u << i)) != 0 && hw->port_info[i].swid == vsi->info[kVsiPropsSwid]) {
            return i;
        }
    }
    return 0;
}

uint32_t sivo_highest_bit(uint32_t value)
{
    uint32_t index = 0;
    while (value >>= 1) {
        index++;
    }
    return index;
}
} // namespace

bool sivo_lkup_type_valid(uint32_t lkup_type)
{
    return lkup_type <= SIVO_SW_LKUP_ADV && lkup_type != SIVO_SW_LKUP_UNUSED_6 && lkup_type != SIVO_SW_LKUP_UNUSED_7;
}

uint16_t sivo_vsi_map_first(const sivo_vsi_list_map *map)
{
    for (uint16_t i = 0; i < SIVO_MAX_VSI; i++) {
        if (sivo_vsi_map_test(map, i)) {
            return i;
        }
    }
    return SIVO_MAX_VSI;
}

bool sivo_vsi_map_test(const sivo_vsi_list_map *map, uint16_t vsi_handle)
{
    return vsi_handle < SIVO_MAX_VSI && (map->vsi_map[vsi_handle / 32] & (1u << (vsi_handle % 32))) != 0;
}

void sivo_vsi_map_set(sivo_vsi_list_map *map, uint16_t vsi_handle)
{
    if (vsi_handle < SIVO_MAX_VSI) {
        map->vsi_map[vsi_handle / 32] |= 1u << (vsi_handle % 32);
    }
}

void sivo_vsi_map_clear(sivo_vsi_list_map *map, uint16_t vsi_handle)
{
    if (vsi_handle < SIVO_MAX_VSI) {
        map->vsi_map[vsi_handle / 32] &= ~(1u << (vsi_handle % 32));
    }
}

bool sivo_rule_fwds_to_vsi(const sivo_fltr_mgmt_entry *m_entry, uint16_t vsi_handle)
{
    if (m_entry->fltr_info.filt_act == SIVO_FWD_TO_VSI) {
        return m_entry->fltr_info.vsi_handle == vsi_handle;
    }
    return m_entry->fltr_info.filt_act == SIVO_FWD_TO_VSI_LIST && m_entry->vsi_list_info != nullptr &&
           sivo_vsi_map_test(m_entry->vsi_list_info, vsi_handle);
}

void sivo_free_fltr_list(sivo_hw *hw, sivo_list_head *list)
{
    while (!sivo_list_empty(list)) {
        sivo_list_head *link = list->next;
        sivo_list_del(link);
        sivo_free(hw, sivo_fltr_list_entry_of(link));
    }
}

sivo_status sivo_aq_sw_rules(sivo_hw *hw, void *rule_list, uint16_t rule_list_sz, uint8_t num_rules, uint16_t opc)
{
    sivo_debug_print(hw, SIVO_DBG_TRACE, "%s\n", "sivo_aq_sw_rules");
    if (opc != SIVO_AQC_OPC_ADD_SW_RULES && opc != SIVO_AQC_OPC_UPDATE_SW_RULES &&
        opc != SIVO_AQC_OPC_REMOVE_SW_RULES) {
        return SIVO_ERR_PARAM;
    }
    KEP_ADMINQ_DESCRIPTOR desc;
    sivo_fill_default_cmd_desc(&desc, opc);
    sivo_desc_set_rd(&desc, SIVO_AQ_FLAG_RD);
    sivo_desc_set16(&desc, kNumRulesByte, num_rules);
    const sivo_status status = sivo_aq_send_cmd(hw, &desc, rule_list, rule_list_sz, nullptr);
    if (opc != SIVO_AQC_OPC_ADD_SW_RULES && hw->adminq.sq_last_status == SIVO_AQ_RC_ENOENT) {
        return SIVO_ERR_DOES_NOT_EXIST;
    }
    return status;
}

sivo_status sivo_vsi_list_resource(sivo_hw *hw, uint16_t *vsi_list_id, uint32_t lkup_type, uint16_t opc)
{
    if (!sivo_lkup_type_valid(lkup_type)) {
        return SIVO_ERR_PARAM;
    }
    const uint16_t type = sivo_is_prune_lkup(lkup_type) ? SIVO_AQC_RES_TYPE_VSI_LIST_PRUNE : SIVO_AQC_RES_TYPE_VSI_LIST_REP;
    return sivo_alloc_free_one_res(hw, type, opc, vsi_list_id);
}

sivo_status sivo_alloc_large_action(sivo_hw *hw, uint16_t *l_id, uint16_t num_acts)
{
    static const uint16_t kTypes[SIVO_MAX_LG_ACT] = {SIVO_AQC_RES_TYPE_WIDE_TABLE_1, SIVO_AQC_RES_TYPE_WIDE_TABLE_2,
                                                     SIVO_AQC_RES_TYPE_WIDE_TABLE_4, SIVO_AQC_RES_TYPE_WIDE_TABLE_4};
    if (num_acts == 0 || num_acts > SIVO_MAX_LG_ACT) {
        return SIVO_ERR_PARAM;
    }
    return sivo_alloc_free_one_res(hw, kTypes[num_acts - 1], SIVO_AQC_OPC_ALLOC_RES, l_id);
}

sivo_status sivo_send_vsi_list_rule(sivo_hw *hw, const uint16_t *vsi_handle_arr, uint16_t num_vsi,
                                    uint16_t vsi_list_id, bool remove, uint16_t opc, uint32_t lkup_type)
{
    if (num_vsi == 0 || !sivo_lkup_type_valid(lkup_type)) {
        return SIVO_ERR_PARAM;
    }
    uint16_t rule_type = 0;
    if (sivo_is_prune_lkup(lkup_type)) {
        rule_type = remove ? SIVO_AQC_SW_RULES_T_PRUNE_LIST_CLEAR : SIVO_AQC_SW_RULES_T_PRUNE_LIST_SET;
    } else {
        rule_type = remove ? SIVO_AQC_SW_RULES_T_VSI_LIST_CLEAR : SIVO_AQC_SW_RULES_T_VSI_LIST_SET;
    }
    const uint32_t size = SIVO_SW_RULE_VSI_LIST_HDR + 2u * num_vsi;
    auto *s_rule = static_cast<uint8_t *>(sivo_malloc(hw, size));
    if (s_rule == nullptr) {
        return SIVO_ERR_NO_MEMORY;
    }
    for (uint32_t i = 0; i < num_vsi; i++) {
        if (!sivo_is_vsi_valid(hw, vsi_handle_arr[i])) {
            sivo_free(hw, s_rule);
            return SIVO_ERR_PARAM;
        }
        KepPutLe16(s_rule + SIVO_SW_RULE_LIST_VSI + 2 * i, sivo_get_hw_vsi_num(hw, vsi_handle_arr[i]));
    }
    KepPutLe16(s_rule + SIVO_SW_RULE_TYPE, rule_type);
    KepPutLe16(s_rule + SIVO_SW_RULE_LIST_ID, vsi_list_id);
    KepPutLe16(s_rule + SIVO_SW_RULE_LIST_COUNT, num_vsi);
    const sivo_status status = sivo_aq_sw_rules(hw, s_rule, static_cast<uint16_t>(size), 1, opc);
    sivo_free(hw, s_rule);
    return status;
}

sivo_status sivo_new_vsi_list(sivo_hw *hw, const uint16_t *vsi_handle_arr, uint16_t num_vsi, uint16_t *vsi_list_id,
                              uint32_t lkup_type)
{
    sivo_status status = sivo_vsi_list_resource(hw, vsi_list_id, lkup_type, SIVO_AQC_OPC_ALLOC_RES);
    if (status != SIVO_SUCCESS) {
        return status;
    }
    return sivo_send_vsi_list_rule(hw, vsi_handle_arr, num_vsi, *vsi_list_id, false, SIVO_AQC_OPC_ADD_SW_RULES,
                                   lkup_type);
}

sivo_vsi_list_map *sivo_new_vsi_list_map(sivo_hw *hw, const uint16_t *vsi_handle_arr, uint16_t num_vsi,
                                         uint16_t vsi_list_id)
{
    auto *map = static_cast<sivo_vsi_list_map *>(sivo_malloc(hw, sizeof(sivo_vsi_list_map)));
    if (map == nullptr) {
        return nullptr;
    }
    map->vsi_list_id = vsi_list_id;
    map->ref_cnt = 1;
    for (uint32_t i = 0; i < num_vsi; i++) {
        sivo_vsi_map_set(map, vsi_handle_arr[i]);
    }
    sivo_list_add_tail(&map->list_entry, &hw->switch_info[0].vsi_list_maps);
    return map;
}

sivo_fltr_mgmt_entry *sivo_find_fwd_rule(sivo_list_head *list_head, const sivo_fltr_info *f_info)
{
    for (sivo_list_head *link = list_head->next; link != list_head; link = link->next) {
        sivo_fltr_mgmt_entry *entry = sivo_fltr_mgmt_entry_of(link);
        if (std::memcmp(entry->fltr_info.lookup_data, f_info->lookup_data, SIVO_LKUP_DATA_SIZE) == 0 &&
            entry->fltr_info.fw_act_flag == f_info->fw_act_flag) {
            return entry;
        }
    }
    return nullptr;
}

void sivo_build_lookup_rule(sivo_hw *hw, sivo_fltr_info *f_info, uint8_t *s_rule, uint16_t opc)
{
    std::memset(s_rule, 0, SIVO_SW_RULE_RX_TX_ETH_HDR_SIZE);
    uint8_t *hdr = s_rule + SIVO_SW_RULE_HDR;
    std::memcpy(hdr, kDummyEthHeader, SIVO_DUMMY_ETH_HDR_LEN);
    f_info->lb_en = 0;
    f_info->lan_en = 0;
    const uint32_t lkup = f_info->lookup_type;
    const uint8_t *data = f_info->lookup_data;

    if ((f_info->fw_act_flag & SIVO_FLTR_TX) != 0 && f_info->filt_act <= SIVO_FWD_TO_QGRP) {
        f_info->lb_en = lkup != SIVO_SW_LKUP_VLAN ? 1 : 0;
        const uint32_t port = sivo_tx_rule_port_index(hw, f_info);
        const bool multicast_mac =
            (lkup == SIVO_SW_LKUP_MAC || lkup == SIVO_SW_LKUP_MAC_VLAN) && (data[0] & 0x1u) != 0;
        if (!hw->veb_mode[port] || lkup == SIVO_SW_LKUP_ETHERTYPE || lkup == SIVO_SW_LKUP_PROMISC ||
            lkup == SIVO_SW_LKUP_VLAN || lkup == SIVO_SW_LKUP_DFLT || lkup == SIVO_SW_LKUP_ETHERTYPE_MAC ||
            lkup == SIVO_SW_LKUP_PROMISC_VLAN || multicast_mac) {
            f_info->lan_en = 1;
        }
    }
    if ((f_info->fw_act_flag & SIVO_FLTR_RX_LB) != 0) {
        f_info->lb_en = 0;
        f_info->lan_en = 1;
    }

    uint32_t act = 0;
    switch (f_info->filt_act) {
    case SIVO_FWD_TO_VSI:
        act = (f_info->fwd_target & SIVO_HW_VSI_ID_M) << SIVO_SINGLE_ACT_VSI_ID_S;
        act |= lkup != SIVO_SW_LKUP_VLAN ? SIVO_SINGLE_ACT_VALID_BIT : 0;
        break;
    case SIVO_FWD_TO_VSI_LIST:
        act = ((f_info->fwd_target & SIVO_HW_VSI_ID_M) << SIVO_SINGLE_ACT_VSI_ID_S) | SIVO_SINGLE_ACT_VSI_LIST;
        act |= lkup != SIVO_SW_LKUP_VLAN ? SIVO_SINGLE_ACT_VALID_BIT : 0;
        break;
    case SIVO_FWD_TO_Q:
        act = ((f_info->fwd_target & SIVO_QUEUE_ID_M) << SIVO_SINGLE_ACT_Q_INDEX_S) | SIVO_SINGLE_ACT_TO_Q;
        break;
    case SIVO_FWD_TO_QGRP: {
        const uint32_t region = f_info->queue_group_size != 0 ? sivo_highest_bit(f_info->queue_group_size) : 0;
        act = (region << SIVO_SINGLE_ACT_Q_REGION_S) |
              ((f_info->fwd_target & SIVO_QUEUE_ID_M) << SIVO_SINGLE_ACT_Q_INDEX_S) | SIVO_SINGLE_ACT_TO_Q;
        break;
    }
    case SIVO_DROP_PACKET:
        act = SIVO_SINGLE_ACT_VALID_BIT | SIVO_SINGLE_ACT_DROP;
        break;
    default:
        return;
    }
    act |= f_info->lb_en ? SIVO_SINGLE_ACT_LB_ENABLE : 0;
    act |= f_info->lan_en ? SIVO_SINGLE_ACT_LAN_ENABLE : 0;

    bool has_vlan = false;
    uint16_t vlan_id = 0;
    uint16_t vlan_tpid = SIVO_ETH_P_8021Q;
    switch (lkup) {
    case SIVO_SW_LKUP_ETHERTYPE:
        sivo_put_be16(hdr + kHdrEthType, KepGetLe16(data));
        break;
    case SIVO_SW_LKUP_MAC:
    case SIVO_SW_LKUP_PROMISC:
        std::memcpy(hdr, data, SIVO_ETH_ALEN);
        break;
    case SIVO_SW_LKUP_MAC_VLAN:
    case SIVO_SW_LKUP_PROMISC_VLAN:
        std::memcpy(hdr, data, SIVO_ETH_ALEN);
        vlan_id = KepGetLe16(data + SIVO_LKUP_MAC_VLAN_ID);
        has_vlan = true;
        break;
    case SIVO_SW_LKUP_VLAN:
        vlan_id = KepGetLe16(data + SIVO_LKUP_VLAN_ID);
        if (data[SIVO_LKUP_TPID_VALID] != 0) {
            vlan_tpid = KepGetLe16(data + SIVO_LKUP_VLAN_TPID);
        }
        has_vlan = true;
        if (f_info->filt_act == SIVO_FWD_TO_VSI || f_info->filt_act == SIVO_FWD_TO_VSI_LIST) {
            act |= SIVO_SINGLE_ACT_PRUNE | SIVO_SINGLE_ACT_EGRESS | SIVO_SINGLE_ACT_INGRESS;
        }
        break;
    case SIVO_SW_LKUP_ETHERTYPE_MAC:
        sivo_put_be16(hdr + kHdrEthType, KepGetLe16(data));
        std::memcpy(hdr, data + SIVO_LKUP_ETH_MAC, SIVO_ETH_ALEN);
        break;
    default:
        break;
    }
    if (has_vlan && vlan_id <= SIVO_MAX_VLAN_ID) {
        sivo_put_be16(hdr + kHdrEthType, lkup == SIVO_SW_LKUP_VLAN ? vlan_tpid : SIVO_ETH_P_8021Q);
        sivo_put_be16(hdr + kHdrVlanTci, vlan_id);
    }
    KepPutLe16(s_rule + SIVO_SW_RULE_TYPE, (f_info->fw_act_flag & SIVO_FLTR_RX) != 0 ? SIVO_AQC_SW_RULES_T_LKUP_RX
                                                                                      : SIVO_AQC_SW_RULES_T_LKUP_TX);
    KepPutLe16(s_rule + SIVO_SW_RULE_RECIPE_ID, static_cast<uint16_t>(lkup));
    KepPutLe16(s_rule + SIVO_SW_RULE_SRC, f_info->src);
    KepPutLe32(s_rule + SIVO_SW_RULE_ACT, act);
    if (opc != SIVO_AQC_OPC_UPDATE_SW_RULES) {
        KepPutLe16(s_rule + SIVO_SW_RULE_HDR_LEN, SIVO_DUMMY_ETH_HDR_LEN);
    }
}

sivo_status sivo_update_fwd_rule(sivo_hw *hw, sivo_fltr_info *f_info)
{
    auto *s_rule = static_cast<uint8_t *>(sivo_malloc(hw, SIVO_SW_RULE_RX_TX_ETH_HDR_SIZE));
    if (s_rule == nullptr) {
        return SIVO_ERR_NO_MEMORY;
    }
    sivo_build_lookup_rule(hw, f_info, s_rule, SIVO_AQC_OPC_UPDATE_SW_RULES);
    KepPutLe16(s_rule + SIVO_SW_RULE_INDEX, f_info->filt_rule_id);
    const sivo_status status =
        sivo_aq_sw_rules(hw, s_rule, SIVO_SW_RULE_RX_TX_ETH_HDR_SIZE, 1, SIVO_AQC_OPC_UPDATE_SW_RULES);
    sivo_free(hw, s_rule);
    return status;
}
