// The J63 MAC and PHY operations over the firmware's link commands: PHY
// identification, supported and advertised speeds, link status and check,
// media type, physical layers, module identification, PHY set-up and the
// small PHY services (firmware version, temperature, power, EEE).
#include <new>

#include "kepadminq.h"
#include "kepdebugcategories.h"
#include "tesk_common.h"
#include "tesk_j63_aci.h"
#include "tesk_j63_link.h"
#include "tesk_j63_phy_ctrl.h"

namespace {

// The one is 64 bits wide because bit numbers run up to 63; an int shifted that far would
// overflow.
constexpr uint64_t Bit(uint32_t n) { return uint64_t{1} << n; }
constexpr uint64_t Bits(uint32_t first, uint32_t last)
{
    // Both ends are included: Bits(2, 6) is 0x7F & ~0x3 = 0x7C. A last of 63 is handled apart
    // because Bit(64) would be an undefined shift.
    return ((last >= 63 ? ~uint64_t{0} : (Bit(last + 1) - 1)) & ~(Bit(first) - 1));
}

// Speeds by PHY types: the low and high masks that stand for each speed.
struct SpeedTypes {
    // One speed bit with the PHY-type bits that stand for it in the low and high words; a match in
    // either word is enough.
    uint32_t speed;
    uint64_t low;
    uint64_t high;
};
// No PHY-type bit appears in two rows. The table is read both ways: from types to speeds in
// tesk_identify_phy_J63 and from speeds to types in tesk_setup_phy_link_J63. The row order matters
// to the former, which sets an advertised default at the 2.5 Gb/s row before it reaches 5 Gb/s.
const SpeedTypes kSpeedTypes[] = {
    {TESK_LINK_SPEED_10_FULL, 0, Bits(1, 2)},
    {TESK_LINK_SPEED_100_FULL, Bits(0, 1), Bit(57)},
    {TESK_LINK_SPEED_1GB_FULL, Bits(2, 6), Bit(58)},
    {TESK_LINK_SPEED_2_5GB_FULL, Bits(7, 9), Bit(56) | Bit(59)},
    {TESK_LINK_SPEED_5GB_FULL, Bits(10, 11), Bit(60)},
    {TESK_LINK_SPEED_10GB_FULL, Bits(12, 18), Bit(61)},
};

// The family's physical-layer bits by low PHY-type bit.
struct LayerBit {
    // A bit number, not a mask; it is passed through Bit() where it is used.
    uint32_t type_bit;
    uint64_t layer;
};
const LayerBit kLayerBits[] = {
    {12, 0x1}, {2, 0x2}, {0, 0x4}, {15, 0x10}, {14, 0x40}, {5, 0x200},
    {16, 0x800}, {3, 0x4000}, {9, 0x10000}, {7, 0x20000}, {10, 0x40000},
};
// This layer depends on the high word, which the rows above cannot express, so it is tested on its
// own.
constexpr uint32_t kHighLayerTypeBit = 1;
constexpr uint64_t kHighLayer = 0x8000;

// Firmware speed codes and the family's speed bits.
struct SpeedCode {
    uint16_t code;
    uint32_t speed;
};
// Codes are compared for equality, so a value with two code bits set matches no row and counts as
// unknown.
const SpeedCode kSpeedCodes[] = {
    {TESK_ACI_LINK_SPEED_10MB, TESK_LINK_SPEED_10_FULL},     {TESK_ACI_LINK_SPEED_100MB, TESK_LINK_SPEED_100_FULL},
    {TESK_ACI_LINK_SPEED_1000MB, TESK_LINK_SPEED_1GB_FULL},  {TESK_ACI_LINK_SPEED_2500MB, TESK_LINK_SPEED_2_5GB_FULL},
    {TESK_ACI_LINK_SPEED_5GB, TESK_LINK_SPEED_5GB_FULL},     {TESK_ACI_LINK_SPEED_10GB, TESK_LINK_SPEED_10GB_FULL},
};

// Media types of the shared code.
constexpr uint32_t kMediaUnknown = 0;
constexpr uint32_t kMediaFiber = 1;
constexpr uint32_t kMediaCopper = 4;
constexpr uint32_t kMediaBackplane = 5;
constexpr uint32_t kMediaDirectAttach = 8;
constexpr uint32_t kMediaAui = 9;
// The type masks below do not overlap, so the order in which tesk_get_media_type_J63 tests them
// does not change its answer.
constexpr uint64_t kCopperTypes = Bit(0) | Bit(2) | Bit(7) | Bit(10) | Bit(12) | Bit(19);
constexpr uint64_t kFiberTypes = Bit(3) | Bit(4) | Bit(14) | Bit(15) | Bit(17) | Bit(23) | Bit(24) | Bit(28);
constexpr uint64_t kBackplaneTypes =
    Bit(5) | Bit(8) | Bit(9) | Bit(11) | Bit(16) | Bit(18) | Bit(25) | Bit(26) | Bit(27);
constexpr uint64_t kDirectAttachTypes = Bit(13) | Bit(20) | Bit(21) | Bit(22);
constexpr uint64_t kSgmiiType = Bit(6);
constexpr uint64_t kAuiC2cType = Bit(29);
// The topology question of the AUI chip-to-chip type: byte 18 of 0x06E0.
constexpr uint8_t kTopoNodeTypeCtxPhy = 0x26;

// EEE bits by PHY type.
struct EeeBit {
    uint64_t low;
    uint64_t high;
    uint16_t eee;
};
// The word a row does not use is 0 and never matches. Types 25 to 27 share one EEE bit.
const EeeBit kEeeBits[] = {
    {Bit(0), 0, 0x1}, {Bit(2), 0, 0x2}, {Bit(12), 0, 0x4}, {Bit(5), 0, 0x8},
    {Bit(16), 0, 0x10}, {Bits(25, 27), 0, 0x20}, {0, Bit(1), 0x800},
};

constexpr uint32_t kLinkPollMs = 100;
constexpr uint8_t kPhyResetCommand = 0x22;
constexpr uint8_t kLowPowerLinkBit = 0x01;

// The loop climbs and keeps the last hit, so 0x28 gives 0x20 and an empty mask gives 0. The media
// check also compares the result with its input to learn whether exactly one bit is set.
uint64_t HighestBit(uint64_t mask)
{
    uint64_t bit = 0;
    for (uint32_t n = 0; n < 64; n++) {
        if ((mask & Bit(n)) != 0) {
            bit = Bit(n);
        }
    }
    return bit;
}

// Reads the active configuration and turns it into a request.
int32_t ActiveConfiguration(tesk_hw *hw, tesk_aci_get_phy_caps_data *caps, tesk_aci_set_phy_cfg_data *cfg)
{
    // The setters below start from this copy, so settings they do not change go back as the
    // firmware reported them. cfg is filled only on success.
    const int32_t status = tesk_aci_get_phy_caps(hw, false, TESK_ACI_REPORT_ACTIVE_CFG, caps);
    if (status == TESK_SUCCESS) {
        tesk_copy_phy_caps_to_cfg(caps, cfg);
    }
    return status;
}

} // namespace

