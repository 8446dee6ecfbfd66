// The branches of VSIs in a port's scheduler tree: built down from the
// software entry layer to the VSI layer and sized with queue-group layers
// for the VSI's LAN queues, suspended and resumed, removed; the parent of a
// new queue; moves of nodes to a new parent and the subtree checks.
#include "kepbytes.h"
#include "sivo_debug.h"
#include "sivo_osdep.h"
#include "sivo_sched.h"
#include "sivo_sched_bw.h"
#include "sivo_vsi.h"

namespace {
constexpr uint32_t kMoveBufSize = 16;
constexpr uint32_t kMoveDstTeid = 4;
constexpr uint32_t kMoveCount = 8;
constexpr uint32_t kMoveTeid = 12;

// The first node of a sibling chain with room for another child.
sivo_sched_node *sivo_sched_first_with_room(sivo_port_info *pi, uint8_t tc, uint8_t layer)
{
    for (sivo_sched_node *node = pi->sib_head[tc][layer]; node != nullptr; node = node->next_sibling) {
        if (node->child_count < pi->hw->max_children[layer]) {
            return node;
        }
    }
    return nullptr;
}

// Makes the LAN queue-context array of a class hold new_numqs entries.
sivo_status sivo_alloc_lan_q_ctx(sivo_hw *hw, sivo_vsi_ctx *vsi_ctx, uint8_t tc, uint16_t new_numqs)
{
    if (vsi_ctx->lan_q_ctx[tc] != nullptr && vsi_ctx->num_lan_q_entries[tc] >= new_numqs) {
        return SIVO_SUCCESS;
    }
    auto *q_ctx = static_cast<sivo_lan_q_ctx *>(sivo_calloc(hw, new_numqs, sizeof(sivo_lan_q_ctx)));
    if (q_ctx == nullptr) {
        return SIVO_ERR_NO_MEMORY;
    }
    if (vsi_ctx->lan_q_ctx[tc] != nullptr) {
        sivo_memcpy(q_ctx, vsi_ctx->lan_q_ctx[tc], vsi_ctx->num_lan_q_entries[tc] * sizeof(sivo_lan_q_ctx),
                    SIVO_NONDMA_TO_NONDMA);
        sivo_free(hw, vsi_ctx->lan_q_ctx[tc]);
    }
    vsi_ctx->lan_q_ctx[tc] = q_ctx;
    vsi_ctx->num_lan_q_entries[tc] = new_numqs;
    return SIVO_SUCCESS;
}

// Step 3 of the VSI configuration: the branch from the entry layer down to
// the VSI layer.
sivo_status sivo_sched_add_vsi_to_topo(sivo_port_info *pi, uint16_t vsi_handle, sivo_sched_node *tc_node)
{
    sivo_hw *hw = pi->hw;
    const uint8_t vsil = sivo_sched_get_vsi_layer(hw);
    uint16_t num_nodes[SIVO_AQC_TOPO_MAX_LEVEL_NUM] = {};
    if (vsil >= SIVO_AQC_TOPO_MAX_LEVEL_NUM || vsil < hw->sw_entry_layer) {
        return SIVO_ERR_CFG;
    }
    for (int i = vsil; i >= hw->sw_entry_layer; i--) {
        if (i == vsil || tc_node->child_count == 0) {
            num_nodes[i] = 1;
            continue;
        }
        if (sivo_sched_first_with_room(pi, tc_node->tc, static_cast<uint8_t>(i)) != nullptr) {
            break;
        }
        num_nodes[i] = 1;
    }
    sivo_sched_node *parent = tc_node;
    for (uint8_t i = hw->sw_entry_layer; i <= vsil; i++) {
        uint32_t first_teid = 0;
        if (sivo_sched_add_whole_layer(pi, tc_node, parent, i, num_nodes[i], &first_teid) != SIVO_SUCCESS) {
            return SIVO_ERR_CFG;
        }
        parent = sivo_sched_next_parent(tc_node, parent, num_nodes[i], first_teid);
        if (parent == nullptr) {
            return SIVO_ERR_CFG;
        }
        if (i == vsil) {
            parent->vsi_handle = vsi_handle;
        }
    }
    return SIVO_SUCCESS;
}

// Step 4 of the VSI configuration: the queue-group layers for maxqs queues.
sivo_status sivo_sched_add_vsi_child_nodes(sivo_port_info *pi, sivo_sched_node *tc_node, sivo_sched_node *vsi_node,
                                           uint16_t maxqs, uint8_t owner)
{
    sivo_hw *hw = pi->hw;
    const uint8_t vsil = sivo_sched_get_vsi_layer(hw);
    const uint8_t qgl = sivo_sched_get_qgrp_layer(hw);
    uint16_t num_nodes[SIVO_AQC_TOPO_MAX_LEVEL_NUM] = {};
    if (qgl >= SIVO_AQC_TOPO_MAX_LEVEL_NUM) {
        return SIVO_ERR_CFG;
    }
    uint32_t num = maxqs;
    for (int i = qgl; i > vsil; i--) {
        // A queue layer that reports no room for children cannot hold queues.
        if (hw->max_children[i] == 0) {
            return SIVO_ERR_CFG;
        }
        num = (num + hw->max_children[i] - 1) / hw->max_children[i];
        num_nodes[i] = static_cast<uint16_t>(num == 0 ? 1 : num);
        num = num_nodes[i];
    }
    sivo_sched_node *parent = vsi_node;
    for (uint8_t i = static_cast<uint8_t>(vsil + 1); i <= qgl; i++) {
        if (parent == nullptr) {
            return SIVO_ERR_CFG;
        }
        uint32_t first_teid = 0;
        if (sivo_sched_add_whole_layer(pi, tc_node, parent, i, num_nodes[i], &first_teid) != SIVO_SUCCESS) {
            return SIVO_ERR_CFG;
        }
        if (num_nodes[i] != 0) {
            for (sivo_sched_node *node = sivo_sched_find_node(tc_node, first_teid); node != nullptr;
                 node = node->next_sibling) {
                node->owner = owner;
            }
        }
        parent = sivo_sched_next_parent(tc_node, parent, num_nodes[i], first_teid);
    }
    return SIVO_SUCCESS;
}
} // namespace

