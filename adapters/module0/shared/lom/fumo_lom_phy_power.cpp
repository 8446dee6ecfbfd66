// Power features of the LOM PHYs: EEE, low-power link-up, the first
// generation's gigabit downshift, Trallow lock-loss and KYT 3 power-down
// workarounds, and the suspend and resume steps.
#include "fumo_lom_mac.h"

#include "fumo_api.h"
#include "fumo_lom_i.h"
#include "fumo_lom_regs.h"
#include "fumo_phy.h"
#include "fumo_phy_link.h"

#include "kepdebugcategories.h"
#include "kepos_debug.h"
#include "kepos_time.h"

using namespace fumo_lom_regs;
using namespace fumo_lom;

namespace {

constexpr uint16_t kLpiGig = 0x4000;           // bit 14
constexpr uint16_t kLpi100 = 0x2000;           // bit 13
constexpr uint16_t kEeeGig = 0x0004;           // bit 2
constexpr uint16_t kEee100 = 0x0002;           // bit 1
constexpr uint32_t kPhySpecificControl = 16;
constexpr uint16_t kSmartSpeedBit = 0x0080;    // bit 7
constexpr uint16_t kD3Advertisements[] = {0x03, 0x0F, 0x2F};
constexpr uint32_t kLockLossAttempts = 10;
constexpr uint16_t kLockLossBit = 0x0002;
constexpr uint32_t kLockLossResetWaitMs = 5;
constexpr uint32_t kPowerDownPasses = 2;
constexpr uint32_t kPowerDownPhyCtrl = 0x48;
constexpr uint16_t kReg776_18Keep = 0xFCFF;
constexpr uint16_t kReg776_18Set = 0x0200;
constexpr uint16_t kReg776_18Mask = 0x0300;
constexpr uint16_t kReg772_18Bit11 = 0x0800;
constexpr uint16_t kWakeupReg70Bit7 = 0x0080;
constexpr uint16_t kReg769_28Bit12 = 0x1000;
constexpr uint16_t kReg772_26Bit4 = 0x0010;
constexpr uint16_t kReg772_29Bit1 = 0x0002;
constexpr uint32_t kWakeupReg70 = 70;
constexpr uint32_t kExtension10Clear = 0x00000100;
constexpr uint32_t kPhyCtrlLpluBits = 0x6;
constexpr uint16_t kPhyAdv100Full = 0x0100;
constexpr uint32_t kPhyAdvertisement = 4;

bool ForD3(uint16_t advertised)
{
    for (uint16_t value : kD3Advertisements) {
        if (value == advertised) {
            return true;
        }
    }
    return false;
}

// Smart speed on the KYT 3 PHY's specific control register.
int32_t ApplySmartSpeed(fumo_hw *hw)
{
    if (hw->phy.smart_speed == FUMO_SMART_SPEED_ON) {
        return ModifyPhy(hw, kPhySpecificControl, 0, kSmartSpeedBit);
    }
    if (hw->phy.smart_speed == FUMO_SMART_SPEED_OFF) {
        return ModifyPhy(hw, kPhySpecificControl, kSmartSpeedBit, 0);
    }
    return FUMO_SUCCESS;
}

// The D0/D3 low-power link-up of the first generation; bit is the PHY
// control bit the state uses.
int32_t SetRux8Lplu(fumo_hw *hw, bool active, uint32_t bit)
{
    if (active) {
        SetBits(hw, kPhyCtrl, bit);
    } else {
        ClearBits(hw, kPhyCtrl, bit);
    }
    if (hw->phy.type != FUMO_PHY_TYPE_KYT3) {
        return FUMO_SUCCESS;
    }
    if (active) {
        fumo_gig_downshift_workaround_rux8lan(hw);
        return ModifyPhy(hw, kPhySpecificControl, kSmartSpeedBit, 0);
    }
    return ApplySmartSpeed(hw);
}

} // namespace

