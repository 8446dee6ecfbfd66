// Actions attached to MAC rules: a software marker or a counter through a
// large action, the counters themselves, and the refresh of transmit MAC
// rules after the VEB mode changed.
#include "sivo_debug.h"
#include "sivo_fltr.h"

#include "kepbytes.h"
#include "sivo_osdep.h"
#include "sivo_sendpolicy.h"
#include "sivo_sw_res.h"
#include "sivo_vsi.h"

namespace {
constexpr uint16_t kCounterActs = 2;
constexpr uint32_t kCounterLgActSize = SIVO_SW_RULE_LG_ACT_HDR + 4 * kCounterActs;
constexpr uint32_t kCounterBufSize = kCounterLgActSize + SIVO_SW_RULE_RX_TX_ETH_HDR_SIZE;
constexpr uint32_t kLgActPtrMask = 0x1FFF0;

// A MAC rule an action is attached to: found after adding the MAC, and
// whether it was there before.
struct sivo_mac_target {
    sivo_fltr_mgmt_entry *entry;
    bool pre_existing;
};

sivo_status sivo_check_mac_action_filter(sivo_hw *hw, const sivo_fltr_info *f_info)
{
    if (f_info->filt_act != SIVO_FWD_TO_VSI || f_info->lookup_type != SIVO_SW_LKUP_MAC ||
        !sivo_is_vsi_valid(hw, f_info->vsi_handle)) {
        return SIVO_ERR_PARAM;
    }
    return SIVO_SUCCESS;
}

// Checks the filter and adds its MAC alone; the entry of the rule after it,
// with the MAC recipe's rule lock held (SIVO_SUCCESS). A unicast MAC whose
// rule exists is not added again (the bulk add leaves it alone), and counts
// as pre-existing like a MAC the add refuses with -14.
sivo_status sivo_add_mac_for_action(sivo_hw *hw, sivo_fltr_info *f_info, sivo_fltr_list_entry *f_entry,
                                    sivo_mac_target *target)
{
    if (sivo_check_mac_action_filter(hw, f_info) != SIVO_SUCCESS) {
        return SIVO_ERR_PARAM;
    }
    sivo_fltr_info *f = &f_entry->fltr_info;
    *f = *f_info;
    f->fw_act_flag = SIVO_FLTR_TX;
    f->fwd_target = static_cast<uint16_t>((f->fwd_target & ~SIVO_HW_VSI_ID_M) |
                                          sivo_get_hw_vsi_num(hw, f->vsi_handle));
    sivo_sw_recipe *recp = &hw->switch_info[0].recipe_table[SIVO_SW_LKUP_MAC];
    const bool unicast = (f->lookup_data[0] & 0x1u) == 0 && !hw->umac_shared;
    sivo_status status = SIVO_ERR_ALREADY_EXISTS;
    if (!unicast || sivo_find_fwd_rule(&recp->filt_rules, f) == nullptr) {
        sivo_list_head list;
        sivo_list_init_head(&list);
        sivo_list_add_tail(&f_entry->list_entry, &list);
        status = sivo_add_mac_fwd_rules(hw, &list, &hw->switch_info[0], hw->port_info[0].lport);
        sivo_list_del(&f_entry->list_entry);
    }
    if (status != SIVO_SUCCESS && status != SIVO_ERR_ALREADY_EXISTS) {
        return status;
    }
    target->pre_existing = status == SIVO_ERR_ALREADY_EXISTS;
    sivo_acquire_lock(&recp->rule_lock);
    target->entry = sivo_find_fwd_rule(&recp->filt_rules, f);
    return SIVO_SUCCESS;
}

// Takes a MAC the action operation added itself out again; its status.
sivo_status sivo_undo_mac(sivo_hw *hw, sivo_fltr_list_entry *f_entry)
{
    sivo_list_head list;
    sivo_list_init_head(&list);
    sivo_list_add_tail(&f_entry->list_entry, &list);
    const sivo_status status = sivo_remove_mac(hw, &list);
    sivo_list_del(&f_entry->list_entry);
    return status;
}

// A failed attachment: a MAC added for it goes again. A large action that
// came back without an index is reported as no space.
sivo_status sivo_mac_action_failed(sivo_hw *hw, sivo_sw_recipe *recp, const sivo_mac_target &target,
                                   sivo_fltr_list_entry *f_entry, sivo_status status)
{
    sivo_release_lock(&recp->rule_lock);
    if (status == SIVO_SUCCESS) {
        status = SIVO_ERR_MAX_LIMIT;
    }
    if (!target.pre_existing) {
        (void)sivo_undo_mac(hw, f_entry);
    }
    return status;
}
} // namespace

