// Adding switch rules: a new rule with its bookkeeping entry, a further VSI
// joined to an existing rule through a VSI list, VLAN rules on prune lists
// (shared by rules while they serve one VSI), MAC rules in bulk and the
// marker action of a MAC rule.
#include "sivo_debug.h"
#include "sivo_switch_rule.h"

#include <cstring>
#include <vector>

#include "kepbytes.h"
#include "sivo_osdep.h"
#include "sivo_port.h"
#include "sivo_vsi.h"

namespace {
constexpr uint16_t kMarkerActs = 3;
constexpr uint32_t kMarkerLgActSize = SIVO_SW_RULE_LG_ACT_HDR + 4 * kMarkerActs;
constexpr uint32_t kMarkerBufSize = kMarkerLgActSize + SIVO_SW_RULE_RX_TX_ETH_HDR_SIZE;

sivo_fltr_mgmt_entry *sivo_new_mgmt_entry(sivo_hw *hw, const sivo_fltr_info *f_info)
{
    auto *entry = static_cast<sivo_fltr_mgmt_entry *>(sivo_malloc(hw, sizeof(sivo_fltr_mgmt_entry)));
    if (entry == nullptr) {
        return nullptr;
    }
    entry->fltr_info = *f_info;
    entry->vsi_count = 1;
    entry->lg_act_idx = SIVO_INVAL_LG_ACT_INDEX;
    entry->sw_marker_id = SIVO_INVAL_SW_MARKER_ID;
    entry->counter_index = SIVO_INVAL_COUNTER_ID;
    return entry;
}

void sivo_set_fwd_vsi(sivo_fltr_info *f_info, uint16_t hw_vsi_id)
{
    f_info->fwd_target = static_cast<uint16_t>((f_info->fwd_target & ~SIVO_HW_VSI_ID_M) | (hw_vsi_id & SIVO_HW_VSI_ID_M));
}

bool sivo_mac_is_zero(const uint8_t *mac)
{
    for (uint32_t i = 0; i < SIVO_ETH_ALEN; i++) {
        if (mac[i] != 0) {
            return false;
        }
    }
    return true;
}

// A filter t as the rule of m forwarding to a VSI list, with what the
// update programmed carried back into m.
void sivo_take_programmed(sivo_fltr_info *cur, const sivo_fltr_info *t)
{
    cur->filt_act = t->filt_act;
    cur->fwd_target = t->fwd_target;
    cur->lb_en = t->lb_en;
    cur->lan_en = t->lan_en;
}
} // namespace

sivo_status sivo_create_fwd_rule(sivo_hw *hw, sivo_sw_recipe *recp, sivo_fltr_list_entry *f_entry)
{
    auto *s_rule = static_cast<uint8_t *>(sivo_malloc(hw, SIVO_SW_RULE_RX_TX_ETH_HDR_SIZE));
    if (s_rule == nullptr) {
        return SIVO_ERR_NO_MEMORY;
    }
    sivo_fltr_mgmt_entry *entry = sivo_new_mgmt_entry(hw, &f_entry->fltr_info);
    if (entry == nullptr) {
        sivo_free(hw, s_rule);
        return SIVO_ERR_NO_MEMORY;
    }
    sivo_build_lookup_rule(hw, &entry->fltr_info, s_rule, SIVO_AQC_OPC_ADD_SW_RULES);
    const sivo_status status =
        sivo_aq_sw_rules(hw, s_rule, SIVO_SW_RULE_RX_TX_ETH_HDR_SIZE, 1, SIVO_AQC_OPC_ADD_SW_RULES);
    if (status != SIVO_SUCCESS) {
        sivo_free(hw, entry);
    } else {
        const uint16_t index = KepGetLe16(s_rule + SIVO_SW_RULE_INDEX);
        f_entry->fltr_info.filt_rule_id = index;
        entry->fltr_info.filt_rule_id = index;
        sivo_list_add_tail(&entry->list_entry, &recp->filt_rules);
    }
    sivo_free(hw, s_rule);
    return status;
}