uint32_t tesk_j63_speed_of(uint16_t link_speed)
{
    for (const SpeedCode &row : kSpeedCodes) {
        if (row.code == link_speed) {
            return row.speed;
        }
    }
    return TESK_LINK_SPEED_UNKNOWN;
}

// Refreshes the link information that the functions here read from hw->j63_phy.link_info, and with
// media present also asks for its capabilities. That answer is discarded; only its status counts,
// so a failed capabilities command fails the refresh.
int32_t tesk_update_link_info(tesk_hw *hw)
{
    TESK_DEBUG_ENTER();
    if (hw == nullptr) {
        return TESK_ERR_PARAM;
    }
    int32_t status = tesk_aci_get_link_info(hw, true, nullptr);
    if (status != TESK_SUCCESS) {
        return status;
    }
    if ((hw->j63_phy.link_info.link_info & TESK_ACI_MEDIA_AVAILABLE) != 0) {
        tesk_aci_get_phy_caps_data *caps = new (std::nothrow) tesk_aci_get_phy_caps_data();
        if (caps == nullptr) {
            return TESK_ERR_NO_MEMORY;
        }
        status = tesk_aci_get_phy_caps(hw, false, TESK_ACI_REPORT_TOPO_CAP_MEDIA, caps);
        delete caps;
    }
    return status;
}

