// Removing advanced rules: a VSI taken out of a rule's VSI list (the rule
// turned back into a forward-to-VSI rule when one VSI is left), the whole
// rule with its bookkeeping, the recipe group released when its last rule
// goes and the firmware allows it; rules removed by rule ID or by VSI; and
// the release of booked entries.
#include <bit>

#include "kepbytes.h"
#include "sivo_adv.h"
#include "sivo_ddp.h"
#include "sivo_debug.h"
#include "sivo_osdep.h"
#include "sivo_sendpolicy.h"
#include "sivo_vlan.h"
#include "sivo_vsi.h"

namespace {

void FreeEntry(sivo_hw *hw, sivo_adv_rule_entry *entry)
{
    sivo_free(hw, entry->lkups);
    sivo_free(hw, entry);
}

// Takes the group of recipe recp out of every profile it is associated
// with and gives its IDs back; stops at the first failure.
void ReleaseGroup(sivo_hw *hw, sivo_sw_recipe *recp)
{
    sivo_sw_recipe *recps = hw->switch_info[0].recipe_table;
    const uint64_t group = recp->r_bitmap;
    for (uint64_t ids = group; ids != 0; ids &= ids - 1) {
        uint16_t v = static_cast<uint16_t>(std::countr_zero(ids));
        for (uint32_t p = 0; p < SIVO_MAX_NUM_PROFILES; p++) {
            if (((sivo_recipe_to_profs[v][p / 64] >> (p % 64)) & 1u) == 0) {
                continue;
            }
            uint64_t r_bitmap = 0;
            if (sivo_aq_get_recipe_to_profile(hw, p, &r_bitmap, nullptr) != SIVO_SUCCESS) {
                return;
            }
            r_bitmap &= ~group;
            sivo_status status = sivo_take_change_lock(hw, SIVO_RES_WRITE);
            if (status == SIVO_SUCCESS) {
                status = sivo_aq_map_recipe_to_profile(hw, p, r_bitmap, nullptr);
                sivo_give_change_lock(hw);
            }
            if (status != SIVO_SUCCESS) {
                return;
            }
            sivo_prof_to_recipes[p] &= ~(1ull << v);
            sivo_recipe_to_profs[v][p / 64] &= ~(1ull << (p % 64));
        }
        if (sivo_free_hw_res(hw, SIVO_AQC_RES_TYPE_RECIPE, 1, &v) != SIVO_SUCCESS) {
            return;
        }
        sivo_sw_recipe *r = &recps[v];
        r->recp_created = 0;
        r->adv_rule = 0;
        sivo_free(hw, r->root_buf);
        r->root_buf = nullptr;
        r->lkup_exts = {};
        sivo_free_recp_groups(hw, &r->rg_list);
        recp->r_bitmap &= ~(1ull << v);
    }
}

// Whether an entry forwards to a VSI (to it alone, or to its list).
bool FwdsToVsi(const sivo_adv_rule_entry *e, uint16_t vsi_handle)
{
    if (e->rule_info.sw_act.filt_act == SIVO_FWD_TO_VSI_LIST) {
        return e->vsi_list_info != nullptr && sivo_vsi_map_test(e->vsi_list_info, vsi_handle);
    }
    return e->rule_info.sw_act.vsi_handle == vsi_handle;
}
} // namespace

void sivo_free_adv_rule_entries(sivo_hw *hw, sivo_list_head *rule_head)
{
    while (!sivo_list_empty(rule_head)) {
        sivo_list_head *link = rule_head->next;
        sivo_list_del(link);
        FreeEntry(hw, sivo_adv_rule_entry_of(link));
    }
}

