// Aggregators: a node of the aggregator layer per traffic class that VSIs
// are moved under so that they share its limits, the records of which VSIs
// sit in which aggregator, and their removal.
#include "kepbytes.h"
#include "sivo_osdep.h"
#include "sivo_sched_bw.h"
#include "sivo_vsi.h"

namespace {
// Places VSIs under aggregator nodes of a port's scheduler tree, one traffic class at a time, and
// keeps records on the hardware structure of which classes of which VSI sit where. Configuring an
// aggregator creates its record and then its node in each requested class; associating a VSI moves
// its node and then updates the record bits; removal first moves the VSIs back to the default
// aggregator. A class bit changes after the tree step it stands for succeeded, so after a failure
// the classes already done stay recorded. sivo_cfg_agg, sivo_move_vsi_to_agg and sivo_rm_agg_cfg
// take the port's scheduler lock; the other functions take none themselves.
sivo_sched_agg *sivo_agg_of(sivo_list_head *link)
{
    return sivo_list_entry_of<sivo_sched_agg>(link, offsetof(sivo_sched_agg, list_entry));
}

// The link is embedded in the record, so its offset leads back to the record's start. The list
// head is not part of such a record, which is why the walks stop before converting it.
sivo_sched_agg_vsi *sivo_agg_vsi_of(sivo_list_head *link)
{
    return sivo_list_entry_of<sivo_sched_agg_vsi>(link, offsetof(sivo_sched_agg_vsi, list_entry));
}

// Matches on the handle alone, so a record whose class bits are all clear is still found. The list
// must be initialised: an empty head points at itself and the walk ends at once with null.
sivo_sched_agg_vsi *sivo_get_agg_vsi_info(sivo_sched_agg *agg, uint16_t vsi_handle)
{
    sivo_list_head *head = &agg->agg_vsi_list;
    for (sivo_list_head *p = head->next; p != head; p = p->next) {
        if (sivo_agg_vsi_of(p)->vsi_handle == vsi_handle) {
            return sivo_agg_vsi_of(p);
        }
    }
    return nullptr;
}

// The first aggregator (in list order) whose VSI list holds the handle.
sivo_sched_agg *sivo_get_vsi_agg_info(sivo_hw *hw, uint16_t vsi_handle)
{
    // An unset head has a null next pointer that the walk would follow. The head is set up only
    // when sivo_sched_cfg_agg records the first aggregator.
    if (sivo_list_unset_or_empty(&hw->aggregators)) {
        return nullptr;
    }
    for (sivo_list_head *p = hw->aggregators.next; p != &hw->aggregators; p = p->next) {
        if (sivo_get_agg_vsi_info(sivo_agg_of(p), vsi_handle) != nullptr) {
            return sivo_agg_of(p);
        }
    }
    return nullptr;
}

// Creates the aggregator node of a class (and the nodes above it that are needed).
sivo_status sivo_sched_add_agg_cfg(sivo_port_info *pi, uint32_t agg_id, uint8_t tc)
{
    sivo_hw *hw = pi->hw;
    sivo_sched_node *tc_node = sivo_sched_get_tc_node(pi, tc);
    if (tc_node == nullptr) {
        return SIVO_ERR_CFG;
    }
    // A node that already carries this id in the class is kept, so a repeated call adds nothing.
    if (sivo_sched_get_agg_node(pi, tc_node, agg_id) != nullptr) {
        return SIVO_SUCCESS;
    }
    const uint8_t aggl = sivo_sched_get_agg_layer(hw);
    // Without an aggregator layer inside the array bound and at or below the software entry layer,
    // no node is created and the call still succeeds.
    if (aggl >= SIVO_AQC_TOPO_MAX_LEVEL_NUM || hw->sw_entry_layer > aggl) {
        return SIVO_SUCCESS;
    }
    uint16_t num_nodes[SIVO_AQC_TOPO_MAX_LEVEL_NUM] = {};
    // The search above ruled out an existing node, so the aggregator layer needs one new node in
    // every case.
    num_nodes[aggl] = 1;
    // Decides for each layer between the entry layer and the aggregator layer whether a node must
    // be added. With entry layer 3 and aggregator layer 5, layers 3 and 4 are checked: if a layer
    // 3 node has room but the layer 4 nodes are all full, the needs are 0, 1 and 1 for layers 3, 4
    // and 5.
    for (uint8_t i = hw->sw_entry_layer; i < aggl; i++) {
        bool room = false;
        for (sivo_sched_node *n = pi->sib_head[tc_node->tc % SIVO_MAX_TRAFFIC_CLASS][i]; n != nullptr;
             n = n->next_sibling) {
            if (n->child_count < hw->max_children[i]) {
                room = true;
                break;
            }
        }
        num_nodes[i] = room ? 0 : 1;
    }
    sivo_sched_node *parent = tc_node;
    // Goes from the top down, because each layer's parent is known only once the layer above has
    // been handled. A need of 0 adds nothing and just steps down to an existing child.
    for (uint8_t i = hw->sw_entry_layer; i <= aggl; i++) {
        if (parent == nullptr) {
            return SIVO_ERR_CFG;
        }
        uint32_t first_teid = 0;
        if (sivo_sched_add_whole_layer(pi, tc_node, parent, i, num_nodes[i], &first_teid) != SIVO_SUCCESS) {
            return SIVO_ERR_CFG;
        }
        parent = sivo_sched_next_parent(tc_node, parent, num_nodes[i], first_teid);
        // Only the node on the aggregator layer gets the id, which is what sivo_sched_get_agg_node
        // later searches for.
        if (i == aggl && parent != nullptr) {
            parent->aggregator_id = agg_id;
        }
    }
    return SIVO_SUCCESS;
}

// Whether a VSI parent below the aggregator node still has children.
bool sivo_sched_is_agg_inuse(sivo_hw *hw, sivo_sched_node *node)
{
    const uint8_t vsil = sivo_sched_get_vsi_layer(hw);
    // The children of a node directly above the VSI layer are what count. With VSI layer 6, a
    // layer 5 node is in use if it has a child, while a layer 4 node asks its children; empty
    // intermediate nodes therefore do not keep an aggregator alive.
    if (node->layer + 1 >= vsil) {
        return node->child_count != 0;
    }
    for (uint16_t i = 0; i < node->child_count; i++) {
        if (sivo_sched_is_agg_inuse(hw, node->children[i])) {
            return true;
        }
    }
    return false;
}

// Frees the aggregator node of a class and the chain of single parents above it.
sivo_status sivo_sched_rm_agg_node(sivo_port_info *pi, uint32_t agg_id, uint8_t tc)
{
    sivo_hw *hw = pi->hw;
    sivo_sched_node *tc_node = sivo_sched_get_tc_node(pi, tc);
    if (tc_node == nullptr) {
        return SIVO_ERR_CFG;
    }
    sivo_sched_node *agg_node = sivo_sched_get_agg_node(pi, tc_node, agg_id);
    if (agg_node == nullptr) {
        return SIVO_ERR_DOES_NOT_EXIST;
    }
    // This must come before the climb: the node freed at the end takes everything below it along,
    // so no VSI may be left there.
    if (sivo_sched_is_agg_inuse(hw, agg_node)) {
        return SIVO_ERR_IN_USE;
    }
    // Climbs while the parent has no other child, so that no empty chain stays behind. If the
    // aggregator is its parent's only child and that parent is one of two children, the parent is
    // freed and the grandparent stays. The climb does not pass the software entry layer.
    while (agg_node->layer > hw->sw_entry_layer) {
        sivo_sched_node *parent = agg_node->parent;
        if (parent == nullptr) {
            return SIVO_ERR_CFG;
        }
        if (parent->child_count != 1) {
            break;
        }
        agg_node = parent;
    }
    sivo_sched_free_node(pi, agg_node);
    return SIVO_SUCCESS;
}

// Removes an aggregator's configuration of one class; its VSIs go back to aggregator 0.
sivo_status sivo_rm_agg_cfg_tc(sivo_port_info *pi, sivo_sched_agg *agg, uint8_t tc, bool rm_vsi_info)
{
    // A class the aggregator was not configured for counts as removed, which lets callers loop
    // over all classes.
    if ((agg->tc_bitmap & (1u << tc)) == 0) {
        return SIVO_SUCCESS;
    }
    sivo_hw *hw = pi->hw;
    sivo_list_head *head = &agg->agg_vsi_list;
    // The next link is read before the body runs, because the body may free the current record.
    for (sivo_list_head *p = head->next, *next = p->next; p != head; p = next, next = p->next) {
        sivo_sched_agg_vsi *agg_vsi = sivo_agg_vsi_of(p);
        if ((agg_vsi->tc_bitmap & (1u << tc)) == 0) {
            continue;
        }
        // The node moves before the record's bit is cleared. If the move fails, the bit is still
        // set and a later call tries this VSI again.
        const sivo_status status = sivo_sched_move_vsi_to_agg(pi, agg_vsi->vsi_handle, SIVO_DFLT_AGG_ID, tc);
        if (status != SIVO_SUCCESS) {
            return status;
        }
        agg_vsi->tc_bitmap &= ~(1u << tc);
        // With rm_vsi_info false the emptied record stays in the list together with its replay
        // bitmap; sivo_sched_cfg_agg uses it that way, while sivo_rm_agg_cfg lets the record go.
        if (rm_vsi_info && agg_vsi->tc_bitmap == 0) {
            sivo_list_del(&agg_vsi->list_entry);
            sivo_free(hw, agg_vsi);
        }
    }
    // This works only after the moves above, since a node with VSIs below it is refused with
    // SIVO_ERR_IN_USE.
    const sivo_status status = sivo_sched_rm_agg_node(pi, agg->agg_id, tc);
    if (status == SIVO_SUCCESS) {
        agg->tc_bitmap &= ~(1u << tc);
    }
    return status;
}

// A free VSI parent below a node: a node on the layer above the VSI layer
// with room; a node with room on the way clears the need of its layer.
sivo_sched_node *sivo_sched_get_free_vsi_parent(sivo_hw *hw, sivo_sched_node *node, uint16_t *num_nodes)
{
    const uint8_t vsil = sivo_sched_get_vsi_layer(hw);
    const uint8_t l = node->layer;
    // On the layer directly above the VSIs the answer is final: this node if it has room,
    // otherwise null, and the caller goes on to the next branch.
    if (l + 1 == vsil) {
        return node->child_count < hw->max_children[l] ? node : nullptr;
    }
    if (l + 1 > vsil) {
        return nullptr;
    }
    // A node with room can take a new child, so its layer needs no new node even if the search
    // finds no free parent further down. The caller uses the cleared entry when it builds the
    // missing layers.
    if (node->child_count < hw->max_children[l]) {
        num_nodes[l] = 0;
    }
    for (uint16_t i = 0; i < node->child_count; i++) {
        sivo_sched_node *parent = sivo_sched_get_free_vsi_parent(hw, node->children[i], num_nodes);
        if (parent != nullptr) {
            return parent;
        }
    }
    return nullptr;
}
} // namespace

