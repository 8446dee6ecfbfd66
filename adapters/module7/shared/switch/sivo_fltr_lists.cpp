// Filter-list front ends: each element of a caller's list added to or
// removed from the recipe of its lookup type, in list order, its status
// stored; the first failure ends the walk. Also the removal of every filter
// of a VSI.
#include "sivo_debug.h"
#include "sivo_fltr.h"

#include "sivo_osdep.h"
#include "sivo_port_cmds.h"
#include "sivo_vsi.h"

namespace {

using sivo_fltr_op = sivo_status (*)(sivo_hw *hw, sivo_switch_info *sw, uint8_t lport, sivo_fltr_list_entry *e);

bool sivo_lkup_is(uint32_t lkup, uint32_t a, uint32_t b) { return lkup == a || lkup == b; }

// Walks a list: an element whose lookup type fails the check ends the walk
// with -1, else the operation's status is stored and a failure returned.
sivo_status sivo_walk_fltr_list(sivo_hw *hw, sivo_list_head *list, sivo_switch_info *sw, uint8_t lport,
                                uint32_t lkup_a, uint32_t lkup_b, sivo_fltr_op op)
{
    if (hw == nullptr || list == nullptr) {
        return SIVO_ERR_PARAM;
    }
    for (sivo_list_head *link = list->next, *next = link->next; link != list; link = next, next = link->next) {
        sivo_fltr_list_entry *e = sivo_fltr_list_entry_of(link);
        if (!sivo_lkup_is(e->fltr_info.lookup_type, lkup_a, lkup_b)) {
            e->status = SIVO_ERR_PARAM;
            return SIVO_ERR_PARAM;
        }
        e->status = op(hw, sw, lport, e);
        if (e->status != SIVO_SUCCESS) {
            return e->status;
        }
    }
    return SIVO_SUCCESS;
}

sivo_status sivo_op_add_vlan(sivo_hw *hw, sivo_switch_info *sw, uint8_t, sivo_fltr_list_entry *e)
{
    e->fltr_info.fw_act_flag = SIVO_FLTR_TX;
    return sivo_add_vlan_fwd_rule(hw, &sw->recipe_table[SIVO_SW_LKUP_VLAN], e);
}

sivo_status sivo_op_add_mac_vlan(sivo_hw *hw, sivo_switch_info *sw, uint8_t lport, sivo_fltr_list_entry *e)
{
    e->fltr_info.fw_act_flag = SIVO_FLTR_TX;
    return sivo_add_fwd_rule(hw, &sw->recipe_table[SIVO_SW_LKUP_MAC_VLAN], lport, e);
}

sivo_status sivo_op_add_own_type(sivo_hw *hw, sivo_switch_info *sw, uint8_t lport, sivo_fltr_list_entry *e)
{
    return sivo_add_fwd_rule(hw, &sw->recipe_table[e->fltr_info.lookup_type], lport, e);
}

sivo_status sivo_op_remove_own_type(sivo_hw *hw, sivo_switch_info *sw, uint8_t, sivo_fltr_list_entry *e)
{
    return sivo_remove_fwd_rule(hw, &sw->recipe_table[e->fltr_info.lookup_type], e);
}

// A unicast MAC (not shared) is removed only from the rule of its own VSI.
sivo_status sivo_op_remove_mac(sivo_hw *hw, sivo_switch_info *sw, uint8_t, sivo_fltr_list_entry *e)
{
    sivo_fltr_info *f = &e->fltr_info;
    if (!sivo_is_vsi_valid(hw, f->vsi_handle)) {
        return SIVO_ERR_PARAM;
    }
    const uint16_t hw_vsi_id = sivo_get_hw_vsi_num(hw, f->vsi_handle);
    f->fwd_target = static_cast<uint16_t>((f->fwd_target & ~SIVO_HW_VSI_ID_M) | hw_vsi_id);
    sivo_sw_recipe *recp = &sw->recipe_table[SIVO_SW_LKUP_MAC];
    if ((f->lookup_data[0] & 0x1u) == 0 && !hw->umac_shared) {
        sivo_acquire_lock(&recp->rule_lock);
        const sivo_fltr_mgmt_entry *entry = sivo_find_fwd_rule(&recp->filt_rules, f);
        const bool own = entry != nullptr && (entry->fltr_info.fwd_target & SIVO_HW_VSI_ID_M) == hw_vsi_id;
        sivo_release_lock(&recp->rule_lock);
        if (!own) {
            return SIVO_ERR_DOES_NOT_EXIST;
        }
    }
    return sivo_remove_fwd_rule(hw, recp, e);
}

uint8_t sivo_first_lport(sivo_hw *hw) { return hw != nullptr && hw->port_info != nullptr ? hw->port_info[0].lport : 0; }

sivo_switch_info *sivo_first_switch(sivo_hw *hw) { return hw != nullptr ? hw->switch_info : nullptr; }
} // namespace