int32_t tesk_get_link_status(tesk_hw *hw, bool *link_up)
{
    TESK_DEBUG_ENTER();
    if (hw == nullptr || link_up == nullptr) {
        return TESK_ERR_PARAM;
    }
    // The firmware is asked only while this flag is set; otherwise the answer comes from the
    // stored link information. A caller that needs the present state sets the flag first, as
    // tesk_check_link_J63 does.
    if (hw->j63_phy.get_link_info) {
        const int32_t status = tesk_update_link_info(hw);
        if (status != TESK_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: get link status error, status = %d\n", __func__, status);
            return status;
        }
    }
    *link_up = (hw->j63_phy.link_info.link_info & TESK_ACI_LINK_UP) != 0;
    return TESK_SUCCESS;
}

int32_t tesk_configure_lse(tesk_hw *hw, bool activate, uint16_t mask)
{
    TESK_DEBUG_ENTER();
    // The mask is set before the events are switched, and a failure here leaves the switch as it
    // was.
    int32_t status = tesk_aci_set_event_mask(hw, static_cast<uint8_t>(hw->bus.func), mask);
    if (status != TESK_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Failed to set link status event mask", __func__);
        return status;
    }
    status = tesk_aci_get_link_info(hw, activate, nullptr);
    if (status != TESK_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Failed to enable/disable link status events", __func__);
    }
    return status;
}

int32_t tesk_identify_phy_J63(tesk_hw *hw)
{
    TESK_DEBUG_ENTER();
    if (hw->mac.fpga_platform) {
        return TESK_SUCCESS;
    }
    // The type is set before the first command, so it stays set even when the firmware does not
    // answer.
    hw->phy.type = TESK_PHY_TYPE_FW;
    tesk_aci_get_phy_caps_data caps = {};
    int32_t status = tesk_aci_get_phy_caps(hw, false, TESK_ACI_REPORT_TOPO_CAP_MEDIA, &caps);
    if (status != TESK_SUCCESS) {
        return status;
    }
    // With bit 0 clear, the capabilities are asked for again without regard to the media, and the
    // second answer replaces the first. Speeds and PHY id below then come from that answer.
    if ((caps.module_compliance_enforcement & 0x1u) == 0) {
        status = tesk_aci_get_phy_caps(hw, false, TESK_ACI_REPORT_TOPO_CAP_NO_MEDIA, &caps);
        if (status != TESK_SUCCESS) {
            return status;
        }
    }
    uint32_t supported = 0;
    for (const SpeedTypes &row : kSpeedTypes) {
        // 2.5 and 5 Gb/s are added after the advertised default is set.
        if (row.speed == TESK_LINK_SPEED_2_5GB_FULL || row.speed == TESK_LINK_SPEED_5GB_FULL) {
            continue;
        }
        if ((caps.phy_type_low & row.low) != 0 || (caps.phy_type_high & row.high) != 0) {
            supported |= row.speed;
        }
    }
    // Taken before the advertised speeds can change, since the 2.5 Gb/s row below still needs to
    // know that none had been set.
    const bool default_all = hw->device_id == TESK_DEV_ID_J63_2_5G && hw->phy.autoneg_advertised == 0;
    // A choice made earlier is kept. On other devices the default leaves out 2.5 and 5 Gb/s: a PHY
    // with 1, 2.5 and 10 Gb/s supports all three but advertises 1 and 10.
    if (hw->phy.autoneg_advertised == 0 && !default_all) {
        hw->phy.autoneg_advertised = supported;
    }
    for (const SpeedTypes &row : kSpeedTypes) {
        if (row.speed != TESK_LINK_SPEED_2_5GB_FULL && row.speed != TESK_LINK_SPEED_5GB_FULL) {
            continue;
        }
        if ((caps.phy_type_low & row.low) != 0 || (caps.phy_type_high & row.high) != 0) {
            supported |= row.speed;
        }
        // The default is taken at the 2.5 Gb/s row, before the 5 Gb/s row is added. On this device
        // 5 Gb/s is therefore supported but not advertised by default.
        if (row.speed == TESK_LINK_SPEED_2_5GB_FULL && default_all) {
            hw->phy.autoneg_advertised = supported;
        }
    }
    hw->phy.speeds_supported = supported;
    hw->phy.id = caps.phy_id;
    return TESK_SUCCESS;
}

