// Switch rules of the 100-gigabit shared code against the simulated
// firmware: a rule shared by VSIs through a VSI list (created, extended,
// shrunk, turned back into a single-VSI rule and freed), VLAN rules on
// shared prune lists, rules of the other lookup types, the bulk MAC add,
// and resource exhaustion leaving the firmware and the bookkeeping in step.
#include "sivo_sw_res.h"
#include "sivo_switch_fixture.h"

namespace {

// A unicast address, the lowest bit of its first byte being clear. It takes the bulk path of the
// MAC add, so tests about joining a rule pass a multicast address instead.
const std::vector<uint8_t> kMac = {0x00, 0x1B, 0x21, 0x01, 0x02, 0x03};

// Adds helpers that wrap one filter in a list for the functions under test. The list lasts for a
// single call, so the outcome is read from the returned status and from the state of the firmware
// and the bookkeeping.
class SivoSwitchRules : public SivoSwitch {
protected:
    sivo_status AddMac(uint16_t handle, const std::vector<uint8_t> &mac = kMac)
    {
        FilterList list;
        list.Add(SivoMacFilter(handle, mac));
        return sivo_add_mac(hw_, &list.head);
    }
    sivo_status RemoveMac(uint16_t handle, const std::vector<uint8_t> &mac = kMac)
    {
        FilterList list;
        list.Add(SivoMacFilter(handle, mac));
        return sivo_remove_mac(hw_, &list.head);
    }
    sivo_status AddVlan(uint16_t handle, uint16_t vid)
    {
        FilterList list;
        list.Add(SivoVlanFilter(handle, vid));
        return sivo_add_vlan(hw_, &list.head);
    }
    sivo_status RemoveVlan(uint16_t handle, uint16_t vid)
    {
        FilterList list;
        list.Add(SivoVlanFilter(handle, vid));
        return sivo_remove_vlan(hw_, &list.head);
    }
    // Finds the rule of a VLAN whichever VSIs are on it, as VSIs share one entry per VLAN ID.
    // Returns null when there is no such rule, and the pointer is good only until the rule is
    // removed.
    sivo_fltr_mgmt_entry *VlanEntry(uint16_t vid)
    {
        for (sivo_fltr_mgmt_entry *e : Entries(SIVO_SW_LKUP_VLAN)) {
            // The VLAN ID fills the first two bytes of the lookup data, in little-endian order.
            if (KepGetLe16(e->fltr_info.lookup_data) == vid) {
                return e;
            }
        }
        return nullptr;
    }
};

TEST_F(SivoSwitchRules, MulticastMacSharedByVsisGoesThroughAListAndBack)
{
    // A multicast MAC takes the rule-by-rule road, where VSIs join rules.
    const std::vector<uint8_t> mac = {0x01, 0x00, 0x5E, 0x00, 0x00, 0x01};
    // The steps form one sequence: each starts from the state the one before left behind, so they
    // cannot be reordered or run alone.
    struct Step {
        const char *Name;
        bool Add;
        uint16_t Handle;
        sivo_status Status;
        size_t Rules;                // programmed rules afterwards
        std::set<uint16_t> Members;  // VSIs of the rule (empty: no rule)
        bool OnList;                 // the rule forwards to a VSI list
    } steps[] = {
        {"first VSI: a forward-to-VSI rule", true, kA, SIVO_SUCCESS, 1, {kA}, false},
        {"second VSI: a list of both", true, kB, SIVO_SUCCESS, 1, {kA, kB}, true},
        {"second VSI again", true, kB, SIVO_ERR_ALREADY_EXISTS, 1, {kA, kB}, true},
        {"third VSI extends the list", true, kC, SIVO_SUCCESS, 1, {kA, kB, kC}, true},
        {"third VSI leaves", false, kC, SIVO_SUCCESS, 1, {kA, kB}, true},
        {"first VSI leaves: back to the second alone", false, kA, SIVO_SUCCESS, 1, {kB}, false},
        {"a VSI without the rule", false, kA, SIVO_ERR_DOES_NOT_EXIST, 1, {kB}, false},
        {"last VSI: the rule goes", false, kB, SIVO_SUCCESS, 0, {}, false},
        {"nothing left to remove", false, kB, SIVO_ERR_DOES_NOT_EXIST, 0, {}, false},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.Name);
        EXPECT_EQ(s.Status, s.Add ? AddMac(s.Handle, mac) : RemoveMac(s.Handle, mac));
        EXPECT_EQ(s.Rules, Fw().rules.size());
        EXPECT_TRUE(Agree());
        const auto entries = Entries(SIVO_SW_LKUP_MAC);
        // Stops the test on a wrong count, because the first entry is read below.
        ASSERT_EQ(s.Members.empty() ? 0u : 1u, entries.size());
        if (s.Members.empty()) {
            // The list must have been freed with the rule or earlier; a leftover would show up
            // here.
            EXPECT_EQ(0u, ListResources());
            continue;
        }
        const sivo_fltr_mgmt_entry *e = entries[0];
        EXPECT_EQ(s.Members.size(), e->vsi_count);
        EXPECT_EQ(s.OnList ? SIVO_FWD_TO_VSI_LIST : SIVO_FWD_TO_VSI, e->fltr_info.filt_act);
        EXPECT_EQ(s.OnList ? 1u : 0u, ListResources());
        // The map pointer and the forward action have to change together. A single-VSI rule that
        // kept its map would hold on to a list it no longer uses.
        EXPECT_EQ(s.OnList, e->vsi_list_info != nullptr);
        if (!s.OnList) {
            // After the conversion back from a list, the handle must name the VSI that stayed, not
            // the one that created the rule: once kA leaves, that is kB.
            EXPECT_EQ(*s.Members.begin(), e->fltr_info.vsi_handle);
        }
    }
}

