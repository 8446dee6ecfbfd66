// Transmit bandwidth of the 100-gigabit shared code against the simulated
// firmware: rate conversion, rate-limit profiles shared by reference,
// shared-limit placement, aggregators, and the replay of saved limits after
// the firmware's tree was rebuilt.
#include "sivo_lan_txq.h"
#include "sivo_sched_fixture.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace {

// The leak checker's count of unreachable blocks (0 in builds without it).
int SivoLeakCheck()
{
#if defined(__SANITIZE_ADDRESS__)
    return __lsan_do_recoverable_leak_check();
#else
    return 0;
#endif
}

class SivoBw : public SivoSchedPort {
protected:
    void SetUp() override
    {
        SivoSchedPort::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        AddVsi(kVsi, 0x21);
        const uint16_t maxqs[SIVO_MAX_TRAFFIC_CLASS] = {4};
        ASSERT_EQ(SIVO_SUCCESS, sivo_cfg_vsi_lan(pi_, kVsi, 0x01, maxqs));
    }
    uint32_t Enable(uint16_t q)
    {
        std::vector<uint8_t> group(SIVO_TXQ_GRP_HDR_SIZE + SIVO_TXQ_ENTRY_SIZE);
        group[SIVO_TXQ_GRP_NUM_TXQS] = 1;
        KepPutLe16(group.data() + SIVO_TXQ_GRP_HDR_SIZE, static_cast<uint16_t>(200 + q));
        EXPECT_EQ(SIVO_SUCCESS, sivo_enable_vsi_txq(pi_, kVsi, 0, q, 1, group.data(),
                                                    static_cast<uint16_t>(group.size()), nullptr));
        return KepGetLe32(group.data() + SIVO_TXQ_GRP_HDR_SIZE + SIVO_TXQ_ENTRY_Q_TEID);
    }
    // Profiles of a layer's list and their references.
    std::vector<sivo_rl_profile *> Profiles(uint8_t layer)
    {
        std::vector<sivo_rl_profile *> out;
        sivo_list_head *head = &hw_->rl_profiles[layer];
        for (sivo_list_head *p = head->next; p != head; p = p->next) {
            out.push_back(sivo_list_entry_of<sivo_rl_profile>(p, offsetof(sivo_rl_profile, list_entry)));
        }
        return out;
    }
    // The firmware's profile that an element's field names: its 12 bytes, or empty.
    std::vector<uint8_t> FwProfile(uint32_t teid, uint32_t id_offset)
    {
        const SimFw100SchedElem *elem = FwElem(teid);
        if (elem == nullptr) {
            return {};
        }
        const uint16_t id = KepGetLe16(elem->data + id_offset);
        for (const auto &entry : SivoFwSched().profiles) {
            if ((entry.first & 0xFFFF) == id) {
                return std::vector<uint8_t>(entry.second.data, entry.second.data + SIM_FW100_RL_PROFILE_SIZE);
            }
        }
        return {};
    }
    static constexpr uint16_t kVsi = 2;
};

TEST_F(SivoBw, RatesBecomeProfileFields)
{
    EXPECT_EQ(SIVO_PSM_CLK_367MHZ_IN_HZ, hw_->psm_clock_hz);
    const struct {
        uint32_t rate;
        bool ok;
        uint16_t multiply, wake_up, encode;
    } cases[] = {
        {499, false, 0, 0, 0},
        {500, true, 179, 0x96FA, 15},
        {10000, true, 223, 0x8126, 11},
        {100000000, true, 1088, 0x000F, 0},
        {100000001, false, 0, 0, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.rate);
        uint8_t profile[SIVO_RL_PROF_ELEM_SIZE] = {};
        ASSERT_EQ(c.ok, sivo_sched_bw_to_rl_profile(hw_, c.rate, profile));
        if (!c.ok) {
            continue;
        }
        EXPECT_EQ(c.multiply, KepGetLe16(profile + SIVO_RL_PROF_MULTIPLY));
        EXPECT_EQ(c.wake_up, KepGetLe16(profile + SIVO_RL_PROF_WAKE_UP));
        EXPECT_EQ(c.encode, KepGetLe16(profile + SIVO_RL_PROF_ENCODE));
    }
    // A rate no profile can carry leaves the queue as it was.
    const uint32_t teid = Enable(0);
    const std::vector<uint8_t> before(FwElem(teid)->data, FwElem(teid)->data + SIVO_SCHED_ELEM_SIZE);
    EXPECT_EQ(SIVO_ERR_PARAM, sivo_cfg_q_bw_lmt(pi_, kVsi, 0, 0, SIVO_MAX_BW, 499));
    EXPECT_EQ(before, std::vector<uint8_t>(FwElem(teid)->data, FwElem(teid)->data + SIVO_SCHED_ELEM_SIZE));
    EXPECT_TRUE(SivoFwSched().profiles.empty());
}

