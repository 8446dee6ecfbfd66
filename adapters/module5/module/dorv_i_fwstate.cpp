// What the 40-gigabit module knows about the firmware as a whole: its
// version text, status, recovery mode and lockdown, the check of its admin
// API version, the NVM-update bracket, and the firmware versions held in the
// flash and in an image.
#include <cstdio>
#include <cstring>

#include "dorv_aq_cmds.h"
#include "dorv_common.h"
#include "dorv_i.h"
#include "dorv_services.h"
#include "kepbringup.h"
#include "kepdebugcategories.h"
#include "kepeeprom.h"
#include "kepflash.h"
#include "kepmactypes.h"
#include "kepos_debug.h"
#include "kepregister.h"

namespace {
constexpr uint32_t kFirmwareStateShift = 16;
constexpr uint32_t kFirmwareStateMask = 0xFFu;
constexpr uint32_t kLockdownStatusApi = 0x1000Bu;
constexpr uint16_t kApiMinorGeneration1 = 15;
constexpr uint16_t kApiMinorOthers = 12;
constexpr uint16_t kApiMinorOldest = 4;
constexpr uint32_t kFirmwareVersionModule = 21;
constexpr uint32_t kFirmwareVersionOffset = 968;
constexpr uint32_t kAnvmFirmwareVersion = 0x40015u;
constexpr uint16_t kWordMask15 = 0x7FFFu;
constexpr uint16_t kPreservationRulesWord = 0x70;
constexpr uint16_t kPreservationStructureGeneration1 = 0x4002;
constexpr uint16_t kPreservationStructureGeneration2 = 0x1004;
constexpr KEP_STATUS kOutputMissing = KEP_INVALID_PARAMETER;

// Firmware state byte -> recovery kind.
struct RecoveryRow {
    uint8_t State;
    uint32_t Kind;
};
constexpr RecoveryRow kRecoveryKinds[] = {
    {0x0B, 1}, {0x30, 1}, {0x0C, 2}, {0x31, 2}, {0x32, 3}, {0x33, 4},
};

const char kNewerMajorText[] = "The application for the device stopped because the NVM image is newer than the "
                               "expected.\nYou must install the most recent version of the network software.\n";
const char kOlderText[] = "The application for the device detected an older version of the NVM image than "
                          "expected.\nPlease update the NVM image.\n";
const char kNewerMinorText[] = "The application for the device detected a newer version of the NVM image than "
                               "expected.\nPlease install the most recent version of the network software.\n";

uint32_t SwapHalves(uint32_t Value) { return Value << 16 | Value >> 16; }

bool ReadWord(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint16_t *Word)
{
    return KepReadEeprom16(Handle, Offset, Word) == KEP_SUCCESS;
}

bool AllOnes15(uint16_t Word) { return (Word & kWordMask15) == kWordMask15; }

KEP_STATUS LockdownSupport(KEP_ADAPTER_HANDLE Handle, bool *Supported)
{
    KEP_STATUS status = KepGetFwLockdownSupport(Handle, Supported);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Getting FW lockdown status failed!\n");
    }
    return status;
}

// The update flow's state through 0x0706, with the Tools AQ held.
KEP_STATUS AcquireForUpdateFlow(KEP_ADAPTER_HANDLE Handle)
{
    KEP_STATUS status = _KepDorvAcquireToolsAq(Handle, true);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Failed to acquire Tools AQ!\n");
    }
    return status;
}
} // namespace

uint16_t _KepDorvSupportedApiMinor(const struct dorv_hw *Hw)
{
    return Hw->mac_type == DORV_MAC_GENERATION_1 ? kApiMinorGeneration1 : kApiMinorOthers;
}

KEP_STATUS _KepDorvGetFirmwareVersion(KEP_ADAPTER_HANDLE Handle, void *Text)
{
    char *text = static_cast<char *>(Text);
    KEP_STATUS status = _KepDorvAcquireToolsAq(Handle, true);
    if (status != KEP_SUCCESS) {
        return status;
    }
    uint32_t control = 0;
    (void)KepReadMacRegister32(Handle, DORV_GLGEN_FPGA_CTRL, &control);
    uint16_t major = 0, minor = 0, apiMajor = 0, apiMinor = 0;
    uint32_t build = 0;
    if (dorv_aq_get_fw_ver(_KepDorvHw(Handle), &major, &minor, &build, &apiMajor, &apiMinor, nullptr) !=
        DORV_SUCCESS) {
        text[0] = '\0';
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Failed to fetch firmware version\n");
        status = KEP_STATUS_ADMINQ_COMMAND_FAILED;
    } else {
        std::snprintf(text, DORV_FIRMWARE_VERSION_TEXT_SIZE, "FW:%d.%d API:%d.%d %s", major, minor, apiMajor,
                      apiMinor, (control & 1u) != 0 ? "DBG" : "");
    }
    (void)_KepDorvReleaseToolsAq(Handle);
    return status;
}