// Answers from speeds_supported without asking the firmware, so tesk_identify_phy_J63 has to have
// run for the speeds to be meaningful.
int32_t tesk_get_link_capabilities_J63(tesk_hw *hw, uint32_t *speed, bool *autoneg)
{
    TESK_DEBUG_ENTER();
    if (speed == nullptr || autoneg == nullptr) {
        return TESK_ERR_PARAM;
    }
    if (hw->mac.fpga_platform) {
        *speed = TESK_LINK_SPEED_1GB_FULL;
        *autoneg = false;
        return TESK_SUCCESS;
    }
    *speed = hw->phy.speeds_supported;
    *autoneg = true;
    return TESK_SUCCESS;
}

// The layers of the matching types are combined, so several bits can be set. 0 stands for no known
// layer and for a failed command alike.
uint64_t tesk_get_supported_physical_layer_J63(tesk_hw *hw)
{
    TESK_DEBUG_ENTER();
    if (hw->mac.fpga_platform) {
        return 0;
    }
    tesk_aci_get_phy_caps_data caps = {};
    if (tesk_aci_get_phy_caps(hw, false, TESK_ACI_REPORT_TOPO_CAP_MEDIA, &caps) != TESK_SUCCESS) {
        return 0;
    }
    uint64_t layer = 0;
    for (const LayerBit &row : kLayerBits) {
        if ((caps.phy_type_low & Bit(row.type_bit)) != 0) {
            layer |= row.layer;
        }
    }
    if ((caps.phy_type_high & Bit(kHighLayerTypeBit)) != 0) {
        layer |= kHighLayer;
    }
    return layer;
}

// The caller's value is written only after a successful command; on the FPGA platform the function
// succeeds and leaves it alone.
int32_t tesk_get_phy_firmware_version_J63(tesk_hw *hw, uint16_t *firmware_version)
{
    TESK_DEBUG_ENTER();
    if (firmware_version == nullptr) {
        return TESK_ERR_PARAM;
    }
    if (hw->mac.fpga_platform) {
        return TESK_SUCCESS;
    }
    tesk_aci_get_phy_caps_data caps = {};
    const int32_t status = tesk_aci_get_phy_caps(hw, false, TESK_ACI_REPORT_ACTIVE_CFG, &caps);
    if (status == TESK_SUCCESS) {
        *firmware_version = caps.phy_fw_ver;
    }
    return status;
}

int32_t tesk_setup_eee_J63(tesk_hw *hw, bool enable)
{
    TESK_DEBUG_ENTER();
    tesk_aci_get_phy_caps_data caps = {};
    tesk_aci_set_phy_cfg_data cfg = {};
    const int32_t status = ActiveConfiguration(hw, &caps, &cfg);
    if (status != TESK_SUCCESS) {
        return status;
    }
    cfg.caps = static_cast<uint8_t>(cfg.caps | TESK_ACI_PHY_CFG_WRITE_BITS);
    // The EEE bits are rebuilt from zero, so disabling sends 0 and enabling does not inherit old
    // bits. PHY types 2 and 12 together give 0x2 | 0x4 = 0x6.
    cfg.eee_cap = 0;
    if (enable) {
        for (const EeeBit &row : kEeeBits) {
            if ((caps.phy_type_low & row.low) != 0 || (caps.phy_type_high & row.high) != 0) {
                cfg.eee_cap = static_cast<uint16_t>(cfg.eee_cap | row.eee);
            }
        }
    }
    return tesk_aci_set_phy_cfg(hw, &cfg);
}

