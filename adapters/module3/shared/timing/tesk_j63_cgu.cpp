// The J63 clock generation unit's command wrappers and the netlist lookups
// of the unit, the satellite receiver and the I/O expander.
#include "tesk_j63_cgu.h"

#include "tesk_common.h"
#include "tesk_j63_aci.h"

namespace {
constexpr const char *kInputPinNames[TESK_CGU_INPUT_PINS] = {"YBR-SDP16", "YBR-SDP20", "P0-RCLK", "P1-RCLK",
                                                             "N/C",       "N/C",       "U.FL1",   "U.FL2",
                                                             "GNSS-1PPS", "OCXO"};

int32_t Send(tesk_hw *hw, KEP_ADMINQ_DESCRIPTOR *desc) { return tesk_aci_send_cmd(hw, desc, nullptr, 0); }

void PutConfig(KEP_ADMINQ_DESCRIPTOR *desc, uint8_t index, uint8_t flags1, uint8_t flags2, uint32_t freq,
               int32_t phase_delay)
{
    KepAdminQSetParameter8(desc, 0, index);
    KepAdminQSetParameter8(desc, 1, flags1);
    KepAdminQSetParameter8(desc, 2, flags2);
    KepAdminQSetParameter32(desc, 4, freq);
    KepAdminQSetParameter32(desc, 8, static_cast<uint32_t>(phase_delay));
}
} // namespace

bool tesk_is_cgu_present(tesk_hw *hw)
{
    if (tesk_find_netlist_node(hw, TESK_NETLIST_NODE_CGU, TESK_NETLIST_PART_CGU, nullptr) != TESK_SUCCESS) {
        return false;
    }
    hw->cgu_part_number = TESK_NETLIST_PART_CGU;
    return true;
}

bool tesk_is_gps_in_netlist(tesk_hw *hw)
{
    return tesk_find_netlist_node(hw, TESK_NETLIST_NODE_GPS, TESK_NETLIST_PART_GPS, nullptr) == TESK_SUCCESS;
}

const char *tesk_get_cgu_input_pin_name(uint8_t pin)
{
    return pin < TESK_CGU_INPUT_PINS ? kInputPinNames[pin] : "invalid";
}

int32_t tesk_aci_get_cgu_abilities(tesk_hw *hw, uint8_t abilities[TESK_CGU_ABILITIES_BYTES])
{
    KEP_ADMINQ_DESCRIPTOR desc;
    tesk_aci_init_direct_desc(&desc, TESK_ACI_OPC_GET_CGU_ABILITIES);
    return tesk_aci_send_cmd(hw, &desc, abilities, TESK_CGU_ABILITIES_BYTES);
}

int32_t tesk_aci_set_cgu_input_config(tesk_hw *hw, uint8_t input, uint8_t flags1, uint8_t flags2, uint32_t freq,
                                      int32_t phase_delay)
{
    KEP_ADMINQ_DESCRIPTOR desc;
    tesk_aci_init_direct_desc(&desc, TESK_ACI_OPC_SET_CGU_INPUT_CFG);
    PutConfig(&desc, input, flags1, flags2, freq, phase_delay);
    return Send(hw, &desc);
}

int32_t tesk_aci_get_cgu_input_config(tesk_hw *hw, uint8_t input, uint8_t cfg[TESK_CGU_INPUT_CFG_BYTES])
{
    KEP_ADMINQ_DESCRIPTOR desc;
    tesk_aci_init_direct_desc(&desc, TESK_ACI_OPC_GET_CGU_INPUT_CFG);
    KepAdminQSetParameter8(&desc, 0, input);
    const int32_t status = Send(hw, &desc);
    if (status == TESK_SUCCESS) {
        for (uint32_t i = 0; i < TESK_CGU_INPUT_CFG_BYTES; i++) {
            cfg[i] = KepAdminQGetParameter8(&desc, i);
        }
    }
    return status;
}

int32_t tesk_aci_set_cgu_output_config(tesk_hw *hw, uint8_t output, uint8_t flags, uint8_t src_sel, uint32_t freq,
                                       int32_t phase_delay)
{
    KEP_ADMINQ_DESCRIPTOR desc;
    tesk_aci_init_direct_desc(&desc, TESK_ACI_OPC_SET_CGU_OUTPUT_CFG);
    PutConfig(&desc, output, flags, src_sel, freq, phase_delay);
    return Send(hw, &desc);
}