sivo_switch_info *sivo_switch_of_lport(sivo_hw *hw, uint8_t lport)
{
    if (hw == nullptr) {
        return nullptr;
    }
    const int index = sivo_find_port_index(hw, lport);
    if (index < 0) {
        return nullptr;
    }
    // Only BMSM mode keeps a switch record per port index.
    return hw->bmsm_mode ? &hw->switch_info[index] : &hw->switch_info[0];
}

// ---- Workers --------------------------------------------------------------------------

sivo_status sivo_add_vlan_rules(sivo_hw *hw, sivo_list_head *v_list, sivo_switch_info *sw)
{
    return sivo_walk_fltr_list(hw, v_list, sw, 0, SIVO_SW_LKUP_VLAN, SIVO_SW_LKUP_VLAN, sivo_op_add_vlan);
}

sivo_status sivo_add_mac_vlan_rules(sivo_hw *hw, sivo_list_head *mv_list, sivo_switch_info *sw, uint8_t lport)
{
    return sivo_walk_fltr_list(hw, mv_list, sw, lport, SIVO_SW_LKUP_MAC_VLAN, SIVO_SW_LKUP_MAC_VLAN,
                               sivo_op_add_mac_vlan);
}

sivo_status sivo_add_eth_mac_rules(sivo_hw *hw, sivo_list_head *em_list, sivo_switch_info *sw, uint8_t lport)
{
    return sivo_walk_fltr_list(hw, em_list, sw, lport, SIVO_SW_LKUP_ETHERTYPE, SIVO_SW_LKUP_ETHERTYPE_MAC,
                               sivo_op_add_own_type);
}

sivo_status sivo_remove_mac_rules(sivo_hw *hw, sivo_list_head *m_list, sivo_switch_info *sw)
{
    return sivo_walk_fltr_list(hw, m_list, sw, 0, SIVO_SW_LKUP_MAC, SIVO_SW_LKUP_MAC, sivo_op_remove_mac);
}

sivo_status sivo_remove_vlan_rules(sivo_hw *hw, sivo_list_head *v_list, sivo_switch_info *sw)
{
    return sivo_walk_fltr_list(hw, v_list, sw, 0, SIVO_SW_LKUP_VLAN, SIVO_SW_LKUP_VLAN, sivo_op_remove_own_type);
}

sivo_status sivo_remove_mac_vlan_rules(sivo_hw *hw, sivo_list_head *mv_list, sivo_switch_info *sw)
{
    return sivo_walk_fltr_list(hw, mv_list, sw, 0, SIVO_SW_LKUP_MAC_VLAN, SIVO_SW_LKUP_MAC_VLAN,
                               sivo_op_remove_own_type);
}

sivo_status sivo_remove_eth_mac_rules(sivo_hw *hw, sivo_list_head *em_list, sivo_switch_info *sw)
{
    return sivo_walk_fltr_list(hw, em_list, sw, 0, SIVO_SW_LKUP_ETHERTYPE, SIVO_SW_LKUP_ETHERTYPE_MAC,
                               sivo_op_remove_own_type);
}

sivo_status sivo_remove_promisc_rules(sivo_hw *hw, uint32_t recp_id, sivo_list_head *rule_head, sivo_switch_info *sw)
{
    if (hw == nullptr || rule_head == nullptr) {
        return SIVO_ERR_PARAM;
    }
    for (sivo_list_head *link = rule_head->next, *next = link->next; link != rule_head;
         link = next, next = link->next) {
        sivo_fltr_list_entry *e = sivo_fltr_list_entry_of(link);
        e->status = sivo_remove_fwd_rule(hw, &sw->recipe_table[recp_id], e);
        if (e->status != SIVO_SUCCESS) {
            return e->status;
        }
    }
    return SIVO_SUCCESS;
}

// ---- Default and per-port forms ------------------------------------------------------

sivo_status sivo_add_mac(sivo_hw *hw, sivo_list_head *m_list)
{
    if (hw == nullptr || m_list == nullptr) {
        return SIVO_ERR_PARAM;
    }
    return sivo_add_mac_fwd_rules(hw, m_list, sivo_first_switch(hw), sivo_first_lport(hw));
}

sivo_status sivo_add_mac_on_port(sivo_hw *hw, sivo_list_head *m_list, uint8_t lport)
{
    sivo_switch_info *sw = sivo_switch_of_lport(hw, lport);
    if (m_list == nullptr || sw == nullptr) {
        return SIVO_ERR_PARAM;
    }
    return sivo_add_mac_fwd_rules(hw, m_list, sw, lport);
}