TEST_F(SivoBw, ProfilesAreSharedByReferenceAndDeletedWhenUnused)
{
    const uint32_t q0 = Enable(0);
    const uint32_t q1 = Enable(1);
    ASSERT_EQ(SIVO_SUCCESS, sivo_cfg_q_bw_lmt(pi_, kVsi, 0, 0, SIVO_MAX_BW, 10000));
    ASSERT_EQ(SIVO_SUCCESS, sivo_cfg_q_bw_lmt(pi_, kVsi, 0, 1, SIVO_MAX_BW, 10000));
    ASSERT_EQ(1u, Profiles(8).size());
    sivo_rl_profile *rl = Profiles(8)[0];
    EXPECT_EQ(2u, rl->prof_id_ref);
    EXPECT_EQ(9u, rl->profile[SIVO_RL_PROF_LEVEL]);
    EXPECT_EQ(SIVO_MAX_BW - 1, rl->profile[SIVO_RL_PROF_FLAGS]);
    EXPECT_EQ(hw_->rl_burst_size, KepGetLe16(rl->profile + SIVO_RL_PROF_MAX_BURST));
    ASSERT_EQ(1u, SivoFwSched().profiles.size());
    const uint16_t id = KepGetLe16(rl->profile + SIVO_RL_PROF_ID);
    for (uint32_t teid : {q0, q1}) {
        SCOPED_TRACE(teid);
        EXPECT_NE(0, FwElem(teid)->data[SIVO_SCHED_ELEM_VALID] & SIVO_AQC_ELEM_VALID_EIR);
        EXPECT_EQ(id, KepGetLe16(FwElem(teid)->data + SIVO_SCHED_ELEM_EIR_ID));
    }
    sivo_lan_q_ctx *ctx0 = sivo_find_lan_q_ctx(hw_, kVsi, 0, 0);
    EXPECT_EQ(1u << SIVO_BW_TYPE_EIR, ctx0->bw_t_info.bw_t_bitmap);
    EXPECT_EQ(10000u, ctx0->bw_t_info.eir_bw);

    // One back to the default: the profile stays with one reference.
    ASSERT_EQ(SIVO_SUCCESS, sivo_cfg_q_bw_dflt_lmt(pi_, kVsi, 0, 0, SIVO_MAX_BW));
    ASSERT_EQ(1u, Profiles(8).size());
    EXPECT_EQ(1u, Profiles(8)[0]->prof_id_ref);
    EXPECT_EQ(0u, KepGetLe16(FwElem(q0)->data + SIVO_SCHED_ELEM_EIR_ID));
    EXPECT_EQ(0u, ctx0->bw_t_info.bw_t_bitmap);
    EXPECT_EQ(1u, SivoFwSched().profiles.size());
    // The other too: the profile goes from the firmware and the list.
    ASSERT_EQ(SIVO_SUCCESS, sivo_cfg_q_bw_dflt_lmt(pi_, kVsi, 0, 1, SIVO_MAX_BW));
    EXPECT_TRUE(Profiles(8).empty());
    EXPECT_TRUE(SivoFwSched().profiles.empty());
    EXPECT_TRUE(sivo_sched_check_subtree(hw_, pi_->sched_root));
    // A queue handle without a queue and an unknown VSI are refused.
    EXPECT_EQ(SIVO_ERR_PARAM, sivo_cfg_q_bw_lmt(pi_, kVsi, 0, 3, SIVO_MAX_BW, 10000));
    EXPECT_EQ(SIVO_ERR_PARAM, sivo_cfg_q_bw_lmt(pi_, 7, 0, 0, SIVO_MAX_BW, 10000));
}

