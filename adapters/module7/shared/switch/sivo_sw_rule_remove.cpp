// Taking VSIs out of switch rules: shrinking a rule's VSI list, turning it
// back into a forward-to-VSI rule when one VSI is left, freeing the list and
// removing the rule; copies of a VSI's rules, and the release of the
// bookkeeping entries.
#include "sivo_debug.h"
#include "sivo_switch_rule.h"

#include "kepbytes.h"
#include "sivo_osdep.h"
#include "sivo_sendpolicy.h"
#include "sivo_vsi.h"

namespace {

// Removes the rule of m from the firmware and, once it is gone, its entry.
sivo_status sivo_remove_rule_entry(sivo_hw *hw, sivo_fltr_mgmt_entry *m_entry)
{
    auto *s_rule = static_cast<uint8_t *>(sivo_malloc(hw, SIVO_SW_RULE_RX_TX_NO_HDR_SIZE));
    if (s_rule == nullptr) {
        return SIVO_ERR_NO_MEMORY;
    }
    KepPutLe16(s_rule + SIVO_SW_RULE_INDEX, m_entry->fltr_info.filt_rule_id);
    const sivo_status status =
        sivo_aq_sw_rules(hw, s_rule, SIVO_SW_RULE_RX_TX_NO_HDR_SIZE, 1, SIVO_AQC_OPC_REMOVE_SW_RULES);
    sivo_free(hw, s_rule);
    if (status == SIVO_SUCCESS) {
        sivo_list_del(&m_entry->list_entry);
        sivo_free(hw, m_entry);
    }
    return status;
}

// Frees the VSI list resource of m and its map.
sivo_status sivo_free_rule_list(sivo_hw *hw, sivo_fltr_mgmt_entry *m_entry, uint16_t vsi_list_id, uint32_t lkup_type)
{
    const sivo_status status = sivo_vsi_list_resource(hw, &vsi_list_id, lkup_type, SIVO_AQC_OPC_FREE_RES);
    if (status != SIVO_SUCCESS) {
        sivo_debug_print(hw, SIVO_DBG_SWITCH, "Failed to remove VSI list %d, error %d\n", vsi_list_id, status);
        return status;
    }
    sivo_list_del(&m_entry->vsi_list_info->list_entry);
    sivo_free(hw, m_entry->vsi_list_info);
    m_entry->vsi_list_info = nullptr;
    return SIVO_SUCCESS;
}

// Takes one VSI off the list of m: shrinks the list, turns a rule left with
// one VSI back into a forward-to-VSI rule, and frees the list or the rule
// once nothing uses it.
sivo_status sivo_rem_vsi_from_list(sivo_hw *hw, sivo_fltr_mgmt_entry *m_entry, uint16_t vsi_handle)
{
    sivo_vsi_list_map *map = m_entry->vsi_list_info;
    const uint32_t lkup_type = m_entry->fltr_info.lookup_type;
    const uint16_t vsi_list_id = m_entry->fltr_info.fwd_target & SIVO_HW_VSI_ID_M;
    if (m_entry->vsi_count == 0) {
        return SIVO_ERR_PARAM;
    }
    if (!sivo_vsi_map_test(map, vsi_handle)) {
        return SIVO_ERR_DOES_NOT_EXIST;
    }
    sivo_status status = sivo_send_vsi_list_rule(hw, &vsi_handle, 1, vsi_list_id, true, SIVO_AQC_OPC_UPDATE_SW_RULES,
                                                 lkup_type);
    if (status != SIVO_SUCCESS) {
        return status;
    }
    m_entry->vsi_count--;
    sivo_vsi_map_clear(map, vsi_handle);

    if (m_entry->vsi_count == 1 && lkup_type != SIVO_SW_LKUP_VLAN) {
        const uint16_t rem_handle = sivo_vsi_map_first(map);
        if (!sivo_is_vsi_valid(hw, rem_handle)) {
            return SIVO_ERR_OUT_OF_RANGE;
        }
        status = sivo_send_vsi_list_rule(hw, &rem_handle, 1, vsi_list_id, true, SIVO_AQC_OPC_UPDATE_SW_RULES,
                                         lkup_type);
        if (status != SIVO_SUCCESS) {
            return status;
        }
        sivo_fltr_info t = m_entry->fltr_info;
        t.filt_act = SIVO_FWD_TO_VSI;
        t.fwd_target = sivo_get_hw_vsi_num(hw, rem_handle);
        t.vsi_handle = rem_handle;
        status = sivo_update_fwd_rule(hw, &t);
        if (status != SIVO_SUCCESS) {
            sivo_debug_print(hw, SIVO_DBG_SWITCH, "Failed to update pkt fwd rule to FWD_TO_VSI on HW VSI %d, error %d\n",
                             t.fwd_target, status);
            return status;
        }
        m_entry->fltr_info = t;
        return sivo_free_rule_list(hw, m_entry, vsi_list_id, lkup_type);
    }
    if (m_entry->vsi_count == 0 && lkup_type == SIVO_SW_LKUP_VLAN) {
        status = sivo_free_rule_list(hw, m_entry, vsi_list_id, lkup_type);
        return status != SIVO_SUCCESS ? status : sivo_remove_rule_entry(hw, m_entry);
    }
    if (m_entry->vsi_count == 0) {
        return sivo_remove_rule_entry(hw, m_entry);
    }
    return SIVO_SUCCESS;
}
} // namespace

