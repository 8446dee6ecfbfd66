// SFP+ module identification (SFF-8472 fields of page A0h) and the choice
// between SFP+ and QSFP+ by media type.
#include "tesk_common.h"
#include "tesk_phy.h"
#include "tesk_sfp.h"
#include "tesk_sfp_common.h"

namespace {

// An unreadable module: probed again next time; the J21 module PHY keeps
// its type.
int32_t Unreadable(tesk_hw *hw) { return TeskSfpUnreadable(hw, true); }

uint32_t J21ModuleType(uint8_t comp_10g, uint8_t cable)
{
    if ((cable & TESK_SFF_DA_PASSIVE_CABLE) != 0) {
        return TESK_SFP_TYPE_DA_CU;
    }
    if ((comp_10g & TESK_SFF_10GBASESR_CAPABLE) != 0) {
        return TESK_SFP_TYPE_SR;
    }
    if ((comp_10g & TESK_SFF_10GBASELR_CAPABLE) != 0) {
        return TESK_SFP_TYPE_LR;
    }
    return TESK_SFP_TYPE_UNKNOWN;
}

uint32_t ModuleType(tesk_hw *hw, uint8_t comp_1g, uint8_t comp_10g, uint8_t cable)
{
    if ((cable & TESK_SFF_DA_PASSIVE_CABLE) != 0) {
        return TeskSfpTypeForPort(hw, TESK_SFP_TYPE_DA_CU_CORE0);
    }
    if ((cable & TESK_SFF_DA_ACTIVE_CABLE) != 0) {
        uint8_t spec = 0;
        (void)tesk_read_i2c_eeprom(hw, TESK_SFF_CABLE_SPEC_COMP, &spec);
        return (spec & TESK_SFF_DA_SPEC_ACTIVE_LIMITING) != 0 ? TeskSfpTypeForPort(hw, TESK_SFP_TYPE_DA_ACT_LMT_CORE0)
                                                              : TESK_SFP_TYPE_UNKNOWN;
    }
    struct Row {
        uint8_t comp_10g;
        uint8_t comp_1g;
        uint32_t core0_type;
    };
    static constexpr Row kRows[] = {
        {TESK_SFF_10GBASESR_CAPABLE | TESK_SFF_10GBASELR_CAPABLE, 0, TESK_SFP_TYPE_SRLR_CORE0},
        {TESK_SFF_10GBASEER_CAPABLE, 0, TESK_SFP_TYPE_ER_CORE0},
        {0, TESK_SFF_1GBASET_CAPABLE, TESK_SFP_TYPE_1G_CU_CORE0},
        {0, TESK_SFF_1GBASESX_CAPABLE, TESK_SFP_TYPE_1G_SX_CORE0},
        {0, TESK_SFF_1GBASELX_CAPABLE, TESK_SFP_TYPE_1G_LX_CORE0},
    };
    for (const Row &row : kRows) {
        if ((comp_10g & row.comp_10g) != 0 || (comp_1g & row.comp_1g) != 0) {
            return TeskSfpTypeForPort(hw, row.core0_type);
        }
    }
    return TESK_SFP_TYPE_UNKNOWN;
}

uint32_t VendorPhyType(uint32_t oui, bool passive, bool active, uint32_t current)
{
    switch (oui) {
    case TESK_SFF_VENDOR_OUI_TYCO:
        return passive ? TESK_PHY_TYPE_SFP_PASSIVE_TYCO : current;
    case TESK_SFF_VENDOR_OUI_AVAGO:
        return TESK_PHY_TYPE_SFP_AVAGO;
    case TESK_SFF_VENDOR_OUI_OWN:
        return TESK_PHY_TYPE_SFP_OWN;
    case TESK_SFF_VENDOR_OUI_FTL:
        return active ? TESK_PHY_TYPE_SFP_FTL_ACTIVE : TESK_PHY_TYPE_SFP_FTL;
    default:
        return passive ? TESK_PHY_TYPE_SFP_PASSIVE_UNKNOWN
                       : active ? TESK_PHY_TYPE_SFP_ACTIVE_UNKNOWN : TESK_PHY_TYPE_SFP_UNKNOWN;
    }
}

} // namespace

