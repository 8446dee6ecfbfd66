// Building a port's tree: the default topology the firmware reports, with
// its default leaf and non-class nodes removed, and new generic elements
// added under a parent or spilled over to the parent's siblings.
#include "kepbytes.h"
#include "sivo_debug.h"
#include "sivo_osdep.h"
#include "sivo_sched.h"
#include "sivo_sched_bw.h"

namespace {
// Builds and extends the in-memory mirror of a port's firmware scheduler tree. The port set-up
// discards an old mirror, reads the default topology, adds its nodes layer by layer and then
// removes the default nodes that software replaces with its own. Later growth goes from
// sivo_sched_add_whole_layer through the layer add, which spreads nodes over siblings, down to
// sivo_sched_add_elems, which sends the command. New elements enter the mirror only after the
// firmware accepted them, because the firmware assigns the TEIDs by which nodes are found.
constexpr uint32_t kMaxBranchElems = 9;

uint8_t *sivo_branch_elem(uint8_t *branch, uint32_t j)
{
    // Elements follow the group header without gaps, so element 0 starts right behind the header
    // and element 2 two element sizes later. The index is not checked here.
    return branch + SIVO_SCHED_GROUP_HDR_SIZE + SIVO_SCHED_ELEM_SIZE * j;
}

// Fills one generic element with the defaults this code adds elements with.
void sivo_fill_generic_elem(uint8_t *elem, uint32_t parent_teid, uint8_t type)
{
    // The element's own TEID is not set: the firmware returns it in the same buffer, where
    // sivo_sched_add_elems reads it.
    KepPutLe32(elem + SIVO_SCHED_ELEM_PARENT_TEID, parent_teid);
    elem[SIVO_SCHED_ELEM_TYPE] = type;
    elem[SIVO_SCHED_ELEM_VALID] = SIVO_SCHED_DFLT_VALID_SECTIONS;
    elem[SIVO_SCHED_ELEM_GENERIC] = 0;
    KepPutLe16(elem + SIVO_SCHED_ELEM_CIR_ID, 0);
    KepPutLe16(elem + SIVO_SCHED_ELEM_CIR_WEIGHT, SIVO_SCHED_DFLT_BW_WT);
    KepPutLe16(elem + SIVO_SCHED_ELEM_EIR_ID, 0);
    KepPutLe16(elem + SIVO_SCHED_ELEM_EIR_WEIGHT, SIVO_SCHED_DFLT_BW_WT);
}

// Frees the port's whole tree.
void sivo_sched_drop_tree(sivo_port_info *pi)
{
    sivo_sched_free_node(pi, pi->sched_root);
    // sivo_sched_forget_port tests this pointer at the next set-up, so it must not go on pointing
    // at freed nodes.
    pi->sched_root = nullptr;
}

// Forgets a mirror whose firmware tree is gone (the firmware rebuilt it at
// a reset): its nodes and the rate-limit profile records are freed without
// a command, so that a set-up over a live mirror loses no memory.
void sivo_sched_forget_subtree(sivo_hw *hw, sivo_sched_node *node)
{
    // Children go first, because the array that leads to them belongs to this node and is freed
    // right after.
    for (uint16_t i = 0; i < node->child_count; i++) {
        sivo_sched_forget_subtree(hw, node->children[i]);
    }
    sivo_free(hw, node->children);
    sivo_free(hw, node);
}

void sivo_sched_forget_port(sivo_port_info *pi)
{
    sivo_hw *hw = pi->hw;
    if (pi->sched_root != nullptr) {
        sivo_sched_forget_subtree(hw, pi->sched_root);
        pi->sched_root = nullptr;
    }
    // The per-class sibling lists run through the nodes just freed, so all their heads have to be
    // cleared as well.
    for (auto &heads : pi->sib_head) {
        for (sivo_sched_node *&head : heads) {
            head = nullptr;
        }
    }
    for (sivo_list_head &head : hw->rl_profiles) {
        // Before the first set-up the heads are still unset; a null next pointer means there is no
        // list to walk.
        if (head.next == nullptr) {
            continue;
        }
        for (sivo_list_head *p = head.next, *next = p->next; p != &head; p = next, next = p->next) {
            sivo_list_del(p);
            sivo_free(hw, sivo_list_entry_of<sivo_rl_profile>(p, offsetof(sivo_rl_profile, list_entry)));
        }
    }
}

// Steps 7 and 8 of the port set-up: the default leaf, then the default
// nodes below the software entry layer.
void sivo_sched_rm_dflt_nodes(sivo_port_info *pi)
{
    sivo_hw *hw = pi->hw;
    sivo_sched_node *node = pi->sched_root;
    // Follows the first children down to the bottom, where the default topology has its leaf.
    while (node != nullptr && node->child_count != 0) {
        node = node->children[0];
    }
    if (node != nullptr && node != pi->sched_root && sivo_sched_node_type(node) == SIVO_AQC_ELEM_TYPE_LEAF) {
        // The leaf is removed from the firmware first and leaves the mirror only if that worked,
        // so the two stay in step.
        if (sivo_sched_remove_elems(hw, node->parent, sivo_sched_node_teid(node)) == SIVO_SUCCESS) {
            sivo_sched_free_node(pi, node);
        }
    }
    node = pi->sched_root;
    while (node != nullptr) {
        const uint8_t type = sivo_sched_node_type(node);
        // Finds the first node on that path at or below the entry layer that is neither the port
        // root nor a traffic class. With entry layer 1, a class node on layer 1 is passed over and
        // the generic node on layer 2 is freed. The walk must stop there, since the node's
        // children are gone with it.
        if (node->layer >= hw->sw_entry_layer && type != SIVO_AQC_ELEM_TYPE_ROOT_PORT &&
            type != SIVO_AQC_ELEM_TYPE_TC) {
            sivo_sched_free_node(pi, node);
            break;
        }
        node = node->child_count != 0 ? node->children[0] : nullptr;
    }
}
} // namespace