TEST_F(SivoBw, SharedLimitOfAQueueSitsOnItsParentsLayer)
{
    const uint32_t q0 = Enable(0);
    // The leaf layer offers no shared profiles; the queue-group layer does and the queue is its only child.
    ASSERT_EQ(SIVO_SUCCESS, sivo_cfg_q_bw_lmt(pi_, kVsi, 0, 0, SIVO_SHARED_BW, 20000));
    ASSERT_EQ(1u, Profiles(7).size());
    EXPECT_EQ(8u, Profiles(7)[0]->profile[SIVO_RL_PROF_LEVEL]);
    EXPECT_EQ(SIVO_SHARED_BW - 1, Profiles(7)[0]->profile[SIVO_RL_PROF_FLAGS]);
    EXPECT_NE(0, FwElem(q0)->data[SIVO_SCHED_ELEM_VALID] & SIVO_AQC_ELEM_VALID_SHARED);
    EXPECT_EQ(KepGetLe16(Profiles(7)[0]->profile + SIVO_RL_PROF_ID),
              KepGetLe16(FwElem(q0)->data + SIVO_SCHED_ELEM_SRL_ID));
    // With a sibling the placement is refused and the sibling gets nothing.
    const uint32_t q1 = Enable(1);
    EXPECT_EQ(SIVO_ERR_CFG, sivo_cfg_q_bw_lmt(pi_, kVsi, 0, 1, SIVO_SHARED_BW, 30000));
    EXPECT_EQ(0, FwElem(q1)->data[SIVO_SCHED_ELEM_VALID] & SIVO_AQC_ELEM_VALID_SHARED);
    EXPECT_EQ(1u, SivoFwSched().profiles.size());
    // The VSI's shared limit sits on the VSI layer itself; minimum and maximum are saved too.
    ASSERT_EQ(SIVO_SUCCESS, sivo_cfg_vsi_bw_shared_lmt(pi_, kVsi, 4000, 8000, 6000));
    sivo_vsi_ctx *vsi = sivo_get_vsi_ctx(hw_, kVsi);
    EXPECT_EQ((1u << SIVO_BW_TYPE_CIR) | (1u << SIVO_BW_TYPE_EIR) | (1u << SIVO_BW_TYPE_SHARED),
              vsi->bw_t_info[0].bw_t_bitmap);
    EXPECT_EQ(3u, Profiles(5).size());
    ASSERT_EQ(SIVO_SUCCESS, sivo_cfg_vsi_bw_no_shared_lmt(pi_, kVsi));
    EXPECT_TRUE(Profiles(5).empty());
}

