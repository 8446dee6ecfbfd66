// Advanced switch rules on a simulated 100-gigabit adapter with a package
// whose switch profiles carry MAC, IPv4, TCP, UDP and metadata words: the
// recipes built for the lookups (single and chained) as the firmware holds
// them and associates them with profiles, rules shared by two VSIs through
// a VSI list and taken apart again, recipe groups released, the rules
// replayed after a PF reset, and the failures that must leave nothing
// behind.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <vector>

#include "kepbytes.h"
#include "sim_fw100.h"
#include "sivo_adv.h"
#include "sivo_common.h"
#include "sivo_ddp.h"
#include "sivo_ddp_package.h"
#include "sivo_flex_pipe.h"
#include "sivo_fwsvc.h"
#include "sivo_replay.h"
#include "sivo_switch_fixture.h"

namespace {

using namespace ddptest;

const uint8_t kFormat[4] = {1, 3, 0, 0};
const uint8_t kVersion[4] = {1, 3, 60, 0};

// Words of the switch profiles (word 0 a word no lookup uses).
std::vector<Word> MacWords()
{
    return {{0, 0}, {1, 0}, {1, 2}, {1, 4}, {1, 6}, {1, 8}, {1, 10}, {9, 0}};
}
std::vector<Word> FullWords()
{
    std::vector<Word> w = MacWords();
    for (uint16_t off = 0; off < 20; off += 2) {
        w.push_back({32, off});
    }
    for (Word x : std::vector<Word>{{49, 0}, {49, 2}, {53, 0}, {53, 2}, {255, 40}, {255, 42}, {17, 2}, {17, 0}}) {
        w.push_back(x);
    }
    return w;
}

// Profiles 1 and 2 hold every word, profile 3 only the MAC and metadata
// words; profile 4 (a UDP-tunnel profile) the inner MAC words.
std::vector<uint8_t> SwitchPackage()
{
    std::vector<Word> mac = MacWords();
    mac.push_back({255, 40});
    const std::vector<Word> tunnel = {{52, 12}, {4, 0}, {4, 2}, {4, 4}, {255, 40}, {255, 42}};
    // Profile 5 (an NVGRE profile) has no free word left for a result index.
    std::vector<Word> full = {{64, 0}, {64, 2}, {64, 4}, {64, 6}, {255, 40}, {255, 42}};
    for (uint16_t k = 0; full.size() < 48; k++) {
        full.push_back({0, static_cast<uint16_t>(2 * k)});
    }
    const std::vector<std::vector<Word>> vectors = {{}, FullWords(), FullWords(), mac, tunnel, full};
    const std::vector<uint8_t> buffer = Buffer({Metadata(kVersion, "adv switch"), FieldVectors(16, 0, 48, vectors)});
    return Package({ConfigSegment(16, kFormat, {buffer})});
}

sivo_adv_lkup_elem Lookup(uint32_t type, std::vector<uint16_t> values, std::vector<uint16_t> masks)
{
    sivo_adv_lkup_elem e = {};
    e.type = type;
    for (size_t j = 0; j < values.size(); j++) {
        e.h_raw[2 * j] = static_cast<uint8_t>(values[j] >> 8);
        e.h_raw[2 * j + 1] = static_cast<uint8_t>(values[j]);
    }
    for (size_t j = 0; j < masks.size(); j++) {
        e.m_raw[2 * j] = static_cast<uint8_t>(masks[j] >> 8);
        e.m_raw[2 * j + 1] = static_cast<uint8_t>(masks[j]);
    }
    return e;
}

sivo_adv_lkup_elem DstMac(uint16_t last) { return Lookup(SIVO_MAC_OFOS, {0x001B, 0x2140, last}, {0xFFFF, 0xFFFF, 0xFFFF}); }
// IPv4 source and destination address (header words 6-9).
sivo_adv_lkup_elem Ipv4Addrs()
{
    return Lookup(SIVO_IPV4_OFOS, {0, 0, 0, 0, 0, 0, 0x0A00, 0x0001, 0x0A00, 0x0002},
                  {0, 0, 0, 0, 0, 0, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF});
}

sivo_adv_rule_info ToVsi(uint16_t handle)
{
    sivo_adv_rule_info ri = {};
    ri.sw_act.filt_act = SIVO_FWD_TO_VSI;
    ri.sw_act.flag = SIVO_FLTR_RX;
    ri.sw_act.vsi_handle = handle;
    ri.rx = 1;
    ri.priority = 3;
    return ri;
}

class SivoAdvSwitch : public SivoSwitch {
protected:
    void SetUp() override
    {
        SivoSwitch::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        std::vector<uint8_t> pkg = SwitchPackage();
        ASSERT_EQ(KEP_SUCCESS, _KepSivoWriteDdpPackage(handle_, pkg.data(), static_cast<uint32_t>(pkg.size())));
        ASSERT_NE(nullptr, hw_->seg);
    }
    // The adapter's release keeps the package copy the download made.
    void TearDown() override
    {
        if (hw_ != nullptr) {
            sivo_free_pkg_copy(hw_);
        }
        SivoSwitch::TearDown();
    }

