// Filter front ends of the 100-gigabit shared code against the simulated
// firmware: promiscuous modes set, queried and cleared, the default VSI, the
// removal of every filter of a VSI, the port prune rule, MAC rules with a
// marker, and the replay of rules after a reset.
#include "sivo_common.h"
#include "sivo_lan_txq.h"
#include "sivo_replay.h"
#include "sivo_sched.h"
#include "sivo_switch_fixture.h"

namespace {

// The destination MACs that promiscuous rules are expected to carry in their header. The lowest
// bit of the first byte is the group bit: clear in 0x02, so that rule stands for unicast, and set
// in 0x03, so that one stands for multicast.
const std::vector<uint8_t> kUcast = {0x02, 0, 0, 0, 0, 0};
const std::vector<uint8_t> kBcast = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
const std::vector<uint8_t> kMcast = {0x03, 0, 0, 0, 0, 0};
// Expected where a rule is bound to the VLAN bits alone, without a unicast, multicast or broadcast
// class.
const std::vector<uint8_t> kZero = {0, 0, 0, 0, 0, 0};

// A row of expectation that can be written as a constant. The source is kept as a flag because the
// hardware VSI number and the logical port are only known once the fixture is up; Expected() turns
// the flag into the number.
struct ExpectedRule {
    uint32_t Recipe;
    std::vector<uint8_t> Mac;
    uint16_t ElementType; // 0 receive, 1 transmit
    bool SourceIsVsi;
    uint16_t Vlan;
};

class SivoSwitchFltr : public SivoSwitch {
protected:
    // The programmed rules as (recipe, MAC, element type, source, VLAN).
    std::multiset<std::tuple<uint32_t, std::vector<uint8_t>, uint16_t, uint16_t, uint16_t>> Programmed()
    {
        // A multiset keeps duplicates, so a rule programmed twice fails the comparison, while the
        // order of the rules does not matter. Rule ID and action are left out of the tuple: a
        // replay may hand out other IDs and still compare equal.
        std::multiset<std::tuple<uint32_t, std::vector<uint8_t>, uint16_t, uint16_t, uint16_t>> rules;
        for (const auto &r : Fw().rules) {
            const std::vector<uint8_t> &h = r.second.header;
            // Bytes 12-13 must hold 0x8100 before the next two are read as a VLAN ID: 81 00 00 2A
            // gives 42. An ethertype rule has another value there and reports 0, the same as a
            // rule without a VLAN.
            const uint16_t vlan = h[12] == 0x81 && h[13] == 0x00 ? static_cast<uint16_t>(h[14] << 8 | h[15]) : 0;
            rules.insert({r.second.recipe, std::vector<uint8_t>(h.begin(), h.begin() + 6), r.second.type,
                          r.second.source, vlan});
        }
        return rules;
    }
    std::multiset<std::tuple<uint32_t, std::vector<uint8_t>, uint16_t, uint16_t, uint16_t>>
    Expected(uint16_t handle, const std::vector<ExpectedRule> &rules)
    {
        std::multiset<std::tuple<uint32_t, std::vector<uint8_t>, uint16_t, uint16_t, uint16_t>> out;
        for (const ExpectedRule &r : rules) {
            // Transmit rules come from a VSI and receive rules from the port, so the source has to
            // be resolved for the handle under test before it can equal what Programmed() reads.
            out.insert({r.Recipe, r.Mac, r.ElementType,
                        r.SourceIsVsi ? Hw(handle) : static_cast<uint16_t>(hw_->port_info[0].lport), r.Vlan});
        }
        return out;
    }
    // Runs one of the list-taking add functions on a single filter. The list ends with this call,
    // so a test sees the returned status but not the status stored in the list item.
    sivo_status AddFilter(sivo_status (*add)(sivo_hw *, sivo_list_head *), const sivo_fltr_info &f)
    {
        FilterList list;
        list.Add(f);
        return add(hw_, &list.head);
    }
};

// Maps mask bits to rules: 0x11 gives two receive rules from the port, 0x22 two transmit rules
// from the VSI, and 0x0C one of each. A VLAN ID moves the rules from recipe 3 to recipe 9.
// Receive-loopback is programmed as a transmit rule, and 0x200 yields no rule although the call
// succeeds.
TEST_F(SivoSwitchFltr, PromiscuousMasksBecomeOneRulePerPacketClass)
{
    // Query: the bits the rules stand for (a rule with an all-zero MAC stands
    // for its VLAN bit alone); Clear: a mask that covers them.
    struct Case {
        const char *Name;
        uint32_t Mask;
        uint16_t Vid;
        std::vector<ExpectedRule> Rules;
        uint32_t Query;
        uint32_t Clear;
    } cases[] = {
        {"unicast and broadcast receive", 0x11, 0, {{3, kUcast, 0, false, 0}, {3, kBcast, 0, false, 0}}, 0x11, 0x11},
        {"unicast and broadcast transmit", 0x22, 0, {{3, kUcast, 1, true, 0}, {3, kBcast, 1, true, 0}}, 0x22, 0x22},
        {"multicast both ways", 0x0C, 0, {{3, kMcast, 0, false, 0}, {3, kMcast, 1, true, 0}}, 0x0C, 0x0C},
        {"VLAN receive only", 0x40, 0, {{3, kZero, 0, false, 0}}, 0x40, 0x40},
        {"both VLAN bits", 0xC0, 42, {{9, kZero, 0, false, 42}, {9, kZero, 1, true, 42}}, 0xC0, 0xC0},
        {"unicast receive-loopback", 0x100, 0, {{3, kUcast, 1, true, 0}}, 0x100, 0x100},
        {"lowest bit above the classes", 0x200, 0, {}, 0, 0x200},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        uint32_t mask = c.Mask;
        ASSERT_EQ(SIVO_SUCCESS, sivo_set_vsi_promisc(hw_, kA, &mask, c.Vid));
        EXPECT_EQ(Expected(kA, c.Rules), Programmed());
        EXPECT_TRUE(Agree());
        uint32_t got = 0;
        // Starts at a value other than 0, so the check below proves that the query wrote it.
        uint16_t vid = 7;
        // Rules with a VLAN ID sit on another recipe than those without, so the case's ID also
        // picks the query that can see them.
        ASSERT_EQ(SIVO_SUCCESS, c.Vid != 0 ? sivo_get_vsi_vlan_promisc(hw_, kA, &got, &vid)
                                           : sivo_get_vsi_promisc(hw_, kA, &got, &vid));
        EXPECT_EQ(c.Query, got);
        // The ID comes back as 0 even for the case set up with VLAN 42.
        EXPECT_EQ(0, vid);
        uint32_t clear = c.Clear;
        ASSERT_EQ(SIVO_SUCCESS, sivo_clear_vsi_promisc(hw_, kA, &clear, c.Vid));
        // The table has to be empty here, since the next case compares the whole of it with its
        // own rules.
        EXPECT_TRUE(Fw().rules.empty());
        EXPECT_TRUE(Agree());
    }
}

TEST_F(SivoSwitchFltr, PromiscuousQueryAndClearFollowTheRuleMasks)
{
    // Two separate calls, so kA ends up with two rules whose bits the query has to join again.
    uint32_t rx = SIVO_PROMISC_UCAST_RX, btx = SIVO_PROMISC_BCAST_TX;
    ASSERT_EQ(SIVO_SUCCESS, sivo_set_vsi_promisc(hw_, kA, &rx, 0));
    ASSERT_EQ(SIVO_SUCCESS, sivo_set_vsi_promisc(hw_, kA, &btx, 0));
    ASSERT_EQ(SIVO_SUCCESS, sivo_set_vsi_promisc(hw_, kB, &rx, 0)); // kB joins the unicast rule
    EXPECT_EQ(SIVO_ERR_ALREADY_EXISTS, sivo_set_vsi_promisc(hw_, kA, &rx, 0));
    uint32_t mask = 0;
    uint16_t vid = 5;
    ASSERT_EQ(SIVO_SUCCESS, sivo_get_vsi_promisc(hw_, kA, &mask, &vid));
    // 0x01 for unicast receive joined with 0x20 for broadcast transmit, collected from two rules.
    EXPECT_EQ(0x21u, mask);
    EXPECT_EQ(0, vid);
    // A mask without the broadcast-transmit bit leaves that rule.
    uint32_t clear = SIVO_PROMISC_UCAST_RX | SIVO_PROMISC_MCAST_RX;
    // The mask may name more than is programmed: its multicast bit has no rule behind it, and the
    // unicast rule still goes because its bit is covered.
    ASSERT_EQ(SIVO_SUCCESS, sivo_clear_vsi_promisc(hw_, kA, &clear, 0));
    ASSERT_EQ(SIVO_SUCCESS, sivo_get_vsi_promisc(hw_, kA, &mask, &vid));
    EXPECT_EQ(0x20u, mask);
    ASSERT_EQ(SIVO_SUCCESS, sivo_get_vsi_promisc(hw_, kB, &mask, &vid));
    EXPECT_EQ(0x01u, mask);
    // The unicast rule outlives kA's clear because kB is still on it; the other one is kA's
    // broadcast rule.
    EXPECT_EQ(2u, Fw().rules.size());
    EXPECT_TRUE(Agree());
    EXPECT_EQ(SIVO_ERR_PARAM, sivo_set_vsi_promisc(hw_, kA, nullptr, 0));
    EXPECT_EQ(SIVO_ERR_PARAM, sivo_clear_vsi_promisc(hw_, 9, &clear, 0));
}

TEST_F(SivoSwitchFltr, VlanPromiscuousFollowsTheVsiVlansAndSkipsExistingRules)
{
    // The VLAN-wide call below works from the VLANs the VSI belongs to, so they must be added
    // before it.
    for (uint16_t vid : {10, 20}) {
        ASSERT_EQ(SIVO_SUCCESS, AddFilter(sivo_add_vlan, SivoVlanFilter(kA, vid)));
    }
    uint32_t both = SIVO_PROMISC_VLAN_RX | SIVO_PROMISC_VLAN_TX | SIVO_PROMISC_UCAST_RX | SIVO_PROMISC_UCAST_TX;
    // Set by hand first, so that the walk over the VLANs meets rules that exist. It must pass over
    // them and go on to VLAN 20 instead of returning SIVO_ERR_ALREADY_EXISTS.
    ASSERT_EQ(SIVO_SUCCESS, sivo_set_vsi_promisc(hw_, kA, &both, 10)); // VLAN 10 already has its rules
    EXPECT_EQ(SIVO_SUCCESS, sivo_set_vlan_vsi_promisc(hw_, kA, both, false));
    // Two VLANs times two directions. The VLAN bits are folded into the unicast rules and add none
    // of their own.
    EXPECT_EQ(4u, Entries(SIVO_SW_LKUP_PROMISC_VLAN).size());
    EXPECT_TRUE(Agree());
    // The last argument turns the same walk into a removal.
    EXPECT_EQ(SIVO_SUCCESS, sivo_set_vlan_vsi_promisc(hw_, kA, both, true));
    EXPECT_TRUE(Entries(SIVO_SW_LKUP_PROMISC_VLAN).empty());
    // What remains are the plain rules of VLANs 10 and 20, which the promiscuous removal must not
    // touch.
    EXPECT_EQ(2u, Fw().rules.size());
    EXPECT_TRUE(Agree());
}

TEST_F(SivoSwitchFltr, DefaultVsiIsSetQueriedAndCleared)
{
    sivo_port_info *pi = &hw_->port_info[0];
    bool exists = false;
    EXPECT_FALSE(sivo_is_default_vsi(pi, kA, &exists));
    EXPECT_FALSE(exists);
    // Both directions are asked for, but a single receive rule is the expected result.
    ASSERT_EQ(SIVO_SUCCESS, sivo_cfg_default_vsi(pi, kA, true, SIVO_FLTR_RX | SIVO_FLTR_TX));
    ASSERT_EQ(1u, Fw().rules.size());
    // A reference into the firmware's map, good only while the rule is there; the checks use it
    // before the rule is cleared further down.
    const SimFw100SwitchRule &rule = Fw().rules.begin()->second;
    EXPECT_EQ(SIVO_SW_LKUP_DFLT, rule.recipe);
    EXPECT_EQ(0, rule.type); // receive, from the logical port
    EXPECT_EQ(pi->lport, rule.source);
    EXPECT_EQ(SIVO_SRC_ID_LPORT, Entries(SIVO_SW_LKUP_DFLT)[0]->fltr_info.src_kind);
    EXPECT_TRUE(sivo_is_default_vsi(pi, kA, &exists));
    EXPECT_TRUE(exists);
    // Reset so that the next query has to set it again. For kB the two answers differ: it is not
    // the default VSI, yet a default VSI exists.
    exists = false;
    EXPECT_FALSE(sivo_is_default_vsi(pi, kB, &exists));
    EXPECT_TRUE(exists);
    EXPECT_EQ(SIVO_ERR_PARAM, sivo_cfg_default_vsi(pi, 9, true, SIVO_FLTR_RX));
    ASSERT_EQ(SIVO_SUCCESS, sivo_cfg_default_vsi(pi, kA, false, SIVO_FLTR_RX | SIVO_FLTR_TX));
    // The second result is optional, and a null pointer is accepted for it.
    EXPECT_FALSE(sivo_is_default_vsi(pi, kA, nullptr));
    EXPECT_TRUE(Fw().rules.empty());
    // Clearing a default that is not set is reported as an error, unlike the repeated removal of
    // the port prune rule, which succeeds.
    EXPECT_EQ(SIVO_ERR_DOES_NOT_EXIST, sivo_cfg_default_vsi(pi, kA, false, SIVO_FLTR_RX | SIVO_FLTR_TX));
}

TEST_F(SivoSwitchFltr, RemovingEveryFilterOfAVsiKeepsOthersAndTheDefaultVsi)
{
    // The first address belongs to kA alone, while the second is a group address that kB joins.
    // Removing kA's filters must delete the first rule but only take kA off the second.
    const std::vector<uint8_t> mac = {0x00, 0x1B, 0x21, 4, 5, 6}, group = {0x01, 0, 0x5E, 0, 0, 9};
    ASSERT_EQ(SIVO_SUCCESS, AddFilter(sivo_add_mac, SivoMacFilter(kA, mac)));
    ASSERT_EQ(SIVO_SUCCESS, AddFilter(sivo_add_mac, SivoMacFilter(kA, group)));
    ASSERT_EQ(SIVO_SUCCESS, AddFilter(sivo_add_mac, SivoMacFilter(kB, group)));
    ASSERT_EQ(SIVO_SUCCESS, AddFilter(sivo_add_vlan, SivoVlanFilter(kA, 10)));
    uint32_t mask = 0x11;
    ASSERT_EQ(SIVO_SUCCESS, sivo_set_vsi_promisc(hw_, kA, &mask, 0));
    ASSERT_EQ(SIVO_SUCCESS, sivo_cfg_default_vsi(&hw_->port_info[0], kA, true, SIVO_FLTR_RX));
    sivo_remove_vsi_fltr(hw_, kA);
    EXPECT_TRUE(Entries(SIVO_SW_LKUP_VLAN).empty());
    EXPECT_TRUE(Entries(SIVO_SW_LKUP_PROMISC).empty());
    ASSERT_EQ(1u, Entries(SIVO_SW_LKUP_MAC).size());
    // With kA gone the shared rule is a single-VSI rule again, so its handle has to name the VSI
    // that stayed.
    EXPECT_EQ(kB, Entries(SIVO_SW_LKUP_MAC)[0]->fltr_info.vsi_handle);
    EXPECT_EQ(1u, Entries(SIVO_SW_LKUP_DFLT).size());
    // The group MAC of kB and the default VSI rule; the latter is kA's, but this removal leaves it
    // in place.
    EXPECT_EQ(2u, Fw().rules.size());
    EXPECT_TRUE(Agree());
}

TEST_F(SivoSwitchFltr, PortPruneRuleAndItsVsiList)
{
    sivo_port_info *pi = &hw_->port_info[0];
    // A VSI can only join once the port has its prune rule, because that rule brings the list the
    // VSI goes on.
    EXPECT_EQ(SIVO_ERR_CFG, sivo_add_vsi_to_port_prune(hw_, kA, pi));
    EXPECT_EQ(SIVO_ERR_BAD_PTR, sivo_add_port_prune_rule(hw_, nullptr));
    ASSERT_EQ(SIVO_SUCCESS, sivo_add_port_prune_rule(hw_, pi));
    ASSERT_EQ(1, pi->prune_rule_added);
    ASSERT_EQ(1u, Fw().rules.count(pi->prune_rule_id));
    EXPECT_EQ(SIVO_SW_LKUP_LAST, Fw().rules.at(pi->prune_rule_id).recipe);
    // The list ID sits above the lowest four bits: list 3 would give 0xC00A | 0x30 = 0xC03A.
    EXPECT_EQ(0xC00Au | (static_cast<uint32_t>(pi->prune_list_id) << 4), Fw().rules.at(pi->prune_rule_id).action);
    const uint64_t update = Sent(0x02A1);
    ASSERT_EQ(SIVO_SUCCESS, sivo_add_vsi_to_port_prune(hw_, kA, pi));
    // Adding a member again succeeds without a command, which is why three calls raise the update
    // count by only two.
    ASSERT_EQ(SIVO_SUCCESS, sivo_add_vsi_to_port_prune(hw_, kA, pi));
    ASSERT_EQ(SIVO_SUCCESS, sivo_add_vsi_to_port_prune(hw_, kB, pi));
    EXPECT_EQ(update + 2, Sent(0x02A1));
    // The simulated firmware keys its lists by resource type in the upper half and list ID in the
    // lower, so a replication list and a prune list with the same ID stay apart.
    const uint32_t key = SIM_FW100_RES_VSI_LIST_PRUNE << 16 | pi->prune_list_id;
    EXPECT_EQ(HwNums({kA, kB}), Fw().lists[key]);
    ASSERT_EQ(SIVO_SUCCESS, sivo_remove_vsi_from_port_prune(hw_, kA, pi));
    EXPECT_EQ(HwNums({kB}), Fw().lists[key]);
    EXPECT_EQ(SIVO_ERR_PARAM, sivo_add_vsi_to_port_prune(hw_, 9, pi));
    // kB is still a member at this point. Removing the rule must free the list along with it, as
    // the resource count below confirms.
    ASSERT_EQ(SIVO_SUCCESS, sivo_remove_port_prune_rule(hw_, pi));
    EXPECT_EQ(0, pi->prune_rule_added);
    EXPECT_TRUE(Fw().rules.empty());
    EXPECT_EQ(0u, ListResources());
    // Without a rule there is nothing to do, and that counts as success.
    EXPECT_EQ(SIVO_SUCCESS, sivo_remove_port_prune_rule(hw_, pi));
}

TEST_F(SivoSwitchFltr, MacWithMarkerAttachesALargeActionOnce)
{
    const std::vector<uint8_t> mac = {0x00, 0x1B, 0x21, 7, 7, 7};
    sivo_fltr_info f = SivoMacFilter(kA, mac);
    ASSERT_EQ(SIVO_SUCCESS, sivo_add_mac_with_marker(hw_, &f, 0x123));
    ASSERT_EQ(1u, Entries(SIVO_SW_LKUP_MAC).size());
    const sivo_fltr_mgmt_entry *e = Entries(SIVO_SW_LKUP_MAC)[0];
    EXPECT_EQ(0x123, e->sw_marker_id);
    ASSERT_EQ(1u, Fw().largeActions.count(e->lg_act_idx));
    const std::vector<uint32_t> words = Fw().largeActions.at(e->lg_act_idx);
    // Three words: the forward to the VSI with its number shifted by three, a fixed word, and the
    // marker. For 0x123 the last one is 0x380000 | 0x918 | 5 = 0x38091D.
    EXPECT_EQ((std::vector<uint32_t>{(static_cast<uint32_t>(Hw(kA)) << 3) | 0x10000u, 13u,
                                     (7u << 19) | (0x123u << 3) | 5u}),
              words);
    // The rule no longer forwards by itself but points at the large action, whose index is shifted
    // by four.
    EXPECT_EQ((static_cast<uint32_t>(e->lg_act_idx) << 4) | 2u, Fw().rules.at(e->fltr_info.filt_rule_id).action);
    // Adds, updates and allocations summed up, so that a refused repeat is shown to send none of
    // the three.
    const uint64_t commands = Sent(0x02A0) + Sent(0x02A1) + Sent(0x0208);
    EXPECT_EQ(SIVO_ERR_ALREADY_EXISTS, sivo_add_mac_with_marker(hw_, &f, 0x123));
    EXPECT_EQ(commands, Sent(0x02A0) + Sent(0x02A1) + Sent(0x0208));
    EXPECT_EQ(1u, Fw().rules.size());
    // The MAC already has a marker, yet the answer is a parameter error: the marker value is
    // checked before the existing rule.
    EXPECT_EQ(SIVO_ERR_PARAM, sivo_add_mac_with_marker(hw_, &f, 0xFFFF));
}

class SivoSwitchNoPool : public SivoSwitchFltr {
protected:
    // With an empty pool a plain MAC rule can still be programmed, but the large action it would
    // need for a marker or a counter cannot be allocated.
    std::string ExtraAdapterKeys() const override { return "\n[faults]\nport0.switch_pool = 0\n"; }
};

TEST_F(SivoSwitchNoPool, MarkerWithoutALargeActionTakesItsNewMacOutAgain)
{
    const std::vector<uint8_t> old = {0x00, 0x1B, 0x21, 1, 1, 1}, fresh = {0x00, 0x1B, 0x21, 2, 2, 2};
    ASSERT_EQ(SIVO_SUCCESS, AddFilter(sivo_add_mac, SivoMacFilter(kA, old)));
    sivo_fltr_info f = SivoMacFilter(kA, fresh);
    // The MAC is new, so the call adds it before the allocation fails and has to remove it again.
    // The counter call further down must clean up in the same way.
    EXPECT_EQ(SIVO_ERR_AQ_ERROR, sivo_add_mac_with_marker(hw_, &f, 1));
    // This MAC has a rule of its own from before, so here the failure must leave the rule alone.
    sivo_fltr_info g = SivoMacFilter(kA, old);
    EXPECT_EQ(SIVO_ERR_AQ_ERROR, sivo_add_mac_with_marker(hw_, &g, 1));
    EXPECT_EQ(SIVO_ERR_AQ_ERROR, sivo_add_mac_with_counter(hw_, &f));
    // Only the MAC that was there before is left, without a marker.
    ASSERT_EQ(1u, Entries(SIVO_SW_LKUP_MAC).size());
    EXPECT_EQ(0, std::memcmp(old.data(), Entries(SIVO_SW_LKUP_MAC)[0]->fltr_info.lookup_data, 6));
    EXPECT_EQ(SIVO_INVAL_SW_MARKER_ID, Entries(SIVO_SW_LKUP_MAC)[0]->sw_marker_id);
    EXPECT_EQ(1u, Fw().rules.size());
    EXPECT_TRUE(Agree());
}

class SivoSwitchReplay : public SivoSwitchFltr {
protected:
    // Programs a mix of shared and single rules, records them, and resets the function. On return
    // the firmware has no rules while the driver's bookkeeping still describes them, which is the
    // state a replay starts from.
    void Program()
    {
        const std::vector<uint8_t> group = {0x01, 0, 0x5E, 0, 0, 5};
        ASSERT_EQ(SIVO_SUCCESS, AddFilter(sivo_add_mac, SivoMacFilter(kA, group)));
        ASSERT_EQ(SIVO_SUCCESS, AddFilter(sivo_add_mac, SivoMacFilter(kB, group)));
        ASSERT_EQ(SIVO_SUCCESS, AddFilter(sivo_add_mac, SivoMacFilter(kC, {0x00, 0x1B, 0x21, 3, 3, 3})));
        ASSERT_EQ(SIVO_SUCCESS, AddFilter(sivo_add_vlan, SivoVlanFilter(kA, 10)));
        ASSERT_EQ(SIVO_SUCCESS, AddFilter(sivo_add_vlan, SivoVlanFilter(kA, 20)));
        ASSERT_EQ(SIVO_SUCCESS, AddFilter(sivo_add_vlan, SivoVlanFilter(kB, 30)));
        sivo_fltr_info ethertype = {};
        ethertype.lookup_type = SIVO_SW_LKUP_ETHERTYPE;
        ethertype.fw_act_flag = SIVO_FLTR_RX;
        ethertype.vsi_handle = kB;
        // The lookup data holds the ethertype in little-endian order, so 0x88F7 is stored as F7
        // 88.
        KepPutLe16(ethertype.lookup_data, 0x88F7);
        ASSERT_EQ(SIVO_SUCCESS, AddFilter(sivo_add_eth_mac, ethertype));
        ASSERT_TRUE(Agree());
        // Has to be taken before the reset, which empties the firmware's table.
        before_ = Programmed();
        // Seven filters make six rules, because kA and kB share the one for the group MAC. The
        // rest are kC's MAC, three VLANs and the ethertype.
        ASSERT_EQ(6u, before_.size());
        ASSERT_EQ(SIVO_SUCCESS, sivo_reset(hw_, SIVO_RESET_PFR));
        ASSERT_TRUE(Fw().rules.empty());
    }
    std::multiset<std::tuple<uint32_t, std::vector<uint8_t>, uint16_t, uint16_t, uint16_t>> before_;
};

TEST_F(SivoSwitchReplay, EachVsiGetsItsRulesBackAfterAReset)
{
    Program();
    ASSERT_NO_FATAL_FAILURE(ReplayEachVsi());
    EXPECT_EQ(before_, Programmed());
    // The shared MAC rule is back on a list of both VSIs, the two VLANs of
    // one VSI share a prune list again.
    for (sivo_fltr_mgmt_entry *e : Entries(SIVO_SW_LKUP_MAC)) {
        // The group MAC starts with 0x01 and has two VSIs; kC's unicast MAC has one.
        EXPECT_EQ(e->fltr_info.lookup_data[0] == 0x01 ? 2 : 1, e->vsi_count);
    }
    const auto vlans = Entries(SIVO_SW_LKUP_VLAN);
    ASSERT_EQ(3u, vlans.size());
    // Relies on the entries coming in an order that puts kA's VLANs 10 and 20 ahead of kB's 30.
    EXPECT_EQ(vlans[0]->vsi_list_info, vlans[1]->vsi_list_info);
    EXPECT_EQ(SIVO_ERR_PARAM, sivo_replay_vsi_rules(hw_, &hw_->port_info[0], 9));
    sivo_free_all_replay_rules(hw_);
    for (uint32_t i = 0; i < SIVO_MAX_NUM_RECIPES; i++) {
        EXPECT_TRUE(sivo_list_empty(&Recipe(i)->replay_rules));
    }
    // The maps of the parked rules stay with the switch until it goes.
    EXPECT_EQ(ListResources() + 3, MapCount());
}

TEST_F(SivoSwitchReplay, ReplayingEveryRuleRebuildsTheTable)
{
    Program();
    // A single call for the whole table, in place of one replay for each VSI, must lead to the
    // same set of rules.
    ASSERT_EQ(SIVO_SUCCESS, sivo_replay_all_rules(hw_));
    EXPECT_EQ(before_, Programmed());
    ASSERT_EQ(3u, Entries(SIVO_SW_LKUP_VLAN).size());
    // Two MAC entries and one ethertype entry; with the three VLANs they make up the six rules
    // recorded earlier.
    EXPECT_EQ(3u, Entries(SIVO_SW_LKUP_MAC).size() + Entries(SIVO_SW_LKUP_ETHERTYPE).size());
}

// The family's VSI replay: its preparation (which the first VSI, handle 0,
// runs) parks every rule for replay, each VSI then gets its own rules back,
// and the end frees what was parked.
TEST_F(SivoSwitchReplay, TheVsiReplayParksAndReplaysTheRules)
{
    // The preparation also replays the port's root and class bandwidth: the
    // port gets its scheduler tree as the full bring-up builds it.
    hw_->full_init = 1;
    ASSERT_EQ(SIVO_SUCCESS, sivo_sched_query_res_alloc(hw_));
    sivo_sched_get_psm_clock(hw_);
    ASSERT_EQ(SIVO_SUCCESS, sivo_sched_init_port(hw_->port_info));
    Program();
    const uint8_t lport = hw_->port_info[0].lport;
    // Must run before the VSIs are replayed: it parks the rules, so the firmware has none until a
    // VSI brings its own back.
    ASSERT_EQ(SIVO_SUCCESS, sivo_replay_prepare(hw_, hw_->switch_info));
    EXPECT_TRUE(Programmed().empty());
    for (uint16_t handle : {kA, kB, kC}) {
        SCOPED_TRACE(handle);
        ASSERT_EQ(SIVO_SUCCESS, sivo_replay_vsi_cfg(hw_, handle, lport))
            << "firmware answer " << hw_->adminq.sq_last_status;
    }
    // Compared only after the last VSI, since the group MAC needs both kA and kB to be back.
    EXPECT_EQ(before_, Programmed());
    // Ends the sequence. The parked copies are needed until the last VSI is done and are freed
    // here.
    sivo_replay_finish(hw_);
    for (uint32_t i = 0; i < SIVO_MAX_NUM_RECIPES; i++) {
        EXPECT_TRUE(sivo_list_empty(&Recipe(i)->replay_rules));
    }
    EXPECT_EQ(SIVO_ERR_PARAM, sivo_replay_vsi_cfg(hw_, 9, lport));
}

} // namespace
