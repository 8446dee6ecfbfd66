// The generic PHY reset with its manageability veto and over-temperature
// guard, autonegotiation restart, the over-temperature check of device
// 0x151C and the J46 copper PHY power switch.
#include "kepdebugcategories.h"
#include "tesk_common.h"
#include "tesk_mac_generic.h"
#include "tesk_phy.h"

bool tesk_check_reset_blocked(tesk_hw *hw)
{
    // J21 is answered without reading the register, so the veto does not apply to it.
    if (hw->mac.type == tesk_mac_J21) {
        return false;
    }
    if ((tesk_read_reg(hw, TESK_MMNGC) & TESK_MMNGC_MNG_VETO) != 0) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: MNG_VETO bit detected.\n\n", __func__);
        return true;
    }
    return false;
}

int32_t tesk_reset_phy_generic(tesk_hw *hw)
{
    TESK_DEBUG_ENTER();
    int32_t status = TESK_SUCCESS;
    // The type decides below how the end of the reset is recognised, so an unknown PHY is
    // identified first. On J47 the generic identification can succeed and still leave the type
    // unknown; the reset then goes on with the self-clearing bit.
    if (hw->phy.type == TESK_PHY_TYPE_UNKNOWN) {
        status = tesk_identify_phy(hw);
    }
    if (status != TESK_SUCCESS || hw->phy.type == TESK_PHY_TYPE_NONE) {
        return status;
    }
    // An overheated PHY is not reset unless the record asks for it.
    if (!hw->phy.reset_if_overtemp && hw->phy.ops.check_overtemp != nullptr &&
        hw->phy.ops.check_overtemp(hw) == TESK_ERR_OVERTEMP) {
        return TESK_SUCCESS;
    }
    // A vetoed reset returns success, as an overheated one does, so callers cannot take success as
    // proof that the PHY was reset.
    if (tesk_check_reset_blocked(hw)) {
        return TESK_SUCCESS;
    }
    (void)tesk_write_phy_reg(hw, TESK_MDIO_PHY_XS_CONTROL, TESK_MDIO_MMD_PHY_XS, TESK_MDIO_PHY_XS_RESET);
    uint16_t value = 0;
    // At most 30 polls of 100 ms, about 3 seconds. A failed register read ends the wait at once
    // with its own status.
    for (uint32_t i = 0; i < TESK_PHY_RESET_POLLS; i++) {
        KepDelayMilliseconds(TESK_PHY_RESET_POLL_MS);
        // This type signals completion by setting one of the two low alarm bits; for the others
        // the reset bit written above clears itself.
        if (hw->phy.type == TESK_PHY_TYPE_EXT_10GBASE_T) {
            status = tesk_read_phy_reg(hw, TESK_MDIO_TX_VENDOR_ALARMS_3, TESK_MDIO_MMD_PMA_PMD, &value);
            if (status != TESK_SUCCESS) {
                return status;
            }
            if ((value & TESK_MDIO_TX_VENDOR_ALARMS_3_RST_MASK) != 0) {
                KepDelayMicroseconds(TESK_PHY_RESET_SETTLE_US);
                break;
            }
        } else {
            status = tesk_read_phy_reg(hw, TESK_MDIO_PHY_XS_CONTROL, TESK_MDIO_MMD_PHY_XS, &value);
            if (status != TESK_SUCCESS) {
                return status;
            }
            if ((value & TESK_MDIO_PHY_XS_RESET) == 0) {
                KepDelayMicroseconds(TESK_PHY_RESET_SETTLE_US);
                break;
            }
        }
    }
    if ((value & TESK_MDIO_PHY_XS_RESET) != 0) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: PHY reset polling failed to complete.\n\n", __func__);
        return TESK_ERR_RESET_FAILED;
    }
    return TESK_SUCCESS;
}

int32_t tesk_restart_phy_autoneg(tesk_hw *hw)
{
    // Under a veto the restart is skipped but success is returned, so an advertisement already
    // written stays in the registers without this call renegotiating the link.
    if (tesk_check_reset_blocked(hw)) {
        return TESK_SUCCESS;
    }
    uint16_t control = 0;
    (void)tesk_read_phy_reg(hw, TESK_MDIO_AUTO_NEG_CONTROL, TESK_MDIO_MMD_AUTO_NEG, &control);
    // The bit is added to the value just read, so the other control settings survive the restart.
    control |= TESK_MDIO_AUTO_NEG_RESTART;
    (void)tesk_write_phy_reg(hw, TESK_MDIO_AUTO_NEG_CONTROL, TESK_MDIO_MMD_AUTO_NEG, control);
    return TESK_SUCCESS;
}

int32_t tesk_tn_check_overtemp(tesk_hw *hw)
{
    // Other devices pass without any PHY access.
    if (hw->device_id != TESK_DEV_ID_OVERTEMP) {
        return TESK_SUCCESS;
    }
    // Starting from zero means that a read that fails without storing a value counts as not
    // overheated.
    uint16_t status = 0;
    (void)tesk_read_phy_reg(hw, TESK_MDIO_OVERTEMP_STATUS, TESK_MDIO_MMD_PMA_PMD, &status);
    if ((status & TESK_MDIO_OVERTEMP_FAIL) == 0) {
        return TESK_SUCCESS;
    }
    KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Device over temperature\n", __func__);
    return TESK_ERR_OVERTEMP;
}

int32_t tesk_switch_copper_phy_power(tesk_hw *hw, bool on)
{
    uint16_t control = 0;
    // Powering up asks neither the firmware nor the veto; both can hold back only the power-down.
    if (on) {
        int32_t status = tesk_read_phy_reg(hw, TESK_MDIO_VENDOR_CONTROL, TESK_MDIO_MMD_VENDOR, &control);
        if (status != TESK_SUCCESS) {
            return status;
        }
        // The other control bits are kept: 0x0801 becomes 0x0001.
        control &= static_cast<uint16_t>(~TESK_MDIO_PHY_POWER_DOWN);
        (void)tesk_write_phy_reg(hw, TESK_MDIO_VENDOR_CONTROL, TESK_MDIO_MMD_VENDOR, control);
        return TESK_SUCCESS;
    }
    // The firmware passes traffic through the PHY: it stays powered.
    if (tesk_firmware_passthrough_mode(hw)) {
        return TESK_SUCCESS;
    }
    int32_t status = tesk_read_phy_reg(hw, TESK_MDIO_VENDOR_CONTROL, TESK_MDIO_MMD_VENDOR, &control);
    if (status != TESK_SUCCESS) {
        return status;
    }
    // A veto also leaves the PHY powered, and success is returned although nothing was switched.
    if (tesk_check_reset_blocked(hw)) {
        return TESK_SUCCESS;
    }
    control |= TESK_MDIO_PHY_POWER_DOWN;
    // The status of this write reaches the caller, while the power-up path drops the one from its
    // write.
    return tesk_write_phy_reg(hw, TESK_MDIO_VENDOR_CONTROL, TESK_MDIO_MMD_VENDOR, control);
}
