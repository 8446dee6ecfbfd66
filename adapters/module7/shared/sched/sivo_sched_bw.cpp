// Limits, weights and priorities of queues, VSIs, aggregators, traffic
// classes and the root, each saved so that a replay can apply it again.
#include "kepbytes.h"
#include "sivo_debug.h"
#include "sivo_osdep.h"
#include "sivo_sched_bw.h"
#include "sivo_vsi.h"

namespace {
// The bit argument is a position, not a mask: position 2 touches the value 4 and leaves the other
// bits of the bitmap as they were. Passing an already shifted value would mark the wrong entry.
void sivo_bw_bit(sivo_bw_info *bw_t_info, uint32_t bit, bool set)
{
    if (set) {
        bw_t_info->bw_t_bitmap |= 1u << bit;
    } else {
        bw_t_info->bw_t_bitmap &= ~(1u << bit);
    }
}

// The LAN queue context of (VSI, class, queue handle).
sivo_lan_q_ctx *sivo_sched_q_ctx(sivo_hw *hw, uint16_t vsi_handle, uint8_t tc, uint16_t q_handle)
{
    sivo_vsi_ctx *vsi = sivo_get_vsi_ctx(hw, vsi_handle);
    // The order of the tests matters: tc must be known to be in range before it indexes
    // num_lan_q_entries and lan_q_ctx. With 4 entries for a class, handles 0 to 3 pass and 4 gives
    // null.
    if (vsi == nullptr || tc >= SIVO_MAX_TRAFFIC_CLASS || q_handle >= vsi->num_lan_q_entries[tc] ||
        vsi->lan_q_ctx[tc] == nullptr) {
        return nullptr;
    }
    return &vsi->lan_q_ctx[tc][q_handle];
}
} // namespace

// The bit and the value change together. A real limit sets the CIR bit and stores the number,
// while SIVO_SCHED_DFLT_BW clears the bit and stores 0, so the default marker itself never lands
// in cir_bw.
void sivo_set_clear_cir_bw(sivo_bw_info *bw_t_info, uint32_t bw)
{
    sivo_bw_bit(bw_t_info, SIVO_BW_TYPE_CIR, bw != SIVO_SCHED_DFLT_BW);
    bw_t_info->cir_bw = bw == SIVO_SCHED_DFLT_BW ? 0 : bw;
}

// Keeps the same pairing as the CIR setter for the EIR bit and eir_bw: a clear bit goes with a
// stored 0.
void sivo_set_clear_eir_bw(sivo_bw_info *bw_t_info, uint32_t bw)
{
    sivo_bw_bit(bw_t_info, SIVO_BW_TYPE_EIR, bw != SIVO_SCHED_DFLT_BW);
    bw_t_info->eir_bw = bw == SIVO_SCHED_DFLT_BW ? 0 : bw;
}

// The shared limit has its own bit and field, so saving it leaves the CIR and EIR entries alone.
void sivo_set_clear_shared_bw(sivo_bw_info *bw_t_info, uint32_t bw)
{
    sivo_bw_bit(bw_t_info, SIVO_BW_TYPE_SHARED, bw != SIVO_SCHED_DFLT_BW);
    bw_t_info->shared_bw = bw == SIVO_SCHED_DFLT_BW ? 0 : bw;
}

// Picks the record by limit type: min goes to CIR, max to EIR, shared to the shared entry. The
// callers in this code save after the node has accepted the limit, so the record does not run
// ahead of a failed update.
void sivo_sched_save_bw(sivo_bw_info *bw_t_info, uint8_t rl_type, uint32_t bw)
{
    switch (rl_type) {
    case SIVO_MIN_BW:
        sivo_set_clear_cir_bw(bw_t_info, bw);
        break;
    case SIVO_MAX_BW:
        sivo_set_clear_eir_bw(bw_t_info, bw);
        break;
    case SIVO_SHARED_BW:
        sivo_set_clear_shared_bw(bw_t_info, bw);
        break;
    // An unknown type is dropped silently and the record stays unchanged, since the function has
    // no status to return.
    default:
        break;
    }
}

// Here a weight of 0 plays the part that SIVO_SCHED_DFLT_BW plays for limits: it clears the bit.
// Weights exist for min and max only, so a shared type changes nothing.
void sivo_sched_save_bw_alloc(sivo_bw_info *bw_t_info, uint8_t rl_type, uint16_t bw_alloc)
{
    if (rl_type == SIVO_MIN_BW) {
        sivo_bw_bit(bw_t_info, SIVO_BW_TYPE_CIR_WT, bw_alloc != 0);
        bw_t_info->cir_bw_alloc = bw_alloc;
    } else if (rl_type == SIVO_MAX_BW) {
        sivo_bw_bit(bw_t_info, SIVO_BW_TYPE_EIR_WT, bw_alloc != 0);
        bw_t_info->eir_bw_alloc = bw_alloc;
    }
}

// Stores the bare priority number in generic, not the shifted form that goes into the element
// byte. Priority 0 clears the bit, so it counts as nothing to record.
void sivo_sched_save_prio(sivo_bw_info *bw_t_info, uint8_t priority)
{
    sivo_bw_bit(bw_t_info, SIVO_BW_TYPE_PRIO, priority != 0);
    bw_t_info->generic = priority;
}

