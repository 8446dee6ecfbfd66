// The firmware's PHY-register and PHY-debug commands (0x0622, 0x0628,
// 0x0629).
#include "dorv_aq_cmds_i.h"
#include "dorv_osdep.h"
#include "dorv_phy.h"
#include "dorv_type.h"
#include "kepdebugcategories.h"

namespace {
// Builds admin-queue descriptors for PHY register access and PHY debug and sends them without a
// data buffer. The two register commands share one helper for the select, device, flags and
// address fields. The set command then adds its value at byte 24, and the get command takes its
// result from the same place in the same descriptor once the send has succeeded.
constexpr uint8_t kNoPageChange = 0x01;
constexpr uint8_t kSetMdio = 0x02;
constexpr uint8_t kMdioNumberMask = 0x0C;

void FillPhyRegisterCommand(struct dorv_hw *hw, KEP_ADMINQ_DESCRIPTOR *desc, uint16_t opcode, uint8_t phy_select,
                            uint8_t dev_addr, bool page_change, bool set_mdio, uint8_t mdio_num, uint32_t reg_addr)
{
    dorv_fill_default_cmd_desc(desc, opcode);
    // This bit has the opposite sense of the parameter: it is set when the page is to stay
    // unchanged. With page_change false, set_mdio true and mdio_num 2, an external PHY gets flags
    // 0x01 | 0x02 | 0x08 = 0x0B.
    uint8_t flags = page_change ? 0 : kNoPageChange;
    if (set_mdio && phy_select == DORV_PHY_SELECT_EXTERNAL) {
        // Without this capability the MDIO number is left out but the command is still sent, so
        // the caller learns of it only from the debug output.
        if ((hw->flags & DORV_HW_FLAG_AQ_PHY_ACCESS_EXTENDED) != 0) {
            flags |= kSetMdio | static_cast<uint8_t>((mdio_num << 2) & kMdioNumberMask);
        } else {
            dorv_debug_print(hw, KEP_DEBUG_SHARED_CODE, "MDIO I/F number selection not supported by current FW version.\n");
        }
    }
    dorv_desc_put8(desc, 16, phy_select);
    dorv_desc_put8(desc, 17, dev_addr);
    dorv_desc_put8(desc, 18, flags);
    dorv_desc_put32(desc, 20, reg_addr);
}
} // namespace

dorv_status dorv_aq_set_phy_debug(struct dorv_hw *hw, uint8_t cmd_flags, struct dorv_asq_cmd_details *details)
{
    KEP_ADMINQ_DESCRIPTOR desc;
    dorv_fill_default_cmd_desc(&desc, DORV_AQC_OPC_SET_PHY_DEBUG);
    dorv_desc_put8(&desc, 16, cmd_flags);
    return dorv_aq_send_cmd(hw, &desc, nullptr, 0, details);
}

dorv_status dorv_aq_set_phy_register(struct dorv_hw *hw, uint8_t phy_select, uint8_t dev_addr, bool page_change,
                                     bool set_mdio, uint8_t mdio_num, uint32_t reg_addr, uint32_t reg_val,
                                     struct dorv_asq_cmd_details *details)
{
    KEP_ADMINQ_DESCRIPTOR desc;
    FillPhyRegisterCommand(hw, &desc, DORV_AQC_OPC_SET_PHY_REGISTER, phy_select, dev_addr, page_change, set_mdio,
                           mdio_num, reg_addr);
    // The value must follow the helper call, because the helper starts with the default fill of
    // the descriptor.
    dorv_desc_put32(&desc, 24, reg_val);
    return dorv_aq_send_cmd(hw, &desc, nullptr, 0, details);
}

dorv_status dorv_aq_get_phy_register(struct dorv_hw *hw, uint8_t phy_select, uint8_t dev_addr, bool page_change,
                                     bool set_mdio, uint8_t mdio_num, uint32_t reg_addr, uint32_t *reg_val,
                                     struct dorv_asq_cmd_details *details)
{
    // Checked before the send, so a null pointer issues no firmware command.
    if (reg_val == nullptr) {
        return DORV_ERR_PARAM;
    }
    KEP_ADMINQ_DESCRIPTOR desc;
    FillPhyRegisterCommand(hw, &desc, DORV_AQC_OPC_GET_PHY_REGISTER, phy_select, dev_addr, page_change, set_mdio,
                           mdio_num, reg_addr);
    dorv_status status = dorv_aq_send_cmd(hw, &desc, nullptr, 0, details);
    // On a failed send *reg_val keeps its old value.
    if (status == DORV_SUCCESS) {
        *reg_val = dorv_desc_get32(&desc, 24);
    }
    return status;
}