int32_t tesk_switch_phy_power_J63(tesk_hw *hw, bool on)
{
    TESK_DEBUG_ENTER();
    tesk_aci_get_phy_caps_data caps = {};
    tesk_aci_set_phy_cfg_data cfg = {};
    const int32_t status = ActiveConfiguration(hw, &caps, &cfg);
    if (status != TESK_SUCCESS) {
        return status;
    }
    const uint8_t caps_new = on ? static_cast<uint8_t>(cfg.caps & ~TESK_ACI_PHY_ENA_LOW_POWER)
                                : static_cast<uint8_t>(cfg.caps | TESK_ACI_PHY_ENA_LOW_POWER);
    // Compared before the write bits are added, so a PHY already in the wanted power state gets no
    // command.
    if (caps_new == cfg.caps) {
        return TESK_SUCCESS;
    }
    cfg.caps = static_cast<uint8_t>(caps_new | TESK_ACI_PHY_CFG_WRITE_BITS);
    return tesk_aci_set_phy_cfg(hw, &cfg);
}

int32_t tesk_enable_low_power_link_J63(tesk_hw *hw)
{
    TESK_DEBUG_ENTER();
    tesk_aci_get_phy_caps_data caps = {};
    tesk_aci_set_phy_cfg_data cfg = {};
    const int32_t status = ActiveConfiguration(hw, &caps, &cfg);
    if (status != TESK_SUCCESS) {
        return status;
    }
    // The bit is added to the active autonegotiation settings, and the request is sent even when
    // it was set already.
    cfg.low_power_ctrl_an = static_cast<uint8_t>(cfg.low_power_ctrl_an | kLowPowerLinkBit);
    return tesk_aci_set_phy_cfg(hw, &cfg);
}

// Takes the PHY types of the advertised speeds, limits them to what the topology offers, and sends
// the result only if it differs from the active configuration.
int32_t tesk_setup_phy_link_J63(tesk_hw *hw)
{
    TESK_DEBUG_ENTER();
    if (hw->mac.fpga_platform) {
        return TESK_SUCCESS;
    }
    int32_t status = tesk_aci_get_link_info(hw, false, nullptr);
    if (status != TESK_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Could not get link info - error: %d\n", __func__, status);
        return status;
    }
    // Without media there is nothing to intersect with, so the default configuration supplies the
    // PHY types instead.
    const uint8_t mode = (hw->j63_phy.link_info.link_info & TESK_ACI_MEDIA_AVAILABLE) != 0
                             ? TESK_ACI_REPORT_TOPO_CAP_MEDIA
                             : TESK_ACI_REPORT_DFLT_CFG;
    // topo limits what may be requested, active is what the result is compared with, and cfg
    // starts as a copy of active.
    tesk_aci_get_phy_caps_data topo = {};
    tesk_aci_get_phy_caps_data active = {};
    tesk_aci_set_phy_cfg_data cfg = {};
    status = tesk_aci_get_phy_caps(hw, false, mode, &topo);
    if (status == TESK_SUCCESS) {
        status = ActiveConfiguration(hw, &active, &cfg);
    }
    if (status != TESK_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Cannot get PHY capabilities - error: %d\n", __func__, status);
        return status;
    }
    uint64_t low = 0;
    uint64_t high = 0;
    for (const SpeedTypes &row : kSpeedTypes) {
        if ((hw->phy.autoneg_advertised & row.speed) != 0) {
            low |= row.low;
            high |= row.high;
        }
    }
    // Advertising 1 and 10 Gb/s gives the low mask 0x7C | 0x7F000 = 0x7F07C. A topology offering
    // 0x1084 is cut to 0x1004, which drops type 7 of 2.5 Gb/s.
    cfg.phy_type_low = topo.phy_type_low & low;
    cfg.phy_type_high = topo.phy_type_high & high;
    // An unchanged configuration is not sent again. The write bits are added only after this test,
    // since they could make an equal configuration look different.
    if (cfg.phy_type_low == active.phy_type_low && cfg.phy_type_high == active.phy_type_high &&
        cfg.caps == active.caps) {
        return TESK_SUCCESS;
    }
    cfg.caps = static_cast<uint8_t>(cfg.caps | TESK_ACI_PHY_CFG_WRITE_BITS);
    status = tesk_aci_set_phy_cfg(hw, &cfg);
    if (status != TESK_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Cannot set PHY configuration - error: %d\n", __func__, status);
    }
    return status;
}