sivo_status sivo_sched_move_vsi_to_agg(sivo_port_info *pi, uint16_t vsi_handle, uint32_t agg_id, uint8_t tc)
{
    sivo_hw *hw = pi->hw;
    sivo_sched_node *tc_node = sivo_sched_get_tc_node(pi, tc);
    if (tc_node == nullptr) {
        return SIVO_ERR_CFG;
    }
    sivo_sched_node *agg_node = sivo_sched_get_agg_node(pi, tc_node, agg_id);
    if (agg_node == nullptr) {
        return SIVO_ERR_DOES_NOT_EXIST;
    }
    sivo_sched_node *vsi_node = sivo_sched_get_vsi_node(pi, tc_node, vsi_handle);
    if (vsi_node == nullptr) {
        return SIVO_ERR_DOES_NOT_EXIST;
    }
    // A VSI already somewhere below the aggregator stays where it is, which makes a repeated
    // request succeed without a firmware move.
    if (sivo_sched_find_node_in_subtree(hw, agg_node, vsi_node)) {
        return SIVO_SUCCESS;
    }
    const uint8_t aggl = sivo_sched_get_agg_layer(hw);
    const uint8_t vsil = sivo_sched_get_vsi_layer(hw);
    if (aggl >= vsil || vsil >= SIVO_AQC_TOPO_MAX_LEVEL_NUM) {
        return SIVO_ERR_CFG;
    }
    uint16_t num_nodes[SIVO_AQC_TOPO_MAX_LEVEL_NUM] = {};
    // Starts from the worst case of one new node on each layer strictly between the two. With
    // aggregator layer 4 and VSI layer 6 that is layer 5 only; the search below may clear entries.
    for (uint8_t i = static_cast<uint8_t>(aggl + 1); i < vsil; i++) {
        num_nodes[i] = 1;
    }
    sivo_sched_node *parent = nullptr;
    for (uint16_t i = 0; i < agg_node->child_count && parent == nullptr; i++) {
        parent = sivo_sched_get_free_vsi_parent(hw, agg_node->children[i], num_nodes);
    }
    // With adjacent layers nothing lies in between, so the VSI hangs directly on the aggregator
    // node.
    if (parent == nullptr && aggl + 1 == vsil) {
        parent = agg_node;
    } else if (parent == nullptr) {
        parent = agg_node;
        // No parent with room exists, so the intermediate layers are completed from the aggregator
        // downwards. The parent left after the last pass is on the layer above the VSIs.
        for (uint8_t i = static_cast<uint8_t>(aggl + 1); i < vsil; i++) {
            uint32_t first_teid = 0;
            if (sivo_sched_add_whole_layer(pi, tc_node, parent, i, num_nodes[i], &first_teid) != SIVO_SUCCESS) {
                return SIVO_ERR_CFG;
            }
            parent = sivo_sched_next_parent(tc_node, parent, num_nodes[i], first_teid);
            if (parent == nullptr) {
                return SIVO_ERR_CFG;
            }
        }
    }
    const uint32_t vsi_teid = sivo_sched_node_teid(vsi_node);
    return sivo_sched_move_nodes(pi, parent, 1, &vsi_teid);
}