sivo_status sivo_remove_fwd_rule(sivo_hw *hw, sivo_sw_recipe *recp, sivo_fltr_list_entry *f_entry)
{
    sivo_fltr_info *f = &f_entry->fltr_info;
    if (!sivo_is_vsi_valid(hw, f->vsi_handle)) {
        return SIVO_ERR_PARAM;
    }
    f->fwd_target = static_cast<uint16_t>((f->fwd_target & ~SIVO_HW_VSI_ID_M) |
                                          (sivo_get_hw_vsi_num(hw, f->vsi_handle) & SIVO_HW_VSI_ID_M));
    sivo_acquire_lock(&recp->rule_lock);
    sivo_status status = SIVO_SUCCESS;
    sivo_fltr_mgmt_entry *m_entry = sivo_find_fwd_rule(&recp->filt_rules, f);
    if (m_entry == nullptr) {
        status = SIVO_ERR_DOES_NOT_EXIST;
    } else if (m_entry->fltr_info.filt_act == SIVO_FWD_TO_VSI && m_entry->fltr_info.vsi_handle != f->vsi_handle) {
        // The rule serves another VSI alone: this VSI has no rule to remove.
        status = SIVO_ERR_DOES_NOT_EXIST;
    } else if (m_entry->fltr_info.filt_act != SIVO_FWD_TO_VSI_LIST) {
        status = sivo_remove_rule_entry(hw, m_entry);
    } else if (m_entry->vsi_list_info == nullptr) {
        status = SIVO_ERR_DOES_NOT_EXIST;
    } else if (m_entry->vsi_list_info->ref_cnt > 1) {
        // Other rules still forward to the shared list: only this rule goes.
        m_entry->vsi_list_info->ref_cnt--;
        status = sivo_remove_rule_entry(hw, m_entry);
    } else {
        status = sivo_rem_vsi_from_list(hw, m_entry, f->vsi_handle);
    }
    sivo_release_lock(&recp->rule_lock);
    return status;
}

sivo_status sivo_copy_rule_for_vsi(sivo_hw *hw, uint16_t vsi_handle, sivo_list_head *vsi_list_head,
                                   const sivo_fltr_info *fi)
{
    auto *tmp = static_cast<sivo_fltr_list_entry *>(sivo_malloc(hw, sizeof(sivo_fltr_list_entry)));
    if (tmp == nullptr) {
        return SIVO_ERR_NO_MEMORY;
    }
    tmp->fltr_info = *fi;
    tmp->fltr_info.filt_act = SIVO_FWD_TO_VSI;
    tmp->fltr_info.vsi_handle = vsi_handle;
    tmp->fltr_info.fwd_target = sivo_get_hw_vsi_num(hw, vsi_handle);
    tmp->status = SIVO_SUCCESS;
    sivo_list_add_tail(&tmp->list_entry, vsi_list_head);
    return SIVO_SUCCESS;
}

sivo_status sivo_collect_vsi_rules(sivo_hw *hw, uint16_t vsi_handle, sivo_list_head *lkup_list_head,
                                   sivo_list_head *vsi_list_head)
{
    if (!sivo_is_vsi_valid(hw, vsi_handle)) {
        return SIVO_ERR_PARAM;
    }
    for (sivo_list_head *link = lkup_list_head->next; link != lkup_list_head; link = link->next) {
        const sivo_fltr_mgmt_entry *entry = sivo_fltr_mgmt_entry_of(link);
        if (!sivo_rule_fwds_to_vsi(entry, vsi_handle)) {
            continue;
        }
        const sivo_status status = sivo_copy_rule_for_vsi(hw, vsi_handle, vsi_list_head, &entry->fltr_info);
        if (status != SIVO_SUCCESS) {
            return status;
        }
    }
    return SIVO_SUCCESS;
}

void sivo_free_rule_entries(sivo_hw *hw, sivo_list_head *rule_head)
{
    while (!sivo_list_empty(rule_head)) {
        sivo_list_head *link = rule_head->next;
        sivo_list_del(link);
        sivo_free(hw, sivo_fltr_mgmt_entry_of(link));
    }
}

void sivo_clear_all_rule_entries(sivo_hw *hw)
{
    if (hw->switch_info == nullptr || hw->switch_info[0].recipe_table == nullptr) {
        return;
    }
    for (uint32_t i = 0; i < SIVO_MAX_NUM_RECIPES; i++) {
        sivo_sw_recipe *recp = &hw->switch_info[0].recipe_table[i];
        if (recp->adv_rule) {
            sivo_free_adv_rule_entries(hw, &recp->filt_rules);
        } else {
            sivo_free_rule_entries(hw, &recp->filt_rules);
        }
        if (sivo_list_empty(&recp->filt_rules)) {
            recp->adv_rule = 0;
        }
    }
}
