// The VOG PHYs' workarounds (ZBT on MAC type 22, BRN on 23), MDIO slow mode,
// EMI register access and the K1 power-state control of the Trallow link.
#include "fumo_lom_mac.h"

#include "fumo_api.h"
#include "fumo_lom_i.h"
#include "fumo_lom_regs.h"
#include "fumo_phy.h"
#include "fumo_phy_link.h"

#include "kepos_debug.h"
#include "kepos_time.h"

using namespace fumo_lom_regs;
using namespace fumo_lom;

namespace {

struct RegisterPair {
    uint16_t address;
    uint16_t data;
};
// Written as PHY register 16 <- address, register 17 <- data.
constexpr RegisterPair kZbtRevisionPairs[] = {
    {0x8823, 0x18}, {0x8824, 0x16}, {0x8825, 0x1A}, {0x888C, 7}, {0x888D, 7},
    {0x888E, 7},    {0x8827, 1},    {0x8835, 1},    {0x8834, 1}, {0x8833, 2},
};
struct PagedWrite {
    uint32_t offset;
    uint16_t value;
};
constexpr PagedWrite kZbtTuning[] = {
    {kReg769_25, 0x4431},
    {Paged(770, 16), 0xA204},
    {kReg3_9, 0x66C0},
    {kReg2_30, 0xFFFF},
};
constexpr uint16_t kPowerDownValue = 0x0400;
constexpr uint16_t kPowerDownWorkaroundValue = 0x0444;
constexpr uint16_t kPhyControlValue = 0x3140;
constexpr uint16_t kEmiZbt0887Value = 0x34;
constexpr uint16_t kEmiBrn084FValue = 0x34;
constexpr uint16_t kEmiBrn2411Value = 5;
constexpr uint16_t kK1LinkValue = 0x0100;
constexpr uint16_t kK1NoLinkValue = 0x4100;
constexpr uint16_t kM88StallMask = 0xCC00;
constexpr uint16_t kM88StallValue = 0x8C00;
constexpr uint16_t kQ63StallMask = 0x1340;
constexpr uint16_t kQ63StallValue = 0x1240;
constexpr uint16_t kBrnLinkBits = 0x1040;     // bits 12 and 6
constexpr uint16_t kBrnSpeedMask = 0x0300;    // bits 9-8
constexpr uint32_t kK1SettleUs = 20;
constexpr uint32_t kK1PowerSettleUs = 10;
constexpr uint32_t kZbtMdicAddress = 1;
constexpr uint16_t kLowByte = 0x00FF;
constexpr uint8_t kPciRevision2 = 2;
constexpr uint32_t kStatusBit7 = 0x00000080;
constexpr uint32_t kStatusBit6 = 0x00000040;
constexpr uint32_t kStatusBit0 = 0x00000001;
constexpr uint32_t kPhyRevisionLimit = 5;
constexpr uint16_t kReg770_18Keep = 0xC0FF;
constexpr uint16_t kReg770_18Bit6Set = 0x0500;
constexpr uint16_t kReg770_18Bit6Clear = 0x3200;




int32_t WritePaged(fumo_hw *hw, const PagedWrite *writes, size_t count)
{
    for (size_t i = 0; i < count; i++) {
        const int32_t status = fumo_write_phy_reg(hw, writes[i].offset, writes[i].value);
        if (status != FUMO_SUCCESS) {
            return status;
        }
    }
    return FUMO_SUCCESS;
}

bool RevisionTwoOrThree(const fumo_hw *hw) { return hw->phy.revision == 2 || hw->phy.revision == 3; }

} // namespace

int32_t fumo_set_mdio_slow_mode_zbt(fumo_hw *hw)
{
    Trace(__func__);
    return ModifyPhy(hw, kPortGeneralConfig, 0, kMdioSlowMode);
}