sivo_status sivo_remove_vsi_from_adv_rule(sivo_hw *hw, uint16_t vsi_handle, sivo_adv_rule_entry *fm_list)
{
    if (fm_list->rule_info.sw_act.filt_act != SIVO_FWD_TO_VSI_LIST || fm_list->vsi_list_info == nullptr ||
        fm_list->vsi_count == 0) {
        return SIVO_ERR_PARAM;
    }
    sivo_vsi_list_map *map = fm_list->vsi_list_info;
    if (!sivo_vsi_map_test(map, vsi_handle)) {
        return SIVO_ERR_DOES_NOT_EXIST;
    }
    uint16_t vsi_list_id = map->vsi_list_id;
    sivo_status status = sivo_send_vsi_list_rule(hw, &vsi_handle, 1, vsi_list_id, true, SIVO_AQC_OPC_UPDATE_SW_RULES,
                                                 SIVO_SW_LKUP_ADV);
    if (status != SIVO_SUCCESS) {
        return status;
    }
    fm_list->vsi_count--;
    sivo_vsi_map_clear(map, vsi_handle);
    if (fm_list->vsi_count != 1) {
        return SIVO_SUCCESS;
    }
    const uint16_t rem_vsi = sivo_vsi_map_first(map);
    if (!sivo_is_vsi_valid(hw, rem_vsi)) {
        return SIVO_ERR_OUT_OF_RANGE;
    }
    status = sivo_send_vsi_list_rule(hw, &rem_vsi, 1, vsi_list_id, true, SIVO_AQC_OPC_UPDATE_SW_RULES,
                                     SIVO_SW_LKUP_ADV);
    if (status != SIVO_SUCCESS) {
        return status;
    }
    sivo_vsi_map_clear(map, rem_vsi);
    const uint16_t hw_vsi = sivo_get_hw_vsi_num(hw, rem_vsi);
    sivo_adv_rule_act &act = fm_list->rule_info.sw_act;
    act.filt_act = SIVO_FWD_TO_VSI;
    act.fwd_target = hw_vsi;
    act.vsi_handle = rem_vsi;
    sivo_fltr_info tmp = {};
    tmp.lookup_type = SIVO_SW_LKUP_ETHERTYPE;
    tmp.filt_act = SIVO_FWD_TO_VSI;
    tmp.fw_act_flag = act.flag;
    tmp.filt_rule_id = fm_list->rule_info.rule_id;
    tmp.fwd_target = hw_vsi;
    status = sivo_update_fwd_rule(hw, &tmp);
    if (status != SIVO_SUCCESS) {
        sivo_debug_print(hw, SIVO_DBG_SWITCH, "Failed to update pkt fwd rule to FWD_TO_VSI on HW VSI %d, error %d\n",
                         hw_vsi, status);
        return status;
    }
    map->ref_cnt--;
    status = sivo_vsi_list_resource(hw, &vsi_list_id, SIVO_SW_LKUP_ADV, SIVO_AQC_OPC_FREE_RES);
    if (status != SIVO_SUCCESS) {
        sivo_debug_print(hw, SIVO_DBG_SWITCH, "Failed to remove VSI list %d, error %d\n", vsi_list_id, status);
        return status;
    }
    sivo_list_del(&map->list_entry);
    sivo_free(hw, map);
    fm_list->vsi_list_info = nullptr;
    return SIVO_SUCCESS;
}

