// A simulated 100-gigabit adapter brought up with three VSIs added through
// the firmware, filter lists to hand to the switch-rule operations, and a
// check that the firmware's rule table, VSI lists and list resources agree
// with the shared code's bookkeeping.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "kepbytes.h"
#include "sim_fw100.h"
#include "sivo_brought_up.h"
#include "sivo_fltr.h"
#include "sivo_osdep.h"
#include "sivo_replay.h"
#include "sivo_switch_rule.h"
#include "sivo_vsi.h"

// A caller's filter list; the elements live as long as the list.
class FilterList {
public:
    // The head must be linked to itself before the first Add. Entries later link back to its
    // address, so keep the object in one place once it has been filled.
    FilterList() { sivo_list_init_head(&head); }
    // Each entry is allocated separately, so growth of the vector does not move entries that are
    // already linked. The filter is copied in and the rest of the entry is zeroed; new entries go
    // to the tail, keeping the order of the calls.
    sivo_fltr_list_entry *Add(const sivo_fltr_info &info)
    {
        items.push_back(std::make_unique<sivo_fltr_list_entry>());
        sivo_fltr_list_entry *e = items.back().get();
        *e = {};
        e->fltr_info = info;
        sivo_list_add_tail(&e->list_entry, &head);
        return e;
    }
    sivo_list_head head;
    // Owns the entries; the links in head are plain pointers into them, so removing an item here
    // without unlinking it leaves a dangling link.
    std::vector<std::unique_ptr<sivo_fltr_list_entry>> items;
};

// Builds a transmit rule that forwards to the VSI named by its software handle. The vector must
// hold at least SIVO_ETH_ALEN bytes, since that many are copied whatever its size.
inline sivo_fltr_info SivoMacFilter(uint16_t handle, std::vector<uint8_t> mac)
{
    sivo_fltr_info f = {};
    f.lookup_type = SIVO_SW_LKUP_MAC;
    f.filt_act = SIVO_FWD_TO_VSI;
    f.fw_act_flag = SIVO_FLTR_TX;
    f.src_kind = SIVO_SRC_ID_VSI;
    f.vsi_handle = handle;
    std::memcpy(f.lookup_data, mac.data(), SIVO_ETH_ALEN);
    return f;
}

inline sivo_fltr_info SivoVlanFilter(uint16_t handle, uint16_t vid)
{
    sivo_fltr_info f = {};
    f.lookup_type = SIVO_SW_LKUP_VLAN;
    f.filt_act = SIVO_FWD_TO_VSI;
    f.fw_act_flag = SIVO_FLTR_TX;
    f.src_kind = SIVO_SRC_ID_VSI;
    f.vsi_handle = handle;
    // The lookup data is in little-endian byte order whatever the host's: VLAN 0x123 is stored as
    // 0x23, 0x01.
    KepPutLe16(f.lookup_data + SIVO_LKUP_VLAN_ID, vid);
    return f;
}

// Tests derived from this change rules through hw_ and then compare both sides with Agree(), which
// reads the simulator's state directly instead of asking the shared code.
class SivoSwitch : public SivoBroughtUp {
protected:
    // Software handles, not the numbers the firmware uses; Hw() translates them before any
    // comparison with simulator state.
    static constexpr uint16_t kA = 3, kB = 5, kC = 7;

    void SetUp() override
    {
        SivoBroughtUp::SetUp();
        // A fatal assertion in the base SetUp returns from that function only, so the pointers are
        // checked before they are used here.
        ASSERT_NE(nullptr, hw_);
        ASSERT_NE(nullptr, hw_->switch_info);
        for (uint16_t handle : {kA, kB, kC}) {
            sivo_vsi_ctx ctx = {};
            ctx.alloc_from_pool = 1;
            ASSERT_EQ(SIVO_SUCCESS, sivo_add_vsi(hw_, handle, &ctx, nullptr));
        }
    }

    SimFw100Switch &Fw() { return SimFw100Of(SivoSimDevice())->sw; }
    uint16_t Hw(uint16_t handle) { return sivo_get_hw_vsi_num(hw_, handle); }
    // The table is indexed by lookup type, so lkup must be below SIVO_MAX_NUM_RECIPES.
    sivo_sw_recipe *Recipe(uint32_t lkup) { return &hw_->switch_info[0].recipe_table[lkup]; }
    uint64_t Sent(uint16_t opcode) { return SimFwCommandCount(SivoSimDevice(), opcode); }

    // What a VSI replay after a reset does: every recipe's rules move to
    // its replay list, then each of the three VSIs gets its rules back.
    void ReplayEachVsi()
    {
        // All recipes are moved before the first VSI is replayed, so what filt_rules holds
        // afterwards comes from the replay and not from before it.
        for (uint32_t i = 0; i < SIVO_MAX_NUM_RECIPES; i++) {
            sivo_list_replace_init(&Recipe(i)->filt_rules, &Recipe(i)->replay_rules);
        }
        for (uint16_t handle : {kA, kB, kC}) {
            SCOPED_TRACE(handle);
            // On failure this leaves only the helper; a test that must not go on has to check for
            // a fatal failure itself.
            ASSERT_EQ(SIVO_SUCCESS, sivo_replay_vsi_rules(hw_, &hw_->port_info[0], handle))
                << "firmware answer " << hw_->adminq.sq_last_status;
        }
    }

