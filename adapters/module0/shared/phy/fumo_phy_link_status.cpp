// Link status of the copper PHYs: low-power link-up, downshift, polarity,
// cable length and the PHY information summary.
#include <cstddef>

#include "fumo_phy_link.h"
#include "fumo_phy_link_i.h"
#include "kepdebugcategories.h"
#include "kepos_debug.h"

using namespace fumo_link;

namespace {

// m88 registers and fields.
constexpr uint32_t kM88SpecControl = 16;
constexpr uint32_t kM88SpecStatus = 17;
constexpr uint32_t kM88PageSelect = 22;
constexpr uint16_t kM88PolarityReversalDisable = 0x0002;
constexpr uint16_t kM88StatusPolarityReversed = 0x0002;
constexpr uint16_t kM88StatusDownshift = 0x0020;
constexpr uint16_t kM88StatusMdix = 0x0040;
constexpr uint16_t kM88StatusSpeedMask = 0xC000;
constexpr uint16_t kM88StatusSpeed1000 = 0x8000;
constexpr uint16_t kM88CableCodeMask = 0x0380;
constexpr uint16_t kM88CableCodeShift = 7;
constexpr uint16_t kM88CableLengthPage = 5;
constexpr uint32_t kM88CableLengthReg = 26;
constexpr uint16_t kM88InternalPage = 7;
constexpr uint32_t kM88InternalLengthBase = 0x10;
constexpr uint32_t kM88InternalLengthFlags = 0x15;
constexpr uint16_t kM88LengthInMetres = 0x0400;

// KYT registers and fields.
constexpr uint32_t kKytPortControl = 16;
constexpr uint32_t kKytPortStatus = 17;
constexpr uint32_t kKytLplu = 25;
constexpr uint32_t kKytPcsStatus = 180;
constexpr uint32_t kKytExtStatus = 19;
constexpr uint16_t kKytSmartSpeed = 0x0080;
constexpr uint16_t kKytLpluD3 = 0x0004;
constexpr uint16_t kKytStatusSpeedMask = 0xC000;
constexpr uint16_t kKytStatusSpeed1000 = 0xC000;
constexpr uint16_t kKytPolarityReversed = 0x0002;
constexpr uint16_t kKytMdix = 0x0800;
constexpr uint16_t kKytPcsPolarityMask = 0x0078;
constexpr uint16_t kKytDownshift = 0x8000;
constexpr uint32_t kKytAgcChannels[] = {0x11B1, 0x12B1, 0x14B1, 0x18B1};
constexpr uint16_t kKytAgcShift = 9;
constexpr uint16_t kKytAgcRange = 15;

// ZAV registers and fields.
constexpr uint32_t kZavControl = 16;
constexpr uint32_t kZavStatus = 17;
constexpr uint32_t kZavPortControl = 28;
constexpr uint16_t kZavPolarityReversedCtrl = 0x0100;
constexpr uint16_t kZavPolarityCorrectionOff = 0x0010;
constexpr uint16_t kZavPolarityReversed = 0x0020;
constexpr uint16_t kZavMdix = 0x0020;

// Q63 registers and fields.
constexpr uint32_t kQ63Status = 26;
constexpr uint32_t kQ63CableLength = 31;
constexpr uint16_t kQ63PolarityReversed = 0x0400;
constexpr uint16_t kQ63Mdix = 0x0800;
constexpr uint16_t kQ63SpeedMask = 0x0300;
constexpr uint16_t kQ63Speed1000 = 0x0200;
constexpr uint16_t kQ63CableMask = 0x03FC;
constexpr uint16_t kQ63CableShift = 2;
constexpr uint16_t kQ63CableUnknown = 0xFF;

// Cable length range in metres of each m88 length code.
constexpr uint16_t kM88CableTable[] = {0, 50, 80, 110, 140, 140, 255};
constexpr uint16_t kM88CableCodes = 6;  // codes 0..5

// Cable length in metres per KYT 2 gain index.
constexpr uint16_t kKyt2CableTable[] = {
    0,  0,  0,  0,  0,  0,  0,  0,  3,  5,  8,  11,  13,  16,  18,  21,  0,   0,   0,   3,   6,   10,  13,  16,  19,  23,  26,  29,
    32, 35, 38, 41, 6,  10, 14, 18, 22, 26, 30, 33,  37,  41,  44,  48,  51,  54,  58,  61,  21,  26,  31,  35,  40,  44,  49,  53,
    57, 61, 65, 68, 72, 75, 79, 82, 40, 45, 51, 56,  61,  66,  70,  75,  79,  83,  87,  91,  94,  98,  101, 104, 60,  66,  72,  77,
    82, 87, 92, 96, 100, 104, 108, 111, 114, 117, 119, 121, 83, 89, 95, 100, 105, 109, 113, 116, 119, 122, 124, 104, 109, 114, 118, 121,
    124};
constexpr size_t kKyt2CableEntries = sizeof(kKyt2CableTable) / sizeof(kKyt2CableTable[0]);
static_assert(kKyt2CableEntries == 113, "one length per gain index 0..112");

const char *const kNoLink = "%s: Phy info is only valid if link is up\n";

void SetLengthRange(fumo_hw *hw, uint16_t min, uint16_t max)
{
    hw->phy.min_cable_length = min;
    hw->phy.max_cable_length = max;
    hw->phy.cable_length = static_cast<uint16_t>((min + max) / 2);
}

void SetUndefinedLengthAndReceivers(fumo_hw *hw)
{
    hw->phy.cable_length = kUndefined;
    hw->phy.local_rx = kUndefined;
    hw->phy.remote_rx = kUndefined;
}

// One probe of the link: FUMO_ERR_CONFIG with the message when it is down.
int32_t RequireLink(fumo_hw *hw, const char *func)
{
    bool link = false;
    int32_t ret = fumo_phy_has_link_generic(hw, 1, 0, &link);
    if (ret != 0) {
        return ret;
    }
    if (!link) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, kNoLink, func);
        return FUMO_ERR_CONFIG;
    }
    return 0;
}

