// The firmware's PHY types as the access layer's link modes (with their
// registered names), the link mode set as a new PHY configuration, the
// supported link modes, speeds and physical layers of the port's PHY
// abilities.
#include "dorv_i.h"
#include "dorv_link_ops.h"
#include "dorv_module_aq.h"
#include "kepdebugcategories.h"
#include "keplink.h"
#include "kepmactypes.h"
#include "kepos_debug.h"
#include "kepos_time.h"

namespace {
// A PHY type's link mode; Supported: listed among the supported modes.
struct LinkModeRow {
    uint32_t PhyType;
    uint32_t Code;
    const char *Name;
};
constexpr LinkModeRow kLinkModes[] = {
    {0, 3, "SGMII"},
    {1, 13, "KX 1gb"},
    {2, 12, "KX4 10gb No AN"},
    {3, 17, "KR 10gb Serial No Backplane AN"},
    {4, 28, "KR4 40gb Serial No Backplane AN"},
    {5, 6, "XAUI 10gb No AN"},
    {6, 18, "XFI 10gb Serial No Backplane AN"},
    {7, 16, "SFI 10gb Serial No Backplane AN"},
    {8, 29, "XLAUI"},
    {9, 30, "XLPPI"},
    {10, 32, "CR4 40gb"},
    {24, 32, "CR4 40gb"},
    {11, 31, "CR1 10gb"},
    {22, 31, "CR1 10gb"},
    {23, 31, "CR1 10gb"},
    {12, 58, "AOC/ACC 10gb"},
    {13, 65, "AOC/ACC 40gb"},
    {17, 2, "Copper"},
    {18, 2, "Copper"},
    {19, 2, "Copper"},
    {48, 2, "Copper"},
    {49, 2, "Copper"},
    {20, 35, "SR 10gb"},
    {21, 33, "LR 10gb"},
    {25, 36, "SR4 40gb"},
    {26, 34, "LR4 40gb"},
    {27, 66, "1000BASE-SX"},
    {28, 67, "1000BASE-LX"},
    {29, 68, "1000BASE-T Optical"},
    {30, 27, "KR2 20gb Serial No Backplane AN"},
    {31, 37, "KR 25gb"},
    {32, 38, "CR 25gb"},
    {33, 39, "SR 25gb"},
    {34, 40, "LR 25gb"},
    {35, 41, "AOC 25gb"},
    {36, 42, "ACC 25gb"},
};
constexpr uint32_t kLastPhyType = 49;

// The supported list, in its order: the PHY types (bits of the 40-bit
// mask: the PHY-type word, then the extended byte as bits 32-39) of each
// code. Extended bits 0-3 are PHY types 31-34, extended bits 6-7 types 48-49.
struct SupportedRow {
    uint64_t Bits;
    uint32_t Code;
};
constexpr uint64_t Bit(uint32_t n) { return 1ull << n; }
constexpr uint64_t Ext(uint32_t n) { return 1ull << (32 + n); }
constexpr SupportedRow kSupported[] = {
    {Bit(0), 3},   {Bit(1), 13},  {Bit(2), 12},  {Bit(3), 17},          {Bit(4), 28},
    {Bit(5), 6},   {Bit(6), 18},  {Bit(7), 16},  {Bit(8), 29},          {Bit(9), 30},
    {Bit(10) | Bit(24), 32},      {Bit(11) | Bit(22) | Bit(23), 31},    {Bit(17) | Bit(18) | Bit(19) | Ext(6) | Ext(7), 2},
    {Bit(20), 35}, {Bit(21), 33}, {Bit(25), 36}, {Bit(26), 34},         {Bit(30), 27},
    {Ext(0), 37},  {Ext(1), 38},  {Ext(2), 39},  {Ext(3), 40},
};

// A link mode's PHY configuration.
struct ConfigurationRow {
    uint32_t Code;
    uint32_t PhyTypes;
    uint8_t Extended;
};
constexpr ConfigurationRow kConfigurations[] = {
    {3, 0x1, 0},        {13, 0x2, 0},       {12, 0x4, 0},        {17, 0x8, 0},        {28, 0x10, 0},
    {6, 0x20, 0},       {18, 0x40, 0},      {16, 0x80, 0},       {29, 0x100, 0},      {30, 0x200, 0},
    {32, 0x1000400, 0}, {31, 0xC00800, 0},  {2, 0xE0000, 0xC0},  {35, 0x100000, 0},   {33, 0x200000, 0},
    {36, 0x2000000, 0}, {34, 0x4000000, 0}, {27, 0x40000000, 0}, {37, 0, 0x01},       {38, 0, 0x02},
    {39, 0, 0x04},      {40, 0, 0x08},
};

// PHY-type bits (of the 40-bit mask) and their physical-layer bits.
struct LayerRow {
    uint64_t Bits;
    uint64_t Layer;
};
constexpr LayerRow kLayers[] = {
    {Bit(0), 0x100000},  {Bit(1), 0x200},     {Bit(2), 0x80},      {Bit(3), 0x800},     {Bit(4), 0x4000},
    {Bit(5), 0x1000},    {Bit(6), 0x200000},  {Bit(7), 0x400000},  {Bit(8), 0x800000},  {Bit(9), 0x1000000},
    {Bit(10), 0x8000},   {Bit(11), 0x10000},  {Bit(17), 0x4},      {Bit(18), 0x2},      {Bit(19), 0x1},
    {Bit(20), 0x40},     {Bit(21), 0x10},     {Bit(22), 0x8},      {Bit(23), 0x10000},  {Bit(24), 0x8000},
    {Bit(25), 0x20000},  {Bit(26), 0x40000},  {Bit(30), 0x80000},  {Ext(0), 0x2000000}, {Ext(1), 0x4000000},
    {Ext(2), 0x8000000}, {Ext(3), 0x2000000}, {Ext(6), 0x100000000}, {Ext(7), 0x200000000},
};

uint64_t PhyTypeMask(const struct dorv_phy_capabilities &Abilities)
{
    return static_cast<uint64_t>(Abilities.phy_type) | static_cast<uint64_t>(Abilities.phy_type_ext) << 32;
}

// Link capabilities of a direct-attach port from its PHY-type mask.
struct DirectAttachRow {
    uint64_t Bits;
    uint32_t Speed;
};
constexpr DirectAttachRow kDirectAttach[] = {
    {0xC01800, 0x80},
    {0x3200000000, 0x1000},
    {0x1002400, 0x200},
};

constexpr uint32_t kFpgaSpeeds = 0x28;
constexpr uint32_t kCapabilityWaitMs = 10;
constexpr uint32_t kCapabilityReads = 5;
constexpr uint32_t kFirstRetryMs = 100;
constexpr uint32_t kFirmwareIoError = 5; // the firmware's "I/O error" return code

const char *RegisteredName(uint32_t Code)
{
    for (const LinkModeRow &row : kLinkModes) {
        if (row.Code == Code) {
            return row.Name;
        }
    }
    return "Unknown";
}

uint32_t Register(uint32_t Code) { return static_cast<uint32_t>(KepRegisterLinkModeName(static_cast<int32_t>(Code), RegisteredName(Code))); }

// The PHY abilities with the Tools AQ held (default or current report).
KEP_STATUS ReadAbilities(KEP_ADAPTER_HANDLE Handle, bool Default, struct dorv_phy_capabilities *Abilities)
{
    KEP_STATUS status = _KepDorvAcquireToolsAq(Handle, true);
    if (status != KEP_SUCCESS) {
        return status;
    }
    dorv_status shared = dorv_aq_get_phy_capabilities(_KepDorvHw(Handle), false, Default, Abilities, nullptr);
    (void)_KepDorvReleaseToolsAq(Handle);
    return shared == DORV_SUCCESS ? KEP_SUCCESS : KEP_STATUS_ADMINQ_COMMAND_FAILED;
}

KEP_STATUS SendConfiguration(KEP_ADAPTER_HANDLE Handle, const struct dorv_phy_config &Config)
{
    KEP_STATUS status = _KepDorvAcquireToolsAq(Handle, true);
    if (status != KEP_SUCCESS) {
        return status;
    }
    dorv_status shared = dorv_aq_set_phy_config(_KepDorvHw(Handle), &Config, nullptr);
    (void)_KepDorvReleaseToolsAq(Handle);
    return shared == DORV_SUCCESS ? KEP_SUCCESS : KEP_STATUS_ADMINQ_COMMAND_FAILED;
}
} // namespace