TEST_F(SivoBw, LimitsAreReplayedAfterTheFirmwareRebuiltItsTree)
{
    const uint32_t q0 = Enable(0);
    ASSERT_EQ(SIVO_SUCCESS, sivo_cfg_root_bw_lmt(pi_, 80000, SIVO_MAX_BW));
    ASSERT_EQ(SIVO_SUCCESS, sivo_cfg_tc_node_bw_lmt(pi_, 0, SIVO_MAX_BW, 30000));
    ASSERT_EQ(SIVO_SUCCESS, sivo_cfg_q_bw_lmt(pi_, kVsi, 0, 0, SIVO_MAX_BW, 10000));
    const uint32_t root = sivo_sched_node_teid(pi_->sched_root);
    const uint32_t tc = sivo_sched_node_teid(TcNode());
    const struct {
        const char *name;
        uint32_t teid;
    } nodes[] = {{"root", root}, {"class", tc}, {"queue", q0}};
    std::vector<std::vector<uint8_t>> before;
    for (const auto &n : nodes) {
        before.push_back(FwProfile(n.teid, SIVO_SCHED_ELEM_EIR_ID));
        ASSERT_EQ(SIVO_RL_PROF_ELEM_SIZE, before.back().size()) << n.name;
    }

    // The firmware starts again from its default topology (an EMP reset).
    SivoFwSched() = SimFw100Sched();
    sivo_sched_clear_port(pi_);
    ASSERT_EQ(SIVO_SUCCESS, sivo_sched_init_port(pi_));
    EXPECT_TRUE(SivoFwSched().profiles.empty());
    // The VSI, its queue and the saved limits come back.
    const uint16_t maxqs[SIVO_MAX_TRAFFIC_CLASS] = {4};
    ASSERT_EQ(SIVO_SUCCESS, sivo_cfg_vsi_lan(pi_, kVsi, 0x01, maxqs));
    const uint32_t q0_again = Enable(0);
    ASSERT_EQ(SIVO_SUCCESS, sivo_sched_replay_root_node_bw(pi_));
    ASSERT_EQ(SIVO_SUCCESS, sivo_sched_replay_tc_node_bw(pi_));
    const uint32_t after[] = {sivo_sched_node_teid(pi_->sched_root), sivo_sched_node_teid(TcNode()), q0_again};
    for (uint32_t i = 0; i < 3; i++) {
        SCOPED_TRACE(nodes[i].name);
        EXPECT_NE(0, FwElem(after[i])->data[SIVO_SCHED_ELEM_VALID] & SIVO_AQC_ELEM_VALID_EIR);
        std::vector<uint8_t> profile = FwProfile(after[i], SIVO_SCHED_ELEM_EIR_ID);
        ASSERT_EQ(before[i].size(), profile.size());
        // The same level, type and rate fields (the firmware gives a new ID).
        EXPECT_EQ(before[i][SIVO_RL_PROF_LEVEL], profile[SIVO_RL_PROF_LEVEL]);
        EXPECT_EQ(before[i][SIVO_RL_PROF_FLAGS], profile[SIVO_RL_PROF_FLAGS]);
        EXPECT_TRUE(std::equal(before[i].begin() + SIVO_RL_PROF_MAX_BURST, before[i].end(),
                               profile.begin() + SIVO_RL_PROF_MAX_BURST));
    }
    EXPECT_EQ(3u, SivoFwSched().profiles.size());
    // The class node's element goes whole, its minimum section included.
    EXPECT_EQ(FwElem(after[1])->data[SIVO_SCHED_ELEM_VALID], TcNode()->element[SIVO_SCHED_ELEM_VALID]);
    EXPECT_TRUE(sivo_sched_check_subtree(hw_, pi_->sched_root));
}

TEST_F(SivoBw, AClassNodesMinimumBandwidthReachesTheFirmware)
{
    ASSERT_EQ(SIVO_SUCCESS, sivo_cfg_tc_node_bw_lmt(pi_, 0, SIVO_MIN_BW, 20000));
    const uint32_t tc = sivo_sched_node_teid(TcNode());
    EXPECT_NE(0, FwElem(tc)->data[SIVO_SCHED_ELEM_VALID] & SIVO_AQC_ELEM_VALID_CIR);
    EXPECT_EQ(KepGetLe16(TcNode()->element + SIVO_SCHED_ELEM_CIR_ID),
              KepGetLe16(FwElem(tc)->data + SIVO_SCHED_ELEM_CIR_ID));
    ASSERT_EQ(SIVO_RL_PROF_ELEM_SIZE, FwProfile(tc, SIVO_SCHED_ELEM_CIR_ID).size());
    EXPECT_TRUE(sivo_sched_check_subtree(hw_, pi_->sched_root));
    // A maximum set afterwards leaves the node and the firmware in step.
    ASSERT_EQ(SIVO_SUCCESS, sivo_cfg_tc_node_bw_lmt(pi_, 0, SIVO_MAX_BW, 40000));
    EXPECT_TRUE(sivo_sched_check_subtree(hw_, pi_->sched_root));
}