int32_t tesk_link_setup_J63(tesk_hw *hw, uint32_t speed, bool autoneg_wait_to_complete)
{
    TESK_DEBUG_ENTER();
    if (hw->mac.fpga_platform) {
        return TESK_SUCCESS;
    }
    const int32_t status = tesk_setup_phy_link_speed(hw, speed, autoneg_wait_to_complete);
    // Only this status leads to the fallback; success and real errors of the PHY's own speed
    // set-up go straight back to the caller.
    if (status != TESK_NOT_IMPLEMENTED) {
        return status;
    }
    // Without a speed set-up of the PHY's own: record the speeds to
    // advertise and set the PHY link up with them. No speed at all means
    // every supported one: a configuration without PHY types would take the
    // link down.
    hw->phy.autoneg_advertised = speed != 0 ? speed : hw->phy.speeds_supported;
    // The advertised speeds must be stored first, because tesk_setup_phy_link_J63 takes its PHY
    // types from them.
    return tesk_setup_phy_link(hw);
}

int32_t tesk_check_link_J63(tesk_hw *hw, uint32_t *speed, bool *link_up, bool link_up_wait_to_complete)
{
    TESK_DEBUG_ENTER();
    if (speed == nullptr || link_up == nullptr) {
        return TESK_ERR_PARAM;
    }
    // Without the flag tesk_get_link_status would answer from the stored link information.
    hw->j63_phy.get_link_info = true;
    int32_t status = tesk_get_link_status(hw, link_up);
    if (status != TESK_SUCCESS) {
        return status;
    }
    if (link_up_wait_to_complete && !*link_up) {
        // The wait lasts at most max_link_up_polls times 100 ms plus the commands: 50 polls give
        // about 5 seconds. It ends early when the link comes up or a query fails, and 0 polls
        // means no wait.
        for (uint32_t poll = 0; poll < hw->mac.max_link_up_polls && !*link_up; poll++) {
            KepDelayMilliseconds(kLinkPollMs);
            // Set again before each query, so that a round does not depend on how the last one
            // left the flag.
            hw->j63_phy.get_link_info = true;
            status = tesk_get_link_status(hw, link_up);
            if (status != TESK_SUCCESS) {
                return status;
            }
        }
        // A link that stays down is not an error: the caller gets success, link_up false and an
        // unknown speed.
        if (!*link_up) {
            *speed = TESK_LINK_SPEED_UNKNOWN;
            return TESK_SUCCESS;
        }
    }
    *speed = *link_up ? tesk_j63_speed_of(hw->j63_phy.link_info.link_speed) : TESK_LINK_SPEED_UNKNOWN;
    return TESK_SUCCESS;
}

int32_t tesk_identify_module_J63(tesk_hw *hw)
{
    TESK_DEBUG_ENTER();
    if (hw->mac.fpga_platform) {
        return TESK_SUCCESS;
    }
    const int32_t status = tesk_update_link_info(hw);
    if (status != TESK_SUCCESS) {
        return status;
    }
    // The missing module is recorded in sfp_type as well as returned, so later readers of the
    // record see it too.
    if ((hw->j63_phy.link_info.link_info & TESK_ACI_MEDIA_AVAILABLE) == 0) {
        hw->phy.sfp_type = TESK_SFP_TYPE_NO_MEDIA;
        return TESK_ERR_NO_MEDIA;
    }
    const uint8_t type = hw->j63_phy.link_info.module_type[1];
    // The tests run in order and the first match wins: 0x11 gives type 0, because the low bits are
    // looked at before 0x10.
    if ((type & 0x03u) != 0) {
        hw->phy.sfp_type = 0;
    } else if ((type & 0x10u) != 0) {
        hw->phy.sfp_type = 1;
    } else if ((type & 0x60u) != 0) {
        hw->phy.sfp_type = 2;
    } else if ((type & 0x80u) != 0) {
        hw->phy.sfp_type = 15;
    }
    return TESK_SUCCESS;
}