    SimFw100Recipes &Recipes() { return SimFw100Of(SivoSimDevice())->recipes; }
    std::vector<sivo_adv_rule_entry *> AdvEntries(uint16_t rid)
    {
        std::vector<sivo_adv_rule_entry *> found;
        sivo_list_head *head = &Recipe(rid)->filt_rules;
        for (sivo_list_head *l = head->next; l != head; l = l->next) {
            found.push_back(sivo_adv_rule_entry_of(l));
        }
        return found;
    }
    // The recipe IDs the firmware has handed out.
    std::vector<uint16_t> Claimed()
    {
        std::vector<uint16_t> ids;
        for (const auto &c : Recipes().claims) {
            ids.push_back(c.first);
        }
        return ids;
    }
    // Recipe records above the fixed ones that take part in matching.
    std::vector<uint16_t> Created()
    {
        std::vector<uint16_t> ids;
        for (uint16_t r = SIM_FW100_FIRST_FREE_RECIPE; r < SIVO_MAX_NUM_RECIPES; r++) {
            if (Recipe(r)->recp_created) {
                ids.push_back(r);
            }
        }
        return ids;
    }
    std::vector<uint8_t> Element(uint16_t rid, uint32_t i) const
    {
        const std::vector<uint8_t> &all = SimFw100Of(SivoSimDevice())->recipes.elements.at(rid);
        return std::vector<uint8_t>(all.begin() + 64 * i, all.begin() + 64 * (i + 1));
    }
    // The advanced rules booked and programmed agree: each booked rule is in
    // the firmware with its recipe, and every programmed rule of an
    // advanced recipe is booked.
    ::testing::AssertionResult AdvAgree()
    {
        size_t booked = 0;
        for (uint16_t r = SIM_FW100_FIRST_FREE_RECIPE; r < SIVO_MAX_NUM_RECIPES; r++) {
            for (sivo_adv_rule_entry *e : AdvEntries(r)) {
                booked++;
                auto rule = Fw().rules.find(e->rule_info.rule_id);
                if (rule == Fw().rules.end() || rule->second.recipe != r) {
                    return ::testing::AssertionFailure() << "rule " << e->rule_info.rule_id << " not programmed";
                }
            }
        }
        size_t programmed = 0;
        for (const auto &rule : Fw().rules) {
            programmed += rule.second.recipe >= SIM_FW100_FIRST_FREE_RECIPE ? 1 : 0;
        }
        if (booked != programmed) {
            return ::testing::AssertionFailure() << booked << " booked, " << programmed << " programmed";
        }
        return ::testing::AssertionSuccess();
    }
};

TEST_F(SivoAdvSwitch, LookupsBeyondOneRecipeGetAChainAssociatedWithTheirProfiles)
{
    const sivo_adv_lkup_elem lkups[] = {DstMac(0x0001), Ipv4Addrs()};
    sivo_adv_rule_info ri = ToVsi(kA);
    sivo_rule_query_data added = {};
    ASSERT_EQ(SIVO_SUCCESS, sivo_add_adv_rule(hw_, lkups, 2, &ri, &added)) << hw_->adminq.sq_last_status;

    // 3 + 4 words and the metadata word: two sub-recipes and a root.
    ASSERT_EQ((std::vector<uint16_t>{11, 12, 13}), Claimed());
    EXPECT_EQ(13, added.rid);
    const sivo_sw_recipe *root = Recipe(13);
    EXPECT_TRUE(root->is_root);
    EXPECT_TRUE(root->big_recp);
    EXPECT_EQ(3, root->n_grp_count);
    EXPECT_EQ(0x3800ull, root->r_bitmap);
    EXPECT_EQ(8, root->lkup_exts.n_val_words);
    ASSERT_EQ(1u, Recipes().elements.count(13));
    ASSERT_EQ(3u * 64, Recipes().elements.at(13).size());

    // Sub-recipes: their own bitmap and a valid result index each; the
    // root looks up those indexes under full masks.
    std::vector<uint8_t> chain;
    for (uint32_t i = 0; i < 2; i++) {
        SCOPED_TRACE(i);
        const std::vector<uint8_t> e = Element(13, i);
        EXPECT_EQ(11 + i, e[0]);
        EXPECT_EQ(1ull << (11 + i), KepGetLe64(e.data() + 4));
        EXPECT_EQ(0, e[16]);
        ASSERT_NE(0, e[32] & 0x80);
        chain.push_back(e[32] & 0x7F);
        EXPECT_EQ(3, e[37]);
    }
    // The chain indexes are free words of the profiles (words 26 on).
    EXPECT_EQ((std::vector<uint8_t>{26, 27}), chain);
    const std::vector<uint8_t> r = Element(13, 2);
    EXPECT_EQ(13, r[0]);
    EXPECT_EQ(0x80 | 13, r[16]);
    EXPECT_EQ(0x3800ull, KepGetLe64(r.data() + 4));
    EXPECT_EQ(chain[0], r[18]);
    EXPECT_EQ(chain[1], r[19]);
    EXPECT_EQ(0x80, r[20]);
    EXPECT_EQ(0xFFFF, KepGetLe16(r.data() + 24));
    EXPECT_EQ(0xFFFF, KepGetLe16(r.data() + 26));
    // The first sub-recipe looks up the destination MAC words (1-3) and
    // the first IPv4 address word.
    const std::vector<uint8_t> s0 = Element(13, 0);
    EXPECT_EQ((std::vector<uint8_t>{1, 2, 3, 14}), std::vector<uint8_t>(s0.begin() + 18, s0.begin() + 22));

    // Associated with profiles 1 and 2 (the IPv4 words), not 3.
    EXPECT_EQ(0x3800ull, Recipes().profiles[1]);
    EXPECT_EQ(0x3800ull, Recipes().profiles[2]);
    EXPECT_EQ(0u, Recipes().profiles.count(3));
    EXPECT_EQ(0x3800ull, sivo_prof_to_recipes[1]);

    // The rule: receive, on the root recipe, with the IPv4/TCP template.
    auto rule = Fw().rules.find(added.rule_id);
    ASSERT_NE(Fw().rules.end(), rule);
    EXPECT_EQ(13, rule->second.recipe);
    EXPECT_EQ(0, rule->second.type);
    ASSERT_EQ(56u, rule->second.header.size());
    EXPECT_EQ(0x01, rule->second.header[5]);
    EXPECT_EQ(0x0A, rule->second.header[14 + 12]);
    EXPECT_EQ(0x02, rule->second.header[14 + 19]);
    EXPECT_EQ(0x06, rule->second.header[14 + 9]) << "TCP in the IPv4 header";
    EXPECT_EQ(static_cast<uint32_t>(Hw(kA)), (rule->second.action >> 4) & 0x3FF);
    EXPECT_TRUE(AdvAgree());

    // Forgotten by the switch record, the recipe is read back from the
    // firmware and found again by its words.
    for (uint16_t id : {11, 12, 13}) {
        Recipe(id)->recp_created = 0;
        Recipe(id)->lkup_exts = {};
    }
    sivo_prot_lkup_ext ext = {};
    ASSERT_EQ(SIVO_SUCCESS, sivo_build_lkup_exts(lkups, 2, &ext));
    ASSERT_EQ(SIVO_SUCCESS, sivo_add_special_words(&ri, &ext, false));
    EXPECT_EQ(13, sivo_find_recipe(hw_, &ext));
    EXPECT_TRUE(Recipe(13)->big_recp);
    EXPECT_EQ(3, Recipe(13)->n_grp_count);
    EXPECT_EQ((1ull << chain[0]) | (1ull << chain[1]), Recipe(13)->res_idxs);
    EXPECT_EQ(0x3800ull, Recipe(13)->r_bitmap);
}

TEST_F(SivoAdvSwitch, EqualWordsReuseTheirRecipeAndItsIds)
{
    hw_->recipe_release = 1;
    const sivo_adv_lkup_elem first[] = {DstMac(0x0001)};
    const sivo_adv_lkup_elem second[] = {DstMac(0x0002)};
    sivo_adv_rule_info ri = ToVsi(kA);
    sivo_rule_query_data a = {}, b = {};
    ASSERT_EQ(SIVO_SUCCESS, sivo_add_adv_rule(hw_, first, 1, &ri, &a));
    const uint32_t adds = Recipes().adds;
    const uint64_t resourceCommands = Sent(0x0208);
    ri = ToVsi(kB);
    ASSERT_EQ(SIVO_SUCCESS, sivo_add_adv_rule(hw_, second, 1, &ri, &b));
    // One recipe of 3 words and the metadata word: no chain.
    EXPECT_EQ(11, a.rid);
    EXPECT_EQ(a.rid, b.rid);
    EXPECT_NE(a.rule_id, b.rule_id);
    EXPECT_EQ(adds, Recipes().adds) << "no second recipe programmed";
    EXPECT_EQ(resourceCommands + 1, Sent(0x0208)) << "the second search claims the recipe";
    EXPECT_EQ((std::vector<uint16_t>{11}), Claimed());
    const std::vector<uint8_t> e = Element(11, 0);
    EXPECT_EQ(0x80 | 11, e[16]);
    EXPECT_EQ(0, e[32]);
    // The MAC-only words are in all three profiles.
    for (uint32_t p : {1, 2, 3}) {
        SCOPED_TRACE(p);
        EXPECT_EQ(1ull << 11, Recipes().profiles[p]);
    }
    EXPECT_EQ(2u, AdvEntries(11).size());
    EXPECT_TRUE(AdvAgree());

    // Rules by ID: the first goes, then the second releases the group.
    const sivo_rule_query_data unknown = {11, 0x7FF, kA};
    EXPECT_EQ(SIVO_ERR_DOES_NOT_EXIST, sivo_remove_adv_rule_by_id(hw_, &unknown));
    ASSERT_EQ(SIVO_SUCCESS, sivo_remove_adv_rule_by_id(hw_, &a));
    ASSERT_EQ(SIVO_SUCCESS, sivo_remove_adv_rule_by_id(hw_, &b));
    EXPECT_TRUE(AdvEntries(11).empty());
    EXPECT_TRUE(Created().empty());
    EXPECT_TRUE(Claimed().empty());
    EXPECT_TRUE(Recipes().elements.empty());
    for (uint32_t p : {1, 2, 3}) {
        EXPECT_EQ(0u, Recipes().profiles[p]);
    }
    EXPECT_TRUE(AdvAgree());
    EXPECT_EQ(SIVO_ERR_PARAM, sivo_remove_adv_rule_by_id(hw_, &a)) << "recipe no longer created";
}

TEST_F(SivoAdvSwitch, TwoVsisShareARuleThroughAVsiList)
{
    hw_->recipe_release = 1;
    const sivo_adv_lkup_elem lkups[] = {DstMac(0x0009)};
    sivo_adv_rule_info ra = ToVsi(kA);
    sivo_adv_rule_info rb = ToVsi(kB);
    sivo_rule_query_data qa = {}, qb = {};
    ASSERT_EQ(SIVO_SUCCESS, sivo_add_adv_rule(hw_, lkups, 1, &ra, &qa));
    ASSERT_EQ(SIVO_SUCCESS, sivo_add_adv_rule(hw_, lkups, 1, &rb, &qb));
    EXPECT_EQ(qa.rule_id, qb.rule_id);
    EXPECT_EQ(kB, qb.vsi_handle);
    sivo_adv_rule_info again = ToVsi(kB);
    EXPECT_EQ(SIVO_ERR_ALREADY_EXISTS, sivo_add_adv_rule(hw_, lkups, 1, &again, nullptr));

    ASSERT_EQ(1u, AdvEntries(qa.rid).size());
    sivo_adv_rule_entry *e = AdvEntries(qa.rid)[0];
    EXPECT_EQ(2, e->vsi_count);
    EXPECT_EQ(SIVO_FWD_TO_VSI_LIST, e->rule_info.sw_act.filt_act);
    ASSERT_NE(nullptr, e->vsi_list_info);
    const uint16_t list = e->vsi_list_info->vsi_list_id;
    const auto &rule = Fw().rules.at(qa.rule_id);
    EXPECT_EQ(qa.rid, rule.recipe) << "the update keeps the rule's recipe";
    EXPECT_NE(0u, rule.action & 0x4000);
    EXPECT_EQ(list, (rule.action >> 4) & 0x3FF);
    EXPECT_EQ(HwNums({kA, kB}), FwList(SIVO_SW_LKUP_ADV, list));

    // A third VSI joins the list; then the VSIs leave one by one.
    sivo_adv_rule_info rc = ToVsi(kC);
    ASSERT_EQ(SIVO_SUCCESS, sivo_add_adv_rule(hw_, lkups, 1, &rc, nullptr));
    EXPECT_EQ(HwNums({kA, kB, kC}), FwList(SIVO_SW_LKUP_ADV, list));
    ASSERT_EQ(SIVO_SUCCESS, sivo_remove_adv_rules_of_vsi(hw_, kC));
    EXPECT_EQ(HwNums({kA, kB}), FwList(SIVO_SW_LKUP_ADV, list));
    ASSERT_EQ(SIVO_SUCCESS, sivo_remove_adv_rule(hw_, lkups, 1, &rb));
    // One VSI left: forward to it, the list gone.
    EXPECT_EQ(1, e->vsi_count);
    EXPECT_EQ(nullptr, e->vsi_list_info);
    EXPECT_EQ(SIVO_FWD_TO_VSI, e->rule_info.sw_act.filt_act);
    EXPECT_EQ(kA, e->rule_info.sw_act.vsi_handle);
    EXPECT_EQ(0u, Fw().rules.at(qa.rule_id).action & 0x4000);
    EXPECT_EQ(static_cast<uint32_t>(Hw(kA)), (Fw().rules.at(qa.rule_id).action >> 4) & 0x3FF);
    EXPECT_EQ(0u, ListResources());
    EXPECT_EQ(0u, MapCount());

    ASSERT_EQ(SIVO_SUCCESS, sivo_remove_adv_rule(hw_, lkups, 1, &ra));
    EXPECT_TRUE(Fw().rules.empty());
    EXPECT_TRUE(Claimed().empty()) << "the group is released with its last rule";
    EXPECT_TRUE(Recipes().elements.empty());
    EXPECT_TRUE(Created().empty());
    // Removing it again: its recipe is gone.
    EXPECT_EQ(SIVO_ERR_PARAM, sivo_remove_adv_rule(hw_, lkups, 1, &ra));
}

TEST_F(SivoAdvSwitch, ReplayAfterAPfResetAddsTheAdvancedRulesAgain)
{
    const sivo_adv_lkup_elem mac[] = {DstMac(0x0011)};
    const sivo_adv_lkup_elem chained[] = {DstMac(0x0012), Ipv4Addrs()};
    sivo_adv_rule_info ra = ToVsi(kA), rb = ToVsi(kB), rc = ToVsi(kC);
    ASSERT_EQ(SIVO_SUCCESS, sivo_add_adv_rule(hw_, mac, 1, &ra, nullptr));
    ASSERT_EQ(SIVO_SUCCESS, sivo_add_adv_rule(hw_, mac, 1, &rb, nullptr));
    ASSERT_EQ(SIVO_SUCCESS, sivo_add_adv_rule(hw_, chained, 2, &rc, nullptr));
    auto snapshot = [&] {
        std::multiset<std::tuple<uint16_t, std::vector<uint8_t>, uint32_t>> rules;
        for (const auto &r : Fw().rules) {
            const bool list = (r.second.action & 0x4000) != 0;
            rules.insert({r.second.recipe, r.second.header, list ? 0x4000 : r.second.action});
        }
        return rules;
    };
    const auto before = snapshot();
    ASSERT_EQ(2u, before.size());
    const uint32_t adds = Recipes().adds;

    ASSERT_EQ(SIVO_SUCCESS, sivo_reset(hw_, SIVO_RESET_PFR));
    ASSERT_TRUE(Fw().rules.empty());
    ASSERT_NO_FATAL_FAILURE(ReplayEachVsi());
    EXPECT_EQ(before, snapshot());
    EXPECT_EQ(adds, Recipes().adds) << "the recipes outlive the reset";
    sivo_free_all_replay_rules(hw_);
    EXPECT_TRUE(AdvAgree());
    // The shared rule is on a list of both VSIs again.
    bool shared = false;
    for (uint16_t r = 11; r < SIVO_MAX_NUM_RECIPES; r++) {
        for (sivo_adv_rule_entry *e : AdvEntries(r)) {
            if (e->vsi_list_info != nullptr) {
                shared = true;
                EXPECT_EQ(HwNums({kA, kB}), FwList(SIVO_SW_LKUP_ADV, e->vsi_list_info->vsi_list_id));
            }
        }
    }
    EXPECT_TRUE(shared);

    // Replaying every rule at once rebuilds the same table.
    ASSERT_EQ(SIVO_SUCCESS, sivo_reset(hw_, SIVO_RESET_PFR));
    ASSERT_EQ(SIVO_SUCCESS, sivo_replay_all_rules(hw_));
    EXPECT_EQ(before, snapshot());
    EXPECT_TRUE(AdvAgree());
}

TEST_F(SivoAdvSwitch, TheActionAndSourceAreProgrammedAsAsked)
{
    const struct {
        const char *name;
        uint32_t filt_act;
        uint16_t target;
        uint8_t group;
        bool tx;
        uint8_t act_valid;
        uint32_t act_bits;
        uint32_t action; // without the VSI target of a forward-to-VSI rule
    } kCases[] = {
        {"to a queue", SIVO_FWD_TO_Q, 5, 0, false, 0, 0, 0xC | 5 << 4 | 0x1},
        {"to a queue group", SIVO_FWD_TO_QGRP, 8, 4, false, 0, 0, 0xC | 2 << 15 | 8 << 4 | 0x1},
        {"drop", SIVO_DROP_PACKET, 0, 0, false, 0, 0, 0xC | 0x60000},
        {"to a VSI with loopback only", SIVO_FWD_TO_VSI, 0, 0, false, 1, 0x7, 0x4 | 0x20000},
        {"transmit to a VSI", SIVO_FWD_TO_VSI, 0, 0, true, 0, 0, 0xC | 0x20000},
    };
    uint16_t mac = 0x0100;
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.name);
        const sivo_adv_lkup_elem lkups[] = {DstMac(mac++)};
        sivo_adv_rule_info ri = ToVsi(kB);
        ri.sw_act.filt_act = c.filt_act;
        ri.sw_act.fwd_target = c.target;
        ri.sw_act.queue_group_size = c.group;
        ri.act_valid = c.act_valid;
        ri.act_bits = c.act_bits;
        if (c.tx) {
            ri.rx = 0;
            ri.sw_act.flag = SIVO_FLTR_TX;
        }
        sivo_rule_query_data q = {};
        ASSERT_EQ(SIVO_SUCCESS, sivo_add_adv_rule(hw_, lkups, 1, &ri, &q));
        const SimFw100SwitchRule &rule = Fw().rules.at(q.rule_id);
        const uint32_t vsi = c.filt_act == SIVO_FWD_TO_VSI ? static_cast<uint32_t>(Hw(kB)) << 4 : 0;
        EXPECT_EQ(c.action | vsi, rule.action);
        EXPECT_EQ(c.tx ? 1 : 0, rule.type);
        EXPECT_EQ(c.tx ? Hw(kB) : hw_->port_info[0].lport, rule.source);
    }
    EXPECT_TRUE(AdvAgree());
}