TEST_F(SivoSwitchRules, JoiningVsiSendsListThenUpdateAndLeavingClearsBeforeTheConversion)
{
    // An address from the IPv6 multicast range, so the second VSI joins the rule instead of being
    // handled by the bulk add.
    const std::vector<uint8_t> mac = {0x33, 0x33, 0x00, 0x00, 0x00, 0x01};
    ASSERT_EQ(SIVO_SUCCESS, AddMac(kA, mac));
    const uint16_t rule = Entries(SIVO_SW_LKUP_MAC)[0]->fltr_info.filt_rule_id;
    // Counters taken after the first add, so that what follows measures the join alone: one list
    // allocation, one list set and one rule update.
    const uint64_t alloc = Sent(0x0208), add = Sent(0x02A0), update = Sent(0x02A1);
    ASSERT_EQ(SIVO_SUCCESS, AddMac(kB, mac));
    EXPECT_EQ(alloc + 1, Sent(0x0208));
    EXPECT_EQ(add + 1, Sent(0x02A0));    // the list set with both VSIs
    EXPECT_EQ(update + 1, Sent(0x02A1)); // the rule now forwards to the list
    // The rule is updated in place and keeps its ID, with no moment at which the MAC has no rule.
    EXPECT_EQ(rule, Entries(SIVO_SW_LKUP_MAC)[0]->fltr_info.filt_rule_id);
    const uint64_t freed = Sent(0x0209);
    ASSERT_EQ(SIVO_SUCCESS, RemoveMac(kB, mac));
    // Two list clears and the rule's update back to a single VSI, then the free.
    EXPECT_EQ(update + 4, Sent(0x02A1));
    EXPECT_EQ(freed + 1, Sent(0x0209));
    EXPECT_EQ(0u, MapCount());
    // Forward to the VSI, valid, loopback and LAN enabled (a multicast MAC).
    EXPECT_EQ((Hw(kA) << 4) | 0x20000u | 0x4u | 0x8u, Fw().rules.at(rule).action);
    EXPECT_TRUE(Agree());
}

TEST_F(SivoSwitchRules, UnicastMacOfAnotherVsiIsNotRemoved)
{
    ASSERT_EQ(SIVO_SUCCESS, AddMac(kA));
    // The same address is known, but its rule belongs to kA. The removal has to compare the VSI as
    // well, or kB could take away kA's traffic.
    EXPECT_EQ(SIVO_ERR_DOES_NOT_EXIST, RemoveMac(kB));
    EXPECT_EQ(1u, Fw().rules.size());
    EXPECT_EQ(SIVO_SUCCESS, RemoveMac(kA));
    EXPECT_TRUE(Fw().rules.empty());
}