sivo_status sivo_add_mac_with_marker(sivo_hw *hw, sivo_fltr_info *f_info, uint16_t sw_marker)
{
    if (f_info->filt_act != SIVO_FWD_TO_VSI || f_info->lookup_type != SIVO_SW_LKUP_MAC ||
        sw_marker == SIVO_INVAL_SW_MARKER_ID) {
        return SIVO_ERR_PARAM;
    }
    sivo_sw_recipe *recp = &hw->switch_info[0].recipe_table[SIVO_SW_LKUP_MAC];
    sivo_fltr_list_entry f_entry = {};
    sivo_mac_target target = {};
    sivo_status status = sivo_add_mac_for_action(hw, f_info, &f_entry, &target);
    if (status != SIVO_SUCCESS) {
        return status;
    }
    if (target.pre_existing) {
        sivo_status refusal = SIVO_SUCCESS;
        if (target.entry == nullptr || target.entry->sw_marker_id == sw_marker) {
            refusal = SIVO_ERR_ALREADY_EXISTS;
        } else if (target.entry->counter_index != SIVO_INVAL_COUNTER_ID) {
            refusal = SIVO_ERR_PARAM;
        }
        if (refusal != SIVO_SUCCESS) {
            sivo_release_lock(&recp->rule_lock);
            return refusal;
        }
    } else if (target.entry == nullptr || target.entry->counter_index != SIVO_INVAL_COUNTER_ID ||
               target.entry->sw_marker_id == sw_marker) {
        sivo_release_lock(&recp->rule_lock);
        return sivo_undo_mac(hw, &f_entry);
    }
    uint16_t lg_act_id = SIVO_INVAL_LG_ACT_INDEX;
    status = sivo_alloc_large_action(hw, &lg_act_id, 3);
    if (status == SIVO_SUCCESS && lg_act_id != SIVO_INVAL_LG_ACT_INDEX) {
        status = sivo_attach_marker_action(hw, target.entry, sw_marker, lg_act_id);
        if (status == SIVO_SUCCESS) {
            sivo_release_lock(&recp->rule_lock);
            return SIVO_SUCCESS;
        }
    }
    return sivo_mac_action_failed(hw, recp, target, &f_entry, status);
}

sivo_status sivo_alloc_counter(sivo_hw *hw, uint16_t *counter_id)
{
    return sivo_alloc_free_one_res(hw, SIVO_AQC_RES_TYPE_COUNTER, SIVO_AQC_OPC_ALLOC_RES, counter_id);
}

sivo_status sivo_free_counter(sivo_hw *hw, uint16_t counter_id)
{
    const sivo_status status = sivo_alloc_free_one_res(hw, SIVO_AQC_RES_TYPE_COUNTER, SIVO_AQC_OPC_FREE_RES, &counter_id);
    if (status != SIVO_SUCCESS) {
        sivo_debug_print(hw, SIVO_DBG_SWITCH, "counter resource could not be freed\n");
    }
    return status;
}