// Local and remote receiver status from 1000BASE-T status.
int32_t ReadReceivers(fumo_hw *hw)
{
    uint16_t data = 0;
    int32_t ret = Read(hw, kGigStatus, &data);
    if (ret != 0) {
        return ret;
    }
    hw->phy.local_rx = (data & kGigLocalRxOk) != 0 ? 1 : 0;
    hw->phy.remote_rx = (data & kGigRemoteRxOk) != 0 ? 1 : 0;
    return 0;
}

int32_t CableLengthOp(fumo_hw *hw)
{
    return hw->phy.ops.get_cable_length != nullptr ? hw->phy.ops.get_cable_length(hw) : FUMO_ERR_CONFIG;
}

// The tail every PHY's information read shares: at 1000 Mb/s the cable length and the
// receiver status are read, at other speeds they stay undefined.
int32_t FinishSpeedDependentInfo(fumo_hw *hw, bool gigabit)
{
    if (gigabit) {
        const int32_t ret = CableLengthOp(hw);
        if (ret != 0) {
            return ret;
        }
        return ReadReceivers(hw);
    }
    SetUndefinedLengthAndReceivers(hw);
    return 0;
}

// The m88 code table for a code read from the PHY.
int32_t LengthFromM88Code(fumo_hw *hw, uint16_t code)
{
    if (code >= kM88CableCodes) {
        return FUMO_ERR_PHY;
    }
    SetLengthRange(hw, kM88CableTable[code], kM88CableTable[code + 1]);
    return 0;
}