// Changes one weight on a local copy of the node's element and hands the copy to
// sivo_sched_update_elem. It saves nothing itself; the TC, VSI and aggregator callers do that once
// it succeeds, and they hold sched_lock around the call.
sivo_status sivo_sched_cfg_node_bw_alloc(sivo_hw *hw, sivo_sched_node *node, uint8_t rl_type, uint16_t bw_alloc)
{
    uint8_t elem[SIVO_SCHED_ELEM_SIZE];
    sivo_memcpy(elem, node->element, SIVO_SCHED_ELEM_SIZE, SIVO_NONDMA_TO_NONDMA);
    if (rl_type == SIVO_MIN_BW) {
        // The valid flag is added with OR, so the sections already marked valid in the copied
        // element stay marked.
        elem[SIVO_SCHED_ELEM_VALID] |= SIVO_AQC_ELEM_VALID_CIR;
        KepPutLe16(elem + SIVO_SCHED_ELEM_CIR_WEIGHT, bw_alloc);
    } else if (rl_type == SIVO_MAX_BW) {
        elem[SIVO_SCHED_ELEM_VALID] |= SIVO_AQC_ELEM_VALID_EIR;
        KepPutLe16(elem + SIVO_SCHED_ELEM_EIR_WEIGHT, bw_alloc);
    } else {
        // A type other than min or max, shared included, leaves here before any update is sent.
        return SIVO_ERR_PARAM;
    }
    return sivo_sched_update_elem(hw, node, elem);
}

// Rewrites only the priority field of the generic byte. The old priority is masked out first,
// because OR-ing 1 onto an old 2 would give 3, and the remaining bits of the byte are carried over
// from the cached element.
sivo_status sivo_sched_cfg_sibl_node_prio(sivo_port_info *pi, sivo_sched_node *node, uint8_t priority)
{
    uint8_t elem[SIVO_SCHED_ELEM_SIZE];
    sivo_memcpy(elem, node->element, SIVO_SCHED_ELEM_SIZE, SIVO_NONDMA_TO_NONDMA);
    elem[SIVO_SCHED_ELEM_VALID] |= SIVO_AQC_ELEM_VALID_GENERIC;
    // The second mask keeps a priority too large for its field from spilling into neighbouring
    // bits; the excess high bits are dropped without an error.
    elem[SIVO_SCHED_ELEM_GENERIC] = static_cast<uint8_t>(
        (elem[SIVO_SCHED_ELEM_GENERIC] & ~SIVO_AQC_ELEM_GENERIC_PRIO_M) |
        ((priority << SIVO_AQC_ELEM_GENERIC_PRIO_S) & SIVO_AQC_ELEM_GENERIC_PRIO_M));
    return sivo_sched_update_elem(pi->hw, node, elem);
}

sivo_status sivo_sched_set_node_priority(sivo_port_info *pi, sivo_sched_node *node, uint16_t priority)
{
    uint8_t elem[SIVO_SCHED_ELEM_SIZE];
    sivo_memcpy(elem, node->element, SIVO_SCHED_ELEM_SIZE, SIVO_NONDMA_TO_NONDMA);
    elem[SIVO_SCHED_ELEM_VALID] |= SIVO_AQC_ELEM_VALID_GENERIC;
    elem[SIVO_SCHED_ELEM_GENERIC] |= static_cast<uint8_t>((priority & 0x7) << SIVO_AQC_ELEM_GENERIC_PRIO_S);
    return sivo_sched_update_elem(pi->hw, node, elem);
}

// Gives one weight to both the CIR and the EIR side. Unlike sivo_sched_cfg_node_bw_alloc, it
// replaces the valid byte with the default set of sections instead of adding a flag to it.
sivo_status sivo_sched_set_node_weight(sivo_port_info *pi, sivo_sched_node *node, uint16_t weight)
{
    uint8_t elem[SIVO_SCHED_ELEM_SIZE];
    sivo_memcpy(elem, node->element, SIVO_SCHED_ELEM_SIZE, SIVO_NONDMA_TO_NONDMA);
    elem[SIVO_SCHED_ELEM_VALID] = SIVO_SCHED_DFLT_VALID_SECTIONS;
    KepPutLe16(elem + SIVO_SCHED_ELEM_CIR_WEIGHT, weight);
    KepPutLe16(elem + SIVO_SCHED_ELEM_EIR_WEIGHT, weight);
    return sivo_sched_update_elem(pi->hw, node, elem);
}