sivo_sched_agg *sivo_get_agg_info(sivo_hw *hw, uint32_t agg_id)
{
    if (sivo_list_unset_or_empty(&hw->aggregators)) {
        return nullptr;
    }
    for (sivo_list_head *p = hw->aggregators.next; p != &hw->aggregators; p = p->next) {
        if (sivo_agg_of(p)->agg_id == agg_id) {
            return sivo_agg_of(p);
        }
    }
    return nullptr;
}

// Searches the class's sibling list on the aggregator layer, not the records, so it also finds a
// node that has no sivo_sched_agg record. Null means no such node or no usable aggregator layer.
sivo_sched_node *sivo_sched_get_agg_node(sivo_port_info *pi, sivo_sched_node *tc_node, uint32_t agg_id)
{
    const uint8_t aggl = sivo_sched_get_agg_layer(pi->hw);
    if (tc_node == nullptr || aggl >= SIVO_AQC_TOPO_MAX_LEVEL_NUM) {
        return nullptr;
    }
    for (sivo_sched_node *n = pi->sib_head[tc_node->tc % SIVO_MAX_TRAFFIC_CLASS][aggl]; n != nullptr;
         n = n->next_sibling) {
        if (n->aggregator_id == agg_id) {
            return n;
        }
    }
    return nullptr;
}

