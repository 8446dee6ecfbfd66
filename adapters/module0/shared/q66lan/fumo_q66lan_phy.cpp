// The Q67 PHY of the server chipset LAN MAC: its paged register access
// (page select register 22, or 29 for registers 30 and 31, optionally read
// back before the access), the copper set-up, forced speed and duplex,
// cable length, the configuration-done poll and the power-down guard.
#include "fumo_q66lan.h"

#include "fumo_api.h"
#include "fumo_phy.h"
#include "fumo_phy_link.h"
#include "fumo_q66lan_regs.h"

#include "kepdebugcategories.h"
#include "kepos_debug.h"
#include "kepos_time.h"

using namespace fumo_q66lan_regs;

namespace {

// PSCR: MDI/MDI-X control in bits 6-5, polarity reversal disable in bit 1.
constexpr uint16_t kPscrMdiMask = 0x0060;
constexpr uint16_t kPscrMdiForced = 0x0000;
constexpr uint16_t kPscrMdiXForced = 0x0020;
constexpr uint16_t kPscrMdiAuto = 0x0060;
constexpr uint16_t kPscrPolarityReversalDisable = 0x0002;
constexpr uint8_t kMdiForced = 1;
constexpr uint8_t kMdiXForced = 2;
// MAC-specific control (page 2 register 21).
constexpr uint16_t kMacControlSetup = 0x0017;     // bits 4 and 2-0
constexpr uint16_t kMacControlSpeedMask = 0x0007;
constexpr uint16_t kMacControlSpeed10 = 0x0004;
constexpr uint16_t kMacControlSpeedOther = 0x0005;
constexpr uint16_t kMacControlBit4 = 0x0010;
constexpr uint16_t kPhyControlReset = 0x8000;
constexpr uint16_t kReg26Bit13 = 0x2000;
constexpr uint16_t kPage193Reg20Bit0 = 0x0001;
constexpr uint16_t kPage193Reg16Bit11 = 0x0800;
constexpr uint16_t kPage194Reg18Bit4 = 0x0010;
constexpr uint16_t kForced10 = 0x0003;            // forced 10 Mb/s half or full
constexpr uint32_t kForceSettleUs = 1;
constexpr uint32_t kLinkTries = 20;
constexpr uint32_t kLinkIntervalUs = 100000;
// Cable length: the index in bits 2-0 of page 5 register 26.
constexpr uint16_t kCableIndexMask = 0x0007;
constexpr uint16_t kCableLargestIndex = 5;
constexpr uint16_t kCableLengths[] = {0, 60, 115, 150, 150, 60, 115, 150, 180, 180, 255};
constexpr uint32_t kCfgDonePolls = 100;
constexpr uint32_t kCfgDoneDelayMs = 1;

void Trace(const char *Function) { KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s\n", Function); }

// One Q67 register access under the PHY lock: page select, the optional
// read-back of the page, then the register.
int32_t AccessQ67(fumo_hw *hw, uint32_t address, uint16_t *data, bool read)
{
    int32_t status = hw->phy.ops.acquire != nullptr ? hw->phy.ops.acquire(hw) : fumo_acquire_phy_Q66lan(hw);
    if (status != FUMO_SUCCESS) {
        return status;
    }
    const uint16_t page = static_cast<uint16_t>(address >> FUMO_Q67_PAGE_SHIFT);
    const uint32_t reg = address & FUMO_Q67_REG_MASK;
    const uint32_t select = reg < FUMO_Q67_FIRST_ALT_PAGED_REG ? FUMO_Q67_PAGE_SELECT : FUMO_Q67_ALT_PAGE_SELECT;
    status = fumo_write_phy_reg_mdic(hw, select, page);
    if (status == FUMO_SUCCESS && hw->dev_spec._Q66lan.mdic_page_check != 0) {
        KepDelayMicroseconds(FUMO_Q67_PAGE_CHECK_DELAY_US);
        uint16_t selected = 0;
        status = fumo_read_phy_reg_mdic(hw, select, &selected);
        if (status == FUMO_SUCCESS && selected != page) {
            status = FUMO_ERR_PHY;
        }
        if (status == FUMO_SUCCESS) {
            KepDelayMicroseconds(FUMO_Q67_PAGE_CHECK_DELAY_US);
            status = read ? fumo_read_phy_reg_mdic(hw, reg, data) : fumo_write_phy_reg_mdic(hw, reg, *data);
            KepDelayMicroseconds(FUMO_Q67_PAGE_CHECK_DELAY_US);
        }
    } else if (status == FUMO_SUCCESS) {
        status = read ? fumo_read_phy_reg_mdic(hw, reg, data) : fumo_write_phy_reg_mdic(hw, reg, *data);
    }
    if (hw->phy.ops.release != nullptr) {
        hw->phy.ops.release(hw);
    } else {
        fumo_release_phy_Q66lan(hw);
    }
    return status;
}

int32_t Read(fumo_hw *hw, uint32_t address, uint16_t *data) { return fumo_read_phy_reg(hw, address, data); }
int32_t Write(fumo_hw *hw, uint32_t address, uint16_t data) { return fumo_write_phy_reg(hw, address, data); }

// Read, change the bits, write back.
int32_t Modify(fumo_hw *hw, uint32_t address, uint16_t clear, uint16_t set)
{
    uint16_t value = 0;
    int32_t status = Read(hw, address, &value);
    if (status != FUMO_SUCCESS) {
        return status;
    }
    return Write(hw, address, static_cast<uint16_t>((value & ~clear) | set));
}

} // namespace

int32_t fumo_read_phy_reg_q67_Q66lan(fumo_hw *hw, uint32_t address, uint16_t *data)
{
    Trace(__func__);
    return AccessQ67(hw, address, data, true);
}

int32_t fumo_write_phy_reg_q67_Q66lan(fumo_hw *hw, uint32_t address, uint16_t data)
{
    Trace(__func__);
    return AccessQ67(hw, address, &data, false);
}

int32_t fumo_copper_link_setup_q67_Q66lan(fumo_hw *hw)
{
    Trace(__func__);
    fumo_phy_part &phy = hw->phy;
    int32_t status = FUMO_SUCCESS;
    if (phy.reset_disable == 0) {
        if ((status = Modify(hw, FUMO_Q67_MAC_CONTROL, 0, kMacControlSetup)) != FUMO_SUCCESS) {
            return status;
        }
        uint16_t pscr = 0;
        if ((status = Read(hw, FUMO_Q67_PSCR, &pscr)) != FUMO_SUCCESS) {
            return status;
        }
        pscr = static_cast<uint16_t>(pscr & ~kPscrMdiMask);
        pscr = static_cast<uint16_t>(pscr | (phy.mdix == kMdiForced    ? kPscrMdiForced
                                             : phy.mdix == kMdiXForced ? kPscrMdiXForced
                                                                       : kPscrMdiAuto));
        pscr = static_cast<uint16_t>(pscr & ~kPscrPolarityReversalDisable);
        if (phy.disable_polarity_correction != 0) {
            pscr = static_cast<uint16_t>(pscr | kPscrPolarityReversalDisable);
        }
        if ((status = Write(hw, FUMO_Q67_PSCR, pscr)) != FUMO_SUCCESS) {
            return status;
        }
        status = fumo_phy_sw_reset(hw);
        if (status != FUMO_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Error Resetting the PHY\n", __func__);
            return status;
        }
    }
    if ((status = fumo_write_trlw_reg_Q66lan(hw, kTrlw0, kTrlw0Value)) != FUMO_SUCCESS) {
        return status;
    }
    uint16_t trlw = 0;
    if ((status = fumo_read_trlw_reg_Q66lan(hw, kTrlw31, &trlw)) != FUMO_SUCCESS) {
        return status;
    }
    if ((status = fumo_write_trlw_reg_Q66lan(hw, kTrlw31, static_cast<uint16_t>(trlw | kTrlw31Bit13))) !=
        FUMO_SUCCESS) {
        return status;
    }
    if ((status = Modify(hw, FUMO_Q67_REG_26, kReg26Bit13, 0)) != FUMO_SUCCESS) {
        return status;
    }
    fumo_write_reg(hw, kCtrlExt, fumo_read_reg(hw, kCtrlExt) & ~kCtrlExtLinkMode);

    uint16_t value = 0;
    if ((status = Read(hw, FUMO_Q67_PAGE193_REG20, &value)) != FUMO_SUCCESS) {
        return status;
    }
    if (!fumo_check_mng_mode(hw)) {
        if ((status = Write(hw, FUMO_Q67_PAGE193_REG20, static_cast<uint16_t>(value | kPage193Reg20Bit0))) !=
            FUMO_SUCCESS) {
            return status;
        }
        if ((status = Modify(hw, FUMO_Q67_PAGE193_REG16, kPage193Reg16Bit11, 0)) != FUMO_SUCCESS) {
            return status;
        }
    }
    return Modify(hw, FUMO_Q67_PAGE194_REG18, 0, kPage194Reg18Bit4);
}

int32_t fumo_phy_force_speed_duplex_Q66lan(fumo_hw *hw)
{
    Trace(__func__);
    if (hw->phy.ops.read_reg == nullptr) {
        return FUMO_SUCCESS;
    }
    uint16_t data = 0;
    int32_t status = Read(hw, FUMO_Q67_PSCR, &data);
    if (status != FUMO_SUCCESS) {
        return status;
    }
    data = static_cast<uint16_t>(data & ~kPscrMdiMask);
    if ((status = Write(hw, FUMO_Q67_PSCR, data)) != FUMO_SUCCESS) {
        return status;
    }
    KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Q67 PSCR: %X\n", __func__, static_cast<unsigned>(data));

    if ((status = Read(hw, FUMO_Q67_CONTROL, &data)) != FUMO_SUCCESS) {
        return status;
    }
    fumo_phy_force_speed_duplex_setup(hw, &data);
    data = static_cast<uint16_t>(data | kPhyControlReset);
    if ((status = Write(hw, FUMO_Q67_CONTROL, data)) != FUMO_SUCCESS) {
        return status;
    }
    KepDelayMicroseconds(kForceSettleUs);

    if (hw->phy.autoneg_wait_to_complete != 0) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Waiting for forced speed/duplex link on Q67 phy.\n", __func__);
        bool link = false;
        if ((status = fumo_phy_has_link_generic(hw, kLinkTries, kLinkIntervalUs, &link)) != FUMO_SUCCESS) {
            return status;
        }
        if (!link && (status = fumo_phy_reset_dsp_generic(hw)) != FUMO_SUCCESS) {
            return status;
        }
        if ((status = fumo_phy_has_link_generic(hw, kLinkTries, kLinkIntervalUs, &link)) != FUMO_SUCCESS) {
            return status;
        }
    }

