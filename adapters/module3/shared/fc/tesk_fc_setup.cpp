// Flow-control set-up: what the port advertises, written into the 1 Gb/s
// PCS advertisement, the backplane autonegotiation word or the copper
// PHY's advertisement register; and whether the device negotiates flow
// control at all.
#include "kepdebugcategories.h"
#include "tesk_common.h"
#include "tesk_flow_control.h"
#include "tesk_port_services.h"

namespace {
constexpr uint16_t kFiberWithoutFcAutoneg[] = {0x15C4, 0x15CA, 0x15CC, 0x15CE, 0x57AF};
constexpr uint16_t kCopperWithFcAutoneg[] = {0x10FA, 0x1512, 0x151C, 0x1528, 0x155C, 0x1560, 0x1563,
                                             0x15AD, 0x15C8, 0x15D1, 0x15E4, 0x15E5, 0x57B0, 0x57B1};
constexpr uint16_t kBackplaneWithoutFcAutoneg = 0x15B0;


// The requested mode's pause bits in the three advertisement words.
struct Advertisement {
    uint32_t pcs = 0;
    uint32_t backplane = 0;
    uint16_t copper = 0;
};

bool Advertise(uint32_t mode, Advertisement *adv)
{
    adv->pcs &= ~(TESK_PCS1GANA_SYM_PAUSE | TESK_PCS1GANA_ASM_PAUSE);
    adv->backplane &= ~(TESK_AUTOC_SYM_PAUSE | TESK_AUTOC_ASM_PAUSE);
    adv->copper = static_cast<uint16_t>(adv->copper & ~(TESK_TAF_SYM_PAUSE | TESK_TAF_ASM_PAUSE));
    switch (mode) {
    case TESK_FC_NONE:
        return true;
    case TESK_FC_TX_PAUSE:
        adv->pcs |= TESK_PCS1GANA_ASM_PAUSE;
        adv->backplane |= TESK_AUTOC_ASM_PAUSE;
        adv->copper = static_cast<uint16_t>(adv->copper | TESK_TAF_ASM_PAUSE);
        return true;
    case TESK_FC_RX_PAUSE:
    case TESK_FC_FULL:
        adv->pcs |= TESK_PCS1GANA_SYM_PAUSE | TESK_PCS1GANA_ASM_PAUSE;
        adv->backplane |= TESK_AUTOC_SYM_PAUSE | TESK_AUTOC_ASM_PAUSE;
        adv->copper = static_cast<uint16_t>(adv->copper | TESK_TAF_SYM_PAUSE | TESK_TAF_ASM_PAUSE);
        return true;
    default:
        return false;
    }
}
} // namespace

int32_t tesk_fc_check_requested(tesk_hw *hw, const char *func)
{
    tesk_fc_info &fc = hw->mac.fc;
    if (fc.strict_ieee && fc.requested_mode == TESK_FC_RX_PAUSE) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: tesk_fc_rx_pause not valid in strict IEEE mode\n\n", func);
        return TESK_ERR_INVALID_LINK_SETTINGS;
    }
    if (fc.requested_mode == TESK_FC_DEFAULT) {
        fc.requested_mode = TESK_FC_FULL;
    }
    return TESK_SUCCESS;
}

bool tesk_device_supports_autoneg_fc(tesk_hw *hw)
{
    const uint32_t media = hw->phy.media_type;
    if (tesk_fc_fiber_media(hw)) {
        if (tesk_device_listed(kFiberWithoutFcAutoneg, hw->device_id)) {
            return false;
        }
        uint32_t speed = 0;
        bool link_up = false;
        (void)tesk_check_link(hw, &speed, &link_up, false);
        return !link_up || speed == TESK_LINK_SPEED_1GB_FULL;
    }
    if (media == TESK_MEDIA_TYPE_COPPER_PHY) {
        return tesk_device_listed(kCopperWithFcAutoneg, hw->device_id);
    }
    if (media == TESK_MEDIA_TYPE_BACKPLANE) {
        return hw->device_id != kBackplaneWithoutFcAutoneg;
    }
    return false;
}

int32_t tesk_setup_fc_generic(tesk_hw *hw)
{
    TESK_DEBUG_ENTER();
    tesk_fc_info &fc = hw->mac.fc;
    const int32_t checked = tesk_fc_check_requested(hw, __func__);
    if (checked != TESK_SUCCESS) {
        return checked;
    }
    const uint32_t media = hw->phy.media_type;
    Advertisement adv;
    bool locked = false;
    if (tesk_fc_fiber_media(hw)) {
        adv.pcs = tesk_read_reg(hw, TESK_PCS1GANA);
    } else if (media == TESK_MEDIA_TYPE_BACKPLANE) {
        if (hw->mac.ops.read_link_control == nullptr) {
            return TESK_NOT_IMPLEMENTED;
        }
        const int32_t status = hw->mac.ops.read_link_control(hw, &locked, &adv.backplane);
        if (status != TESK_SUCCESS) {
            return status;
        }
        adv.pcs = tesk_read_reg(hw, TESK_PCS1GANA);
    } else if (media == TESK_MEDIA_TYPE_COPPER_PHY) {
        (void)tesk_read_phy_reg(hw, TESK_TAF_ADVERTISEMENT, TESK_MDIO_MMD_AN, &adv.copper);
    }
    if (!Advertise(fc.requested_mode, &adv)) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Flow control param set incorrectly\n\n", __func__);
        return TESK_ERR_CONFIG;
    }
    uint32_t pcs1glctl = 0;
    if (hw->mac.type <= tesk_mac_J23_vf) {
        tesk_write_reg(hw, TESK_PCS1GANA, adv.pcs);
        pcs1glctl = tesk_read_reg(hw, TESK_PCS1GLCTL);
        if (fc.strict_ieee) {
            pcs1glctl &= ~TESK_PCS1GLCTL_AN_1G_TIMEOUT_EN;
        }
        tesk_write_reg(hw, TESK_PCS1GLCTL, pcs1glctl);
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Set up FC; PCS1GLCTL = 0x%08X\n", __func__, pcs1glctl);
    }
    if (media == TESK_MEDIA_TYPE_BACKPLANE) {
        adv.backplane |= TESK_AUTOC_AN_RESTART;
        const int32_t status = hw->mac.ops.write_link_control(hw, adv.backplane, locked);
        if (status != TESK_SUCCESS) {
            return status;
        }
    } else if (media == TESK_MEDIA_TYPE_COPPER_PHY && tesk_device_supports_autoneg_fc(hw)) {
        (void)tesk_write_phy_reg(hw, TESK_TAF_ADVERTISEMENT, TESK_MDIO_MMD_AN, adv.copper);
    }
    KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Set up FC; PCS1GLCTL = 0x%08X\n", __func__, pcs1glctl);
    return TESK_SUCCESS;
}
