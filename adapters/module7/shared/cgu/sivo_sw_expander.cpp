// The software-controlled I/O expander of the 100-gigabit time-sync boards:
// found once in the firmware's link topology, its registers moved one byte
// at a time over I2C, and its GPIO pins 11-15 (active low) carrying the SMA
// control byte.
#include "sivo_cgu.h"
#include "sivo_port_cmds.h"

namespace {

constexpr uint8_t kNodeTypeExpanderParent = 10;
constexpr uint8_t kPartExpanderParent = 0x47;
constexpr uint8_t kPinContext = 0x4A;
constexpr uint8_t kPinSelector = 0x74;
constexpr uint8_t kExpanderNodeType = 1;
constexpr uint8_t kPartExpander = 0x21;
constexpr uint8_t kIndexDeviceA = 1;
constexpr uint8_t kIndexDeviceB = 2;
constexpr uint16_t kDeviceA = 0x1592;
constexpr uint16_t kDeviceB = 0x1593;
constexpr uint8_t kI2cByHandle = 0x40;
constexpr uint8_t kFirstSmaPin = 11;
constexpr uint8_t kLastSmaPin = 15;
constexpr uint8_t kPinToBit = 8;
constexpr uint32_t kContextSize = 16;

void PutHandle(uint8_t *ctx, uint16_t handle)
{
    ctx[4] = static_cast<uint8_t>(handle & 0xFF);
    ctx[5] = static_cast<uint8_t>(handle >> 8);
}

sivo_aqc_link_topo_addr ExpanderAddress(uint16_t handle)
{
    sivo_aqc_link_topo_addr addr = {};
    addr.node_type_ctx = kI2cByHandle;
    addr.handle = handle;
    return addr;
}

} // namespace

sivo_status sivo_get_sw_expander_handle(sivo_hw *hw, uint16_t *handle)
{
    if (hw->sw_expander_handle != 0) {
        *handle = hw->sw_expander_handle;
        return SIVO_SUCCESS;
    }
    uint16_t parent = 0;
    if (sivo_find_link_topo_node(hw, kNodeTypeExpanderParent, kPartExpanderParent, &parent) != SIVO_SUCCESS) {
        return SIVO_ERR_NOT_SUPPORTED;
    }
    uint8_t ctx[kContextSize] = {};
    ctx[2] = kPinContext;
    PutHandle(ctx, parent);
    ctx[6] = kPinSelector;
    uint16_t pin_handle = 0;
    if (sivo_aq_get_link_topo_handle(hw, ctx, &pin_handle) != SIVO_SUCCESS) {
        return SIVO_ERR_NOT_SUPPORTED;
    }
    uint8_t node[kContextSize] = {};
    node[2] = kExpanderNodeType;
    if (hw->device_id == kDeviceA) {
        node[3] = kIndexDeviceA;
    } else if (hw->device_id == kDeviceB) {
        node[3] = kIndexDeviceB;
    } else {
        return SIVO_ERR_NOT_SUPPORTED;
    }
    PutHandle(node, pin_handle);
    uint16_t found = 0;
    uint8_t part = 0;
    if (sivo_aq_get_link_topo_node(hw, node, &found, &part) != SIVO_SUCCESS || part != kPartExpander) {
        return SIVO_ERR_NOT_SUPPORTED;
    }
    hw->sw_expander_handle = found;
    *handle = found;
    return SIVO_SUCCESS;
}

bool sivo_sw_expander_present(sivo_hw *hw)
{
    uint16_t handle = 0;
    return sivo_get_sw_expander_handle(hw, &handle) == SIVO_SUCCESS;
}

sivo_status sivo_read_sma_ctrl(sivo_hw *hw, uint8_t *data)
{
    if (hw == nullptr || data == nullptr) {
        return SIVO_ERR_PARAM;
    }
    uint16_t handle = 0;
    if (sivo_get_sw_expander_handle(hw, &handle) != SIVO_SUCCESS) {
        return SIVO_ERR_NOT_SUPPORTED;
    }
    *data = 0;
    for (uint8_t pin = kFirstSmaPin; pin <= kLastSmaPin; pin++) {
        bool value = false;
        const sivo_status status = sivo_aq_get_gpio(hw, handle, pin, &value, nullptr);
        if (status != SIVO_SUCCESS) {
            return status;
        }
        if (!value) {
            *data = static_cast<uint8_t>(*data | 1u << (pin - kPinToBit));
        }
    }
    return SIVO_SUCCESS;
}

sivo_status sivo_write_sma_ctrl(sivo_hw *hw, uint8_t data)
{
    if (hw == nullptr) {
        return SIVO_ERR_PARAM;
    }
    uint16_t handle = 0;
    if (sivo_get_sw_expander_handle(hw, &handle) != SIVO_SUCCESS) {
        return SIVO_ERR_NOT_SUPPORTED;
    }
    for (uint8_t pin = kFirstSmaPin; pin <= kLastSmaPin; pin++) {
        const bool value = (data & 1u << (pin - kPinToBit)) == 0;
        const sivo_status status = sivo_aq_set_gpio(hw, handle, pin, value, nullptr);
        if (status != SIVO_SUCCESS) {
            return status;
        }
    }
    return SIVO_SUCCESS;
}

sivo_status sivo_read_sw_expander_reg(sivo_hw *hw, uint8_t reg, uint8_t *data)
{
    if (hw == nullptr || data == nullptr) {
        return SIVO_ERR_PARAM;
    }
    uint16_t handle = 0;
    if (sivo_get_sw_expander_handle(hw, &handle) != SIVO_SUCCESS) {
        return SIVO_ERR_NOT_SUPPORTED;
    }
    return sivo_aq_read_i2c(hw, ExpanderAddress(handle), 0, reg, 1, data, nullptr);
}

sivo_status sivo_write_sw_expander_reg(sivo_hw *hw, uint8_t reg, uint8_t data)
{
    if (hw == nullptr) {
        return SIVO_ERR_PARAM;
    }
    uint16_t handle = 0;
    if (sivo_get_sw_expander_handle(hw, &handle) != SIVO_SUCCESS) {
        return SIVO_ERR_NOT_SUPPORTED;
    }
    return sivo_aq_write_i2c(hw, ExpanderAddress(handle), 0, reg, 1, &data, nullptr);
}