sivo_status sivo_sched_init_port(sivo_port_info *pi)
{
    if (pi == nullptr) {
        return SIVO_ERR_PARAM;
    }
    sivo_hw *hw = pi->hw;
    // Without full initialisation there is no tree to build, and the port state is left unchanged.
    if (!hw->full_init) {
        return SIVO_SUCCESS;
    }
    // A set-up after a firmware reset finds the mirror of the tree the reset took.
    sivo_sched_forget_port(pi);
    auto *buf = static_cast<uint8_t *>(sivo_malloc(hw, SIVO_SCHED_TOPO_BUF_SIZE));
    if (buf == nullptr) {
        return SIVO_ERR_NO_MEMORY;
    }
    uint8_t num_branches = 0;
    sivo_status status = sivo_aq_get_dflt_topo(hw, pi->lport, buf, SIVO_SCHED_TOPO_BUF_SIZE, &num_branches, nullptr);
    const uint16_t num_elems = KepGetLe16(buf + SIVO_SCHED_GROUP_NUM_ELEMS);
    // Both counts index into the buffer below, so they are checked before any element is read.
    // Only the first branch's element count is checked here.
    if (status == SIVO_SUCCESS && (num_branches < 1 || num_branches > SIVO_SCHED_MAX_BRANCHES)) {
        sivo_debug_print(hw, SIVO_DBG_SCHED, "num_branches unexpected %d\n", num_branches);
        status = SIVO_ERR_PARAM;
    } else if (status == SIVO_SUCCESS && (num_elems < 1 || num_elems > kMaxBranchElems)) {
        sivo_debug_print(hw, SIVO_DBG_SCHED, "num_elems unexpected %d\n", num_elems);
        status = SIVO_ERR_PARAM;
    }
    if (status == SIVO_SUCCESS) {
        const uint32_t last = num_elems - 1u;
        const bool leaf_last = sivo_branch_elem(buf, last)[SIVO_SCHED_ELEM_TYPE] == SIVO_AQC_ELEM_TYPE_LEAF;
        // Picks the lowest element that is not a leaf. With 9 elements ending in a leaf, last is 8
        // and idx is 7; with 5 elements and no leaf, idx is 4. With 2 elements or fewer the last
        // one is taken even if it is a leaf.
        const uint32_t idx = num_elems > 2 && leaf_last ? last - 1 : last;
        pi->last_node_teid = KepGetLe32(sivo_branch_elem(buf, idx) + SIVO_SCHED_ELEM_NODE_TEID);
        // The root must exist before the loop, because the other nodes are attached below it.
        status = sivo_sched_add_root(pi, sivo_branch_elem(buf, 0));
    }
    for (uint32_t i = 0; status == SIVO_SUCCESS && i < num_branches; i++) {
        uint8_t *branch = buf + SIVO_SCHED_BRANCH_SIZE * i;
        uint16_t count = KepGetLe16(branch + SIVO_SCHED_GROUP_NUM_ELEMS);
        // A later branch cannot hold more elements than a branch has room for.
        if (count > kMaxBranchElems) {
            count = kMaxBranchElems;
        }
        // Starts at 1 because element 0 is the root, added once from the first branch. The index
        // within a branch doubles as the layer of the node.
        for (uint32_t j = 1; status == SIVO_SUCCESS && j < count; j++) {
            // The type is read from the first branch whatever branch is being added, so that
            // branch alone decides the entry layer and the class flag.
            const uint8_t first_type = sivo_branch_elem(buf, j)[SIVO_SCHED_ELEM_TYPE];
            if (first_type == SIVO_AQC_ELEM_TYPE_ENTRY_POINT) {
                hw->sw_entry_layer = static_cast<uint8_t>(j);
            } else if (first_type == SIVO_AQC_ELEM_TYPE_TC) {
                pi->port_flags |= SIVO_PORT_FLAG_HAS_TC_NODES;
            }
            status = sivo_sched_add_node(pi, static_cast<uint8_t>(j), sivo_branch_elem(branch, j), nullptr);
        }
    }
    if (status != SIVO_SUCCESS) {
        // A half-built tree is dropped as a whole, so a failed set-up leaves no root behind.
        sivo_sched_drop_tree(pi);
        sivo_free(hw, buf);
        return status;
    }
    // The default nodes can go only now, as the search for them walks the finished tree.
    sivo_sched_rm_dflt_nodes(pi);
    pi->sched_state = SIVO_SCHED_PORT_STATE_READY;
    sivo_init_lock(&pi->sched_lock);
    // Gives the profile lists valid empty heads; the old records were already freed in
    // sivo_sched_forget_port.
    for (sivo_list_head &head : hw->rl_profiles) {
        sivo_list_init_head(&head);
    }
    sivo_free(hw, buf);
    return SIVO_SUCCESS;
}

