// Transmit bandwidth on top of the scheduler tree: rate-limit profiles the
// firmware keeps per layer, the minimum, maximum and shared limits, weights
// and priorities of queues, VSIs, aggregators, traffic classes and the
// root, the aggregators that group VSIs, and the replay of every saved
// setting after the firmware's tree was rebuilt.
#pragma once

#include <cstddef>
#include <cstdint>

#include "sivo_port.h"
#include "sivo_sched.h"
#include "sivo_sched_bw_info.h"
#include "sivo_status.h"
#include "sivo_type.h"

// Rate-limit types.
constexpr uint8_t SIVO_UNKNOWN_BW = 0;
// Replay passes cir_bw and cir_bw_alloc back under this type, so it stands for the CIR half of
// sivo_bw_info.
constexpr uint8_t SIVO_MIN_BW = 1;
// The counterpart for eir_bw and eir_bw_alloc.
constexpr uint8_t SIVO_MAX_BW = 2;
// A rate only: sivo_bw_info has a shared_bw field but no shared weight beside it.
constexpr uint8_t SIVO_SHARED_BW = 3;
// Rate value that removes a limit.
constexpr uint32_t SIVO_SCHED_DFLT_BW = 0xFFFFFFFF;
constexpr uint16_t SIVO_SCHED_DFLT_RL_PROF_ID = 0;
// Has the same value, 0xFFFF, as SIVO_SCHED_INVAL_PROF_ID, so the two can't be told apart once
// stored; only the place an ID came from tells which is meant.
constexpr uint16_t SIVO_SCHED_NO_SHARED_RL_PROF_ID = 0xFFFF;
constexpr uint16_t SIVO_SCHED_INVAL_PROF_ID = 0xFFFF;
// Rates a profile can carry, kbit/s.
constexpr uint32_t SIVO_SCHED_MIN_BW = 500;
// 100 Gbit/s in kbit/s. SIVO_SCHED_DFLT_BW lies far above it, so code has to test for that value
// before it checks the range, or the removal of a limit would be refused as a rate out of range.
constexpr uint32_t SIVO_SCHED_MAX_BW = 100000000;

// Node kinds of the per-class limit operation.
constexpr uint32_t SIVO_AGG_TYPE_AGG = 2;
// The type that replay hands to sivo_sched_cfg_agg when it builds an aggregator again.
constexpr uint32_t SIVO_AGG_TYPE_VSI = 3;
constexpr uint32_t SIVO_AGG_TYPE_Q_GRP = 4;
constexpr uint32_t SIVO_AGG_TYPE_Q = 5;
constexpr uint32_t SIVO_DFLT_AGG_ID = 0;

// Rate-limit profile element (12 bytes): byte offsets.
constexpr uint32_t SIVO_RL_PROF_ELEM_SIZE = 12;
// Level and flags take one byte each and the five fields after them two bytes each: 2 + 5 * 2 =
// 12, the element size.
constexpr uint32_t SIVO_RL_PROF_LEVEL = 0;
constexpr uint32_t SIVO_RL_PROF_FLAGS = 1;
constexpr uint32_t SIVO_RL_PROF_ID = 2;
constexpr uint32_t SIVO_RL_PROF_MAX_BURST = 4;
constexpr uint32_t SIVO_RL_PROF_MULTIPLY = 6;
constexpr uint32_t SIVO_RL_PROF_WAKE_UP = 8;
constexpr uint32_t SIVO_RL_PROF_ENCODE = 10;
// Leaves the two low bits, values 0 to 3; the rest of the byte has to be masked off before a type
// is compared.
constexpr uint8_t SIVO_RL_PROF_TYPE_M = 0x3;

// One firmware rate-limit profile.
struct sivo_rl_profile {
    // Held as raw bytes in the element's own layout and reached through the offsets above, so the
    // compiler's padding never enters into it. Fields of two bytes need explicit byte-order
    // access.
    uint8_t profile[SIVO_RL_PROF_ELEM_SIZE];
    sivo_list_head list_entry;
    uint32_t bw;
    // Reference count of the profile. It doesn't hold the profile back at port clean-up, where
    // sivo_sched_clear_rl_profiles drops it whatever the count.
    uint16_t prof_id_ref;
};

