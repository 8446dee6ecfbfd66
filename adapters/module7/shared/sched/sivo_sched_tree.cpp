// The scheduler mirror of a port: nodes added from the firmware's answers,
// found by TEID, linked into the per-(class, layer) sibling chains, freed
// with their subtrees (deleting what this code added in the firmware), and
// the element updates, suspends and resumes of single nodes.
#include "kepbytes.h"
#include "sivo_debug.h"
#include "sivo_osdep.h"
#include "sivo_sched.h"

namespace {
constexpr uint8_t kLayersFull = 9;
constexpr uint8_t kLayersSmall = 5;
constexpr uint8_t kVsiLayerFull = 5;
constexpr uint8_t kVsiLayerSmall = 3;
constexpr uint8_t kAggLayerFull = 3;
constexpr uint8_t kMaxLayer = 8;
constexpr uint32_t kDelGroupSize = 12;
constexpr uint32_t kDelGroupTeid = 8;

sivo_sched_node *&sivo_sched_sib_head(sivo_port_info *pi, const sivo_sched_node *node)
{
    return pi->sib_head[node->tc % SIVO_MAX_TRAFFIC_CLASS][node->layer % SIVO_AQC_TOPO_MAX_LEVEL_NUM];
}

void sivo_sched_unlink_sibling(sivo_port_info *pi, sivo_sched_node *node)
{
    sivo_sched_node *&head = sivo_sched_sib_head(pi, node);
    if (head == node) {
        head = node->next_sibling;
        return;
    }
    for (sivo_sched_node *p = head; p != nullptr; p = p->next_sibling) {
        if (p->next_sibling == node) {
            p->next_sibling = node->next_sibling;
            return;
        }
    }
}
} // namespace

uint32_t sivo_sched_node_teid(const sivo_sched_node *node) { return KepGetLe32(node->element + SIVO_SCHED_ELEM_NODE_TEID); }
uint8_t sivo_sched_node_type(const sivo_sched_node *node) { return node->element[SIVO_SCHED_ELEM_TYPE]; }

uint8_t sivo_sched_get_vsi_layer(const sivo_hw *hw)
{
    if (hw->sched_layers == kLayersFull) {
        return kVsiLayerFull;
    }
    if (hw->sched_layers == kLayersSmall) {
        return kVsiLayerSmall;
    }
    return hw->sw_entry_layer;
}

uint8_t sivo_sched_get_qgrp_layer(const sivo_hw *hw) { return static_cast<uint8_t>(hw->sched_layers - 2); }

uint8_t sivo_sched_get_agg_layer(const sivo_hw *hw)
{
    return hw->sched_layers == kLayersFull ? kAggLayerFull : hw->sw_entry_layer;
}

void sivo_sched_link_sibling(sivo_port_info *pi, sivo_sched_node *node)
{
    node->next_sibling = nullptr;
    sivo_sched_node *&head = sivo_sched_sib_head(pi, node);
    if (head == nullptr) {
        head = node;
        return;
    }
    sivo_sched_node *last = head;
    while (last->next_sibling != nullptr) {
        last = last->next_sibling;
    }
    last->next_sibling = node;
}

sivo_status sivo_sched_add_root(sivo_port_info *pi, const uint8_t *element)
{
    if (pi == nullptr || element == nullptr) {
        return SIVO_ERR_PARAM;
    }
    sivo_hw *hw = pi->hw;
    auto *root = static_cast<sivo_sched_node *>(sivo_malloc(hw, sizeof(sivo_sched_node)));
    if (root == nullptr) {
        return SIVO_ERR_NO_MEMORY;
    }
    if (hw->max_children[0] != 0) {
        root->children =
            static_cast<sivo_sched_node **>(sivo_calloc(hw, hw->max_children[0], sizeof(sivo_sched_node *)));
        if (root->children == nullptr) {
            sivo_free(hw, root);
            return SIVO_ERR_NO_MEMORY;
        }
    }
    sivo_memcpy(root->element, element, SIVO_SCHED_ELEM_SIZE, SIVO_NONDMA_TO_NONDMA);
    pi->sched_root = root;
    return SIVO_SUCCESS;
}