// Finds the queue's context, then its node through q_teid, sets the limit on the node and saves it
// in the context last. Passing SIVO_SCHED_DFLT_BW as bw removes the limit and its record.
sivo_status sivo_cfg_q_bw_lmt(sivo_port_info *pi, uint16_t vsi_handle, uint8_t tc, uint16_t q_handle,
                              uint8_t rl_type, uint32_t bw)
{
    if (pi == nullptr || !sivo_is_vsi_valid(pi->hw, vsi_handle)) {
        return SIVO_ERR_PARAM;
    }
    sivo_hw *hw = pi->hw;
    // Starts as an error so that a missing context, a missing node and a node that is not a leaf
    // all end in SIVO_ERR_PARAM without branches of their own.
    sivo_status status = SIVO_ERR_PARAM;
    sivo_acquire_lock(&pi->sched_lock);
    // The lookup is made under sched_lock, and the lock is kept until the save, so context and
    // node stay in step for the whole change.
    sivo_lan_q_ctx *q_ctx = sivo_sched_q_ctx(hw, vsi_handle, tc, q_handle);
    sivo_sched_node *node = q_ctx != nullptr ? sivo_sched_find_node(pi->sched_root, q_ctx->q_teid) : nullptr;
    if (node == nullptr) {
        sivo_debug_print(hw, SIVO_DBG_SCHED, "Wrong q_teid\n");
    } else if (sivo_sched_node_type(node) == SIVO_AQC_ELEM_TYPE_LEAF) {
        status = SIVO_SUCCESS;
        // A shared limit needs a layer that can hold it and a node placed suitably for that layer.
        // Both are checked before the node is touched; min and max limits skip this step.
        if (rl_type == SIVO_SHARED_BW) {
            const uint8_t sel_layer = sivo_sched_get_rl_prof_layer(pi, rl_type, node->layer);
            status = sel_layer == SIVO_SCHED_INVAL_LAYER_NUM ? SIVO_ERR_PARAM
                                                              : sivo_sched_validate_srl_node(node, sel_layer);
        }
        if (status == SIVO_SUCCESS) {
            status = sivo_sched_set_node_bw_lmt(pi, node, rl_type, bw);
        }
        if (status == SIVO_SUCCESS) {
            sivo_sched_save_bw(&q_ctx->bw_t_info, rl_type, bw);
        }
    }
    sivo_release_lock(&pi->sched_lock);
    return status;
}

sivo_status sivo_cfg_q_bw_dflt_lmt(sivo_port_info *pi, uint16_t vsi_handle, uint8_t tc, uint16_t q_handle,
                                   uint8_t rl_type)
{
    return sivo_cfg_q_bw_lmt(pi, vsi_handle, tc, q_handle, rl_type, SIVO_SCHED_DFLT_BW);
}

namespace {
// The node of (ID, kind, class); null when there is none.
sivo_sched_node *sivo_sched_node_of_kind(sivo_port_info *pi, uint32_t id, uint32_t agg_type, uint8_t tc)
{
    sivo_hw *hw = pi->hw;
    sivo_sched_node *tc_node = sivo_sched_get_tc_node(pi, tc);
    // What id means depends on the kind: an aggregator ID, a VSI handle, or the TEID of a queue
    // node. The class matters for the first two only, as the queue kinds search the whole tree
    // from the root.
    switch (agg_type) {
    case SIVO_AGG_TYPE_AGG:
        return tc_node != nullptr ? sivo_sched_get_agg_node(pi, tc_node, id) : nullptr;
    case SIVO_AGG_TYPE_VSI: {
        // The size test must come before the casts. An id of 65537 would otherwise shrink to 1 and
        // select another VSI. The tc test guards the index into vsi_node below.
        if (id > UINT16_MAX || !sivo_is_vsi_valid(hw, static_cast<uint16_t>(id)) || tc >= SIVO_MAX_TRAFFIC_CLASS) {
            return nullptr;
        }
        return sivo_get_vsi_ctx(hw, static_cast<uint16_t>(id))->vsi_node[tc];
    }
    // For a queue group the id is that of a node below it, and the group is reached as that node's
    // parent. The root has no parent to offer, so null is a possible result here too.
    case SIVO_AGG_TYPE_Q_GRP: {
        sivo_sched_node *node = sivo_sched_find_node(pi->sched_root, id);
        return node != nullptr ? node->parent : nullptr;
    }
    case SIVO_AGG_TYPE_Q:
        return sivo_sched_find_node(pi->sched_root, id);
    default:
        return nullptr;
    }
}

// Expects sched_lock to be held by the caller, and must not take it itself, since the public
// wrapper below already has it.
sivo_status sivo_sched_set_node_bw_lmt_per_tc_locked(sivo_port_info *pi, uint32_t id, uint32_t agg_type, uint8_t tc,
                                                     uint8_t rl_type, uint32_t bw)
{
    sivo_sched_node *node = sivo_sched_node_of_kind(pi, id, agg_type, tc);
    if (node == nullptr) {
        sivo_debug_print(pi->hw, SIVO_DBG_SCHED, "Wrong id, agg type, or tc\n");
        return SIVO_ERR_PARAM;
    }
    return sivo_sched_set_node_bw_lmt(pi, node, rl_type, bw);
}
} // namespace

// Takes the lock around lookup and update, but saves nothing. A caller that wants the limit kept
// for replay has to save it afterwards, as the VSI and aggregator functions below do.
sivo_status sivo_sched_set_node_bw_lmt_per_tc(sivo_port_info *pi, uint32_t id, uint32_t agg_type, uint8_t tc,
                                              uint8_t rl_type, uint32_t bw)
{
    if (pi == nullptr || rl_type == SIVO_UNKNOWN_BW) {
        return SIVO_ERR_PARAM;
    }
    sivo_acquire_lock(&pi->sched_lock);
    const sivo_status status = sivo_sched_set_node_bw_lmt_per_tc_locked(pi, id, agg_type, tc, rl_type, bw);
    sivo_release_lock(&pi->sched_lock);
    return status;
}

