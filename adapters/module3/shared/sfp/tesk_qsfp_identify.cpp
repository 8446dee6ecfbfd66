// QSFP+ module identification (SFF-8436 layout of page A0h).
#include "tesk_common.h"
#include "tesk_sfp.h"
#include "tesk_sfp_common.h"

namespace {

int32_t Unreadable(tesk_hw *hw) { return TeskSfpUnreadable(hw, false); }

int32_t Refused(tesk_hw *hw)
{
    hw->phy.type = TESK_PHY_TYPE_SFP_UNSUPPORTED;
    return TESK_ERR_SFP_NOT_SUPPORTED;
}

constexpr uint8_t kOptic = TESK_SFF_10GBASESR_CAPABLE | TESK_SFF_10GBASELR_CAPABLE;

} // namespace

int32_t tesk_identify_qsfp_module_generic(tesk_hw *hw)
{
    TESK_DEBUG_ENTER();
    const uint32_t previous_type = hw->phy.sfp_type;
    int32_t status = TeskSfpBegin(hw, TESK_MEDIA_TYPE_FIBER_QSFP, TESK_SFF_IDENTIFIER_QSFP_PLUS, false);
    if (status != TESK_SUCCESS) {
        return status;
    }
    hw->phy.id = TESK_SFF_IDENTIFIER_QSFP_PLUS;
    uint8_t comp_10g = 0;
    uint8_t comp_1g = 0;
    if (tesk_read_i2c_eeprom(hw, TESK_SFF_QSFP_10GBE_COMP, &comp_10g) != TESK_SUCCESS ||
        tesk_read_i2c_eeprom(hw, TESK_SFF_QSFP_1GBE_COMP, &comp_1g) != TESK_SUCCESS) {
        return Unreadable(hw);
    }
    if ((comp_10g & TESK_SFF_QSFP_DA_PASSIVE_CABLE) != 0) {
        hw->phy.type = TESK_PHY_TYPE_QSFP_PASSIVE;
        hw->phy.sfp_type = TeskSfpTypeForPort(hw, TESK_SFP_TYPE_DA_CU_CORE0);
    } else if ((comp_10g & kOptic) != 0) {
        hw->phy.sfp_type = TeskSfpTypeForPort(hw, TESK_SFP_TYPE_SRLR_CORE0);
    } else {
        if ((comp_10g & TESK_SFF_QSFP_DA_ACTIVE_CABLE) == 0) {
            // An active copper cable that does not say so: a fixed cable
            // of some length without a transmitter technology.
            uint8_t connector = 0;
            uint8_t length = 0;
            uint8_t technology = 0;
            if (tesk_read_i2c_eeprom(hw, TESK_SFF_QSFP_CONNECTOR, &connector) != TESK_SUCCESS ||
                tesk_read_i2c_eeprom(hw, TESK_SFF_QSFP_CABLE_LENGTH, &length) != TESK_SUCCESS ||
                tesk_read_i2c_eeprom(hw, TESK_SFF_QSFP_DEVICE_TECH, &technology) != TESK_SUCCESS) {
                return Unreadable(hw);
            }
            if (connector != TESK_SFF_QSFP_CONNECTOR_NOT_SEPARABLE || length == 0 ||
                (technology & TESK_SFF_QSFP_TRANSMITTER_TECH_MASK) != 0) {
                return Refused(hw);
            }
        }
        hw->phy.type = TESK_PHY_TYPE_QSFP_ACTIVE;
        hw->phy.sfp_type = TeskSfpTypeForPort(hw, TESK_SFP_TYPE_DA_ACT_LMT_CORE0);
    }
    TeskSfpRecordType(hw, previous_type,
                      ((comp_1g & TESK_SFF_1GBASESX_CAPABLE) != 0 && (comp_10g & TESK_SFF_10GBASESR_CAPABLE) != 0) ||
                          ((comp_1g & TESK_SFF_1GBASELX_CAPABLE) != 0 &&
                           (comp_10g & TESK_SFF_10GBASELR_CAPABLE) != 0));
    if ((comp_10g & kOptic) == 0) {
        return TESK_SUCCESS; // copper
    }
    uint32_t oui = 0;
    if (!TeskSfpReadOui(hw, TESK_SFF_QSFP_VENDOR_OUI_BYTE0, &oui)) {
        return Unreadable(hw);
    }
    hw->phy.type = oui == TESK_SFF_VENDOR_OUI_OWN ? TESK_PHY_TYPE_QSFP_OWN : TESK_PHY_TYPE_QSFP_UNKNOWN;
    if (TeskSfpAnyModuleAllowed(hw) || hw->phy.type == TESK_PHY_TYPE_QSFP_OWN) {
        return TESK_SUCCESS;
    }
    return TeskSfpUntested(hw, __func__, true);
}