sivo_status sivo_add_vsi_to_rule(sivo_hw *hw, sivo_fltr_mgmt_entry *m_entry, sivo_fltr_info *cur_fltr,
                                 sivo_fltr_info *new_fltr)
{
    const bool cur_to_q = cur_fltr->filt_act == SIVO_FWD_TO_Q || cur_fltr->filt_act == SIVO_FWD_TO_QGRP;
    const bool new_to_q = new_fltr->filt_act == SIVO_FWD_TO_Q || new_fltr->filt_act == SIVO_FWD_TO_QGRP;
    const bool cur_to_vsi = cur_fltr->filt_act == SIVO_FWD_TO_VSI || cur_fltr->filt_act == SIVO_FWD_TO_VSI_LIST;
    if (cur_to_q || (new_to_q && cur_to_vsi)) {
        return SIVO_ERR_NOT_IMPL;
    }
    if (m_entry->vsi_count <= 1 && m_entry->vsi_list_info == nullptr) {
        if (cur_fltr->vsi_handle == new_fltr->vsi_handle) {
            return SIVO_ERR_ALREADY_EXISTS;
        }
        const uint16_t handles[2] = {cur_fltr->vsi_handle, new_fltr->vsi_handle};
        uint16_t vsi_list_id = 0;
        sivo_status status = sivo_new_vsi_list(hw, handles, 2, &vsi_list_id, new_fltr->lookup_type);
        if (status != SIVO_SUCCESS) {
            return status;
        }
        sivo_fltr_info t = *new_fltr;
        t.filt_rule_id = cur_fltr->filt_rule_id;
        t.filt_act = SIVO_FWD_TO_VSI_LIST;
        t.fwd_target = vsi_list_id;
        status = sivo_update_fwd_rule(hw, &t);
        if (status != SIVO_SUCCESS) {
            return status;
        }
        sivo_take_programmed(cur_fltr, &t);
        m_entry->vsi_list_info = sivo_new_vsi_list_map(hw, handles, 2, vsi_list_id);
        if (m_entry->vsi_list_info == nullptr) {
            return SIVO_ERR_NO_MEMORY;
        }
        if (m_entry->sw_marker_id != SIVO_INVAL_SW_MARKER_ID) {
            status = sivo_attach_marker_action(hw, m_entry, m_entry->sw_marker_id, m_entry->lg_act_idx);
            if (status != SIVO_SUCCESS) {
                return status;
            }
        }
        m_entry->vsi_count++;
        return SIVO_SUCCESS;
    }
    if (m_entry->vsi_list_info == nullptr) {
        return SIVO_ERR_CFG;
    }
    if (sivo_vsi_map_test(m_entry->vsi_list_info, new_fltr->vsi_handle)) {
        return SIVO_ERR_ALREADY_EXISTS;
    }
    const sivo_status status =
        sivo_send_vsi_list_rule(hw, &new_fltr->vsi_handle, 1, cur_fltr->fwd_target & SIVO_HW_VSI_ID_M, false,
                                SIVO_AQC_OPC_UPDATE_SW_RULES, new_fltr->lookup_type);
    if (status != SIVO_SUCCESS) {
        return status;
    }
    sivo_vsi_map_set(m_entry->vsi_list_info, new_fltr->vsi_handle);
    m_entry->vsi_count++;
    return SIVO_SUCCESS;
}