int32_t fumo_zbt_phy_workarounds_rux8lan(fumo_hw *hw)
{
    Trace(__func__);
    if (hw->mac.type != fumo_voglan) {
        return FUMO_SUCCESS;
    }
    fumo_phy_part &phy = hw->phy;
    int32_t status = FUMO_SUCCESS;
    if (phy.type == FUMO_PHY_TYPE_Q63) {
        status = fumo_set_mdio_slow_mode_zbt(hw);
        if (status != FUMO_SUCCESS) {
            return status;
        }
        if (hw->revision_id == kPciRevision2 && RevisionTwoOrThree(hw)) {
            // The revision's analog settings; a pair that does not take is left.
            for (const RegisterPair &pair : kZbtRevisionPairs) {
                static_cast<void>(fumo_write_phy_reg(hw, kPhyEmiAddress, pair.address));
                static_cast<void>(fumo_write_phy_reg(hw, kPhyEmiData, pair.data));
            }
        }
    }
    if ((phy.type == FUMO_PHY_TYPE_Q63 && (phy.revision == 1 || phy.revision == 2)) ||
        (phy.type == FUMO_PHY_TYPE_VOG && phy.revision == 1)) {
        status = WritePaged(hw, kZbtTuning, 2);
        if (status != FUMO_SUCCESS) {
            return status;
        }
    }
    if (phy.type == FUMO_PHY_TYPE_VOG) {
        if (hw->revision_id <= kPciRevision2) {
            status = WritePaged(hw, kZbtTuning + 2, 2);
            if (status != FUMO_SUCCESS) {
                return status;
            }
        }
        if (phy.revision <= 1) {
            status = fumo_phy_sw_reset_generic(hw);
            if (status == FUMO_SUCCESS) {
                status = fumo_write_phy_reg(hw, kPhyControlReg, kPhyControlValue);
            }
            if (status != FUMO_SUCCESS) {
                return status;
            }
        }
    }
    if (hw->revision_id == kPciRevision2 && phy.type == FUMO_PHY_TYPE_Q63 && RevisionTwoOrThree(hw)) {
        for (int i = 0; i < 2; i++) {
            status = fumo_write_phy_reg(hw, kOemBits, kPowerDownValue);
            if (status != FUMO_SUCCESS) {
                return status;
            }
        }
    }
    status = Locked(hw, [hw]() {
        hw->phy.addr = kZbtMdicAddress;
        return fumo_write_phy_reg_mdic(hw, kPhyPageSelect, 0);
    });
    if (status != FUMO_SUCCESS) {
        return status;
    }
    status = fumo_k1_gig_workaround_zbt(hw, true);
    if (status != FUMO_SUCCESS) {
        return status;
    }
    return Locked(hw, [hw]() {
        uint16_t value = 0;
        int32_t ret = hw->phy.ops.read_reg_locked(hw, kPortControl769_17, &value);
        if (ret == FUMO_SUCCESS) {
            ret = hw->phy.ops.write_reg_locked(hw, kPortControl769_17, static_cast<uint16_t>(value & kLowByte));
        }
        if (ret == FUMO_SUCCESS) {
            ret = fumo_write_emi_reg_locked(hw, kEmiZbt0887, kEmiZbt0887Value);
        }
        return ret;
    });
}

int32_t fumo_zbt_phy_tuning_workaround_rux8lan(fumo_hw *hw)
{
    Trace(__func__);
    return WritePaged(hw, kZbtTuning, sizeof kZbtTuning / sizeof kZbtTuning[0]);
}

int32_t fumo_zbt_phy_powerdown_workaround_rux8lan(fumo_hw *hw)
{
    Trace(__func__);
    if (hw->phy.type != FUMO_PHY_TYPE_Q63 || hw->revision_id > kPciRevision2) {
        return FUMO_SUCCESS;
    }
    return fumo_write_phy_reg(hw, kOemBits, kPowerDownWorkaroundValue);
}

int32_t fumo_brn_phy_workarounds_rux8lan(fumo_hw *hw)
{
    Trace(__func__);
    if (hw->mac.type != fumo_vog2lan) {
        return FUMO_SUCCESS;
    }
    int32_t status = fumo_set_mdio_slow_mode_zbt(hw);
    if (status != FUMO_SUCCESS) {
        return status;
    }
    return Locked(hw, [hw]() {
        int32_t ret = fumo_write_emi_reg_locked(hw, kEmiBrn084F, kEmiBrn084FValue);
        if (ret == FUMO_SUCCESS) {
            ret = fumo_write_emi_reg_locked(hw, kEmiBrn2411, kEmiBrn2411Value);
        }
        return ret;
    });
}

int32_t __fumo_access_emi_reg_locked(fumo_hw *hw, uint16_t address, uint16_t *data, bool read)
{
    Trace(__func__);
    int32_t status = hw->phy.ops.write_reg_locked(hw, kPhyEmiAddress, address);
    if (status != FUMO_SUCCESS) {
        return status;
    }
    return read ? hw->phy.ops.read_reg_locked(hw, kPhyEmiData, data)
                : hw->phy.ops.write_reg_locked(hw, kPhyEmiData, *data);
}

int32_t fumo_read_emi_reg_locked(fumo_hw *hw, uint16_t address, uint16_t *data)
{
    return __fumo_access_emi_reg_locked(hw, address, data, true);
}

int32_t fumo_write_emi_reg_locked(fumo_hw *hw, uint16_t address, uint16_t data)
{
    return __fumo_access_emi_reg_locked(hw, address, &data, false);
}

int32_t fumo_configure_k1_rux8lan(fumo_hw *hw, bool k1_enable)
{
    Trace(__func__);
    uint16_t value = 0;
    int32_t status = fumo_read_trlw_reg_locked(hw, kTrlwK1, &value);
    if (status != FUMO_SUCCESS) {
        return status;
    }
    value = static_cast<uint16_t>(k1_enable ? (value | kTrlwK1Enable) : (value & ~kTrlwK1Enable));
    status = fumo_write_trlw_reg_locked(hw, kTrlwK1, value);
    if (status != FUMO_SUCCESS) {
        return status;
    }
    KepDelayMicroseconds(kK1SettleUs);
    const uint32_t ctrl = fumo_read_reg(hw, kCtrl);
    const uint32_t ctrlExt = fumo_read_reg(hw, kCtrlExt);
    fumo_write_reg(hw, kCtrl, (ctrl & ~kCtrlSpeedBits) | kCtrlForceSpeed);
    fumo_write_reg(hw, kCtrlExt, ctrlExt | kCtrlExtSpeedBypass);
    fumo_write_flush(hw);
    KepDelayMicroseconds(kK1SettleUs);
    fumo_write_reg(hw, kCtrl, ctrl);
    fumo_write_reg(hw, kCtrlExt, ctrlExt);
    fumo_write_flush(hw);
    KepDelayMicroseconds(kK1SettleUs);
    return FUMO_SUCCESS;
}