TEST_F(SivoBw, SetUpAgainOverALiveTreeForgetsTheOldMirror)
{
    // After a firmware reset the port is set up again without a clean-up:
    // the old nodes and profile records go without a command and without a leak.
    Enable(0);
    ASSERT_EQ(SIVO_SUCCESS, sivo_cfg_root_bw_lmt(pi_, 80000, SIVO_MAX_BW));
    ASSERT_EQ(1u, Profiles(0).size());
    SivoFwSched() = SimFw100Sched();
    const uint64_t deletes = SivoFwCount(SIVO_AQC_OPC_DELETE_SCHED_ELEMS);
    const uint64_t removes = SivoFwCount(SIVO_AQC_OPC_REMOVE_RL_PROFILES);
    ASSERT_EQ(SIVO_SUCCESS, sivo_sched_init_port(pi_));
    EXPECT_EQ(2u, SivoCountNodes(pi_->sched_root));
    EXPECT_TRUE(Profiles(0).empty());
    // Only the firmware's own default nodes were deleted.
    EXPECT_EQ(deletes + 7, SivoFwCount(SIVO_AQC_OPC_DELETE_SCHED_ELEMS));
    EXPECT_EQ(removes, SivoFwCount(SIVO_AQC_OPC_REMOVE_RL_PROFILES));
    for (uint8_t layer = 2; layer < 9; layer++) {
        SCOPED_TRACE(static_cast<int>(layer));
        EXPECT_EQ(nullptr, pi_->sib_head[0][layer]);
    }
    EXPECT_TRUE(sivo_sched_check_subtree(hw_, pi_->sched_root));
}

TEST_F(SivoBw, SavedPriorityReplaysIntoTheGenericByte)
{
    sivo_sched_node *vsi_node = sivo_get_vsi_ctx(hw_, kVsi)->vsi_node[0];
    uint8_t elem[SIVO_SCHED_ELEM_SIZE];
    std::memcpy(elem, vsi_node->element, sizeof(elem));
    elem[SIVO_SCHED_ELEM_GENERIC] = 0xF1;
    ASSERT_EQ(SIVO_SUCCESS, sivo_sched_update_elem(hw_, vsi_node, elem));
    sivo_bw_info saved = {};
    sivo_sched_save_prio(&saved, 5);
    ASSERT_EQ(SIVO_SUCCESS, sivo_sched_replay_node_bw(pi_, vsi_node, &saved));
    EXPECT_EQ(0xFBu, FwElem(sivo_sched_node_teid(vsi_node))->data[SIVO_SCHED_ELEM_GENERIC]);
    EXPECT_EQ(0xFBu, vsi_node->element[SIVO_SCHED_ELEM_GENERIC]);
    // Weights go into both sections.
    ASSERT_EQ(SIVO_SUCCESS, sivo_sched_set_node_weight(pi_, vsi_node, 9));
    EXPECT_EQ(9u, KepGetLe16(FwElem(sivo_sched_node_teid(vsi_node))->data + SIVO_SCHED_ELEM_CIR_WEIGHT));
    EXPECT_EQ(9u, KepGetLe16(FwElem(sivo_sched_node_teid(vsi_node))->data + SIVO_SCHED_ELEM_EIR_WEIGHT));
    EXPECT_EQ(SIVO_ERR_PARAM, sivo_sched_cfg_node_bw_alloc(hw_, vsi_node, SIVO_SHARED_BW, 3));
}

