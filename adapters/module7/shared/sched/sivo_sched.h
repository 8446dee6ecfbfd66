// The transmit scheduler tree of the 100-gigabit shared code: the host
// mirror of each port's tree of scheduling elements, built from the
// firmware's default topology, grown with the branches of VSIs and queues,
// moved and pruned; the scheduler admin commands; the scheduler resources,
// PSM clock, fixed registers, burst size and the clean-up of every port.
#pragma once

#include <cstddef>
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

// Scheduling element (24 bytes, little-endian): byte offsets of its fields.
constexpr uint32_t SIVO_SCHED_ELEM_PARENT_TEID = 0;
constexpr uint32_t SIVO_SCHED_ELEM_NODE_TEID = 4;
constexpr uint32_t SIVO_SCHED_ELEM_TYPE = 8;
constexpr uint32_t SIVO_SCHED_ELEM_VALID = 9;
constexpr uint32_t SIVO_SCHED_ELEM_GENERIC = 10;
constexpr uint32_t SIVO_SCHED_ELEM_FLAGS = 11;
constexpr uint32_t SIVO_SCHED_ELEM_CIR_ID = 12;
constexpr uint32_t SIVO_SCHED_ELEM_CIR_WEIGHT = 14;
constexpr uint32_t SIVO_SCHED_ELEM_EIR_ID = 16;
constexpr uint32_t SIVO_SCHED_ELEM_EIR_WEIGHT = 18;
constexpr uint32_t SIVO_SCHED_ELEM_SRL_ID = 20;
// The bytes from the type on: what an element update changes.
constexpr uint32_t SIVO_SCHED_ELEM_DATA_SIZE = SIVO_SCHED_ELEM_SIZE - SIVO_SCHED_ELEM_TYPE;

// Element types.
constexpr uint8_t SIVO_AQC_ELEM_TYPE_UNDEFINED = 0;
constexpr uint8_t SIVO_AQC_ELEM_TYPE_ROOT_PORT = 1;
constexpr uint8_t SIVO_AQC_ELEM_TYPE_TC = 2;
constexpr uint8_t SIVO_AQC_ELEM_TYPE_SE_GENERIC = 3;
constexpr uint8_t SIVO_AQC_ELEM_TYPE_ENTRY_POINT = 4;
constexpr uint8_t SIVO_AQC_ELEM_TYPE_LEAF = 5;
constexpr uint8_t SIVO_AQC_ELEM_TYPE_SE_PADDED = 6;

// Valid sections of an element.
constexpr uint8_t SIVO_AQC_ELEM_VALID_GENERIC = 0x01;
constexpr uint8_t SIVO_AQC_ELEM_VALID_CIR = 0x02;
constexpr uint8_t SIVO_AQC_ELEM_VALID_EIR = 0x04;
constexpr uint8_t SIVO_AQC_ELEM_VALID_SHARED = 0x08;
// Generic byte: the sibling priority in bits 1-3.
constexpr uint8_t SIVO_AQC_ELEM_GENERIC_PRIO_S = 1;
constexpr uint8_t SIVO_AQC_ELEM_GENERIC_PRIO_M = 0x7 << SIVO_AQC_ELEM_GENERIC_PRIO_S;
constexpr uint8_t SIVO_AQC_ELEM_GENERIC_MODE_M = 0x01;
constexpr uint8_t SIVO_AQC_ELEM_GENERIC_ADJUST_S = 5;
constexpr uint8_t SIVO_AQC_ELEM_GENERIC_ADJUST_M = 0x3 << SIVO_AQC_ELEM_GENERIC_ADJUST_S;
constexpr uint8_t SIVO_AQC_ELEM_GENERIC_TC_FLAG = 0x10;
// Weight of every element this code adds.
constexpr uint16_t SIVO_SCHED_DFLT_BW_WT = 4;
constexpr uint8_t SIVO_SCHED_DFLT_VALID_SECTIONS =
    SIVO_AQC_ELEM_VALID_GENERIC | SIVO_AQC_ELEM_VALID_CIR | SIVO_AQC_ELEM_VALID_EIR;

// Topology group: an 8-byte header {parent TEID, element count} and the elements.
constexpr uint32_t SIVO_SCHED_GROUP_HDR_SIZE = 8;
constexpr uint32_t SIVO_SCHED_GROUP_PARENT_TEID = 0;
constexpr uint32_t SIVO_SCHED_GROUP_NUM_ELEMS = 4;
// A branch of the default topology: the header and room for nine elements.
constexpr uint32_t SIVO_SCHED_BRANCH_SIZE = SIVO_SCHED_GROUP_HDR_SIZE + 9 * SIVO_SCHED_ELEM_SIZE;
constexpr uint32_t SIVO_SCHED_TOPO_BUF_SIZE = 4096;
constexpr uint32_t SIVO_SCHED_MAX_BRANCHES = 8;