sivo_status sivo_sched_add_elems(sivo_port_info *pi, sivo_sched_node *tc_node, sivo_sched_node *parent,
                                 uint8_t layer, uint16_t num_nodes, uint16_t *num_nodes_added,
                                 uint32_t *first_node_teid, sivo_sched_node **prealloc_nodes)
{
    sivo_hw *hw = pi->hw;
    // One group header plus one element per node, all under the same parent, which is why the
    // command below counts a single group.
    const uint32_t size = SIVO_SCHED_GROUP_HDR_SIZE + SIVO_SCHED_ELEM_SIZE * num_nodes;
    auto *buf = static_cast<uint8_t *>(sivo_malloc(hw, size));
    if (buf == nullptr) {
        return SIVO_ERR_NO_MEMORY;
    }
    const uint32_t parent_teid = sivo_sched_node_teid(parent);
    KepPutLe32(buf + SIVO_SCHED_GROUP_PARENT_TEID, parent_teid);
    KepPutLe16(buf + SIVO_SCHED_GROUP_NUM_ELEMS, num_nodes);
    for (uint16_t i = 0; i < num_nodes; i++) {
        sivo_fill_generic_elem(sivo_branch_elem(buf, i), parent_teid, SIVO_AQC_ELEM_TYPE_SE_GENERIC);
    }
    uint16_t groups_added = 0;
    sivo_status status = sivo_aq_add_sched_elems(hw, 1, buf, static_cast<uint16_t>(size), &groups_added, nullptr);
    // Anything but one accepted group is a failure, and the mirror has not been changed at that
    // point.
    if (status != SIVO_SUCCESS || groups_added != 1) {
        sivo_debug_print(hw, SIVO_DBG_SCHED, "add node failed FW Error %d\n", hw->adminq.sq_last_status);
        sivo_free(hw, buf);
        return SIVO_ERR_CFG;
    }
    *num_nodes_added = num_nodes;
    for (uint16_t i = 0; i < num_nodes; i++) {
        const uint8_t *elem = sivo_branch_elem(buf, i);
        // With prealloc_nodes given, it must hold an entry for each of the num_nodes elements;
        // otherwise null is passed for each.
        status = sivo_sched_add_node(pi, layer, elem, prealloc_nodes != nullptr ? prealloc_nodes[i] : nullptr);
        if (status != SIVO_SUCCESS) {
            sivo_debug_print(hw, SIVO_DBG_SCHED, "add nodes in SW DB failed status =%d\n", status);
            break;
        }
        const uint32_t teid = KepGetLe32(elem + SIVO_SCHED_ELEM_NODE_TEID);
        // Looks the node up by the TEID the firmware assigned, since sivo_sched_add_node returns
        // only a status.
        sivo_sched_node *node = sivo_sched_find_node(parent, teid);
        if (node == nullptr) {
            sivo_debug_print(hw, SIVO_DBG_SCHED, "Node is missing for teid =%d\n", teid);
            break;
        }
        // The class is set before linking because the sibling lists are kept per class and layer.
        node->tc = tc_node->tc;
        sivo_sched_link_sibling(pi, node);
        // Only the first node's TEID is handed out; callers use it to find the node to continue
        // below.
        if (i == 0) {
            *first_node_teid = teid;
        }
    }
    sivo_free(hw, buf);
    return status;
}

