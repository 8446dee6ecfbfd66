// The VSI table of the 100-gigabit shared code: the 768 VSI handles of the
// hardware record, their contexts, and the initial switch configuration
// the bring-up reads.
#pragma once

#include <cstdint>

#include "sivo_port.h"
#include "sivo_sched_bw_info.h"
#include "sivo_status.h"
#include "sivo_type.h"

struct sivo_sched_node;

constexpr uint32_t SIVO_VSI_PROPS_SIZE = 128;

struct sivo_vsi_ctx {
    uint16_t vsi_num;
    uint16_t vsis_allocd;
    uint16_t vsis_unallocated;
    uint16_t vsi_flags;
    uint8_t info[SIVO_VSI_PROPS_SIZE];
    uint8_t alloc_from_pool;
    sivo_lan_q_ctx *lan_q_ctx[SIVO_MAX_TRAFFIC_CLASS];
    uint16_t num_lan_q_entries[SIVO_MAX_TRAFFIC_CLASS];
    // Transmit scheduler of the VSI, per traffic class: its VSI node, its
    // aggregator node, the largest LAN queue count its branch was sized
    // for, and its saved bandwidth settings.
    sivo_sched_node *vsi_node[SIVO_MAX_TRAFFIC_CLASS];
    sivo_sched_node *ag_node[SIVO_MAX_TRAFFIC_CLASS];
    uint16_t max_lanq[SIVO_MAX_TRAFFIC_CLASS];
    sivo_bw_info bw_t_info[SIVO_MAX_TRAFFIC_CLASS];
};

bool sivo_is_vsi_valid(sivo_hw *hw, uint16_t vsi_handle);
uint16_t sivo_get_hw_vsi_num(sivo_hw *hw, uint16_t vsi_handle);
sivo_vsi_ctx *sivo_get_vsi_ctx(sivo_hw *hw, uint16_t vsi_handle);
void sivo_clear_vsi_q_ctx(sivo_hw *hw, uint16_t vsi_handle);
void sivo_remove_vsi_ctx(sivo_hw *hw, uint16_t vsi_handle);
void sivo_clear_all_vsi_ctx(sivo_hw *hw);
sivo_status sivo_get_initial_sw_cfg(sivo_hw *hw);