sivo_status sivo_add_fwd_rule(sivo_hw *hw, sivo_sw_recipe *recp, uint8_t lport, sivo_fltr_list_entry *f_entry)
{
    sivo_fltr_info *f = &f_entry->fltr_info;
    if (!sivo_is_vsi_valid(hw, f->vsi_handle)) {
        return SIVO_ERR_PARAM;
    }
    const uint16_t hw_vsi_id = sivo_get_hw_vsi_num(hw, f->vsi_handle);
    if (f->filt_act == SIVO_FWD_TO_VSI) {
        sivo_set_fwd_vsi(f, hw_vsi_id);
    }
    sivo_acquire_lock(&recp->rule_lock);
    if ((f->fw_act_flag & SIVO_FLTR_RX) != 0) {
        f->src = lport;
    } else if ((f->fw_act_flag & (SIVO_FLTR_TX | SIVO_FLTR_RX_LB)) != 0) {
        f->src = hw_vsi_id;
    }
    sivo_status status = SIVO_SUCCESS;
    sivo_fltr_mgmt_entry *m_entry = sivo_find_fwd_rule(&recp->filt_rules, f);
    if (m_entry == nullptr) {
        status = sivo_create_fwd_rule(hw, recp, f_entry);
    } else {
        status = sivo_add_vsi_to_rule(hw, m_entry, &m_entry->fltr_info, f);
    }
    sivo_release_lock(&recp->rule_lock);
    return status;
}

sivo_vsi_list_map *sivo_find_shared_vsi_list(sivo_sw_recipe *recp, uint16_t vsi_handle, uint16_t *vsi_list_id)
{
    // Advanced entries are not kept by these programs: only management
    // entries can share their list.
    if (recp->adv_rule) {
        return nullptr;
    }
    for (sivo_list_head *link = recp->filt_rules.next; link != &recp->filt_rules; link = link->next) {
        sivo_fltr_mgmt_entry *entry = sivo_fltr_mgmt_entry_of(link);
        if (entry->vsi_count == 1 && entry->vsi_list_info != nullptr &&
            sivo_vsi_map_test(entry->vsi_list_info, vsi_handle)) {
            *vsi_list_id = entry->vsi_list_info->vsi_list_id;
            return entry->vsi_list_info;
        }
    }
    return nullptr;
}

namespace {
// A new VLAN rule: on the VSI's shared one-VSI prune list when there is
// one, else on a new list of its own.
sivo_status sivo_create_vlan_rule(sivo_hw *hw, sivo_sw_recipe *recp, sivo_fltr_list_entry *f_entry)
{
    sivo_fltr_info *f = &f_entry->fltr_info;
    uint16_t vsi_list_id = 0;
    sivo_vsi_list_map *map = nullptr;
    if (f->filt_act == SIVO_FWD_TO_VSI) {
        map = sivo_find_shared_vsi_list(recp, f->vsi_handle, &vsi_list_id);
        if (map == nullptr) {
            sivo_status status = sivo_new_vsi_list(hw, &f->vsi_handle, 1, &vsi_list_id, f->lookup_type);
            if (status != SIVO_SUCCESS) {
                return status;
            }
        }
        f->filt_act = SIVO_FWD_TO_VSI_LIST;
        f->fwd_target = vsi_list_id;
    }
    sivo_status status = sivo_create_fwd_rule(hw, recp, f_entry);
    if (status != SIVO_SUCCESS) {
        return status;
    }
    sivo_fltr_mgmt_entry *v_entry = sivo_find_fwd_rule(&recp->filt_rules, f);
    if (v_entry == nullptr) {
        return SIVO_ERR_DOES_NOT_EXIST;
    }
    if (map != nullptr) {
        v_entry->vsi_list_info = map;
        map->ref_cnt++;
        return SIVO_SUCCESS;
    }
    v_entry->vsi_list_info = sivo_new_vsi_list_map(hw, &f->vsi_handle, 1, vsi_list_id);
    return v_entry->vsi_list_info == nullptr ? SIVO_ERR_NO_MEMORY : SIVO_SUCCESS;
}

// A second VSI on a VLAN rule that shares its one-VSI list with other
// rules: the rule moves to a new list of both VSIs.
sivo_status sivo_unshare_vlan_rule(sivo_hw *hw, sivo_fltr_mgmt_entry *v_entry, sivo_fltr_info *f)
{
    sivo_vsi_list_map *shared = v_entry->vsi_list_info;
    const uint16_t cur_handle = sivo_vsi_map_first(shared);
    if (cur_handle == f->vsi_handle) {
        return SIVO_ERR_ALREADY_EXISTS;
    }
    const uint16_t handles[2] = {cur_handle, f->vsi_handle};
    uint16_t vsi_list_id = 0;
    sivo_status status = sivo_new_vsi_list(hw, handles, 2, &vsi_list_id, f->lookup_type);
    if (status != SIVO_SUCCESS) {
        return status;
    }
    sivo_fltr_info t = v_entry->fltr_info;
    t.filt_act = SIVO_FWD_TO_VSI_LIST;
    t.fwd_target = vsi_list_id;
    status = sivo_update_fwd_rule(hw, &t);
    if (status != SIVO_SUCCESS) {
        return status;
    }
    shared->ref_cnt--;
    sivo_take_programmed(&v_entry->fltr_info, &t);
    v_entry->vsi_list_info = sivo_new_vsi_list_map(hw, handles, 2, vsi_list_id);
    if (v_entry->vsi_list_info == nullptr) {
        return SIVO_ERR_NO_MEMORY;
    }
    v_entry->vsi_count++;
    return SIVO_SUCCESS;
}
} // namespace