sivo_status sivo_sched_cfg_agg(sivo_port_info *pi, uint32_t agg_id, uint32_t agg_type, const uint32_t *tc_bitmap)
{
    sivo_hw *hw = pi->hw;
    sivo_sched_agg *agg = sivo_get_agg_info(hw, agg_id);
    if (agg == nullptr) {
        agg = static_cast<sivo_sched_agg *>(sivo_malloc(hw, sizeof(sivo_sched_agg)));
        if (agg == nullptr) {
            return SIVO_ERR_NO_MEMORY;
        }
        agg->agg_id = agg_id;
        // The type is stored only when the record is created; a later call for the same id leaves
        // it unchanged.
        agg->agg_type = agg_type;
        agg->tc_bitmap = 0;
        sivo_list_init_head(&agg->agg_vsi_list);
        // A null next pointer marks a head not yet set up. Initialising it a second time would
        // drop the aggregators already linked.
        if (hw->aggregators.next == nullptr) {
            sivo_list_init_head(&hw->aggregators);
        }
        sivo_list_add_tail(&agg->list_entry, &hw->aggregators);
    }
    // Brings the configured classes in line with the request. If classes 0 and 1 are configured
    // (0x3) and 0x6 is asked for, class 0 is removed, class 1 is left alone and class 2 is added.
    // The first failure ends the loop and keeps what was done before it.
    for (uint8_t tc = 0; tc < SIVO_MAX_TRAFFIC_CLASS; tc++) {
        sivo_status status = SIVO_SUCCESS;
        if ((*tc_bitmap & (1u << tc)) == 0) {
            status = sivo_rm_agg_cfg_tc(pi, agg, tc, false);
        } else if ((agg->tc_bitmap & (1u << tc)) == 0) {
            status = sivo_sched_add_agg_cfg(pi, agg_id, tc);
            if (status == SIVO_SUCCESS) {
                agg->tc_bitmap |= 1u << tc;
            }
        }
        if (status != SIVO_SUCCESS) {
            return status;
        }
    }
    return SIVO_SUCCESS;
}

