// The J63 firmware's smaller PHY and topology commands: PHY loopback, the
// cable (TDR) test, the PHY's recovered-clock output, commands 0x0634 and
// 0x0635, the netlist node lookup, GPIO pins and the NVM of topology
// devices. Descriptor byte n is parameter byte n - 16.
#include "kepadminq.h"
#include "tesk_common.h"
#include "tesk_j63_aci.h"
#include "tesk_j63_phy_ctrl.h"

namespace {

KEP_ADMINQ_DESCRIPTOR Descriptor(uint16_t opcode)
{
    KEP_ADMINQ_DESCRIPTOR desc;
    tesk_aci_init_direct_desc(&desc, opcode);
    return desc;
}

void PutBytes(KEP_ADMINQ_DESCRIPTOR *desc, uint32_t first, const uint8_t *bytes, uint32_t count)
{
    for (uint32_t i = 0; i < count; i++) {
        KepAdminQSetParameter8(desc, first + i, bytes[i]);
    }
}

} // namespace

int32_t tesk_aci_set_phy_loopback(tesk_hw *hw, bool enable)
{
    TESK_DEBUG_ENTER();
    KEP_ADMINQ_DESCRIPTOR desc = Descriptor(TESK_ACI_OPC_SET_PHY_LOOPBACK);
    KepAdminQSetParameter8(&desc, 3, enable ? 1 : 0);
    return tesk_aci_send_cmd(hw, &desc, nullptr, 0);
}

int32_t tesk_aci_set_tdr_test(tesk_hw *hw, bool option_a, bool option_b)
{
    TESK_DEBUG_ENTER();
    KEP_ADMINQ_DESCRIPTOR desc = Descriptor(TESK_ACI_OPC_SET_TDR_TEST);
    KepAdminQSetParameter8(&desc, 0, option_a ? 1 : 0);
    KepAdminQSetParameter8(&desc, 1, option_b ? 1 : 0);
    return tesk_aci_send_cmd(hw, &desc, nullptr, 0);
}

int32_t tesk_aci_get_tdr_test_results(tesk_hw *hw, uint8_t *status, uint8_t *pair_codes, uint8_t *pair_lengths)
{
    TESK_DEBUG_ENTER();
    if (hw == nullptr || status == nullptr) {
        return TESK_ERR_PARAM;
    }
    KEP_ADMINQ_DESCRIPTOR desc = Descriptor(TESK_ACI_OPC_GET_TDR_TEST_RESULTS);
    const int32_t result = tesk_aci_send_cmd(hw, &desc, nullptr, 0);
    if (result != TESK_SUCCESS) {
        return result;
    }
    *status = KepAdminQGetParameter8(&desc, 0);
    if (*status == TESK_TDR_DONE) {
        for (uint32_t pair = 0; pair < TESK_TDR_PAIRS; pair++) {
            if (pair_codes != nullptr) {
                pair_codes[pair] = KepAdminQGetParameter8(&desc, 1 + pair);
            }
            if (pair_lengths != nullptr) {
                pair_lengths[pair] = KepAdminQGetParameter8(&desc, 5 + pair);
            }
        }
    }
    return TESK_SUCCESS;
}

int32_t tesk_aci_set_phy_recovered_clock(tesk_hw *hw, uint8_t output, uint8_t enable, uint32_t *value)
{
    TESK_DEBUG_ENTER();
    if (value == nullptr) {
        return TESK_ERR_PARAM;
    }
    KEP_ADMINQ_DESCRIPTOR desc = Descriptor(TESK_ACI_OPC_SET_PHY_REC_CLK_OUT);
    KepAdminQSetParameter8(&desc, 0, output);
    KepAdminQSetParameter8(&desc, 1, 0xFF);
    KepAdminQSetParameter8(&desc, 2, enable);
    KepAdminQSetParameter32(&desc, 4, *value);
    const int32_t status = tesk_aci_send_cmd(hw, &desc, nullptr, 0);
    if (status == TESK_SUCCESS) {
        *value = KepAdminQGetParameter32(&desc, 4);
    }
    return status;
}

int32_t tesk_aci_get_phy_recovered_clock(tesk_hw *hw, uint8_t output, uint8_t *port, uint8_t *status,
                                         uint32_t *value)
{
    TESK_DEBUG_ENTER();
    if (port == nullptr || status == nullptr || value == nullptr) {
        return TESK_ERR_PARAM;
    }
    KEP_ADMINQ_DESCRIPTOR desc = Descriptor(TESK_ACI_OPC_GET_PHY_REC_CLK_OUT);
    KepAdminQSetParameter8(&desc, 0, output);
    KepAdminQSetParameter8(&desc, 1, *port);
    const int32_t result = tesk_aci_send_cmd(hw, &desc, nullptr, 0);
    if (result == TESK_SUCCESS) {
        *port = KepAdminQGetParameter8(&desc, 1);
        *status = KepAdminQGetParameter8(&desc, 2);
        *value = KepAdminQGetParameter32(&desc, 4);
    }
    return result;
}