sivo_status sivo_add_vlan_fwd_rule(sivo_hw *hw, sivo_sw_recipe *recp, sivo_fltr_list_entry *f_entry)
{
    sivo_fltr_info *f = &f_entry->fltr_info;
    if (!sivo_is_vsi_valid(hw, f->vsi_handle)) {
        return SIVO_ERR_PARAM;
    }
    const uint16_t hw_vsi_id = sivo_get_hw_vsi_num(hw, f->vsi_handle);
    sivo_set_fwd_vsi(f, hw_vsi_id);
    if (KepGetLe16(f->lookup_data + SIVO_LKUP_VLAN_ID) > SIVO_MAX_VLAN_ID || f->src_kind != SIVO_SRC_ID_VSI) {
        return SIVO_ERR_PARAM;
    }
    f->src = hw_vsi_id;
    sivo_acquire_lock(&recp->rule_lock);
    sivo_status status = SIVO_SUCCESS;
    sivo_fltr_mgmt_entry *v_entry = sivo_find_fwd_rule(&recp->filt_rules, f);
    if (v_entry == nullptr) {
        status = sivo_create_vlan_rule(hw, recp, f_entry);
    } else if (v_entry->vsi_list_info == nullptr || v_entry->vsi_list_info->ref_cnt == 1) {
        status = sivo_add_vsi_to_rule(hw, v_entry, &v_entry->fltr_info, f);
    } else if (v_entry->vsi_count > 1) {
        sivo_debug_print(hw, SIVO_DBG_SWITCH,
                         "Invalid configuration: Optimization to reuse VSI list with more than one VSI is not being "
                         "done yet\n");
        status = SIVO_ERR_CFG;
    } else {
        status = sivo_unshare_vlan_rule(hw, v_entry, f);
    }
    sivo_release_lock(&recp->rule_lock);
    return status;
}