// Page 7 length registers: the length and a flags register telling its unit.
int32_t PagedCableLength(fumo_hw *hw, uint32_t length_reg)
{
    uint16_t saved_page = 0;
    int32_t ret = Read(hw, kM88PageSelect, &saved_page);
    if (ret != 0) {
        return ret;
    }
    ret = Write(hw, kM88PageSelect, kM88InternalPage);
    if (ret != 0) {
        return ret;
    }
    uint16_t length = 0;
    uint16_t flags = 0;
    ret = Read(hw, length_reg, &length);
    if (ret == 0) {
        ret = Read(hw, kM88InternalLengthFlags, &flags);
    }
    if (ret == 0) {
        // Centimetres unless the PHY reports metres.
        const uint16_t metres = (flags & kM88LengthInMetres) != 0 ? length : static_cast<uint16_t>(length / 100);
        hw->phy.cable_length = metres;
    }
    const int32_t restore = Write(hw, kM88PageSelect, saved_page);
    return ret != 0 ? ret : restore;
}

}  // namespace

int32_t fumo_set_d3_lplu_state_generic(fumo_hw *hw, bool active)
{
    fumo_phy_part &phy = hw->phy;
    uint16_t data = 0;
    int32_t ret = Read(hw, kKytLplu, &data);
    if (ret != 0) {
        return ret;
    }
    if (!active) {
        ret = Write(hw, kKytLplu, static_cast<uint16_t>(data & ~kKytLpluD3));
        if (ret != 0) {
            return ret;
        }
        if (phy.smart_speed == kSmartSpeedOn) {
            ret = Modify(hw, kKytPortControl, 0, kKytSmartSpeed);
        } else if (phy.smart_speed == kSmartSpeedOff) {
            ret = Modify(hw, kKytPortControl, kKytSmartSpeed, 0);
        }
        return ret;
    }
    const uint16_t adv = phy.autoneg_advertised;
    if (adv == (kAdv10HalfBit | kAdv10FullBit) ||
        adv == (kAdv10HalfBit | kAdv10FullBit | kAdv100HalfBit | kAdv100FullBit) ||
        adv == (kAdv10HalfBit | kAdv10FullBit | kAdv100HalfBit | kAdv100FullBit | kAdv1000FullBit)) {
        ret = Write(hw, kKytLplu, static_cast<uint16_t>(data | kKytLpluD3));
        if (ret != 0) {
            return ret;
        }
        // Smart speed and low-power link-up do not go together.
        ret = Modify(hw, kKytPortControl, kKytSmartSpeed, 0);
    }
    return ret;
}

int32_t fumo_check_downshift_generic(fumo_hw *hw)
{
    fumo_phy_part &phy = hw->phy;
    uint32_t offset = 0;
    uint16_t mask = 0;
    switch (phy.type) {
    case kPhyTypeM88:
    case kPhyType5:
    case kPhyType8:
    case kPhyTypeZbt:
    case kPhyType15:
        offset = kM88SpecStatus;
        mask = kM88StatusDownshift;
        break;
    case kPhyTypeKyt:
    case kPhyTypeKyt2:
    case kPhyTypeKyt3:
        offset = kKytExtStatus;
        mask = kKytDownshift;
        break;
    default:
        phy.speed_downgraded = 0;
        return 0;
    }
    uint16_t data = 0;
    int32_t ret = Read(hw, offset, &data);
    if (ret == 0) {
        phy.speed_downgraded = (data & mask) != 0 ? 1 : 0;
    }
    return ret;
}

int32_t fumo_check_polarity_m88(fumo_hw *hw)
{
    uint16_t data = 0;
    int32_t ret = Read(hw, kM88SpecStatus, &data);
    if (ret == 0) {
        hw->phy.cable_polarity = (data & kM88StatusPolarityReversed) != 0 ? 1 : 0;
    }
    return ret;
}

int32_t fumo_check_polarity_kyt(fumo_hw *hw)
{
    uint16_t data = 0;
    int32_t ret = Read(hw, kKytPortStatus, &data);
    if (ret != 0) {
        return ret;
    }
    bool reversed = false;
    if ((data & kKytStatusSpeedMask) == kKytStatusSpeed1000) {
        // At 1000 Mb/s the polarity of each pair is in the PCS status.
        ret = Read(hw, kKytPcsStatus, &data);
        if (ret != 0) {
            return ret;
        }
        reversed = (data & kKytPcsPolarityMask) != 0;
    } else {
        reversed = (data & kKytPolarityReversed) != 0;
    }
    hw->phy.cable_polarity = reversed ? 1 : 0;
    return 0;
}