int32_t tesk_aci_set_0634(tesk_hw *hw, uint8_t a, uint8_t b)
{
    TESK_DEBUG_ENTER();
    KEP_ADMINQ_DESCRIPTOR desc = Descriptor(TESK_ACI_OPC_SET_0634);
    KepAdminQSetParameter8(&desc, 0, a);
    KepAdminQSetParameter8(&desc, 1, b);
    return tesk_aci_send_cmd(hw, &desc, nullptr, 0);
}

int32_t tesk_aci_get_0635(tesk_hw *hw, uint8_t *a, uint8_t *b, uint16_t *c)
{
    TESK_DEBUG_ENTER();
    if (a == nullptr || b == nullptr || c == nullptr) {
        return TESK_ERR_PARAM;
    }
    KEP_ADMINQ_DESCRIPTOR desc = Descriptor(TESK_ACI_OPC_GET_0635);
    const int32_t status = tesk_aci_send_cmd(hw, &desc, nullptr, 0);
    if (status == TESK_SUCCESS) {
        *a = KepAdminQGetParameter8(&desc, 0);
        *b = KepAdminQGetParameter8(&desc, 1);
        *c = KepAdminQGetParameter16(&desc, 8);
    }
    return status;
}

int32_t tesk_aci_get_netlist_node(tesk_hw *hw, const uint8_t *params, uint16_t *handle)
{
    TESK_DEBUG_ENTER();
    if (params == nullptr) {
        return TESK_ERR_PARAM;
    }
    KEP_ADMINQ_DESCRIPTOR desc = Descriptor(TESK_ACI_OPC_GET_NETLIST_NODE);
    PutBytes(&desc, 0, params, TESK_TOPO_PARAM_BYTES);
    if (tesk_aci_send_cmd(hw, &desc, nullptr, 0) != TESK_SUCCESS) {
        return TESK_ERR_NOT_FOUND;
    }
    if (handle != nullptr) {
        *handle = KepAdminQGetParameter16(&desc, 4);
    }
    return TESK_SUCCESS;
}

int32_t tesk_aci_set_gpio(tesk_hw *hw, uint16_t handle, uint8_t pin, uint8_t value)
{
    TESK_DEBUG_ENTER();
    KEP_ADMINQ_DESCRIPTOR desc = Descriptor(TESK_ACI_OPC_SET_GPIO);
    KepAdminQSetParameter16(&desc, 0, handle);
    KepAdminQSetParameter8(&desc, 2, pin);
    KepAdminQSetParameter8(&desc, 3, value);
    return tesk_aci_send_cmd(hw, &desc, nullptr, 0);
}

int32_t tesk_aci_get_gpio(tesk_hw *hw, uint16_t handle, uint8_t pin, bool *value)
{
    TESK_DEBUG_ENTER();
    if (value == nullptr) {
        return TESK_ERR_PARAM;
    }
    KEP_ADMINQ_DESCRIPTOR desc = Descriptor(TESK_ACI_OPC_GET_GPIO);
    KepAdminQSetParameter16(&desc, 0, handle);
    KepAdminQSetParameter8(&desc, 2, pin);
    const int32_t status = tesk_aci_send_cmd(hw, &desc, nullptr, 0);
    if (status == TESK_SUCCESS) {
        *value = KepAdminQGetParameter8(&desc, 3) != 0;
    }
    return status;
}

int32_t tesk_aci_prog_topo_dev_nvm(tesk_hw *hw, const uint8_t *address)
{
    TESK_DEBUG_ENTER();
    if (address == nullptr) {
        return TESK_ERR_PARAM;
    }
    KEP_ADMINQ_DESCRIPTOR desc = Descriptor(TESK_ACI_OPC_PROG_TOPO_DEV_NVM);
    PutBytes(&desc, 0, address, 4);
    return tesk_aci_send_cmd(hw, &desc, nullptr, 0);
}

int32_t tesk_aci_read_topo_dev_nvm(tesk_hw *hw, const uint8_t *address, uint32_t start, uint8_t *data,
                                   uint32_t length)
{
    TESK_DEBUG_ENTER();
    if (address == nullptr || data == nullptr || length == 0 || length > TESK_TOPO_DEV_NVM_MAX) {
        return TESK_ERR_PARAM;
    }
    KEP_ADMINQ_DESCRIPTOR desc = Descriptor(TESK_ACI_OPC_READ_TOPO_DEV_NVM);
    PutBytes(&desc, 0, address, 4);
    KepAdminQSetParameter32(&desc, 4, start);
    KepAdminQSetDataLength(&desc, static_cast<uint16_t>(length));
    const int32_t status = tesk_aci_send_cmd(hw, &desc, nullptr, 0);
    if (status == TESK_SUCCESS) {
        for (uint32_t i = 0; i < length; i++) {
            data[i] = KepAdminQGetParameter8(&desc, 8 + i);
        }
    }
    return status;
}
