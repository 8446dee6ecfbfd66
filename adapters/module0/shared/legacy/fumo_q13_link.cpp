// Q13 generation link set-up: the copper road with the PHY class of MAC
// type 6 and the extra PHY control bit of the later revisions, and the
// fiber/SerDes road with the later revisions' SerDes amplitude and VCO
// speed adjustment.
#include "fumo_q13.h"

#include "fumo_legacy_i.h"
#include "fumo_mac.h"
#include "fumo_phy_link.h"

using namespace fumo_legacy;

namespace {

// NVM words.
constexpr uint16_t kNvmSerdesAmplitude = 6;  // bits 3-0; 0xFFFF leaves it alone
constexpr uint16_t kNvmPhyClass = 7;         // bit 15 set: class A
constexpr uint16_t kNvmBlankWord = 0xFFFF;
constexpr uint16_t kNvmPhyClassA = 0x8000;
constexpr uint16_t kSerdesAmplitudeMask = 0x000F;

// m88 registers.
constexpr uint32_t kPhySpecificControl = 16;
constexpr uint16_t kPscrLateRevisionBit = 0x0008;  // bit 3
constexpr uint32_t kPhyPageSelect = 29;
constexpr uint32_t kPhyPageData = 30;
constexpr uint32_t kPhySerdesAmplitude = 26;
constexpr uint16_t kPhyClassPage = 0x000B;
constexpr uint16_t kPhyClassA = 0x8104;
constexpr uint16_t kVcoPageLow = 5;
constexpr uint16_t kVcoPageHigh = 4;
constexpr uint16_t kVcoLowBit = 0x0100;   // bit 8, cleared
constexpr uint16_t kVcoHighBit = 0x0800;  // bit 11, set

bool IsLateRevision(const fumo_hw *hw) { return hw->mac.type == fumo_Q31_rev2 || hw->mac.type == fumo_Q32_rev2; }

int32_t ReadPhy(fumo_hw *hw, uint32_t reg, uint16_t *value) { return fumo_read_phy_reg(hw, reg, value); }
int32_t WritePhy(fumo_hw *hw, uint32_t reg, uint16_t value) { return fumo_write_phy_reg(hw, reg, value); }

// A read-modify-write of the page data register behind one page.
int32_t ChangePageData(fumo_hw *hw, uint16_t page, uint16_t clear, uint16_t set)
{
    int32_t status = WritePhy(hw, kPhyPageSelect, page);
    if (status != FUMO_SUCCESS) {
        return status;
    }
    uint16_t value = 0;
    status = ReadPhy(hw, kPhyPageData, &value);
    if (status != FUMO_SUCCESS) {
        return status;
    }
    return WritePhy(hw, kPhyPageData, static_cast<uint16_t>((value & ~clear) | set));
}

} // namespace

int32_t fumo_setup_copper_link_Q13(fumo_hw *hw)
{
    Trace(__func__);
    fumo_write_reg(hw, kCtrl, (fumo_read_reg(hw, kCtrl) | kCtrlSetLinkUp) & ~kCtrlForceBits);
    int32_t status = fumo_set_phy_mode_Q13(hw);
    if (status != FUMO_SUCCESS) {
        return status;
    }
    if (IsLateRevision(hw)) {
        uint16_t value = 0;
        status = ReadPhy(hw, kPhySpecificControl, &value);
        if (status == FUMO_SUCCESS) {
            status = WritePhy(hw, kPhySpecificControl, value | kPscrLateRevisionBit);
        }
        if (status != FUMO_SUCCESS) {
            return status;
        }
    }
    status = fumo_copper_link_setup_m88(hw);
    if (status != FUMO_SUCCESS) {
        return status;
    }
    return fumo_setup_copper_link_generic(hw);
}

int32_t fumo_set_phy_mode_Q13(fumo_hw *hw)
{
    Trace(__func__);
    if (hw->mac.type != fumo_Q31_rev2) {
        return FUMO_SUCCESS;
    }
    uint16_t word = 0;
    const int32_t status = fumo_read_nvm(hw, kNvmPhyClass, 1, &word);
    if (status != FUMO_SUCCESS) {
        return status;
    }
    if (word == kNvmBlankWord || (word & kNvmPhyClassA) == 0) {
        return FUMO_SUCCESS;
    }
    if (WritePhy(hw, kPhyPageSelect, kPhyClassPage) != FUMO_SUCCESS ||
        WritePhy(hw, kPhyPageData, kPhyClassA) != FUMO_SUCCESS) {
        return FUMO_ERR_PHY;
    }
    hw->phy.reset_disable = 0;
    return FUMO_SUCCESS;
}

int32_t fumo_setup_fiber_serdes_link_Q13(fumo_hw *hw)
{
    Trace(__func__);
    if (IsLateRevision(hw)) {
        int32_t status = FUMO_SUCCESS;
        if (hw->phy.media_type == FUMO_MEDIA_TYPE_INTERNAL_SERDES) {
            status = fumo_adjust_serdes_amplitude_Q13(hw);
        }
        if (status == FUMO_SUCCESS) {
            status = fumo_set_vco_speed_Q13(hw);
        }
        if (status != FUMO_SUCCESS) {
            return status;
        }
    }
    return fumo_setup_fiber_serdes_link_generic(hw);
}

int32_t fumo_adjust_serdes_amplitude_Q13(fumo_hw *hw)
{
    Trace(__func__);
    uint16_t word = 0;
    const int32_t status = fumo_read_nvm(hw, kNvmSerdesAmplitude, 1, &word);
    if (status != FUMO_SUCCESS) {
        return status;
    }
    if (word == kNvmBlankWord) {
        return FUMO_SUCCESS;
    }
    return WritePhy(hw, kPhySerdesAmplitude, word & kSerdesAmplitudeMask);
}

int32_t fumo_set_vco_speed_Q13(fumo_hw *hw)
{
    Trace(__func__);
    uint16_t saved = 0;
    int32_t status = ReadPhy(hw, kPhyPageSelect, &saved);
    if (status != FUMO_SUCCESS) {
        return status;
    }
    status = ChangePageData(hw, kVcoPageLow, kVcoLowBit, 0);
    if (status != FUMO_SUCCESS) {
        return status;
    }
    status = ChangePageData(hw, kVcoPageHigh, 0, kVcoHighBit);
    if (status != FUMO_SUCCESS) {
        return status;
    }
    return WritePhy(hw, kPhyPageSelect, saved);
}