// In double VLAN mode a rule's outer TPID is matched by a metadata word and
// written into the template's VLAN header.
TEST_F(SivoAdvSwitch, AnOuterTpidGoesIntoTheVlanHeader)
{
    hw_->double_vlan_mode = 1;
    const sivo_adv_lkup_elem lkups[] = {Lookup(SIVO_VLAN_OFOS, {0, 0x0064}, {0, 0x0FFF})};
    sivo_adv_rule_info ri = ToVsi(kA);
    ri.outer_tpid = 0x88A8;
    sivo_rule_query_data q = {};
    ASSERT_EQ(SIVO_SUCCESS, sivo_add_adv_rule(hw_, lkups, 1, &ri, &q));
    const std::vector<uint8_t> &header = Fw().rules.at(q.rule_id).header;
    ASSERT_EQ(60u, header.size()) << "VLAN, IPv4 and TCP";
    EXPECT_EQ(0x88, header[12]);
    EXPECT_EQ(0xA8, header[13]);
    EXPECT_EQ(0x00, header[14]);
    EXPECT_EQ(0x64, header[15]);
    // The VLAN word and two metadata words (direction, outer VLAN).
    const sivo_sw_recipe *recp = Recipe(q.rid);
    ASSERT_EQ(3, recp->lkup_exts.n_val_words);
    EXPECT_EQ(0xD000, recp->lkup_exts.field_mask[2]);
    // Without double VLAN mode the TPID is not matched: another recipe.
    hw_->double_vlan_mode = 0;
    sivo_adv_rule_info plain = ToVsi(kA);
    plain.outer_tpid = 0x88A8;
    sivo_rule_query_data p = {};
    ASSERT_EQ(SIVO_SUCCESS, sivo_add_adv_rule(hw_, lkups, 1, &plain, &p));
    EXPECT_NE(q.rid, p.rid);
    EXPECT_EQ(0x81, Fw().rules.at(p.rule_id).header[12]);
    EXPECT_TRUE(AdvAgree());
}