int32_t fumo_k1_gig_workaround_zbt(fumo_hw *hw, bool link)
{
    Trace(__func__);
    if (hw->mac.type != fumo_voglan) {
        return FUMO_SUCCESS;
    }
    bool k1 = hw->dev_spec.rux8lan.k1_enable != 0;
    return Locked(hw, [hw, link, &k1]() {
        int32_t ret = FUMO_SUCCESS;
        if (link) {
            uint16_t value = 0;
            if (hw->phy.type == FUMO_PHY_TYPE_VOG) {
                ret = hw->phy.ops.read_reg_locked(hw, kPhyReg17, &value);
                if (ret == FUMO_SUCCESS && (value & kM88StallMask) == kM88StallValue) {
                    k1 = false;
                }
            } else if (hw->phy.type == FUMO_PHY_TYPE_Q63) {
                ret = hw->phy.ops.read_reg_locked(hw, kPhyReg26, &value);
                if (ret == FUMO_SUCCESS && (value & kQ63StallMask) == kQ63StallValue) {
                    k1 = false;
                }
            }
        }
        if (ret == FUMO_SUCCESS) {
            ret = hw->phy.ops.write_reg_locked(hw, kReg770_19, link ? kK1LinkValue : kK1NoLinkValue);
        }
        if (ret == FUMO_SUCCESS) {
            ret = fumo_configure_k1_rux8lan(hw, k1);
        }
        return ret;
    });
}

int32_t fumo_k1_workaround_brn(fumo_hw *hw)
{
    Trace(__func__);
    if (hw->mac.type != fumo_vog2lan) {
        return FUMO_SUCCESS;
    }
    uint16_t value = 0;
    int32_t status = fumo_read_phy_reg(hw, kPhyReg26, &value);
    if (status != FUMO_SUCCESS || (value & kBrnLinkBits) != kBrnLinkBits) {
        return status;
    }
    if ((value & kBrnSpeedMask) != 0) {
        return ModifyPhy(hw, kReg770_17, kBit14, 0);
    }
    fumo_write_reg(hw, kReg24, (fumo_read_reg(hw, kReg24) & ~kReg24LowBits) | 3);
    return FUMO_SUCCESS;
}

bool fumo_lom_k1_link_power_model(const fumo_hw *hw) { return IsModel(hw, kK1LinkPowerDeviceIds); }

int32_t fumo_k1_link_power_workaround_lom(fumo_hw *hw, bool link)
{
    Trace(__func__);
    const uint32_t ext = fumo_read_reg(hw, kExtension10);
    const uint32_t status = fumo_read_reg(hw, kStatus);
    if (!link) {
        fumo_write_reg(hw, kExtension10, ext & ~kExtension10Bit8);
        return FUMO_SUCCESS;
    }
    if ((status & kStatusBit7) != 0) {
        return Locked(hw, [hw, ext]() {
            uint16_t saved = 0;
            int32_t ret = fumo_read_trlw_reg_locked(hw, kTrlwK1, &saved);
            if (ret == FUMO_SUCCESS) {
                ret = fumo_write_trlw_reg_locked(hw, kTrlwK1, static_cast<uint16_t>(saved & ~kTrlwK1Enable));
            }
            if (ret != FUMO_SUCCESS) {
                return ret;
            }
            KepDelayMicroseconds(kK1PowerSettleUs);
            fumo_write_reg(hw, kExtension10, ext | kExtension10Bit8);
            return fumo_write_trlw_reg_locked(hw, kTrlwK1, saved);
        });
    }
    if (hw->phy.revision > kPhyRevisionLimit || (status & (kStatusBit6 | kStatusBit0)) == (kStatusBit6 | kStatusBit0)) {
        fumo_write_reg(hw, kExtension10, ext & ~kExtension10Bit8);
        return FUMO_SUCCESS;
    }
    const bool bit6 = (status & kStatusBit6) != 0;
    const int32_t ret = ModifyPhy(hw, kReg770_18, static_cast<uint16_t>(~kReg770_18Keep),
                                  bit6 ? kReg770_18Bit6Set : kReg770_18Bit6Clear);
    if (ret != FUMO_SUCCESS) {
        return ret;
    }
    fumo_write_reg(hw, kExtension10, (ext & ~kExtension10K1Bits) | (bit6 ? 0 : kExtension10Bit9));
    return FUMO_SUCCESS;
}
