// Replay of the saved bandwidth settings and aggregators after the
// firmware's tree was rebuilt: the root, the class nodes, the aggregators
// with their VSIs, a VSI's settings and a queue's.
#include "sivo_osdep.h"
#include "sivo_sched_bw.h"
#include "sivo_vsi.h"

namespace {
// Bits 0 to 5, 0x3F. Anything above them in bw_t_bitmap is ignored.
constexpr uint32_t kBwBitsMask = (1u << SIVO_BW_TYPE_CNT) - 1;
constexpr uint32_t kTcBitsMask = 0xFF;

sivo_sched_agg *sivo_agg_entry(sivo_list_head *link)
{
    return sivo_list_entry_of<sivo_sched_agg>(link, offsetof(sivo_sched_agg, list_entry));
}

// The classes of a bitmap that have a class node.
uint32_t sivo_sched_get_ena_tc_bitmap(sivo_port_info *pi, uint32_t tc_bitmap)
{
    uint32_t ena = 0;
    for (uint8_t tc = 0; tc < SIVO_MAX_TRAFFIC_CLASS; tc++) {
        // Asked for 0x07 in a tree with nodes for classes 0 and 1 only, this gives 0x03. Without
        // the cut, the configuration would be asked for a class that the rebuilt tree doesn't
        // have.
        if ((tc_bitmap & (1u << tc)) != 0 && sivo_sched_get_tc_node(pi, tc) != nullptr) {
            ena |= 1u << tc;
        }
    }
    return ena;
}

// The aggregator's saved settings on its node of every class with saved bits.
sivo_status sivo_sched_replay_agg_bw(sivo_port_info *pi, sivo_sched_agg *agg)
{
    for (uint8_t tc = 0; tc < SIVO_MAX_TRAFFIC_CLASS; tc++) {
        // Comes before the node lookup, so an aggregator without a node in some class is no error
        // as long as nothing is saved for that class.
        if ((agg->bw_t_info[tc].bw_t_bitmap & kBwBitsMask) == 0) {
            continue;
        }
        sivo_sched_node *tc_node = sivo_sched_get_tc_node(pi, tc);
        sivo_sched_node *agg_node = tc_node != nullptr ? sivo_sched_get_agg_node(pi, tc_node, agg->agg_id) : nullptr;
        if (agg_node == nullptr) {
            // Saved settings without a node to carry them end the replay here; classes handled
            // earlier keep what was applied.
            return SIVO_ERR_PARAM;
        }
        const sivo_status status = sivo_sched_replay_node_bw(pi, agg_node, &agg->bw_t_info[tc]);
        if (status != SIVO_SUCCESS) {
            return status;
        }
    }
    return SIVO_SUCCESS;
}

sivo_sched_agg_vsi *sivo_agg_vsi_entry(sivo_sched_agg *agg, uint16_t vsi_handle)
{
    // Compares with the head's own address, so an empty list falls straight through to the null
    // result.
    for (sivo_list_head *p = agg->agg_vsi_list.next; p != &agg->agg_vsi_list; p = p->next) {
        auto *agg_vsi = sivo_list_entry_of<sivo_sched_agg_vsi>(p, offsetof(sivo_sched_agg_vsi, list_entry));
        if (agg_vsi->vsi_handle == vsi_handle) {
            return agg_vsi;
        }
    }
    return nullptr;
}
} // namespace

// Applies the settings in bit order, from the priority to the shared rate, and stops at the first
// failure without undoing the earlier ones. It takes no lock. The record is read without a null
// test, so callers must pass an existing one.
sivo_status sivo_sched_replay_node_bw(sivo_port_info *pi, sivo_sched_node *node, sivo_bw_info *bw_t_info)
{
    if (pi == nullptr || node == nullptr) {
        return SIVO_ERR_PARAM;
    }
    const uint32_t bits = bw_t_info->bw_t_bitmap & kBwBitsMask;
    sivo_status status = SIVO_SUCCESS;
    for (uint32_t bit = 0; bit < SIVO_BW_TYPE_CNT && status == SIVO_SUCCESS; bit++) {
        // With bits 0x0A, only bits 1 and 3 pass: the minimum rate is set, then the maximum rate.
        if ((bits & (1u << bit)) == 0) {
            continue;
        }
        switch (bit) {
        case SIVO_BW_TYPE_PRIO:
            status = sivo_sched_cfg_sibl_node_prio(pi, node, bw_t_info->generic);
            break;
        case SIVO_BW_TYPE_CIR:
            status = sivo_sched_set_node_bw_lmt(pi, node, SIVO_MIN_BW, bw_t_info->cir_bw);
            break;
        case SIVO_BW_TYPE_CIR_WT:
            status = sivo_sched_cfg_node_bw_alloc(pi->hw, node, SIVO_MIN_BW, bw_t_info->cir_bw_alloc);
            break;
        case SIVO_BW_TYPE_EIR:
            status = sivo_sched_set_node_bw_lmt(pi, node, SIVO_MAX_BW, bw_t_info->eir_bw);
            break;
        case SIVO_BW_TYPE_EIR_WT:
            status = sivo_sched_cfg_node_bw_alloc(pi->hw, node, SIVO_MAX_BW, bw_t_info->eir_bw_alloc);
            break;
        // Reached by bit 5, SIVO_BW_TYPE_SHARED, alone: the loop ends before 6 and the other five
        // bits have their own case.
        default:
            status = sivo_sched_set_node_bw_lmt(pi, node, SIVO_SHARED_BW, bw_t_info->shared_bw);
            break;
        }
    }
    return status;
}

