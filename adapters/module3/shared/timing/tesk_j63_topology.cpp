// The J63 link-topology node lookup, I2C transfers and recovered-clock
// commands. Descriptor byte n is parameter byte n - 16.

#include "tesk_common.h"
#include "tesk_j63_aci.h"
#include "tesk_j63_topology.h"

namespace {
constexpr uint32_t Param(uint32_t DescriptorByte) { return DescriptorByte - 16u; }
constexpr uint8_t kAllPorts = 0xFF;

void PutAddress(KEP_ADMINQ_DESCRIPTOR *desc, const tesk_link_topo_addr *addr)
{
    KepAdminQSetParameter8(desc, Param(16), addr->lport);
    KepAdminQSetParameter8(desc, Param(17), addr->lport_valid);
    KepAdminQSetParameter8(desc, Param(18), addr->node_type_ctx);
    KepAdminQSetParameter8(desc, Param(19), addr->index);
    KepAdminQSetParameter16(desc, Param(20), addr->handle);
}

void PutI2c(KEP_ADMINQ_DESCRIPTOR *desc, const tesk_link_topo_addr *addr, uint16_t bus_addr, uint16_t reg_addr,
            uint8_t length)
{
    PutAddress(desc, addr);
    KepAdminQSetParameter16(desc, Param(22), reg_addr);
    KepAdminQSetParameter8(desc, Param(24), length);
    KepAdminQSetParameter16(desc, Param(26), bus_addr);
}
} // namespace

int32_t tesk_aci_get_link_topo_handle(tesk_hw *hw, const uint8_t params[16], uint8_t *part_number, uint16_t *handle)
{
    KEP_ADMINQ_DESCRIPTOR desc;
    tesk_aci_init_direct_desc(&desc, TESK_ACI_OPC_GET_LINK_TOPO_HANDLE);
    for (uint32_t i = 0; i < 16; i++) {
        KepAdminQSetParameter8(&desc, i, params[i]);
    }
    if (tesk_aci_send_cmd(hw, &desc, nullptr, 0) != TESK_SUCCESS) {
        return TESK_ERR_NOT_FOUND;
    }
    if (handle != nullptr) {
        *handle = KepAdminQGetParameter16(&desc, Param(20));
    }
    if (part_number != nullptr) {
        *part_number = KepAdminQGetParameter8(&desc, Param(22));
    }
    return TESK_SUCCESS;
}

int32_t tesk_find_netlist_node(tesk_hw *hw, uint8_t node_type, uint8_t part_number, uint16_t *handle)
{
    for (uint8_t index = 0; index < TESK_NETLIST_NODE_INDEXES; index++) {
        uint8_t params[16] = {};
        params[Param(18)] = node_type;
        params[Param(19)] = index;
        uint8_t found = 0;
        uint16_t nodeHandle = 0;
        const int32_t status = tesk_aci_get_link_topo_handle(hw, params, &found, &nodeHandle);
        if (status != TESK_SUCCESS) {
            return status;
        }
        if (found == part_number) {
            if (handle != nullptr) {
                *handle = nodeHandle;
            }
            return TESK_SUCCESS;
        }
    }
    return TESK_ERR_NOT_FOUND;
}

int32_t tesk_aci_read_i2c(tesk_hw *hw, const tesk_link_topo_addr *addr, uint16_t bus_addr, uint16_t reg_addr,
                          uint8_t length, uint8_t *data)
{
    if (data == nullptr || addr == nullptr) {
        return TESK_ERR_PARAM;
    }
    KEP_ADMINQ_DESCRIPTOR desc;
    tesk_aci_init_direct_desc(&desc, TESK_ACI_OPC_READ_I2C);
    PutI2c(&desc, addr, bus_addr, reg_addr, length);
    const int32_t status = tesk_aci_send_cmd(hw, &desc, nullptr, 0);
    if (status != TESK_SUCCESS) {
        return status;
    }
    const uint32_t count = (length & 0xFu) > TESK_I2C_READ_MAX ? TESK_I2C_READ_MAX : (length & 0xFu);
    for (uint32_t i = 0; i < count; i++) {
        data[i] = KepAdminQGetParameter8(&desc, i);
    }
    return TESK_SUCCESS;
}

int32_t tesk_aci_write_i2c(tesk_hw *hw, const tesk_link_topo_addr *addr, uint16_t bus_addr, uint16_t reg_addr,
                           uint8_t length, const uint8_t *data)
{
    const uint32_t count = length & 0xFu;
    if (count > TESK_I2C_WRITE_MAX || addr == nullptr || (count > 0 && data == nullptr)) {
        return TESK_ERR_PARAM;
    }
    KEP_ADMINQ_DESCRIPTOR desc;
    tesk_aci_init_direct_desc(&desc, TESK_ACI_OPC_WRITE_I2C);
    PutI2c(&desc, addr, bus_addr, reg_addr, length);
    for (uint32_t i = 0; i < count; i++) {
        KepAdminQSetParameter8(&desc, Param(28) + i, data[i]);
    }
    return tesk_aci_send_cmd(hw, &desc, nullptr, 0);
}

int32_t tesk_aci_set_phy_recovered_clock(tesk_hw *hw, uint8_t output, uint8_t enable, uint32_t *value)
{
    KEP_ADMINQ_DESCRIPTOR desc;
    tesk_aci_init_direct_desc(&desc, TESK_ACI_OPC_SET_PHY_REC_CLK_OUT);
    KepAdminQSetParameter8(&desc, Param(16), output);
    KepAdminQSetParameter8(&desc, Param(17), kAllPorts);
    KepAdminQSetParameter8(&desc, Param(18), enable);
    KepAdminQSetParameter32(&desc, Param(20), value != nullptr ? *value : 0u);
    const int32_t status = tesk_aci_send_cmd(hw, &desc, nullptr, 0);
    if (status == TESK_SUCCESS && value != nullptr) {
        *value = KepAdminQGetParameter32(&desc, Param(20));
    }
    return status;
}

int32_t tesk_aci_get_phy_recovered_clock(tesk_hw *hw, uint8_t output, uint8_t *port, uint8_t *status,
                                         uint32_t *value)
{
    KEP_ADMINQ_DESCRIPTOR desc;
    tesk_aci_init_direct_desc(&desc, TESK_ACI_OPC_GET_PHY_REC_CLK_OUT);
    KepAdminQSetParameter8(&desc, Param(16), output);
    KepAdminQSetParameter8(&desc, Param(17), port != nullptr ? *port : kAllPorts);
    const int32_t result = tesk_aci_send_cmd(hw, &desc, nullptr, 0);
    if (result != TESK_SUCCESS) {
        return result;
    }
    if (port != nullptr) {
        *port = KepAdminQGetParameter8(&desc, Param(17));
    }
    if (status != nullptr) {
        *status = KepAdminQGetParameter8(&desc, Param(18));
    }
    if (value != nullptr) {
        *value = KepAdminQGetParameter32(&desc, Param(20));
    }
    return TESK_SUCCESS;
}
