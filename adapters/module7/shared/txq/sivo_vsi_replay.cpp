// The replay of a VSI's configuration after the firmware's tables were
// rebuilt: the preparation at the first VSI (rules parked for replay, the
// aggregators' classes cleared, the root and class bandwidth applied), the
// VSI's hash configurations, rules, aggregator and its settings, and the end
// of the replay.
#include "sivo_lan_txq.h"
#include "sivo_osdep.h"
#include "sivo_replay.h"
#include "sivo_rss.h"
#include "sivo_sched_bw.h"
#include "sivo_vsi.h"

namespace {
constexpr uint16_t kBmsmFirstVsiLimit = 20;

// The port and switch record of a replay: by logical port in BMSM mode.
bool sivo_replay_port(sivo_hw *hw, uint8_t lport, sivo_port_info **pi, sivo_switch_info **sw)
{
    if (hw->port_info == nullptr || hw->switch_info == nullptr) {
        return false;
    }
    if (!hw->bmsm_mode) {
        *pi = hw->port_info;
        *sw = hw->switch_info;
        return true;
    }
    for (uint32_t i = 0; i < SIVO_NUM_PORT_RECORDS; i++) {
        if ((hw->ena_lports & (1u << i)) != 0 && hw->port_info[i].lport == lport) {
            *pi = &hw->port_info[i];
            *sw = &hw->switch_info[i];
            return true;
        }
    }
    return false;
}
} // namespace

sivo_status sivo_replay_prepare(sivo_hw *hw, sivo_switch_info *sw)
{
    if (sw == nullptr) {
        return SIVO_ERR_PARAM;
    }
    sivo_free_replay_rules(hw, sw);
    if (sw->recipe_table != nullptr) {
        for (uint32_t i = 0; i < SIVO_MAX_NUM_RECIPES; i++) {
            sivo_sw_recipe *recp = &sw->recipe_table[i];
            if (recp->filt_rules.next != nullptr && recp->replay_rules.next != nullptr) {
                sivo_list_replace_init(&recp->filt_rules, &recp->replay_rules);
            }
        }
    }
    sivo_sched_replay_agg_vsi_preinit(hw);
    if (!hw->bmsm_mode) {
        sivo_status status = sivo_sched_replay_root_node_bw(hw->port_info);
        return status == SIVO_SUCCESS ? sivo_sched_replay_tc_node_bw(hw->port_info) : status;
    }
    bool any = false;
    for (uint32_t i = 0; i < SIVO_NUM_PORT_RECORDS; i++) {
        sivo_port_info *pi = &hw->port_info[i];
        if ((hw->ena_lports & (1u << i)) == 0 || (pi->port_flags & SIVO_PORT_FLAG_INTERNAL) != 0) {
            continue;
        }
        any = true;
        sivo_status status = sivo_sched_replay_root_node_bw(pi);
        if (status == SIVO_SUCCESS) {
            status = sivo_sched_replay_tc_node_bw(pi);
        }
        if (status != SIVO_SUCCESS) {
            return status;
        }
    }
    return any ? SIVO_SUCCESS : SIVO_ERR_PARAM;
}

sivo_status sivo_replay_vsi_cfg(sivo_hw *hw, uint16_t vsi_handle, uint8_t lport)
{
    sivo_port_info *pi = nullptr;
    sivo_switch_info *sw = nullptr;
    if (!sivo_replay_port(hw, lport, &pi, &sw)) {
        return SIVO_ERR_PARAM;
    }
    if (!sivo_is_vsi_valid(hw, vsi_handle)) {
        return SIVO_ERR_PARAM;
    }
    const bool first = vsi_handle == 0 || (hw->bmsm_mode && vsi_handle < kBmsmFirstVsiLimit);
    if (first) {
        const sivo_status status = sivo_replay_prepare(hw, sw);
        if (status != SIVO_SUCCESS) {
            return status;
        }
    }
    // The VSI's hash configurations, its switch rules, then its aggregator.
    sivo_status status = sivo_rss_replay(hw, vsi_handle);
    if (status == SIVO_SUCCESS) {
        status = sivo_replay_vsi_rules(hw, pi, vsi_handle);
    }
    if (status != SIVO_SUCCESS) {
        return status;
    }
    return sivo_replay_vsi_agg(hw, vsi_handle);
}

void sivo_replay_finish(sivo_hw *hw)
{
    sivo_free_all_replay_rules(hw);
    sivo_sched_replay_agg(hw);
}
