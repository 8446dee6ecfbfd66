// Flow-control autonegotiation: the advertised and the link partner's
// pause abilities resolved into the mode in use, on 1 Gb/s fiber through
// the PCS, on backplane links through the autonegotiation words and on
// copper through the PHY; any link that did not negotiate uses the
// requested mode.
#include "kepdebugcategories.h"
#include "tesk_common.h"
#include "tesk_flow_control.h"
#include "tesk_port_services.h"

bool tesk_fc_fiber_media(tesk_hw *hw)
{
    const uint32_t media = hw->phy.media_type;
    return media == TESK_MEDIA_TYPE_FIBER || media == TESK_MEDIA_TYPE_FIBER_FIXED ||
           media == TESK_MEDIA_TYPE_FIBER_QSFP;
}

bool tesk_fc_link_ready(tesk_hw *hw, uint32_t *speed, const char *func)
{
    if (hw->mac.fc.fc_autoneg_disabled) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Flow control autoneg is disabled\n", func);
        return false;
    }
    bool link_up = false;
    (void)tesk_check_link(hw, speed, &link_up, false);
    if (!link_up) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: The link is down\n", func);
        return false;
    }
    return true;
}

void tesk_fc_resolved(tesk_hw *hw, int32_t status)
{
    tesk_fc_info &fc = hw->mac.fc;
    if (status == TESK_SUCCESS) {
        fc.fc_was_autonegged = true;
    } else {
        fc.fc_was_autonegged = false;
        fc.current_mode = fc.requested_mode;
    }
}

int32_t tesk_negotiate_fc(tesk_hw *hw, uint32_t adv_reg, uint32_t lp_reg, uint32_t adv_sym, uint32_t adv_asm,
                          uint32_t lp_sym, uint32_t lp_asm)
{
    if (adv_reg == 0 || lp_reg == 0) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE,
                      "%s: Local or link partner's advertised flow control settings are NULL. Local: %x, link "
                      "partner: %x\n\n",
                      __func__, adv_reg, lp_reg);
        return TESK_ERR_FC_NOT_NEGOTIATED;
    }
    const bool local_sym = (adv_reg & adv_sym) != 0;
    const bool local_asm = (adv_reg & adv_asm) != 0;
    const bool partner_sym = (lp_reg & lp_sym) != 0;
    const bool partner_asm = (lp_reg & lp_asm) != 0;
    tesk_fc_info &fc = hw->mac.fc;
    if (local_sym && partner_sym) {
        if (fc.requested_mode == TESK_FC_FULL) {
            fc.current_mode = TESK_FC_FULL;
            KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Flow Control = FULL.\n", __func__);
        } else {
            fc.current_mode = TESK_FC_RX_PAUSE;
            KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Flow Control=RX PAUSE frames only\n", __func__);
        }
    } else if (!local_sym && local_asm && partner_sym && partner_asm) {
        fc.current_mode = TESK_FC_TX_PAUSE;
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Flow Control = TX PAUSE frames only.\n", __func__);
    } else if (local_sym && local_asm && !partner_sym && partner_asm) {
        fc.current_mode = TESK_FC_RX_PAUSE;
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Flow Control = RX PAUSE frames only.\n", __func__);
    } else {
        fc.current_mode = TESK_FC_NONE;
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Flow Control = NONE.\n", __func__);
    }
    return TESK_SUCCESS;
}

int32_t tesk_fc_autoneg_fiber(tesk_hw *hw)
{
    const uint32_t status = tesk_read_reg(hw, TESK_PCS1GLSTA);
    if ((status & TESK_PCS1GLSTA_AN_COMPLETE) == 0 || (status & TESK_PCS1GLSTA_AN_TIMED_OUT) != 0) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Auto-Negotiation did not complete or timed out\n", __func__);
        return TESK_ERR_FC_NOT_NEGOTIATED;
    }
    return tesk_negotiate_fc(hw, tesk_read_reg(hw, TESK_PCS1GANA), tesk_read_reg(hw, TESK_PCS1GANLP),
                             TESK_PCS1GANA_SYM_PAUSE, TESK_PCS1GANA_ASM_PAUSE, TESK_PCS1GANA_SYM_PAUSE,
                             TESK_PCS1GANA_ASM_PAUSE);
}

int32_t tesk_fc_autoneg_backplane(tesk_hw *hw)
{
    if ((tesk_read_reg(hw, TESK_LINKS) & TESK_LINKS_KX_AN_COMP) == 0) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Auto-Negotiation did not complete\n", __func__);
        return TESK_ERR_FC_NOT_NEGOTIATED;
    }
    if (hw->mac.type == tesk_mac_J23 && (tesk_read_reg(hw, TESK_LINKS2) & TESK_LINKS2_AN_SUPPORTED) == 0) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Link partner is not AN enabled\n", __func__);
        return TESK_ERR_FC_NOT_NEGOTIATED;
    }
    return tesk_negotiate_fc(hw, tesk_read_reg(hw, TESK_AUTOC), tesk_read_reg(hw, TESK_ANLP1), TESK_AUTOC_SYM_PAUSE,
                             TESK_AUTOC_ASM_PAUSE, TESK_ANLP1_SYM_PAUSE, TESK_ANLP1_ASM_PAUSE);
}

int32_t tesk_fc_autoneg_copper(tesk_hw *hw)
{
    uint16_t adv = 0;
    uint16_t lp = 0;
    (void)tesk_read_phy_reg(hw, TESK_TAF_ADVERTISEMENT, TESK_MDIO_MMD_AN, &adv);
    (void)tesk_read_phy_reg(hw, TESK_TAF_LP_ABILITY, TESK_MDIO_MMD_AN, &lp);
    return tesk_negotiate_fc(hw, adv, lp, TESK_TAF_SYM_PAUSE, TESK_TAF_ASM_PAUSE, TESK_TAF_SYM_PAUSE,
                             TESK_TAF_ASM_PAUSE);
}

void tesk_fc_autoneg(tesk_hw *hw)
{
    TESK_DEBUG_ENTER();
    int32_t status = TESK_ERR_FC_NOT_NEGOTIATED;
    uint32_t speed = 0;
    if (tesk_fc_link_ready(hw, &speed, __func__)) {
        const uint32_t media = hw->phy.media_type;
        if (tesk_fc_fiber_media(hw)) {
            // Only 1 Gb/s fiber negotiates pause.
            if (speed == TESK_LINK_SPEED_1GB_FULL) {
                status = tesk_fc_autoneg_fiber(hw);
            }
        } else if (media == TESK_MEDIA_TYPE_COPPER_PHY) {
            if (tesk_device_supports_autoneg_fc(hw)) {
                status = tesk_fc_autoneg_copper(hw);
            }
        } else if (media == TESK_MEDIA_TYPE_BACKPLANE) {
            status = tesk_fc_autoneg_backplane(hw);
        }
    }
    tesk_fc_resolved(hw, status);
}