    // A snapshot of pointers to the live entries; take a new one after any operation that may
    // remove rules.
    std::vector<sivo_fltr_mgmt_entry *> Entries(uint32_t lkup)
    {
        std::vector<sivo_fltr_mgmt_entry *> found;
        sivo_list_head *head = &Recipe(lkup)->filt_rules;
        for (sivo_list_head *l = head->next; l != head; l = l->next) {
            found.push_back(sivo_fltr_mgmt_entry_of(l));
        }
        return found;
    }
    size_t MapCount()
    {
        size_t n = 0;
        sivo_list_head *head = &hw_->switch_info[0].vsi_list_maps;
        for (sivo_list_head *l = head->next; l != head; l = l->next) {
            n++;
        }
        return n;
    }
    size_t ListResources()
    {
        // Both kinds are summed because the shared code keeps the maps of both in the one list
        // that MapCount() walks.
        return Fw().resources[SIM_FW100_RES_VSI_LIST_REP].size() + Fw().resources[SIM_FW100_RES_VSI_LIST_PRUNE].size();
    }
    std::set<uint16_t> FwList(uint32_t lkup, uint16_t id)
    {
        // VLAN rules use prune lists and other lookups use replication lists. The type fills the
        // bits above the 16-bit id in the key, so equal ids of the two kinds stay apart.
        const uint16_t type = lkup == SIVO_SW_LKUP_VLAN ? SIM_FW100_RES_VSI_LIST_PRUNE : SIM_FW100_RES_VSI_LIST_REP;
        return Fw().lists[static_cast<uint32_t>(type) << 16 | id];
    }
    std::set<uint16_t> HwNums(std::set<uint16_t> handles)
    {
        std::set<uint16_t> nums;
        for (uint16_t h : handles) {
            nums.insert(Hw(h));
        }
        return nums;
    }

    // Every booked rule is programmed with the target the bookkeeping names
    // (the VSI, or a list holding exactly the map's VSIs), nothing else is
    // programmed, and every list resource has its map.
    ::testing::AssertionResult Agree()
    {
        // Disagreements are collected rather than ending the check at the first, so one failure
        // message shows them all.
        std::ostringstream why;
        size_t booked = 0;
        for (uint32_t lkup = 0; lkup < SIVO_MAX_NUM_RECIPES; lkup++) {
            for (sivo_fltr_mgmt_entry *e : Entries(lkup)) {
                // Counted before the lookup, so a booked rule that is not programmed still counts
                // in the total compared below.
                booked++;
                auto rule = Fw().rules.find(e->fltr_info.filt_rule_id);
                if (rule == Fw().rules.end()) {
                    why << "rule " << e->fltr_info.filt_rule_id << " of lookup " << lkup << " not programmed; ";
                    continue;
                }
                // The target is in bits 4 to 13 of the action, and bit 14 (0x4000) marks it as a
                // list. Action 0x4050 shifts to 0x405 and masks to 5, meaning list 5.
                const uint16_t target = (rule->second.action >> 4) & 0x3FF;
                if (rule->second.recipe != lkup) {
                    why << "rule " << rule->first << " has recipe " << rule->second.recipe << "; ";
                }
                if (e->fltr_info.filt_act == SIVO_FWD_TO_VSI && target != Hw(e->fltr_info.vsi_handle)) {
                    why << "rule " << rule->first << " forwards to " << target << "; ";
                }
                if (e->fltr_info.filt_act == SIVO_FWD_TO_VSI_LIST) {
                    // The null test comes first because the last comparison reads through the
                    // pointer; the continue then keeps the map scan below from using it.
                    if (e->vsi_list_info == nullptr || (rule->second.action & 0x4000) == 0 ||
                        target != e->vsi_list_info->vsi_list_id) {
                        why << "rule " << rule->first << " is not on its list; ";
                        continue;
                    }
                    std::set<uint16_t> handles;
                    for (uint16_t h = 0; h < SIVO_MAX_VSI; h++) {
                        if (sivo_vsi_map_test(e->vsi_list_info, h)) {
                            handles.insert(h);
                        }
                    }
                    // The map is kept by handle and the firmware list by hardware number, so
                    // handles are translated first. Set equality catches both a missing and an
                    // extra VSI.
                    if (FwList(lkup, target) != HwNums(handles)) {
                        why << "list " << target << " holds other VSIs than its map; ";
                    }
                }
            }
        }
        // The loop starts from the bookkeeping and cannot see a programmed rule that nobody
        // booked; the totals reveal it, such as 3 booked against 4 programmed.
        if (booked != Fw().rules.size()) {
            why << booked << " rules booked, " << Fw().rules.size() << " programmed; ";
        }
        // Only the totals are compared, which shows a list resource kept after its map is gone, or
        // a map whose resource was freed.
        if (MapCount() != ListResources()) {
            why << MapCount() << " list maps, " << ListResources() << " list resources; ";
        }
        if (why.str().empty()) {
            return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure() << why.str();
    }
};
