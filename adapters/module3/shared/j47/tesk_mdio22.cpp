// Clause-22 MDIO through MSCA/MSRWD at the PHY's MDIO address, and the
// J47EM_a PHY register access under the firmware's PHY token.
#include "kepdebugcategories.h"
#include "tesk_common.h"
#include "tesk_j47_features.h"

namespace {
bool CommandDone(tesk_hw *hw)
{
    for (uint32_t i = 0; i < TESK_MDIO_POLLS; i++) {
        KepDelayMicroseconds(TESK_MDIO_POLL_US);
        if ((tesk_read_reg(hw, TESK_MSCA) & TESK_MSCA_MDI_COMMAND) == 0) {
            return true;
        }
    }
    return false;
}

uint32_t Command(tesk_hw *hw, uint32_t reg_addr, uint32_t opcode)
{
    return (reg_addr << TESK_MSCA_NP_ADDR_SHIFT) | (hw->phy.addr << TESK_MSCA_PHY_ADDR_SHIFT) |
           TESK_MSCA_OLD_PROTOCOL | TESK_MSCA_MDI_COMMAND | opcode;
}

// Runs the PHY operation under the port's PHY bits and the PHY token.
template <typename Op> int32_t UnderToken(tesk_hw *hw, Op op)
{
    const uint32_t mask = hw->phy.phy_semaphore_mask | TESK_GSSR_TOKEN_SM;
    if (tesk_acquire_swfw_semaphore(hw, mask) != TESK_SUCCESS) {
        return TESK_ERR_SWFW_SYNC;
    }
    const int32_t status = op();
    tesk_release_swfw_semaphore(hw, mask);
    return status;
}
} // namespace

int32_t tesk_read_phy_reg_mdi_22(tesk_hw *hw, uint32_t reg_addr, uint32_t, uint16_t *phy_data)
{
    tesk_write_reg(hw, TESK_MSCA, Command(hw, reg_addr, TESK_MSCA_READ_AUTOINC));
    if (!CommandDone(hw)) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: PHY read command did not complete.\n\n", __func__);
        return TESK_ERR_PHY;
    }
    *phy_data = static_cast<uint16_t>(tesk_read_reg(hw, TESK_MSRWD) >> TESK_MSRWD_READ_DATA_SHIFT);
    return TESK_SUCCESS;
}

int32_t tesk_write_phy_reg_mdi_22(tesk_hw *hw, uint32_t reg_addr, uint32_t, uint16_t phy_data)
{
    tesk_write_reg(hw, TESK_MSRWD, phy_data);
    tesk_write_reg(hw, TESK_MSCA, Command(hw, reg_addr, TESK_MSCA_C22_WRITE));
    if (!CommandDone(hw)) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: PHY write cmd didn't complete\n\n", __func__);
        return TESK_ERR_PHY;
    }
    return TESK_SUCCESS;
}

int32_t tesk_read_phy_reg_j47a(tesk_hw *hw, uint32_t reg_addr, uint32_t device_type, uint16_t *phy_data)
{
    return UnderToken(hw, [&] {
        return hw->phy.ops.read_reg_mdi != nullptr ? hw->phy.ops.read_reg_mdi(hw, reg_addr, device_type, phy_data)
                                                   : TESK_NOT_IMPLEMENTED;
    });
}

int32_t tesk_write_phy_reg_j47a(tesk_hw *hw, uint32_t reg_addr, uint32_t device_type, uint16_t phy_data)
{
    return UnderToken(hw, [&] {
        return hw->phy.ops.write_reg_mdi != nullptr ? hw->phy.ops.write_reg_mdi(hw, reg_addr, device_type, phy_data)
                                                    : TESK_NOT_IMPLEMENTED;
    });
}