// One VSI of an aggregator.
struct sivo_sched_agg_vsi {
    sivo_list_head list_entry;
    // Classes in which the VSI is placed under the aggregator now, bit n for class n. The replay
    // pre-initialisation zeroes it, and sivo_replay_vsi_agg reads it after the association to pick
    // the classes whose VSI settings go back.
    uint32_t tc_bitmap;
    uint16_t vsi_handle;
    // Classes the VSI should have after a rebuild. The pre-initialisation leaves it alone, so the
    // wish outlives the zeroing of tc_bitmap.
    uint32_t replay_tc_bitmap;
};

// One aggregator.
struct sivo_sched_agg {
    // Circular list of sivo_sched_agg_vsi with this head as its end mark. The replay walks stop
    // only on coming back to the head and don't test for a null next here, so the head must be set
    // up before the aggregator goes on hw->aggregators.
    sivo_list_head agg_vsi_list;
    sivo_list_head list_entry;
    // Classes the aggregator is configured for now. sivo_sched_replay_agg compares the low eight
    // bits with replay_tc_bitmap: 0x00 against 0x03 starts a replay, 0x03 against 0x03 is passed
    // over.
    uint32_t tc_bitmap;
    uint32_t agg_id;
    uint32_t agg_type;
    // One record per class, because the aggregator has a separate node under each class node. A
    // record with no bits set makes replay skip its class.
    sivo_bw_info bw_t_info[SIVO_MAX_TRAFFIC_CLASS];
    // The classes to restore. Replay cuts a copy of it down to the classes that have a node and
    // leaves this field whole.
    uint32_t replay_tc_bitmap;
};

// The record that holds a list link.
template <typename T> T *sivo_list_entry_of(sivo_list_head *link, size_t offset)
{
    // Steps back from the link to the start of its record: with the link at byte 8, a link at
    // 0x1008 gives 0x1000. The offset must be that of the very member which is on the list;
    // sivo_sched_agg has two sivo_list_head members, and the wrong one would compile just as well.
    // A list's head isn't inside an element and must not be passed.
    return reinterpret_cast<T *>(reinterpret_cast<char *>(link) - offset);
}
// A list head that was never set up counts as empty.
inline bool sivo_list_unset_or_empty(const sivo_list_head *head)
{
    // A null next is what zeroed memory holds, and a head that points at itself is an empty
    // circular list. Callers test this before a walk, which would otherwise follow the null
    // pointer.
    return head->next == nullptr || head->next == head;
}

// ---- Profiles and node limits ---------------------------------------------------------
sivo_status sivo_aq_add_rl_profile(sivo_hw *hw, uint16_t num_profiles, uint8_t *buf, uint16_t buf_size,
                                   uint16_t *num_processed, sivo_cmd_details *cd);
sivo_status sivo_aq_query_rl_profile(sivo_hw *hw, uint16_t num_profiles, uint8_t *buf, uint16_t buf_size,
                                     sivo_cmd_details *cd);
sivo_status sivo_aq_remove_rl_profile(sivo_hw *hw, uint16_t num_profiles, uint8_t *buf, uint16_t buf_size,
                                      uint16_t *num_processed, sivo_cmd_details *cd);
// The rate of kbit/s as profile fields (multiplier, wake-up, encoding); false when none fits.
bool sivo_sched_bw_to_rl_profile(sivo_hw *hw, uint32_t bw, uint8_t *profile);
uint8_t sivo_sched_get_rl_prof_layer(sivo_port_info *pi, uint8_t rl_type, uint8_t layer_index);
// The root, class and aggregator replays reach this with pi->sched_lock already held.
sivo_status sivo_sched_set_node_bw_lmt(sivo_port_info *pi, sivo_sched_node *node, uint8_t rl_type, uint32_t bw);
sivo_status sivo_sched_del_rl_profile(sivo_hw *hw, sivo_rl_profile *rl_info);
void sivo_sched_purge_rl_profiles(sivo_hw *hw);
// Port clean-up: every profile of every layer, referenced or not.
void sivo_sched_clear_rl_profiles(sivo_hw *hw);
sivo_status sivo_sched_validate_srl_node(sivo_sched_node *node, uint8_t sel_layer);
sivo_sched_node *sivo_sched_get_srl_node(sivo_sched_node *node, uint8_t srl_layer);