// Layer property records of the scheduler resources (32 bytes a layer).
constexpr uint32_t SIVO_SCHED_LAYER_PROPS_SIZE = 32;
constexpr uint32_t SIVO_SCHED_LAYER_MAX_SIBLINGS = 10;
constexpr uint32_t SIVO_SCHED_LAYER_MAX_CIR_PROFILES = 12;
constexpr uint32_t SIVO_SCHED_LAYER_MAX_EIR_PROFILES = 14;
constexpr uint32_t SIVO_SCHED_LAYER_MAX_SRL_PROFILES = 16;

// The only owner of nodes in these programs: the LAN queues.
constexpr uint8_t SIVO_SCHED_NODE_OWNER_LAN = 0;
// The layer value no layer has.
constexpr uint8_t SIVO_SCHED_INVAL_LAYER_NUM = 0xFF;

// Scheduler admin commands.
constexpr uint16_t SIVO_AQC_OPC_GET_DFLT_TOPO = 0x0400;
constexpr uint16_t SIVO_AQC_OPC_ADD_SCHED_ELEMS = 0x0401;
constexpr uint16_t SIVO_AQC_OPC_CFG_SCHED_ELEMS = 0x0403;
constexpr uint16_t SIVO_AQC_OPC_GET_SCHED_ELEMS = 0x0404;
constexpr uint16_t SIVO_AQC_OPC_MOVE_SCHED_ELEMS = 0x0408;
constexpr uint16_t SIVO_AQC_OPC_SUSPEND_SCHED_ELEMS = 0x0409;
constexpr uint16_t SIVO_AQC_OPC_RESUME_SCHED_ELEMS = 0x040A;
constexpr uint16_t SIVO_AQC_OPC_DELETE_SCHED_ELEMS = 0x040F;
constexpr uint16_t SIVO_AQC_OPC_ADD_RL_PROFILES = 0x0410;
constexpr uint16_t SIVO_AQC_OPC_QUERY_RL_PROFILES = 0x0411;
constexpr uint16_t SIVO_AQC_OPC_QUERY_SCHED_RES = 0x0412;
constexpr uint16_t SIVO_AQC_OPC_QUERY_NODE_TO_ROOT = 0x0413;
constexpr uint16_t SIVO_AQC_OPC_CFG_L2_NODE_CGD = 0x0414;
constexpr uint16_t SIVO_AQC_OPC_REMOVE_RL_PROFILES = 0x0415;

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

// Element fields of a node.
uint32_t sivo_sched_node_teid(const sivo_sched_node *node);
uint8_t sivo_sched_node_type(const sivo_sched_node *node);

// Layers of the tree derived from the layer counts.
uint8_t sivo_sched_get_vsi_layer(const sivo_hw *hw);
uint8_t sivo_sched_get_qgrp_layer(const sivo_hw *hw);
uint8_t sivo_sched_get_agg_layer(const sivo_hw *hw);

// ---- Admin commands ---------------------------------------------------------------
sivo_status sivo_aq_get_dflt_topo(sivo_hw *hw, uint8_t lport, uint8_t *buf, uint16_t buf_size,
                                  uint8_t *num_branches, sivo_cmd_details *cd);
sivo_status sivo_aq_add_sched_elems(sivo_hw *hw, uint16_t grps_req, uint8_t *buf, uint16_t buf_size,
                                    uint16_t *grps_added, sivo_cmd_details *cd);
sivo_status sivo_aq_cfg_sched_elems(sivo_hw *hw, uint16_t elems_req, uint8_t *buf, uint16_t buf_size,
                                    uint16_t *elems_cfgd, sivo_cmd_details *cd);
sivo_status sivo_aq_query_sched_elems(sivo_hw *hw, uint16_t elems_req, uint8_t *buf, uint16_t buf_size,
                                      uint16_t *elems_ret, sivo_cmd_details *cd);
sivo_status sivo_aq_move_sched_elems(sivo_hw *hw, uint16_t grps_req, uint8_t *buf, uint16_t buf_size,
                                     uint16_t *grps_moved, sivo_cmd_details *cd);
sivo_status sivo_aq_suspend_sched_elems(sivo_hw *hw, uint16_t elems_req, uint8_t *buf, uint16_t buf_size,
                                        uint16_t *elems_ret, sivo_cmd_details *cd);
sivo_status sivo_aq_resume_sched_elems(sivo_hw *hw, uint16_t elems_req, uint8_t *buf, uint16_t buf_size,
                                       uint16_t *elems_ret, sivo_cmd_details *cd);
sivo_status sivo_aq_delete_sched_elems(sivo_hw *hw, uint16_t grps_req, uint8_t *buf, uint16_t buf_size,
                                       uint16_t *grps_del, sivo_cmd_details *cd);
sivo_status sivo_aq_cfg_l2_node_cgd(sivo_hw *hw, uint16_t num_l2_nodes, uint8_t *buf, uint16_t buf_size,
                                    sivo_cmd_details *cd);
sivo_status sivo_aq_query_node_to_root(sivo_hw *hw, uint32_t node_teid, uint8_t *buf, uint16_t buf_size,
                                       sivo_cmd_details *cd);