KEP_STATUS _KepDorvGetFirmwareStatus(KEP_ADAPTER_HANDLE Handle, void *Status)
{
    const struct dorv_hw *hw = _KepDorvHw(Handle);
    uint32_t value = 0;
    if (!(hw->admin_queue_started_once && hw->admin_queue_running)) {
        uint16_t word = 0;
        value = !KepIsDriverlessMode() || !ReadWord(Handle, 0, &word) ? 1 : 0;
    }
    std::memcpy(Status, &value, sizeof(value));
    return KEP_SUCCESS;
}

KEP_STATUS _KepDorvGetFirmwareRecoveryMode(KEP_ADAPTER_HANDLE Handle, uint32_t *Kind)
{
    uint32_t value = 0;
    if (_KepDorvAdapter(Handle)->BaseDriverConnected != 0) {
        uint64_t wide = 0;
        KEP_STATUS status = _KepDorvDebugReadRegister(Handle, DORV_GL_FWSTS, &wide);
        if (status != KEP_SUCCESS) {
            return status;
        }
        value = static_cast<uint32_t>(wide);
    } else {
        KEP_STATUS status = KepReadMacRegister32(Handle, DORV_GL_FWSTS, &value);
        if (status != KEP_SUCCESS) {
            return status;
        }
    }
    const uint8_t state = static_cast<uint8_t>((value >> kFirmwareStateShift) & kFirmwareStateMask);
    *Kind = DORV_RECOVERY_NONE;
    for (const RecoveryRow &row : kRecoveryKinds) {
        if (row.State == state) {
            *Kind = row.Kind;
        }
    }
    return KEP_SUCCESS;
}

bool _KepDorvIsFwInRecoveryMode(KEP_ADAPTER_HANDLE Handle)
{
    uint32_t kind = DORV_RECOVERY_NONE;
    return _KepDorvGetFirmwareRecoveryMode(Handle, &kind) == KEP_SUCCESS && kind != DORV_RECOVERY_NONE;
}

KEP_STATUS _KepDorvGetFwLockdownSupport(KEP_ADAPTER_HANDLE Handle, bool *Supported)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Entering: %s\n", __func__);
    *Supported = _KepDorvHw(Handle)->dev_caps.fw_lockdown_support;
    return KEP_SUCCESS;
}

KEP_STATUS _KepDorvGetFwLockdownStatus(KEP_ADAPTER_HANDLE Handle, uint8_t *Status)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Entering: %s\n", __func__);
    const struct dorv_hw *hw = _KepDorvHw(Handle);
    const uint32_t api = static_cast<uint32_t>(hw->aq.api_maj_ver) << 16 | hw->aq.api_min_ver;
    if (api > kLockdownStatusApi && _KepDorvAdapter(Handle)->MacType == KEP_MAC_TYPE_40G_GENERATION_1) {
        KEP_STATUS status = _KepDorvDiscoverCapabilities(Handle, true);
        if (status != KEP_SUCCESS) {
            return status;
        }
    }
    *Status = hw->dev_caps.fw_lockdown_status ? 1 : 0;
    return KEP_SUCCESS;
}