TEST_F(SivoSwitchRules, VlanRulesShareAOneVsiPruneListUntilASecondVsiJoins)
{
    ASSERT_EQ(SIVO_SUCCESS, AddVlan(kA, 10));
    ASSERT_NE(nullptr, VlanEntry(10));
    // Kept as a pointer because the test later checks whether two rules use the very same map, not
    // just equal lists.
    sivo_vsi_list_map *shared = VlanEntry(10)->vsi_list_info;
    ASSERT_NE(nullptr, shared);
    // Counts the rules that use the list, not the VSIs on it: it becomes 2 when kA adds VLAN 20,
    // while the list still has one member.
    EXPECT_EQ(1, shared->ref_cnt);
    EXPECT_EQ(SIVO_FWD_TO_VSI_LIST, VlanEntry(10)->fltr_info.filt_act);
    // Prune, egress and ingress on the list, without the valid bit.
    const uint32_t action = Fw().rules.at(VlanEntry(10)->fltr_info.filt_rule_id).action;
    EXPECT_EQ(0x2u, action & 0x3u);
    EXPECT_EQ(0x18000u, action & 0x18000u);
    EXPECT_EQ(0x4000u, action & 0x4000u);
    EXPECT_EQ(0u, action & 0x20000u);
    // The list ID takes ten bits from bit 4 up, between the type bits below and the flags above.
    EXPECT_EQ(shared->vsi_list_id, (action >> 4) & 0x3FFu);
    ASSERT_EQ(SIVO_SUCCESS, AddVlan(kA, 20));
    EXPECT_EQ(shared, VlanEntry(20)->vsi_list_info);
    EXPECT_EQ(2, shared->ref_cnt);
    EXPECT_EQ(1u, ListResources());
    EXPECT_EQ(SIVO_ERR_ALREADY_EXISTS, AddVlan(kA, 20));
    // kB cannot simply be put on the shared list, as that would let it into VLAN 20 too. VLAN 10
    // therefore moves to a new list of both VSIs.
    ASSERT_EQ(SIVO_SUCCESS, AddVlan(kB, 10));
    EXPECT_NE(shared, VlanEntry(10)->vsi_list_info);
    EXPECT_EQ(2, VlanEntry(10)->vsi_count);
    // VLAN 20 is now the only user of the old list, so that list stays and a second one is in use.
    EXPECT_EQ(1, shared->ref_cnt);
    EXPECT_EQ(2u, ListResources());
    EXPECT_TRUE(Agree());
    // VLAN IDs above 4095 are refused before anything is sent.
    const uint64_t add = Sent(0x02A0);
    // 4095 is the largest number that fits the 12-bit VLAN ID.
    EXPECT_EQ(SIVO_ERR_PARAM, AddVlan(kC, 4096));
    EXPECT_EQ(add, Sent(0x02A0));
}

TEST_F(SivoSwitchRules, VsiLeavingASharedVlanListRemovesOnlyItsRule)
{
    ASSERT_EQ(SIVO_SUCCESS, AddVlan(kA, 10));
    ASSERT_EQ(SIVO_SUCCESS, AddVlan(kA, 20));
    sivo_vsi_list_map *shared = VlanEntry(10)->vsi_list_info;
    const uint64_t remove = Sent(0x02A2);
    ASSERT_EQ(SIVO_SUCCESS, RemoveVlan(kA, 20));
    // One rule is removed and nothing else changes. VLAN 10 still needs the list, so kA must stay
    // a member of it and only the reference count drops.
    EXPECT_EQ(remove + 1, Sent(0x02A2));
    EXPECT_EQ(nullptr, VlanEntry(20));
    EXPECT_EQ(1, shared->ref_cnt);
    EXPECT_EQ(HwNums({kA}), FwList(SIVO_SW_LKUP_VLAN, shared->vsi_list_id));
    EXPECT_TRUE(Agree());
    // The last rule on the list goes, and now the list and its map have to go with it.
    ASSERT_EQ(SIVO_SUCCESS, RemoveVlan(kA, 10));
    EXPECT_TRUE(Fw().rules.empty());
    EXPECT_EQ(0u, ListResources());
    EXPECT_EQ(0u, MapCount());
    EXPECT_TRUE(Agree());
}