namespace {
// Step(pi, agg) on every aggregator of the port under the scheduler lock.
template <typename AggStep>
void sivo_sched_for_each_agg(sivo_hw *hw, AggStep Step)
{
    sivo_port_info *pi = hw->port_info;
    if (pi == nullptr || sivo_list_unset_or_empty(&hw->aggregators)) {
        return;
    }
    sivo_acquire_lock(&pi->sched_lock);
    // The link to the next aggregator is read after Step returns, so Step must not free or unlink
    // the one it was given. It also runs with sched_lock held and must not take it again.
    for (sivo_list_head *p = hw->aggregators.next; p != &hw->aggregators; p = p->next) {
        Step(pi, sivo_agg_entry(p));
    }
    sivo_release_lock(&pi->sched_lock);
}
} // namespace

// Clears the current bitmaps of aggregators and their VSIs, since they describe the tree from
// before the rebuild, and keeps the replay bitmaps as the plan. It has to run before
// sivo_sched_replay_agg and sivo_replay_vsi_agg, which judge by the current bitmaps what is in
// place.
void sivo_sched_replay_agg_vsi_preinit(sivo_hw *hw)
{
    sivo_sched_for_each_agg(hw, [](sivo_port_info *, sivo_sched_agg *agg) {
        agg->tc_bitmap = 0;
        for (sivo_list_head *v = agg->agg_vsi_list.next; v != &agg->agg_vsi_list; v = v->next) {
            sivo_list_entry_of<sivo_sched_agg_vsi>(v, offsetof(sivo_sched_agg_vsi, list_entry))->tc_bitmap = 0;
        }
    });
}

void sivo_sched_replay_agg(sivo_hw *hw)
{
    sivo_sched_for_each_agg(hw, [&](sivo_port_info *pi, sivo_sched_agg *agg) {
        // Equal bitmaps mean that the aggregator is already in place, for instance because
        // sivo_replay_vsi_agg brought it up for one of its VSIs. The return leaves this step only;
        // the walk goes on.
        if ((agg->tc_bitmap & kTcBitsMask) == (agg->replay_tc_bitmap & kTcBitsMask)) {
            return;
        }
        const uint32_t replay_bitmap = sivo_sched_get_ena_tc_bitmap(pi, agg->replay_tc_bitmap);
        if (sivo_sched_cfg_agg(pi, agg->agg_id, SIVO_AGG_TYPE_AGG, &replay_bitmap) != SIVO_SUCCESS) {
            // The function returns nothing, so this message is the only sign of a failure. The
            // remaining aggregators still get their turn.
            sivo_info_print(hw, "Replay agg id[%d] failed\n", agg->agg_id);
            return;
        }
        if (sivo_sched_replay_agg_bw(pi, agg) != SIVO_SUCCESS) {
            sivo_info_print(hw, "Replay agg bw [id=%d] failed\n", agg->agg_id);
        }
    });
}

sivo_status sivo_sched_replay_root_node_bw(sivo_port_info *pi)
{
    if (pi == nullptr || pi->hw == nullptr) {
        return SIVO_ERR_PARAM;
    }
    sivo_acquire_lock(&pi->sched_lock);
    // A port without a root needs no test here: sivo_sched_replay_node_bw answers a null node with
    // SIVO_ERR_PARAM, and the lock is released as usual.
    const sivo_status status = sivo_sched_replay_node_bw(pi, pi->sched_root, &pi->root_bw);
    sivo_release_lock(&pi->sched_lock);
    return status;
}