KEP_STATUS _KepDorvCheckFwApiSupport(KEP_ADAPTER_HANDLE Handle)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s.\n", __func__);
    const struct dorv_hw *hw = _KepDorvHw(Handle);
    const uint16_t major = hw->aq.api_maj_ver;
    const uint16_t minor = hw->aq.api_min_ver;
    const uint16_t supported = _KepDorvSupportedApiMinor(hw);
    if (_KepPushDebugMask(1) != KEP_SUCCESS) {
        return KEP_STATUS_RESOURCE_ALLOCATION_FAILED;
    }
    KepDebugPrintRaw("Detected AQ API version: %d.%d, SW supported version: %d.%d.\n", major, minor,
                     DORV_SUPPORTED_API_MAJOR, supported);
    KEP_STATUS status = KEP_SUCCESS;
    if (major > DORV_SUPPORTED_API_MAJOR) {
        KepDebugPrintRaw("%s", kNewerMajorText);
        status = KEP_STATUS_FW_MAJOR_API_NEWER;
    } else if (major == 0) {
        KepDebugPrintRaw("%s", kOlderText);
        status = KEP_STATUS_FW_MAJOR_API_OLDER;
    } else if (minor > supported) {
        KepDebugPrintRaw("%s", kNewerMinorText);
        status = KEP_STATUS_FW_MINOR_API_NEWER;
    } else if (minor < supported && minor < kApiMinorOldest) {
        KepDebugPrintRaw("%s", kOlderText);
        status = KEP_STATUS_FW_MINOR_API_OLDER;
    }
    (void)_KepPopDebugMask();
    return status;
}

KEP_STATUS _KepDorvStartNvmUpdate(KEP_ADAPTER_HANDLE Handle)
{
    struct dorv_hw *hw = _KepDorvHw(Handle);
    bool supported = false;
    KEP_STATUS status = LockdownSupport(Handle, &supported);
    if (status != KEP_SUCCESS) {
        return status;
    }
    if (!supported) {
        hw->update_bracket_count++;
        return KEP_SUCCESS;
    }
    if (hw->update_bracket_count == 0) {
        uint8_t locked = 0;
        status = KepGetFwLockdownStatus(Handle, &locked);
        if (status != KEP_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Getting FW lockdown status failed!\n");
            return status;
        }
        if (locked != 0) {
            KepDebugPrint(KEP_DEBUG_BUS_SCAN, "FW lockdown is in place, cannot start update!\n");
            return KEP_STATUS_NVM_FW_LOCKDOWN;
        }
    }
    status = AcquireForUpdateFlow(Handle);
    if (status != KEP_SUCCESS) {
        return status;
    }
    dorv_status shared = dorv_aq_nvm_update_in_process(hw, true, nullptr);
    if (shared != DORV_SUCCESS) {
        if (hw->aq.asq_last_status == DORV_AQ_RC_EACCES) {
            KepDebugPrint(KEP_DEBUG_BUS_SCAN, "FW lockdown is in place, cannot start update!\n");
            status = KEP_STATUS_NVM_FW_LOCKDOWN;
        } else {
            KepDebugPrint(KEP_DEBUG_BUS_SCAN, "AQ NVM Update in Process failed: %d, aq_err=%x \n", shared,
                          hw->aq.asq_last_status);
            status = KEP_STATUS_ADMINQ_COMMAND_FAILED;
        }
    } else {
        if (hw->update_bracket_count == 0) {
            KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Update flow started.\n");
        }
        hw->update_bracket_count++;
    }
    (void)_KepDorvReleaseToolsAq(Handle);
    return status;
}

KEP_STATUS _KepDorvEndNvmUpdate(KEP_ADAPTER_HANDLE Handle)
{
    struct dorv_hw *hw = _KepDorvHw(Handle);
    if (hw->update_bracket_count == 0) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Unexpected condition: software attempted to end update flow which was not "
                                         "started or was already ended.\n");
        return KEP_STATUS_NVM_UPDATE_NOT_STARTED;
    }
    const int32_t count = hw->update_bracket_count--;
    if (count != 1) {
        return KEP_SUCCESS;
    }
    bool supported = false;
    KEP_STATUS status = LockdownSupport(Handle, &supported);
    if (status != KEP_SUCCESS) {
        return status;
    }
    if (!supported) {
        return KEP_SUCCESS;
    }
    status = AcquireForUpdateFlow(Handle);
    if (status != KEP_SUCCESS) {
        return status;
    }
    if (dorv_aq_nvm_update_in_process(hw, false, nullptr) != DORV_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Failed to end update flow!\n");
        status = KEP_STATUS_ADMINQ_COMMAND_FAILED;
    } else {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Update flow ended.\n");
    }
    (void)_KepDorvReleaseToolsAq(Handle);
    return status;
}

KEP_STATUS _KepDorvPrepareUpdate(KEP_ADAPTER_HANDLE Handle, void *, uint32_t, void *, uint32_t, uint8_t, uint32_t)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Entering: %s\n", __func__);
    return _KepDorvStartNvmUpdate(Handle);
}

