// Switch rule replay: the rules a VSI had, added again through the ordinary
// add operations from the parked bookkeeping, or every rule of the first
// switch record at once; and the release of the parked entries.
#include "sivo_replay.h"

#include "sivo_adv.h"
#include "sivo_osdep.h"
#include "sivo_port_cmds.h"
#include "sivo_switch_rule.h"
#include "sivo_vsi.h"

namespace {
// Adds a copy of a rule's filter for one VSI: as the VSI's own rule when
// the filter forwards to a list.
sivo_status sivo_replay_fltr(sivo_hw *hw, sivo_sw_recipe *recp, uint32_t recp_id, uint8_t lport,
                             const sivo_fltr_info *fi, bool for_list, uint16_t vsi_handle)
{
    sivo_fltr_list_entry f_entry = {};
    f_entry.fltr_info = *fi;
    if (for_list) {
        f_entry.fltr_info.filt_act = SIVO_FWD_TO_VSI;
        f_entry.fltr_info.vsi_handle = vsi_handle;
    }
    if (f_entry.fltr_info.src_kind == SIVO_SRC_ID_VSI && sivo_is_vsi_valid(hw, vsi_handle)) {
        f_entry.fltr_info.src = sivo_get_hw_vsi_num(hw, vsi_handle);
    }
    if (for_list && recp_id == SIVO_SW_LKUP_VLAN) {
        return sivo_add_vlan_fwd_rule(hw, recp, &f_entry);
    }
    return sivo_add_fwd_rule(hw, recp, lport, &f_entry);
}

// Adds again the advanced rules of a list that forward to a VSI (to any
// VSI when all is set). A rule shared through a VSI list is added for each
// VSI of its list as that VSI's own rule (the second VSI joins the first's
// and rebuilds the list); the add takes no forward-to-list action.
sivo_status sivo_replay_adv_rules(sivo_hw *hw, sivo_list_head *head, uint16_t vsi_handle, bool all)
{
    for (sivo_list_head *link = head->next; link != head; link = link->next) {
        const sivo_adv_rule_entry *entry = sivo_adv_rule_entry_of(link);
        if (entry->rule_info.sw_act.filt_act != SIVO_FWD_TO_VSI_LIST) {
            if (!all && entry->rule_info.sw_act.vsi_handle != vsi_handle) {
                continue;
            }
            sivo_adv_rule_info rinfo = entry->rule_info;
            const sivo_status status = sivo_add_adv_rule(hw, entry->lkups, entry->lkups_cnt, &rinfo, nullptr);
            if (status != SIVO_SUCCESS) {
                return status;
            }
            continue;
        }
        if (entry->vsi_list_info == nullptr) {
            continue;
        }
        for (uint16_t v = 0; v < SIVO_MAX_VSI; v++) {
            if ((!all && v != vsi_handle) || !sivo_vsi_map_test(entry->vsi_list_info, v)) {
                continue;
            }
            sivo_adv_rule_info rinfo = entry->rule_info;
            rinfo.sw_act.filt_act = SIVO_FWD_TO_VSI;
            rinfo.sw_act.vsi_handle = v;
            const sivo_status status = sivo_add_adv_rule(hw, entry->lkups, entry->lkups_cnt, &rinfo, nullptr);
            if (status != SIVO_SUCCESS) {
                return status;
            }
        }
    }
    return SIVO_SUCCESS;
}

// The rule engine's free of one recipe list: advanced entries are freed by
// their own routine.
void sivo_free_recipe_list(sivo_hw *hw, const sivo_sw_recipe *recp, sivo_list_head *list)
{
    if (recp->adv_rule) {
        sivo_free_adv_rule_entries(hw, list);
    } else {
        sivo_free_rule_entries(hw, list);
    }
}
} // namespace