// ---- Saved settings ---------------------------------------------------------------------
void sivo_set_clear_cir_bw(sivo_bw_info *bw_t_info, uint32_t bw);
void sivo_set_clear_eir_bw(sivo_bw_info *bw_t_info, uint32_t bw);
void sivo_set_clear_shared_bw(sivo_bw_info *bw_t_info, uint32_t bw);
// Replay acts on a saved field only if its bit in bw_t_bitmap is set, so a value and its bit have
// to change together.
void sivo_sched_save_bw(sivo_bw_info *bw_t_info, uint8_t rl_type, uint32_t bw);
void sivo_sched_save_bw_alloc(sivo_bw_info *bw_t_info, uint8_t rl_type, uint16_t bw_alloc);
void sivo_sched_save_prio(sivo_bw_info *bw_t_info, uint8_t priority);

// ---- Weights and priorities --------------------------------------------------------------
sivo_status sivo_sched_cfg_node_bw_alloc(sivo_hw *hw, sivo_sched_node *node, uint8_t rl_type, uint16_t bw_alloc);
sivo_status sivo_sched_cfg_sibl_node_prio(sivo_port_info *pi, sivo_sched_node *node, uint8_t priority);
sivo_status sivo_sched_set_node_priority(sivo_port_info *pi, sivo_sched_node *node, uint16_t priority);
sivo_status sivo_sched_set_node_weight(sivo_port_info *pi, sivo_sched_node *node, uint16_t weight);

// ---- Per-object operations ----------------------------------------------------------------
sivo_status sivo_cfg_q_bw_lmt(sivo_port_info *pi, uint16_t vsi_handle, uint8_t tc, uint16_t q_handle,
                              uint8_t rl_type, uint32_t bw);
sivo_status sivo_cfg_q_bw_dflt_lmt(sivo_port_info *pi, uint16_t vsi_handle, uint8_t tc, uint16_t q_handle,
                                   uint8_t rl_type);
sivo_status sivo_sched_set_node_bw_lmt_per_tc(sivo_port_info *pi, uint32_t id, uint32_t agg_type, uint8_t tc,
                                              uint8_t rl_type, uint32_t bw);
sivo_status sivo_cfg_vsi_bw_lmt_per_tc(sivo_port_info *pi, uint16_t vsi_handle, uint8_t tc, uint8_t rl_type,
                                       uint32_t bw);
sivo_status sivo_cfg_vsi_bw_dflt_lmt_per_tc(sivo_port_info *pi, uint16_t vsi_handle, uint8_t tc, uint8_t rl_type);
sivo_status sivo_cfg_agg_bw_lmt_per_tc(sivo_port_info *pi, uint32_t agg_id, uint8_t tc, uint8_t rl_type,
                                       uint32_t bw);
sivo_status sivo_cfg_agg_bw_dflt_lmt_per_tc(sivo_port_info *pi, uint32_t agg_id, uint8_t tc, uint8_t rl_type);
sivo_status sivo_cfg_tc_node_bw_lmt(sivo_port_info *pi, uint8_t tc, uint8_t rl_type, uint32_t bw);
sivo_status sivo_cfg_tc_node_bw_dflt_lmt(sivo_port_info *pi, uint8_t tc, uint8_t rl_type);
sivo_status sivo_cfg_root_bw_lmt(sivo_port_info *pi, uint32_t bw, uint8_t rl_type);
// The weight is one byte here but 16 bits in sivo_sched_cfg_node_bw_alloc and in the saved record,
// so this call can't carry a weight above 255.
sivo_status sivo_cfg_tc_node_bw_alloc(sivo_port_info *pi, uint8_t tc, uint8_t rl_type, uint8_t bw_alloc);
sivo_status sivo_cfg_vsi_bw_alloc(sivo_port_info *pi, uint16_t vsi_handle, uint8_t ena_tcmap, uint8_t rl_type,
                                  const uint8_t *bw_alloc);
sivo_status sivo_cfg_agg_bw_alloc(sivo_port_info *pi, uint32_t agg_id, uint8_t ena_tcmap, uint8_t rl_type,
                                  const uint8_t *bw_alloc);
sivo_status sivo_cfg_vsi_bw_shared_lmt(sivo_port_info *pi, uint16_t vsi_handle, uint32_t min_bw, uint32_t max_bw,
                                       uint32_t shared_bw);