// Failures: the status, and nothing left half-added in the firmware or the
// bookkeeping.
TEST_F(SivoAdvSwitch, FailuresLeaveNothingBehind)
{
    const std::vector<uint16_t> full(20, 0xFFFF);
    const sivo_adv_lkup_elem ipv6_all = Lookup(SIVO_IPV6_OFOS, full, full);
    const sivo_adv_lkup_elem src_mac = Lookup(SIVO_MAC_OFOS, {0, 0, 0, 1, 2, 3}, {0, 0, 0, 0xFFFF, 0xFFFF, 0xFFFF});
    const sivo_adv_lkup_elem ipv4_all = Lookup(SIVO_IPV4_OFOS, {}, std::vector<uint16_t>(10, 0xFFFF));
    const sivo_adv_lkup_elem sctp = Lookup(SIVO_SCTP_IL, {80}, {0xFFFF});
    const sivo_adv_lkup_elem bad_type = Lookup(25, {1}, {0xFFFF});
    const sivo_adv_lkup_elem unmasked = Lookup(SIVO_TCP_IL, {80}, {0});
    const sivo_adv_lkup_elem nvgre = Lookup(SIVO_NVGRE, {1, 2, 3, 4}, {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF});
    const struct {
        const char *name;
        std::vector<sivo_adv_lkup_elem> lkups;
        uint32_t filt_act;
        uint32_t tun_type;
        sivo_status status;
    } kCases[] = {
        {"no lookups", {}, SIVO_FWD_TO_VSI, 0, SIVO_ERR_PARAM},
        {"no masked word", {unmasked}, SIVO_FWD_TO_VSI, 0, SIVO_ERR_PARAM},
        {"21 masked words", {ipv6_all, DstMac(1)}, SIVO_FWD_TO_VSI, 0, SIVO_ERR_MAX_LIMIT},
        {"forward to a list", {DstMac(1)}, SIVO_FWD_TO_VSI_LIST, 0, SIVO_ERR_CFG},
        {"type outside the table", {bad_type}, SIVO_FWD_TO_VSI, 0, SIVO_ERR_CFG},
        {"no profile holds the words", {sctp}, SIVO_FWD_TO_VSI, 0, SIVO_ERR_CFG},
        {"five groups", {DstMac(1), src_mac, ipv4_all}, SIVO_FWD_TO_VSI, 0, SIVO_ERR_MAX_LIMIT},
        {"no free result index for a chain", {nvgre}, SIVO_FWD_TO_VSI, SIVO_SW_TUN_NVGRE, SIVO_ERR_MAX_LIMIT},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.name);
        sivo_adv_rule_info ri = ToVsi(kA);
        ri.sw_act.filt_act = c.filt_act;
        ri.tun_type = c.tun_type;
        EXPECT_EQ(c.status, sivo_add_adv_rule(hw_, c.lkups.data(), static_cast<uint16_t>(c.lkups.size()), &ri, nullptr));
        EXPECT_TRUE(Claimed().empty());
        EXPECT_TRUE(Created().empty());
        EXPECT_TRUE(Fw().rules.empty());
    }
    // A UDP-tunnel rule without an open tunnel port fails after its recipe
    // was obtained (on the tunnel profile): the recipe stays, no rule.
    const sivo_adv_lkup_elem inner[] = {Lookup(SIVO_MAC_IL, {0, 0, 7}, {0xFFFF, 0xFFFF, 0xFFFF})};
    sivo_adv_rule_info tunnel = ToVsi(kA);
    tunnel.tun_type = SIVO_SW_TUN_VXLAN_GPE;
    EXPECT_EQ(SIVO_ERR_CFG, sivo_add_adv_rule(hw_, inner, 1, &tunnel, nullptr));
    EXPECT_EQ((std::vector<uint16_t>{11, 12, 13}), Claimed());
    EXPECT_EQ(1ull << 11 | 1ull << 12 | 1ull << 13, Recipes().profiles[4]);
    EXPECT_TRUE(Fw().rules.empty());

    // Removing what was never added: no recipe (-1), or no entry (0).
    const sivo_adv_lkup_elem mac[] = {DstMac(0x0021)};
    sivo_adv_rule_info ri = ToVsi(kA);
    EXPECT_EQ(SIVO_ERR_PARAM, sivo_remove_adv_rule(hw_, mac, 1, &ri));
    ASSERT_EQ(SIVO_SUCCESS, sivo_add_adv_rule(hw_, mac, 1, &ri, nullptr));
    const sivo_adv_lkup_elem other[] = {DstMac(0x0022)};
    EXPECT_EQ(SIVO_SUCCESS, sivo_remove_adv_rule(hw_, other, 1, &ri));
    EXPECT_EQ(1u, Fw().rules.size());
    EXPECT_TRUE(AdvAgree());
}

