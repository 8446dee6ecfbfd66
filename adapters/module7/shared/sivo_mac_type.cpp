// The MAC type of a 100-gigabit PCI device, the platform type register, the
// device-class predicates and the firmware-version predicates.
#include <initializer_list>

#include "kepvendorid.h"
#include "sivo_common.h"
#include "sivo_debug.h"
#include "sivo_osdep.h"

namespace {
constexpr uint32_t GL_PLATFORM_TYPE = 0x9DDC4;
constexpr uint32_t GL_PLATFORM_TYPE_M = 0xFF;

constexpr uint8_t kSetsSwitchMode = 0x01;
constexpr uint8_t kSetsBmsmMode = 0x02;
constexpr uint8_t kSetsDefaultDevId = 0x04;
constexpr uint8_t kSetsPlatformType = 0x08;

// One run of device IDs, its MAC type and the mode flags it implies.
struct SivoMacTypeRow {
    uint16_t first;
    uint16_t last;
    uint32_t mac_type;
    uint8_t sets;
};

constexpr SivoMacTypeRow kMacTypeRows[] = {
    {0x0DBD, 0x0DBD, SIVO_MAC_TYPE_5, kSetsSwitchMode},
    {0x12D0, 0x12D3, SIVO_MAC_TYPE_3, kSetsPlatformType},
    {0x12D5, 0x12D5, SIVO_MAC_TYPE_3, kSetsPlatformType},
    {0x12D8, 0x12D8, SIVO_MAC_TYPE_3, kSetsPlatformType},
    {0x12DA, 0x12DA, SIVO_MAC_TYPE_3, kSetsPlatformType},
    {0x12DC, 0x12DE, SIVO_MAC_TYPE_3, kSetsPlatformType},
    {0x1590, 0x1590, SIVO_MAC_TYPE_1, kSetsDefaultDevId},
    {0x1888, 0x1888, SIVO_MAC_TYPE_1, kSetsDefaultDevId},
    {0x1591, 0x1593, SIVO_MAC_TYPE_2, 0},
    {0x1598, 0x159B, SIVO_MAC_TYPE_2, 0},
    {0x124C, 0x124F, SIVO_MAC_TYPE_4, 0},
    {0x151D, 0x151D, SIVO_MAC_TYPE_4, 0},
    {0x188A, 0x188E, SIVO_MAC_TYPE_4, 0},
    {0x1890, 0x1894, SIVO_MAC_TYPE_4, 0},
    {0x1897, 0x189A, SIVO_MAC_TYPE_4, 0},
    {0x188F, 0x188F, SIVO_MAC_TYPE_4, kSetsSwitchMode | kSetsBmsmMode},
    {0x1895, 0x1895, SIVO_MAC_TYPE_4, kSetsSwitchMode | kSetsBmsmMode},
    {0x1896, 0x1896, SIVO_MAC_TYPE_4, kSetsSwitchMode},
    {0x579B, 0x579F, SIVO_MAC_TYPE_6, 0},
};

struct SivoVersion {
    uint8_t major;
    uint8_t minor;
    uint8_t patch;
};

bool sivo_version_above(SivoVersion a, SivoVersion b)
{
    if (a.major != b.major) {
        return a.major > b.major;
    }
    if (a.minor != b.minor) {
        return a.minor > b.minor;
    }
    return a.patch > b.patch;
}

bool sivo_version_at_least(SivoVersion a, SivoVersion b) { return !sivo_version_above(b, a); }

SivoVersion sivo_api_version(const sivo_hw *hw) { return {hw->api_major, hw->api_minor, hw->api_patch}; }
SivoVersion sivo_fw_version(const sivo_hw *hw) { return {hw->fw_major, hw->fw_minor, hw->fw_patch}; }

bool sivo_device_in(const sivo_hw *hw, std::initializer_list<uint16_t> ids)
{
    for (uint16_t id : ids) {
        if (hw->device_id == id) {
            return true;
        }
    }
    return false;
}
} // namespace

uint32_t sivo_get_platform_type(sivo_hw *hw)
{
    static const char *const kNames[] = {"undefined", "silicon", "qubrel", "fpga", "haps", "zebu", "veloce"};
    uint32_t platform = sivo_rd32(hw, GL_PLATFORM_TYPE) & GL_PLATFORM_TYPE_M;
    const char *name = platform < sizeof(kNames) / sizeof(kNames[0]) ? kNames[platform] : "n/a";
    sivo_debug_print(hw, SIVO_DBG_INIT, "Recognized platform type: %s\n", name);
    if (platform == 0) {
        platform = SIVO_PLATFORM_VELOCE;
    }
    return platform;
}