uint32_t _KepDorvGetLinkMode(KEP_ADAPTER_HANDLE Handle)
{
    KepRegisterLinkModeName(0, "Unknown");
    if (_KepDorvAcquireToolsAq(Handle, true) != KEP_SUCCESS) {
        return 0;
    }
    struct dorv_hw *hw = _KepDorvHw(Handle);
    dorv_status shared = dorv_aq_get_link_info(hw, true, nullptr, nullptr);
    (void)_KepDorvReleaseToolsAq(Handle);
    if (shared != DORV_SUCCESS || hw->link_info.phy_type > kLastPhyType) {
        return 0;
    }
    for (const LinkModeRow &row : kLinkModes) {
        if (row.PhyType == hw->link_info.phy_type) {
            return Register(row.Code);
        }
    }
    return 0;
}

KEP_STATUS _KepDorvGetSupportedLinkModes(KEP_ADAPTER_HANDLE Handle, uint32_t *Codes, uint32_t *Count)
{
    if (Codes == nullptr || Count == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    struct dorv_phy_capabilities abilities = {};
    KEP_STATUS status = ReadAbilities(Handle, true, &abilities);
    if (status != KEP_SUCCESS) {
        return status;
    }
    const uint64_t mask = PhyTypeMask(abilities);
    uint32_t count = 0;
    for (const SupportedRow &row : kSupported) {
        if ((mask & row.Bits) != 0) {
            Codes[count++] = Register(row.Code);
        }
    }
    *Count = count;
    return KEP_SUCCESS;
}

KEP_STATUS _KepDorvSetLinkMode(KEP_ADAPTER_HANDLE Handle, uint32_t Code)
{
    if (_KepDorvHw(Handle)->dev_caps.quorin_enabled) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Speed & duplex settings are not available in current mode\n");
        return KEP_STATUS_NOT_SUPPORTED_IN_MODE;
    }
    struct dorv_phy_capabilities abilities = {};
    if (ReadAbilities(Handle, false, &abilities) != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "ERROR: Failed to get PHY capabilities\n");
        return KEP_STATUS_ADMINQ_COMMAND_FAILED;
    }
    struct dorv_phy_config config = {};
    for (const ConfigurationRow &row : kConfigurations) {
        if (row.Code == Code) {
            config.phy_type = row.PhyTypes;
            config.phy_type_ext = row.Extended;
        }
    }
    config.link_speed = abilities.link_speed;
    if (_KepDorvGetMediaType(Handle) == DORV_MEDIA_CODE_DIRECT_ATTACH) {
        config.link_speed = static_cast<uint8_t>(config.link_speed & ~0x04u);
    }
    uint8_t bits = abilities.abilities;
    if (_KepDorvIsNewFirmwareGeneration1(Handle, _KepDorvRunningFirmwareVersion(Handle))) {
        bits = static_cast<uint8_t>(bits & ~DORV_PHY_ABILITY_LOW_POWER);
    }
    config.abilities = static_cast<uint8_t>(bits | DORV_PHY_ABILITY_ATOMIC_LINK);
    config.eee_capability = abilities.eee_capability;
    config.eeer = abilities.eeer_val;
    config.low_power_ctrl = abilities.d3_lpan;
    if (SendConfiguration(Handle, config) != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "ERROR: AQ set link settings failed\n");
        return KEP_STATUS_ADMINQ_COMMAND_FAILED;
    }
    return KEP_SUCCESS;
}