TEST_F(SivoBw, ReleasingTheAdapterFreesItsAggregators)
{
    ASSERT_EQ(SIVO_SUCCESS, sivo_cfg_agg(pi_, 5, SIVO_AGG_TYPE_AGG, 0x01));
    ASSERT_EQ(SIVO_SUCCESS, sivo_move_vsi_to_agg(pi_, 5, kVsi, 0x01));
    ASSERT_FALSE(sivo_list_unset_or_empty(&hw_->aggregators));
    for (uint16_t handle : vsis_) {
        sivo_remove_vsi_ctx(hw_, handle);
    }
    vsis_.clear();
    EXPECT_EQ(0u, KepReleaseAdapter(handle_));
    handle_ = nullptr;
    hw_ = nullptr;
    // Nothing the aggregator and its VSI record took is left unreachable.
    EXPECT_EQ(0, SivoLeakCheck());
}

TEST_F(SivoBw, AggregatorTakesAVsiAndGivesItBackWhenRemoved)
{
    constexpr uint32_t kAgg = 5;
    ASSERT_EQ(SIVO_SUCCESS, sivo_cfg_agg(pi_, kAgg, SIVO_AGG_TYPE_AGG, 0x01));
    sivo_sched_node *agg_node = sivo_sched_get_agg_node(pi_, TcNode(), kAgg);
    ASSERT_NE(nullptr, agg_node);
    EXPECT_EQ(3u, agg_node->layer);
    ASSERT_NE(nullptr, FwElem(sivo_sched_node_teid(agg_node)));
    sivo_sched_node *vsi_node = sivo_get_vsi_ctx(hw_, kVsi)->vsi_node[0];
    sivo_sched_node *dflt_agg = sivo_sched_get_agg_node(pi_, TcNode(), SIVO_DFLT_AGG_ID);
    ASSERT_NE(nullptr, dflt_agg);
    EXPECT_TRUE(sivo_sched_find_node_in_subtree(hw_, dflt_agg, vsi_node));

    ASSERT_EQ(SIVO_SUCCESS, sivo_move_vsi_to_agg(pi_, kAgg, kVsi, 0x01));
    EXPECT_TRUE(sivo_sched_find_node_in_subtree(hw_, agg_node, vsi_node));
    // The firmware's VSI element now hangs below the aggregator's element too.
    const uint32_t fw_parent = KepGetLe32(FwElem(sivo_sched_node_teid(vsi_node))->data);
    EXPECT_EQ(sivo_sched_node_teid(agg_node), KepGetLe32(FwElem(fw_parent)->data));
    sivo_sched_agg *agg = sivo_get_agg_info(hw_, kAgg);
    ASSERT_NE(nullptr, agg);
    EXPECT_EQ(0x01u, agg->tc_bitmap);
    EXPECT_EQ(0x01u, agg->replay_tc_bitmap);
    EXPECT_TRUE(sivo_sched_check_subtree(hw_, pi_->sched_root));

    // An aggregator limit is saved in the aggregator.
    ASSERT_EQ(SIVO_SUCCESS, sivo_cfg_agg_bw_lmt_per_tc(pi_, kAgg, 0, SIVO_MAX_BW, 50000));
    EXPECT_EQ(1u << SIVO_BW_TYPE_EIR, agg->bw_t_info[0].bw_t_bitmap);
    EXPECT_EQ(SIVO_ERR_PARAM, sivo_cfg_agg_bw_lmt_per_tc(pi_, 9, 0, SIVO_MAX_BW, 50000));

    // Removing the aggregator moves the VSI back under aggregator 0 first.
    const uint32_t agg_teid = sivo_sched_node_teid(agg_node);
    ASSERT_EQ(SIVO_SUCCESS, sivo_rm_agg_cfg(pi_, kAgg));
    EXPECT_EQ(nullptr, sivo_get_agg_info(hw_, kAgg));
    EXPECT_EQ(nullptr, sivo_sched_get_agg_node(pi_, TcNode(), kAgg));
    EXPECT_EQ(nullptr, FwElem(agg_teid));
    EXPECT_TRUE(sivo_sched_find_node_in_subtree(hw_, dflt_agg, vsi_node));
    EXPECT_EQ(SIVO_ERR_DOES_NOT_EXIST, sivo_rm_agg_cfg(pi_, kAgg));
    EXPECT_TRUE(sivo_sched_check_subtree(hw_, pi_->sched_root));
}

} // namespace