    if ((status = Read(hw, FUMO_Q67_MAC_CONTROL, &data)) != FUMO_SUCCESS) {
        return status;
    }
    const bool ten = (hw->mac.forced_speed_duplex & kForced10) != 0;
    data = static_cast<uint16_t>((data & ~kMacControlSpeedMask) | (ten ? kMacControlSpeed10 : kMacControlSpeedOther));
    data = static_cast<uint16_t>(data | kMacControlBit4);
    return Write(hw, FUMO_Q67_MAC_CONTROL, data);
}

int32_t fumo_get_cable_length_Q66lan(fumo_hw *hw)
{
    Trace(__func__);
    if (hw->phy.ops.read_reg == nullptr) {
        return FUMO_SUCCESS;
    }
    uint16_t value = 0;
    const int32_t status = Read(hw, FUMO_Q67_CABLE_LENGTH, &value);
    if (status != FUMO_SUCCESS) {
        return status;
    }
    const uint16_t index = static_cast<uint16_t>(value & kCableIndexMask);
    if (index > kCableLargestIndex) {
        return FUMO_ERR_PHY;
    }
    fumo_phy_part &phy = hw->phy;
    phy.min_cable_length = kCableLengths[index];
    phy.max_cable_length = kCableLengths[index + kCableLargestIndex];
    phy.cable_length = static_cast<uint16_t>((phy.min_cable_length + phy.max_cable_length) / 2);
    return FUMO_SUCCESS;
}

int32_t fumo_get_cfg_done_Q66lan(fumo_hw *hw)
{
    Trace(__func__);
    const uint32_t done = hw->bus.func == 1 ? kEemngctlCfgDonePort1 : kEemngctlCfgDonePort0;
    for (uint32_t poll = 0; poll < kCfgDonePolls; poll++) {
        if ((fumo_read_reg(hw, kEemngctl) & done) != 0) {
            return FUMO_SUCCESS;
        }
        KepDelayMilliseconds(kCfgDoneDelayMs);
    }
    KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: MNG configuration cycle has not completed.\n", __func__);
    return FUMO_ERR_RESET;
}

void fumo_power_down_phy_copper_Q66lan(fumo_hw *hw)
{
    Trace(__func__);
    if (!fumo_check_mng_mode(hw) && fumo_check_reset_block(hw) == FUMO_SUCCESS) {
        fumo_power_down_phy_copper(hw);
    }
}