sivo_status sivo_sched_add_node(sivo_port_info *pi, uint8_t layer, const uint8_t *element,
                                sivo_sched_node *prealloc_node)
{
    if (pi == nullptr || element == nullptr || layer >= SIVO_MAX_TRAFFIC_CLASSES_LAYERS) {
        return SIVO_ERR_PARAM;
    }
    sivo_hw *hw = pi->hw;
    const uint32_t parent_teid = KepGetLe32(element + SIVO_SCHED_ELEM_PARENT_TEID);
    sivo_sched_node *parent = sivo_sched_find_node(pi->sched_root, parent_teid);
    if (parent == nullptr) {
        sivo_debug_print(hw, SIVO_DBG_SCHED, "Parent Node not found for parent_teid=0x%x\n", parent_teid);
        return SIVO_ERR_PARAM;
    }
    // The parent's children array has room for its layer's maximum; the
    // firmware never reports more children than that.
    if (parent->children == nullptr || parent->child_count >= hw->max_children[parent->layer]) {
        sivo_debug_print(hw, SIVO_DBG_SCHED, "Parent Node full for parent_teid=0x%x\n", parent_teid);
        return SIVO_ERR_MAX_LIMIT;
    }
    uint8_t answered[SIVO_SCHED_ELEM_SIZE];
    sivo_status status = sivo_query_sched_elem(hw, KepGetLe32(element + SIVO_SCHED_ELEM_NODE_TEID), answered);
    if (status != SIVO_SUCCESS) {
        return status;
    }
    sivo_sched_node *node = prealloc_node;
    if (node == nullptr) {
        node = static_cast<sivo_sched_node *>(sivo_malloc(hw, sizeof(sivo_sched_node)));
        if (node == nullptr) {
            return SIVO_ERR_NO_MEMORY;
        }
    }
    if (hw->max_children[layer] != 0) {
        node->children =
            static_cast<sivo_sched_node **>(sivo_calloc(hw, hw->max_children[layer], sizeof(sivo_sched_node *)));
        if (node->children == nullptr) {
            sivo_free(hw, node);
            return SIVO_ERR_NO_MEMORY;
        }
    }
    node->in_use = 1;
    node->parent = parent;
    node->layer = layer;
    node->vsi_handle = parent->vsi_handle;
    parent->children[parent->child_count++] = node;
    sivo_memcpy(node->element, answered, SIVO_SCHED_ELEM_SIZE, SIVO_NONDMA_TO_NONDMA);
    return SIVO_SUCCESS;
}

void sivo_sched_free_node(sivo_port_info *pi, sivo_sched_node *node)
{
    if (pi == nullptr || node == nullptr) {
        return;
    }
    sivo_hw *hw = pi->hw;
    while (node->child_count != 0) {
        sivo_sched_free_node(pi, node->children[0]);
    }
    const uint8_t type = sivo_sched_node_type(node);
    if (node->layer >= hw->sw_entry_layer && type != SIVO_AQC_ELEM_TYPE_ROOT_PORT &&
        type != SIVO_AQC_ELEM_TYPE_TC && type != SIVO_AQC_ELEM_TYPE_LEAF) {
        (void)sivo_sched_remove_elems(hw, node->parent, sivo_sched_node_teid(node));
    }
    sivo_sched_node *parent = node->parent;
    if (parent != nullptr) {
        for (uint16_t i = 0; i < parent->child_count; i++) {
            if (parent->children[i] != node) {
                continue;
            }
            for (uint16_t j = i; j + 1 < parent->child_count; j++) {
                parent->children[j] = parent->children[j + 1];
            }
            parent->child_count--;
            break;
        }
        sivo_sched_unlink_sibling(pi, node);
    }
    sivo_free(hw, node->children);
    sivo_free(hw, node);
}

sivo_sched_node *sivo_sched_find_node(sivo_sched_node *start, uint32_t teid)
{
    if (start == nullptr) {
        return nullptr;
    }
    if (sivo_sched_node_teid(start) == teid) {
        return start;
    }
    if (start->child_count == 0 || start->layer > kMaxLayer || sivo_sched_node_type(start) == SIVO_AQC_ELEM_TYPE_LEAF) {
        return nullptr;
    }
    for (uint16_t i = 0; i < start->child_count; i++) {
        if (sivo_sched_node_teid(start->children[i]) == teid) {
            return start->children[i];
        }
    }
    for (uint16_t i = 0; i < start->child_count; i++) {
        sivo_sched_node *found = sivo_sched_find_node(start->children[i], teid);
        if (found != nullptr) {
            return found;
        }
    }
    return nullptr;
}

sivo_sched_node *sivo_sched_get_node(sivo_port_info *pi, uint32_t teid)
{
    if (pi == nullptr) {
        return nullptr;
    }
    sivo_acquire_lock(&pi->sched_lock);
    sivo_sched_node *node = sivo_sched_find_node(pi->sched_root, teid);
    sivo_release_lock(&pi->sched_lock);
    if (node == nullptr) {
        sivo_debug_print(pi->hw, SIVO_DBG_SCHED, "Node not found for teid=0x%x\n", teid);
    }
    return node;
}

