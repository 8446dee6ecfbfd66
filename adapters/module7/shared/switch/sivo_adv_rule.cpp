// Adding advanced rules: the recipe for the lookups, a packet template
// carrying their headers with the values written under their masks, the
// rule programmed with the switch-rule command and booked on its recipe;
// an equal rule for a further VSI joins the existing one through a VSI list.
#include <bit>
#include <cstring>

#include "kepbytes.h"
#include "sivo_adv.h"
#include "sivo_flex_pipe.h"
#include "sivo_osdep.h"
#include "sivo_port.h"
#include "sivo_tunnel.h"
#include "sivo_vlan.h"
#include "sivo_vsi.h"

namespace {
constexpr uint32_t kLbLanEnable = SIVO_SINGLE_ACT_LB_ENABLE | SIVO_SINGLE_ACT_LAN_ENABLE;

uint32_t QueueRegion(uint8_t queue_group_size)
{
    return queue_group_size != 0 ? static_cast<uint32_t>(std::bit_width(queue_group_size) - 1) : 0;
}

// The action word of a rule, or false for an action it cannot take.
bool ActionOf(const sivo_adv_rule_info *rinfo, uint32_t *act)
{
    uint32_t a = rinfo->act_valid ? (rinfo->act_bits & kLbLanEnable) : kLbLanEnable;
    const sivo_adv_rule_act &sw_act = rinfo->sw_act;
    switch (sw_act.filt_act) {
    case SIVO_FWD_TO_VSI:
        a |= ((sw_act.fwd_target & SIVO_HW_VSI_ID_M) << SIVO_SINGLE_ACT_VSI_ID_S) | SIVO_SINGLE_ACT_VALID_BIT;
        break;
    case SIVO_FWD_TO_Q:
        a |= ((sw_act.fwd_target & SIVO_QUEUE_ID_M) << SIVO_SINGLE_ACT_Q_INDEX_S) | SIVO_SINGLE_ACT_TO_Q;
        break;
    case SIVO_FWD_TO_QGRP:
        a |= (QueueRegion(sw_act.queue_group_size) << SIVO_SINGLE_ACT_Q_REGION_S) |
             ((sw_act.fwd_target & SIVO_QUEUE_ID_M) << SIVO_SINGLE_ACT_Q_INDEX_S) | SIVO_SINGLE_ACT_TO_Q;
        break;
    case SIVO_DROP_PACKET:
        a |= SIVO_SINGLE_ACT_VALID_BIT | SIVO_SINGLE_ACT_DROP;
        break;
    default:
        return false;
    }
    *act = a;
    return true;
}

// The byte offset of a protocol type in a template's offset list, or -1.
int OffsetOf(const sivo_prot_offset *offsets, uint32_t type)
{
    for (uint32_t k = 0; offsets[k].type != SIVO_PROTOCOL_LAST; k++) {
        if (offsets[k].type == type) {
            return offsets[k].offset;
        }
    }
    return -1;
}

bool UdpTunnel(uint32_t tun_type)
{
    return (tun_type >= SIVO_SW_TUN_VXLAN_GPE && tun_type <= SIVO_SW_TUN_UDP_OTHER) ||
           tun_type == SIVO_SW_TUN_UDP_LAST;
}

// The open tunnel port and the outer TPID written into the template.
sivo_status PutTunnelAndTpid(sivo_hw *hw, const sivo_adv_rule_info *rinfo, uint8_t *pkt,
                             const sivo_prot_offset *offsets)
{
    if (UdpTunnel(rinfo->tun_type)) {
        const uint32_t cls = rinfo->tun_type == SIVO_SW_TUN_GENEVE || rinfo->tun_type == SIVO_SW_TUN_VXLAN
                                 ? SIVO_TNL_GENEVE
                                 : SIVO_TNL_VXLAN;
        uint16_t port = 0;
        const int udp = OffsetOf(offsets, SIVO_UDP_OF);
        if (!sivo_open_tunnel_port(hw, cls, &port) || udp < 0) {
            return SIVO_ERR_CFG;
        }
        sivo_adv_put_word(pkt + udp + 2, 0, port);
    }
    if (rinfo->outer_tpid != 0 && sivo_is_double_vlan_mode(hw)) {
        const int vlan = OffsetOf(offsets, SIVO_VLAN_OFOS);
        if (vlan < 0) {
            return SIVO_ERR_CFG;
        }
        sivo_adv_put_word(pkt + vlan, 0, rinfo->outer_tpid);
    }
    return SIVO_SUCCESS;
}

uint32_t MaskedWords(const sivo_adv_lkup_elem *lkups, uint16_t lkups_cnt)
{
    uint32_t words = 0;
    for (uint16_t i = 0; i < lkups_cnt; i++) {
        for (uint32_t j = 0; j < SIVO_MAX_CHAIN_WORDS; j++) {
            words += sivo_adv_word(lkups[i].m_raw, j) != 0 ? 1 : 0;
        }
    }
    return words;
}

// Books a programmed rule on its recipe.
sivo_status BookRule(sivo_hw *hw, uint16_t rid, const sivo_adv_lkup_elem *lkups, uint16_t lkups_cnt,
                     const sivo_adv_rule_info *rinfo)
{
    auto *entry = static_cast<sivo_adv_rule_entry *>(sivo_calloc(hw, 1, sizeof(sivo_adv_rule_entry)));
    if (entry == nullptr) {
        return SIVO_ERR_NO_MEMORY;
    }
    entry->lkups = static_cast<sivo_adv_lkup_elem *>(
        sivo_memdup(hw, lkups, static_cast<uint32_t>(lkups_cnt * sizeof(sivo_adv_lkup_elem)), SIVO_NONDMA_TO_NONDMA));
    if (entry->lkups == nullptr) {
        sivo_free(hw, entry);
        return SIVO_ERR_NO_MEMORY;
    }
    entry->lkups_cnt = lkups_cnt;
    entry->rule_info = *rinfo;
    entry->vsi_count = rinfo->sw_act.filt_act == SIVO_FWD_TO_VSI ? 1 : 0;
    sivo_sw_recipe *recp = &hw->switch_info[0].recipe_table[rid];
    recp->adv_rule = 1;
    sivo_acquire_lock(&recp->rule_lock);
    sivo_list_add_tail(&entry->list_entry, &recp->filt_rules);
    sivo_release_lock(&recp->rule_lock);
    return SIVO_SUCCESS;
}
} // namespace

