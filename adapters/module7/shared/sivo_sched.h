// The transmit scheduler of the 100-gigabit shared code as the hardware
// initialization and release use it: the port tree set-up (built only with
// transmit/receive initialization), the scheduler resources, the PSM clock,
// the fixed registers, the burst size and the clean-up of every port.
#pragma once

#include <cstdint>

#include "sivo_port.h"
#include "sivo_status.h"
#include "sivo_type.h"

constexpr uint32_t SIVO_SCHED_ELEM_SIZE = 24;
constexpr uint8_t SIVO_SCHED_PORT_STATE_INIT = 0;
constexpr uint8_t SIVO_SCHED_PORT_STATE_READY = 1;
// Burst size the hardware initialization sets while none is configured.
constexpr uint32_t SIVO_SCHED_DFLT_BURST_SIZE = 15360;
// PSM clocks of the internal port speeds.
constexpr uint32_t SIVO_PSM_CLK_367MHZ_IN_HZ = 367647059;
constexpr uint32_t SIVO_PSM_CLK_416MHZ_IN_HZ = 416666667;
constexpr uint32_t SIVO_PSM_CLK_446MHZ_IN_HZ = 446428571;
constexpr uint32_t SIVO_PSM_CLK_390MHZ_IN_HZ = 390625000;

// One node of a port's scheduler mirror.
struct sivo_sched_node {
    sivo_sched_node *parent;
    sivo_sched_node *next_sibling;
    sivo_sched_node **children;
    uint8_t element[SIVO_SCHED_ELEM_SIZE];
    uint32_t aggregator_id;
    uint16_t vsi_handle;
    uint16_t child_count;
    uint8_t in_use;
    uint8_t layer;
    uint8_t tc;
    uint8_t owner;
    uint8_t cgd;
};

sivo_status sivo_sched_init_port(sivo_port_info *pi);
sivo_status sivo_sched_query_res_alloc(sivo_hw *hw);
void sivo_sched_get_psm_clock(sivo_hw *hw);
void sivo_sched_clear_port(sivo_port_info *pi);
void sivo_sched_cleanup_all(sivo_hw *hw);
void sivo_sched_set_fixed_regs(sivo_hw *hw);
sivo_status sivo_cfg_rl_burst_size(sivo_hw *hw, uint32_t bytes);
// Multi-port extras of the bring-up.
sivo_status sivo_sched_add_tc_nodes(sivo_port_info *pi);
sivo_status sivo_sched_cfg_root_cgd(sivo_port_info *pi);
// Aggregators.
void sivo_sched_clear_agg(sivo_hw *hw);
