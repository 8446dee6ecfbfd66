// Link capabilities, PHY types, the link-mode name, SFP type and PHY kind of
// the 100-gigabit module.
#include <bit>

#include "kepos_debug.h"
#include "keplink.h"
#include "sivo_common.h"
#include "sivo_i.h"
#include "sivo_link.h"
#include "sivo_phy.h"
#include "sivo_port.h"
#include "sivo_svc_i.h"
#include "sivo_type.h"

namespace {

// A speed bit and the PHY types that stand for it.
struct SpeedGroup {
    uint32_t speed;
    uint64_t low;
    uint64_t high;
};
constexpr SpeedGroup kSpeedGroups[] = {
    {kSivoSpeed100M, 0x3, 0},
    {kSivoSpeed1G, 0x7C, 0},
    {kSivoSpeed2500M, 0x380, 0},
    {kSivoSpeed5G, 0xC00, 0},
    {kSivoSpeed10G, 0x7F000, 0},
    {kSivoSpeed25G, 0x3FF80000, 0},
    {kSivoSpeed40G, 0xFC0000000ull, 0},
    {kSivoSpeed50G, 0x7FFF000000000ull, 0},
    {kSivoSpeed100G, 0xFFF8000000000000ull, 0x1F},
    {kSivoSpeed200G, 0, 0x7FE0},
};
// A speed bit asked for with 100 Mb/s that also selects its PHY types.
constexpr uint32_t kSpeedLowest = 0x4;
// Speeds cleared below 25 Gb/s when 100 or 200 Gb/s is present.
constexpr uint32_t kBelow25GMask = 0xCA8;

constexpr uint16_t kNo100MDevices[] = {0x124E, 0x188D, 0x1893, 0x1899};
constexpr uint16_t kCopperOnlyDevices[] = {0x1594, 0x1595, 0x159C, 0x159D, 0x124E, 0x124F,
                                           0x188D, 0x188E, 0x1893, 0x1894, 0x1899, 0x189A};

// Link-mode codes by PHY type bit (low bits, then high bits).
struct LinkMode {
    uint32_t code;
    const char *text;
    uint64_t low;  // mask of low PHY type bits
    uint64_t high; // mask of high PHY type bits
};
constexpr uint64_t B(unsigned bit) { return 1ull << bit; }
constexpr LinkMode kUnknownMode = {0, "Unknown", 0, 0};
constexpr LinkMode kLinkModes[] = {
    {2, "Copper", B(0) | B(2) | B(3) | B(4) | B(7) | B(12) | B(19), 0},
    {3, "SGMII", B(1) | B(6), 0},
    {13, "KX 1gb", B(5), 0},
    {62, "2500BASE-X", B(8), 0},
    {26, "2500BASE-KX", B(9), 0},
    {64, "Copper 5gb", B(10), 0},
    {63, "KR 5gb", B(11), 0},
    {16, "SFI 10gb Serial No Backplane AN", B(13), 0},
    {35, "SR 10gb", B(14), 0},
    {33, "LR 10gb", B(15), 0},
    {17, "KR 10gb Serial No Backplane AN", B(16), 0},
    {58, "AOC/ACC 10gb", B(17), 0},
    {59, "C2C 10gb", B(18), 0},
    {38, "CR 25gb", B(20) | B(22), 0},
    {39, "SR 25gb", B(23), 0},
    {40, "LR 25gb", B(24), 0},
    {37, "KR 25gb", B(25) | B(27), 0},
    {60, "AOC/ACC 25gb", B(28), 0},
    {61, "C2C 25gb", B(29), 0},
    {32, "CR4 40gb", B(30), 0},
    {36, "SR4 40gb", B(31), 0},
    {34, "LR4 40gb", B(32), 0},
    {28, "KR4 40gb Serial No Backplane AN", B(33), 0},
    {29, "XLAUI", B(34) | B(35), 0},
    {43, "CR2 50gb", B(36), 0},
    {44, "KR2 50gb", B(39), 0},
    {45, "CP 50gb", B(44), 0},
    {46, "SR 50gb", B(45), 0},
    {47, "LR 50gb", B(47), 0},
    {48, "CR4 100gb", B(51), 0},
    {49, "SR4 100gb", B(52), 0},
    {50, "LR4 100gb", B(53), 0},
    {51, "KR4 100gb", B(54), 0},
    {52, "AOC/ACC 100gb", B(55), B(1) | B(3)},
    {53, "100gb Backplane", B(56), B(2) | B(4)},
    {54, "CP2 100gb", B(61), 0},
    {55, "SR2 100gb", B(62), 0},
    {56, "DR 100gb", B(63), 0},
    {57, "KR2 100gb", 0, B(0)},
    {69, "CR4 PAM4 200gb", 0, B(5)},
    {70, "SR4 200gb", 0, B(6)},
    {71, "FR4 200gb", 0, B(7)},
    {72, "LR4 200gb", 0, B(8)},
    {73, "DR4 200gb", 0, B(9)},
    {74, "KR4 PAM4 200gb", 0, B(10)},
    {75, "AUI4 AOC/ACC 200gb", 0, B(11)},
    {76, "AUI4 200gb", 0, B(12)},
    {77, "AUI8 AOC/ACC 200gb", 0, B(13)},
    {78, "AUI8 200gb", 0, B(14)},
};

// PHY node part numbers and the PHY kinds they stand for.
constexpr uint8_t kPartTmsk = 0x32;
constexpr uint8_t kPartTmskAlt = 0x3B;
constexpr uint8_t kPartQeb = 0x31;
constexpr uint8_t kPartDownload = 0x2F;
constexpr uint32_t kPhyKindNone = 0;
constexpr uint32_t kPhyKindQeb = 1;
constexpr uint32_t kPhyKindTmsk = 2;
constexpr uint32_t kPhyKindDownload = 3;

// SFP type codes.
constexpr uint32_t kSfpCopper = 0;
constexpr uint32_t kSfpOptical = 1;
constexpr uint32_t kSfpUnknown = 3;
constexpr uint32_t kMediaCopper = 0;
constexpr uint32_t kMediaFiber = 1;
constexpr uint32_t kMediaDirectAttach = 6;
constexpr uint32_t kMediaBackplane = 7;

template <size_t N>
bool Contains(const uint16_t (&ids)[N], uint16_t id)
{
    for (uint16_t each : ids) {
        if (each == id) {
            return true;
        }
    }
    return false;
}

void LogCaps(const sivo_aqc_get_phy_caps_data &caps)
{
    KepDebugPrint(kSivoModuleLog, "Returned Phy Abilities:\n");
    KepDebugPrint(kSivoModuleLog, "\tphy_type_low: 0x%llx\n", static_cast<unsigned long long>(caps.phy_type_low));
    KepDebugPrint(kSivoModuleLog, "\tphy_type_high: 0x%llx\n", static_cast<unsigned long long>(caps.phy_type_high));
    KepDebugPrint(kSivoModuleLog, "\tcaps: 0x%hhx\n", caps.caps);
    KepDebugPrint(kSivoModuleLog, "\teee_cap: 0x%hx\n", caps.eee_cap);
    KepDebugPrint(kSivoModuleLog, "\teeer_value: 0x%hx\n", caps.eeer_value);
    KepDebugPrint(kSivoModuleLog, "\tlink_fec_options: 0x%hhx\n", caps.link_fec_options);
    KepDebugPrint(kSivoModuleLog, "\tlow_power_ctrl: 0x%hhx\n", caps.low_power_ctrl_an);
    KepDebugPrint(kSivoModuleLog, "\tqualified_module_count: %d\n", 0);
}

} // namespace