namespace {
// Apply(&bitmap) under the scheduler lock; once it succeeded the bitmap is
// kept for replay in the record Replay() finds (none found: SIVO_ERR_PARAM).
template <typename ApplyStep, typename ReplayStep>
sivo_status sivo_agg_apply_for_replay(sivo_port_info *pi, uint8_t tc_bitmap, ApplyStep Apply, ReplayStep Replay)
{
    if (pi == nullptr) {
        return SIVO_ERR_PARAM;
    }
    // The steps take a pointer to a 32-bit bitmap, so the 8-bit argument is widened into a local
    // that outlives both calls.
    const uint32_t bitmap = tc_bitmap;
    sivo_acquire_lock(&pi->sched_lock);
    sivo_status status = Apply(&bitmap);
    if (status == SIVO_SUCCESS) {
        // Runs after Apply because Apply may be what creates the record, and under the same lock
        // so that the record cannot be freed by another holder in between.
        uint32_t *replay_tc_bitmap = Replay();
        if (replay_tc_bitmap == nullptr) {
            status = SIVO_ERR_PARAM;
        } else {
            *replay_tc_bitmap = bitmap;
        }
    }
    sivo_release_lock(&pi->sched_lock);
    return status;
}
} // namespace

sivo_status sivo_cfg_agg(sivo_port_info *pi, uint32_t agg_id, uint32_t agg_type, uint8_t tc_bitmap)
{
    return sivo_agg_apply_for_replay(
        pi, tc_bitmap, [&](const uint32_t *bitmap) { return sivo_sched_cfg_agg(pi, agg_id, agg_type, bitmap); },
        [&]() -> uint32_t * {
            sivo_sched_agg *agg = sivo_get_agg_info(pi->hw, agg_id);
            return agg != nullptr ? &agg->replay_tc_bitmap : nullptr;
        });
}

sivo_status sivo_sched_assoc_vsi_to_agg(sivo_port_info *pi, uint32_t agg_id, uint16_t vsi_handle,
                                        const uint32_t *tc_bitmap)
{
    sivo_hw *hw = pi->hw;
    if (!sivo_is_vsi_valid(hw, vsi_handle)) {
        return SIVO_ERR_PARAM;
    }
    sivo_sched_agg *agg = sivo_get_agg_info(hw, agg_id);
    if (agg == nullptr) {
        return SIVO_ERR_PARAM;
    }
    sivo_sched_agg_vsi *old_agg_vsi = nullptr;
    // Looked up before a new record is linked, because the search returns the first aggregator in
    // list order and could otherwise find the new one. If the VSI is already in the target,
    // old_agg_vsi stays null and no bits are taken away.
    sivo_sched_agg *old_agg = sivo_get_vsi_agg_info(hw, vsi_handle);
    if (old_agg != nullptr && old_agg != agg) {
        old_agg_vsi = sivo_get_agg_vsi_info(old_agg, vsi_handle);
    }
    sivo_sched_agg_vsi *agg_vsi = sivo_get_agg_vsi_info(agg, vsi_handle);
    if (agg_vsi == nullptr) {
        agg_vsi = static_cast<sivo_sched_agg_vsi *>(sivo_malloc(hw, sizeof(sivo_sched_agg_vsi)));
        if (agg_vsi == nullptr) {
            return SIVO_ERR_PARAM;
        }
        agg_vsi->vsi_handle = vsi_handle;
        sivo_list_add_tail(&agg_vsi->list_entry, &agg->agg_vsi_list);
    }
    sivo_status status = SIVO_SUCCESS;
    // Each class moves on its own. A VSI with classes 0 and 1 (0x3) in one aggregator that is
    // moved with bitmap 0x1 ends up with 0x2 in the old record and 0x1 in the new one.
    for (uint8_t tc = 0; tc < SIVO_MAX_TRAFFIC_CLASS; tc++) {
        if ((*tc_bitmap & (1u << tc)) == 0) {
            continue;
        }
        status = sivo_sched_move_vsi_to_agg(pi, vsi_handle, agg_id, tc);
        if (status != SIVO_SUCCESS) {
            break;
        }
        agg_vsi->tc_bitmap |= 1u << tc;
        if (old_agg_vsi != nullptr) {
            old_agg_vsi->tc_bitmap &= ~(1u << tc);
        }
    }
    // Also runs after a failed move, so an old record whose last class had already moved is still
    // dropped.
    if (old_agg_vsi != nullptr && old_agg_vsi->tc_bitmap == 0) {
        sivo_list_del(&old_agg_vsi->list_entry);
        sivo_free(hw, old_agg_vsi);
    }
    return status;
}

