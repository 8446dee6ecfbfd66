// The LOM PHYs' hardware reset and what follows it: the per-generation
// workarounds, the software LCD configuration from NVM, the OEM bits and the
// SMBus address the chipset's firmware reaches the PHY at.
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

constexpr uint32_t kPostResetDelayMs = 10;
constexpr uint16_t kEmiVog2_4805Value = 0x1387;
constexpr uint16_t kLcdPageAddress = 31;
constexpr uint16_t kLcdRegisterMask = 0x1F;
constexpr uint32_t kSmbusFrequencyBit0 = 0x1;
constexpr uint32_t kSmbusFrequencyBit1 = 0x2;




// The register 0x28 bit that enables the software LCD configuration; 0 when
// the MAC and PHY have none.
uint32_t LcdConfigMask(const fumo_hw *hw)
{
    if (hw->mac.type == fumo_rux8lan && hw->phy.type == FUMO_PHY_TYPE_KYT3) {
        return IsModel(hw, kLcdMaskBit0DeviceIds) ? kReg28LcdMaskEarly : kReg28LcdMaskLate;
    }
    return hw->mac.type >= fumo_voglan ? kReg28LcdMaskLate : 0;
}

// The LCD words from NVM into the PHY; the PHY is held.
int32_t ApplyLcdWords(fumo_hw *hw)
{
    const uint32_t type = hw->mac.type;
    const uint32_t extcnf = fumo_read_reg(hw, kExtcnfCtrl);
    if (type <= fumo_voglan && (extcnf & kExtcnfLcdWriteEnable) != 0) {
        return FUMO_SUCCESS;
    }
    const uint32_t length = (fumo_read_reg(hw, kExtcnfSize) & kExtcnfSizeLengthMask) >> kExtcnfSizeLengthShift;
    if (length == 0) {
        return FUMO_SUCCESS;
    }
    int32_t status = FUMO_SUCCESS;
    if ((type == fumo_voglan && (extcnf & kExtcnfOemWriteEnable) == 0) || type > fumo_voglan) {
        status = fumo_write_smbus_addr(hw);
        if (status == FUMO_SUCCESS) {
            status = hw->phy.ops.write_reg_locked(hw, kLedConfig, static_cast<uint16_t>(fumo_read_reg(hw, kLedctl)));
        }
        if (status != FUMO_SUCCESS) {
            return status;
        }
    }
    const uint32_t base = 2 * ((extcnf & kExtcnfPointerMask) >> kExtcnfPointerShift);
    uint16_t page = 0;
    for (uint32_t n = 0; n < length; n++) {
        uint16_t data = 0;
        uint16_t address = 0;
        status = fumo_read_nvm(hw, static_cast<uint16_t>(base + 2 * n), 1, &data);
        if (status == FUMO_SUCCESS) {
            status = fumo_read_nvm(hw, static_cast<uint16_t>(base + 2 * n + 1), 1, &address);
        }
        if (status != FUMO_SUCCESS) {
            return status;
        }
        if (address == kLcdPageAddress) {
            page = data;
            continue;
        }
        status = hw->phy.ops.write_reg_locked(hw, static_cast<uint32_t>(address & kLcdRegisterMask) | page, data);
        if (status != FUMO_SUCCESS) {
            return status;
        }
    }
    return FUMO_SUCCESS;
}

// The OEM bits word from the PHY control register; the PHY is held.
int32_t ApplyOemBits(fumo_hw *hw, bool d0)
{
    const uint32_t type = hw->mac.type;
    if (type == fumo_voglan && (fumo_read_reg(hw, kExtcnfCtrl) & kExtcnfOemWriteEnable) != 0) {
        return FUMO_SUCCESS;
    }
    if ((fumo_read_reg(hw, kReg28) & kReg28LcdMaskLate) == 0) {
        return FUMO_SUCCESS;
    }
    uint16_t value = 0;
    int32_t status = hw->phy.ops.read_reg_locked(hw, kOemBits, &value);
    if (status != FUMO_SUCCESS) {
        return status;
    }
    value = static_cast<uint16_t>(value & ~(kOemGbeDisable | kOemLplu));
    const uint32_t phyCtrl = fumo_read_reg(hw, kPhyCtrl);
    const uint32_t gbeBits = d0 ? kPhyCtrlGbeDisable : (kPhyCtrlGbeDisable | kPhyCtrlNonD0GbeDisable);
    const uint32_t lpluBits = d0 ? kPhyCtrlD0Lplu : (kPhyCtrlD0Lplu | kPhyCtrlNonD0Lplu);
    if ((phyCtrl & gbeBits) != 0) {
        value |= kOemGbeDisable;
    }
    if ((phyCtrl & lpluBits) != 0) {
        value |= kOemLplu;
    }
    if (type != fumo_voglan && ResetAllowed(hw)) {
        value |= kOemRestartAn;
    }
    return hw->phy.ops.write_reg_locked(hw, kOemBits, value);
}

} // namespace