sivo_status sivo_remove_adv_rule(sivo_hw *hw, const sivo_adv_lkup_elem *lkups, uint16_t lkups_cnt,
                                 const sivo_adv_rule_info *rinfo)
{
    sivo_prot_lkup_ext ext = {};
    sivo_status status = sivo_build_lkup_exts(lkups, lkups_cnt, &ext);
    if (status != SIVO_SUCCESS) {
        return status;
    }
    status = sivo_add_special_words(rinfo, &ext, sivo_is_double_vlan_mode(hw));
    if (status != SIVO_SUCCESS) {
        return status;
    }
    const uint16_t rid = sivo_find_recipe(hw, &ext);
    if (rid >= SIVO_MAX_NUM_RECIPES) {
        return SIVO_ERR_PARAM;
    }
    sivo_adv_rule_entry *entry = sivo_find_adv_rule(hw, lkups, lkups_cnt, rid, rinfo);
    if (entry == nullptr) {
        return SIVO_SUCCESS;
    }
    sivo_sw_recipe *recp = &hw->switch_info[0].recipe_table[rid];
    sivo_acquire_lock(&recp->rule_lock);
    if (entry->rule_info.sw_act.filt_act == SIVO_FWD_TO_VSI_LIST) {
        const uint16_t was = entry->vsi_count;
        status = sivo_remove_vsi_from_adv_rule(hw, rinfo->sw_act.vsi_handle, entry);
        if (was > 1 || status != SIVO_SUCCESS || entry->vsi_count > 0) {
            sivo_release_lock(&recp->rule_lock);
            return status;
        }
    }
    sivo_release_lock(&recp->rule_lock);

    uint8_t s_rule[SIVO_SW_RULE_RX_TX_NO_HDR_SIZE] = {};
    KepPutLe16(s_rule + SIVO_SW_RULE_TYPE, entry->rule_info.rx ? SIVO_AQC_SW_RULES_T_LKUP_RX : SIVO_AQC_SW_RULES_T_LKUP_TX);
    KepPutLe16(s_rule + SIVO_SW_RULE_INDEX, entry->rule_info.rule_id);
    status = sivo_aq_sw_rules(hw, s_rule, sizeof(s_rule), 1, SIVO_AQC_OPC_REMOVE_SW_RULES);
    if (status != SIVO_SUCCESS && status != SIVO_ERR_DOES_NOT_EXIST) {
        return status;
    }
    sivo_acquire_lock(&recp->rule_lock);
    sivo_list_del(&entry->list_entry);
    FreeEntry(hw, entry);
    sivo_release_lock(&recp->rule_lock);
    if (sivo_list_empty(&recp->filt_rules)) {
        recp->adv_rule = 0;
        if (hw->recipe_release) {
            ReleaseGroup(hw, recp);
        }
    }
    return status;
}

sivo_status sivo_remove_adv_rule_by_id(sivo_hw *hw, const sivo_rule_query_data *remove_entry)
{
    if (remove_entry->rid >= SIVO_MAX_NUM_RECIPES) {
        return SIVO_ERR_PARAM;
    }
    sivo_sw_recipe *recp = &hw->switch_info[0].recipe_table[remove_entry->rid];
    if (!recp->recp_created) {
        return SIVO_ERR_PARAM;
    }
    sivo_list_head *head = &recp->filt_rules;
    for (sivo_list_head *l = head->next; l != head; l = l->next) {
        sivo_adv_rule_entry *e = sivo_adv_rule_entry_of(l);
        if (e->rule_info.rule_id == remove_entry->rule_id) {
            sivo_adv_rule_info rinfo = e->rule_info;
            rinfo.sw_act.vsi_handle = remove_entry->vsi_handle;
            return sivo_remove_adv_rule(hw, e->lkups, e->lkups_cnt, &rinfo);
        }
    }
    return SIVO_ERR_DOES_NOT_EXIST;
}

sivo_status sivo_remove_adv_rules_of_vsi(sivo_hw *hw, uint16_t vsi_handle)
{
    sivo_sw_recipe *recps = hw->switch_info[0].recipe_table;
    for (uint32_t i = 0; i < SIVO_MAX_NUM_RECIPES; i++) {
        sivo_sw_recipe *recp = &recps[i];
        if (!recp->recp_created || !recp->adv_rule) {
            continue;
        }
        sivo_list_head *head = &recp->filt_rules;
        for (sivo_list_head *l = head->next; l != head;) {
            sivo_list_head *next = l->next;
            sivo_adv_rule_entry *e = sivo_adv_rule_entry_of(l);
            if (FwdsToVsi(e, vsi_handle)) {
                sivo_adv_rule_info rinfo = e->rule_info;
                rinfo.sw_act.vsi_handle = vsi_handle;
                const sivo_status status = sivo_remove_adv_rule(hw, e->lkups, e->lkups_cnt, &rinfo);
                if (status != SIVO_SUCCESS) {
                    return status;
                }
            }
            l = next;
        }
    }
    return SIVO_SUCCESS;
}