sivo_status sivo_move_vsi_to_agg(sivo_port_info *pi, uint32_t agg_id, uint16_t vsi_handle, uint8_t tc_bitmap)
{
    return sivo_agg_apply_for_replay(
        pi, tc_bitmap,
        [&](const uint32_t *bitmap) { return sivo_sched_assoc_vsi_to_agg(pi, agg_id, vsi_handle, bitmap); },
        [&]() -> uint32_t * {
            sivo_sched_agg *agg = sivo_get_agg_info(pi->hw, agg_id);
            // Both lookups may come back empty; null makes the helper report SIVO_ERR_PARAM.
            sivo_sched_agg_vsi *agg_vsi = agg != nullptr ? sivo_get_agg_vsi_info(agg, vsi_handle) : nullptr;
            return agg_vsi != nullptr ? &agg_vsi->replay_tc_bitmap : nullptr;
        });
}

sivo_status sivo_rm_agg_cfg(sivo_port_info *pi, uint32_t agg_id)
{
    if (pi == nullptr) {
        return SIVO_ERR_PARAM;
    }
    sivo_hw *hw = pi->hw;
    sivo_acquire_lock(&pi->sched_lock);
    sivo_sched_agg *agg = sivo_get_agg_info(hw, agg_id);
    // An unknown id sets the status here, and the later steps test that status before they use
    // agg.
    sivo_status status = agg == nullptr ? SIVO_ERR_DOES_NOT_EXIST : SIVO_SUCCESS;
    for (uint8_t tc = 0; status == SIVO_SUCCESS && tc < SIVO_MAX_TRAFFIC_CLASS; tc++) {
        status = sivo_rm_agg_cfg_tc(pi, agg, tc, true);
    }
    if (status == SIVO_SUCCESS && (agg->tc_bitmap & 0xFFu) != 0) {
        status = SIVO_ERR_IN_USE;
    }
    if (status == SIVO_SUCCESS) {
        // VSI records without a class left go with the aggregator.
        sivo_list_head *head = &agg->agg_vsi_list;
        // The link is taken out before its record is freed, and the next pointer was saved
        // earlier, so freed memory is not read.
        for (sivo_list_head *p = head->next, *next = p->next; p != head; p = next, next = p->next) {
            sivo_list_del(p);
            sivo_free(hw, sivo_agg_vsi_of(p));
        }
        sivo_list_del(&agg->list_entry);
        sivo_free(hw, agg);
        // Comes after the nodes are gone, since rate-limit profiles they used may only then be
        // without a user.
        sivo_sched_purge_rl_profiles(hw);
    }
    sivo_release_lock(&pi->sched_lock);
    return status;
}

// Drops the records alone: no VSI is moved and no scheduler node is touched. The list head ends up
// empty but initialised, so aggregators can be added again.
void sivo_sched_clear_agg(sivo_hw *hw)
{
    if (hw == nullptr || sivo_list_unset_or_empty(&hw->aggregators)) {
        return;
    }
    for (sivo_list_head *p = hw->aggregators.next, *next = p->next; p != &hw->aggregators; p = next, next = p->next) {
        sivo_sched_agg *agg = sivo_agg_of(p);
        sivo_list_head *head = &agg->agg_vsi_list;
        // The VSI records are freed first because their list head lives inside the aggregator
        // record.
        for (sivo_list_head *v = head->next, *vnext = v->next; v != head; v = vnext, vnext = v->next) {
            sivo_list_del(v);
            sivo_free(hw, sivo_agg_vsi_of(v));
        }
        sivo_list_del(&agg->list_entry);
        sivo_free(hw, agg);
    }
}

// Forgets the VSI in the first aggregator that lists it, without moving its node. A VSI that no
// aggregator lists is left as it is.
void sivo_sched_rm_agg_vsi_info(sivo_port_info *pi, uint16_t vsi_handle)
{
    sivo_sched_agg *agg = sivo_get_vsi_agg_info(pi->hw, vsi_handle);
    if (agg == nullptr) {
        return;
    }
    // Cannot be null, because the lookup above chose this aggregator by the same search.
    sivo_sched_agg_vsi *agg_vsi = sivo_get_agg_vsi_info(agg, vsi_handle);
    sivo_list_del(&agg_vsi->list_entry);
    sivo_free(pi->hw, agg_vsi);
}