int32_t tesk_identify_module_generic(tesk_hw *hw)
{
    TESK_DEBUG_ENTER();
    switch (tesk_get_media_type(hw)) {
    case TESK_MEDIA_TYPE_FIBER:
        return tesk_identify_sfp_module_generic(hw);
    case TESK_MEDIA_TYPE_FIBER_QSFP:
        return tesk_identify_qsfp_module_generic(hw);
    default:
        hw->phy.sfp_type = TESK_SFP_TYPE_NOT_PRESENT;
        return TESK_ERR_SFP_NOT_PRESENT;
    }
}

int32_t tesk_identify_sfp_module_generic(tesk_hw *hw)
{
    TESK_DEBUG_ENTER();
    const uint32_t previous_type = hw->phy.sfp_type;
    int32_t status = TeskSfpBegin(hw, TESK_MEDIA_TYPE_FIBER, TESK_SFF_IDENTIFIER_SFP, true);
    if (status != TESK_SUCCESS) {
        return status;
    }
    uint8_t comp_1g = 0;
    uint8_t comp_10g = 0;
    uint8_t cable = 0;
    if (tesk_read_i2c_eeprom(hw, TESK_SFF_1GBE_COMP_CODES, &comp_1g) != TESK_SUCCESS ||
        tesk_read_i2c_eeprom(hw, TESK_SFF_10GBE_COMP_CODES, &comp_10g) != TESK_SUCCESS ||
        tesk_read_i2c_eeprom(hw, TESK_SFF_CABLE_TECHNOLOGY, &cable) != TESK_SUCCESS) {
        return Unreadable(hw);
    }
    const bool passive = (cable & TESK_SFF_DA_PASSIVE_CABLE) != 0;
    const bool active = !passive && (cable & TESK_SFF_DA_ACTIVE_CABLE) != 0;
    hw->phy.sfp_type =
        hw->mac.type == tesk_mac_J21 ? J21ModuleType(comp_10g, cable) : ModuleType(hw, comp_1g, comp_10g, cable);
    TeskSfpRecordType(hw, previous_type,
                      ((comp_1g & TESK_SFF_1GBASESX_CAPABLE) != 0 && (comp_10g & TESK_SFF_10GBASESR_CAPABLE) != 0) ||
                          ((comp_1g & TESK_SFF_1GBASELX_CAPABLE) != 0 &&
                           (comp_10g & TESK_SFF_10GBASELR_CAPABLE) != 0));

    if (hw->phy.type != TESK_PHY_TYPE_NL) {
        hw->phy.id = TESK_SFF_IDENTIFIER_SFP;
        uint32_t oui = 0;
        if (!TeskSfpReadOui(hw, TESK_SFF_VENDOR_OUI_BYTE0, &oui)) {
            return Unreadable(hw);
        }
        hw->phy.type = VendorPhyType(oui, passive, active, hw->phy.type);
    }

    // Direct-attach cables, and every module of J21, are accepted.
    if ((cable & (TESK_SFF_DA_PASSIVE_CABLE | TESK_SFF_DA_ACTIVE_CABLE)) != 0 || hw->mac.type == tesk_mac_J21) {
        return TESK_SUCCESS;
    }
    if (TeskSfpAnyModuleAllowed(hw)) {
        return TESK_SUCCESS;
    }
    if ((hw->phy.sfp_type >= TESK_SFP_TYPE_1G_CU_CORE0 && hw->phy.sfp_type <= TESK_SFP_TYPE_ER_CORE1) ||
        hw->phy.type == TESK_PHY_TYPE_SFP_OWN) {
        return TESK_SUCCESS;
    }
    return TeskSfpUntested(hw, __func__, false);
}