KEP_STATUS _KepDorvCompleteUpdate(KEP_ADAPTER_HANDLE Handle)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Entering: %s\n", __func__);
    return _KepDorvEndNvmUpdate(Handle);
}

KEP_STATUS _KepDorvReadFwVersionFromFlash(KEP_ADAPTER_HANDLE Handle, uint32_t *Version)
{
    const struct dorv_hw *hw = _KepDorvHw(Handle);
    bool flat = false;
    if (_KepDorvIsFlatNvm(Handle, &flat, nullptr, 0) == KEP_SUCCESS && flat) {
        *Version = static_cast<uint32_t>(hw->aq.fw_maj_ver) << 16 | hw->aq.fw_min_ver;
        return KEP_SUCCESS;
    }
    uint32_t raw = 0;
    KEP_STATUS status = KepReadFlashModule(Handle, kFirmwareVersionModule, kFirmwareVersionOffset, &raw, sizeof(raw));
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Can't read flash module.\n");
        return status;
    }
    *Version = SwapHalves(raw);
    KepDebugPrint(KEP_DEBUG_BUS_SCAN, "FW version from flash: 0x%X.\n", *Version);
    return KEP_SUCCESS;
}

KEP_STATUS _KepDorvReadFwVersionFromImage(KEP_ADAPTER_HANDLE Handle, void *Image, uint32_t ImageSize,
                                          uint32_t *Version)
{
    void *module = nullptr;
    uint32_t size = 0;
    KEP_STATUS status = KepGetModuleFromComboImage(Handle, kFirmwareVersionModule, Image, ImageSize, &module, &size);
    if (status != KEP_SUCCESS) {
        return status;
    }
    if (size < kFirmwareVersionOffset + sizeof(uint32_t)) {
        return KEP_INVALID_PARAMETER;
    }
    uint32_t raw = 0;
    std::memcpy(&raw, static_cast<const uint8_t *>(module) + kFirmwareVersionOffset, sizeof(raw));
    *Version = SwapHalves(raw);
    return KEP_SUCCESS;
}

bool _KepDorvIsAnvmSupportedByFw(KEP_ADAPTER_HANDLE Handle)
{
    const KEP_ADAPTER_STRUCTURE *adapter = _KepDorvAdapter(Handle);
    if (adapter->MacType == KEP_MAC_TYPE_40G_GENERATION_2) {
        return true;
    }
    if (adapter->MacType != KEP_MAC_TYPE_40G_GENERATION_1) {
        return false;
    }
    uint32_t version = 0;
    uint16_t word49 = 0, word4D = 0, word4E = 0;
    if (_KepDorvReadFwVersionFromFlash(Handle, &version) != KEP_SUCCESS || version <= kAnvmFirmwareVersion ||
        !ReadWord(Handle, 0x49, &word49) || !ReadWord(Handle, 0x4D, &word4D) || !ReadWord(Handle, 0x4E, &word4E)) {
        return false;
    }
    if (adapter->DeviceId != 0x1583 && adapter->DeviceId != 0x1584 && adapter->DeviceId != 0x1585) {
        return false;
    }
    if (AllOnes15(word4E) || AllOnes15(word4D)) {
        return false;
    }
    return !AllOnes15(word49);
}

KEP_STATUS _KepDorvIsPreservationRulesModuleSupported(KEP_ADAPTER_HANDLE Handle, bool *Supported)
{
    if (Supported == nullptr) {
        return kOutputMissing;
    }
    uint16_t word = 0;
    KEP_STATUS status = KepReadEeprom16(Handle, kPreservationRulesWord, &word);
    if (status != KEP_SUCCESS) {
        return status;
    }
    uint16_t structure = 0;
    status = _KepDorvGetNvmMapVersion(Handle, nullptr, &structure, nullptr, 0);
    if (status != KEP_SUCCESS) {
        return status;
    }
    const uint64_t mac = _KepDorvAdapter(Handle)->MacType;
    *Supported = word != 0xFFFF && ((mac == KEP_MAC_TYPE_40G_GENERATION_1 && structure > kPreservationStructureGeneration1) ||
                                    (mac == KEP_MAC_TYPE_40G_GENERATION_2 && structure > kPreservationStructureGeneration2));
    KepDebugPrint(KEP_DEBUG_BUS_SCAN, *Supported ? "Preservation Rules Module is supported by adapter.\n"
                                                : "Preservation Rules Module is NOT supported by adapter.\n");
    return KEP_SUCCESS;
}