sivo_status sivo_add_mac_with_counter(sivo_hw *hw, sivo_fltr_info *f_info)
{
    sivo_sw_recipe *recp = &hw->switch_info[0].recipe_table[SIVO_SW_LKUP_MAC];
    sivo_fltr_list_entry f_entry = {};
    sivo_mac_target target = {};
    sivo_status status = sivo_add_mac_for_action(hw, f_info, &f_entry, &target);
    if (status != SIVO_SUCCESS) {
        return status;
    }
    if (target.pre_existing) {
        sivo_status refusal = SIVO_SUCCESS;
        if (target.entry == nullptr) {
            refusal = SIVO_ERR_BAD_PTR;
        } else if (target.entry->sw_marker_id != SIVO_INVAL_SW_MARKER_ID) {
            refusal = SIVO_ERR_PARAM;
        } else if (target.entry->counter_index != SIVO_INVAL_COUNTER_ID) {
            refusal = SIVO_ERR_ALREADY_EXISTS;
        }
        if (refusal != SIVO_SUCCESS) {
            sivo_release_lock(&recp->rule_lock);
            return refusal;
        }
    } else if (target.entry == nullptr || target.entry->sw_marker_id != SIVO_INVAL_SW_MARKER_ID ||
               target.entry->counter_index != SIVO_INVAL_COUNTER_ID) {
        sivo_release_lock(&recp->rule_lock);
        return sivo_undo_mac(hw, &f_entry);
    }
    uint16_t counter_id = 0;
    uint16_t lg_act_id = SIVO_INVAL_LG_ACT_INDEX;
    status = sivo_alloc_counter(hw, &counter_id);
    if (status == SIVO_SUCCESS) {
        status = sivo_alloc_large_action(hw, &lg_act_id, kCounterActs);
    }
    if (status != SIVO_SUCCESS || lg_act_id == SIVO_INVAL_LG_ACT_INDEX) {
        return sivo_mac_action_failed(hw, recp, target, &f_entry, status);
    }
    sivo_fltr_mgmt_entry *m_entry = target.entry;
    uint8_t buf[kCounterBufSize] = {};
    KepPutLe16(buf + SIVO_SW_RULE_TYPE, SIVO_AQC_SW_RULES_T_LG_ACT);
    KepPutLe16(buf + SIVO_SW_RULE_LIST_ID, lg_act_id);
    KepPutLe16(buf + SIVO_SW_RULE_LIST_COUNT, kCounterActs);
    uint32_t fwd = ((m_entry->fltr_info.fwd_target & SIVO_HW_VSI_ID_M) << SIVO_LG_ACT_VSI_LIST_ID_S) |
                   SIVO_LG_ACT_VALID_BIT;
    if (m_entry->vsi_count >= 2) {
        fwd |= SIVO_LG_ACT_VSI_LIST;
    }
    KepPutLe32(buf + SIVO_SW_RULE_LG_ACT_HDR, fwd);
    KepPutLe32(buf + SIVO_SW_RULE_LG_ACT_HDR + 4,
               ((static_cast<uint32_t>(counter_id) << SIVO_LG_ACT_STAT_COUNT_S) & SIVO_LG_ACT_STAT_COUNT_M) |
                   SIVO_LG_ACT_STAT_COUNT);
    uint8_t *rx_tx = buf + kCounterLgActSize;
    sivo_build_lookup_rule(hw, &m_entry->fltr_info, rx_tx, SIVO_AQC_OPC_UPDATE_SW_RULES);
    KepPutLe32(rx_tx + SIVO_SW_RULE_ACT,
               ((static_cast<uint32_t>(lg_act_id) << SIVO_SINGLE_ACT_PTR_VAL_S) & kLgActPtrMask) | SIVO_SINGLE_ACT_PTR);
    KepPutLe16(rx_tx + SIVO_SW_RULE_INDEX, m_entry->fltr_info.filt_rule_id);
    status = sivo_aq_sw_rules(hw, buf, kCounterBufSize, 2, SIVO_AQC_OPC_UPDATE_SW_RULES);
    if (status != SIVO_SUCCESS) {
        return sivo_mac_action_failed(hw, recp, target, &f_entry, status);
    }
    m_entry->lg_act_idx = lg_act_id;
    m_entry->counter_index = static_cast<uint8_t>(counter_id);
    sivo_release_lock(&recp->rule_lock);
    return SIVO_SUCCESS;
}

sivo_status sivo_refresh_tx_mac_rules(sivo_hw *hw, uint8_t port_index)
{
    if (port_index > SIVO_MAX_PORT_INDEX) {
        return SIVO_ERR_PARAM;
    }
    sivo_switch_info *sw = hw->bmsm_mode ? &hw->switch_info[port_index] : &hw->switch_info[0];
    sivo_sw_recipe *recp = &sw->recipe_table[SIVO_SW_LKUP_MAC];
    sivo_status status = SIVO_SUCCESS;
    sivo_acquire_lock(&recp->rule_lock);
    for (sivo_list_head *link = recp->filt_rules.next; link != &recp->filt_rules && status == SIVO_SUCCESS;
         link = link->next) {
        sivo_fltr_info *fi = &sivo_fltr_mgmt_entry_of(link)->fltr_info;
        if (fi->fw_act_flag == SIVO_FLTR_TX && (fi->lookup_data[0] & 0x1u) == 0 && fi->filt_act <= SIVO_FWD_TO_QGRP) {
            status = sivo_update_fwd_rule(hw, fi);
        }
    }
    sivo_release_lock(&recp->rule_lock);
    return status;
}