// The element of a TEID as the firmware holds it (24 bytes out).
sivo_status sivo_query_sched_elem(sivo_hw *hw, uint32_t node_teid, uint8_t *element);

// ---- Resources, clock, registers, burst size, clean-up ----------------------------
sivo_status sivo_sched_query_res_alloc(sivo_hw *hw);
void sivo_sched_get_psm_clock(sivo_hw *hw);
void sivo_sched_clear_port(sivo_port_info *pi);
void sivo_sched_cleanup_all(sivo_hw *hw);
void sivo_sched_set_fixed_regs(sivo_hw *hw);
sivo_status sivo_cfg_rl_burst_size(sivo_hw *hw, uint32_t bytes);

// ---- The tree ------------------------------------------------------------------------
sivo_status sivo_sched_init_port(sivo_port_info *pi);
sivo_status sivo_sched_add_root(sivo_port_info *pi, const uint8_t *element);
sivo_status sivo_sched_add_node(sivo_port_info *pi, uint8_t layer, const uint8_t *element,
                                sivo_sched_node *prealloc_node);
void sivo_sched_free_node(sivo_port_info *pi, sivo_sched_node *node);
sivo_sched_node *sivo_sched_find_node(sivo_sched_node *start, uint32_t teid);
sivo_sched_node *sivo_sched_get_node(sivo_port_info *pi, uint32_t teid);
sivo_sched_node *sivo_sched_get_tc_node(sivo_port_info *pi, uint8_t tc);
sivo_sched_node *sivo_sched_get_vsi_node(sivo_port_info *pi, sivo_sched_node *tc_node, uint16_t vsi_handle);
sivo_status sivo_sched_add_elems(sivo_port_info *pi, sivo_sched_node *tc_node, sivo_sched_node *parent,
                                 uint8_t layer, uint16_t num_nodes, uint16_t *num_nodes_added,
                                 uint32_t *first_node_teid, sivo_sched_node **prealloc_nodes);
sivo_status sivo_sched_add_nodes_to_layer(sivo_port_info *pi, sivo_sched_node *tc_node, sivo_sched_node *parent,
                                          uint8_t layer, uint16_t num_nodes, uint32_t *first_node_teid,
                                          uint16_t *num_nodes_added);
// One layer of a layer-by-layer add: all num_nodes nodes under parent, or
// SIVO_ERR_CFG when the add failed or fell short.
sivo_status sivo_sched_add_whole_layer(sivo_port_info *pi, sivo_sched_node *tc_node, sivo_sched_node *parent,
                                       uint8_t layer, uint16_t num_nodes, uint32_t *first_node_teid);
// The next parent of a layer-by-layer add: the first node added, or the
// current parent's first child when the layer needed none.
sivo_sched_node *sivo_sched_next_parent(sivo_sched_node *tc_node, sivo_sched_node *parent, uint16_t needed,
                                        uint32_t first_teid);
sivo_status sivo_sched_remove_elems(sivo_hw *hw, sivo_sched_node *parent, uint32_t node_teid);
sivo_status sivo_sched_suspend_resume(sivo_hw *hw, uint32_t teid, bool suspend);
sivo_status sivo_sched_update_elem(sivo_hw *hw, sivo_sched_node *node, const uint8_t *element);
bool sivo_sched_find_node_in_subtree(sivo_hw *hw, sivo_sched_node *base, sivo_sched_node *node);
bool sivo_sched_leaf_present(sivo_sched_node *node);
sivo_status sivo_sched_move_nodes(sivo_port_info *pi, sivo_sched_node *parent, uint16_t num_items,
                                  const uint32_t *list);
bool sivo_sched_check_subtree(sivo_hw *hw, sivo_sched_node *node);

// ---- VSI branches -------------------------------------------------------------------
sivo_status sivo_sched_cfg_vsi(sivo_port_info *pi, uint16_t vsi_handle, uint8_t tc, uint16_t maxqs, uint8_t owner,
                               bool enable);
sivo_status sivo_sched_remove_vsi(sivo_port_info *pi, uint16_t vsi_handle);
// Removes a VSI's LAN configuration from the scheduler: its branch under
// every traffic class (refused while queue leaves still hang from it).
sivo_status sivo_rm_vsi_lan_cfg(sivo_port_info *pi, uint16_t vsi_handle);
sivo_sched_node *sivo_sched_get_free_qparent(sivo_port_info *pi, uint16_t vsi_handle, uint8_t tc, uint8_t owner);

// ---- Multi-port extras of the bring-up ---------------------------------------------
sivo_status sivo_sched_add_tc_nodes(sivo_port_info *pi);
sivo_status sivo_sched_remove_tc_nodes(sivo_port_info *pi);
sivo_status sivo_sched_cfg_root_cgd(sivo_port_info *pi);
sivo_status sivo_sched_copy_cgd(sivo_port_info *src, sivo_port_info *dst, uint16_t count);

// Appends a node at the end of the sibling chain of its (tc, layer).
void sivo_sched_link_sibling(sivo_port_info *pi, sivo_sched_node *node);
