// Small J63 firmware services: the guarded register access of NVM-access
// requests, the software-controlled I/O expander's pins through the
// firmware's I2C command, and command 0xFF20.
#include "kepadminq.h"
#include "kepdebugcategories.h"
#include "tesk_common.h"
#include "tesk_j63_aci.h"
#include "tesk_j63_aux.h"
#include "tesk_j63_phy_ctrl.h"

namespace {

// Registers an NVM-access request may reach, one by one.
const uint32_t kAllowedRegisters[] = {0xB6100, 0xB6108, 0xB611C, 0xB6134, 0xB6138,
                                      0x83048, 0x83100, 0x82040, 0x82044};
// And two windows of 4-byte registers: [first, end).
struct Window {
    uint32_t first;
    uint32_t end;
};
// The end is exclusive, so the first window's last register is 0x8203C; 0x82040 and 0x82044 pass
// only because the single list names them. The two windows adjoin at 0x82000.
const Window kAllowedWindows[] = {{0x82000, 0x82040}, {0x81000, 0x82000}};
// The register is in the allowed list, so reads of it pass and tesk_nvm_access_reg_allowed alone
// accepts it. The refusal of writes is made in tesk_nvm_access_register.
constexpr uint32_t kReadOnlyRegister = 0x82044; // the tools' window enable: never written this way

constexpr uint8_t kExpanderNodeType = 1;
constexpr uint8_t kExpanderPart = 0x21;

// The expander's address by its handle, looked up once and kept.
int32_t ExpanderAddress(tesk_hw *hw, tesk_aci_link_topo_addr *addr)
{
    if (hw == nullptr) {
        return TESK_ERR_PARAM;
    }
    // Handle 0 means not looked up yet. A failed search leaves it 0, so the next call searches
    // again, and whatever the cause the caller sees TESK_ERR_NOT_FOUND.
    if (hw->j63_phy.sw_expander_handle == 0) {
        uint16_t handle = 0;
        if (tesk_find_netlist_node(hw, kExpanderNodeType, kExpanderPart, &handle) != TESK_SUCCESS) {
            return TESK_ERR_NOT_FOUND;
        }
        hw->j63_phy.sw_expander_handle = handle;
    }
    *addr = {};
    // The context tells the firmware to find the node by its handle, so the rest of the address
    // can stay zero.
    addr->node_type_ctx = TESK_TOPO_CTX_USE_HANDLE;
    addr->handle = hw->j63_phy.sw_expander_handle;
    return TESK_SUCCESS;
}

} // namespace

int32_t tesk_nvm_access_reg_allowed(uint32_t offset)
{
    for (uint32_t allowed : kAllowedRegisters) {
        if (offset == allowed) {
            return TESK_SUCCESS;
        }
    }
    for (const Window &w : kAllowedWindows) {
        // The alignment rule applies to the windows only: 0x82004 passes, while 0x82006 lies
        // inside a window but is refused because 0x82006 % 4 is 2.
        if (offset >= w.first && offset < w.end && offset % 4u == 0) {
            return TESK_SUCCESS;
        }
    }
    return TESK_ERR_REG_NOT_ALLOWED;
}

// Pointers, command and register are checked in that order before the hardware or *data is
// touched, so a refused request leaves *data as the caller had it.
int32_t tesk_nvm_access_register(tesk_hw *hw, const tesk_nvm_access_cmd *cmd, uint32_t *data)
{
    if (hw == nullptr || cmd == nullptr || data == nullptr) {
        return TESK_ERR_PARAM;
    }
    if (cmd->command != TESK_NVM_ACCESS_READ_REG && cmd->command != TESK_NVM_ACCESS_WRITE_REG) {
        return TESK_ERR_PARAM;
    }
    // The direction matters here: the window enable register passes the list for a read and is
    // refused for a write.
    if (tesk_nvm_access_reg_allowed(cmd->offset) != TESK_SUCCESS ||
        (cmd->command == TESK_NVM_ACCESS_WRITE_REG && cmd->offset == kReadOnlyRegister)) {
        return TESK_ERR_REG_NOT_ALLOWED;
    }
    if (cmd->command == TESK_NVM_ACCESS_READ_REG) {
        *data = 0;
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: NVM access: reading register %08x\n", "tesk_nvm_access_read",
                      cmd->offset);
        *data = tesk_read_reg(hw, cmd->offset);
        // A register read gives no status of its own, so once the checks pass the request succeeds
        // whatever value came back.
        return TESK_SUCCESS;
    }
    KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: NVM access: writing register %08x with value %08x\n",
                  "tesk_nvm_access_write", cmd->offset, *data);
    tesk_write_reg(hw, cmd->offset, *data);
    return TESK_SUCCESS;
}

// A null hw is answered by ExpanderAddress with TESK_ERR_PARAM. The I2C command is sent only once
// the address is known, and its status is then the result.
int32_t tesk_read_sw_expander_pins(tesk_hw *hw, uint8_t reg, uint8_t *data)
{
    TESK_DEBUG_ENTER();
    tesk_aci_link_topo_addr addr = {};
    const int32_t status = ExpanderAddress(hw, &addr);
    return status != TESK_SUCCESS ? status : tesk_aci_read_i2c(hw, &addr, 0, reg, 1, data);
}

int32_t tesk_write_sw_expander_pins(tesk_hw *hw, uint8_t reg, uint8_t value)
{
    TESK_DEBUG_ENTER();
    tesk_aci_link_topo_addr addr = {};
    const int32_t status = ExpanderAddress(hw, &addr);
    return status != TESK_SUCCESS ? status : tesk_aci_write_i2c(hw, &addr, 0, reg, 1, &value);
}

// The value travels in byte 0 of the descriptor's parameters, so the command needs no buffer.
int32_t tesk_aci_command_ff20(tesk_hw *hw, uint8_t value)
{
    TESK_DEBUG_ENTER();
    KEP_ADMINQ_DESCRIPTOR desc;
    tesk_aci_init_direct_desc(&desc, TESK_ACI_OPC_FF20);
    KepAdminQSetParameter8(&desc, 0, value);
    return tesk_aci_send_cmd(hw, &desc, nullptr, 0);
}