int32_t fumo_set_eee_voglan(fumo_hw *hw)
{
    Trace(__func__);
    const uint32_t type = hw->phy.type;
    if (type != FUMO_PHY_TYPE_VOG_EEE && type != FUMO_PHY_TYPE_VOG_EEE2) {
        return FUMO_SUCCESS;
    }
    const bool eee = type == FUMO_PHY_TYPE_VOG_EEE;
    const uint16_t advEmi = eee ? kEmiEeeAdvType11 : kEmiEeeAdvType12;
    const uint16_t pcsEmi = eee ? kEmiPcsStatusType11 : kEmiPcsStatusType12;
    return Locked(hw, [hw, eee, advEmi, pcsEmi]() {
        uint16_t lpi = 0;
        int32_t ret = hw->phy.ops.read_reg_locked(hw, kLpiControl, &lpi);
        if (ret != FUMO_SUCCESS) {
            return ret;
        }
        lpi = static_cast<uint16_t>(lpi & ~(kLpiGig | kLpi100));
        uint16_t partner = 0;
        uint16_t advertised = 0;
        ret = fumo_read_emi_reg_locked(hw, static_cast<uint16_t>(advEmi + 1), &partner);
        if (ret == FUMO_SUCCESS) {
            ret = fumo_read_emi_reg_locked(hw, advEmi, &advertised);
        }
        if (ret != FUMO_SUCCESS) {
            return ret;
        }
        hw->dev_spec.rux8lan.eee_lp_ability = partner;
        if ((advertised & partner & kEeeGig) != 0) {
            lpi |= kLpiGig;
        }
        if ((advertised & partner & kEee100) != 0) {
            uint16_t base = 0;
            ret = hw->phy.ops.read_reg_locked(hw, kPhyPartnerBasePage, &base);
            if (ret != FUMO_SUCCESS) {
                return ret;
            }
            if ((base & kPhyPartner100Full) != 0) {
                lpi |= kLpi100;
            } else {
                hw->dev_spec.rux8lan.eee_lp_ability = static_cast<uint16_t>(partner & ~kEee100);
            }
        }
        if (eee) {
            uint16_t value = 0;
            ret = fumo_read_emi_reg_locked(hw, kEmi4412, &value);
            if (ret == FUMO_SUCCESS) {
                ret = fumo_write_emi_reg_locked(hw, kEmi4412, static_cast<uint16_t>(value & ~kEeeGig));
            }
            if (ret != FUMO_SUCCESS) {
                return ret;
            }
        }
        uint16_t pcs = 0;
        ret = fumo_read_emi_reg_locked(hw, pcsEmi, &pcs);
        if (ret != FUMO_SUCCESS) {
            return ret;
        }
        return hw->phy.ops.write_reg_locked(hw, kLpiControl, lpi);
    });
}

int32_t fumo_set_lplu_state_voglan(fumo_hw *hw, bool active)
{
    Trace(__func__);
    uint16_t value = 0;
    int32_t status = fumo_read_phy_reg(hw, kOemBits, &value);
    if (status != FUMO_SUCCESS) {
        return status;
    }
    value = static_cast<uint16_t>(active ? (value | kOemLplu) : (value & ~kOemLplu));
    if (ResetAllowed(hw)) {
        value |= kOemRestartAn;
    }
    return fumo_write_phy_reg(hw, kOemBits, value);
}

int32_t fumo_set_d0_lplu_state_rux8lan(fumo_hw *hw, bool active)
{
    Trace(__func__);
    if (hw->phy.type == FUMO_PHY_TYPE_ZAV) {
        return FUMO_SUCCESS;
    }
    return SetRux8Lplu(hw, active, kPhyCtrlD0Lplu);
}

int32_t fumo_set_d3_lplu_state_rux8lan(fumo_hw *hw, bool active)
{
    Trace(__func__);
    if (active && !ForD3(hw->phy.autoneg_advertised)) {
        return FUMO_SUCCESS;
    }
    return SetRux8Lplu(hw, active, kPhyCtrlNonD0Lplu);
}