sivo_status sivo_attach_marker_action(sivo_hw *hw, sivo_fltr_mgmt_entry *m_entry, uint16_t sw_marker, uint16_t l_id)
{
    if (m_entry->fltr_info.lookup_type != SIVO_SW_LKUP_MAC) {
        return SIVO_ERR_PARAM;
    }
    auto *buf = static_cast<uint8_t *>(sivo_malloc(hw, kMarkerBufSize));
    if (buf == nullptr) {
        return SIVO_ERR_NO_MEMORY;
    }
    KepPutLe16(buf + SIVO_SW_RULE_TYPE, SIVO_AQC_SW_RULES_T_LG_ACT);
    KepPutLe16(buf + SIVO_SW_RULE_LIST_ID, l_id);
    KepPutLe16(buf + SIVO_SW_RULE_LIST_COUNT, kMarkerActs);
    uint32_t fwd = ((m_entry->fltr_info.fwd_target & SIVO_HW_VSI_ID_M) << SIVO_LG_ACT_VSI_LIST_ID_S) |
                   SIVO_LG_ACT_VALID_BIT;
    if (m_entry->vsi_count >= 2) {
        fwd |= SIVO_LG_ACT_VSI_LIST;
    }
    KepPutLe32(buf + SIVO_SW_RULE_LG_ACT_HDR, fwd);
    KepPutLe32(buf + SIVO_SW_RULE_LG_ACT_HDR + 4, (1u << SIVO_LG_ACT_GENERIC_VALUE_S) | SIVO_LG_ACT_GENERIC);
    KepPutLe32(buf + SIVO_SW_RULE_LG_ACT_HDR + 8,
               (SIVO_LG_ACT_GENERIC_OFF_RX_DESC_PROF_IDX << SIVO_LG_ACT_GENERIC_OFFSET_S) |
                   (static_cast<uint32_t>(sw_marker) << SIVO_LG_ACT_GENERIC_VALUE_S) | SIVO_LG_ACT_GENERIC);
    uint8_t *rx_tx = buf + kMarkerLgActSize;
    sivo_build_lookup_rule(hw, &m_entry->fltr_info, rx_tx, SIVO_AQC_OPC_UPDATE_SW_RULES);
    KepPutLe32(rx_tx + SIVO_SW_RULE_ACT,
               ((l_id & SIVO_SINGLE_ACT_PTR_VAL_M) << SIVO_SINGLE_ACT_PTR_VAL_S) | SIVO_SINGLE_ACT_PTR);
    KepPutLe16(rx_tx + SIVO_SW_RULE_INDEX, m_entry->fltr_info.filt_rule_id);
    const sivo_status status = sivo_aq_sw_rules(hw, buf, kMarkerBufSize, 2, SIVO_AQC_OPC_UPDATE_SW_RULES);
    if (status == SIVO_SUCCESS) {
        m_entry->lg_act_idx = l_id;
        m_entry->sw_marker_id = sw_marker;
    }
    sivo_free(hw, buf);
    return status;
}

namespace {
// Checks a bulk element and makes it a transmit rule of its VSI; -1 for an
// element the bulk add refuses.
sivo_status sivo_prepare_bulk_mac(sivo_hw *hw, sivo_fltr_info *f)
{
    f->fw_act_flag = SIVO_FLTR_TX;
    if (!sivo_is_vsi_valid(hw, f->vsi_handle)) {
        return SIVO_ERR_PARAM;
    }
    const uint16_t hw_vsi_id = sivo_get_hw_vsi_num(hw, f->vsi_handle);
    if (f->filt_act == SIVO_FWD_TO_VSI) {
        sivo_set_fwd_vsi(f, hw_vsi_id);
    }
    if (f->src_kind != SIVO_SRC_ID_VSI) {
        return SIVO_ERR_PARAM;
    }
    f->src = hw_vsi_id;
    if (f->lookup_type != SIVO_SW_LKUP_MAC || sivo_mac_is_zero(f->lookup_data)) {
        return SIVO_ERR_PARAM;
    }
    return SIVO_SUCCESS;
}

// Books the rules of the first `sent` new elements, whose commands the
// firmware accepted; -11 ends the booking.
sivo_status sivo_book_bulk_macs(sivo_hw *hw, sivo_sw_recipe *recp, const std::vector<sivo_fltr_list_entry *> &fresh,
                                const uint8_t *s_rules, size_t sent)
{
    for (size_t i = 0; i < sent; i++) {
        sivo_fltr_info *f = &fresh[i]->fltr_info;
        f->filt_rule_id = KepGetLe16(s_rules + i * SIVO_SW_RULE_RX_TX_ETH_HDR_SIZE + SIVO_SW_RULE_INDEX);
        f->filt_act = SIVO_FWD_TO_VSI;
        sivo_fltr_mgmt_entry *entry = sivo_new_mgmt_entry(hw, f);
        if (entry == nullptr) {
            return SIVO_ERR_NO_MEMORY;
        }
        sivo_list_add_tail(&entry->list_entry, &recp->filt_rules);
    }
    return SIVO_SUCCESS;
}
} // namespace