namespace {
// One attempt of the layer add: the parent's room decides.
sivo_status sivo_sched_add_nodes_to_hw_layer(sivo_port_info *pi, sivo_sched_node *tc_node, sivo_sched_node *parent,
                                             uint8_t layer, uint16_t num_nodes, uint32_t *first_node_teid,
                                             uint16_t *num_nodes_added)
{
    sivo_hw *hw = pi->hw;
    *num_nodes_added = 0;
    if (parent == nullptr || layer < hw->sw_entry_layer) {
        return SIVO_ERR_PARAM;
    }
    const uint16_t max_child_nodes = hw->max_children[parent->layer];
    // The request is all or nothing. SIVO_ERR_MAX_LIMIT tells the caller to ask for less or go to
    // a sibling, while a full class node gives SIVO_ERR_CFG, which ends the caller's loop.
    if (static_cast<uint32_t>(parent->child_count) + num_nodes > max_child_nodes) {
        return parent == tc_node ? SIVO_ERR_CFG : SIVO_ERR_MAX_LIMIT;
    }
    return sivo_sched_add_elems(pi, tc_node, parent, layer, num_nodes, num_nodes_added, first_node_teid, nullptr);
}
} // namespace

sivo_status sivo_sched_add_nodes_to_layer(sivo_port_info *pi, sivo_sched_node *tc_node, sivo_sched_node *parent,
                                          uint8_t layer, uint16_t num_nodes, uint32_t *first_node_teid,
                                          uint16_t *num_nodes_added)
{
    *num_nodes_added = 0;
    // Returns without writing first_node_teid, so callers must not rely on it when nothing was
    // needed.
    if (num_nodes == 0) {
        return SIVO_SUCCESS;
    }
    uint32_t scratch_teid = 0;
    uint32_t *first_teid_ptr = first_node_teid;
    uint16_t new_num_nodes = num_nodes;
    // Fills the parent and then its siblings. Asking for 5 nodes with a limit of 8 and 6 children
    // present fails first, then adds 2 to the parent, and then adds the other 3 to the next
    // sibling if it has room.
    while (*num_nodes_added < num_nodes) {
        uint16_t num_added = 0;
        sivo_status status = sivo_sched_add_nodes_to_hw_layer(pi, tc_node, parent, layer, new_num_nodes,
                                                             first_teid_ptr, &num_added);
        if (status == SIVO_SUCCESS) {
            *num_nodes_added = static_cast<uint16_t>(*num_nodes_added + num_added);
        }
        if (*num_nodes_added > num_nodes) {
            sivo_debug_print(pi->hw, SIVO_DBG_SCHED, "added extra nodes %d %d\n", num_nodes, *num_nodes_added);
            return SIVO_ERR_CFG;
        }
        if (status == SIVO_SUCCESS && *num_nodes_added == num_nodes) {
            return SIVO_SUCCESS;
        }
        // Running out of siblings ends here too: the next attempt gets a null parent and returns
        // SIVO_ERR_PARAM.
        if (status != SIVO_SUCCESS && status != SIVO_ERR_MAX_LIMIT) {
            return status;
        }
        // The parent is not null here, as a null one already led to the return above.
        const uint16_t max_child_nodes = pi->hw->max_children[parent->layer];
        if (parent->child_count < max_child_nodes) {
            // The refused request was larger than the free space, so the retry asks for exactly
            // what still fits.
            new_num_nodes = static_cast<uint16_t>(max_child_nodes - parent->child_count);
        } else {
            parent = parent->next_sibling;
            new_num_nodes = static_cast<uint16_t>(num_nodes - *num_nodes_added);
        }
        if (num_added != 0) {
            // Once nodes have been added, later attempts write their first TEID to a scratch
            // variable, so the caller keeps that of the very first node.
            first_teid_ptr = &scratch_teid;
        }
    }
    return SIVO_SUCCESS;
}

sivo_status sivo_sched_add_whole_layer(sivo_port_info *pi, sivo_sched_node *tc_node, sivo_sched_node *parent,
                                       uint8_t layer, uint16_t num_nodes, uint32_t *first_node_teid)
{
    uint16_t added = 0;
    const sivo_status status =
        sivo_sched_add_nodes_to_layer(pi, tc_node, parent, layer, num_nodes, first_node_teid, &added);
    // A short count is treated like an error, and every failure becomes SIVO_ERR_CFG.
    return status != SIVO_SUCCESS || added != num_nodes ? SIVO_ERR_CFG : SIVO_SUCCESS;
}

sivo_sched_node *sivo_sched_next_parent(sivo_sched_node *tc_node, sivo_sched_node *parent, uint16_t needed,
                                        uint32_t first_teid)
{
    if (needed != 0) {
        // Searches from the class node instead of the parent, because the add may have spilled
        // over and put the new node under a sibling of the parent.
        return sivo_sched_find_node(tc_node, first_teid);
    }
    // Nothing was added, so the way down continues with the first existing child; null tells the
    // caller that there is none.
    return parent != nullptr && parent->child_count != 0 ? parent->children[0] : nullptr;
}