// Sets the limit first and records it only on success. Null pi and an out-of-range tc are rejected
// inside the first call, which is why pi and bw_t_info[tc] can be used below without further
// tests.
sivo_status sivo_cfg_vsi_bw_lmt_per_tc(sivo_port_info *pi, uint16_t vsi_handle, uint8_t tc, uint8_t rl_type,
                                       uint32_t bw)
{
    sivo_status status = sivo_sched_set_node_bw_lmt_per_tc(pi, vsi_handle, SIVO_AGG_TYPE_VSI, tc, rl_type, bw);
    if (status == SIVO_SUCCESS) {
        // The call above has already released sched_lock, so it is taken again for the record.
        sivo_acquire_lock(&pi->sched_lock);
        sivo_vsi_ctx *vsi = sivo_get_vsi_ctx(pi->hw, vsi_handle);
        if (vsi == nullptr) {
            status = SIVO_ERR_PARAM;
        } else {
            sivo_sched_save_bw(&vsi->bw_t_info[tc], rl_type, bw);
        }
        sivo_release_lock(&pi->sched_lock);
    }
    return status;
}

sivo_status sivo_cfg_vsi_bw_dflt_lmt_per_tc(sivo_port_info *pi, uint16_t vsi_handle, uint8_t tc, uint8_t rl_type)
{
    return sivo_cfg_vsi_bw_lmt_per_tc(pi, vsi_handle, tc, rl_type, SIVO_SCHED_DFLT_BW);
}

// Follows the VSI version, but the record belongs to the aggregator and is written only for a
// class in its tc_bitmap.
sivo_status sivo_cfg_agg_bw_lmt_per_tc(sivo_port_info *pi, uint32_t agg_id, uint8_t tc, uint8_t rl_type,
                                       uint32_t bw)
{
    sivo_status status = sivo_sched_set_node_bw_lmt_per_tc(pi, agg_id, SIVO_AGG_TYPE_AGG, tc, rl_type, bw);
    if (status == SIVO_SUCCESS) {
        sivo_acquire_lock(&pi->sched_lock);
        sivo_sched_agg *agg = sivo_get_agg_info(pi->hw, agg_id);
        // With tc_bitmap 0x05, classes 0 and 2 can be recorded; for class 1 the test yields 0 and
        // the call reports SIVO_ERR_PARAM.
        if (agg == nullptr || (agg->tc_bitmap & (1u << tc)) == 0) {
            status = SIVO_ERR_PARAM;
        } else {
            sivo_sched_save_bw(&agg->bw_t_info[tc], rl_type, bw);
        }
        sivo_release_lock(&pi->sched_lock);
    }
    return status;
}

sivo_status sivo_cfg_agg_bw_dflt_lmt_per_tc(sivo_port_info *pi, uint32_t agg_id, uint8_t tc, uint8_t rl_type)
{
    return sivo_cfg_agg_bw_lmt_per_tc(pi, agg_id, tc, rl_type, SIVO_SCHED_DFLT_BW);
}

// Works in three steps that each need the one before: write the generic section of the TC node,
// set the limit, save it in tc_bw. A class without a node returns SIVO_ERR_PARAM.
sivo_status sivo_cfg_tc_node_bw_lmt(sivo_port_info *pi, uint8_t tc, uint8_t rl_type, uint32_t bw)
{
    if (pi == nullptr || tc >= SIVO_MAX_TRAFFIC_CLASS) {
        return SIVO_ERR_PARAM;
    }
    sivo_status status = SIVO_ERR_PARAM;
    sivo_acquire_lock(&pi->sched_lock);
    sivo_sched_node *tc_node = sivo_sched_get_tc_node(pi, tc);
    if (tc_node != nullptr) {
        uint8_t elem[SIVO_SCHED_ELEM_SIZE];
        sivo_memcpy(elem, tc_node->element, SIVO_SCHED_ELEM_SIZE, SIVO_NONDMA_TO_NONDMA);
        // Assignment rather than OR: the generic section is the only one marked valid in this
        // update.
        elem[SIVO_SCHED_ELEM_VALID] = SIVO_AQC_ELEM_VALID_GENERIC;
        // The class number doubles as the node's priority, so class 3 gets priority 3, and the
        // byte is rebuilt whole with the TC flag instead of being merged with the old one.
        elem[SIVO_SCHED_ELEM_GENERIC] = static_cast<uint8_t>((tc << SIVO_AQC_ELEM_GENERIC_PRIO_S) |
                                                             SIVO_AQC_ELEM_GENERIC_TC_FLAG);
        status = sivo_sched_update_elem(pi->hw, tc_node, elem);
        if (status == SIVO_SUCCESS) {
            status = sivo_sched_set_node_bw_lmt(pi, tc_node, rl_type, bw);
        }
        if (status == SIVO_SUCCESS) {
            sivo_sched_save_bw(&pi->tc_bw[tc], rl_type, bw);
        }
    }
    sivo_release_lock(&pi->sched_lock);
    return status;
}

sivo_status sivo_cfg_tc_node_bw_dflt_lmt(sivo_port_info *pi, uint8_t tc, uint8_t rl_type)
{
    return sivo_cfg_tc_node_bw_lmt(pi, tc, rl_type, SIVO_SCHED_DFLT_BW);
}

// The root has no class, so its limit goes to the single root_bw record of the port. Note that bw
// comes before rl_type here, the reverse of the other limit functions.
sivo_status sivo_cfg_root_bw_lmt(sivo_port_info *pi, uint32_t bw, uint8_t rl_type)
{
    if (pi == nullptr || pi->sched_root == nullptr) {
        return SIVO_ERR_PARAM;
    }
    sivo_acquire_lock(&pi->sched_lock);
    const sivo_status status = sivo_sched_set_node_bw_lmt(pi, pi->sched_root, rl_type, bw);
    if (status == SIVO_SUCCESS) {
        sivo_sched_save_bw(&pi->root_bw, rl_type, bw);
    }
    sivo_release_lock(&pi->sched_lock);
    return status;
}