TEST_F(SivoSwitchRules, RulesOfEachLookupTypeCarryTheirHeaderAndSource)
{
    struct Case {
        const char *Name;
        sivo_fltr_info Filter;
        sivo_status (*Add)(sivo_hw *, sivo_list_head *);
        sivo_status (*Remove)(sivo_hw *, sivo_list_head *);
        uint16_t ElementType;
        std::vector<uint8_t> HeaderTail; // header bytes 12-15
        bool SourceIsVsi;
    };
    sivo_fltr_info ethertype = {};
    ethertype.lookup_type = SIVO_SW_LKUP_ETHERTYPE;
    ethertype.fw_act_flag = SIVO_FLTR_RX;
    ethertype.src_kind = SIVO_SRC_ID_LPORT;
    ethertype.vsi_handle = kB;
    KepPutLe16(ethertype.lookup_data, 0x88CC);
    // Copied from the filter above, including the port as its source kind. The rule is still
    // expected to come from the VSI, because the transmit direction set below decides the source.
    sivo_fltr_info ethmac = ethertype;
    ethmac.lookup_type = SIVO_SW_LKUP_ETHERTYPE_MAC;
    ethmac.fw_act_flag = SIVO_FLTR_TX;
    KepPutLe16(ethmac.lookup_data, 0x8809);
    // For this lookup type the MAC follows the two bytes of the ethertype.
    std::memcpy(ethmac.lookup_data + 2, kMac.data(), 6);
    sivo_fltr_info macvlan = SivoMacFilter(kC, kMac);
    macvlan.lookup_type = SIVO_SW_LKUP_MAC_VLAN;
    // Here the order is the other way round: the MAC comes first and the VLAN ID follows at offset
    // 6. ID 100 ends up in the header as 81 00 00 64.
    KepPutLe16(macvlan.lookup_data + 6, 100);
    const Case cases[] = {
        {"ethertype, receive", ethertype, sivo_add_eth_mac, sivo_remove_eth_mac, 0, {0x88, 0xCC, 0, 0}, false},
        {"ethertype and MAC, transmit", ethmac, sivo_add_eth_mac, sivo_remove_eth_mac, 1, {0x88, 0x09, 0, 0}, true},
        {"MAC and VLAN", macvlan, sivo_add_mac_vlan, sivo_remove_mac_vlan, 1, {0x81, 0x00, 0x00, 100}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        FilterList list;
        list.Add(c.Filter);
        ASSERT_EQ(SIVO_SUCCESS, c.Add(hw_, &list.head));
        ASSERT_EQ(1u, Fw().rules.size());
        const SimFw100SwitchRule &rule = Fw().rules.begin()->second;
        EXPECT_EQ(c.ElementType, rule.type);
        EXPECT_EQ(c.Filter.lookup_type, rule.recipe);
        EXPECT_EQ(c.SourceIsVsi ? Hw(c.Filter.vsi_handle) : hw_->port_info[0].lport, rule.source);
        // Compares everything from byte 12 on, so a header longer than 16 bytes would fail too.
        // The ethertype is in network order here, although the filter stores it in little-endian
        // order.
        EXPECT_EQ(c.HeaderTail, std::vector<uint8_t>(rule.header.begin() + 12, rule.header.end()));
        // A plain ethertype rule matches no MAC, so there is none to compare.
        if (c.Filter.lookup_type != SIVO_SW_LKUP_ETHERTYPE) {
            EXPECT_EQ(kMac, std::vector<uint8_t>(rule.header.begin(), rule.header.begin() + 6));
        }
        EXPECT_TRUE(Agree());
        // The list that added the rule also removes it. The second removal has to report the
        // missing rule in both the returned status and the status of the item.
        EXPECT_EQ(SIVO_SUCCESS, c.Remove(hw_, &list.head));
        EXPECT_TRUE(Fw().rules.empty());
        EXPECT_EQ(SIVO_ERR_DOES_NOT_EXIST, c.Remove(hw_, &list.head));
        EXPECT_EQ(SIVO_ERR_DOES_NOT_EXIST, list.items[0]->status);
    }
}

TEST_F(SivoSwitchRules, NewUnicastMacsGoInCommandsOf128AndExistingOnesAreLeftAlone)
{
    FilterList many;
    for (uint32_t i = 0; i < 200; i++) {
        // Odd numbers go to kA and even ones to kB, so one bulk command carries rules of different
        // VSIs.
        many.Add(SivoMacFilter(i % 2 ? kA : kB, {0x00, 0x1B, 0x21, 0x00, static_cast<uint8_t>(i >> 8),
                                                   static_cast<uint8_t>(i)}));
    }
    const uint64_t add = Sent(0x02A0);
    ASSERT_EQ(SIVO_SUCCESS, sivo_add_mac(hw_, &many.head));
    // 200 rules go out as 128 and 72, in two commands.
    EXPECT_EQ(add + 2, Sent(0x02A0));
    EXPECT_EQ(200u, Entries(SIVO_SW_LKUP_MAC).size());
    EXPECT_TRUE(Agree());
    FilterList some;
    // The numbers 190 to 209: ten exist already and ten are new. The new ones fit in one more
    // command and bring the total to 210.
    for (uint32_t i = 190; i < 210; i++) {
        some.Add(SivoMacFilter(kC, {0x00, 0x1B, 0x21, 0x00, 0x00, static_cast<uint8_t>(i)}));
    }
    ASSERT_EQ(SIVO_SUCCESS, sivo_add_mac(hw_, &some.head));
    EXPECT_EQ(add + 3, Sent(0x02A0));
    EXPECT_EQ(210u, Fw().rules.size());
    // The existing MACs keep forwarding to their own VSIs.
    for (sivo_fltr_mgmt_entry *e : Entries(SIVO_SW_LKUP_MAC)) {
        // Address 195 is odd and so was added for kA. The second list named kC for it, which must
        // not redirect the existing rule.
        if (e->fltr_info.lookup_data[5] == 195 && e->fltr_info.lookup_data[4] == 0) {
            EXPECT_EQ(kA, e->fltr_info.vsi_handle);
        }
    }
    EXPECT_TRUE(Agree());
}

TEST_F(SivoSwitchRules, BulkElementsTheOperationRefusesStopTheListBeforeTheySend)
{
    struct Case {
        const char *Name;
        sivo_fltr_info Filter;
    };
    sivo_fltr_info zero = SivoMacFilter(kA, {0, 0, 0, 0, 0, 0});
    sivo_fltr_info wrongType = SivoMacFilter(kA, kMac);
    // This and the next two filters are each wrong in one field only, so a refusal can be put down
    // to that field.
    wrongType.lookup_type = SIVO_SW_LKUP_MAC_VLAN;
    sivo_fltr_info wrongSource = SivoMacFilter(kA, kMac);
    wrongSource.src_kind = SIVO_SRC_ID_LPORT;
    sivo_fltr_info noVsi = SivoMacFilter(9, kMac);
    const Case cases[] = {{"all-zero MAC", zero}, {"lookup type", wrongType}, {"source kind", wrongSource},
                          {"VSI without context", noVsi}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        FilterList list;
        // A good element ahead of the bad one. The whole list has to be checked before the first
        // command goes out, otherwise this one would already be programmed when the call fails.
        list.Add(SivoMacFilter(kA, {0x00, 0x1B, 0x21, 0x09, 0x09, 0x09}));
        list.Add(c.Filter);
        const uint64_t add = Sent(0x02A0);
        EXPECT_EQ(SIVO_ERR_PARAM, sivo_add_mac(hw_, &list.head));
        // The status is stored in the refused item, which tells the caller where the list stopped.
        EXPECT_EQ(SIVO_ERR_PARAM, list.items[1]->status);
        EXPECT_EQ(add, Sent(0x02A0));
        EXPECT_TRUE(Fw().rules.empty());
    }
}

class SivoSwitchSmallPool : public SivoSwitchRules {
protected:
    std::string ExtraAdapterKeys() const override
    {
        // One list in each pool makes the second allocation fail, and room for 130 rules lets one
        // full bulk command of 128 through but not the next.
        return "\n[faults]\nport0.switch_pool = 1\nport0.switch_rule_space = 130\n";
    }
};

TEST_F(SivoSwitchSmallPool, ListExhaustionLeavesTheRuleAsItWas)
{
    const std::vector<uint8_t> x = {0x01, 0, 0x5E, 0, 0, 1}, y = {0x01, 0, 0x5E, 0, 0, 2};
    ASSERT_EQ(SIVO_SUCCESS, AddMac(kA, x));
    ASSERT_EQ(SIVO_SUCCESS, AddMac(kB, x)); // takes the only replication list
    // Succeeds with the pool empty, because a rule for a single VSI needs no list.
    ASSERT_EQ(SIVO_SUCCESS, AddMac(kA, y));
    const auto before = Fw().rules;
    // kB would turn this rule into a list rule. The allocation fails before the rule is touched,
    // so kA's forwarding must be exactly as before.
    EXPECT_EQ(SIVO_ERR_AQ_ERROR, AddMac(kB, y));
    EXPECT_EQ(SIVO_AQ_RC_ENOSPC, hw_->adminq.sq_last_status);
    // Index 1 because this address was added after the other one.
    sivo_fltr_mgmt_entry *ey = Entries(SIVO_SW_LKUP_MAC)[1];
    EXPECT_EQ(1, ey->vsi_count);
    EXPECT_EQ(SIVO_FWD_TO_VSI, ey->fltr_info.filt_act);
    EXPECT_EQ(nullptr, ey->vsi_list_info);
    EXPECT_EQ(before.size(), Fw().rules.size());
    EXPECT_TRUE(Agree());
    // A VLAN rule needs a prune list of its own pool: one there, then none.
    ASSERT_EQ(SIVO_SUCCESS, AddVlan(kC, 30));
    // The list taken by VLAN 30 has kC on it and cannot serve kB, so a second one is needed. No
    // entry may remain for a rule that was never programmed.
    EXPECT_EQ(SIVO_ERR_AQ_ERROR, AddVlan(kB, 40));
    EXPECT_EQ(nullptr, VlanEntry(40));
    EXPECT_TRUE(Agree());
    // Freeing the list gives the pool back.
    ASSERT_EQ(SIVO_SUCCESS, RemoveMac(kB, x));
    EXPECT_EQ(SIVO_SUCCESS, AddMac(kB, y));
    EXPECT_TRUE(Agree());
}

TEST_F(SivoSwitchSmallPool, BulkAddBooksTheCommandsTheFirmwareAcceptedBeforeAFullTable)
{
    FilterList many;
    for (uint32_t i = 0; i < 200; i++) {
        many.Add(SivoMacFilter(kA, {0x00, 0x1B, 0x21, 0x00, 0x00, static_cast<uint8_t>(i)}));
    }
    // The first command fills 128 of the 130 places. The second carries 72 rules, more than the
    // two places left, and is refused as a whole.
    EXPECT_EQ(SIVO_ERR_AQ_ERROR, sivo_add_mac(hw_, &many.head));
    EXPECT_EQ(128u, Fw().rules.size());
    // The accepted rules must be booked although the call reports an error. Otherwise they would
    // stay in the firmware with no entry through which to remove them.
    EXPECT_EQ(128u, Entries(SIVO_SW_LKUP_MAC).size());
    EXPECT_TRUE(Agree());
    // What was booked can be removed again.
    FilterList first;
    first.Add(SivoMacFilter(kA, {0x00, 0x1B, 0x21, 0x00, 0x00, 0}));
    EXPECT_EQ(SIVO_SUCCESS, sivo_remove_mac(hw_, &first.head));
    EXPECT_EQ(127u, Fw().rules.size());
}

} // namespace