// Derives the media type from a single PHY type: the link information's own when the link is up,
// or the highest one the capabilities offer when media is present but the link is down. The two
// error returns leave hw->phy.media_type unchanged.
uint32_t tesk_get_media_type_J63(tesk_hw *hw)
{
    TESK_DEBUG_ENTER();
    if (tesk_update_link_info(hw) != TESK_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Couldn't get link info.\n", __func__);
        return kMediaUnknown;
    }
    // A reference, so the PHY types chosen below are also stored in the shared link information,
    // not just used here.
    tesk_link_status &li = hw->j63_phy.link_info;
    if ((li.link_info & TESK_ACI_MEDIA_AVAILABLE) != 0 && (li.link_info & TESK_ACI_LINK_UP) == 0) {
        tesk_aci_get_phy_caps_data caps = {};
        if (tesk_aci_get_phy_caps(hw, false, TESK_ACI_REPORT_TOPO_CAP_MEDIA, &caps) != TESK_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Couldn't get media type from PHY capabilities\n", __func__);
            return kMediaUnknown;
        }
        // The high word takes precedence and the other word is cleared, so one bit at most remains
        // for the tests below.
        if (caps.phy_type_high != 0) {
            li.phy_type_high = HighestBit(caps.phy_type_high);
            li.phy_type_low = 0;
        } else {
            li.phy_type_low = HighestBit(caps.phy_type_low);
            li.phy_type_high = 0;
        }
    }
    uint32_t media = kMediaUnknown;
    const uint64_t low = li.phy_type_low;
    // An empty low word leaves only the high word to decide, and its bit 1 is the single type
    // recognised there. Bits in both words are ambiguous and give unknown.
    if (low == 0) {
        media = li.phy_type_high == Bit(1) ? kMediaCopper : kMediaUnknown;
    } else if (li.phy_type_high != 0) {
        media = kMediaUnknown;
    } else if ((low & kCopperTypes) == low && HighestBit(low) == low) {
        media = kMediaCopper;
    } else if ((low & kFiberTypes) == low && HighestBit(low) == low) {
        media = kMediaFiber;
    } else if ((low & kBackplaneTypes) == low && HighestBit(low) == low) {
        media = kMediaBackplane;
    } else if ((low & kDirectAttachTypes) == low && HighestBit(low) == low) {
        media = kMediaDirectAttach;
    } else if (low == kSgmiiType) {
        // The PHY type alone does not settle the media here, so the module's second type byte
        // decides; it must be exactly 1 or 2.
        const uint8_t type = li.module_type[1];
        media = (type == 1 || type == 2) ? kMediaDirectAttach : kMediaUnknown;
    } else if (low == kAuiC2cType) {
        uint8_t params[16] = {};
        // Asks whether the topology has a PHY node in this context: finding one means backplane. A
        // failed command for another reason reads the same as no node and gives AUI.
        params[2] = kTopoNodeTypeCtxPhy;
        media = tesk_aci_get_link_topo_handle(hw, params, nullptr, nullptr) == TESK_SUCCESS ? kMediaBackplane
                                                                                            : kMediaAui;
    }
    hw->phy.media_type = media;
    return media;
}

// Returns no status; the outcome is left in hw->mac.fc. The three checks depend on one another,
// since the link and autonegotiation bits mean something only after the command succeeded.
void tesk_fc_autoneg_J63(tesk_hw *hw)
{
    TESK_DEBUG_ENTER();
    bool negotiated = false;
    if (tesk_aci_get_link_info(hw, false, nullptr) != TESK_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Failed to get link info\n", __func__);
    } else if ((hw->j63_phy.link_info.link_info & TESK_ACI_LINK_UP) == 0) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: The link is down\n", __func__);
    } else if ((hw->j63_phy.link_info.an_info & TESK_ACI_AN_COMPLETED) == 0) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Auto-Negotiation did not complete\n", __func__);
    } else {
        negotiated = true;
    }
    hw->mac.fc.fc_was_autonegged = negotiated;
    // Without a negotiated result the requested mode becomes the current one; with one,
    // current_mode is not written here.
    if (!negotiated) {
        hw->mac.fc.current_mode = hw->mac.fc.requested_mode;
    }
}

