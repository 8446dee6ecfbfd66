// The external 10GBASE-T PHY of the embedded MACs' copper boards (PHY type
// 7): its link, the internal link towards it (KR, or iXFI at the speed the
// PHY negotiated), the link check, its alarms (over-temperature powers it
// off) and low-power link-up.
#include <initializer_list>

#include "tesk_common.h"
#include "tesk_j47em_ops.h"
#include "tesk_mac_generic.h"
#include "tesk_phy.h"
#include "tesk_port_services.h"

namespace {
constexpr uint32_t kSpeeds10And1 = TESK_LINK_SPEED_10GB_FULL | TESK_LINK_SPEED_1GB_FULL;

bool Copper(tesk_hw *hw) { return tesk_get_media_type(hw) == TESK_MEDIA_TYPE_COPPER_PHY; }

int32_t ReadBit(tesk_hw *hw, uint32_t reg, uint32_t device, uint16_t bits, bool *set)
{
    uint16_t value = 0;
    const int32_t status = tesk_read_phy_reg(hw, reg, device, &value);
    *set = status == TESK_SUCCESS && (value & bits) != 0;
    return status;
}

int32_t SetBits(tesk_hw *hw, uint32_t reg, uint32_t device, uint16_t bits)
{
    uint16_t value = 0;
    const int32_t status = tesk_read_phy_reg(hw, reg, device, &value);
    if (status != TESK_SUCCESS) {
        return status;
    }
    return tesk_write_phy_reg(hw, reg, device, static_cast<uint16_t>(value | bits));
}

int32_t PowerOffTooHot(tesk_hw *hw)
{
    (void)tesk_set_phy_power(hw, false);
    return TESK_ERR_OVERTEMP;
}
} // namespace

int32_t tesk_get_ext_phy_link_t_j47em(tesk_hw *hw, bool *link_up)
{
    uint16_t value = 0;
    *link_up = false;
    // The status bit latches low: the second read tells the link now.
    int32_t status = tesk_read_phy_reg(hw, TESK_EXT_LINK_STATUS, TESK_MDIO_MMD_AUTO_NEG, &value);
    if (status != TESK_SUCCESS) {
        return status;
    }
    status = tesk_read_phy_reg(hw, TESK_EXT_LINK_STATUS, TESK_MDIO_MMD_AUTO_NEG, &value);
    if (status != TESK_SUCCESS) {
        return status;
    }
    *link_up = (value & TESK_EXT_LINK_STATUS_UP) != 0;
    return TESK_SUCCESS;
}

int32_t tesk_setup_internal_link_t_j47em(tesk_hw *hw)
{
    TESK_DEBUG_ENTER();
    if (!Copper(hw)) {
        return TESK_ERR_CONFIG;
    }
    if (hw->mac.type == tesk_mac_J47EM_a || (hw->phy.nw_mng_if_sel & TESK_NW_MNG_IF_SEL_INT_PHY_MODE) != 0) {
        return tesk_setup_kr_speed_j47em(hw, kSpeeds10And1);
    }
    bool link_up = false;
    int32_t status = tesk_get_ext_phy_link_t_j47em(hw, &link_up);
    if (status != TESK_SUCCESS || !link_up) {
        return status;
    }
    uint16_t vendor = 0;
    status = tesk_read_phy_reg(hw, TESK_EXT_VENDOR_STATUS_1, TESK_MDIO_MMD_AUTO_NEG, &vendor);
    if (status != TESK_SUCCESS) {
        return status;
    }
    uint32_t speed = 0;
    switch (vendor & TESK_EXT_VENDOR_SPEED_MASK) {
    case TESK_EXT_VENDOR_SPEED_1G:
        speed = TESK_LINK_SPEED_1GB_FULL;
        break;
    case TESK_EXT_VENDOR_SPEED_10G:
        speed = TESK_LINK_SPEED_10GB_FULL;
        break;
    default:
        return TESK_ERR_INVALID_LINK_SETTINGS;
    }
    status = tesk_get_ext_phy_link_t_j47em(hw, &link_up);
    if (status != TESK_SUCCESS || !link_up) {
        return status;
    }
    return tesk_setup_ixfi_j47em(hw, &speed);
}