int32_t fumo_check_polarity_zav(fumo_hw *hw)
{
    const bool correction = hw->phy.polarity_correction != 0;
    uint16_t data = 0;
    int32_t ret = Read(hw, correction ? kZavControl : kZavStatus, &data);
    if (ret == 0) {
        const uint16_t mask = correction ? kZavPolarityReversedCtrl : kZavPolarityReversed;
        hw->phy.cable_polarity = (data & mask) != 0 ? 1 : 0;
    }
    return ret;
}

int32_t fumo_check_polarity_Q63(fumo_hw *hw)
{
    uint16_t data = 0;
    int32_t ret = Read(hw, kQ63Status, &data);
    if (ret == 0) {
        hw->phy.cable_polarity = (data & kQ63PolarityReversed) != 0 ? 1 : 0;
    }
    return ret;
}

int32_t fumo_get_cable_length_m88(fumo_hw *hw)
{
    uint16_t data = 0;
    int32_t ret = Read(hw, kM88SpecStatus, &data);
    if (ret != 0) {
        return ret;
    }
    return LengthFromM88Code(hw, static_cast<uint16_t>((data & kM88CableCodeMask) >> kM88CableCodeShift));
}

int32_t fumo_get_cable_length_m88_gen2(fumo_hw *hw)
{
    fumo_phy_part &phy = hw->phy;
    switch (phy.id) {
    case kPhyIdInternal:
        return PagedCableLength(hw, kM88InternalLengthBase + phy.addr);
    case kPhyIdPage7A:
    case kPhyIdPage7B:
    case kPhyIdPage7C:
    case kPhyIdPage7D:
        return PagedCableLength(hw, kM88SpecControl + phy.addr);
    case kPhyIdPage5: {
        uint16_t saved_page = 0;
        int32_t ret = Read(hw, kM88PageSelect, &saved_page);
        if (ret != 0) {
            return ret;
        }
        ret = Write(hw, kM88PageSelect, kM88CableLengthPage);
        if (ret != 0) {
            return ret;
        }
        uint16_t data = 0;
        ret = Read(hw, kM88CableLengthReg, &data);
        if (ret == 0) {
            ret = LengthFromM88Code(hw, static_cast<uint16_t>((data & kM88CableCodeMask) >> kM88CableCodeShift));
        }
        const int32_t restore = Write(hw, kM88PageSelect, saved_page);
        return ret != 0 ? ret : restore;
    }
    case kPhyIdGpy:
        // This PHY does not measure the cable.
        return 0;
    default:
        return FUMO_ERR_PHY;
    }
}

int32_t fumo_get_cable_length_kyt_2(fumo_hw *hw)
{
    uint16_t sum = 0;
    uint16_t max_value = 0;
    uint16_t min_value = UINT16_MAX;
    for (uint32_t channel : kKytAgcChannels) {
        uint16_t data = 0;
        int32_t ret = Read(hw, channel, &data);
        if (ret != 0) {
            return ret;
        }
        const uint16_t index = static_cast<uint16_t>(data >> kKytAgcShift);
        if (index == 0 || index >= kKyt2CableEntries) {
            return FUMO_ERR_PHY;
        }
        const uint16_t length = kKyt2CableTable[index];
        sum = static_cast<uint16_t>(sum + length);
        if (length > max_value) {
            max_value = length;
        }
        if (length < min_value) {
            min_value = length;
        }
    }
    // The outliers are dropped and the two middle channels averaged.
    const uint16_t agc = static_cast<uint16_t>((sum - max_value - min_value) / 2);
    const uint16_t min = agc > kKytAgcRange ? static_cast<uint16_t>(agc - kKytAgcRange) : 0;
    SetLengthRange(hw, min, static_cast<uint16_t>(agc + kKytAgcRange));
    return 0;
}