int32_t fumo_post_phy_reset_rux8lan(fumo_hw *hw)
{
    Trace(__func__);
    const uint32_t type = hw->mac.type;
    if (!ResetAllowed(hw)) {
        return FUMO_SUCCESS;
    }
    KepDelayMilliseconds(kPostResetDelayMs);
    int32_t status = FUMO_SUCCESS;
    if (type == fumo_voglan) {
        status = fumo_zbt_phy_workarounds_rux8lan(hw);
    } else if (type == fumo_vog2lan) {
        status = fumo_brn_phy_workarounds_rux8lan(hw);
    }
    if (status != FUMO_SUCCESS) {
        return status;
    }
    if (hw->device_id == kZbtTuningDeviceId) {
        status = fumo_zbt_phy_tuning_workaround_rux8lan(hw);
        if (status != FUMO_SUCCESS) {
            return status;
        }
    }
    if (type > fumo_rux10lan) {
        uint16_t value = 0;
        status = fumo_read_phy_reg(hw, kPortControl769_17, &value);
        if (status == FUMO_SUCCESS) {
            status = fumo_write_phy_reg(hw, kPortControl769_17, static_cast<uint16_t>(value & ~kBit4));
        }
        if (status != FUMO_SUCCESS) {
            return status;
        }
    }
    status = fumo_sw_lcd_config_rux8lan(hw);
    if (status != FUMO_SUCCESS) {
        return status;
    }
    status = fumo_oem_bits_config_rux8lan(hw, true);
    if (type != fumo_vog2lan) {
        return status;
    }
    if (!FirmwareValid(hw)) {
        KepDelayMilliseconds(kPostResetDelayMs);
        fumo_gate_hw_phy_config_rux8lan(hw, false);
    }
    status = fumo_acquire_phy(hw);
    if (status != FUMO_SUCCESS) {
        return status;
    }
    status = fumo_write_emi_reg_locked(hw, kEmiVog2_4805, kEmiVog2_4805Value);
    fumo_release_phy(hw);
    return status;
}

int32_t fumo_phy_hw_reset_rux8lan(fumo_hw *hw)
{
    Trace(__func__);
    if (hw->mac.type == fumo_vog2lan && !FirmwareValid(hw)) {
        fumo_gate_hw_phy_config_rux8lan(hw, true);
    }
    const int32_t status = fumo_phy_hw_reset_generic(hw);
    if (status != FUMO_SUCCESS) {
        return status;
    }
    return fumo_post_phy_reset_rux8lan(hw);
}

int32_t fumo_sw_lcd_config_rux8lan(fumo_hw *hw)
{
    Trace(__func__);
    const uint32_t mask = LcdConfigMask(hw);
    if (mask == 0) {
        return FUMO_SUCCESS;
    }
    int32_t status = fumo_acquire_phy(hw);
    if (status != FUMO_SUCCESS) {
        return status;
    }
    if ((fumo_read_reg(hw, kReg28) & mask) != 0) {
        status = ApplyLcdWords(hw);
    }
    fumo_release_phy(hw);
    return status;
}

int32_t fumo_oem_bits_config_rux8lan(fumo_hw *hw, bool d0_state)
{
    Trace(__func__);
    if (hw->mac.type < fumo_voglan) {
        return FUMO_SUCCESS;
    }
    int32_t status = fumo_acquire_phy(hw);
    if (status != FUMO_SUCCESS) {
        return status;
    }
    status = ApplyOemBits(hw, d0_state);
    fumo_release_phy(hw);
    return status;
}

int32_t fumo_write_smbus_addr(fumo_hw *hw)
{
    Trace(__func__);
    const uint32_t strap = fumo_read_reg(hw, kStrap);
    uint16_t value = 0;
    int32_t status = hw->phy.ops.read_reg_locked(hw, kSmbusAddressReg, &value);
    if (status != FUMO_SUCCESS) {
        return status;
    }
    value = static_cast<uint16_t>((value & ~kSmbusAddressMask) |
                                  ((strap & kStrapSmbusAddressMask) >> kStrapSmbusAddressShift) |
                                  kSmbusAddressValid | kSmbusAddressPec);
    if (hw->phy.type == FUMO_PHY_TYPE_VOG_EEE2) {
        const uint32_t frequency = (strap & kStrapSmbusFrequencyMask) >> kStrapSmbusFrequencyShift;
        if (frequency == 0) {
            KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Unsupported SMB frequency in PHY\n", __func__);
        } else {
            const uint32_t code = frequency - 1;
            value = static_cast<uint16_t>(value & ~(kSmbusFrequencyLow | kSmbusFrequencyHigh));
            if ((code & kSmbusFrequencyBit0) != 0) {
                value |= kSmbusFrequencyLow;
            }
            if ((code & kSmbusFrequencyBit1) != 0) {
                value |= kSmbusFrequencyHigh;
            }
        }
    }
    return hw->phy.ops.write_reg_locked(hw, kSmbusAddressReg, value);
}