// The weight is 8 bits wide here, so at most 255, and is widened to 16 bits for the element and
// the record.
sivo_status sivo_cfg_tc_node_bw_alloc(sivo_port_info *pi, uint8_t tc, uint8_t rl_type, uint8_t bw_alloc)
{
    if (pi == nullptr || tc >= SIVO_MAX_TRAFFIC_CLASS) {
        return SIVO_ERR_PARAM;
    }
    sivo_status status = SIVO_ERR_PARAM;
    sivo_acquire_lock(&pi->sched_lock);
    sivo_sched_node *tc_node = sivo_sched_get_tc_node(pi, tc);
    if (tc_node != nullptr) {
        status = sivo_sched_cfg_node_bw_alloc(pi->hw, tc_node, rl_type, bw_alloc);
        if (status == SIVO_SUCCESS) {
            sivo_sched_save_bw_alloc(&pi->tc_bw[tc], rl_type, bw_alloc);
        }
    }
    sivo_release_lock(&pi->sched_lock);
    return status;
}

// Sets weights for the classes chosen in ena_tcmap. The first failure ends the loop, and classes
// handled before it keep their new weights and records.
sivo_status sivo_cfg_vsi_bw_alloc(sivo_port_info *pi, uint16_t vsi_handle, uint8_t ena_tcmap, uint8_t rl_type,
                                  const uint8_t *bw_alloc)
{
    if (pi == nullptr || bw_alloc == nullptr || !sivo_is_vsi_valid(pi->hw, vsi_handle)) {
        return SIVO_ERR_PARAM;
    }
    sivo_hw *hw = pi->hw;
    sivo_status status = SIVO_SUCCESS;
    sivo_acquire_lock(&pi->sched_lock);
    for (uint8_t tc = 0; tc < SIVO_MAX_TRAFFIC_CLASS && status == SIVO_SUCCESS; tc++) {
        // bw_alloc is indexed by class, not packed: a map of 0x05 reads entries 0 and 2, so the
        // array must reach up to the highest enabled class.
        if ((ena_tcmap & (1u << tc)) == 0) {
            continue;
        }
        sivo_sched_node *tc_node = sivo_sched_get_tc_node(pi, tc);
        sivo_sched_node *vsi_node = tc_node != nullptr ? sivo_sched_get_vsi_node(pi, tc_node, vsi_handle) : nullptr;
        // An enabled class in which the VSI has no node is skipped and does not count as an error,
        // so the call can succeed without changing anything.
        if (vsi_node == nullptr) {
            continue;
        }
        status = sivo_sched_cfg_node_bw_alloc(hw, vsi_node, rl_type, bw_alloc[tc]);
        if (status == SIVO_SUCCESS) {
            sivo_vsi_ctx *vsi = sivo_get_vsi_ctx(hw, vsi_handle);
            if (vsi == nullptr) {
                status = SIVO_ERR_PARAM;
            } else {
                sivo_sched_save_bw_alloc(&vsi->bw_t_info[tc], rl_type, bw_alloc[tc]);
            }
        }
    }
    sivo_release_lock(&pi->sched_lock);
    return status;
}

sivo_status sivo_cfg_agg_bw_alloc(sivo_port_info *pi, uint32_t agg_id, uint8_t ena_tcmap, uint8_t rl_type,
                                  const uint8_t *bw_alloc)
{
    if (pi == nullptr || bw_alloc == nullptr) {
        return SIVO_ERR_PARAM;
    }
    sivo_status status = SIVO_SUCCESS;
    sivo_acquire_lock(&pi->sched_lock);
    sivo_sched_agg *agg = sivo_get_agg_info(pi->hw, agg_id);
    if (agg == nullptr) {
        // No early return is needed: the loop condition tests status, so a missing aggregator
        // skips the loop and still reaches the single unlock at the end.
        status = SIVO_ERR_PARAM;
    }
    for (uint8_t tc = 0; tc < SIVO_MAX_TRAFFIC_CLASS && status == SIVO_SUCCESS; tc++) {
        if ((ena_tcmap & (1u << tc)) == 0) {
            continue;
        }
        sivo_sched_node *tc_node = sivo_sched_get_tc_node(pi, tc);
        sivo_sched_node *agg_node = tc_node != nullptr ? sivo_sched_get_agg_node(pi, tc_node, agg_id) : nullptr;
        if (agg_node == nullptr) {
            continue;
        }
        status = sivo_sched_cfg_node_bw_alloc(pi->hw, agg_node, rl_type, bw_alloc[tc]);
        if (status == SIVO_SUCCESS) {
            // The weight is recorded only for classes in the aggregator's tc_bitmap; a class
            // outside it ends the loop with an error.
            if ((agg->tc_bitmap & (1u << tc)) == 0) {
                status = SIVO_ERR_PARAM;
            } else {
                sivo_sched_save_bw_alloc(&agg->bw_t_info[tc], rl_type, bw_alloc[tc]);
            }
        }
    }
    sivo_release_lock(&pi->sched_lock);
    return status;
}