bool _KepSivoIsCopperOnlyPhy(KEP_ADAPTER_HANDLE Handle)
{
    sivo_hw *hw = _KepSivoGetHw(Handle);
    return hw != nullptr && Contains(kCopperOnlyDevices, hw->device_id);
}

void _KepSivoMaskMinSupportedSpeeds(KEP_ADAPTER_HANDLE Handle, uint32_t *Capabilities)
{
    KepDebugPrint(kSivoModuleLog, "Entering %s\n", __func__);
    if (Capabilities == nullptr) {
        KepDebugPrint(kSivoModuleLog, "Error: Capabilities parameter is NULL\n");
        return;
    }
    sivo_hw *hw = _KepSivoGetHw(Handle);
    if (hw != nullptr && Contains(kNo100MDevices, hw->device_id)) {
        KepDebugPrint(kSivoModuleLog, "Masking 100Mb link speed\n");
        *Capabilities &= ~kSivoSpeed100M;
    }
    if (_KepSivoIsCopperOnlyPhy(Handle)) {
        KepDebugPrint(kSivoModuleLog, "PHY is copper-only. Skipping speed masking.\n");
        return;
    }
    if ((*Capabilities & (kSivoSpeed100G | kSivoSpeed200G)) != 0) {
        KepDebugPrint(kSivoModuleLog, "Masking speeds lower than 25G\n");
        *Capabilities &= ~kBelow25GMask;
    } else {
        KepDebugPrint(kSivoModuleLog, "Masking speeds lower than 1G\n");
        *Capabilities &= ~kSivoSpeed100M;
    }
}