sivo_status sivo_add_mac_fwd_rules(sivo_hw *hw, sivo_list_head *m_list, sivo_switch_info *sw, uint8_t lport)
{
    sivo_sw_recipe *recp = &sw->recipe_table[SIVO_SW_LKUP_MAC];
    std::vector<sivo_fltr_list_entry *> fresh;
    for (sivo_list_head *link = m_list->next; link != m_list; link = link->next) {
        sivo_fltr_list_entry *e = sivo_fltr_list_entry_of(link);
        sivo_fltr_info *f = &e->fltr_info;
        sivo_status status = sivo_prepare_bulk_mac(hw, f);
        if (status != SIVO_SUCCESS) {
            e->status = status;
            return status;
        }
        const bool multicast = (f->lookup_data[0] & 0x1u) != 0;
        if (multicast || hw->umac_shared) {
            e->status = sivo_add_fwd_rule(hw, recp, lport, e);
            if (e->status != SIVO_SUCCESS) {
                return e->status;
            }
            continue;
        }
        sivo_acquire_lock(&recp->rule_lock);
        if (sivo_find_fwd_rule(&recp->filt_rules, f) == nullptr) {
            fresh.push_back(e);
        }
        sivo_release_lock(&recp->rule_lock);
    }

    sivo_acquire_lock(&recp->rule_lock);
    if (fresh.empty()) {
        sivo_release_lock(&recp->rule_lock);
        return SIVO_SUCCESS;
    }
    auto *s_rules = static_cast<uint8_t *>(sivo_calloc(hw, static_cast<uint32_t>(fresh.size()),
                                                       SIVO_SW_RULE_RX_TX_ETH_HDR_SIZE));
    if (s_rules == nullptr) {
        sivo_release_lock(&recp->rule_lock);
        return SIVO_ERR_NO_MEMORY;
    }
    for (size_t i = 0; i < fresh.size(); i++) {
        sivo_build_lookup_rule(hw, &fresh[i]->fltr_info, s_rules + i * SIVO_SW_RULE_RX_TX_ETH_HDR_SIZE,
                               SIVO_AQC_OPC_ADD_SW_RULES);
    }
    sivo_status status = SIVO_SUCCESS;
    size_t sent = 0;
    while (sent < fresh.size()) {
        const size_t chunk = fresh.size() - sent < SIVO_MAX_BULK_RULES ? fresh.size() - sent : SIVO_MAX_BULK_RULES;
        status = sivo_aq_sw_rules(hw, s_rules + sent * SIVO_SW_RULE_RX_TX_ETH_HDR_SIZE,
                                  static_cast<uint16_t>(chunk * SIVO_SW_RULE_RX_TX_ETH_HDR_SIZE),
                                  static_cast<uint8_t>(chunk), SIVO_AQC_OPC_ADD_SW_RULES);
        if (status != SIVO_SUCCESS) {
            break;
        }
        sent += chunk;
    }
    // The rules of every command the firmware accepted are booked, also when
    // a later command failed, so that the bookkeeping keeps what is programmed.
    const sivo_status booked = sivo_book_bulk_macs(hw, recp, fresh, s_rules, sent);
    if (status == SIVO_SUCCESS) {
        status = booked;
    }
    sivo_release_lock(&recp->rule_lock);
    sivo_free(hw, s_rules);
    return status;
}