int32_t tesk_check_overtemp_J63(tesk_hw *hw)
{
    TESK_DEBUG_ENTER();
    if (hw == nullptr) {
        return TESK_ERR_PARAM;
    }
    // The command is sent directly and its raw answer examined here, so this function does not
    // itself write to hw->j63_phy.link_info.
    KEP_ADMINQ_DESCRIPTOR desc;
    tesk_aci_init_direct_desc(&desc, TESK_ACI_OPC_GET_LINK_INFO);
    KepAdminQSetParameter8(&desc, 2, 0);
    uint8_t buffer[TESK_ACI_LINK_INFO_SIZE] = {};
    const int32_t status = tesk_aci_send_cmd(hw, &desc, buffer, sizeof buffer);
    if (status == TESK_SUCCESS && (buffer[4] & TESK_ACI_LINK_TEMP_ALARM) != 0) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: PHY Temperature Alarm detected\n", __func__);
        return TESK_ERR_OVERTEMP;
    }
    // Reached without an alarm or after a failed command, so a command error is returned as itself
    // and not as over-temperature.
    return status;
}

int32_t tesk_reset_phy_J63(tesk_hw *hw)
{
    TESK_DEBUG_ENTER();
    if (hw->mac.fpga_platform) {
        return TESK_SUCCESS;
    }
    // The firmware performs the reset, addressed by the PCI function number.
    return tesk_aci_set_phy_control(hw, static_cast<uint8_t>(hw->bus.func), kPhyResetCommand, 0);
}

// The register's offset comes from the record's register table, and only bit 0 of the value
// counts.
bool tesk_get_state_bit_J63(tesk_hw *hw) { return (tesk_read_reg(hw, hw->reg_values->fwsm) & 0x1u) != 0; }

int32_t tesk_init_phy_ops_J63(tesk_hw *hw)
{
    TESK_DEBUG_ENTER();
    tesk_phy_operations &phy = hw->phy.ops;
    // The direct register and I2C byte operations are cleared because the firmware manages this
    // PHY; module data goes through the J63 functions installed below.
    phy.read_reg = nullptr;
    phy.write_reg = nullptr;
    phy.read_reg_mdi = nullptr;
    phy.write_reg_mdi = nullptr;
    phy.read_i2c_byte = nullptr;
    phy.write_i2c_byte = nullptr;
    phy.i2c_bus_clear = nullptr;
    phy.handle_ext_phy_alarms = nullptr;
    phy.read_i2c_byte_unlocked = nullptr;
    phy.write_i2c_byte_unlocked = nullptr;
    phy.identify = tesk_identify_phy_J63;
    phy.identify_module = tesk_identify_module_J63;
    phy.reset = tesk_reset_phy_J63;
    phy.setup_link = tesk_setup_phy_link_J63;
    phy.get_firmware_version = tesk_get_phy_firmware_version_J63;
    phy.check_overtemp = tesk_check_overtemp_J63;
    phy.enter_low_power_link = tesk_enable_low_power_link_J63;
    phy.read_i2c_sff8472 = tesk_read_i2c_sff8472_J63;
    phy.read_i2c_eeprom = tesk_read_i2c_eeprom_J63;
    phy.write_i2c_eeprom = tesk_write_i2c_eeprom_J63;
    // The power switch is offered only for copper. The media type is asked once, here, so a later
    // change of media does not alter the entry until this function runs again.
    phy.set_phy_power = tesk_get_media_type(hw) == kMediaCopper ? tesk_switch_phy_power_J63 : nullptr;
    // Identification comes last, with the table already filled, and its status is the result; a
    // failure leaves the operations installed.
    return phy.identify(hw);
}

// Only stores pointers and sends no command. The PHY table is filled later, when the init
// operation set here is called.
void tesk_init_link_ops_J63(tesk_hw *hw)
{
    tesk_mac_operations &mac = hw->mac.ops;
    mac.get_media_type = tesk_get_media_type_J63;
    mac.get_supported_physical_layer = tesk_get_supported_physical_layer_J63;
    mac.setup_link = tesk_link_setup_J63;
    mac.check_link = tesk_check_link_J63;
    mac.get_link_capabilities = tesk_get_link_capabilities_J63;
    mac.fc_autoneg = tesk_fc_autoneg_J63;
    mac.setup_eee = tesk_setup_eee_J63;
    mac.setup_fc = tesk_setup_fc_J63;
    mac.get_fw_state_bit = tesk_get_state_bit_J63;
    hw->phy.ops.init = tesk_init_phy_ops_J63;
}
