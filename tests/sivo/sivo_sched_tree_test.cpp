// The 100-gigabit transmit scheduler tree against the simulated firmware:
// the default tree built at bring-up, topologies the firmware may report,
// nodes added under a parent and spilled over to its siblings, VSI branches
// sized for their queues and removed, moves, and the multi-port extras.
#include "sivo_sched_fixture.h"

namespace {

TEST_F(SivoSchedPort, DefaultTreeKeepsRootAndClassAndDeletesTheRest)
{
    // The firmware reports 9 layers; each parent holds 8 children except the leaves.
    EXPECT_EQ(9u, hw_->sched_layers);
    EXPECT_EQ(2u, hw_->sw_entry_layer);
    for (uint32_t layer = 0; layer < 8; layer++) {
        SCOPED_TRACE(layer);
        EXPECT_EQ(8u, hw_->max_children[layer]);
    }
    EXPECT_EQ(0u, hw_->max_children[8]);
    EXPECT_EQ(SIVO_SCHED_PORT_STATE_READY, pi_->sched_state);
    EXPECT_NE(0, pi_->port_flags & SIVO_PORT_FLAG_HAS_TC_NODES);
    // The mirror and the firmware both hold the root and the class node.
    EXPECT_EQ(2u, SivoCountNodes(pi_->sched_root));
    EXPECT_EQ(2u, SivoFwSched().elems.size());
    ASSERT_EQ(1u, pi_->sched_root->child_count);
    EXPECT_EQ(SIVO_AQC_ELEM_TYPE_TC, sivo_sched_node_type(pi_->sched_root->children[0]));
    EXPECT_EQ(pi_->sched_root->children[0], TcNode(0));
    EXPECT_EQ(nullptr, TcNode(1));
    // The default leaf and the six nodes from the entry point down went, deepest first.
    EXPECT_EQ(7u, SivoFwCount(SIVO_AQC_OPC_DELETE_SCHED_ELEMS));
    // The last non-leaf element of the branch is the layer-7 element.
    const uint32_t first_teid = sivo_sched_node_teid(pi_->sched_root);
    EXPECT_EQ(first_teid + 7, pi_->last_node_teid);
    EXPECT_TRUE(sivo_sched_check_subtree(hw_, pi_->sched_root));
}

// Firmware topologies built into the simulated firmware before the port is set up.
class SivoSchedTopology : public SivoSchedPort {
protected:
    bool BuildTree() const override { return false; }
    // A chain of elements of the given types from the root down.
    void FwChain(const std::vector<uint8_t> &types)
    {
        SimFw100Sched &sched = SivoFwSched();
        sched = SimFw100Sched();
        sched.built = true;
        sched.rootTeid = 0x40;
        sched.nextTeid = 0x40 + static_cast<uint32_t>(types.size());
        for (uint32_t i = 0; i < types.size(); i++) {
            SimFw100SchedElem &elem = sched.elems[0x40 + i];
            KepPutLe32(elem.data, i == 0 ? 0 : 0x40 + i - 1);
            KepPutLe32(elem.data + 4, 0x40 + i);
            elem.data[8] = types[i];
            elem.layer = i;
            if (i + 1 < types.size()) {
                elem.children.push_back(0x40 + i + 1);
            }
        }
        ASSERT_EQ(SIVO_SUCCESS, sivo_sched_query_res_alloc(hw_));
    }
};

TEST_F(SivoSchedTopology, TopologiesTheFirmwareReports)
{
    const struct {
        const char *name;
        std::vector<uint8_t> types;
        sivo_status status;
        uint32_t last_node_teid;
        uint32_t nodes;      // left in the mirror
        bool has_tc_nodes;
    } cases[] = {
        // Root, class, entry point, two generic elements and a leaf.
        {"six elements", {1, 2, 4, 3, 3, 5}, SIVO_SUCCESS, 0x44, 2, true},
        // Two elements, the second a leaf: the leaf rule needs more than two.
        {"root and leaf", {1, 5}, SIVO_SUCCESS, 0x41, 1, false},
        // Without class elements, with the entry point right below the root.
        {"no class", {1, 4, 3, 5}, SIVO_SUCCESS, 0x42, 1, false},
        {"no elements", {}, SIVO_ERR_PARAM, 0, 0, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        pi_->port_flags = 0;
        hw_->sw_entry_layer = 0;
        FwChain(c.types);
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_EQ(c.status, sivo_sched_init_port(pi_));
        EXPECT_EQ(c.nodes, SivoCountNodes(pi_->sched_root));
        if (c.status != SIVO_SUCCESS) {
            EXPECT_EQ(nullptr, pi_->sched_root);
            continue;
        }
        EXPECT_EQ(c.last_node_teid, pi_->last_node_teid);
        EXPECT_EQ(c.has_tc_nodes, (pi_->port_flags & SIVO_PORT_FLAG_HAS_TC_NODES) != 0);
        // Without class elements class 0 is the root itself and the others are none.
        if (!c.has_tc_nodes) {
            EXPECT_EQ(pi_->sched_root, TcNode(0));
            EXPECT_EQ(nullptr, TcNode(3));
        }
        sivo_sched_clear_port(pi_);
        EXPECT_EQ(nullptr, pi_->sched_root);
    }
}

TEST_F(SivoSchedTopology, WithoutTransmitInitializationNoTreeIsBuilt)
{
    hw_->full_init = 0;
    EXPECT_EQ(SIVO_SUCCESS, sivo_sched_init_port(pi_));
    EXPECT_EQ(nullptr, pi_->sched_root);
    EXPECT_EQ(0u, SivoFwCount(SIVO_AQC_OPC_GET_DFLT_TOPO));
    EXPECT_EQ(SIVO_ERR_PARAM, sivo_sched_init_port(nullptr));
}

TEST_F(SivoSchedPort, NodesSpillOverToTheParentsSiblings)
{
    sivo_sched_node *tc = TcNode();
    uint32_t first = 0;
    uint16_t added = 0;
    ASSERT_EQ(SIVO_SUCCESS, sivo_sched_add_nodes_to_layer(pi_, tc, tc, 2, 2, &first, &added));
    ASSERT_EQ(2u, added);
    sivo_sched_node *a = pi_->sib_head[0][2];
    ASSERT_NE(nullptr, a);
    sivo_sched_node *b = a->next_sibling;
    ASSERT_NE(nullptr, b);
    EXPECT_EQ(first, sivo_sched_node_teid(a));
    ASSERT_EQ(SIVO_SUCCESS, sivo_sched_add_nodes_to_layer(pi_, tc, a, 3, 4, &first, &added));
    const uint32_t before = static_cast<uint32_t>(SivoFwSched().elems.size());

    // 10 nodes under a parent with room for 4 whose sibling has room for 8: 4 + 6.
    ASSERT_EQ(SIVO_SUCCESS, sivo_sched_add_nodes_to_layer(pi_, tc, a, 3, 10, &first, &added));
    EXPECT_EQ(10u, added);
    EXPECT_EQ(8u, a->child_count);
    EXPECT_EQ(6u, b->child_count);
    EXPECT_EQ(sivo_sched_node_teid(a->children[4]), first);
    EXPECT_EQ(before + 10, SivoFwSched().elems.size());
    // The layer's sibling chain holds all 14 in the order they were added.
    uint32_t chain = 0;
    for (sivo_sched_node *n = pi_->sib_head[0][3]; n != nullptr; n = n->next_sibling) {
        chain++;
    }
    EXPECT_EQ(14u, chain);

    // Overfilling the class node itself is a configuration error: nothing is sent.
    const uint64_t adds = SivoFwCount(SIVO_AQC_OPC_ADD_SCHED_ELEMS);
    EXPECT_EQ(SIVO_ERR_CFG, sivo_sched_add_nodes_to_layer(pi_, tc, tc, 2, 7, &first, &added));
    EXPECT_EQ(adds, SivoFwCount(SIVO_AQC_OPC_ADD_SCHED_ELEMS));
    EXPECT_EQ(2u, tc->child_count);
    // Below the entry layer nothing is added.
    EXPECT_EQ(SIVO_ERR_PARAM, sivo_sched_add_nodes_to_layer(pi_, tc, pi_->sched_root, 1, 1, &first, &added));
    // Freeing a chain's head makes its successor the head.
    sivo_sched_node *second = a->children[1];
    sivo_sched_free_node(pi_, a->children[0]);
    EXPECT_EQ(second, pi_->sib_head[0][3]);
    EXPECT_TRUE(sivo_sched_check_subtree(hw_, pi_->sched_root));
}

TEST_F(SivoSchedPort, VsiBranchIsSizedForItsQueuesAndRemoved)
{
    AddVsi(3, 7);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(SIVO_SUCCESS, sivo_sched_cfg_vsi(pi_, 3, 0, 1, SIVO_SCHED_NODE_OWNER_LAN, true));
    sivo_vsi_ctx *vsi = sivo_get_vsi_ctx(hw_, 3);
    sivo_sched_node *vsi_node = vsi->vsi_node[0];
    ASSERT_NE(nullptr, vsi_node);
    EXPECT_EQ(5u, vsi_node->layer);
    EXPECT_EQ(3u, vsi_node->vsi_handle);
    EXPECT_EQ(vsi_node, sivo_sched_get_vsi_node(pi_, TcNode(), 3));
    EXPECT_EQ(1u, vsi->max_lanq[0]);
    ASSERT_NE(nullptr, vsi->lan_q_ctx[0]);
    // One node on each layer from the entry layer down to the queue-group layer.
    const struct {
        uint8_t layer;
        uint32_t after_one, after_twenty;
    } layers[] = {{2, 1, 1}, {3, 1, 1}, {4, 1, 1}, {5, 1, 1}, {6, 1, 2}, {7, 1, 4}};
    for (const auto &l : layers) {
        SCOPED_TRACE(static_cast<int>(l.layer));
        EXPECT_EQ(l.after_one, SivoCountLayer(pi_->sched_root, l.layer));
        EXPECT_EQ(l.after_one, SivoFwCountLayer(l.layer));
    }
    // No queues changes nothing; 20 adds what 20 need by themselves on each queue layer.
    ASSERT_EQ(SIVO_SUCCESS, sivo_sched_cfg_vsi(pi_, 3, 0, 0, SIVO_SCHED_NODE_OWNER_LAN, true));
    EXPECT_EQ(8u, SivoCountNodes(pi_->sched_root));
    ASSERT_EQ(SIVO_SUCCESS, sivo_sched_cfg_vsi(pi_, 3, 0, 20, SIVO_SCHED_NODE_OWNER_LAN, true));
    EXPECT_EQ(20u, vsi->num_lan_q_entries[0]);
    for (const auto &l : layers) {
        SCOPED_TRACE(static_cast<int>(l.layer));
        EXPECT_EQ(l.after_twenty, SivoCountLayer(pi_->sched_root, l.layer));
        EXPECT_EQ(l.after_twenty, SivoFwCountLayer(l.layer));
    }
    // A queue parent is a queue-group node of the VSI; an empty one is taken first.
    sivo_sched_node *qparent = sivo_sched_get_free_qparent(pi_, 3, 0, SIVO_SCHED_NODE_OWNER_LAN);
    ASSERT_NE(nullptr, qparent);
    EXPECT_EQ(7u, qparent->layer);
    EXPECT_TRUE(sivo_sched_find_node_in_subtree(hw_, vsi_node, qparent));

    // Disabling suspends the VSI's element, enabling resumes it.
    ASSERT_EQ(SIVO_SUCCESS, sivo_sched_cfg_vsi(pi_, 3, 0, 20, SIVO_SCHED_NODE_OWNER_LAN, false));
    EXPECT_EQ(0u, vsi_node->in_use);
    EXPECT_TRUE(FwElem(sivo_sched_node_teid(vsi_node))->suspended);
    ASSERT_EQ(SIVO_SUCCESS, sivo_sched_cfg_vsi(pi_, 3, 0, 20, SIVO_SCHED_NODE_OWNER_LAN, true));
    EXPECT_EQ(1u, vsi_node->in_use);
    EXPECT_FALSE(FwElem(sivo_sched_node_teid(vsi_node))->suspended);
    EXPECT_TRUE(sivo_sched_check_subtree(hw_, pi_->sched_root));

    // Removing the VSI frees its branch below the VSI layer and its VSI node.
    ASSERT_EQ(SIVO_SUCCESS, sivo_sched_remove_vsi(pi_, 3));
    EXPECT_EQ(nullptr, vsi->vsi_node[0]);
    EXPECT_EQ(0u, vsi->max_lanq[0]);
    EXPECT_EQ(0u, SivoCountLayer(pi_->sched_root, 5));
    EXPECT_EQ(0u, SivoFwCountLayer(5));
    EXPECT_EQ(0u, SivoFwCountLayer(7));
    EXPECT_EQ(SIVO_ERR_PARAM, sivo_sched_remove_vsi(pi_, 4));
    EXPECT_EQ(SIVO_ERR_PARAM, sivo_sched_cfg_vsi(pi_, 4, 0, 1, SIVO_SCHED_NODE_OWNER_LAN, true));
    EXPECT_EQ(SIVO_ERR_PARAM, sivo_sched_cfg_vsi(pi_, 3, 1, 1, SIVO_SCHED_NODE_OWNER_LAN, true));
}

TEST_F(SivoSchedPort, MovesKeepMirrorAndFirmwareTogether)
{
    sivo_sched_node *tc = TcNode();
    uint32_t first = 0;
    uint16_t added = 0;
    ASSERT_EQ(SIVO_SUCCESS, sivo_sched_add_nodes_to_layer(pi_, tc, tc, 2, 2, &first, &added));
    sivo_sched_node *a = pi_->sib_head[0][2];
    sivo_sched_node *b = a->next_sibling;
    ASSERT_EQ(SIVO_SUCCESS, sivo_sched_add_nodes_to_layer(pi_, tc, a, 3, 8, &first, &added));
    const uint32_t moved[] = {sivo_sched_node_teid(a->children[0]), sivo_sched_node_teid(a->children[1])};
    ASSERT_EQ(SIVO_SUCCESS, sivo_sched_move_nodes(pi_, b, 2, moved));
    EXPECT_EQ(6u, a->child_count);
    EXPECT_EQ(2u, b->child_count);
    for (uint32_t teid : moved) {
        SCOPED_TRACE(teid);
        EXPECT_EQ(sivo_sched_node_teid(b), KepGetLe32(FwElem(teid)->data));
        EXPECT_EQ(b, sivo_sched_find_node(pi_->sched_root, teid)->parent);
    }
    EXPECT_TRUE(sivo_sched_check_subtree(hw_, pi_->sched_root));
    // A move that would overfill the new parent is refused before anything is sent.
    const uint64_t moves = SivoFwCount(SIVO_AQC_OPC_MOVE_SCHED_ELEMS);
    std::vector<uint32_t> all;
    for (uint16_t i = 0; i < a->child_count; i++) {
        all.push_back(sivo_sched_node_teid(a->children[i]));
    }
    all.push_back(moved[0]);
    EXPECT_EQ(SIVO_ERR_AQ_FULL, sivo_sched_move_nodes(pi_, b, static_cast<uint16_t>(all.size()), all.data()));
    EXPECT_EQ(moves, SivoFwCount(SIVO_AQC_OPC_MOVE_SCHED_ELEMS));
    EXPECT_EQ(SIVO_ERR_PARAM, sivo_sched_move_nodes(pi_, b, 0, moved));
    const uint32_t unknown = 0xDEAD;
    EXPECT_EQ(SIVO_ERR_PARAM, sivo_sched_move_nodes(pi_, b, 1, &unknown));
}

TEST_F(SivoSchedPort, ClassNodesAndCgdsOfMultiPortDevices)
{
    pi_->lport = 1;
    ASSERT_EQ(SIVO_SUCCESS, sivo_sched_add_tc_nodes(pi_));
    ASSERT_EQ(4u, pi_->sched_root->child_count);
    for (uint8_t i = 1; i < 4; i++) {
        SCOPED_TRACE(static_cast<int>(i));
        sivo_sched_node *node = pi_->sched_root->children[i];
        EXPECT_EQ(i, node->tc);
        EXPECT_EQ(SIVO_AQC_ELEM_TYPE_TC, sivo_sched_node_type(node));
        EXPECT_EQ(nullptr, node->next_sibling);
    }
    ASSERT_EQ(SIVO_SUCCESS, sivo_sched_cfg_root_cgd(pi_));
    for (uint8_t i = 0; i < 4; i++) {
        SCOPED_TRACE(static_cast<int>(i));
        sivo_sched_node *node = pi_->sched_root->children[i];
        EXPECT_EQ(i + 4, node->cgd);
        EXPECT_EQ(i + 4, FwElem(sivo_sched_node_teid(node))->cgd);
    }
    ASSERT_EQ(SIVO_SUCCESS, sivo_sched_remove_tc_nodes(pi_));
    EXPECT_EQ(1u, pi_->sched_root->child_count);
    EXPECT_EQ(2u, SivoFwSched().elems.size());
    EXPECT_TRUE(sivo_sched_check_subtree(hw_, pi_->sched_root));
}

TEST_F(SivoSchedPort, RefusedAddLeavesMirrorAsItWas)
{
    // The firmware refuses a parent it does not know: nothing is added in
    // the mirror and the status is a configuration error.
    sivo_sched_node *tc = TcNode();
    const uint32_t teid = sivo_sched_node_teid(tc);
    KepPutLe32(tc->element + SIVO_SCHED_ELEM_NODE_TEID, 0x12345);
    uint16_t added = 0;
    uint32_t first = 0;
    EXPECT_EQ(SIVO_ERR_CFG, sivo_sched_add_elems(pi_, tc, tc, 2, 1, &added, &first, nullptr));
    KepPutLe32(tc->element + SIVO_SCHED_ELEM_NODE_TEID, teid);
    EXPECT_EQ(0u, tc->child_count);
    EXPECT_EQ(0u, added);
    EXPECT_EQ(SIVO_AQ_RC_ENOENT, hw_->adminq.sq_last_status);
    EXPECT_EQ(2u, SivoFwSched().elems.size());
}

} // namespace