class SivoAdvSwitchSmallSpace : public SivoAdvSwitch {
protected:
    std::string ExtraAdapterKeys() const override { return "\n[faults]\nport0.recipe_space = 2\n"; }
};

TEST_F(SivoAdvSwitchSmallSpace, RecipeIdsRunningOutGiveBackWhatTheBuildTook)
{
    // A chain needs three IDs, the firmware has two.
    const sivo_adv_lkup_elem lkups[] = {DstMac(0x0031), Ipv4Addrs()};
    sivo_adv_rule_info ri = ToVsi(kA);
    EXPECT_EQ(SIVO_ERR_AQ_ERROR, sivo_add_adv_rule(hw_, lkups, 2, &ri, nullptr));
    EXPECT_TRUE(Claimed().empty());
    EXPECT_TRUE(Recipes().elements.empty());
    EXPECT_TRUE(Created().empty());
    EXPECT_TRUE(Fw().rules.empty());
    // A single recipe still fits.
    const sivo_adv_lkup_elem mac[] = {DstMac(0x0032)};
    ASSERT_EQ(SIVO_SUCCESS, sivo_add_adv_rule(hw_, mac, 1, &ri, nullptr));
    EXPECT_EQ((std::vector<uint16_t>{11}), Claimed());
    EXPECT_TRUE(AdvAgree());
}