sivo_status sivo_sched_cfg_vsi(sivo_port_info *pi, uint16_t vsi_handle, uint8_t tc, uint16_t maxqs, uint8_t owner,
                               bool enable)
{
    if (pi == nullptr || tc >= SIVO_MAX_TRAFFIC_CLASS) {
        return SIVO_ERR_PARAM;
    }
    sivo_hw *hw = pi->hw;
    sivo_debug_print(hw, SIVO_DBG_SCHED, "add/config VSI %d\n", vsi_handle);
    sivo_sched_node *tc_node = sivo_sched_get_tc_node(pi, tc);
    sivo_vsi_ctx *vsi_ctx = sivo_get_vsi_ctx(hw, vsi_handle);
    if (tc_node == nullptr || vsi_ctx == nullptr) {
        return SIVO_ERR_PARAM;
    }
    sivo_sched_node *vsi_node = sivo_sched_get_vsi_node(pi, tc_node, vsi_handle);
    if (!enable) {
        sivo_status status = SIVO_SUCCESS;
        if (vsi_node != nullptr && vsi_node->in_use) {
            status = sivo_sched_suspend_resume(hw, sivo_sched_node_teid(vsi_node), true);
            if (status == SIVO_SUCCESS) {
                vsi_node->in_use = 0;
            }
        }
        return status;
    }
    if (vsi_node == nullptr) {
        sivo_status status = sivo_sched_add_vsi_to_topo(pi, vsi_handle, tc_node);
        if (status != SIVO_SUCCESS) {
            return status;
        }
        vsi_node = sivo_sched_get_vsi_node(pi, tc_node, vsi_handle);
        if (vsi_node == nullptr) {
            return SIVO_ERR_CFG;
        }
        vsi_ctx->vsi_node[tc] = vsi_node;
        vsi_node->in_use = 1;
        vsi_ctx->max_lanq[tc] = 0;
    }
    if (maxqs > vsi_ctx->max_lanq[tc]) {
        sivo_status status = sivo_alloc_lan_q_ctx(hw, vsi_ctx, tc, maxqs);
        if (status == SIVO_SUCCESS) {
            status = sivo_sched_add_vsi_child_nodes(pi, tc_node, vsi_node, maxqs, owner);
        }
        if (status != SIVO_SUCCESS) {
            return status;
        }
        vsi_ctx->max_lanq[tc] = maxqs;
    }
    sivo_status status = SIVO_SUCCESS;
    if (!vsi_node->in_use) {
        status = sivo_sched_suspend_resume(hw, sivo_sched_node_teid(vsi_node), false);
        if (status == SIVO_SUCCESS) {
            vsi_node->in_use = 1;
        }
    }
    return status;
}