sivo_status sivo_cfg_vsi_bw_no_shared_lmt(sivo_port_info *pi, uint16_t vsi_handle);
sivo_status sivo_cfg_agg_bw_shared_lmt(sivo_port_info *pi, uint32_t agg_id, uint32_t min_bw, uint32_t max_bw,
                                       uint32_t shared_bw);
sivo_status sivo_cfg_agg_bw_no_shared_lmt(sivo_port_info *pi, uint32_t agg_id);
sivo_status sivo_cfg_agg_bw_shared_lmt_per_tc(sivo_port_info *pi, uint32_t agg_id, uint8_t tc, uint32_t min_bw,
                                              uint32_t max_bw, uint32_t shared_bw);
sivo_status sivo_cfg_agg_bw_no_shared_lmt_per_tc(sivo_port_info *pi, uint32_t agg_id, uint8_t tc);
sivo_status sivo_cfg_vsi_q_priority(sivo_port_info *pi, uint16_t num_qs, const uint32_t *q_ids,
                                    const uint8_t *q_prio);
sivo_status sivo_cfg_agg_vsi_priority_per_tc(sivo_port_info *pi, uint32_t agg_id, uint16_t num_vsis,
                                             const uint16_t *vsi_handle_arr, const uint8_t *node_prio, uint8_t tc);
sivo_status sivo_reset_vsi_bw_lmt(sivo_port_info *pi, uint16_t vsi_handle);

// ---- Aggregators ----------------------------------------------------------------------------
sivo_sched_agg *sivo_get_agg_info(sivo_hw *hw, uint32_t agg_id);
// Replay takes a null result to mean that the aggregator has no node in this class and answers
// SIVO_ERR_PARAM.
sivo_sched_node *sivo_sched_get_agg_node(sivo_port_info *pi, sivo_sched_node *tc_node, uint32_t agg_id);
// Takes the classes by value in one byte, one bit per class, whereas sivo_sched_cfg_agg takes a
// pointer to a 32-bit map.
sivo_status sivo_cfg_agg(sivo_port_info *pi, uint32_t agg_id, uint32_t agg_type, uint8_t tc_bitmap);
sivo_status sivo_move_vsi_to_agg(sivo_port_info *pi, uint32_t agg_id, uint16_t vsi_handle, uint8_t tc_bitmap);
sivo_status sivo_rm_agg_cfg(sivo_port_info *pi, uint32_t agg_id);
void sivo_sched_clear_agg(sivo_hw *hw);
// Removes a VSI from the first aggregator that holds it.
void sivo_sched_rm_agg_vsi_info(sivo_port_info *pi, uint16_t vsi_handle);
// Steps 1-2 of the aggregator configuration and the VSI association,
// without touching the replay bitmaps.
sivo_status sivo_sched_cfg_agg(sivo_port_info *pi, uint32_t agg_id, uint32_t agg_type, const uint32_t *tc_bitmap);
// Replay configures the same aggregator first, so that there is an aggregator node for the VSI's
// node to go under.
sivo_status sivo_sched_assoc_vsi_to_agg(sivo_port_info *pi, uint32_t agg_id, uint16_t vsi_handle,
                                        const uint32_t *tc_bitmap);
// Moves a VSI's node of one class under the aggregator's node.
sivo_status sivo_sched_move_vsi_to_agg(sivo_port_info *pi, uint16_t vsi_handle, uint32_t agg_id, uint8_t tc);

// ---- Replay -----------------------------------------------------------------------------------
sivo_status sivo_sched_replay_node_bw(sivo_port_info *pi, sivo_sched_node *node, sivo_bw_info *bw_t_info);
// Depends on sivo_sched_replay_agg_vsi_preinit having run: an aggregator whose two bitmaps still
// match is taken as done and skipped.
void sivo_sched_replay_agg(sivo_hw *hw);
void sivo_sched_replay_agg_vsi_preinit(sivo_hw *hw);
sivo_status sivo_sched_replay_root_node_bw(sivo_port_info *pi);
sivo_status sivo_sched_replay_tc_node_bw(sivo_port_info *pi);
// Handles a single VSI and brings up its aggregator on the way, so it doesn't need
// sivo_sched_replay_agg to have built that aggregator before.
sivo_status sivo_replay_vsi_agg(sivo_hw *hw, uint16_t vsi_handle);
sivo_status sivo_sched_replay_q_bw(sivo_port_info *pi, sivo_lan_q_ctx *q_ctx);
