// Link of the server family: copper and SerDes/PCS set-up, the SerDes power
// controls, the link checks (copper, PCS and the m88 copper/fiber media
// swap), and the speed and duplex of the link.
#include "fumo_q60_phy.h"

#include "fumo_api.h"
#include "fumo_mac.h"
#include "fumo_manage.h"
#include "fumo_phy_link.h"
#include "fumo_q60_phy_i.h"

#include "kepdebugcategories.h"
#include "kepos_debug.h"
#include "kepos_time.h"

using namespace fumo_q60_phy_regs;

namespace {

constexpr uint32_t kSgmiiResetSettleMs = 300;
constexpr uint32_t kSerdesPowerSettleMs = 1;
constexpr uint8_t kMediaPortCopper = 1;
constexpr uint8_t kMediaPortFiber = 2;

void Trace(const char *Function) { KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s\n", Function); }

bool IsQ60OrQ61(const fumo_hw *hw) { return hw->mac.type == fumo_Q60 || hw->mac.type == fumo_Q61; }

// The SerDes and SGMII ports, the only ones with a PCS to drive.
bool HasPcsLink(fumo_hw *hw)
{
    return hw->phy.media_type == FUMO_MEDIA_TYPE_INTERNAL_SERDES || fumo_sgmii_active(hw);
}

// The m88 PHYs that take the second-generation copper set-up.
bool UsesM88Gen2CopperSetup(uint32_t Id)
{
    switch (Id) {
    case FUMO_Q60_PHY_ID_M88_INTERNAL:
    case FUMO_Q60_PHY_ID_M88_SWAP:
    case FUMO_Q60_PHY_ID_M88E1543:
    case FUMO_Q60_PHY_ID_M88_DC0:
    case FUMO_Q60_PHY_ID_M88E1512:
    case FUMO_Q60_PHY_ID_M88_DF0:
        return true;
    default:
        return false;
    }
}

// NVM word 3 of Q60 and Q61; its read failure is logged as the set-up's.
int32_t ReadCompatibilityWord(fumo_hw *hw, uint16_t *Word)
{
    const int32_t status = fumo_read_nvm(hw, kNvmCompatibilityWord, 1, Word);
    if (status != FUMO_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: NVM Read Error\n", "fumo_setup_serdes_link_Q60");
    }
    return status;
}

// Selects an m88 page for the media-swap probe.
int32_t SelectM88Page(fumo_hw *hw, uint16_t Page) { return fumo_write_phy_reg(hw, kPhyM88Page, Page); }

} // namespace

int32_t fumo_setup_serdes_link_Q60(fumo_hw *hw)
{
    Trace(__func__);
    if (!HasPcsLink(hw)) {
        return FUMO_SUCCESS;
    }
    fumo_write_reg(hw, kSerdesCtrl, kSerdesCtrlValue);
    const uint32_t ctrlExt = fumo_read_reg(hw, kCtrlExt) & ~kCtrlExtSdp3Data;
    fumo_write_reg(hw, kCtrlExt, ctrlExt);
    uint32_t ctrl = fumo_read_reg(hw, kCtrl);
    uint32_t pcsLctl = fumo_read_reg(hw, kPcsLctl) | kPcsLctlForceFcAndLink;
    ctrl |= kCtrlSetLinkUp;
    if (IsQ60OrQ61(hw)) {
        ctrl |= kCtrlSerdesPinsQ60;
    }

    bool autoneg = false;
    uint16_t word = 0;
    switch (ctrlExt & kCtrlExtLinkModeMask) {
    case kCtrlExtLinkMode1000BaseKx:
        // A backplane link is always forced to 1000 Mb/s full duplex.
        if (IsQ60OrQ61(hw)) {
            const int32_t status = ReadCompatibilityWord(hw, &word);
            if (status != FUMO_SUCCESS) {
                return status;
            }
        }
        ctrl |= kCtrlForced1000Full;
        break;
    case kCtrlExtLinkModeSgmii:
        autoneg = true;
        pcsLctl &= ~kPcsLctlAutonegTimeout;
        break;
    default:
        autoneg = hw->mac.autoneg != 0;
        if (IsQ60OrQ61(hw)) {
            const int32_t status = ReadCompatibilityWord(hw, &word);
            if (status != FUMO_SUCCESS) {
                return status;
            }
            if ((word & kNvmCompatibilityNoSerdesAutoneg) != 0) {
                autoneg = false;
            }
        }
        ctrl |= kCtrlForced1000Full;
        break;
    }
    fumo_write_reg(hw, kCtrl, ctrl);

    if (autoneg) {
        uint32_t advertisement = fumo_read_reg(hw, kPcsAnadv) & ~kPcsAnadvPauseMask;
        switch (hw->fc.requested_mode) {
        case FUMO_FC_TX_PAUSE:
            advertisement |= kPcsAnadvAsymmetricPause;
            break;
        case FUMO_FC_RX_PAUSE:
        case FUMO_FC_FULL:
            advertisement |= kPcsAnadvBothPause;
            break;
        default:
            break;
        }
        fumo_write_reg(hw, kPcsAnadv, advertisement);
        pcsLctl = (pcsLctl & ~kPcsLctlAutonegKeepMask) | kPcsLctlAutonegEnableRestart;
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Configuring Autoneg:PCS_LCTL=0x%08X\n", __func__, pcsLctl);
    } else {
        pcsLctl = (pcsLctl & kPcsLctlForcedLowKeep) | kPcsLctlForcedSpeedAndLink | (pcsLctl & ~kPcsLctlForcedHighClear);
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Configuring Forced Link:PCS_LCTL=0x%08X\n", __func__, pcsLctl);
    }
    fumo_write_reg(hw, kPcsLctl, pcsLctl);
    if (!autoneg && !fumo_sgmii_active(hw)) {
        (void)fumo_force_mac_fc_generic(hw);
    }
    return FUMO_SUCCESS;
}

int32_t fumo_setup_copper_link_Q60(fumo_hw *hw)
{
    Trace(__func__);
    uint32_t ctrl = fumo_read_reg(hw, kCtrl);
    ctrl = (ctrl & ~(kCtrlForceSpeed | kCtrlForceDuplex)) | kCtrlSetLinkUp;
    fumo_write_reg(hw, kCtrl, ctrl);
    switch (hw->mac.type) {
    case fumo_Q64:
    case fumo_Q73:
    case fumo_Q70:
    case fumo_Q70_flashless:
        fumo_write_reg(hw, kPhpm, fumo_read_reg(hw, kPhpm) & ~kPhpmGoLinkDisconnect);
        break;
    default:
        break;
    }

    int32_t status = fumo_setup_serdes_link_Q60(hw);
    if (status != FUMO_SUCCESS) {
        return status;
    }
    if (fumo_sgmii_active(hw) && hw->phy.reset_disable == 0) {
        // The SGMII PHY settles before its reset.
        KepDelayMilliseconds(kSgmiiResetSettleMs);
        status = fumo_phy_hw_reset(hw);
        if (status != FUMO_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Error resetting the PHY.\n", __func__);
            return status;
        }
    }

    switch (hw->phy.type) {
    case kPhyTypeM88:
    case kPhyTypeM88Internal:
        status = UsesM88Gen2CopperSetup(hw->phy.id) ? fumo_copper_link_setup_m88_gen2(hw) : fumo_copper_link_setup_m88(hw);
        break;
    case kPhyTypeKyt3:
        status = fumo_copper_link_setup_kyt(hw);
        break;
    case kPhyTypeQ64Internal:
        status = fumo_copper_link_setup_Q63(hw);
        break;
    default:
        return FUMO_ERR_PHY;
    }
    if (status != FUMO_SUCCESS) {
        return status;
    }
    return fumo_setup_copper_link_generic(hw);
}

void fumo_power_up_serdes_link_Q60(fumo_hw *hw)
{
    Trace(__func__);
    if (!HasPcsLink(hw)) {
        return;
    }
    fumo_write_reg(hw, kPcsCfg, fumo_read_reg(hw, kPcsCfg) | kPcsCfgEnable);
    // The laser on.
    fumo_write_reg(hw, kCtrlExt, fumo_read_reg(hw, kCtrlExt) & ~kCtrlExtSdp3Data);
    fumo_write_flush(hw);
    KepDelayMilliseconds(kSerdesPowerSettleMs);
}

void fumo_shutdown_serdes_link_Q60(fumo_hw *hw)
{
    Trace(__func__);
    if (!HasPcsLink(hw)) {
        return;
    }
    // The manageability firmware still talks over the link.
    if (fumo_enable_mng_pass_thru(hw)) {
        return;
    }
    fumo_write_reg(hw, kPcsCfg, fumo_read_reg(hw, kPcsCfg) & ~kPcsCfgEnable);
    // The laser off.
    fumo_write_reg(hw, kCtrlExt, fumo_read_reg(hw, kCtrlExt) | kCtrlExtSdp3Data);
    fumo_write_flush(hw);
    KepDelayMilliseconds(kSerdesPowerSettleMs);
}

int32_t fumo_get_pcs_speed_and_duplex_Q60(fumo_hw *hw, uint16_t *speed, uint16_t *duplex)
{
    Trace(__func__);
    const uint32_t pcs = fumo_read_reg(hw, kPcsLstat);
    if ((pcs & kPcsLstatLinkOk) == 0) {
        hw->mac.serdes_has_link = 0;
        *speed = 0;
        *duplex = 0;
        return FUMO_SUCCESS;
    }
    hw->mac.serdes_has_link = 1;
    if ((pcs & kPcsLstatSpeed1000) != 0) {
        *speed = FUMO_SPEED_1000;
    } else if ((pcs & kPcsLstatSpeed100) != 0) {
        *speed = FUMO_SPEED_100;
    } else {
        *speed = FUMO_SPEED_10;
    }
    *duplex = (pcs & kPcsLstatFullDuplex) != 0 ? FUMO_FULL_DUPLEX : FUMO_HALF_DUPLEX;
    if (hw->mac.type == fumo_Q74 && (fumo_read_reg(hw, kStatus) & kStatusSpeedMask) == kStatusSpeed2500) {
        *speed = FUMO_SPEED_2500;
        *duplex = FUMO_FULL_DUPLEX;
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: 2500 Mbs, ", __func__);
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Full Duplex\n", __func__);
    }
    return FUMO_SUCCESS;
}

int32_t fumo_get_link_up_info_Q60(fumo_hw *hw, uint16_t *speed, uint16_t *duplex)
{
    Trace(__func__);
    if (hw->phy.media_type == FUMO_MEDIA_TYPE_COPPER) {
        return fumo_get_speed_and_duplex_copper_generic(hw, speed, duplex);
    }
    return fumo_get_pcs_speed_and_duplex_Q60(hw, speed, duplex);
}

int32_t fumo_check_for_link_Q60(fumo_hw *hw)
{
    Trace(__func__);
    if (hw->phy.media_type == FUMO_MEDIA_TYPE_COPPER) {
        return fumo_check_for_copper_link_generic(hw);
    }
    uint16_t speed = 0;
    uint16_t duplex = 0;
    (void)fumo_get_pcs_speed_and_duplex_Q60(hw, &speed, &duplex);
    hw->mac.get_link_status = hw->mac.serdes_has_link == 0 ? 1 : 0;
    const int32_t status = fumo_config_fc_after_link_up_generic(hw);
    if (status != FUMO_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Error configuring flow control\n", __func__);
    }
    return status;
}

int32_t fumo_check_for_link_media_swap(fumo_hw *hw)
{
    Trace(__func__);
    fumo_dev_spec_Q60 &spec = hw->dev_spec._Q60;
    uint16_t copper = 0;
    uint16_t fiber = 0;
    int32_t status = SelectM88Page(hw, kPhyM88PageCopper);
    if (status == FUMO_SUCCESS) {
        status = fumo_read_phy_reg(hw, kPhyStatus, &copper);
    }
    if (status == FUMO_SUCCESS) {
        status = SelectM88Page(hw, kPhyM88PageFiber);
    }
    if (status == FUMO_SUCCESS) {
        status = fumo_read_phy_reg(hw, kPhyStatus, &fiber);
    }
    if (status != FUMO_SUCCESS) {
        return status;
    }

    if ((fiber & kPhyStatusLinkUp) != 0) {
        if (spec.media_port != kMediaPortFiber) {
            spec.media_port = kMediaPortFiber;
            spec.media_changed = 1;
        }
        return FUMO_SUCCESS;
    }
    if ((copper & kPhyStatusLinkUp) != 0) {
        if (spec.media_port != kMediaPortCopper) {
            spec.media_port = kMediaPortCopper;
            spec.media_changed = 1;
        }
        status = SelectM88Page(hw, kPhyM88PageCopper);
        if (status != FUMO_SUCCESS) {
            return status;
        }
        return fumo_check_for_link_Q60(hw);
    }
    status = fumo_check_for_link_Q60(hw);
    const int32_t pageStatus = SelectM88Page(hw, kPhyM88PageCopper);
    return status != FUMO_SUCCESS ? status : pageStatus;
}