int32_t tesk_check_link_t_J47em(tesk_hw *hw, uint32_t *speed, bool *link_up, bool link_up_wait_to_complete)
{
    if (!Copper(hw)) {
        return TESK_ERR_CONFIG;
    }
    int32_t status = tesk_check_mac_link_generic(hw, speed, link_up, link_up_wait_to_complete);
    if (status != TESK_SUCCESS || !*link_up) {
        return status;
    }
    bool external = false;
    status = tesk_get_ext_phy_link_t_j47em(hw, &external);
    if (status != TESK_SUCCESS) {
        return status;
    }
    *link_up = external;
    return TESK_SUCCESS;
}

int32_t tesk_get_ext_phy_alarms(tesk_hw *hw, bool *lsc)
{
    *lsc = false;
    bool set = false;
    int32_t status = ReadBit(hw, TESK_EXT_GLOBAL_CHIP_STD_INT, TESK_MDIO_MMD_GLOBAL, 0x1, &set);
    if (status != TESK_SUCCESS || !set) {
        return status;
    }
    status = ReadBit(hw, TESK_EXT_GLOBAL_STD_ALM_1, TESK_MDIO_MMD_GLOBAL, TESK_EXT_GLOBAL_STD_ALM_1_BITS, &set);
    if (status != TESK_SUCCESS || !set) {
        return status;
    }
    uint16_t alarm = 0;
    status = tesk_read_phy_reg(hw, TESK_EXT_GLOBAL_ALARM_1, TESK_MDIO_MMD_GLOBAL, &alarm);
    if (status != TESK_SUCCESS) {
        return status;
    }
    if ((alarm & TESK_EXT_GLOBAL_ALARM_1_HI_TMP) != 0) {
        return PowerOffTooHot(hw);
    }
    if ((alarm & TESK_EXT_GLOBAL_ALARM_1_DEV_FAULT) != 0) {
        uint16_t fault = 0;
        status = tesk_read_phy_reg(hw, TESK_EXT_GLOBAL_FAULT_MSG, TESK_MDIO_MMD_GLOBAL, &fault);
        if (status != TESK_SUCCESS) {
            return status;
        }
        if (fault == TESK_EXT_GLOBAL_FAULT_MSG_HI_TMP) {
            return PowerOffTooHot(hw);
        }
    }
    status = ReadBit(hw, TESK_EXT_AN_CHIP_STD_INT, TESK_MDIO_MMD_AUTO_NEG, TESK_EXT_AN_CHIP_STD_INT_BIT, &set);
    if (status != TESK_SUCCESS || !set) {
        return status;
    }
    status = ReadBit(hw, TESK_EXT_AN_TX_ALARM_1, TESK_MDIO_MMD_AUTO_NEG, TESK_EXT_AN_LINK_STATUS_CHANGE, &set);
    *lsc = set;
    return status;
}

int32_t tesk_handle_ext_phy_alarms_t_j47em(tesk_hw *hw)
{
    bool lsc = false;
    const int32_t status = tesk_get_ext_phy_alarms(hw, &lsc);
    if (status != TESK_SUCCESS || !lsc) {
        return status;
    }
    return tesk_setup_internal_phy_link(hw);
}

int32_t tesk_enable_ext_phy_alarms_t_j47em(tesk_hw *hw)
{
    bool lsc = false;
    int32_t status = tesk_get_ext_phy_alarms(hw, &lsc);
    if (status != TESK_SUCCESS) {
        return status;
    }
    if (hw->mac.type != tesk_mac_J47EM_a) {
        status = SetBits(hw, TESK_EXT_AN_TX_ALARM_MASK, TESK_MDIO_MMD_AUTO_NEG, TESK_EXT_AN_LINK_STATUS_CHANGE);
        if (status != TESK_SUCCESS) {
            return status;
        }
    }
    status = SetBits(hw, TESK_EXT_GLOBAL_ALARM_MASK, TESK_MDIO_MMD_GLOBAL, TESK_EXT_GLOBAL_ALARM_MASK_BITS);
    if (status == TESK_SUCCESS) {
        status = SetBits(hw, TESK_EXT_GLOBAL_STD_MASK_1, TESK_MDIO_MMD_GLOBAL, TESK_EXT_GLOBAL_STD_ALM_1_BITS);
    }
    if (status == TESK_SUCCESS) {
        status = SetBits(hw, TESK_EXT_GLOBAL_CHIP_STD_MASK, TESK_MDIO_MMD_GLOBAL, 0x1);
    }
    return status;
}

int32_t tesk_reset_phy_t_j47em(tesk_hw *hw)
{
    const int32_t status = tesk_reset_phy_generic(hw);
    if (status != TESK_SUCCESS) {
        return status;
    }
    return tesk_enable_ext_phy_alarms_t_j47em(hw);
}

