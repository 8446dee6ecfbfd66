// Clause-45 PHY register access through the MAC's MDIO master: an address
// cycle, then the read or write cycle, each polled until the hardware
// clears the command bit; and the generic forms that hold the port's PHY
// software/firmware semaphore for the one transaction.
#include "kepdebugcategories.h"
#include "tesk_common.h"
#include "tesk_phy.h"

namespace {

// Builds the command word for the PHY at hw->phy.addr, so that address has to be set first, as
// tesk_validate_phy_addr does while probing. The masks keep a large value out of the neighbouring
// field. Reading register 3 of device 1 at address 2 gives 0x4C410003.
uint32_t Command(tesk_hw *hw, uint32_t reg_addr, uint32_t device_type, uint32_t opcode)
{
    return (reg_addr & 0xFFFFu) | (device_type & 0x1Fu) << TESK_MSCA_DEV_TYPE_SHIFT |
           (hw->phy.addr & 0x1Fu) << TESK_MSCA_PHY_ADDR_SHIFT | opcode << TESK_MSCA_OP_CODE_SHIFT |
           TESK_MSCA_MDI_COMMAND;
}

// Starts the command and waits until the hardware has run it.
bool RunCommand(tesk_hw *hw, uint32_t command)
{
    tesk_write_reg(hw, TESK_MSCA, command);
    // The loop gives up after 100 polls of 10 microseconds, about 1 ms plus the register reads.
    // The first wait precedes the first look at the command bit.
    for (uint32_t i = 0; i < TESK_MDIO_COMMAND_POLLS; i++) {
        KepDelayMicroseconds(TESK_MDIO_COMMAND_DELAY_US);
        if ((tesk_read_reg(hw, TESK_MSCA) & TESK_MSCA_MDI_COMMAND) == 0) {
            return true;
        }
    }
    return false;
}

} // namespace

// The address cycle selects the register that the following read cycle returns, so no other access
// may come between the two. No semaphore is taken here; tesk_read_phy_reg_generic holds it around
// the call. On failure phy_data is not written.
int32_t tesk_read_phy_reg_mdi(tesk_hw *hw, uint32_t reg_addr, uint32_t device_type, uint16_t *phy_data)
{
    if (!RunCommand(hw, Command(hw, reg_addr, device_type, TESK_MSCA_ADDR_CYCLE))) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: PHY address command did not complete.\n\n", __func__);
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: PHY address command did not complete, returning TESK_ERR_PHY\n",
                      __func__);
        return TESK_ERR_PHY;
    }
    if (!RunCommand(hw, Command(hw, reg_addr, device_type, TESK_MSCA_READ))) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: PHY read command didn't complete\n\n", __func__);
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: PHY read command didn't complete, returning TESK_ERR_PHY\n",
                      __func__);
        return TESK_ERR_PHY;
    }
    *phy_data = static_cast<uint16_t>(tesk_read_reg(hw, TESK_MSRWD) >> TESK_MSRWD_READ_DATA_SHIFT);
    return TESK_SUCCESS;
}

int32_t tesk_write_phy_reg_mdi(tesk_hw *hw, uint32_t reg_addr, uint32_t device_type, uint16_t phy_data)
{
    // The data has to be in the register before the write cycle starts. It goes in the low half,
    // while reads take their result from the high half.
    tesk_write_reg(hw, TESK_MSRWD, phy_data);
    if (!RunCommand(hw, Command(hw, reg_addr, device_type, TESK_MSCA_ADDR_CYCLE))) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: PHY address cmd didn't complete\n\n", __func__);
        return TESK_ERR_PHY;
    }
    if (!RunCommand(hw, Command(hw, reg_addr, device_type, TESK_MSCA_WRITE))) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: PHY write cmd didn't complete\n\n", __func__);
        return TESK_ERR_PHY;
    }
    return TESK_SUCCESS;
}

int32_t tesk_read_phy_reg_generic(tesk_hw *hw, uint32_t reg_addr, uint32_t device_type, uint16_t *phy_data)
{
    // The local copy makes the release below match the acquire even if the record's mask changes
    // during the access. tesk_identify_phy_generic fills the mask when it is zero.
    const uint32_t mask = hw->phy.phy_semaphore_mask;
    // Any acquire failure becomes this one code, which tells callers that the PHY was not
    // accessed, unlike TESK_ERR_PHY from a command that timed out.
    if (tesk_acquire_swfw_semaphore(hw, mask) != TESK_SUCCESS) {
        return TESK_ERR_SWFW_SYNC;
    }
    int32_t status = hw->phy.ops.read_reg_mdi != nullptr ? hw->phy.ops.read_reg_mdi(hw, reg_addr, device_type, phy_data)
                                                          : TESK_NOT_IMPLEMENTED;
    // Reached on success, on a failed access and with an empty slot alike, so the semaphore is
    // given back on each path after the acquire.
    tesk_release_swfw_semaphore(hw, mask);
    return status;
}

int32_t tesk_write_phy_reg_generic(tesk_hw *hw, uint32_t reg_addr, uint32_t device_type, uint16_t phy_data)
{
    const uint32_t mask = hw->phy.phy_semaphore_mask;
    if (tesk_acquire_swfw_semaphore(hw, mask) != TESK_SUCCESS) {
        return TESK_ERR_SWFW_SYNC;
    }
    int32_t status = hw->phy.ops.write_reg_mdi != nullptr
                         ? hw->phy.ops.write_reg_mdi(hw, reg_addr, device_type, phy_data)
                         : TESK_NOT_IMPLEMENTED;
    // As in the read, the access status is kept across the release and returned afterwards.
    tesk_release_swfw_semaphore(hw, mask);
    return status;
}