KEP_STATUS _KepDorvGetLinkCapabilities(KEP_ADAPTER_HANDLE Handle, void *Speeds)
{
    if (Speeds == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    auto *speeds = static_cast<uint32_t *>(Speeds);
    struct dorv_hw *hw = _KepDorvHw(Handle);
    if (hw->fpga_platform) {
        *speeds = kFpgaSpeeds;
        return KEP_SUCCESS;
    }
    KepDelayMilliseconds(kCapabilityWaitMs);
    KEP_STATUS status = _KepDorvAcquireToolsAq(Handle, true);
    if (status != KEP_SUCCESS) {
        return status;
    }
    struct dorv_phy_capabilities abilities = {};
    dorv_status shared = DORV_SUCCESS;
    uint32_t waitMs = kFirstRetryMs;
    for (uint32_t read = 1;; read++) {
        shared = dorv_aq_get_phy_capabilities(hw, false, true, &abilities, nullptr);
        // The firmware answers "I/O error" while the module is still read.
        bool busy = shared == DORV_ERR_UNKNOWN_PHY && hw->aq.asq_last_status == kFirmwareIoError;
        if (!busy || read == kCapabilityReads) {
            break;
        }
        KepDelayMilliseconds(waitMs);
        waitMs *= 2;
    }
    if (shared != DORV_SUCCESS) {
        (void)_KepDorvReleaseToolsAq(Handle);
        return KEP_STATUS_ADMINQ_COMMAND_FAILED;
    }
    uint32_t codes = 0;
    if (_KepDorvGetMediaType(Handle) == DORV_MEDIA_CODE_DIRECT_ATTACH) {
        for (const DirectAttachRow &row : kDirectAttach) {
            codes |= (hw->phy_types & row.Bits) != 0 ? row.Speed : 0u;
        }
    } else {
        codes = _KepDorvSpeedCodesOfAbilities(abilities.link_speed);
    }
    *speeds = codes;
    (void)_KepDorvReleaseToolsAq(Handle);
    return KEP_SUCCESS;
}

KEP_STATUS _KepDorvGetSupportedPhysicalLayer(KEP_ADAPTER_HANDLE Handle, uint64_t *Layers)
{
    if (Layers == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    if (_KepDorvAdapter(Handle)->MacType == KEP_MAC_TYPE_40G_GENERATION_1 && _KepDorvHw(Handle)->fpga_platform) {
        return KEP_STATUS_NOT_IMPLEMENTED;
    }
    struct dorv_phy_capabilities abilities = {};
    KEP_STATUS status = ReadAbilities(Handle, true, &abilities);
    if (status != KEP_SUCCESS) {
        return status;
    }
    const uint64_t mask = PhyTypeMask(abilities);
    uint64_t layers = 0;
    for (const LayerRow &row : kLayers) {
        layers |= (mask & row.Bits) != 0 ? row.Layer : 0u;
    }
    *Layers = layers;
    return KEP_SUCCESS;
}
