// The J63 clock generation unit's commands (abilities, information, clock
// inputs and outputs, DPLL status and reference priorities), the lookup of
// the unit, the satellite receiver and the board's I/O expander in the
// netlist, and the names of the unit's clock inputs.
#pragma once

#include <cstdint>

#include "tesk_j63_aux.h"
#include "tesk_j63_topology.h"
#include "tesk_type.h"

#define TESK_ACI_OPC_GET_CGU_ABILITIES 0x0C61u
#define TESK_ACI_OPC_SET_CGU_INPUT_CFG 0x0C62u
#define TESK_ACI_OPC_GET_CGU_INPUT_CFG 0x0C63u
#define TESK_ACI_OPC_SET_CGU_OUTPUT_CFG 0x0C64u
#define TESK_ACI_OPC_GET_CGU_OUTPUT_CFG 0x0C65u
#define TESK_ACI_OPC_GET_CGU_DPLL_STATUS 0x0C66u
#define TESK_ACI_OPC_SET_CGU_DPLL_CFG 0x0C67u
#define TESK_ACI_OPC_SET_CGU_REF_PRIO 0x0C68u
#define TESK_ACI_OPC_GET_CGU_REF_PRIO 0x0C69u
#define TESK_ACI_OPC_GET_CGU_INFO 0x0C6Au

#define TESK_CGU_ABILITIES_BYTES 24u

// Netlist nodes (node type, part number).
#define TESK_NETLIST_NODE_CGU 9u
#define TESK_NETLIST_PART_CGU 0x24u
#define TESK_NETLIST_NODE_GPS 11u
#define TESK_NETLIST_PART_GPS 0x48u
#define TESK_NETLIST_NODE_SW_EXPANDER 1u
#define TESK_NETLIST_PART_SW_EXPANDER 0x21u

#define TESK_CGU_INPUT_PINS 10u

// The 16 parameter bytes of a clock input's configuration.
#define TESK_CGU_INPUT_CFG_BYTES 16u

struct tesk_cgu_output_cfg {
    uint8_t flags;
    uint8_t src_sel;
    uint32_t freq;
    uint32_t phase_delay;
};

struct tesk_cgu_dpll_status {
    uint8_t ref_state;
    uint16_t dpll_state;
    int64_t phase_offset; // the 48-bit signed offset divided by 1000
    uint8_t mode;
};

bool tesk_is_cgu_present(tesk_hw *hw);
bool tesk_is_gps_in_netlist(tesk_hw *hw);
// The input's name, "invalid" beyond the ten pins.
const char *tesk_get_cgu_input_pin_name(uint8_t pin);

int32_t tesk_aci_get_cgu_abilities(tesk_hw *hw, uint8_t abilities[TESK_CGU_ABILITIES_BYTES]);
int32_t tesk_aci_set_cgu_input_config(tesk_hw *hw, uint8_t input, uint8_t flags1, uint8_t flags2, uint32_t freq,
                                      int32_t phase_delay);
// All 16 parameter bytes of the answer.
int32_t tesk_aci_get_cgu_input_config(tesk_hw *hw, uint8_t input, uint8_t cfg[TESK_CGU_INPUT_CFG_BYTES]);
int32_t tesk_aci_set_cgu_output_config(tesk_hw *hw, uint8_t output, uint8_t flags, uint8_t src_sel, uint32_t freq,
                                       int32_t phase_delay);
int32_t tesk_aci_get_cgu_output_config(tesk_hw *hw, uint8_t output, tesk_cgu_output_cfg *cfg);
int32_t tesk_aci_get_cgu_dpll_status(tesk_hw *hw, uint8_t dpll, tesk_cgu_dpll_status *status);
int32_t tesk_aci_set_cgu_dpll_config(tesk_hw *hw, uint8_t dpll, uint8_t ref_state, uint8_t config, uint32_t eec_mode);
int32_t tesk_aci_set_cgu_ref_priority(tesk_hw *hw, uint8_t dpll, uint8_t ref, uint8_t priority);
int32_t tesk_aci_get_cgu_ref_priority(tesk_hw *hw, uint8_t dpll, uint8_t ref, uint8_t *priority);
int32_t tesk_aci_get_cgu_info(tesk_hw *hw, uint32_t *word0, uint32_t *word1, uint32_t *word2);