int32_t tesk_get_lcd_speed_t_j47em(tesk_hw *hw, uint32_t *lcd_speed)
{
    *lcd_speed = TESK_LINK_SPEED_UNKNOWN;
    bool partner_1g = false;
    int32_t status = ReadBit(hw, TESK_EXT_AN_LP_STATUS, TESK_MDIO_MMD_AUTO_NEG, TESK_EXT_AN_LP_1G_ONLY, &partner_1g);
    if (status != TESK_SUCCESS) {
        return status;
    }
    if (partner_1g) {
        *lcd_speed = TESK_LINK_SPEED_1GB_FULL;
        return TESK_SUCCESS;
    }
    uint16_t word = 0;
    status = tesk_read_eeprom(hw, TESK_NVM_INIT_CTRL_3, &word);
    if (status != TESK_SUCCESS) {
        return status;
    }
    const uint16_t disabled =
        hw->bus.lan_id == 0 ? TESK_NVM_INIT_CTRL_3_D10GMP_PORT0 : TESK_NVM_INIT_CTRL_3_D10GMP_PORT1;
    if ((word & disabled) == 0) {
        *lcd_speed = TESK_LINK_SPEED_10GB_FULL;
    }
    return TESK_SUCCESS;
}

int32_t tesk_enter_lplu_t_j47em(tesk_hw *hw)
{
    if (hw->mac.type == tesk_mac_J47EM_x &&
        (tesk_read_reg(hw, TESK_EXT_PHY_CONFIG) & TESK_EXT_PHY_CONFIG_LPLU_MASK) != 0) {
        return TESK_SUCCESS;
    }
    if (tesk_check_reset_blocked(hw)) {
        return TESK_SUCCESS;
    }
    bool link_up = false;
    int32_t status = tesk_get_ext_phy_link_t_j47em(hw, &link_up);
    if (status != TESK_SUCCESS) {
        return status;
    }
    uint16_t word = 0;
    status = tesk_read_eeprom(hw, TESK_NVM_INIT_CTRL_3, &word);
    if (status != TESK_SUCCESS) {
        return status;
    }
    const bool wanted = link_up && (word & TESK_NVM_INIT_CTRL_3_LPLU) != 0 &&
                        (hw->wol_enabled || tesk_firmware_passthrough_mode(hw));
    if (!wanted) {
        return tesk_set_phy_power(hw, false);
    }
    uint32_t lcd_speed = 0;
    status = tesk_get_lcd_speed_t_j47em(hw, &lcd_speed);
    if (status != TESK_SUCCESS) {
        return status;
    }
    if (lcd_speed == TESK_LINK_SPEED_UNKNOWN) {
        return tesk_set_phy_power(hw, false);
    }
    uint16_t vendor = 0;
    status = tesk_read_phy_reg(hw, TESK_EXT_VENDOR_STATUS_1, TESK_MDIO_MMD_AUTO_NEG, &vendor);
    if (status != TESK_SUCCESS) {
        return status;
    }
    status = tesk_get_ext_phy_link_t_j47em(hw, &link_up);
    if (status != TESK_SUCCESS) {
        return status;
    }
    const uint16_t at = vendor & TESK_EXT_VENDOR_LINK_SPEED_MASK;
    if (link_up && ((lcd_speed == TESK_LINK_SPEED_1GB_FULL && at == TESK_EXT_VENDOR_LINK_1G) ||
                    (lcd_speed == TESK_LINK_SPEED_10GB_FULL && at == TESK_EXT_VENDOR_LINK_10G))) {
        return TESK_SUCCESS;
    }
    // The PHY's advertisement as it stands, read before it changes.
    uint16_t ignored = 0;
    for (uint32_t reg : {TESK_EXT_GLOBAL_ALARM_1, TESK_MDIO_AUTO_NEG_10GBASE_T_CONTROL, TESK_MDIO_AUTO_NEG_VENDOR_PROV_1}) {
        status = tesk_read_phy_reg(hw, reg, TESK_MDIO_MMD_AUTO_NEG, &ignored);
        if (status != TESK_SUCCESS) {
            return status;
        }
    }
    const uint32_t advertised = hw->phy.autoneg_advertised;
    status = tesk_setup_link(hw, lcd_speed, false);
    hw->phy.autoneg_advertised = advertised;
    return status;
}
