// Promiscuous modes of a VSI: one promiscuous rule per packet class of the
// mask (promiscuous VLAN rules when both VLAN bits are asked for), cleared
// rule by rule, queried back, and applied on every VLAN of the VSI.
#include "sivo_debug.h"
#include "sivo_fltr.h"

#include <cstring>

#include "kepbytes.h"
#include "sivo_osdep.h"
#include "sivo_vsi.h"

namespace {
constexpr uint8_t kBcastMac[SIVO_ETH_ALEN] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
constexpr uint8_t kUcastMac[SIVO_ETH_ALEN] = {0x02, 0, 0, 0, 0, 0};
constexpr uint8_t kMcastMac[SIVO_ETH_ALEN] = {0x03, 0, 0, 0, 0, 0};

uint32_t sivo_promisc_lkup(uint32_t promisc_mask)
{
    const uint32_t both_vlan = SIVO_PROMISC_VLAN_RX | SIVO_PROMISC_VLAN_TX;
    return (promisc_mask & both_vlan) == both_vlan ? SIVO_SW_LKUP_PROMISC_VLAN : SIVO_SW_LKUP_PROMISC;
}

uint32_t sivo_lowest_bit(uint32_t value)
{
    uint32_t index = 0;
    while ((value & 1u) == 0) {
        value >>= 1;
        index++;
    }
    return index;
}

// The packet classes, first match wins.
struct sivo_promisc_class {
    uint32_t bit;
    const uint8_t *mac;
    uint16_t direction;
};
constexpr sivo_promisc_class kClasses[] = {
    {SIVO_PROMISC_UCAST_RX, kUcastMac, SIVO_FLTR_RX},    {SIVO_PROMISC_UCAST_TX, kUcastMac, SIVO_FLTR_TX},
    {SIVO_PROMISC_MCAST_RX, kMcastMac, SIVO_FLTR_RX},    {SIVO_PROMISC_MCAST_TX, kMcastMac, SIVO_FLTR_TX},
    {SIVO_PROMISC_BCAST_RX, kBcastMac, SIVO_FLTR_RX},    {SIVO_PROMISC_BCAST_TX, kBcastMac, SIVO_FLTR_TX},
    {SIVO_PROMISC_UCAST_RX_LB, kUcastMac, SIVO_FLTR_RX_LB},
};

} // namespace

void sivo_rule_promisc_mask(const sivo_fltr_info *fi, uint32_t *promisc_mask)
{
    const uint8_t *mac = fi->lookup_data;
    const bool bcast = mac[0] == 0xFF && mac[1] == 0xFF;
    const bool mcast = (mac[0] & 0x1u) != 0;
    uint32_t mask = 0;
    uint32_t vlan_bit = 0;
    if (fi->fw_act_flag == SIVO_FLTR_TX) {
        mask = bcast ? SIVO_PROMISC_BCAST_TX : mcast ? SIVO_PROMISC_MCAST_TX : SIVO_PROMISC_UCAST_TX;
        vlan_bit = SIVO_PROMISC_VLAN_TX;
    } else {
        if (bcast) {
            mask = SIVO_PROMISC_BCAST_RX;
        } else if (mcast) {
            mask = SIVO_PROMISC_MCAST_RX;
        } else {
            mask = fi->fw_act_flag == SIVO_FLTR_RX_LB ? SIVO_PROMISC_UCAST_RX_LB : SIVO_PROMISC_UCAST_RX;
        }
        vlan_bit = SIVO_PROMISC_VLAN_RX;
    }
    // A rule of VLAN bits alone carries the all-zero MAC: it stands for its
    // VLAN bit only, so that it reads back and clears with the mask that set
    // it (the zero MAC is no unicast class).
    static constexpr uint8_t kNoClass[SIVO_ETH_ALEN] = {};
    if (std::memcmp(mac, kNoClass, SIVO_ETH_ALEN) == 0) {
        mask = vlan_bit;
    } else if (KepGetLe16(mac + SIVO_LKUP_MAC_VLAN_ID) != 0) {
        mask |= vlan_bit;
    }
    *promisc_mask = mask;
}

