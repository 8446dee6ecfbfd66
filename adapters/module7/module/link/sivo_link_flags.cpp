// FEC capabilities and mode, firmware lockdown, the transmit-topology flag,
// the alternate-RAM MAC address, the old-firmware flag and the report-mode-4
// test of the 100-gigabit family.
#include "kepadminq.h"
#include "kepmactypes.h"
#include "kepos_debug.h"
#include "kepregister.h"
#include "sivo_altram_cmd.h"
#include "sivo_caps.h"
#include "sivo_fwsvc.h"
#include "sivo_i.h"
#include "sivo_link_ops.h"
#include "sivo_link.h"
#include "sivo_svc_i.h"

namespace {

// FEC options byte of the PHY capabilities.
constexpr uint8_t kFecOptionsCapable = 0x81;
// Adds the RS code in _KepSivoFecCapabilitiesOf. It is tested apart from kFecOptionsCapable, so
// either bit group can be present without the other.
constexpr uint8_t kFecOptionsRsCapable = 0x40;
constexpr uint8_t kFecOptionsBaseR = 0x0A;
constexpr uint8_t kFecOptionsRs = 0x14;
// The complement of the two request masks: 0x0A | 0x14 = 0x1E, and the inverse of 0x1E is 0xE1. If
// either mask changes, this one has to follow, or _KepSivoSetFecMode would carry an old FEC
// request into the new configuration.
constexpr uint8_t kFecOptionsKept = 0xE1;
// Flags of SetFecMode.
constexpr uint32_t kFecFlagAuto = 0x2;
// The flags have the same values as SIVO_FEC_CODE_AUTO, SIVO_FEC_CODE_BASE_R and SIVO_FEC_CODE_RS
// (2, 4 and 8); SIVO_FEC_CODE_NONE (1) matches no flag.
constexpr uint32_t kFecFlagBaseR = 0x4;
constexpr uint32_t kFecFlagRs = 0x8;

// The newest firmware versions that still use the older layouts.
constexpr uint8_t kOldFirmwareMajor = 1;
// Inclusive bound: 1.16.x counts as old on this MAC type, 1.17.0 does not. The patch number plays
// no part here.
constexpr uint8_t kOldFirmwareLastMinorW26 = 16;
constexpr uint8_t kOldFirmwareLastMinorW26_2 = 14;
constexpr uint8_t kOldFirmwareBorderMinorW26_2 = 15;
constexpr uint8_t kOldFirmwareBorderPatchW26_2 = 1;

// Report mode 4 needs an API above 1.7.2.
constexpr uint8_t kMode4ApiMinor = 7;
constexpr uint8_t kMode4ApiPatch = 2;

// Alternate RAM: a 64-dword block per PF; bit 31 of its second dword marks the address valid.
constexpr uint32_t kAltRamBlockDwords = 64;
// The bit shares its dword with the last two bytes of the address, which sit in bits 0 to 15.
constexpr uint32_t kAltRamValidBit = 0x80000000u;

// Reads the PHY capabilities with report mode 8 when the firmware can
// report default capabilities, else mode 2.
KEP_STATUS ReadFecCapabilities(KEP_ADAPTER_HANDLE Handle, const char *Name, sivo_aqc_get_phy_caps_data *Caps)
{
    sivo_hw *hw = _KepSivoGetHw(Handle);
    uint8_t mode4 = 0;
    // The order of the operands matters: the pointer checks come before port_info is used, and the
    // mode test fills mode4 before the query picks its report mode from it. A failed mode test
    // ends the read and does not fall back to mode 2.
    if (hw == nullptr || hw->port_info == nullptr || _KepIsMode4ReportingModeSupported(Handle, &mode4) != KEP_SUCCESS ||
        _KepSivoQueryPhyCaps(hw->port_info, mode4 ? SIVO_AQC_REPORT_DFLT_CFG : SIVO_AQC_REPORT_TOPO_CAP_MEDIA,
                             Caps) != SIVO_SUCCESS) {
        KepDebugPrint(kSivoModuleLog, "%s: ERROR: Failed to get PHY capabilities\n", Name);
        // Each cause, a missing hardware structure included, ends in this one status.
        // _KepSivoSetFecMode therefore checks the handle itself first, to be able to answer that
        // the handle is invalid.
        return KEP_STATUS_ADMINQ_COMMAND_FAILED;
    }
    return KEP_SUCCESS;
}

// Hands Status back unchanged, so that an exit can log and return in one statement.
KEP_STATUS Leave(const char *Name, KEP_STATUS Status)
{
    KepDebugPrint(kSivoModuleLog, "Leaving %s with status 0x%X.\n", Name, Status);
    return Status;
}

// An FEC code derived from the PHY capabilities, with the entry and leave lines.
template <typename Derive>
KEP_STATUS ReportFecCode(KEP_ADAPTER_HANDLE Handle, const char *Name, void *Code, Derive CodeOf)
{
    KepDebugPrint(kSivoModuleLog, "Entering %s.\n", Name);
    // Checked before the capabilities are read, so a missing result pointer costs no firmware
    // command.
    if (Code == nullptr) {
        return Leave(Name, KEP_INVALID_PARAMETER);
    }
    sivo_aqc_get_phy_caps_data caps = {};
    // The result is written as a uint32_t and only on success; on failure the caller's value stays
    // as it was.
    KEP_STATUS status = ReadFecCapabilities(Handle, Name, &caps);
    if (status == KEP_SUCCESS) {
        *static_cast<uint32_t *>(Code) = CodeOf(caps);
    }
    return Leave(Name, status);
}

// Reads the capabilities under the tools queue, refusing in recovery mode.
KEP_STATUS RefreshLockdownCapabilities(KEP_ADAPTER_HANDLE Handle, const char *RecoveryText, sivo_hw **Hw)
{
    *Hw = _KepSivoGetHw(Handle);
    if (*Hw == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    // Recovery mode is refused before the capabilities are requested. The status equals the one
    // the callers give for a null result pointer, so the logged text is what tells the two apart.
    if (_KepSivoIsFwRecoveryMode(Handle)) {
        KepDebugPrint(kSivoModuleLog, "%s", RecoveryText);
        return KEP_INVALID_PARAMETER;
    }
    // On success the callers read the refreshed values from hw->dev_caps through the pointer
    // returned in Hw.
    return _KepSivoReadCapabilities(Handle) == KEP_SUCCESS ? KEP_SUCCESS : KEP_STATUS_ADMINQ_COMMAND_FAILED;
}

} // namespace

// A pure comparison that touches no hardware. Any major version other than 1 and any other MAC
// type count as not old.
bool _KepSivoIsOldFirmware(uint64_t MacType, uint8_t Major, uint8_t Minor, uint8_t Patch)
{
    if (Major != kOldFirmwareMajor) {
        return false;
    }
    if (MacType == KEP_MAC_TYPE_100G_W26) {
        return Minor <= kOldFirmwareLastMinorW26;
    }
    if (MacType == KEP_MAC_TYPE_100G_W26_2) {
        return Minor <= kOldFirmwareLastMinorW26_2 ||
               (Minor == kOldFirmwareBorderMinorW26_2 && Patch <= kOldFirmwareBorderPatchW26_2);
    }
    return false;
}

// The RS code is added to whichever base code was chosen, so the result is a combination: 0x41
// gives 5 | 8 = 13, while 0x40 alone gives 1 | 8 = 9.
uint32_t _KepSivoFecCapabilitiesOf(uint8_t FecOptions)
{
    uint32_t code = (FecOptions & kFecOptionsCapable) ? SIVO_FEC_CODE_CAPABLE : SIVO_FEC_CODE_NONE;
    if (FecOptions & kFecOptionsRsCapable) {
        code |= SIVO_FEC_CODE_RS;
    }
    return code;
}

// Returns a single code, not a mask, so the order of the tests decides. Auto wins over both option
// groups, and options of 0x1E, which hold bits of both groups, report BASE-R because it is tested
// first.
uint32_t _KepSivoFecModeOf(uint8_t Caps, uint8_t FecOptions)
{
    if (Caps & SIVO_AQC_PHY_EN_AUTO_FEC) {
        return SIVO_FEC_CODE_AUTO;
    }
    if (FecOptions & kFecOptionsBaseR) {
        return SIVO_FEC_CODE_BASE_R;
    }
    if (FecOptions & kFecOptionsRs) {
        return SIVO_FEC_CODE_RS;
    }
    return SIVO_FEC_CODE_NONE;
}

// Only sets bits and clears none, so the caller has to remove an earlier BASE-R or RS request from
// FecOptions first. Asking for both (Flags 0xC) selects automatic FEC instead of setting both
// option groups; Flags without a known bit change nothing.
void _KepSivoApplyFecFlags(uint32_t Flags, uint8_t *Caps, uint8_t *FecOptions)
{
    const bool baseR = (Flags & kFecFlagBaseR) != 0;
    const bool rs = (Flags & kFecFlagRs) != 0;
    if ((Flags & kFecFlagAuto) || (baseR && rs)) {
        *Caps |= SIVO_AQC_PHY_EN_AUTO_FEC;
    } else if (baseR) {
        *FecOptions |= kFecOptionsBaseR;
    } else if (rs) {
        *FecOptions |= kFecOptionsRs;
    }
}

KEP_STATUS _KepSivoGetFecCapabilities(KEP_ADAPTER_HANDLE Handle, void *Code)
{
    return ReportFecCode(Handle, "_KepSivoGetFecCapabilities", Code, [](const sivo_aqc_get_phy_caps_data &Caps) {
        return _KepSivoFecCapabilitiesOf(Caps.link_fec_options);
    });
}

KEP_STATUS _KepSivoGetFecMode(KEP_ADAPTER_HANDLE Handle, void *Code)
{
    // The mode needs both bytes: the automatic setting is a bit of caps, the BASE-R and RS
    // requests are bits of the FEC options.
    return ReportFecCode(Handle, "_KepSivoGetFecMode", Code, [](const sivo_aqc_get_phy_caps_data &Caps) {
        return _KepSivoFecModeOf(Caps.caps, Caps.link_fec_options);
    });
}

// A read, modify and write of the PHY configuration: the current capabilities are read, the FEC
// request in them is replaced, and the whole is sent back.
KEP_STATUS _KepSivoSetFecMode(KEP_ADAPTER_HANDLE Handle, uint32_t Flags)
{
    const char *name = "_KepSivoSetFecMode";
    KepDebugPrint(kSivoModuleLog, "Entering %s.\n", name);
    KEP_ADAPTER_STRUCTURE *adapter = _KepSivoGetAdapter(Handle);
    sivo_hw *hw = _KepSivoGetHw(Handle);
    if (adapter == nullptr || hw == nullptr) {
        return Leave(name, KEP_STATUS_ADAPTER_HANDLE_INVALID);
    }
    sivo_aqc_get_phy_caps_data caps = {};
    KEP_STATUS status = ReadFecCapabilities(Handle, name, &caps);
    if (status != KEP_SUCCESS) {
        return Leave(name, status);
    }
    // The other fields are carried over from what was just read, so that a change of FEC does not
    // send zeros for the PHY types, power or EEE settings.
    sivo_aqc_set_phy_cfg_data cfg = {};
    cfg.phy_type_low = caps.phy_type_low;
    cfg.phy_type_high = caps.phy_type_high;
    cfg.caps = caps.caps;
    cfg.low_power_ctrl_an = caps.low_power_ctrl_an;
    cfg.eee_cap = caps.eee_cap;
    cfg.eeer_value = caps.eeer_value;
    // The old request has to go before the new flags are applied, because those are only ORed in.
    // With options 0x5E and Flags 0x8, the mask leaves 0x40 and the RS bits make it 0x54.
    cfg.link_fec_opt = caps.link_fec_options & kFecOptionsKept;
    _KepSivoApplyFecFlags(Flags, &cfg.caps, &cfg.link_fec_opt);
    // Records what was requested, not what the firmware accepted: the value is stored whatever the
    // command below returns.
    adapter->LinkSettings.FecMode = Flags;
    int32_t shared = sivo_aq_set_phy_cfg(hw, hw->port_info, &cfg, nullptr);
    if (shared != SIVO_SUCCESS) {
        KepDebugPrint(kSivoModuleLog, "Cannot set PHY configuration: %d\n", shared);
        status = KEP_STATUS_ADMINQ_COMMAND_FAILED;
    }
    return Leave(name, status);
}

KEP_STATUS _KepSivoGetFwLockdownStatus(KEP_ADAPTER_HANDLE Handle, uint8_t *Status)
{
    sivo_hw *hw = nullptr;
    KEP_STATUS status =
        RefreshLockdownCapabilities(Handle, "Recovery mode detected - can not read the lockdown status.\n", &hw);
    if (status == KEP_SUCCESS && Status != nullptr) {
        *Status = hw->dev_caps.common_cap.fw_lockdown_status;
    }
    // The pointer is judged last, so an error of the refresh takes precedence, and a null Status
    // gives KEP_INVALID_PARAMETER only after a successful refresh.
    return Status == nullptr && status == KEP_SUCCESS ? KEP_INVALID_PARAMETER : status;
}

KEP_STATUS _KepSivoGetFwLockdownSupport(KEP_ADAPTER_HANDLE Handle, bool *Supported)
{
    sivo_hw *hw = nullptr;
    KEP_STATUS status =
        RefreshLockdownCapabilities(Handle, "Recovery mode detected - skipping check for lockdown support.\n", &hw);
    if (status == KEP_SUCCESS && Supported != nullptr) {
        *Supported = hw->dev_caps.common_cap.fw_lockdown_support != 0;
    }
    // Same precedence as in the status query: a refresh error first, then the null pointer.
    return Supported == nullptr && status == KEP_SUCCESS ? KEP_INVALID_PARAMETER : status;
}

// Writes *Enabled only to set it to true. In recovery mode, on failure and when the feature is off
// the value is left alone, so the caller has to initialise it to false.
KEP_STATUS _KepSivoIsTxTopoSchedEnabled(KEP_ADAPTER_HANDLE Handle, bool *Enabled)
{
    KepDebugPrint(kSivoModuleLog, "Entering %s\n", "_KepSivoIsTxTopoSchedEnabled");
    sivo_hw *hw = _KepSivoGetHw(Handle);
    if (hw == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    // Recovery mode counts as success with the flag untouched, and it is tested before the
    // pointer, so even a null Enabled returns success here.
    if (_KepSivoIsFwRecoveryMode(Handle)) {
        KepDebugPrint(kSivoModuleLog, "Recovery mode detected. Feature not available in recovery.\n");
        return KEP_SUCCESS;
    }
    if (Enabled == nullptr) {
        KepDebugPrint(kSivoModuleLog, "NULL pointer in topology flag. Aborting function.\n");
        return KEP_INVALID_PARAMETER;
    }
    KEP_STATUS status = _KepSivoAcquireToolsAq(_KepSivoGetAdapter(Handle));
    if (status != KEP_SUCCESS) {
        KepDebugPrint(kSivoModuleLog, "ERROR: Could not acquire Tools Q \n");
        return status;
    }
    // Cleared so that the test after the read sees what this read reported and not a value left
    // from an earlier one.
    hw->dev_caps.common_cap.tx_sched_topo_comp_mode_en = 0;
    if (sivo_get_caps(hw) != SIVO_SUCCESS) {
        KepDebugPrint(kSivoModuleLog, "Can't get device capabilities \n");
        // No return here: the failure has to reach the release of the tools queue below.
        status = KEP_STATUS_ADMINQ_COMMAND_FAILED;
    } else if (hw->dev_caps.common_cap.tx_sched_topo_comp_mode_en) {
        *Enabled = true;
    }
    KepDebugPrint(kSivoModuleLog, "Releasing Tools Q\n");
    (void)_KepSivoReleaseToolsAq(_KepSivoGetAdapter(Handle));
    return status;
}

KEP_STATUS _KepSivoReadAltRamMacAddress(KEP_ADAPTER_HANDLE Handle, uint8_t *Mac)
{
    sivo_hw *hw = _KepSivoGetHw(Handle);
    if (Mac == nullptr || hw == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    uint32_t size = 0;
    if (KepGetAltRamSize(Handle, &size) != KEP_SUCCESS) {
        KepDebugPrint(kSivoModuleLog, "Failed to get AltRam size\n");
        return KEP_STATUS_ALTRAM_READ_FAILED;
    }
    // PF 3, for example, starts at dword 192, and its address is read from dwords 192 and 193. The
    // check against the size keeps a PF number beyond the RAM from being read.
    const uint32_t address = static_cast<uint32_t>(hw->pf_id) * kAltRamBlockDwords;
    if (address >= size) {
        KepDebugPrint(kSivoModuleLog, "_KepSivoReadAltRamMacAddress: address: %x is beyond AltRAM size\n", address);
        return KEP_STATUS_ALTRAM_READ_FAILED;
    }
    uint32_t first = 0;
    uint32_t second = 0;
    if (sivo_aq_alternate_read(hw, address, &first, address + 1, &second) != SIVO_SUCCESS) {
        KepDebugPrint(kSivoModuleLog,
                      "_KepSivoReadAltRamMacAddress: Failed to read alternate MAC address at address: %x\n", address);
        return KEP_STATUS_ALTRAM_READ_FAILED;
    }
    // The first dword holds bytes 0 to 3, lowest byte first: 0x44332211 gives 11 22 33 44. Bytes 4
    // and 5 come from the low half of the second dword.
    for (int i = 0; i < 4; i++) {
        Mac[i] = static_cast<uint8_t>(first >> (8 * i));
    }
    Mac[4] = static_cast<uint8_t>(second);
    Mac[5] = static_cast<uint8_t>(second >> 8);
    // Mac has been filled in by now even when the valid bit is clear, so callers must go by the
    // status and not by the contents.
    return (second & kAltRamValidBit) ? KEP_SUCCESS : KEP_STATUS_ALTRAM_MAC_ADDRESS_INVALID;
}

void _KepSivoSetInternalFlags(KEP_ADAPTER_STRUCTURE *Adapter)
{
    if (Adapter == nullptr || Adapter->AdapterInterface == nullptr) {
        return;
    }
    sivo_hw *hw = static_cast<sivo_hw *>(Adapter->AdapterInterface);
    // The version fields are taken from the hardware structure and not queried here, so they must
    // be filled in before this call for the flag to be right.
    hw->old_fw = 0;
    KepDebugPrint(kSivoModuleLog, "%s: MacType %lX FW %d.%d.%d\n", "_KepSivoSetInternalFlags",
                  static_cast<unsigned long>(Adapter->MacType), hw->fw_major, hw->fw_minor, hw->fw_patch);
    hw->old_fw = _KepSivoIsOldFirmware(Adapter->MacType, hw->fw_major, hw->fw_minor, hw->fw_patch) ? 1 : 0;
}

KEP_STATUS _KepIsMode4ReportingModeSupported(KEP_ADAPTER_HANDLE Handle, uint8_t *Supported)
{
    KepDebugPrint(kSivoModuleLog, "Entering %s.\n", "_KepIsMode4ReportingModeSupported");
    if (Supported == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    *Supported = 0;
    // *Supported is already 0 at this point, so the failure returns that follow leave a defined
    // "not supported" value.
    sivo_hw *hw = _KepSivoGetHw(Handle);
    if (hw == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    char text[SIVO_FW_VERSION_TEXT_SIZE] = {};
    // Only the status of this call is used; the comparison below works on the API numbers in the
    // hardware structure, not on the text.
    KEP_STATUS status = KepGetFirmwareVersion(Handle, text);
    if (status != KEP_SUCCESS) {
        KepDebugPrintRaw("Could not get FW version.");
        return status;
    }
    // Compared from the most significant part down. At the supported major, 7.2 is not above, 7.3
    // and 8.0 are; a higher major is enough by itself.
    const bool above = hw->api_major > SIVO_SUPPORTED_API_MAJOR ||
                       (hw->api_major == SIVO_SUPPORTED_API_MAJOR &&
                        (hw->api_minor > kMode4ApiMinor ||
                         (hw->api_minor == kMode4ApiMinor && hw->api_patch > kMode4ApiPatch)));
    *Supported = above ? 1 : 0;
    return KEP_SUCCESS;
}