// Without a package there are no profiles to build a recipe on.
TEST_F(SivoSwitch, AnAdvancedRuleNeedsAPackage)
{
    const sivo_adv_lkup_elem lkups[] = {DstMac(0x0041)};
    sivo_adv_rule_info ri = ToVsi(kA);
    EXPECT_EQ(SIVO_ERR_PARAM, sivo_add_adv_rule(hw_, lkups, 1, &ri, nullptr));
    EXPECT_TRUE(Fw().rules.empty());
    EXPECT_TRUE(SimFw100Of(SivoSimDevice())->recipes.claims.empty());
}

TEST(SivoAdvTemplates, TheLookupsPickTheirTemplate)
{
    const sivo_adv_lkup_elem udp = Lookup(SIVO_UDP_ILOS, {0, 53}, {0, 0xFFFF});
    const sivo_adv_lkup_elem ipv6_type = Lookup(SIVO_ETYPE_OL, {0x86DD}, {0xFFFF});
    const sivo_adv_lkup_elem ipv6_type_part = Lookup(SIVO_ETYPE_OL, {0x86DD}, {0xFF00});
    const sivo_adv_lkup_elem pppoe6 = Lookup(SIVO_PPPOE, {0, 0, 0, 0x0057}, {0, 0, 0, 0xFFFF});
    const sivo_adv_lkup_elem vlan = Lookup(SIVO_VLAN_OFOS, {5}, {0x0FFF});
    const sivo_adv_lkup_elem inner6 = Lookup(SIVO_IPV6_IL, {1}, {0xFFFF});
    const sivo_adv_lkup_elem tcp = Lookup(SIVO_TCP_IL, {0, 80}, {0, 0xFFFF});
    const struct {
        const char *name;
        std::vector<sivo_adv_lkup_elem> lkups;
        uint32_t tun_type;
        uint16_t len;
    } kCases[] = {
        {"outer MAC: IPv4/TCP", {DstMac(1)}, SIVO_NON_TUN, 56},
        {"with UDP", {DstMac(1), udp}, SIVO_NON_TUN, 44},
        {"IPv6 by Ethernet type", {ipv6_type}, SIVO_NON_TUN, 76},
        {"Ethernet type under a partial mask", {ipv6_type_part}, SIVO_NON_TUN, 56},
        {"PPPoE with IPv6", {pppoe6}, SIVO_NON_TUN, 88},
        {"PPPoE with IPv6 and UDP", {pppoe6, udp}, SIVO_NON_TUN, 76},
        {"VLAN and UDP", {vlan, udp}, SIVO_NON_TUN, 48},
        {"UDP tunnel with TCP and inner IPv6", {tcp, inner6}, SIVO_SW_TUN_VXLAN, 124},
        {"NVGRE with inner IPv6", {inner6}, SIVO_SW_TUN_NVGRE, 104},
        {"GTP-U without lookups", {}, SIVO_SW_TUN_GTP, 104},
        {"GTP-U without payload", {}, SIVO_SW_TUN_GTP_NO_PAY, 84},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.name);
        const uint8_t *pkt = nullptr;
        uint16_t len = 0;
        const sivo_prot_offset *offsets = nullptr;
        sivo_pick_dummy_packet(c.lkups.data(), static_cast<uint16_t>(c.lkups.size()), c.tun_type, &pkt, &len, &offsets);
        EXPECT_EQ(c.len, len);
        ASSERT_NE(nullptr, offsets);
    }
}