sivo_adv_rule_entry *sivo_find_adv_rule(sivo_hw *hw, const sivo_adv_lkup_elem *lkups, uint16_t lkups_cnt,
                                        uint16_t recp_id, const sivo_adv_rule_info *rinfo)
{
    if (recp_id >= SIVO_MAX_NUM_RECIPES) {
        return nullptr;
    }
    sivo_list_head *head = &hw->switch_info[0].recipe_table[recp_id].filt_rules;
    for (sivo_list_head *l = head->next; l != head; l = l->next) {
        sivo_adv_rule_entry *e = sivo_adv_rule_entry_of(l);
        if (e->lkups_cnt == lkups_cnt && std::memcmp(e->lkups, lkups, lkups_cnt * sizeof(sivo_adv_lkup_elem)) == 0 &&
            e->rule_info.sw_act.flag == rinfo->sw_act.flag && e->rule_info.tun_type == rinfo->tun_type &&
            e->rule_info.outer_tpid == rinfo->outer_tpid) {
            return e;
        }
    }
    return nullptr;
}

sivo_status sivo_add_vsi_to_adv_rule(sivo_hw *hw, sivo_adv_rule_entry *m_entry, sivo_adv_rule_info *cur_fltr,
                                     const sivo_adv_rule_info *new_fltr)
{
    const uint32_t cur_act = cur_fltr->sw_act.filt_act;
    const uint32_t new_act = new_fltr->sw_act.filt_act;
    if (cur_act == SIVO_FWD_TO_Q || cur_act == SIVO_FWD_TO_QGRP || cur_act == SIVO_DROP_PACKET) {
        return SIVO_ERR_NOT_IMPL;
    }
    if ((new_act == SIVO_FWD_TO_Q || new_act == SIVO_FWD_TO_QGRP) &&
        (cur_act == SIVO_FWD_TO_VSI || cur_act == SIVO_FWD_TO_VSI_LIST)) {
        return SIVO_ERR_NOT_IMPL;
    }
    const uint16_t cur_vsi = cur_fltr->sw_act.vsi_handle;
    const uint16_t new_vsi = new_fltr->sw_act.vsi_handle;
    if (m_entry->vsi_count < 2 && m_entry->vsi_list_info == nullptr) {
        if (sivo_get_hw_vsi_num(hw, cur_vsi) == sivo_get_hw_vsi_num(hw, new_vsi)) {
            return SIVO_ERR_ALREADY_EXISTS;
        }
        const uint16_t handles[2] = {cur_vsi, new_vsi};
        uint16_t vsi_list_id = 0;
        sivo_status status = sivo_new_vsi_list(hw, handles, 2, &vsi_list_id, SIVO_SW_LKUP_ADV);
        if (status != SIVO_SUCCESS) {
            return status;
        }
        sivo_fltr_info tmp = {};
        tmp.lookup_type = SIVO_SW_LKUP_ADV;
        tmp.filt_act = SIVO_FWD_TO_VSI_LIST;
        tmp.fw_act_flag = cur_fltr->sw_act.flag;
        tmp.filt_rule_id = cur_fltr->rule_id;
        tmp.fwd_target = vsi_list_id;
        status = sivo_update_fwd_rule(hw, &tmp);
        if (status != SIVO_SUCCESS) {
            return status;
        }
        cur_fltr->sw_act.filt_act = SIVO_FWD_TO_VSI_LIST;
        cur_fltr->sw_act.fwd_target = vsi_list_id;
        m_entry->vsi_list_info = sivo_new_vsi_list_map(hw, handles, 2, vsi_list_id);
        if (m_entry->vsi_list_info == nullptr) {
            return SIVO_ERR_NO_MEMORY;
        }
        m_entry->vsi_count++;
        return SIVO_SUCCESS;
    }
    if (m_entry->vsi_list_info == nullptr) {
        return SIVO_ERR_CFG;
    }
    if (sivo_vsi_map_test(m_entry->vsi_list_info, new_vsi)) {
        return SIVO_ERR_ALREADY_EXISTS;
    }
    const sivo_status status = sivo_send_vsi_list_rule(hw, &new_vsi, 1, m_entry->vsi_list_info->vsi_list_id, false,
                                                       SIVO_AQC_OPC_UPDATE_SW_RULES, SIVO_SW_LKUP_ADV);
    if (status != SIVO_SUCCESS) {
        return status;
    }
    sivo_vsi_map_set(m_entry->vsi_list_info, new_vsi);
    m_entry->vsi_count++;
    return SIVO_SUCCESS;
}