namespace {
// The three limits of one class on the node that carries them, saved when not default.
sivo_status sivo_sched_set_shared_lmts(sivo_port_info *pi, sivo_sched_node *node, sivo_sched_node *srl_node,
                                       sivo_bw_info *saved, uint32_t min_bw, uint32_t max_bw, uint32_t shared_bw)
{
    // Min and max go on the node itself, and only the shared limit goes on srl_node, which can be
    // a different node. Each limit is saved right after it is set, so a failure at max leaves min
    // both applied and recorded.
    sivo_status status = sivo_sched_set_node_bw_lmt(pi, node, SIVO_MIN_BW, min_bw);
    if (status != SIVO_SUCCESS) {
        return status;
    }
    if (min_bw != SIVO_SCHED_DFLT_BW) {
        sivo_sched_save_bw(saved, SIVO_MIN_BW, min_bw);
    }
    status = sivo_sched_set_node_bw_lmt(pi, node, SIVO_MAX_BW, max_bw);
    if (status != SIVO_SUCCESS) {
        return status;
    }
    if (max_bw != SIVO_SCHED_DFLT_BW) {
        sivo_sched_save_bw(saved, SIVO_MAX_BW, max_bw);
    }
    // Being the last step, its status is also the result of the whole function.
    status = sivo_sched_set_node_bw_lmt(pi, srl_node, SIVO_SHARED_BW, shared_bw);
    if (status == SIVO_SUCCESS && shared_bw != SIVO_SCHED_DFLT_BW) {
        sivo_sched_save_bw(saved, SIVO_SHARED_BW, shared_bw);
    }
    return status;
}

// The shared-limit layer chosen from the first node, and every node placed for it.
sivo_status sivo_sched_validate_srl_nodes(sivo_port_info *pi, sivo_sched_node *const *nodes)
{
    // The invalid layer number doubles as the mark for "not chosen yet". The first node present
    // fixes the layer, and each later node is checked against that same layer.
    uint8_t sel_layer = SIVO_SCHED_INVAL_LAYER_NUM;
    for (uint8_t tc = 0; tc < SIVO_MAX_TRAFFIC_CLASS; tc++) {
        if (nodes[tc] == nullptr) {
            continue;
        }
        if (sel_layer == SIVO_SCHED_INVAL_LAYER_NUM) {
            sel_layer = sivo_sched_get_rl_prof_layer(pi, SIVO_SHARED_BW, nodes[tc]->layer);
            if (sel_layer == SIVO_SCHED_INVAL_LAYER_NUM) {
                return SIVO_ERR_PARAM;
            }
        }
        const sivo_status status = sivo_sched_validate_srl_node(nodes[tc], sel_layer);
        if (status != SIVO_SUCCESS) {
            return status;
        }
    }
    // Reached as well when no class has a node at all, so an empty set passes and the callers'
    // loops decide what follows.
    return SIVO_SUCCESS;
}

// The shared limits on one class's node: through the shared rate-limit node
// at the layer the profile type takes.
sivo_status sivo_sched_node_shared_lmt(sivo_port_info *pi, sivo_sched_node *node, sivo_bw_info *bw_t_info,
                                       uint32_t min_bw, uint32_t max_bw, uint32_t shared_bw)
{
    // The layer is worked out again from this node's own layer. No usable layer gives
    // SIVO_ERR_PARAM, while a layer without a shared rate-limit node gives SIVO_ERR_CFG, so a
    // caller can tell the two apart.
    const uint8_t layer = sivo_sched_get_rl_prof_layer(pi, SIVO_SHARED_BW, node->layer);
    if (layer == SIVO_SCHED_INVAL_LAYER_NUM) {
        return SIVO_ERR_PARAM;
    }
    sivo_sched_node *srl_node = sivo_sched_get_srl_node(node, layer);
    if (srl_node == nullptr) {
        return SIVO_ERR_CFG;
    }
    return sivo_sched_set_shared_lmts(pi, node, srl_node, bw_t_info, min_bw, max_bw, shared_bw);
}
} // namespace

// Runs in two passes: gather the VSI's node in each class and check them all, then set the limits.
// A badly placed node in a late class is thus found before an earlier class has been changed.
sivo_status sivo_cfg_vsi_bw_shared_lmt(sivo_port_info *pi, uint16_t vsi_handle, uint32_t min_bw, uint32_t max_bw,
                                       uint32_t shared_bw)
{
    if (pi == nullptr || !sivo_is_vsi_valid(pi->hw, vsi_handle)) {
        return SIVO_ERR_PARAM;
    }
    sivo_hw *hw = pi->hw;
    sivo_acquire_lock(&pi->sched_lock);
    sivo_sched_node *vsi_nodes[SIVO_MAX_TRAFFIC_CLASS] = {};
    for (uint8_t tc = 0; tc < SIVO_MAX_TRAFFIC_CLASS; tc++) {
        sivo_sched_node *tc_node = sivo_sched_get_tc_node(pi, tc);
        vsi_nodes[tc] = tc_node != nullptr ? sivo_sched_get_vsi_node(pi, tc_node, vsi_handle) : nullptr;
    }
    sivo_status status = sivo_sched_validate_srl_nodes(pi, vsi_nodes);
    sivo_vsi_ctx *vsi = sivo_get_vsi_ctx(hw, vsi_handle);
    // The loop also tests the status of the check above, so a failed check means no limits are
    // set. Afterwards the first failing class stops the rest.
    for (uint8_t tc = 0; tc < SIVO_MAX_TRAFFIC_CLASS && status == SIVO_SUCCESS; tc++) {
        if (vsi_nodes[tc] == nullptr) {
            continue;
        }
        status = sivo_sched_node_shared_lmt(pi, vsi_nodes[tc], &vsi->bw_t_info[tc], min_bw, max_bw, shared_bw);
    }
    sivo_release_lock(&pi->sched_lock);
    return status;
}

