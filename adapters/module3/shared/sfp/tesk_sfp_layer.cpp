// The physical-layer bits of the plugged module, by its vendor group and
// compliance bytes.
#include "tesk_J46.h"
#include "tesk_common.h"
#include "tesk_sfp.h"

namespace {

uint64_t OpticLayer(uint8_t comp_10g, uint8_t comp_1g)
{
    if ((comp_10g & TESK_SFF_10GBASESR_CAPABLE) != 0) {
        return TESK_PHYSICAL_LAYER_10GBASE_SR;
    }
    if ((comp_10g & TESK_SFF_10GBASELR_CAPABLE) != 0) {
        return TESK_PHYSICAL_LAYER_10GBASE_LR;
    }
    if ((comp_1g & TESK_SFF_1GBASET_CAPABLE) != 0) {
        return TESK_PHYSICAL_LAYER_1000BASE_T;
    }
    if ((comp_1g & TESK_SFF_1GBASESX_CAPABLE) != 0) {
        return TESK_PHYSICAL_LAYER_1000BASE_SX;
    }
    return 0;
}

} // namespace

uint64_t tesk_get_supported_phy_sfp_layer_generic(tesk_hw *hw)
{
    if (hw->phy.ops.identify_module != nullptr) {
        (void)hw->phy.ops.identify_module(hw);
    }
    if (hw->phy.sfp_type == TESK_SFP_TYPE_NOT_PRESENT) {
        return 0;
    }
    uint8_t comp_10g = 0;
    uint8_t comp_1g = 0;
    switch (hw->phy.type) {
    case TESK_PHY_TYPE_SFP_PASSIVE_TYCO:
    case TESK_PHY_TYPE_SFP_PASSIVE_UNKNOWN:
    case TESK_PHY_TYPE_QSFP_PASSIVE:
        return TESK_PHYSICAL_LAYER_SFP_PLUS_CU;
    case TESK_PHY_TYPE_SFP_ACTIVE_UNKNOWN:
    case TESK_PHY_TYPE_SFP_FTL_ACTIVE:
    case TESK_PHY_TYPE_QSFP_ACTIVE:
        return TESK_PHYSICAL_LAYER_SFP_ACTIVE_DA;
    case TESK_PHY_TYPE_QSFP_OWN:
    case TESK_PHY_TYPE_QSFP_UNKNOWN:
        (void)tesk_read_i2c_eeprom(hw, TESK_SFF_QSFP_10GBE_COMP, &comp_10g);
        return OpticLayer(comp_10g & (TESK_SFF_10GBASESR_CAPABLE | TESK_SFF_10GBASELR_CAPABLE), 0);
    case TESK_PHY_TYPE_SFP_AVAGO:
    case TESK_PHY_TYPE_SFP_FTL:
    case TESK_PHY_TYPE_SFP_UNKNOWN:
    case TESK_PHY_TYPE_SFP_OWN:
        (void)tesk_read_i2c_eeprom(hw, TESK_SFF_10GBE_COMP_CODES, &comp_10g);
        (void)tesk_read_i2c_eeprom(hw, TESK_SFF_1GBE_COMP_CODES, &comp_1g);
        return OpticLayer(comp_10g, comp_1g);
    default:
        return 0;
    }
}
