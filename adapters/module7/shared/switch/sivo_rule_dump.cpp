// Dumps of the switch rules of one lookup type, per port in BMSM mode.
#include "sivo_fltr.h"

#include <cstdio>

#include "kepbytes.h"
#include "sivo_osdep.h"

namespace {
constexpr uint32_t kSuffixSize = 128;

void sivo_dump_mac_line(sivo_hw *hw, const sivo_fltr_mgmt_entry *entry, const uint8_t *mac, const char *suffix)
{
    const sivo_fltr_info *fi = &entry->fltr_info;
    sivo_info_print(hw,
                    "\tmac: %02x:%02x:%02x:%02x:%02x:%02x, vsi_count = %d, fw_act_flag = %d, lb_en = %d, lan_en = %d, "
                    "filt_act = %d, filt_rule_id = %d %s\n",
                    mac[0], mac[1], mac[2], mac[3], mac[4], mac[5], entry->vsi_count, fi->fw_act_flag, fi->lb_en,
                    fi->lan_en, static_cast<int>(fi->filt_act), fi->filt_rule_id, suffix);
}

void sivo_dump_rule(sivo_hw *hw, uint32_t lkup, const sivo_fltr_mgmt_entry *entry)
{
    static const uint8_t kZeroMac[SIVO_ETH_ALEN] = {};
    const sivo_fltr_info *fi = &entry->fltr_info;
    const uint8_t *data = fi->lookup_data;
    char suffix[kSuffixSize] = "";
    switch (lkup) {
    case SIVO_SW_LKUP_ETHERTYPE:
        sivo_info_print(hw,
                        "\tethertype = %d, vsi_count = %d, fw_act_flag = %d, lb_en = %d, lan_en = %d, filt_act = %d, "
                        "filt_rule_id = %d\n",
                        KepGetLe16(data), entry->vsi_count, fi->fw_act_flag, fi->lb_en, fi->lan_en,
                        static_cast<int>(fi->filt_act), fi->filt_rule_id);
        break;
    case SIVO_SW_LKUP_MAC_VLAN:
        std::snprintf(suffix, sizeof(suffix), "vlan_id = %u", KepGetLe16(data + SIVO_LKUP_MAC_VLAN_ID));
        sivo_dump_mac_line(hw, entry, data, suffix);
        break;
    case SIVO_SW_LKUP_MAC:
    case SIVO_SW_LKUP_PROMISC:
        sivo_dump_mac_line(hw, entry, data, suffix);
        break;
    case SIVO_SW_LKUP_VLAN:
        sivo_info_print(hw,
                        "\tvlan_id = %d, vlan_tpid = 0x%04x, vsi_count = %d, vsi_list_id = %d, fw_act_flag = %d, "
                        "filt_act = %d, lb_en = %d, lan_en = %d, filt_rule_id = %d\n",
                        KepGetLe16(data + SIVO_LKUP_VLAN_ID),
                        data[SIVO_LKUP_TPID_VALID] != 0 ? KepGetLe16(data + SIVO_LKUP_VLAN_TPID) : SIVO_ETH_P_8021Q,
                        entry->vsi_count, fi->fwd_target & SIVO_HW_VSI_ID_M, fi->fw_act_flag,
                        static_cast<int>(fi->filt_act), fi->lb_en, fi->lan_en, fi->filt_rule_id);
        break;
    case SIVO_SW_LKUP_DFLT:
        sivo_dump_mac_line(hw, entry, kZeroMac, suffix);
        break;
    case SIVO_SW_LKUP_ETHERTYPE_MAC:
        std::snprintf(suffix, sizeof(suffix), "ethertype = %u", KepGetLe16(data));
        sivo_dump_mac_line(hw, entry, data + SIVO_LKUP_ETH_MAC, suffix);
        break;
    default:
        break;
    }
}
} // namespace

void sivo_dump_lkup_rules(sivo_hw *hw, sivo_switch_info *sw, uint32_t lkup)
{
    switch (lkup) {
    case SIVO_SW_LKUP_ETHERTYPE:
        sivo_info_print(hw, "\tDump Ethertype hash list of lookup type %d\n", lkup);
        break;
    case SIVO_SW_LKUP_MAC:
        sivo_info_print(hw, "\tDump MAC hash list of lookup type %d\n", lkup);
        break;
    case SIVO_SW_LKUP_MAC_VLAN:
        sivo_info_print(hw, "\tDump MAC VLAN hash list of lookup type %d\n", lkup);
        break;
    case SIVO_SW_LKUP_PROMISC:
        sivo_info_print(hw, "\tDump Promisc/Promisc VLAN mode hash list of lookup type %d\n", lkup);
        sivo_info_print(hw, "\tNote: Ignore VLAN in case of Promisc only lookup type & ignore MAC in case of Promisc "
                            "VLAN lookup type\n");
        break;
    case SIVO_SW_LKUP_VLAN:
        sivo_info_print(hw, "\tDump VLAN hash list of lookup type %d\n", lkup);
        break;
    case SIVO_SW_LKUP_DFLT:
        sivo_info_print(hw, "\tDump Default VSI's VLAN mode hash list of lookup type %d\n", lkup);
        break;
    case SIVO_SW_LKUP_ETHERTYPE_MAC:
        sivo_info_print(hw, "\tDump Ethertype MAC hash list of lookup type %d\n", lkup);
        break;
    case SIVO_SW_LKUP_LAST:
        sivo_info_print(hw, "\tDump of lport pruning rules not supported\n");
        return;
    default:
        sivo_info_print(hw, "\tDump for this lookup type hasn't been implemented yet\n");
        return;
    }
    sivo_sw_recipe *recp = &sw->recipe_table[lkup];
    sivo_acquire_lock(&recp->rule_lock);
    for (sivo_list_head *link = recp->filt_rules.next; link != &recp->filt_rules; link = link->next) {
        sivo_dump_rule(hw, lkup, sivo_fltr_mgmt_entry_of(link));
    }
    sivo_release_lock(&recp->rule_lock);
}

void sivo_dump_port_rules(sivo_hw *hw, uint32_t lkup)
{
    if (!hw->bmsm_mode) {
        sivo_dump_lkup_rules(hw, &hw->switch_info[0], lkup);
        return;
    }
    for (uint32_t i = 0; i <= SIVO_MAX_PORT_INDEX; i++) {
        if (hw->ena_lports & (1u << i)) {
            sivo_info_print(hw, "Dump switch rules for port %d\n", hw->port_info[i].lport);
            sivo_dump_lkup_rules(hw, &hw->switch_info[i], lkup);
        }
    }
}