void fumo_gig_downshift_workaround_rux8lan(fumo_hw *hw)
{
    Trace(__func__);
    if (hw->mac.type != fumo_rux8lan || hw->phy.type == FUMO_PHY_TYPE_ZAV) {
        return;
    }
    uint16_t value = 0;
    if (fumo_read_trlw_reg_generic(hw, kTrlwReg3, &value) != FUMO_SUCCESS) {
        return;
    }
    static_cast<void>(fumo_write_trlw_reg_generic(hw, kTrlwReg3, static_cast<uint16_t>(value | kTrlwDownshiftBit)));
    static_cast<void>(fumo_write_trlw_reg_generic(hw, kTrlwReg3, static_cast<uint16_t>(value & ~kTrlwDownshiftBit)));
}

void fumo_set_trlw_lock_loss_workaround_rux8lan(fumo_hw *hw, bool state)
{
    Trace(__func__);
    if (hw->mac.type != fumo_rux8lan) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Workaround applies to RUX8 only.\n", __func__);
        return;
    }
    hw->dev_spec.rux8lan.trlw_lock_loss_workaround_enabled = state ? 1 : 0;
}

bool fumo_get_trlw_lock_loss_workaround_rux8lan(fumo_hw *hw)
{
    Trace(__func__);
    if (hw->mac.type != fumo_rux8lan) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Workaround applies to RUX8 only.\n", __func__);
        return false;
    }
    return hw->dev_spec.rux8lan.trlw_lock_loss_workaround_enabled != 0;
}

int32_t fumo_trlw_lock_loss_workaround_rux8lan(fumo_hw *hw)
{
    Trace(__func__);
    if (hw->dev_spec.rux8lan.trlw_lock_loss_workaround_enabled == 0 ||
        (fumo_read_reg(hw, kStatus) & kStatusLinkUp) == 0) {
        return FUMO_SUCCESS;
    }
    for (uint32_t attempt = 0; attempt < kLockLossAttempts; attempt++) {
        uint16_t value = 0;
        int32_t status = fumo_read_phy_reg(hw, kReg770_19, &value);
        if (status == FUMO_SUCCESS) {
            status = fumo_read_phy_reg(hw, kReg770_19, &value);
        }
        if (status != FUMO_SUCCESS) {
            return status;
        }
        if ((value & kLockLossBit) == 0) {
            return FUMO_SUCCESS;
        }
        static_cast<void>(fumo_phy_hw_reset(hw));
        KepDelayMilliseconds(kLockLossResetWaitMs);
    }
    SetBits(hw, kPhyCtrl, kPhyCtrlGbeDisable | kPhyCtrlNonD0GbeDisable);
    fumo_gig_downshift_workaround_rux8lan(hw);
    return FUMO_ERR_PHY;
}

void fumo_kyt3_phy_powerdown_workaround_rux8lan(fumo_hw *hw)
{
    Trace(__func__);
    if (hw->phy.type != FUMO_PHY_TYPE_KYT3) {
        return;
    }
    for (uint32_t pass = 0; pass < kPowerDownPasses; pass++) {
        SetBits(hw, kPhyCtrl, kPowerDownPhyCtrl);
        if (hw->mac.type == fumo_rux8lan) {
            fumo_gig_downshift_workaround_rux8lan(hw);
        }
        uint16_t value = 0;
        if (fumo_read_phy_reg(hw, kReg776_18, &value) != FUMO_SUCCESS) {
            return;
        }
        static_cast<void>(fumo_write_phy_reg(hw, kReg776_18, static_cast<uint16_t>((value & kReg776_18Keep) | kReg776_18Set)));
        if (fumo_read_phy_reg(hw, kReg776_18, &value) != FUMO_SUCCESS) {
            return;
        }
        if ((value & kReg776_18Mask) == kReg776_18Set || pass + 1 == kPowerDownPasses) {
            return;
        }
        SetBits(hw, kCtrl, kCtrlPhyReset);
    }
}