namespace {

// The lookup-rule element built from a filter, without the firmware.
class SivoLookupRule : public SivoSwitch {};

TEST_F(SivoLookupRule, ActionWordsHeadersAndDirections)
{
    struct Case {
        const char *Name;
        sivo_fltr_info Filter;
        uint16_t Opcode;
        uint16_t Type;
        uint32_t Action;
        std::vector<uint8_t> HeaderTail; // header bytes 12-15
        uint16_t HeaderLength;
        uint8_t LbEn, LanEn;
    };
    sivo_fltr_info queue = SivoMacFilter(kA, kMac);
    queue.filt_act = SIVO_FWD_TO_Q;
    queue.fw_act_flag = SIVO_FLTR_RX;
    // Shifted by four and joined with the type 1, this queue number gives an action of 0x7FF1.
    queue.fwd_target = 0x7FF;
    sivo_fltr_info group = queue;
    group.filt_act = SIVO_FWD_TO_QGRP;
    group.fwd_target = 0x10;
    // The action holds the power of two, not the size: 8 becomes 3, giving 0x18000 | 0x100 | 1 =
    // 0x18101.
    group.queue_group_size = 8;
    sivo_fltr_info drop = queue;
    drop.filt_act = SIVO_DROP_PACKET;
    sivo_fltr_info loopback = SivoMacFilter(kA, kMac);
    loopback.fw_act_flag = SIVO_FLTR_RX_LB;
    loopback.fwd_target = 0x25;
    sivo_fltr_info unicastTx = SivoMacFilter(kA, kMac);
    unicastTx.fwd_target = 0x25;
    sivo_fltr_info bigVlan = SivoMacFilter(kA, kMac);
    bigVlan.lookup_type = SIVO_SW_LKUP_MAC_VLAN;
    bigVlan.fw_act_flag = SIVO_FLTR_RX;
    // One above the largest valid ID. The element is still built, but the VLAN bytes of its header
    // stay 0.
    KepPutLe16(bigVlan.lookup_data + 6, 4096);
    sivo_fltr_info vlan = SivoVlanFilter(kA, 0x123);
    vlan.filt_act = SIVO_FWD_TO_VSI_LIST;
    // Only the lowest ten bits count: 0x0405 & 0x3FF is 5, which appears in the action as 0x50.
    vlan.fwd_target = 0x0405; // upper bits are not part of the list ID
    KepPutLe16(vlan.lookup_data + 2, 0x88A8);
    // Goes with the TPID stored in the two bytes before it. The header then has 88 A8 where the
    // other cases have 81 00.
    vlan.lookup_data[4] = 1;
    const Case cases[] = {
        {"to a queue", queue, 0x02A0, 0, (0x7FFu << 4) | 1u, {0x81, 0, 0, 0}, 16, 0, 0},
        {"to a queue group of 8", group, 0x02A0, 0, (3u << 15) | (0x10u << 4) | 1u, {0x81, 0, 0, 0}, 16, 0, 0},
        {"drop", drop, 0x02A0, 0, 0x60000u, {0x81, 0, 0, 0}, 16, 0, 0},
        {"receive-loopback", loopback, 0x02A0, 1, (0x25u << 4) | 0x20000u | 0x8u, {0x81, 0, 0, 0}, 16, 0, 1},
        // A transmit unicast MAC on a VEB port loops back without the LAN.
        {"unicast transmit", unicastTx, 0x02A1, 1, (0x25u << 4) | 0x20000u | 0x4u, {0x81, 0, 0, 0}, 0, 1, 0},
        {"VLAN ID above 4095", bigVlan, 0x02A0, 0, 0x20000u, {0x81, 0, 0, 0}, 16, 0, 0},
        {"VLAN on a prune list with its TPID", vlan, 0x02A0, 1, (0x5u << 4) | 0x4000u | 0x18002u | 0x8u,
         {0x88, 0xA8, 0x01, 0x23}, 16, 0, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        sivo_fltr_info f = c.Filter;
        // Neither 0 nor 1, so the comparison at the end proves that the builder itself wrote both
        // flags back into the filter.
        f.lb_en = 7;
        f.lan_en = 7;
        uint8_t element[32];
        // A filler that shows up in the checks if the builder leaves one of the compared fields
        // unwritten.
        std::memset(element, 0xEE, sizeof(element));
        sivo_build_lookup_rule(hw_, &f, element, c.Opcode);
        EXPECT_EQ(c.Type, KepGetLe16(element));
        EXPECT_EQ(c.Filter.lookup_type, KepGetLe16(element + 4));
        EXPECT_EQ(c.Action, KepGetLe32(element + 8));
        EXPECT_EQ(0, KepGetLe16(element + 12));
        // An update, opcode 0x02A1, announces a header length of 0, while an add announces 16.
        EXPECT_EQ(c.HeaderLength, KepGetLe16(element + 14));
        // The header starts at byte 16 of the element, so its bytes 12-15 are found at 28-31.
        EXPECT_EQ(c.HeaderTail, std::vector<uint8_t>(element + 28, element + 32));
        EXPECT_EQ(c.LbEn, f.lb_en);
        EXPECT_EQ(c.LanEn, f.lan_en);
    }
}

TEST_F(SivoLookupRule, TransmitMacRulesFollowTheVebModeWhenRefreshed)
{
    FilterList list;
    list.Add(SivoMacFilter(kA, kMac));
    ASSERT_EQ(SIVO_SUCCESS, sivo_add_mac(hw_, &list.head));
    const uint16_t rule = Entries(SIVO_SW_LKUP_MAC)[0]->fltr_info.filt_rule_id;
    // In the initial mode a unicast transmit rule loops back inside the switch and does not also
    // go out to the LAN.
    EXPECT_EQ(0u, Fw().rules.at(rule).action & 0x8u);
    // Changing the mode alone leaves programmed rules as they are; the refresh below sends them
    // again with the LAN bit set.
    hw_->veb_mode[0] = 0;
    ASSERT_EQ(SIVO_SUCCESS, sivo_refresh_tx_mac_rules(hw_, 0));
    EXPECT_EQ(0x8u, Fw().rules.at(rule).action & 0x8u);
    // The entry has to follow the firmware, or a later update built from it would bring back the
    // old setting.
    EXPECT_EQ(1, Entries(SIVO_SW_LKUP_MAC)[0]->fltr_info.lan_en);
    EXPECT_EQ(SIVO_ERR_PARAM, sivo_refresh_tx_mac_rules(hw_, 21));
}

TEST_F(SivoLookupRule, PerPortFormsNeedAPortRecordOfTheLogicalPort)
{
    const uint8_t lport = hw_->port_info[0].lport;
    FilterList list;
    list.Add(SivoVlanFilter(kA, 77));
    // No port record has this logical port, so the call is refused before a rule is sent. The cast
    // undoes the promotion to int.
    EXPECT_EQ(SIVO_ERR_PARAM, sivo_add_vlan_on_port(hw_, &list.head, static_cast<uint8_t>(lport + 1)));
    EXPECT_TRUE(Fw().rules.empty());
    ASSERT_EQ(SIVO_SUCCESS, sivo_add_vlan_on_port(hw_, &list.head, lport));
    EXPECT_EQ(1u, Fw().rules.size());
    uint32_t mask = SIVO_PROMISC_BCAST_RX;
    EXPECT_EQ(SIVO_ERR_PARAM, sivo_set_vsi_promisc_on_port(hw_, kA, &mask, 0, static_cast<uint8_t>(lport + 1)));
    ASSERT_EQ(SIVO_SUCCESS, sivo_set_vsi_promisc_on_port(hw_, kA, &mask, 0, lport));
    // One call removes both the VLAN rule and the promiscuous rule added through this port.
    sivo_remove_vsi_fltr_on_port(hw_, kA, lport);
    EXPECT_TRUE(Fw().rules.empty());
    EXPECT_TRUE(Agree());
}

TEST_F(SivoLookupRule, MacWithCounterPointsTheRuleAtACountingLargeAction)
{
    sivo_fltr_info f = SivoMacFilter(kB, kMac);
    ASSERT_EQ(SIVO_SUCCESS, sivo_add_mac_with_counter(hw_, &f));
    const sivo_fltr_mgmt_entry *e = Entries(SIVO_SW_LKUP_MAC)[0];
    // Checked first, because the expected words below are built from this index.
    ASSERT_NE(SIVO_INVAL_COUNTER_ID, e->counter_index);
    ASSERT_EQ(1u, Fw().largeActions.count(e->lg_act_idx));
    // Two words here, where a marker takes three. Counter 4 would make the second one 0x20 | 7 =
    // 0x27.
    EXPECT_EQ((std::vector<uint32_t>{(static_cast<uint32_t>(Hw(kB)) << 3) | 0x10000u,
                                     (static_cast<uint32_t>(e->counter_index) << 3) | 7u}),
              Fw().largeActions.at(e->lg_act_idx));
    EXPECT_EQ((static_cast<uint32_t>(e->lg_act_idx) << 4) | 2u, Fw().rules.at(e->fltr_info.filt_rule_id).action);
    EXPECT_EQ(SIVO_ERR_ALREADY_EXISTS, sivo_add_mac_with_counter(hw_, &f));
    // A rule has a single large action, already taken by the counter, so a marker cannot be added
    // beside it.
    EXPECT_EQ(SIVO_ERR_PARAM, sivo_add_mac_with_marker(hw_, &f, 3)); // a counter is attached
    // The two refused calls must not have taken another counter.
    EXPECT_EQ(1u, Fw().resources[SIVO_AQC_RES_TYPE_COUNTER].size());
}

} // namespace