sivo_status sivo_set_mac_type(sivo_hw *hw)
{
    if (hw->vendor_id != KEP_VENDOR_ID) {
        sivo_debug_print(hw, SIVO_DBG_INIT, "mac_type: %d\n", hw->mac_type);
        return SIVO_ERR_DEVICE_NOT_SUPPORTED;
    }
    hw->mac_type = SIVO_MAC_UNKNOWN;
    for (const SivoMacTypeRow &row : kMacTypeRows) {
        if (hw->device_id < row.first || hw->device_id > row.last) {
            continue;
        }
        hw->mac_type = row.mac_type;
        if (row.sets & kSetsSwitchMode) {
            hw->switch_mode = true;
        }
        if (row.sets & kSetsBmsmMode) {
            hw->bmsm_mode = true;
        }
        if (row.sets & kSetsDefaultDevId) {
            hw->default_dev_id = true;
        }
        if (row.sets & kSetsPlatformType) {
            hw->platform_type = hw->driverless ? SIVO_PLATFORM_SILICON : sivo_get_platform_type(hw);
        }
        break;
    }
    sivo_debug_print(hw, SIVO_DBG_INIT, "mac_type: %d\n", hw->mac_type);
    return SIVO_SUCCESS;
}

bool sivo_is_sideband_supported(sivo_hw *hw)
{
    return hw->mac_type == SIVO_MAC_TYPE_4 || hw->mac_type == SIVO_MAC_TYPE_5 || hw->mac_type == SIVO_MAC_TYPE_6;
}

bool sivo_is_mac_type_2(sivo_hw *hw) { return hw->mac_type == SIVO_MAC_TYPE_2; }

bool sivo_is_mac_type_3(sivo_hw *hw) { return hw->mac_type == SIVO_MAC_TYPE_3; }

bool sivo_is_ts_board(sivo_hw *hw)
{
    const uint16_t sub = hw->subsystem_device_id;
    if (hw->device_id == 0x1592) {
        return sub == 15 || sub == 16 || sub == 18;
    }
    if (hw->device_id == 0x1593) {
        return (sub >= 14 && sub <= 17) || sub == 0x2E9 || sub == 0x2EA;
    }
    return false;
}

bool sivo_is_dev_class_a(sivo_hw *hw)
{
    return sivo_device_in(hw, {0x151D, 0x188A, 0x188B, 0x188C, 0x188D, 0x188E, 0x124C, 0x124D, 0x124E, 0x124F});
}

bool sivo_is_dev_class_b(sivo_hw *hw) { return sivo_device_in(hw, {0x579C, 0x579D, 0x579E, 0x579F}); }

bool sivo_is_dev_class_c(sivo_hw *hw) { return sivo_device_in(hw, {0x124F, 0x188E, 0x1894, 0x189A}); }

bool sivo_fw_supports_lenient_mode(sivo_hw *hw) { return sivo_version_above(sivo_api_version(hw), {1, 5, 1}); }

bool sivo_fw_supports_phy_caps_mode_8(sivo_hw *hw) { return sivo_version_above(sivo_api_version(hw), {1, 7, 2}); }

bool sivo_fw_supports_api_1_7_1(sivo_hw *hw)
{
    return (hw->mac_type == SIVO_MAC_TYPE_2 || hw->mac_type == SIVO_MAC_TYPE_4) &&
           sivo_version_above(sivo_api_version(hw), {1, 7, 0});
}

bool sivo_fw_supports_mac_cfg_flag(sivo_hw *hw) { return hw->api_major != 0 && hw->api_minor > 3; }

bool sivo_fw_supports_fw_7_1_2(sivo_hw *hw)
{
    if (hw->mac_type == SIVO_MAC_TYPE_3) {
        return true;
    }
    if (hw->fw_branch == 0) {
        return sivo_version_at_least(sivo_fw_version(hw), {7, 1, 2});
    }
    if (hw->fw_branch == 1) {
        return sivo_version_at_least(sivo_fw_version(hw), {7, 0, 5});
    }
    return false;
}