void fumo_suspend_workarounds_rux8lan(fumo_hw *hw)
{
    Trace(__func__);
    const uint32_t type = hw->mac.type;
    uint32_t phyCtrl = fumo_read_reg(hw, kPhyCtrl) | kPhyCtrlGbeDisable;
    if (hw->phy.type == FUMO_PHY_TYPE_VOG_EEE2) {
        if (fumo_lom_k1_link_power_model(hw) || type >= fumo_vog_kaw) {
            ClearBits(hw, kExtension10, kExtension10Clear);
        }
        static_cast<void>(Locked(hw, [hw, &phyCtrl]() {
            uint16_t advertised = 0;
            int32_t ret = fumo_read_emi_reg_locked(hw, kEmiEeeAdvType12, &advertised);
            uint16_t adv = 0;
            if (ret == FUMO_SUCCESS) {
                ret = hw->phy.ops.read_reg_locked(hw, kPhyAdvertisement, &adv);
            }
            if (ret == FUMO_SUCCESS && (advertised & hw->dev_spec.rux8lan.eee_lp_ability & kEee100) != 0 &&
                (adv & kPhyAdv100Full) != 0) {
                ret = ModifyPhy(hw, kReg772_18, 0, kReg772_18Bit11, true);
                phyCtrl = (fumo_read_reg(hw, kPhyCtrl) & ~kPhyCtrlLpluBits) | kPhyCtrlGbeDisable;
            }
            if (ret == FUMO_SUCCESS && !FirmwareValid(hw)) {
                ret = ModifyPhy(hw, Paged(kWakeupPage, kWakeupReg70), 0, kWakeupReg70Bit7, true);
                if (ret == FUMO_SUCCESS) {
                    ret = ModifyPhy(hw, kReg769_28, 0, kReg769_28Bit12, true);
                }
                if (ret == FUMO_SUCCESS) {
                    ret = ModifyPhy(hw, kReg772_26, kReg772_26Bit4, 0, true);
                }
            }
            if (ret == FUMO_SUCCESS) {
                ret = ModifyPhy(hw, kReg772_29, 0, kReg772_29Bit1, true);
            }
            return ret;
        }));
    }
    fumo_write_reg(hw, kPhyCtrl, phyCtrl);
    if (type == fumo_rux8lan) {
        fumo_gig_downshift_workaround_rux8lan(hw);
    }
    if (type > fumo_rux10lan) {
        static_cast<void>(fumo_oem_bits_config_rux8lan(hw, false));
        if (type == fumo_voglan) {
            static_cast<void>(fumo_phy_hw_reset_generic(hw));
        }
        static_cast<void>(Locked(hw, [hw]() { return fumo_write_smbus_addr(hw); }));
    }
}

void fumo_resume_workarounds_voglan(fumo_hw *hw)
{
    Trace(__func__);
    if (hw->mac.type <= fumo_voglan) {
        return;
    }
    int32_t ret = fumo_init_phy_workarounds_voglan(hw);
    if (ret != FUMO_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Failed to init PHY flow ret_val=%d\n", __func__, ret);
        return;
    }
    if (hw->phy.type != FUMO_PHY_TYPE_VOG_EEE2) {
        return;
    }
    if (fumo_acquire_phy(hw) != FUMO_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Failed to setup iRST\n", __func__);
        return;
    }
    ret = ModifyPhy(hw, kReg772_18, kReg772_18Bit11, 0, true);
    if (ret == FUMO_SUCCESS && !FirmwareValid(hw)) {
        ret = ModifyPhy(hw, kReg772_26, 0, kReg772_26Bit4, true);
        if (ret == FUMO_SUCCESS) {
            ret = hw->phy.ops.write_reg_locked(hw, Paged(kWakeupPage, kWakeupReg70), 0);
        }
    }
    if (ret == FUMO_SUCCESS) {
        ret = ModifyPhy(hw, kReg772_29, kReg772_29Bit1, 0, true);
    }
    if (ret != FUMO_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Error %d in resume workarounds\n", __func__, ret);
    }
    fumo_release_phy(hw);
}