sivo_status _sivo_set_vsi_promisc(sivo_hw *hw, uint16_t vsi_handle, uint32_t promisc_mask, uint16_t vid, uint8_t lport,
                                  sivo_switch_info *sw)
{
    sivo_debug_print(hw, SIVO_DBG_TRACE, "%s\n", "_sivo_set_vsi_promisc");
    if (!sivo_is_vsi_valid(hw, vsi_handle)) {
        return SIVO_ERR_PARAM;
    }
    const uint16_t hw_vsi_id = sivo_get_hw_vsi_num(hw, vsi_handle);
    const uint32_t lkup = sivo_promisc_lkup(promisc_mask);
    uint32_t mask = promisc_mask;
    while (mask != 0 && sivo_lowest_bit(mask) <= SIVO_PROMISC_MAX_BIT) {
        sivo_fltr_list_entry f_entry = {};
        sivo_fltr_info *f = &f_entry.fltr_info;
        f->lookup_type = lkup;
        if (lkup == SIVO_SW_LKUP_PROMISC_VLAN) {
            KepPutLe16(f->lookup_data + SIVO_LKUP_MAC_VLAN_ID, vid);
        }
        const sivo_promisc_class *cls = nullptr;
        for (const sivo_promisc_class &c : kClasses) {
            if ((mask & c.bit) != 0) {
                cls = &c;
                mask &= ~c.bit;
                break;
            }
        }
        bool is_tx = cls != nullptr && cls->direction == SIVO_FLTR_TX;
        if ((mask & SIVO_PROMISC_VLAN_RX) != 0) {
            mask &= ~SIVO_PROMISC_VLAN_RX;
        } else if ((mask & SIVO_PROMISC_VLAN_TX) != 0) {
            mask &= ~SIVO_PROMISC_VLAN_TX;
            is_tx = true;
        }
        if (cls != nullptr) {
            std::memcpy(f->lookup_data, cls->mac, SIVO_ETH_ALEN);
        }
        if (is_tx) {
            f->fw_act_flag = SIVO_FLTR_TX;
            f->src = hw_vsi_id;
        } else if (cls != nullptr && cls->direction == SIVO_FLTR_RX_LB) {
            f->fw_act_flag = SIVO_FLTR_RX_LB;
            f->src = hw_vsi_id;
        } else {
            f->fw_act_flag = SIVO_FLTR_RX;
            f->src = lport;
        }
        f->filt_act = SIVO_FWD_TO_VSI;
        f->vsi_handle = vsi_handle;
        f->fwd_target = hw_vsi_id;
        const sivo_status status = sivo_add_fwd_rule(hw, &sw->recipe_table[lkup], lport, &f_entry);
        if (status != SIVO_SUCCESS) {
            return status;
        }
    }
    return SIVO_SUCCESS;
}

sivo_status _sivo_clear_vsi_promisc(sivo_hw *hw, uint16_t vsi_handle, uint32_t promisc_mask, uint16_t vid,
                                    sivo_switch_info *sw)
{
    if (!sivo_is_vsi_valid(hw, vsi_handle)) {
        return SIVO_ERR_PARAM;
    }
    const uint32_t lkup = sivo_promisc_lkup(promisc_mask);
    sivo_sw_recipe *recp = &sw->recipe_table[lkup];
    sivo_list_head copies;
    sivo_list_init_head(&copies);
    sivo_status status = SIVO_SUCCESS;
    sivo_acquire_lock(&recp->rule_lock);
    for (sivo_list_head *link = recp->filt_rules.next; link != &recp->filt_rules; link = link->next) {
        const sivo_fltr_mgmt_entry *entry = sivo_fltr_mgmt_entry_of(link);
        if (!sivo_rule_fwds_to_vsi(entry, vsi_handle)) {
            continue;
        }
        if (lkup == SIVO_SW_LKUP_PROMISC_VLAN &&
            KepGetLe16(entry->fltr_info.lookup_data + SIVO_LKUP_MAC_VLAN_ID) != vid) {
            continue;
        }
        uint32_t rule_mask = 0;
        sivo_rule_promisc_mask(&entry->fltr_info, &rule_mask);
        if ((rule_mask & ~promisc_mask & SIVO_PROMISC_ALL_M) != 0) {
            continue;
        }
        status = sivo_copy_rule_for_vsi(hw, vsi_handle, &copies, &entry->fltr_info);
        if (status != SIVO_SUCCESS) {
            break;
        }
    }
    sivo_release_lock(&recp->rule_lock);
    if (status == SIVO_SUCCESS) {
        status = sivo_remove_promisc_rules(hw, lkup, &copies, sw);
    }
    sivo_free_fltr_list(hw, &copies);
    return status;
}

