// The port's default VSI (a rule of the default-VSI recipe) and the port
// prune rule with its VSI list.
#include "sivo_fltr.h"

#include "kepbytes.h"
#include "sivo_osdep.h"
#include "sivo_port_cmds.h"
#include "sivo_sendpolicy.h"
#include "sivo_vsi.h"

#include <cstring>

namespace {
// The prune rule's action: prune, LAN enable, VSI list, egress.
constexpr uint32_t kPruneAct = SIVO_SINGLE_ACT_PRUNE | SIVO_SINGLE_ACT_LAN_ENABLE | SIVO_SINGLE_ACT_VSI_LIST |
                               SIVO_SINGLE_ACT_EGRESS;
constexpr uint32_t kPruneListIdMask = 0x3FF0;
constexpr uint16_t kPruneVsiElemSize = SIVO_SW_RULE_VSI_LIST_HDR + 2;

// The switch record of a port record: its own in BMSM mode, else the first.
sivo_switch_info *sivo_switch_of_port(sivo_hw *hw, const sivo_port_info *pi)
{
    if (!hw->bmsm_mode) {
        return hw->switch_info;
    }
    const int index = sivo_find_port_index(hw, pi->lport);
    return index < 0 ? nullptr : &hw->switch_info[index];
}

bool sivo_prune_bit(const sivo_port_info *pi, uint16_t vsi_handle)
{
    return (pi->prune_vsi_map[vsi_handle / 32] & (1u << (vsi_handle % 32))) != 0;
}
} // namespace

sivo_status sivo_cfg_default_vsi(sivo_port_info *pi, uint16_t vsi_handle, bool set, uint8_t direction)
{
    sivo_hw *hw = pi->hw;
    sivo_switch_info *sw = sivo_switch_of_port(hw, pi);
    if (sw == nullptr || !sivo_is_vsi_valid(hw, vsi_handle)) {
        return SIVO_ERR_PARAM;
    }
    sivo_sw_recipe *recp = &sw->recipe_table[SIVO_SW_LKUP_DFLT];
    const uint16_t hw_vsi_id = sivo_get_hw_vsi_num(hw, vsi_handle);
    sivo_fltr_list_entry f_entry = {};
    sivo_fltr_info *f = &f_entry.fltr_info;
    f->lookup_type = SIVO_SW_LKUP_DFLT;
    f->filt_act = SIVO_FWD_TO_VSI;
    f->fw_act_flag = direction;
    f->vsi_handle = vsi_handle;
    f->fwd_target = hw_vsi_id;
    if ((direction & SIVO_FLTR_RX) != 0) {
        f->src_kind = SIVO_SRC_ID_LPORT;
        f->src = pi->lport;
    } else if ((direction & SIVO_FLTR_TX) != 0) {
        f->src_kind = SIVO_SRC_ID_VSI;
        f->src = hw_vsi_id;
    }
    return set ? sivo_add_fwd_rule(hw, recp, pi->lport, &f_entry) : sivo_remove_fwd_rule(hw, recp, &f_entry);
}

bool sivo_is_default_vsi(sivo_port_info *pi, uint16_t vsi_handle, bool *rule_exists)
{
    sivo_hw *hw = pi->hw;
    if (sivo_find_port_index(hw, pi->lport) < 0) {
        return false;
    }
    sivo_switch_info *sw = sivo_switch_of_port(hw, pi);
    if (sw == nullptr) {
        return false;
    }
    sivo_sw_recipe *recp = &sw->recipe_table[SIVO_SW_LKUP_DFLT];
    bool found = false;
    sivo_acquire_lock(&recp->rule_lock);
    if (rule_exists != nullptr && !sivo_list_empty(&recp->filt_rules)) {
        *rule_exists = true;
    }
    for (sivo_list_head *link = recp->filt_rules.next; link != &recp->filt_rules && !found; link = link->next) {
        found = sivo_rule_fwds_to_vsi(sivo_fltr_mgmt_entry_of(link), vsi_handle);
    }
    sivo_release_lock(&recp->rule_lock);
    return found;
}

sivo_status sivo_add_port_prune_rule(sivo_hw *hw, sivo_port_info *pi)
{
    if (pi == nullptr) {
        return SIVO_ERR_BAD_PTR;
    }
    if (pi->prune_rule_added) {
        return SIVO_SUCCESS;
    }
    uint16_t list_id = 0;
    sivo_status status = sivo_vsi_list_resource(hw, &list_id, SIVO_SW_LKUP_LAST, SIVO_AQC_OPC_ALLOC_RES);
    if (status != SIVO_SUCCESS) {
        return status;
    }
    uint8_t s_rule[SIVO_SW_RULE_RX_TX_ETH_HDR_SIZE] = {};
    KepPutLe16(s_rule + SIVO_SW_RULE_TYPE, SIVO_AQC_SW_RULES_T_LKUP_RX);
    KepPutLe16(s_rule + SIVO_SW_RULE_RECIPE_ID, SIVO_SW_LKUP_LAST);
    KepPutLe16(s_rule + SIVO_SW_RULE_SRC, pi->lport);
    KepPutLe32(s_rule + SIVO_SW_RULE_ACT,
               ((static_cast<uint32_t>(list_id) << SIVO_SINGLE_ACT_VSI_ID_S) & kPruneListIdMask) | kPruneAct);
    KepPutLe16(s_rule + SIVO_SW_RULE_HDR_LEN, SIVO_DUMMY_ETH_HDR_LEN);
    status = sivo_aq_sw_rules(hw, s_rule, sizeof(s_rule), 1, SIVO_AQC_OPC_ADD_SW_RULES);
    if (status != SIVO_SUCCESS) {
        (void)sivo_vsi_list_resource(hw, &list_id, SIVO_SW_LKUP_LAST, SIVO_AQC_OPC_FREE_RES);
        return status;
    }
    pi->prune_rule_added = 1;
    pi->prune_rule_id = KepGetLe16(s_rule + SIVO_SW_RULE_INDEX);
    pi->prune_list_id = list_id;
    std::memset(pi->prune_vsi_map, 0, sizeof(pi->prune_vsi_map));
    return SIVO_SUCCESS;
}