TEST(SivoAdvTemplates, ValuesAreWrittenUnderTheirMasks)
{
    // VLAN ID 0x123 under 0x0FFF keeps the priority bits of the template
    // (zero); the UDP destination port replaces the template's.
    const sivo_adv_lkup_elem lkups[] = {Lookup(SIVO_VLAN_OFOS, {0, 0xF123}, {0, 0x0FFF}),
                                        Lookup(SIVO_UDP_ILOS, {0, 4000}, {0, 0xFFFF})};
    const uint8_t *pkt = nullptr;
    uint16_t len = 0;
    const sivo_prot_offset *offsets = nullptr;
    sivo_pick_dummy_packet(lkups, 2, SIVO_NON_TUN, &pkt, &len, &offsets);
    ASSERT_EQ(48, len);
    std::vector<uint8_t> rule(16 + len, 0xEE);
    ASSERT_EQ(SIVO_SUCCESS, sivo_fill_dummy_packet(lkups, 2, rule.data(), pkt, len, offsets));
    EXPECT_EQ(len, KepGetLe16(rule.data() + 14));
    const uint8_t *h = rule.data() + 16;
    EXPECT_EQ(0x81, h[12]) << "the template's TPID stays";
    EXPECT_EQ(0x01, h[14]);
    EXPECT_EQ(0x23, h[15]);
    EXPECT_EQ(0x08, h[16]);
    EXPECT_EQ(17, h[18 + 9]);
    EXPECT_EQ(4000 >> 8, h[38 + 2]);
    EXPECT_EQ(4000 & 0xFF, h[38 + 3]);
    // A lookup the template does not carry.
    const sivo_adv_lkup_elem gtp[] = {Lookup(SIVO_GTP, {1}, {0xFFFF})};
    EXPECT_EQ(SIVO_ERR_PARAM, sivo_fill_dummy_packet(gtp, 1, rule.data(), pkt, len, offsets));
}

} // namespace