sivo_status _sivo_get_vsi_promisc(sivo_hw *hw, uint16_t vsi_handle, uint32_t *promisc_mask, uint16_t *vid,
                                  sivo_switch_info *sw, uint32_t lkup)
{
    if (!sivo_is_vsi_valid(hw, vsi_handle) || (lkup != SIVO_SW_LKUP_PROMISC && lkup != SIVO_SW_LKUP_PROMISC_VLAN)) {
        return SIVO_ERR_PARAM;
    }
    *vid = 0;
    *promisc_mask = 0;
    sivo_sw_recipe *recp = &sw->recipe_table[lkup];
    sivo_acquire_lock(&recp->rule_lock);
    for (sivo_list_head *link = recp->filt_rules.next; link != &recp->filt_rules; link = link->next) {
        const sivo_fltr_mgmt_entry *entry = sivo_fltr_mgmt_entry_of(link);
        if (sivo_rule_fwds_to_vsi(entry, vsi_handle)) {
            uint32_t rule_mask = 0;
            sivo_rule_promisc_mask(&entry->fltr_info, &rule_mask);
            *promisc_mask |= rule_mask & SIVO_PROMISC_ALL_M;
        }
    }
    sivo_release_lock(&recp->rule_lock);
    return SIVO_SUCCESS;
}

sivo_status _sivo_set_vlan_vsi_promisc(sivo_hw *hw, uint16_t vsi_handle, uint32_t promisc_mask, bool rm_vlan_promisc,
                                       uint8_t lport, sivo_switch_info *sw)
{
    sivo_sw_recipe *recp = &sw->recipe_table[SIVO_SW_LKUP_VLAN];
    sivo_list_head copies;
    sivo_list_init_head(&copies);
    sivo_acquire_lock(&recp->rule_lock);
    sivo_status status = sivo_collect_vsi_rules(hw, vsi_handle, &recp->filt_rules, &copies);
    sivo_release_lock(&recp->rule_lock);
    if (status == SIVO_SUCCESS) {
        for (sivo_list_head *link = copies.next; link != &copies; link = link->next) {
            const sivo_fltr_info *fi = &sivo_fltr_list_entry_of(link)->fltr_info;
            if (hw->double_vlan_mode && KepGetLe16(fi->lookup_data + SIVO_LKUP_VLAN_TPID) == 0) {
                continue;
            }
            const uint16_t vlan_id = KepGetLe16(fi->lookup_data + SIVO_LKUP_VLAN_ID);
            status = rm_vlan_promisc ? _sivo_clear_vsi_promisc(hw, vsi_handle, promisc_mask, vlan_id, sw)
                                     : _sivo_set_vsi_promisc(hw, vsi_handle, promisc_mask, vlan_id, lport, sw);
            if (status != SIVO_SUCCESS && status != SIVO_ERR_ALREADY_EXISTS) {
                break;
            }
        }
    }
    sivo_free_fltr_list(hw, &copies);
    return status;
}

// ---- Default and per-port forms ------------------------------------------------------

sivo_status sivo_set_vsi_promisc(sivo_hw *hw, uint16_t vsi_handle, uint32_t *promisc_mask, uint16_t vid)
{
    if (hw == nullptr || promisc_mask == nullptr) {
        return SIVO_ERR_PARAM;
    }
    return _sivo_set_vsi_promisc(hw, vsi_handle, *promisc_mask, vid, hw->port_info[0].lport, hw->switch_info);
}

sivo_status sivo_set_vsi_promisc_on_port(sivo_hw *hw, uint16_t vsi_handle, uint32_t *promisc_mask, uint16_t vid,
                                         uint8_t lport)
{
    sivo_switch_info *sw = sivo_switch_of_lport(hw, lport);
    if (sw == nullptr || promisc_mask == nullptr) {
        return SIVO_ERR_PARAM;
    }
    return _sivo_set_vsi_promisc(hw, vsi_handle, *promisc_mask, vid, lport, sw);
}

