// The Q16 generation's copper link: set-up, the link check that tunes the
// DSP after a change, speed and duplex with the downshift correction, and
// the low-power link-up in D3 of the second revisions.
#include "fumo_q16.h"
#include "fumo_q16_i.h"

#include "fumo_legacy_i.h"
#include "fumo_mac.h"
#include "fumo_phy_link.h"
#include "fumo_phy_link_i.h"
#include "kepdebugcategories.h"

using namespace fumo_legacy;
using namespace fumo_q16;

namespace {

constexpr uint16_t kExpansionPartnerAutoneg = 0x0001;  // register 6 bit 0
constexpr uint16_t kPartner100Full = 0x0100;           // register 5 bit 8
constexpr uint16_t kPartner10Full = 0x0040;            // register 5 bit 6
constexpr uint16_t kD3Lplu = 0x0010;                   // register 20 bit 4
constexpr uint16_t kSmartSpeed = 0x0080;               // register 16 bit 7
constexpr uint16_t kAdvertisedWithout5 = ~static_cast<uint16_t>(0x0020);
constexpr uint16_t kAdvertiseAllTen100 = 0x000F;
constexpr uint16_t kAdvertiseTenOnly = 0x0003;

int32_t Change(fumo_hw *hw, uint32_t reg, uint16_t clear, uint16_t set)
{
    uint16_t value = 0;
    const int32_t status = fumo_read_phy_reg(hw, reg, &value);
    if (status != FUMO_SUCCESS) {
        return status;
    }
    return fumo_write_phy_reg(hw, reg, static_cast<uint16_t>((value & ~clear) | set));
}

} // namespace

int32_t fumo_setup_copper_link_Q16(fumo_hw *hw)
{
    Trace(__func__);
    fumo_write_reg(hw, kCtrl, (fumo_read_reg(hw, kCtrl) | kCtrlSetLinkUp) & ~kCtrlForceBits);
    hw->phy.reset_disable = 0;
    fumo_dev_spec_Q16 &spec = hw->dev_spec._Q16;
    if (FirstRevision(hw)) {
        spec.dsp_config = FUMO_Q16_DSP_DISABLED;
        hw->phy.mdix = fumo_link::kMdiForced;
    } else {
        spec.dsp_config = FUMO_Q16_DSP_ENABLED;
    }
    const int32_t status = fumo_copper_link_setup_kyt(hw);
    if (status != FUMO_SUCCESS) {
        return status;
    }
    if (hw->mac.autoneg != 0 && spec.ffe_config == FUMO_Q16_FFE_ACTIVE) {
        spec.ffe_config = FUMO_Q16_FFE_ENABLED;
    }
    SetLedControl(hw);
    return fumo_setup_copper_link_generic(hw);
}

int32_t fumo_check_for_link_Q16(fumo_hw *hw)
{
    Trace(__func__);
    if (hw->mac.get_link_status == 0) {
        return FUMO_SUCCESS;
    }
    bool up = false;
    int32_t status = fumo_phy_has_link_generic(hw, 1, 0, &up);
    if (status != FUMO_SUCCESS) {
        return status;
    }
    if (!up) {
        return fumo_config_dsp_after_link_change_Q16(hw, false);
    }
    hw->mac.get_link_status = 0;
    static_cast<void>(fumo_check_downshift_generic(hw));
    if (hw->mac.autoneg == 0) {
        return FUMO_ERR_CONFIG;
    }
    static_cast<void>(fumo_config_dsp_after_link_change_Q16(hw, true));
    fumo_config_collision_dist(hw);
    status = fumo_config_fc_after_link_up_generic(hw);
    if (status != FUMO_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Error configuring flow control\n", __func__);
    }
    return status;
}

int32_t fumo_get_link_up_info_Q16(fumo_hw *hw, uint16_t *speed, uint16_t *duplex)
{
    Trace(__func__);
    int32_t status = fumo_get_speed_and_duplex_copper_generic(hw, speed, duplex);
    if (status != FUMO_SUCCESS || hw->phy.speed_downgraded == 0) {
        return status;
    }
    // After a downshift the MAC's duplex may not be what the partner can do.
    uint16_t expansion = 0;
    status = fumo_read_phy_reg(hw, kPhyAutonegExpansion, &expansion);
    if (status != FUMO_SUCCESS) {
        return status;
    }
    if ((expansion & kExpansionPartnerAutoneg) == 0) {
        *duplex = FUMO_HALF_DUPLEX;
        return FUMO_SUCCESS;
    }
    uint16_t partner = 0;
    status = fumo_read_phy_reg(hw, kPhyLinkPartnerAbility, &partner);
    if (status != FUMO_SUCCESS) {
        return status;
    }
    if ((*speed == FUMO_SPEED_100 && (partner & kPartner100Full) == 0) ||
        (*speed == FUMO_SPEED_10 && (partner & kPartner10Full) == 0)) {
        *duplex = FUMO_HALF_DUPLEX;
    }
    return FUMO_SUCCESS;
}

int32_t fumo_set_d3_lplu_state_Q16(fumo_hw *hw, bool active)
{
    Trace(__func__);
    if (FirstRevision(hw)) {
        return fumo_set_d3_lplu_state_generic(hw, active);
    }
    uint16_t value = 0;
    int32_t status = fumo_read_phy_reg(hw, kPhySpeedPowerDown, &value);
    if (status != FUMO_SUCCESS) {
        return status;
    }
    if (active) {
        const uint16_t advertised = hw->phy.autoneg_advertised & kAdvertisedWithout5;
        if (advertised != kAdvertiseAllTen100 && advertised != kAdvertiseTenOnly) {
            return FUMO_SUCCESS;
        }
        status = fumo_write_phy_reg(hw, kPhySpeedPowerDown, value | kD3Lplu);
        return status != FUMO_SUCCESS ? status : Change(hw, kPhyPortConfig, kSmartSpeed, 0);
    }
    status = fumo_write_phy_reg(hw, kPhySpeedPowerDown, static_cast<uint16_t>(value & ~kD3Lplu));
    if (status != FUMO_SUCCESS) {
        return status;
    }
    if (hw->phy.smart_speed == FUMO_SMART_SPEED_ON) {
        return Change(hw, kPhyPortConfig, 0, kSmartSpeed);
    }
    if (hw->phy.smart_speed == FUMO_SMART_SPEED_OFF) {
        return Change(hw, kPhyPortConfig, kSmartSpeed, 0);
    }
    return FUMO_SUCCESS;
}
