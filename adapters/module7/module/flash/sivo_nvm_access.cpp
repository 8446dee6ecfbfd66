// Register access of the NVM tools on a 100-gigabit adapter: a request names
// a module, flags, a register and a size; only the registers the tools need
// are reachable, and two of them are read-only.
#include "sivo_debug.h"
#include "sivo_nvm.h"
#include "sivo_osdep.h"

namespace {
constexpr uint32_t SIVO_NVM_CFG_MODULE_M = 0x000000FF;
constexpr uint32_t SIVO_NVM_CFG_FLAGS_S = 8;
constexpr uint32_t SIVO_NVM_CFG_FLAGS_M = 0x00000F00;
constexpr uint32_t SIVO_NVM_CFG_RESERVED_M = 0x0000F000;
constexpr uint32_t SIVO_NVM_CFG_DEVID_S = 16;
constexpr uint32_t SIVO_NVM_REG_RW_MODULE = 0;
constexpr uint32_t SIVO_NVM_REG_RW_FLAGS = 1;
constexpr uint32_t SIVO_NVM_GET_FEATURES_MODULE = 14;
constexpr uint32_t SIVO_NVM_GET_FEATURES_FLAGS = 15;
constexpr uint8_t SIVO_NVM_ACCESS_FEATURE_REG_ACCESS = 0x02;
constexpr uint8_t SIVO_NVM_ACCESS_MINOR_VER = 5;

// The registers a tool may reach.
constexpr uint32_t kSingleRegisters[] = {0x75750, 0x82040, 0x82044, 0x83048, 0x9DE74, 0x9E880,
                                         0xB6100, 0xB6108, 0xB611C, 0xB6134, 0xB8188};
constexpr uint32_t kMailboxDescFirst = 0x82000;
constexpr uint32_t kMailboxDescLast = 0x8203C;
constexpr uint32_t kMailboxBufFirst = 0x81000;
constexpr uint32_t kMailboxBufLast = 0x81FFC;
// Read-only among them.
constexpr uint32_t kReadOnlyRegisters[] = {0x82044, 0xB8188};

bool in_steps_of_4(uint32_t offset, uint32_t first, uint32_t last)
{
    return offset >= first && offset <= last && (offset - first) % 4 == 0;
}

sivo_status sivo_validate_nvm_rw_reg(const sivo_nvm_access_cmd *cmd)
{
    const uint32_t module = cmd->config & SIVO_NVM_CFG_MODULE_M;
    const uint32_t flags = (cmd->config & SIVO_NVM_CFG_FLAGS_M) >> SIVO_NVM_CFG_FLAGS_S;
    if (module != SIVO_NVM_REG_RW_MODULE || flags != SIVO_NVM_REG_RW_FLAGS || cmd->data_size != sizeof(uint32_t)) {
        return SIVO_ERR_PARAM;
    }
    for (uint32_t reg : kSingleRegisters) {
        if (cmd->offset == reg) {
            return SIVO_SUCCESS;
        }
    }
    if (in_steps_of_4(cmd->offset, kMailboxDescFirst, kMailboxDescLast) ||
        in_steps_of_4(cmd->offset, kMailboxBufFirst, kMailboxBufLast)) {
        return SIVO_SUCCESS;
    }
    return SIVO_ERR_OUT_OF_RANGE;
}
} // namespace

sivo_status sivo_handle_nvm_access(sivo_hw *hw, sivo_nvm_access_cmd *cmd, sivo_nvm_access_data *data)
{
    if ((cmd->config & SIVO_NVM_CFG_RESERVED_M) != 0 || (cmd->config >> SIVO_NVM_CFG_DEVID_S) != hw->device_id) {
        return SIVO_ERR_PARAM;
    }
    const uint32_t module = cmd->config & SIVO_NVM_CFG_MODULE_M;
    const uint32_t flags = (cmd->config & SIVO_NVM_CFG_FLAGS_M) >> SIVO_NVM_CFG_FLAGS_S;
    switch (cmd->command) {
    case SIVO_NVM_CMD_READ: {
        if (module == SIVO_NVM_GET_FEATURES_MODULE && flags == SIVO_NVM_GET_FEATURES_FLAGS && cmd->offset == 0) {
            if (cmd->data_size < sizeof(sivo_nvm_features)) {
                return SIVO_ERR_NO_MEMORY;
            }
            data->drv_features = sivo_nvm_features{};
            data->drv_features.major = 0;
            data->drv_features.minor = SIVO_NVM_ACCESS_MINOR_VER;
            data->drv_features.size = sizeof(sivo_nvm_features);
            data->drv_features.features[0] = SIVO_NVM_ACCESS_FEATURE_REG_ACCESS;
            return SIVO_SUCCESS;
        }
        const sivo_status status = sivo_validate_nvm_rw_reg(cmd);
        if (status != SIVO_SUCCESS) {
            return status;
        }
        data->regval = 0;
        sivo_debug_print(hw, SIVO_DBG_NVM, "NVM access: reading register %08x\n", cmd->offset);
        data->regval = sivo_rd32(hw, cmd->offset);
        return SIVO_SUCCESS;
    }
    case SIVO_NVM_CMD_WRITE: {
        const sivo_status status = sivo_validate_nvm_rw_reg(cmd);
        if (status != SIVO_SUCCESS) {
            return status;
        }
        for (uint32_t reg : kReadOnlyRegisters) {
            if (cmd->offset == reg) {
                return SIVO_ERR_OUT_OF_RANGE;
            }
        }
        sivo_debug_print(hw, SIVO_DBG_NVM, "NVM access: writing register %08x with value %08x\n", cmd->offset,
                         data->regval);
        sivo_wr32(hw, cmd->offset, data->regval);
        return SIVO_SUCCESS;
    }
    default:
        return SIVO_ERR_PARAM;
    }
}