int32_t tesk_aci_get_cgu_output_config(tesk_hw *hw, uint8_t output, tesk_cgu_output_cfg *cfg)
{
    if (cfg == nullptr) {
        return TESK_ERR_PARAM;
    }
    KEP_ADMINQ_DESCRIPTOR desc;
    tesk_aci_init_direct_desc(&desc, TESK_ACI_OPC_GET_CGU_OUTPUT_CFG);
    KepAdminQSetParameter8(&desc, 0, output);
    const int32_t status = Send(hw, &desc);
    if (status == TESK_SUCCESS) {
        cfg->flags = KepAdminQGetParameter8(&desc, 1);
        cfg->src_sel = KepAdminQGetParameter8(&desc, 2);
        cfg->freq = KepAdminQGetParameter32(&desc, 4);
        cfg->phase_delay = KepAdminQGetParameter32(&desc, 8);
    }
    return status;
}

int32_t tesk_aci_get_cgu_dpll_status(tesk_hw *hw, uint8_t dpll, tesk_cgu_dpll_status *status)
{
    if (status == nullptr) {
        return TESK_ERR_PARAM;
    }
    KEP_ADMINQ_DESCRIPTOR desc;
    tesk_aci_init_direct_desc(&desc, TESK_ACI_OPC_GET_CGU_DPLL_STATUS);
    KepAdminQSetParameter8(&desc, 0, dpll);
    const int32_t result = Send(hw, &desc);
    if (result != TESK_SUCCESS) {
        return result;
    }
    status->ref_state = KepAdminQGetParameter8(&desc, 1);
    status->dpll_state = KepAdminQGetParameter16(&desc, 2);
    status->phase_offset = KepAdminQGetDpllPhaseOffset(&desc);
    status->mode = KepAdminQGetParameter8(&desc, 12);
    return TESK_SUCCESS;
}

int32_t tesk_aci_set_cgu_dpll_config(tesk_hw *hw, uint8_t dpll, uint8_t ref_state, uint8_t config, uint32_t eec_mode)
{
    KEP_ADMINQ_DESCRIPTOR desc;
    tesk_aci_init_direct_desc(&desc, TESK_ACI_OPC_SET_CGU_DPLL_CFG);
    KepAdminQSetParameter8(&desc, 0, dpll);
    KepAdminQSetParameter8(&desc, 1, ref_state);
    KepAdminQSetParameter8(&desc, 3, config);
    KepAdminQSetParameter32(&desc, 12, eec_mode);
    return Send(hw, &desc);
}

int32_t tesk_aci_set_cgu_ref_priority(tesk_hw *hw, uint8_t dpll, uint8_t ref, uint8_t priority)
{
    KEP_ADMINQ_DESCRIPTOR desc;
    tesk_aci_init_direct_desc(&desc, TESK_ACI_OPC_SET_CGU_REF_PRIO);
    KepAdminQSetParameter8(&desc, 0, dpll);
    KepAdminQSetParameter8(&desc, 1, ref);
    KepAdminQSetParameter8(&desc, 2, priority);
    return Send(hw, &desc);
}

int32_t tesk_aci_get_cgu_ref_priority(tesk_hw *hw, uint8_t dpll, uint8_t ref, uint8_t *priority)
{
    if (priority == nullptr) {
        return TESK_ERR_PARAM;
    }
    KEP_ADMINQ_DESCRIPTOR desc;
    tesk_aci_init_direct_desc(&desc, TESK_ACI_OPC_GET_CGU_REF_PRIO);
    KepAdminQSetParameter8(&desc, 0, dpll);
    KepAdminQSetParameter8(&desc, 1, ref);
    const int32_t status = Send(hw, &desc);
    if (status == TESK_SUCCESS) {
        *priority = KepAdminQGetParameter8(&desc, 2);
    }
    return status;
}

int32_t tesk_aci_get_cgu_info(tesk_hw *hw, uint32_t *word0, uint32_t *word1, uint32_t *word2)
{
    if (word0 == nullptr || word1 == nullptr || word2 == nullptr) {
        return TESK_ERR_PARAM;
    }
    KEP_ADMINQ_DESCRIPTOR desc;
    tesk_aci_init_direct_desc(&desc, TESK_ACI_OPC_GET_CGU_INFO);
    const int32_t status = Send(hw, &desc);
    if (status == TESK_SUCCESS) {
        *word0 = KepAdminQGetParameter32(&desc, 0);
        *word1 = KepAdminQGetParameter32(&desc, 4);
        *word2 = KepAdminQGetParameter32(&desc, 8);
    }
    return status;
}