#define SIVO_FLTR_FRONT_END(name, worker_call)                                                                      \
    sivo_status name(sivo_hw *hw, sivo_list_head *list)                                                             \
    {                                                                                                               \
        if (hw == nullptr || list == nullptr) {                                                                     \
            return SIVO_ERR_PARAM;                                                                                  \
        }                                                                                                           \
        sivo_switch_info *sw = sivo_first_switch(hw);                                                               \
        const uint8_t lport = sivo_first_lport(hw);                                                                 \
        (void)lport;                                                                                                \
        return worker_call;                                                                                         \
    }                                                                                                               \
    sivo_status name##_on_port(sivo_hw *hw, sivo_list_head *list, uint8_t lport)                                    \
    {                                                                                                               \
        sivo_switch_info *sw = sivo_switch_of_lport(hw, lport);                                                     \
        if (list == nullptr || sw == nullptr) {                                                                     \
            return SIVO_ERR_PARAM;                                                                                  \
        }                                                                                                           \
        return worker_call;                                                                                         \
    }

SIVO_FLTR_FRONT_END(sivo_add_vlan, sivo_add_vlan_rules(hw, list, sw))
SIVO_FLTR_FRONT_END(sivo_add_mac_vlan, sivo_add_mac_vlan_rules(hw, list, sw, lport))
SIVO_FLTR_FRONT_END(sivo_add_eth_mac, sivo_add_eth_mac_rules(hw, list, sw, lport))
SIVO_FLTR_FRONT_END(sivo_remove_mac, sivo_remove_mac_rules(hw, list, sw))
SIVO_FLTR_FRONT_END(sivo_remove_vlan, sivo_remove_vlan_rules(hw, list, sw))
SIVO_FLTR_FRONT_END(sivo_remove_mac_vlan, sivo_remove_mac_vlan_rules(hw, list, sw))
SIVO_FLTR_FRONT_END(sivo_remove_eth_mac, sivo_remove_eth_mac_rules(hw, list, sw))

#undef SIVO_FLTR_FRONT_END

// ---- Every filter of a VSI -----------------------------------------------------------

void sivo_remove_vsi_lkup_rules(sivo_hw *hw, uint16_t vsi_handle, uint32_t lkup, sivo_switch_info *sw)
{
    sivo_sw_recipe *recp = &sw->recipe_table[lkup];
    sivo_list_head copies;
    sivo_list_init_head(&copies);
    sivo_acquire_lock(&recp->rule_lock);
    const sivo_status status = sivo_collect_vsi_rules(hw, vsi_handle, &recp->filt_rules, &copies);
    sivo_release_lock(&recp->rule_lock);
    if (status == SIVO_SUCCESS) {
        switch (lkup) {
        case SIVO_SW_LKUP_MAC:
            (void)sivo_remove_mac_rules(hw, &copies, sw);
            break;
        case SIVO_SW_LKUP_VLAN:
            (void)sivo_remove_vlan_rules(hw, &copies, sw);
            break;
        case SIVO_SW_LKUP_MAC_VLAN:
            (void)sivo_remove_mac_vlan_rules(hw, &copies, sw);
            break;
        case SIVO_SW_LKUP_ETHERTYPE:
        case SIVO_SW_LKUP_ETHERTYPE_MAC:
            (void)sivo_remove_eth_mac_rules(hw, &copies, sw);
            break;
        case SIVO_SW_LKUP_PROMISC:
        case SIVO_SW_LKUP_PROMISC_VLAN:
            (void)sivo_remove_promisc_rules(hw, lkup, &copies, sw);
            break;
        default:
            break;
        }
    }
    sivo_free_fltr_list(hw, &copies);
}

void sivo_remove_vsi_fltr_rule(sivo_hw *hw, uint16_t vsi_handle, sivo_switch_info *sw)
{
    sivo_debug_print(hw, SIVO_DBG_TRACE, "%s\n", "sivo_remove_vsi_fltr_rule");
    static const uint32_t kOrder[] = {SIVO_SW_LKUP_MAC,       SIVO_SW_LKUP_MAC_VLAN, SIVO_SW_LKUP_PROMISC,
                                      SIVO_SW_LKUP_VLAN,      SIVO_SW_LKUP_ETHERTYPE, SIVO_SW_LKUP_ETHERTYPE_MAC,
                                      SIVO_SW_LKUP_PROMISC_VLAN};
    for (uint32_t lkup : kOrder) {
        sivo_remove_vsi_lkup_rules(hw, vsi_handle, lkup, sw);
    }
}

void sivo_remove_vsi_fltr(sivo_hw *hw, uint16_t vsi_handle)
{
    if (hw != nullptr && hw->switch_info != nullptr) {
        sivo_remove_vsi_fltr_rule(hw, vsi_handle, hw->switch_info);
    }
}

void sivo_remove_vsi_fltr_on_port(sivo_hw *hw, uint16_t vsi_handle, uint8_t lport)
{
    sivo_switch_info *sw = sivo_switch_of_lport(hw, lport);
    if (sw != nullptr) {
        sivo_remove_vsi_fltr_rule(hw, vsi_handle, sw);
    }
}