sivo_status sivo_remove_port_prune_rule(sivo_hw *hw, sivo_port_info *pi)
{
    if (pi == nullptr) {
        return SIVO_ERR_BAD_PTR;
    }
    if (!pi->prune_rule_added) {
        return SIVO_SUCCESS;
    }
    uint8_t buf[SIVO_SW_RULE_VSI_LIST_HDR + SIVO_SW_RULE_RX_TX_NO_HDR_SIZE] = {};
    uint8_t *clear = buf;
    uint8_t *remove = buf + SIVO_SW_RULE_VSI_LIST_HDR;
    KepPutLe16(clear + SIVO_SW_RULE_TYPE, SIVO_AQC_SW_RULES_T_PRUNE_LIST_CLEAR);
    KepPutLe16(clear + SIVO_SW_RULE_LIST_ID, pi->prune_list_id);
    KepPutLe16(remove + SIVO_SW_RULE_INDEX, pi->prune_rule_id);
    // Every step runs, so that the rule, the list's contents and the list
    // resource all go back even when one of them fails.
    sivo_status status = sivo_aq_sw_rules(hw, remove, SIVO_SW_RULE_RX_TX_NO_HDR_SIZE, 1, SIVO_AQC_OPC_REMOVE_SW_RULES);
    const sivo_status cleared = sivo_aq_sw_rules(hw, clear, SIVO_SW_RULE_VSI_LIST_HDR, 1, SIVO_AQC_OPC_REMOVE_SW_RULES);
    if (status == SIVO_SUCCESS) {
        status = cleared;
    }
    uint16_t list_id = pi->prune_list_id;
    const sivo_status freed = sivo_vsi_list_resource(hw, &list_id, SIVO_SW_LKUP_LAST, SIVO_AQC_OPC_FREE_RES);
    if (status == SIVO_SUCCESS) {
        status = freed;
    }
    pi->prune_rule_added = 0;
    pi->prune_rule_id = 0;
    pi->prune_list_id = 0;
    std::memset(pi->prune_vsi_map, 0, sizeof(pi->prune_vsi_map));
    return status;
}

namespace {
sivo_status sivo_port_prune_vsi(sivo_hw *hw, uint16_t vsi_handle, sivo_port_info *pi, bool add)
{
    if (pi == nullptr) {
        return SIVO_ERR_BAD_PTR;
    }
    if (!pi->prune_rule_added) {
        return SIVO_ERR_CFG;
    }
    if (!sivo_is_vsi_valid(hw, vsi_handle)) {
        return SIVO_ERR_PARAM;
    }
    if (sivo_prune_bit(pi, vsi_handle) == add) {
        return SIVO_SUCCESS;
    }
    uint8_t s_rule[kPruneVsiElemSize] = {};
    KepPutLe16(s_rule + SIVO_SW_RULE_TYPE, add ? SIVO_AQC_SW_RULES_T_PRUNE_LIST_SET : SIVO_AQC_SW_RULES_T_PRUNE_LIST_CLEAR);
    KepPutLe16(s_rule + SIVO_SW_RULE_LIST_ID, pi->prune_list_id);
    KepPutLe16(s_rule + SIVO_SW_RULE_LIST_COUNT, 1);
    KepPutLe16(s_rule + SIVO_SW_RULE_LIST_VSI, sivo_get_hw_vsi_num(hw, vsi_handle));
    const sivo_status status = sivo_aq_sw_rules(hw, s_rule, sizeof(s_rule), 1, SIVO_AQC_OPC_UPDATE_SW_RULES);
    if (status == SIVO_SUCCESS) {
        const uint32_t bit = 1u << (vsi_handle % 32);
        pi->prune_vsi_map[vsi_handle / 32] = add ? pi->prune_vsi_map[vsi_handle / 32] | bit
                                                 : pi->prune_vsi_map[vsi_handle / 32] & ~bit;
    }
    return status;
}
} // namespace

sivo_status sivo_add_vsi_to_port_prune(sivo_hw *hw, uint16_t vsi_handle, sivo_port_info *pi)
{
    return sivo_port_prune_vsi(hw, vsi_handle, pi, true);
}

sivo_status sivo_remove_vsi_from_port_prune(sivo_hw *hw, uint16_t vsi_handle, sivo_port_info *pi)
{
    return sivo_port_prune_vsi(hw, vsi_handle, pi, false);
}