sivo_status sivo_add_adv_rule(sivo_hw *hw, const sivo_adv_lkup_elem *lkups, uint16_t lkups_cnt,
                              sivo_adv_rule_info *rinfo, sivo_rule_query_data *added_entry)
{
    sivo_switch_info *sw = &hw->switch_info[0];
    if (!sw->prof_res_ready) {
        sw->prof_res_ready = 1;
        sivo_switch_free_word_maps(hw);
    }
    if (lkups_cnt == 0) {
        return SIVO_ERR_PARAM;
    }
    const uint32_t words = MaskedWords(lkups, lkups_cnt);
    if (words == 0) {
        return SIVO_ERR_PARAM;
    }
    if (words > SIVO_MAX_CHAIN_WORDS) {
        return SIVO_ERR_MAX_LIMIT;
    }
    const uint8_t *pkt = nullptr;
    uint16_t pkt_len = 0;
    const sivo_prot_offset *offsets = nullptr;
    sivo_pick_dummy_packet(lkups, lkups_cnt, rinfo->tun_type, &pkt, &pkt_len, &offsets);
    if (pkt == nullptr) {
        return SIVO_ERR_PARAM;
    }
    sivo_adv_rule_act &sw_act = rinfo->sw_act;
    if (sw_act.filt_act != SIVO_FWD_TO_VSI && sw_act.filt_act != SIVO_FWD_TO_Q && sw_act.filt_act != SIVO_FWD_TO_QGRP &&
        sw_act.filt_act != SIVO_DROP_PACKET) {
        return SIVO_ERR_CFG;
    }
    if (!sivo_is_vsi_valid(hw, sw_act.vsi_handle)) {
        return SIVO_ERR_PARAM;
    }
    const uint16_t hw_vsi = sivo_get_hw_vsi_num(hw, sw_act.vsi_handle);
    if (sw_act.filt_act == SIVO_FWD_TO_VSI) {
        sw_act.fwd_target = static_cast<uint16_t>((sw_act.fwd_target & ~SIVO_HW_VSI_ID_M) | (hw_vsi & SIVO_HW_VSI_ID_M));
    }
    if ((sw_act.flag & SIVO_FLTR_TX) != 0) {
        sw_act.src = hw_vsi;
    }
    uint16_t rid = 0;
    sivo_status status = sivo_add_adv_recipe(hw, lkups, lkups_cnt, rinfo, &rid);
    if (status != SIVO_SUCCESS) {
        return status;
    }
    sivo_adv_rule_entry *m_entry = sivo_find_adv_rule(hw, lkups, lkups_cnt, rid, rinfo);
    if (m_entry != nullptr) {
        status = sivo_add_vsi_to_adv_rule(hw, m_entry, &m_entry->rule_info, rinfo);
        if (added_entry != nullptr) {
            added_entry->rid = rid;
            added_entry->rule_id = m_entry->rule_info.rule_id;
            added_entry->vsi_handle = sw_act.vsi_handle;
        }
        return status;
    }
    const uint32_t size = SIVO_SW_RULE_HDR + pkt_len;
    auto *s_rule = static_cast<uint8_t *>(sivo_calloc(hw, 1, size));
    if (s_rule == nullptr) {
        return SIVO_ERR_NO_MEMORY;
    }
    uint32_t act = 0;
    if (!ActionOf(rinfo, &act)) {
        sivo_free(hw, s_rule);
        return SIVO_ERR_CFG;
    }
    if (rinfo->rx) {
        KepPutLe16(s_rule + SIVO_SW_RULE_TYPE, SIVO_AQC_SW_RULES_T_LKUP_RX);
        KepPutLe16(s_rule + SIVO_SW_RULE_SRC, hw->port_info != nullptr ? hw->port_info[0].lport : 0);
    } else {
        KepPutLe16(s_rule + SIVO_SW_RULE_TYPE, SIVO_AQC_SW_RULES_T_LKUP_TX);
        KepPutLe16(s_rule + SIVO_SW_RULE_SRC, sw_act.src);
    }
    KepPutLe16(s_rule + SIVO_SW_RULE_RECIPE_ID, rid);
    KepPutLe32(s_rule + SIVO_SW_RULE_ACT, act);
    status = sivo_fill_dummy_packet(lkups, lkups_cnt, s_rule, pkt, pkt_len, offsets);
    if (status == SIVO_SUCCESS) {
        status = PutTunnelAndTpid(hw, rinfo, s_rule + SIVO_SW_RULE_HDR, offsets);
    }
    if (status == SIVO_SUCCESS) {
        status = sivo_aq_sw_rules(hw, s_rule, static_cast<uint16_t>(size), 1, SIVO_AQC_OPC_ADD_SW_RULES);
    }
    if (status == SIVO_SUCCESS) {
        rinfo->rule_id = KepGetLe16(s_rule + SIVO_SW_RULE_INDEX);
        status = BookRule(hw, rid, lkups, lkups_cnt, rinfo);
        if (status == SIVO_SUCCESS && added_entry != nullptr) {
            added_entry->rid = rid;
            added_entry->rule_id = rinfo->rule_id;
            added_entry->vsi_handle = sw_act.vsi_handle;
        }
    }
    sivo_free(hw, s_rule);
    return status;
}
