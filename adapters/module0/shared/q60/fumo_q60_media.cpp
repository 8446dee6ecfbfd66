// Media type of the server family: the link mode the port strapped into
// CTRL_EXT at reset (copper, 1000BASE-KX, SGMII or SerDes) and, behind SGMII
// and SerDes, the SFP module's identifier and Ethernet compliance bytes.
#include "fumo_q60_phy.h"

#include "fumo_api.h"
#include "fumo_phy.h"
#include "fumo_q60_phy_i.h"

#include "kepdebugcategories.h"
#include "kepos_debug.h"
#include "kepos_time.h"

using namespace fumo_q60_phy_regs;

namespace {

constexpr uint32_t kSfpAttempts = 3;
constexpr uint32_t kSfpRetryDelayMs = 100;

void Trace(const char *Function) { KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s\n", Function); }

// The module identified and known: 100BASE-FX modules keep the strapped
// link mode; every other one gets SGMII for copper media and SerDes for the
// rest.
int32_t ApplySfpLinkMode(fumo_hw *hw, uint32_t CtrlExt)
{
    if ((hw->dev_spec._Q60.sfp_compliance & kSfpCompliance100BaseFx) != 0) {
        return FUMO_SUCCESS;
    }
    uint32_t mode = hw->phy.media_type == FUMO_MEDIA_TYPE_COPPER ? kCtrlExtLinkModeSgmii : kCtrlExtLinkModeSerdes;
    fumo_write_reg(hw, kCtrlExt, (CtrlExt & ~kCtrlExtLinkModeMask) | mode);
    return FUMO_SUCCESS;
}

// Reads the module's identifier and compliance bytes, up to three attempts
// while the I2C read of the identifier fails.
int32_t ReadSfpBytes(fumo_hw *hw, uint8_t *Identifier, uint8_t *Compliance)
{
    int32_t status = FUMO_SUCCESS;
    for (uint32_t attempt = 0; attempt < kSfpAttempts; attempt++) {
        if (attempt > 0) {
            KepDelayMilliseconds(kSfpRetryDelayMs);
        }
        status = fumo_read_sfp_data_byte(hw, kSfpIdentifierByte, Identifier);
        if (status != FUMO_SUCCESS) {
            continue;
        }
        // A failing compliance byte ends the attempts.
        return fumo_read_sfp_data_byte(hw, kSfpEthernetComplianceByte, Compliance);
    }
    return status;
}

} // namespace

bool fumo_sgmii_active(fumo_hw *hw)
{
    Trace(__func__);
    return hw->dev_spec._Q60.sgmii_active != 0;
}

bool fumo_sgmii_uses_mdio_Q60(fumo_hw *hw)
{
    Trace(__func__);
    switch (hw->mac.type) {
    case fumo_Q60:
    case fumo_Q61:
        return (fumo_read_reg(hw, kMdic) & kMdioDestinationExternal) != 0;
    case fumo_Q64:
    case fumo_Q73:
    case fumo_Q74:
    case fumo_Q70:
    case fumo_Q70_flashless:
        return (fumo_read_reg(hw, kMdicnfg) & kMdioDestinationExternal) != 0;
    default:
        return false;
    }
}

int32_t fumo_set_sfp_media_type_Q60(fumo_hw *hw)
{
    Trace(__func__);
    fumo_dev_spec_Q60 &spec = hw->dev_spec._Q60;
    // The laser on and the I2C interface enabled while the module is read.
    const uint32_t ctrlExt = fumo_read_reg(hw, kCtrlExt);
    fumo_write_reg(hw, kCtrlExt, (ctrlExt & ~kCtrlExtSdp3Data) | kCtrlExtI2cEnable);
    fumo_write_flush(hw);

    uint8_t identifier = 0;
    uint8_t compliance = 0;
    const int32_t status = ReadSfpBytes(hw, &identifier, &compliance);
    if (status == FUMO_SUCCESS) {
        if (identifier != kSfpIdentifierGbic && identifier != kSfpIdentifierSfp) {
            hw->phy.media_type = FUMO_MEDIA_TYPE_UNKNOWN;
        } else {
            spec.module_plugged = 1;
            spec.sfp_compliance = compliance;
            if ((compliance & kSfpCompliance1000BaseSxLx) != 0) {
                hw->phy.media_type = FUMO_MEDIA_TYPE_INTERNAL_SERDES;
            } else if ((compliance & kSfpCompliance100BaseFx) != 0) {
                spec.sgmii_active = 1;
                hw->phy.media_type = FUMO_MEDIA_TYPE_INTERNAL_SERDES;
            } else if ((compliance & kSfpCompliance1000BaseT) != 0) {
                spec.sgmii_active = 1;
                hw->phy.media_type = FUMO_MEDIA_TYPE_COPPER;
            } else {
                hw->phy.media_type = FUMO_MEDIA_TYPE_UNKNOWN;
                KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: PHY module has not been recognized\n", __func__);
            }
        }
    }
    fumo_write_reg(hw, kCtrlExt, ctrlExt);
    return status;
}

int32_t fumo_get_media_type_Q60(fumo_hw *hw)
{
    Trace(__func__);
    fumo_dev_spec_Q60 &spec = hw->dev_spec._Q60;
    spec.sgmii_active = 0;
    spec.module_plugged = 0;
    const uint32_t ctrlExt = fumo_read_reg(hw, kCtrlExt);
    int32_t status = FUMO_SUCCESS;
    switch (ctrlExt & kCtrlExtLinkModeMask) {
    case kCtrlExtLinkMode1000BaseKx:
        hw->phy.media_type = FUMO_MEDIA_TYPE_INTERNAL_SERDES;
        return FUMO_SUCCESS;
    case kCtrlExtLinkModeSgmii:
        if (fumo_sgmii_uses_mdio_Q60(hw)) {
            hw->phy.media_type = FUMO_MEDIA_TYPE_COPPER;
            spec.sgmii_active = 1;
            return FUMO_SUCCESS;
        }
        status = fumo_set_sfp_media_type_Q60(hw);
        if (status == FUMO_SUCCESS && hw->phy.media_type != FUMO_MEDIA_TYPE_UNKNOWN) {
            return ApplySfpLinkMode(hw, ctrlExt);
        }
        // No module we know: an SGMII PHY on the I2C road.
        hw->phy.media_type = FUMO_MEDIA_TYPE_COPPER;
        spec.sgmii_active = 1;
        return status;
    case kCtrlExtLinkModeSerdes:
        status = fumo_set_sfp_media_type_Q60(hw);
        if (status == FUMO_SUCCESS && hw->phy.media_type != FUMO_MEDIA_TYPE_UNKNOWN) {
            return ApplySfpLinkMode(hw, ctrlExt);
        }
        hw->phy.media_type = FUMO_MEDIA_TYPE_INTERNAL_SERDES;
        return status;
    default:
        hw->phy.media_type = FUMO_MEDIA_TYPE_COPPER;
        return FUMO_SUCCESS;
    }
}