sivo_sched_node *sivo_sched_get_tc_node(sivo_port_info *pi, uint8_t tc)
{
    if (pi == nullptr || pi->sched_root == nullptr) {
        return nullptr;
    }
    if ((pi->port_flags & SIVO_PORT_FLAG_HAS_TC_NODES) == 0) {
        return tc == 0 ? pi->sched_root : nullptr;
    }
    for (uint16_t i = 0; i < pi->sched_root->child_count; i++) {
        if (pi->sched_root->children[i]->tc == tc) {
            return pi->sched_root->children[i];
        }
    }
    return nullptr;
}

sivo_sched_node *sivo_sched_get_vsi_node(sivo_port_info *pi, sivo_sched_node *tc_node, uint16_t vsi_handle)
{
    if (pi == nullptr || tc_node == nullptr) {
        return nullptr;
    }
    const uint8_t vsi_layer = sivo_sched_get_vsi_layer(pi->hw);
    if (vsi_layer >= SIVO_AQC_TOPO_MAX_LEVEL_NUM) {
        return nullptr;
    }
    for (sivo_sched_node *node = pi->sib_head[tc_node->tc % SIVO_MAX_TRAFFIC_CLASS][vsi_layer]; node != nullptr;
         node = node->next_sibling) {
        if (node->vsi_handle == vsi_handle) {
            return node;
        }
    }
    return nullptr;
}

sivo_status sivo_sched_remove_elems(sivo_hw *hw, sivo_sched_node *parent, uint32_t node_teid)
{
    if (parent == nullptr) {
        return SIVO_ERR_PARAM;
    }
    uint8_t buf[kDelGroupSize] = {};
    KepPutLe32(buf + SIVO_SCHED_GROUP_PARENT_TEID, sivo_sched_node_teid(parent));
    KepPutLe16(buf + SIVO_SCHED_GROUP_NUM_ELEMS, 1);
    KepPutLe32(buf + kDelGroupTeid, node_teid);
    uint16_t removed = 0;
    const sivo_status status = sivo_aq_delete_sched_elems(hw, 1, buf, sizeof(buf), &removed, nullptr);
    if (status != SIVO_SUCCESS || removed != 1) {
        sivo_debug_print(hw, SIVO_DBG_SCHED, "remove node failed FW error %d\n", hw->adminq.sq_last_status);
    }
    return status;
}

sivo_status sivo_sched_suspend_resume(sivo_hw *hw, uint32_t teid, bool suspend)
{
    uint8_t buf[sizeof(uint32_t)];
    KepPutLe32(buf, teid);
    uint16_t done = 0;
    const sivo_status status = suspend ? sivo_aq_suspend_sched_elems(hw, 1, buf, sizeof(buf), &done, nullptr)
                                       : sivo_aq_resume_sched_elems(hw, 1, buf, sizeof(buf), &done, nullptr);
    if (status != SIVO_SUCCESS || done != 1) {
        sivo_debug_print(hw, SIVO_DBG_SCHED, "suspend/resume failed\n");
    }
    return status;
}

sivo_status sivo_sched_update_elem(sivo_hw *hw, sivo_sched_node *node, const uint8_t *element)
{
    uint8_t buf[SIVO_SCHED_ELEM_SIZE];
    sivo_memcpy(buf, element, SIVO_SCHED_ELEM_SIZE, SIVO_NONDMA_TO_NONDMA);
    KepPutLe32(buf + SIVO_SCHED_ELEM_PARENT_TEID, 0);
    buf[SIVO_SCHED_ELEM_TYPE] = 0;
    buf[SIVO_SCHED_ELEM_FLAGS] = 0;
    // The valid bits go as given, a class node's minimum-bandwidth bit
    // included: the node keeps the given element afterwards, and a bit left
    // out here would make the node and the firmware disagree (and drop the
    // minimum bandwidth a class was given).
    uint16_t configured = 0;
    const sivo_status status = sivo_aq_cfg_sched_elems(hw, 1, buf, sizeof(buf), &configured, nullptr);
    if (status != SIVO_SUCCESS || configured != 1) {
        sivo_debug_print(hw, SIVO_DBG_SCHED, "Config sched elem error\n");
        return SIVO_ERR_CFG;
    }
    sivo_memcpy(node->element + SIVO_SCHED_ELEM_TYPE, element + SIVO_SCHED_ELEM_TYPE, SIVO_SCHED_ELEM_DATA_SIZE,
                SIVO_NONDMA_TO_NONDMA);
    return SIVO_SUCCESS;
}