KEP_STATUS _KepSivoGetLenientMode(KEP_ADAPTER_HANDLE Handle, bool *Lenient)
{
    sivo_hw *hw = _KepSivoGetHw(Handle);
    if (hw == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (Lenient == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    *Lenient = false;
    if (!sivo_fw_supports_lenient_mode(hw)) {
        return KEP_SUCCESS;
    }
    sivo_aqc_get_phy_caps_data caps = {};
    const int32_t shared = _KepSivoQueryPhyCaps(hw->port_info, SIVO_AQC_REPORT_TOPO_CAP_MEDIA, &caps);
    if (shared != SIVO_SUCCESS) {
        KepDebugPrint(kSivoModuleLog, "Error getting lenient mode: %d\n", shared);
        return KEP_STATUS_ADMINQ_COMMAND_FAILED;
    }
    *Lenient = (caps.module_compliance_enforcement & 0x1) == 0;
    return KEP_SUCCESS;
}

KEP_STATUS _KepSivoGetLinkCapabilities(KEP_ADAPTER_HANDLE Handle, void *Capabilities)
{
    sivo_hw *hw = _KepSivoGetHw(Handle);
    if (hw == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    uint32_t *out = static_cast<uint32_t *>(Capabilities);
    if (out == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    if (hw->fpga_device != 0) {
        *out = kSivoFpgaLinkCapabilities;
        return KEP_SUCCESS;
    }
    bool lenient = false;
    KEP_STATUS status = _KepSivoGetLenientMode(Handle, &lenient);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(kSivoModuleLog, "Could not get lenient mode: 0x%X\n", status);
        return KEP_STATUS_ADMINQ_COMMAND_FAILED;
    }
    sivo_aqc_get_phy_caps_data caps = {};
    const uint8_t mode = lenient ? SIVO_AQC_REPORT_TOPO_CAP_NO_MEDIA : SIVO_AQC_REPORT_TOPO_CAP_MEDIA;
    if (_KepSivoQueryPhyCaps(hw->port_info, mode, &caps) != SIVO_SUCCESS) {
        return KEP_STATUS_ADMINQ_COMMAND_FAILED;
    }
    uint32_t speeds = 0;
    for (const SpeedGroup &group : kSpeedGroups) {
        if ((caps.phy_type_low & group.low) != 0 || (caps.phy_type_high & group.high) != 0) {
            speeds |= group.speed;
        }
    }
    _KepSivoMaskMinSupportedSpeeds(Handle, &speeds);
    LogCaps(caps);
    *out = speeds;
    return KEP_SUCCESS;
}

void _KepSivoSpeedsToPhyTypes(KEP_ADAPTER_HANDLE, uint64_t *PhyTypes, uint32_t Speeds)
{
    if (PhyTypes == nullptr) {
        return;
    }
    PhyTypes[0] = 0;
    PhyTypes[1] = 0;
    if ((Speeds & (kSivoSpeed100M | kSpeedLowest)) != 0) {
        PhyTypes[0] = kSpeedGroups[0].low;
    }
    for (const SpeedGroup &group : kSpeedGroups) {
        if (group.speed != kSivoSpeed100M && (Speeds & group.speed) != 0) {
            PhyTypes[0] |= group.low;
            PhyTypes[1] |= group.high;
        }
    }
}

bool _KepSivoPhyTypesIntersect(const uint64_t *First, const uint64_t *Second)
{
    if (First == nullptr || Second == nullptr) {
        return false;
    }
    return (First[0] & Second[0]) != 0 || (First[1] & Second[1]) != 0;
}

uint32_t _KepSivoLinkModeOfPhyType(uint64_t PhyTypeLow, uint64_t PhyTypeHigh, const char **Text)
{
    const LinkMode *found = &kUnknownMode;
    const bool useHigh = PhyTypeLow == 0;
    const uint64_t bits = useHigh ? PhyTypeHigh : PhyTypeLow;
    if (std::popcount(bits) == 1) {
        for (const LinkMode &mode : kLinkModes) {
            if (((useHigh ? mode.high : mode.low) & bits) != 0) {
                found = &mode;
                break;
            }
        }
    }
    if (Text != nullptr) {
        *Text = found->text;
    }
    return found->code;
}

uint32_t _KepSivoGetLinkMode(KEP_ADAPTER_HANDLE Handle)
{
    (void)KepRegisterLinkModeName(static_cast<int32_t>(kUnknownMode.code), kUnknownMode.text);
    KEP_ADAPTER_STRUCTURE *adapter = _KepSivoGetAdapter(Handle);
    sivo_hw *hw = _KepSivoGetHw(Handle);
    if (adapter == nullptr || hw == nullptr || hw->port_info == nullptr) {
        return kUnknownMode.code;
    }
    if (_KepSivoAcquireToolsAq(adapter) != KEP_SUCCESS) {
        return kUnknownMode.code;
    }
    sivo_port_info *pi = hw->port_info;
    sivo_link_status link = {};
    if (sivo_aq_get_link_info(pi, true, &link, nullptr) != SIVO_SUCCESS) {
        KepDebugPrint(kSivoModuleLog, "Couldn't get link info.\n");
    }
    KepDebugPrint(kSivoModuleLog, "Current SC link status: .\n");
    KepDebugPrint(kSivoModuleLog,
                  "\tphy_type_low: 0x%llx\n\tphy_type_high: 0x%llx\n\ttopo_media_conflict: 0x%hhx\n"
                  "\tmax_frame_size: 0x%hx\n\tlink_speed: 0x%hx\n\treq_speeds: 0x%hx \n",
                  static_cast<unsigned long long>(link.phy_type_low),
                  static_cast<unsigned long long>(link.phy_type_high), link.topo_media_conflict,
                  link.max_frame_size, link.link_speed, static_cast<unsigned short>(0));
    KepDebugPrint(kSivoModuleLog,
                  "\tlse_ena: 0x%hhx\n\tlink_info: 0x%hhx\n\tan_info: 0x%hhx\n\text_info: 0x%hhx\n"
                  "\tfec_info: 0x%hhx\n\tpacing: 0x%hhx \n",
                  link.lse_ena, link.link_info, link.an_info, link.ext_info, link.fec_info, link.pacing);
    const char *text = nullptr;
    const uint32_t code = _KepSivoLinkModeOfPhyType(pi->link_status.phy_type_low, pi->link_status.phy_type_high, &text);
    (void)KepRegisterLinkModeName(static_cast<int32_t>(code), text);
    (void)_KepSivoReleaseToolsAq(adapter);
    return code;
}

uint32_t _KepSivoGetSfpType(KEP_ADAPTER_HANDLE Handle)
{
    KepDebugPrint(kSivoModuleLog, "Entering %s\n", __func__);
    switch (_KepSivoGetMediaType(Handle)) {
    case kMediaCopper:
    case kMediaDirectAttach:
        return kSfpCopper;
    case kMediaFiber:
    case kMediaBackplane:
        return kSfpOptical;
    default:
        return kSfpUnknown;
    }
}

uint32_t _KepSivoGetPhyType(KEP_ADAPTER_HANDLE Handle)
{
    sivo_hw *hw = _KepSivoGetHw(Handle);
    if (hw == nullptr) {
        return kPhyKindNone;
    }
    switch (hw->phy_node_part_number) {
    case kPartTmsk:
    case kPartTmskAlt:
        return kPhyKindTmsk;
    case kPartQeb:
        return kPhyKindQeb;
    case kPartDownload:
        return kPhyKindDownload;
    default:
        return kPhyKindNone;
    }
}
