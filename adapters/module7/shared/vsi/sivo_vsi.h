// The VSI table of the 100-gigabit shared code: the 768 VSI handles of the
// hardware record, their contexts, the VSI admin commands, and the initial
// switch configuration the bring-up reads.
#pragma once

#include <cstdint>

#include "sivo_port.h"
#include "sivo_sched_bw_info.h"
#include "sivo_status.h"
#include "sivo_type.h"

struct sivo_cmd_details;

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

// VSI admin commands (the 128-byte properties travel in ctx->info).
constexpr uint16_t SIVO_AQC_OPC_ADD_VSI = 0x0210;
constexpr uint16_t SIVO_AQC_OPC_UPDATE_VSI = 0x0211;
constexpr uint16_t SIVO_AQC_OPC_GET_VSI_PARAMS = 0x0212;
constexpr uint16_t SIVO_AQC_OPC_FREE_VSI = 0x0213;
constexpr uint16_t SIVO_AQ_VSI_NUM_M = 0x03FF;
constexpr uint16_t SIVO_AQ_VSI_IS_VALID = 0x8000;

[[nodiscard]] sivo_status sivo_aq_add_vsi(sivo_hw *hw, sivo_vsi_ctx *vsi_ctx, sivo_cmd_details *cd);
[[nodiscard]] sivo_status sivo_aq_update_vsi(sivo_hw *hw, sivo_vsi_ctx *vsi_ctx, sivo_cmd_details *cd);
[[nodiscard]] sivo_status sivo_aq_get_vsi_params(sivo_hw *hw, sivo_vsi_ctx *vsi_ctx, sivo_cmd_details *cd);
[[nodiscard]] sivo_status sivo_aq_free_vsi(sivo_hw *hw, sivo_vsi_ctx *vsi_ctx, bool keep_vsi_alloc,
                                           sivo_cmd_details *cd);
// The same through the table: the handle's context is made on the first
// successful add (a copy of the caller's record) and removed by the free.
[[nodiscard]] sivo_status sivo_add_vsi(sivo_hw *hw, uint16_t vsi_handle, sivo_vsi_ctx *vsi_ctx, sivo_cmd_details *cd);
[[nodiscard]] sivo_status sivo_update_vsi(sivo_hw *hw, uint16_t vsi_handle, sivo_vsi_ctx *vsi_ctx,
                                          sivo_cmd_details *cd);
[[nodiscard]] sivo_status sivo_free_vsi(sivo_hw *hw, uint16_t vsi_handle, sivo_vsi_ctx *vsi_ctx, bool keep_vsi_alloc,
                                        sivo_cmd_details *cd);

// ---- Switch configuration ----------------------------------------------------------

constexpr uint16_t SIVO_AQC_OPC_GET_SW_CFG = 0x0200;
constexpr uint16_t SIVO_SW_CFG_MAX_BUF_LEN = 2048;
constexpr uint32_t SIVO_SW_CFG_ELEM_SIZE = 6;
// Element types of the switch configuration (bits 15-14 of the first word).
constexpr uint8_t SIVO_AQC_SW_CFG_PHYS_PORT = 0;
constexpr uint8_t SIVO_AQC_SW_CFG_VIRT_PORT = 1;
constexpr uint8_t SIVO_AQC_SW_CFG_VSI = 2;
constexpr uint8_t SIVO_AQC_SW_CFG_SRV_PORT = 3;
constexpr uint16_t SIVO_AQC_SW_CFG_NUM_M = 0x03FF;
constexpr uint16_t SIVO_AQC_SW_CFG_PF_VF_NUM_M = 0x7FFF;
constexpr uint16_t SIVO_AQC_SW_CFG_IS_VF = 0x8000;
constexpr uint16_t SIVO_FW_VSI_NUM_NONE = 0xFF;
constexpr uint8_t SIVO_PHYS_PORT_NONE = 0xFF;

[[nodiscard]] sivo_status sivo_aq_get_sw_cfg(sivo_hw *hw, uint8_t *buf, uint16_t buf_size, uint16_t *req_desc,
                                             uint16_t *num_elems, sivo_cmd_details *cd);
sivo_status sivo_get_initial_sw_cfg(sivo_hw *hw);
void sivo_init_port_info(sivo_port_info *pi, uint16_t vsi_port_num, uint8_t type, uint16_t swid, uint16_t pf_vf_num,
                         bool is_vf);
sivo_status sivo_dump_sw_cfg(sivo_hw *hw);