sivo_status sivo_cfg_vsi_bw_no_shared_lmt(sivo_port_info *pi, uint16_t vsi_handle)
{
    // The default for all three limits sends the request down the same path as a real limit,
    // including the placement check.
    return sivo_cfg_vsi_bw_shared_lmt(pi, vsi_handle, SIVO_SCHED_DFLT_BW, SIVO_SCHED_DFLT_BW, SIVO_SCHED_DFLT_BW);
}

namespace {
// Every class with an aggregator node (all_tcs), or the one class given.
sivo_status sivo_sched_agg_shared_lmt(sivo_port_info *pi, uint32_t agg_id, bool all_tcs, uint8_t one_tc,
                                      uint32_t min_bw, uint32_t max_bw, uint32_t shared_bw)
{
    if (pi == nullptr) {
        return SIVO_ERR_PARAM;
    }
    // The lock is taken before the aggregator lookup and held until the last class is done, so the
    // early return for an unknown ID has to release it.
    sivo_acquire_lock(&pi->sched_lock);
    sivo_sched_agg *agg = sivo_get_agg_info(pi->hw, agg_id);
    if (agg == nullptr) {
        sivo_release_lock(&pi->sched_lock);
        return SIVO_ERR_PARAM;
    }
    sivo_sched_node *agg_nodes[SIVO_MAX_TRAFFIC_CLASS] = {};
    for (uint8_t tc = 0; tc < SIVO_MAX_TRAFFIC_CLASS; tc++) {
        sivo_sched_node *tc_node = sivo_sched_get_tc_node(pi, tc);
        agg_nodes[tc] = tc_node != nullptr ? sivo_sched_get_agg_node(pi, tc_node, agg_id) : nullptr;
    }
    // The check covers the aggregator's nodes in all classes, even when only one_tc is to be
    // changed.
    sivo_status status = sivo_sched_validate_srl_nodes(pi, agg_nodes);
    for (uint8_t tc = 0; tc < SIVO_MAX_TRAFFIC_CLASS && status == SIVO_SUCCESS; tc++) {
        // The two modes differ on a missing node. With all_tcs, a class without one is passed over
        // here; for a single class, such as one_tc 2, classes 0 and 1 are skipped and class 2 goes
        // on even if its node is null.
        if (all_tcs ? agg_nodes[tc] == nullptr : tc != one_tc) {
            continue;
        }
        // This matters for the single-class mode, where a class asked for by name must exist; it
        // then fails with SIVO_ERR_CFG instead of succeeding with no effect.
        if (sivo_sched_get_tc_node(pi, tc) == nullptr || agg_nodes[tc] == nullptr) {
            status = SIVO_ERR_CFG;
            break;
        }
        status = sivo_sched_node_shared_lmt(pi, agg_nodes[tc], &agg->bw_t_info[tc], min_bw, max_bw, shared_bw);
    }
    sivo_release_lock(&pi->sched_lock);
    return status;
}
} // namespace

sivo_status sivo_cfg_agg_bw_shared_lmt(sivo_port_info *pi, uint32_t agg_id, uint32_t min_bw, uint32_t max_bw,
                                       uint32_t shared_bw)
{
    // The 0 is a filler, since one_tc is not read when all_tcs is true.
    return sivo_sched_agg_shared_lmt(pi, agg_id, true, 0, min_bw, max_bw, shared_bw);
}

sivo_status sivo_cfg_agg_bw_no_shared_lmt(sivo_port_info *pi, uint32_t agg_id)
{
    return sivo_cfg_agg_bw_shared_lmt(pi, agg_id, SIVO_SCHED_DFLT_BW, SIVO_SCHED_DFLT_BW, SIVO_SCHED_DFLT_BW);
}

sivo_status sivo_cfg_agg_bw_shared_lmt_per_tc(sivo_port_info *pi, uint32_t agg_id, uint8_t tc, uint32_t min_bw,
                                              uint32_t max_bw, uint32_t shared_bw)
{
    // Without this test an out-of-range class would match nothing in the helper's loop and the
    // call would report success with nothing done.
    if (tc >= SIVO_MAX_TRAFFIC_CLASS) {
        return SIVO_ERR_PARAM;
    }
    return sivo_sched_agg_shared_lmt(pi, agg_id, false, tc, min_bw, max_bw, shared_bw);
}

sivo_status sivo_cfg_agg_bw_no_shared_lmt_per_tc(sivo_port_info *pi, uint32_t agg_id, uint8_t tc)
{
    return sivo_cfg_agg_bw_shared_lmt_per_tc(pi, agg_id, tc, SIVO_SCHED_DFLT_BW, SIVO_SCHED_DFLT_BW,
                                             SIVO_SCHED_DFLT_BW);
}