sivo_status sivo_replay_vsi_rules(sivo_hw *hw, sivo_port_info *pi, uint16_t vsi_handle)
{
    sivo_switch_info *sw = &hw->switch_info[0];
    if (hw->bmsm_mode) {
        const int index = sivo_find_port_index(hw, pi->lport);
        if (index < 0) {
            return SIVO_ERR_PARAM;
        }
        sw = &hw->switch_info[index];
    }
    if (!sivo_is_vsi_valid(hw, vsi_handle) || sw->recipe_table == nullptr) {
        return SIVO_ERR_PARAM;
    }
    for (uint32_t i = 0; i < SIVO_MAX_NUM_RECIPES; i++) {
        sivo_sw_recipe *recp = &sw->recipe_table[i];
        if (recp->adv_rule) {
            const sivo_status status = sivo_replay_adv_rules(hw, &recp->replay_rules, vsi_handle, false);
            if (status != SIVO_SUCCESS) {
                return status;
            }
            continue;
        }
        sivo_list_head *head = &recp->replay_rules;
        for (sivo_list_head *link = head->next; link != head; link = link->next) {
            const sivo_fltr_mgmt_entry *entry = sivo_fltr_mgmt_entry_of(link);
            sivo_status status = SIVO_SUCCESS;
            if (entry->vsi_count <= 1 && i != SIVO_SW_LKUP_VLAN && entry->fltr_info.vsi_handle == vsi_handle) {
                status = sivo_replay_fltr(hw, recp, i, pi->lport, &entry->fltr_info, false, vsi_handle);
            } else if (entry->vsi_list_info != nullptr && sivo_vsi_map_test(entry->vsi_list_info, vsi_handle)) {
                status = sivo_replay_fltr(hw, recp, i, pi->lport, &entry->fltr_info, true, vsi_handle);
            }
            if (status != SIVO_SUCCESS) {
                return status;
            }
        }
    }
    return SIVO_SUCCESS;
}

sivo_status sivo_replay_all_rules(sivo_hw *hw)
{
    sivo_switch_info *sw = &hw->switch_info[0];
    const uint8_t lport = hw->port_info != nullptr ? hw->port_info[0].lport : 0;
    for (uint32_t i = 0; i < SIVO_MAX_NUM_RECIPES; i++) {
        sivo_sw_recipe *recp = &sw->recipe_table[i];
        if (sivo_list_empty(&recp->filt_rules)) {
            continue;
        }
        sivo_list_head old;
        sivo_list_init_head(&old);
        sivo_list_replace_init(&recp->filt_rules, &old);
        sivo_status status = SIVO_SUCCESS;
        if (recp->adv_rule) {
            status = sivo_replay_adv_rules(hw, &old, 0, true);
            sivo_free_adv_rule_entries(hw, &old);
            if (status != SIVO_SUCCESS) {
                return status;
            }
            continue;
        }
        for (sivo_list_head *link = old.next; link != &old && status == SIVO_SUCCESS; link = link->next) {
            const sivo_fltr_mgmt_entry *entry = sivo_fltr_mgmt_entry_of(link);
            if (entry->vsi_count < 2 && i != SIVO_SW_LKUP_VLAN) {
                status = sivo_replay_fltr(hw, recp, i, lport, &entry->fltr_info, false, entry->fltr_info.vsi_handle);
                continue;
            }
            if (entry->vsi_list_info == nullptr) {
                continue;
            }
            // The VSIs are walked on a copy: a list map may be shared by
            // several VLAN rules, and each of them is replayed for its VSIs.
            sivo_vsi_list_map members = *entry->vsi_list_info;
            for (uint16_t v = sivo_vsi_map_first(&members); v < SIVO_MAX_VSI && status == SIVO_SUCCESS;
                 v = sivo_vsi_map_first(&members)) {
                if (!sivo_is_vsi_valid(hw, v)) {
                    break;
                }
                sivo_vsi_map_clear(&members, v);
                status = sivo_replay_fltr(hw, recp, i, lport, &entry->fltr_info, true, v);
            }
        }
        sivo_free_recipe_list(hw, recp, &old);
        if (status != SIVO_SUCCESS) {
            return status;
        }
    }
    return SIVO_SUCCESS;
}

void sivo_free_replay_rules(sivo_hw *hw, sivo_switch_info *sw)
{
    if (sw->recipe_table == nullptr) {
        return;
    }
    for (uint32_t i = 0; i < SIVO_MAX_NUM_RECIPES; i++) {
        sivo_sw_recipe *recp = &sw->recipe_table[i];
        if (!sivo_list_empty(&recp->replay_rules)) {
            sivo_free_recipe_list(hw, recp, &recp->replay_rules);
        }
    }
}

void sivo_free_all_replay_rules(sivo_hw *hw)
{
    if (hw->switch_info == nullptr) {
        return;
    }
    if (!hw->bmsm_mode) {
        sivo_free_replay_rules(hw, &hw->switch_info[0]);
        return;
    }
    for (uint32_t i = 0; i <= SIVO_MAX_PORT_INDEX; i++) {
        if (hw->ena_lports & (1u << i)) {
            sivo_free_replay_rules(hw, &hw->switch_info[i]);
        }
    }
}
