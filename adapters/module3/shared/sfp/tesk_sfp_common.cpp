// Helpers of the SFP and QSFP identification.
#include "tesk_sfp_common.h"

#include "kepdebugcategories.h"
#include "tesk_common.h"
#include "tesk_i2c.h"
#include "tesk_phy.h"
#include "tesk_sfp.h"

uint32_t TeskSfpTypeForPort(const tesk_hw *hw, uint32_t core0_type)
{
    return hw->bus.lan_id == 0 ? core0_type : core0_type + 1;
}

bool TeskSfpReadOui(tesk_hw *hw, uint8_t offset, uint32_t *oui)
{
    *oui = 0;
    for (uint8_t i = 0; i < 3; i++) {
        uint8_t byte = 0;
        if (tesk_read_i2c_eeprom(hw, static_cast<uint8_t>(offset + i), &byte) != TESK_SUCCESS) {
            return false;
        }
        *oui |= static_cast<uint32_t>(byte) << (24 - 8 * i);
    }
    return true;
}

int32_t TeskSfpUntested(tesk_hw *hw, const char *caller, bool qsfp)
{
    if (hw->allow_untested_modules) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE,
                      "%s: WARNING: Tarvo (R) Network Connections are quality tested using Tarvo (R) Ethernet "
                      "Optics. Using untested modules is not supported and may cause unstable operation or damage "
                      "to the module or the adapter. Tarvo Corporation is not responsible for any harm caused by "
                      "using untested modules.\n",
                      caller);
        return TESK_SUCCESS;
    }
    if (qsfp) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: QSFP module not supported\n", caller);
    } else {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: SFP+ module not supported\n", caller);
    }
    hw->phy.type = TESK_PHY_TYPE_SFP_UNSUPPORTED;
    return TESK_ERR_SFP_NOT_SUPPORTED;
}

bool TeskSfpAnyModuleAllowed(tesk_hw *hw)
{
    uint16_t caps = 0;
    (void)tesk_get_device_caps(hw, &caps);
    return (caps & TESK_DEVICE_CAPS_ALLOW_ANY_SFP) != 0;
}

int32_t TeskSfpUnreadable(tesk_hw *hw, bool keep_module_phy)
{
    hw->phy.sfp_type = TESK_SFP_TYPE_NOT_PRESENT;
    if (!keep_module_phy || hw->phy.type != TESK_PHY_TYPE_NL) {
        hw->phy.id = 0;
        hw->phy.type = TESK_PHY_TYPE_UNKNOWN;
    }
    return TESK_ERR_SFP_NOT_PRESENT;
}

int32_t TeskSfpBegin(tesk_hw *hw, uint32_t media, uint8_t identifier, bool keep_module_phy)
{
    if (tesk_get_media_type(hw) != media) {
        hw->phy.sfp_type = TESK_SFP_TYPE_NOT_PRESENT;
        return TESK_ERR_SFP_NOT_PRESENT;
    }
    if (hw->mac.ops.set_lan_id != nullptr) {
        hw->mac.ops.set_lan_id(hw);
    }
    uint8_t read = 0;
    if (tesk_read_i2c_eeprom(hw, TESK_SFF_IDENTIFIER, &read) != TESK_SUCCESS) {
        return TeskSfpUnreadable(hw, keep_module_phy);
    }
    if (read != identifier) {
        hw->phy.type = TESK_PHY_TYPE_SFP_UNSUPPORTED;
        return TESK_ERR_SFP_NOT_SUPPORTED;
    }
    return TESK_SUCCESS;
}

void TeskSfpRecordType(tesk_hw *hw, uint32_t previous_type, bool multispeed)
{
    if (hw->phy.sfp_type != previous_type) {
        hw->phy.sfp_setup_needed = true;
    }
    hw->phy.multispeed_fiber = multispeed;
}

bool tesk_module_probe_pending(tesk_hw *hw, uint8_t byte_offset, uint8_t dev_addr)
{
    return dev_addr == TESK_I2C_EEPROM_DEV_ADDR && byte_offset == TESK_SFF_IDENTIFIER && hw->phy.sfp_type == TESK_SFP_TYPE_NOT_PRESENT;
}