int32_t fumo_get_cable_length_Q63(fumo_hw *hw)
{
    uint16_t data = 0;
    int32_t ret = Read(hw, kQ63CableLength, &data);
    if (ret != 0) {
        return ret;
    }
    const uint16_t length = static_cast<uint16_t>((data & kQ63CableMask) >> kQ63CableShift);
    if (length == kQ63CableUnknown) {
        return FUMO_ERR_PHY;
    }
    hw->phy.cable_length = length;
    return 0;
}

int32_t fumo_get_phy_info_m88(fumo_hw *hw)
{
    fumo_phy_part &phy = hw->phy;
    if (phy.media_type != FUMO_MEDIA_TYPE_COPPER) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Phy info is only valid for copper media\n", __func__);
        return FUMO_ERR_CONFIG;
    }
    int32_t ret = RequireLink(hw, __func__);
    if (ret != 0) {
        return ret;
    }
    uint16_t data = 0;
    ret = Read(hw, kM88SpecControl, &data);
    if (ret != 0) {
        return ret;
    }
    phy.polarity_correction = (data & kM88PolarityReversalDisable) != 0 ? 1 : 0;
    ret = fumo_check_polarity_m88(hw);
    if (ret != 0) {
        return ret;
    }
    ret = Read(hw, kM88SpecStatus, &data);
    if (ret != 0) {
        return ret;
    }
    phy.is_mdix = (data & kM88StatusMdix) != 0 ? 1 : 0;
    return FinishSpeedDependentInfo(hw, (data & kM88StatusSpeedMask) == kM88StatusSpeed1000);
}

int32_t fumo_get_phy_info_kyt(fumo_hw *hw)
{
    fumo_phy_part &phy = hw->phy;
    int32_t ret = RequireLink(hw, __func__);
    if (ret != 0) {
        return ret;
    }
    phy.polarity_correction = 1;
    ret = fumo_check_polarity_kyt(hw);
    if (ret != 0) {
        return ret;
    }
    uint16_t data = 0;
    ret = Read(hw, kKytPortStatus, &data);
    if (ret != 0) {
        return ret;
    }
    phy.is_mdix = (data & kKytMdix) != 0 ? 1 : 0;
    return FinishSpeedDependentInfo(hw, (data & kKytStatusSpeedMask) == kKytStatusSpeed1000);
}

int32_t fumo_get_phy_info_zav(fumo_hw *hw)
{
    fumo_phy_part &phy = hw->phy;
    int32_t ret = RequireLink(hw, __func__);
    if (ret != 0) {
        return ret;
    }
    uint16_t data = 0;
    ret = Read(hw, kZavStatus, &data);
    if (ret != 0) {
        return ret;
    }
    phy.polarity_correction = (data & kZavPolarityCorrectionOff) == 0 ? 1 : 0;
    if (phy.polarity_correction != 0) {
        ret = fumo_check_polarity_zav(hw);
        if (ret != 0) {
            return ret;
        }
    } else {
        phy.cable_polarity = (data & kZavPolarityReversed) != 0 ? 1 : 0;
    }
    ret = Read(hw, kZavPortControl, &data);
    if (ret != 0) {
        return ret;
    }
    phy.is_mdix = (data & kZavMdix) != 0 ? 1 : 0;
    SetUndefinedLengthAndReceivers(hw);
    return 0;
}

int32_t fumo_get_phy_info_Q63(fumo_hw *hw)
{
    fumo_phy_part &phy = hw->phy;
    int32_t ret = RequireLink(hw, __func__);
    if (ret != 0) {
        return ret;
    }
    phy.polarity_correction = 1;
    ret = fumo_check_polarity_Q63(hw);
    if (ret != 0) {
        return ret;
    }
    uint16_t data = 0;
    ret = Read(hw, kQ63Status, &data);
    if (ret != 0) {
        return ret;
    }
    phy.is_mdix = (data & kQ63Mdix) != 0 ? 1 : 0;
    return FinishSpeedDependentInfo(hw, (data & kQ63SpeedMask) == kQ63Speed1000);
}