sivo_status sivo_sched_remove_vsi(sivo_port_info *pi, uint16_t vsi_handle)
{
    if (pi == nullptr) {
        return SIVO_ERR_PARAM;
    }
    sivo_hw *hw = pi->hw;
    sivo_debug_print(hw, SIVO_DBG_SCHED, "removing VSI %d\n", vsi_handle);
    if (!sivo_is_vsi_valid(hw, vsi_handle)) {
        return SIVO_ERR_PARAM;
    }
    sivo_vsi_ctx *vsi_ctx = sivo_get_vsi_ctx(hw, vsi_handle);
    sivo_acquire_lock(&pi->sched_lock);
    for (uint8_t i = 0; i < SIVO_MAX_TRAFFIC_CLASS; i++) {
        sivo_sched_node *tc_node = sivo_sched_get_tc_node(pi, i);
        if (tc_node == nullptr) {
            continue;
        }
        sivo_sched_node *vsi_node = sivo_sched_get_vsi_node(pi, tc_node, vsi_handle);
        if (vsi_node == nullptr) {
            continue;
        }
        if (sivo_sched_leaf_present(vsi_node)) {
            sivo_debug_print(hw, SIVO_DBG_SCHED, "VSI has leaf nodes in TC %d\n", i);
            sivo_release_lock(&pi->sched_lock);
            return SIVO_ERR_IN_USE;
        }
        for (uint16_t j = 0; j < vsi_node->child_count;) {
            if (vsi_node->children[j]->owner == SIVO_SCHED_NODE_OWNER_LAN) {
                sivo_sched_free_node(pi, vsi_node->children[j]);
                j = 0;
            } else {
                j++;
            }
        }
        if (vsi_node->child_count == 0) {
            sivo_sched_free_node(pi, vsi_node);
            vsi_ctx->vsi_node[i] = nullptr;
            sivo_sched_rm_agg_vsi_info(pi, vsi_handle);
        }
        vsi_ctx->max_lanq[i] = 0;
    }
    sivo_release_lock(&pi->sched_lock);
    return SIVO_SUCCESS;
}

sivo_status sivo_rm_vsi_lan_cfg(sivo_port_info *pi, uint16_t vsi_handle) { return sivo_sched_remove_vsi(pi, vsi_handle); }

sivo_sched_node *sivo_sched_get_free_qparent(sivo_port_info *pi, uint16_t vsi_handle, uint8_t tc, uint8_t owner)
{
    if (pi == nullptr || tc >= SIVO_MAX_TRAFFIC_CLASS) {
        return nullptr;
    }
    sivo_hw *hw = pi->hw;
    sivo_vsi_ctx *vsi_ctx = sivo_get_vsi_ctx(hw, vsi_handle);
    if (vsi_ctx == nullptr) {
        return nullptr;
    }
    sivo_sched_node *vsi_node = vsi_ctx->vsi_node[tc];
    if (vsi_node == nullptr) {
        return nullptr;
    }
    if (vsi_node->layer + 2 == hw->sched_layers) {
        return vsi_node;
    }
    const uint8_t qgl = sivo_sched_get_qgrp_layer(hw);
    if (qgl >= SIVO_AQC_TOPO_MAX_LEVEL_NUM) {
        return nullptr;
    }
    const uint16_t max_children = hw->max_children[qgl];
    sivo_sched_node *qgrp_node = pi->sib_head[vsi_node->tc % SIVO_MAX_TRAFFIC_CLASS][qgl];
    for (; qgrp_node != nullptr; qgrp_node = qgrp_node->next_sibling) {
        if (sivo_sched_find_node_in_subtree(hw, vsi_node, qgrp_node) && qgrp_node->child_count < max_children &&
            qgrp_node->owner == owner && qgrp_node->vsi_handle == vsi_handle) {
            break;
        }
    }
    if (qgrp_node == nullptr || qgrp_node->child_count == 0) {
        return qgrp_node;
    }
    sivo_sched_node *min_qgrp = qgrp_node;
    for (; qgrp_node != nullptr; qgrp_node = qgrp_node->next_sibling) {
        if (sivo_sched_find_node_in_subtree(hw, vsi_node, qgrp_node) && qgrp_node->owner == owner &&
            qgrp_node->child_count < min_qgrp->child_count) {
            min_qgrp = qgrp_node;
            if (min_qgrp->child_count == 0) {
                break;
            }
        }
    }
    return min_qgrp;
}