sivo_status sivo_clear_vsi_promisc(sivo_hw *hw, uint16_t vsi_handle, uint32_t *promisc_mask, uint16_t vid)
{
    if (hw == nullptr || promisc_mask == nullptr) {
        return SIVO_ERR_PARAM;
    }
    return _sivo_clear_vsi_promisc(hw, vsi_handle, *promisc_mask, vid, hw->switch_info);
}

sivo_status sivo_clear_vsi_promisc_on_port(sivo_hw *hw, uint16_t vsi_handle, uint32_t *promisc_mask, uint16_t vid,
                                           uint8_t lport)
{
    sivo_switch_info *sw = sivo_switch_of_lport(hw, lport);
    if (sw == nullptr || promisc_mask == nullptr) {
        return SIVO_ERR_PARAM;
    }
    return _sivo_clear_vsi_promisc(hw, vsi_handle, *promisc_mask, vid, sw);
}

sivo_status sivo_get_vsi_promisc(sivo_hw *hw, uint16_t vsi_handle, uint32_t *promisc_mask, uint16_t *vid)
{
    if (hw == nullptr || promisc_mask == nullptr || vid == nullptr) {
        return SIVO_ERR_PARAM;
    }
    return _sivo_get_vsi_promisc(hw, vsi_handle, promisc_mask, vid, hw->switch_info, SIVO_SW_LKUP_PROMISC);
}

sivo_status sivo_get_vsi_promisc_on_port(sivo_hw *hw, uint16_t vsi_handle, uint32_t *promisc_mask, uint16_t *vid,
                                         uint8_t lport)
{
    sivo_switch_info *sw = sivo_switch_of_lport(hw, lport);
    if (sw == nullptr || promisc_mask == nullptr || vid == nullptr) {
        return SIVO_ERR_PARAM;
    }
    return _sivo_get_vsi_promisc(hw, vsi_handle, promisc_mask, vid, sw, SIVO_SW_LKUP_PROMISC);
}

sivo_status sivo_get_vsi_vlan_promisc(sivo_hw *hw, uint16_t vsi_handle, uint32_t *promisc_mask, uint16_t *vid)
{
    if (hw == nullptr || promisc_mask == nullptr || vid == nullptr) {
        return SIVO_ERR_PARAM;
    }
    return _sivo_get_vsi_promisc(hw, vsi_handle, promisc_mask, vid, hw->switch_info, SIVO_SW_LKUP_PROMISC_VLAN);
}

sivo_status sivo_get_vsi_vlan_promisc_on_port(sivo_hw *hw, uint16_t vsi_handle, uint32_t *promisc_mask, uint16_t *vid,
                                              uint8_t lport)
{
    sivo_switch_info *sw = sivo_switch_of_lport(hw, lport);
    if (sw == nullptr || promisc_mask == nullptr || vid == nullptr) {
        return SIVO_ERR_PARAM;
    }
    return _sivo_get_vsi_promisc(hw, vsi_handle, promisc_mask, vid, sw, SIVO_SW_LKUP_PROMISC_VLAN);
}

sivo_status sivo_set_vlan_vsi_promisc(sivo_hw *hw, uint16_t vsi_handle, uint32_t promisc_mask, bool rm_vlan_promisc)
{
    if (hw == nullptr) {
        return SIVO_ERR_PARAM;
    }
    return _sivo_set_vlan_vsi_promisc(hw, vsi_handle, promisc_mask, rm_vlan_promisc, hw->port_info[0].lport,
                                      hw->switch_info);
}

sivo_status sivo_set_vlan_vsi_promisc_on_port(sivo_hw *hw, uint16_t vsi_handle, uint32_t promisc_mask,
                                              bool rm_vlan_promisc, uint8_t lport)
{
    sivo_switch_info *sw = sivo_switch_of_lport(hw, lport);
    if (sw == nullptr) {
        return SIVO_ERR_PARAM;
    }
    return _sivo_set_vlan_vsi_promisc(hw, vsi_handle, promisc_mask, rm_vlan_promisc, lport, sw);
}