sivo_status sivo_sched_replay_tc_node_bw(sivo_port_info *pi)
{
    if (pi == nullptr) {
        return SIVO_ERR_PARAM;
    }
    sivo_status status = SIVO_SUCCESS;
    sivo_acquire_lock(&pi->sched_lock);
    for (uint8_t tc = 0; tc < SIVO_MAX_TRAFFIC_CLASS && status == SIVO_SUCCESS; tc++) {
        sivo_sched_node *tc_node = sivo_sched_get_tc_node(pi, tc);
        // A class without a node is passed over and its record stays saved, whereas a failed
        // setting ends the loop.
        if (tc_node != nullptr) {
            status = sivo_sched_replay_node_bw(pi, tc_node, &pi->tc_bw[tc]);
        }
    }
    sivo_release_lock(&pi->sched_lock);
    return status;
}

// Finds the aggregator that holds the VSI and restores in order of dependence: the aggregator's
// nodes, its settings, the VSI's place under it, then the VSI's own settings. A failure stops the
// later steps. A VSI that is in no aggregator gives SIVO_SUCCESS with nothing replayed.
sivo_status sivo_replay_vsi_agg(sivo_hw *hw, uint16_t vsi_handle)
{
    sivo_port_info *pi = hw->port_info;
    if (pi == nullptr || !sivo_is_vsi_valid(hw, vsi_handle)) {
        return SIVO_ERR_PARAM;
    }
    sivo_acquire_lock(&pi->sched_lock);
    sivo_sched_agg *agg = nullptr;
    sivo_sched_agg_vsi *agg_vsi = nullptr;
    if (!sivo_list_unset_or_empty(&hw->aggregators)) {
        // Ends as soon as agg_vsi is found, before agg is assigned again, so the two belong
        // together afterwards. If several aggregators listed the VSI, the first would count.
        for (sivo_list_head *p = hw->aggregators.next; p != &hw->aggregators && agg_vsi == nullptr; p = p->next) {
            agg = sivo_agg_entry(p);
            agg_vsi = sivo_agg_vsi_entry(agg, vsi_handle);
        }
    }
    sivo_status status = SIVO_SUCCESS;
    if (agg_vsi != nullptr) {
        const uint32_t agg_bitmap = sivo_sched_get_ena_tc_bitmap(pi, agg->replay_tc_bitmap);
        status = sivo_sched_cfg_agg(pi, agg->agg_id, SIVO_AGG_TYPE_AGG, &agg_bitmap);
        if (status == SIVO_SUCCESS) {
            status = sivo_sched_replay_agg_bw(pi, agg);
        }
        if (status == SIVO_SUCCESS) {
            const uint32_t vsi_bitmap = sivo_sched_get_ena_tc_bitmap(pi, agg_vsi->replay_tc_bitmap);
            status = sivo_sched_assoc_vsi_to_agg(pi, agg->agg_id, vsi_handle, &vsi_bitmap);
        }
        sivo_vsi_ctx *vsi = sivo_get_vsi_ctx(hw, vsi_handle);
        for (uint8_t tc = 0; status == SIVO_SUCCESS && tc < SIVO_MAX_TRAFFIC_CLASS; tc++) {
            // Goes by the current bitmap, which the pre-initialisation zeroed, and not by the
            // wanted one, so settings are replayed just for classes marked since then.
            if ((agg_vsi->tc_bitmap & (1u << tc)) == 0) {
                continue;
            }
            sivo_sched_node *tc_node = sivo_sched_get_tc_node(pi, tc);
            sivo_sched_node *vsi_node = sivo_sched_get_vsi_node(pi, tc_node, vsi_handle);
            // If the VSI has no node in the class, the null pointer comes back as SIVO_ERR_PARAM
            // and ends the loop.
            status = sivo_sched_replay_node_bw(pi, vsi_node, &vsi->bw_t_info[tc]);
        }
    }
    sivo_release_lock(&pi->sched_lock);
    return status;
}

// Finds the queue's node by the TEID in its context, so q_teid must already be the one from the
// rebuilt tree; an unknown TEID gives SIVO_ERR_PARAM. Unlike the root and class replays it takes
// no lock, which leaves it to the caller to keep the tree still.
sivo_status sivo_sched_replay_q_bw(sivo_port_info *pi, sivo_lan_q_ctx *q_ctx)
{
    if (pi == nullptr || q_ctx == nullptr) {
        return SIVO_ERR_PARAM;
    }
    sivo_sched_node *q_node = sivo_sched_find_node(pi->sched_root, q_ctx->q_teid);
    if (q_node == nullptr) {
        return SIVO_ERR_PARAM;
    }
    return sivo_sched_replay_node_bw(pi, q_node, &q_ctx->bw_t_info);
}