bool sivo_sched_find_node_in_subtree(sivo_hw *, sivo_sched_node *base, sivo_sched_node *node)
{
    for (sivo_sched_node *p = node; p != nullptr; p = p->parent) {
        if (p == base) {
            return true;
        }
        if (p->layer == 0) {
            return false;
        }
    }
    return false;
}

bool sivo_sched_leaf_present(sivo_sched_node *node)
{
    for (uint16_t i = 0; i < node->child_count; i++) {
        if (sivo_sched_leaf_present(node->children[i])) {
            return true;
        }
    }
    return sivo_sched_node_type(node) == SIVO_AQC_ELEM_TYPE_LEAF;
}

sivo_status sivo_sched_move_nodes(sivo_port_info *pi, sivo_sched_node *parent, uint16_t num_items,
                                  const uint32_t *list)
{
    if (pi == nullptr || parent == nullptr || num_items == 0 || list == nullptr) {
        return SIVO_ERR_PARAM;
    }
    sivo_hw *hw = pi->hw;
    if (static_cast<uint32_t>(parent->child_count) + num_items > hw->max_children[parent->layer]) {
        return SIVO_ERR_AQ_FULL;
    }
    auto *buf = static_cast<uint8_t *>(sivo_malloc(hw, kMoveBufSize));
    if (buf == nullptr) {
        return SIVO_ERR_NO_MEMORY;
    }
    sivo_status status = SIVO_SUCCESS;
    for (uint16_t i = 0; i < num_items; i++) {
        sivo_sched_node *node = sivo_sched_find_node(pi->sched_root, list[i]);
        if (node == nullptr || node->parent == nullptr) {
            status = SIVO_ERR_PARAM;
            break;
        }
        KepPutLe32(buf + SIVO_SCHED_GROUP_PARENT_TEID, sivo_sched_node_teid(node->parent));
        KepPutLe32(buf + kMoveDstTeid, sivo_sched_node_teid(parent));
        KepPutLe16(buf + kMoveCount, 1);
        KepPutLe32(buf + kMoveTeid, list[i]);
        uint16_t moved = 0;
        if (sivo_aq_move_sched_elems(hw, 1, buf, kMoveBufSize, &moved, nullptr) != SIVO_SUCCESS) {
            status = SIVO_ERR_CFG;
            break;
        }
        sivo_sched_node *old_parent = node->parent;
        for (uint16_t j = 0; j < old_parent->child_count; j++) {
            if (old_parent->children[j] == node) {
                for (uint16_t k = j; k + 1 < old_parent->child_count; k++) {
                    old_parent->children[k] = old_parent->children[k + 1];
                }
                old_parent->child_count--;
                break;
            }
        }
        parent->children[parent->child_count++] = node;
        node->parent = parent;
        KepPutLe32(node->element + SIVO_SCHED_ELEM_PARENT_TEID, sivo_sched_node_teid(parent));
    }
    sivo_free(hw, buf);
    return status;
}

bool sivo_sched_check_subtree(sivo_hw *hw, sivo_sched_node *node)
{
    for (uint16_t i = 0; i < node->child_count; i++) {
        if (!sivo_sched_check_subtree(hw, node->children[i])) {
            return false;
        }
    }
    uint8_t element[SIVO_SCHED_ELEM_SIZE];
    if (sivo_query_sched_elem(hw, sivo_sched_node_teid(node), element) != SIVO_SUCCESS) {
        return false;
    }
    for (uint32_t i = 0; i < SIVO_SCHED_ELEM_SIZE; i++) {
        if (element[i] != node->element[i]) {
            sivo_debug_print(hw, SIVO_DBG_SCHED, "Node mismatch for teid=0x%x\n", sivo_sched_node_teid(node));
            return false;
        }
    }
    return true;
}