// q_ids and q_prio run in parallel: q_prio[i] belongs to the queue node with TEID q_ids[i]. Work
// stops at the first bad entry, and queues earlier in the list keep their new priority. With
// num_qs 0 it succeeds and does nothing.
sivo_status sivo_cfg_vsi_q_priority(sivo_port_info *pi, uint16_t num_qs, const uint32_t *q_ids,
                                    const uint8_t *q_prio)
{
    if (pi == nullptr || q_ids == nullptr || q_prio == nullptr) {
        return SIVO_ERR_PARAM;
    }
    sivo_status status = SIVO_SUCCESS;
    sivo_acquire_lock(&pi->sched_lock);
    for (uint16_t i = 0; i < num_qs && status == SIVO_SUCCESS; i++) {
        sivo_sched_node *node = sivo_sched_find_node(pi->sched_root, q_ids[i]);
        // Only leaf nodes are accepted, so the TEID of a group or other inner node cannot have its
        // priority changed through this call.
        if (node == nullptr || sivo_sched_node_type(node) != SIVO_AQC_ELEM_TYPE_LEAF) {
            status = SIVO_ERR_PARAM;
            break;
        }
        status = sivo_sched_cfg_sibl_node_prio(pi, node, q_prio[i]);
    }
    sivo_release_lock(&pi->sched_lock);
    return status;
}

// Sets the priority of several VSIs below one aggregator in one class, with node_prio[i] belonging
// to vsi_handle_arr[i]. Each entry is checked just before it is applied, so an invalid handle at
// index 2 leaves entries 0 and 1 changed and saved.
sivo_status sivo_cfg_agg_vsi_priority_per_tc(sivo_port_info *pi, uint32_t agg_id, uint16_t num_vsis,
                                             const uint16_t *vsi_handle_arr, const uint8_t *node_prio, uint8_t tc)
{
    if (pi == nullptr || vsi_handle_arr == nullptr || node_prio == nullptr || tc >= SIVO_MAX_TRAFFIC_CLASS) {
        return SIVO_ERR_PARAM;
    }
    sivo_hw *hw = pi->hw;
    sivo_status status = SIVO_SUCCESS;
    sivo_acquire_lock(&pi->sched_lock);
    sivo_sched_agg *agg = sivo_get_agg_info(hw, agg_id);
    sivo_sched_node *tc_node = sivo_sched_get_tc_node(pi, tc);
    sivo_sched_node *agg_node = tc_node != nullptr ? sivo_sched_get_agg_node(pi, tc_node, agg_id) : nullptr;
    if (agg == nullptr || agg_node == nullptr) {
        status = SIVO_ERR_PARAM;
    }
    for (uint16_t i = 0; i < num_vsis && status == SIVO_SUCCESS; i++) {
        const uint16_t vsi_handle = vsi_handle_arr[i];
        if (!sivo_is_vsi_valid(hw, vsi_handle)) {
            status = SIVO_ERR_PARAM;
            break;
        }
        sivo_sched_node *vsi_node = sivo_get_vsi_ctx(hw, vsi_handle)->vsi_node[tc];
        // A VSI may have a node in this class and still sit under another aggregator, so being
        // present is not enough; the node must lie in this aggregator's subtree.
        if (vsi_node == nullptr || !sivo_sched_find_node_in_subtree(hw, agg_node, vsi_node)) {
            status = SIVO_ERR_PARAM;
            break;
        }
        status = sivo_sched_cfg_sibl_node_prio(pi, vsi_node, node_prio[i]);
        if (status == SIVO_SUCCESS) {
            // Saved per VSI and class, and only after the node took the priority. A priority of 0
            // clears the record's bit.
            sivo_sched_save_prio(&sivo_get_vsi_ctx(hw, vsi_handle)->bw_t_info[tc], node_prio[i]);
        }
    }
    sivo_release_lock(&pi->sched_lock);
    return status;
}

sivo_status sivo_reset_vsi_bw_lmt(sivo_port_info *pi, uint16_t vsi_handle)
{
    if (pi == nullptr || !sivo_is_vsi_valid(pi->hw, vsi_handle)) {
        return SIVO_ERR_PARAM;
    }
    sivo_vsi_ctx *vsi = sivo_get_vsi_ctx(pi->hw, vsi_handle);
    sivo_status status = SIVO_SUCCESS;
    for (uint8_t tc = 0; tc < SIVO_MAX_TRAFFIC_CLASS && status == SIVO_SUCCESS; tc++) {
        // Works on the nodes in ag_node, not on those in vsi_node that the per-class limit
        // functions use. A null entry means there is nothing to reset in that class.
        sivo_sched_node *node = vsi->ag_node[tc];
        if (node == nullptr) {
            continue;
        }
        // Min, max and shared are put back to the default in that order, each only if the one
        // before succeeded. A failure also ends the loop, leaving later classes as they were.
        status = sivo_sched_set_node_bw_lmt(pi, node, SIVO_MIN_BW, SIVO_SCHED_DFLT_BW);
        if (status == SIVO_SUCCESS) {
            status = sivo_sched_set_node_bw_lmt(pi, node, SIVO_MAX_BW, SIVO_SCHED_DFLT_BW);
        }
        if (status == SIVO_SUCCESS) {
            status = sivo_sched_set_node_bw_lmt(pi, node, SIVO_SHARED_BW, SIVO_SCHED_DFLT_BW);
        }
    }
    return status;
}
