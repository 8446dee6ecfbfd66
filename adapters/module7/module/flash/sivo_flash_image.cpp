// Whole-image update of a 100-gigabit adapter (each supported module taken
// from the image's active banks and written into the device's inactive
// banks), the early-firmware workaround that carries three PFA TLVs of the
// device into the new NVM module, and the activation of new firmware by an
// EMP reset with its register poll.
#include <cstring>
#include <vector>

#include "devicegen_i.h"
#include "kepadminq.h"
#include "kepflash.h"
#include "kepos_debug.h"
#include "kepos_time.h"
#include "sivo_caps.h"
#include "sivo_eeprom.h"
#include "sivo_flash.h"
#include "sivo_nvm.h"
#include "sivo_status.h"
#include "sivo_svc_i.h"

namespace {

// Firmware whose NVM module needs the workaround.
constexpr char kWorkaroundFirmware[] = "FW:1.7 API:1.3 DBG";
constexpr size_t kWorkaroundFirmwareLength = 18;
constexpr uint16_t kWorkaroundTlvs[] = {0x000F, 0x0028, 0x0039};
// The shadow RAM inside an NVM module image starts after its signing header.
constexpr uint32_t kModuleShadowRamOffset = 704;
constexpr uint32_t kFirmwareVersionTextSize = 256;

// Reset completion: polls of the reset status register and the waits.
constexpr uint32_t kRegResetStatus = 0xB8188u;
constexpr uint32_t kResetInProgressMask = 0x3u;
constexpr uint32_t kResetPolls = 61;
constexpr uint32_t kResetPollDelayMs = 500;
constexpr uint32_t kResetSettleMs = 10000;

const char *NameOf(uint32_t Module)
{
    switch (Module) {
    case SIVO_FLASH_MODULE_OROM:
        return " (OROM)";
    case SIVO_FLASH_MODULE_NETLIST:
        return " (NETLIST)";
    case SIVO_FLASH_MODULE_NVM:
        return " (NVM)";
    default:
        return "";
    }
}

// Re-reads the device capabilities under the tools queue.
KEP_STATUS RefreshCaps(sivo_hw *Hw)
{
    KEP_STATUS status = _KepSivoAcquireToolsAq(Hw->adapter);
    if (status != KEP_SUCCESS) {
        return status;
    }
    if (sivo_get_caps(Hw) != SIVO_SUCCESS) {
        KepDebugPrint(kSivoModuleLog, "Can't get device capabilities ");
        status = KEP_STATUS_ADMINQ_COMMAND_FAILED;
    }
    (void)_KepSivoReleaseToolsAq(Hw->adapter);
    return status;
}

bool OromWanted(KEP_ADAPTER_HANDLE Handle, const sivo_hw *Hw, uint32_t Flags)
{
    if (Flags & SIVO_UPDATE_FLAG_SKIP_OROM) {
        return false;
    }
    return !_KepSivoIsFwRecoveryMode(Handle) || Hw->dev_caps.common_cap.orom_recovery_update;
}

// True when the running firmware is the early one the workaround is for.
bool NeedsWorkaround(KEP_ADAPTER_HANDLE Handle)
{
    char text[kFirmwareVersionTextSize] = {};
    if (KepGetFirmwareVersion(Handle, text) != KEP_SUCCESS) {
        return false;
    }
    return std::strncmp(text, kWorkaroundFirmware, kWorkaroundFirmwareLength) == 0;
}

} // namespace

KEP_STATUS _KepSivoApplyUpdateWorkaround(KEP_ADAPTER_HANDLE Handle, uint8_t *Image, uint32_t Length)
{
    if (Image == nullptr || Length <= kModuleShadowRamOffset) {
        return KEP_INVALID_PARAMETER;
    }
    uint16_t pfaLength = 0;
    KEP_STATUS status = _KepSivoReadPfa(Handle, nullptr, 0, &pfaLength, nullptr);
    uint32_t eepromSize = 0;
    if (status == KEP_SUCCESS) {
        status = _KepSivoGetShadowRamSize(Handle, &eepromSize);
    }
    if (status != KEP_SUCCESS) {
        return status;
    }
    if (pfaLength == 0 || pfaLength > eepromSize) {
        KepDebugPrint(kSivoModuleLog, "Invalid PFA size");
        return KEP_STATUS_EEPROM_IMAGE_BAD;
    }
    std::vector<uint16_t> pfa(pfaLength);
    status = _KepSivoReadPfa(Handle, nullptr, 0, &pfaLength, pfa.data());
    if (status != KEP_SUCCESS) {
        return status;
    }
    // The image's shadow RAM as words (the module image is little-endian).
    const uint32_t words = (Length - kModuleShadowRamOffset) / 2;
    std::vector<uint16_t> shadow(words);
    for (uint32_t i = 0; i < words; i++) {
        const uint8_t *p = Image + kModuleShadowRamOffset + 2 * i;
        shadow[i] = static_cast<uint16_t>(p[0] | p[1] << 8);
    }
    for (uint16_t type : kWorkaroundTlvs) {
        uint16_t *deviceData = nullptr;
        uint16_t deviceLength = 0;
        if (_KepSivoFindPfaSubmoduleInBuffer(Handle, type, pfa.data(), pfaLength, &deviceData, &deviceLength) !=
                KEP_SUCCESS ||
            deviceData == nullptr) {
            return KEP_SUCCESS;
        }
        uint32_t imageOffset = 0;
        if (_KepSivoFindPfaSubmoduleOffset(Handle, type, shadow.data(), words, &imageOffset) != KEP_SUCCESS ||
            imageOffset == 0) {
            return KEP_SUCCESS;
        }
        const uint16_t imageLength = shadow[imageOffset - 1];
        if (imageLength != deviceLength || imageOffset + deviceLength > words) {
            return KEP_STATUS_EEPROM_IMAGE_BAD;
        }
        for (uint32_t i = 0; i < deviceLength; i++) {
            uint8_t *p = Image + kModuleShadowRamOffset + 2 * (imageOffset + i);
            p[0] = static_cast<uint8_t>(deviceData[i]);
            p[1] = static_cast<uint8_t>(deviceData[i] >> 8);
        }
    }
    return KEP_SUCCESS;
}

KEP_STATUS _KepSivoWriteSharedFlashImageEx(KEP_ADAPTER_HANDLE Handle, void *Image, uint32_t Size, uint32_t Flags,
                                           KEP_PROGRESS_CALLBACK Progress)
{
    KepDebugPrint(kSivoModuleLog, "Entering %s\n", "_KepSivoWriteSharedFlashImageEx");
    sivo_hw *hw = _KepSivoGetHw(Handle);
    if (hw == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    uint32_t listed[SIVO_FLASH_MODULE_LAST_LISTED] = {};
    uint32_t count = 0;
    for (uint32_t m = SIVO_FLASH_MODULE_FIRST_LISTED; m <= SIVO_FLASH_MODULE_LAST_LISTED; m++) {
        if (_KepSivoIsFlashModuleSupported(Handle, m)) {
            listed[count++] = m;
        }
    }
    hw->required_reset_level = SIVO_RESET_LEVEL_NONE;
    hw->empr_announced = 0;
    KEP_STATUS status = RefreshCaps(hw);
    if (status != KEP_SUCCESS) {
        return status;
    }
    if (count == 0) {
        return KEP_INVALID_PARAMETER;
    }
    bool refreshChecksum = false;
    bool nvmListed = false;
    bool oromListed = false;
    bool netlistListed = false;
    for (uint32_t i = 0; i < count; i++) {
        const uint32_t module = listed[i];
        nvmListed = nvmListed || module == SIVO_FLASH_MODULE_NVM;
        oromListed = oromListed || module == SIVO_FLASH_MODULE_OROM;
        netlistListed = netlistListed || module == SIVO_FLASH_MODULE_NETLIST;
        const bool skip = (module == SIVO_FLASH_MODULE_OROM && !OromWanted(Handle, hw, Flags)) ||
                          (module == SIVO_FLASH_MODULE_NETLIST && (Flags & SIVO_UPDATE_FLAG_SKIP_NETLIST) != 0);
        if (!skip) {
            KepDebugPrint(kSivoModuleLog, "Updating module 0x%X%s.", module, NameOf(module));
            void *start = nullptr;
            uint32_t length = 0;
            status = KepGetModuleFromComboImage(Handle, module, Image, Size, &start, &length);
            if (status != KEP_SUCCESS) {
                KepDebugPrint(kSivoModuleLog, "ERROR 0x%X: Cannot get module %d from image", status,
                              static_cast<int>(module));
                return status;
            }
            std::vector<uint8_t> patched;
            if (module == SIVO_FLASH_MODULE_NVM && (Flags & SIVO_UPDATE_FLAG_WORKAROUND) != 0) {
                if (NeedsWorkaround(Handle)) {
                    KepDebugPrint(kSivoModuleLog, "WEX FW version alpha 2 or alpha 2.1 or JOD alpha detected");
                    // The image stays the caller's: the workaround edits a copy.
                    const uint8_t *bytes = static_cast<const uint8_t *>(start);
                    patched.assign(bytes, bytes + length);
                    status = _KepSivoApplyUpdateWorkaround(Handle, patched.data(), length);
                    if (status != KEP_SUCCESS) {
                        return status;
                    }
                    start = patched.data();
                    refreshChecksum = true;
                }
                Flags &= ~SIVO_UPDATE_FLAG_WORKAROUND;
            }
            status = _KepSivoUpdateFlashModuleEx(Handle, module, 0, start, length, Flags);
            if (status != KEP_SUCCESS) {
                KepDebugPrint(kSivoModuleLog, "ERROR 0x%X: Failed updating module %d", status,
                              static_cast<int>(module));
                return status;
            }
        }
        if (Progress != nullptr) {
            Progress((i + 1) * 100 / count);
        }
    }
    if (refreshChecksum) {
        status = _KepSivoUpdateShadowRamSwChecksum(Handle);
        if (status != KEP_SUCCESS) {
            return status;
        }
    }
    if (nvmListed) {
        Flags |= SIVO_UPDATE_FLAG_ACTIVATE_NVM;
    }
    if (netlistListed && (Flags & SIVO_UPDATE_FLAG_SKIP_NETLIST) == 0) {
        Flags |= SIVO_UPDATE_FLAG_ACTIVATE_NETLIST;
    }
    if (oromListed && OromWanted(Handle, hw, Flags)) {
        Flags |= SIVO_UPDATE_FLAG_ACTIVATE_OROM;
    }
    if ((Flags & SIVO_UPDATE_FLAGS_ACTIVATE) != 0) {
        status = _KepSivoWriteActivate(Handle, Flags);
        if (status != KEP_SUCCESS) {
            KepDebugPrint(kSivoModuleLog, "Write activate function failed with error 0x%x", status);
            return status;
        }
    }
    if ((Flags & SIVO_UPDATE_FLAG_NO_EMPR) == 0) {
        status = KepResetAdapterEx(Handle, SIVO_RESET_KIND_ACTIVATE_FIRMWARE);
        if (status == KEP_STATUS_DPLL_UPGRADE_FAILED) {
            KepDebugPrint(kSivoModuleLog, "DPLL FW Upgrade failed after EMPR reset");
        } else if (status != KEP_SUCCESS) {
            KepDebugPrint(kSivoModuleLog, "Activate new firmware cmd failed with error 0x%x", status);
        }
    }
    return status;
}

KEP_STATUS _KepSivoWaitForResetCompletion(KEP_ADAPTER_HANDLE Handle)
{
    sivo_hw *hw = _KepSivoGetHw(Handle);
    if (hw == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    KEP_STATUS status = KEP_STATUS_ADAPTER_RESET_FAILED;
    for (uint32_t poll = 0; poll < kResetPolls; poll++) {
        KepDelayMilliseconds(kResetPollDelayMs);
        uint32_t value = 0;
        if (_KepSivoReadMacRegister32(hw->adapter, kRegResetStatus, &value) != KEP_SUCCESS ||
            (value & kResetInProgressMask) != 0) {
            continue;
        }
        uint32_t enable = SIVO_CSR_ENABLED;
        if (hw->tools_q_in_csr &&
            (_KepSivoReadMacRegister32(hw->adapter, SIVO_CSR_ENABLE, &enable) != KEP_SUCCESS ||
             (enable & SIVO_CSR_ENABLED) == 0)) {
            continue;
        }
        KepDebugPrint(kSivoModuleLog, "Reset completed ");
        status = KEP_SUCCESS;
        break;
    }
    KepDelayMilliseconds(kResetSettleMs);
    return status;
}

KEP_STATUS _KepSivoActivateNewFirmware(KEP_ADAPTER_HANDLE Handle)
{
    KepDebugPrint(kSivoModuleLog, "Entering %s\n", "_KepSivoActivateNewFirmware");
    sivo_hw *hw = _KepSivoGetHw(Handle);
    if (hw == nullptr) {
        KepDebugPrint(kSivoModuleLog, "Invalid adapter handle!");
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (hw->dev_caps.common_cap.reset_restrict_support && !hw->empr_available) {
        KepDebugPrint(kSivoModuleLog, "Cannot perform EMPR as it's not available");
        return KEP_STATUS_EMPR_NOT_POSSIBLE;
    }
    KEP_STATUS status = _KepSivoAcquireToolsAq(hw->adapter);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(kSivoModuleLog, "ERROR: Could not acquire Tools Q ");
        return status;
    }
    bool taken = false;
    status = _KepSivoTakeFlashOwnership(Handle, true, &taken);
    if (status == KEP_SUCCESS && _KepSivoIsFwRecoveryMode(Handle)) {
        KepDebugPrint(kSivoModuleLog, "%s", KepGetStatusCodeTextOrEmpty(KEP_STATUS_FW_NOT_ACTIVATED_RECOVERY_MODE));
        status = KEP_STATUS_FW_NOT_ACTIVATED_RECOVERY_MODE;
    } else if (status == KEP_SUCCESS && sivo_aq_nvm_update_empr(hw) != SIVO_SUCCESS) {
        KepDebugPrint(kSivoModuleLog, "ERROR: EMP reset failed");
        status = KEP_STATUS_ADMINQ_COMMAND_FAILED;
    } else if (status == KEP_SUCCESS) {
        status = _KepSivoWaitForResetCompletion(Handle);
        if (status == KEP_SUCCESS) {
            // The reset dropped the firmware's NVM resource: nothing to release.
            KepDebugPrint(kSivoModuleLog, "Releasing FLASH ownership after EMPR");
            hw->flash_owned = 0;
            hw->empr_available = 0;
            hw->adapter->FlashInfo.ReadOwnershipHeld = 0;
            hw->adapter->FlashInfo.WriteOwnershipHeld = 0;
            taken = false;
        } else {
            KepDebugPrint(kSivoModuleLog, "ERROR: EMP reset was not finished");
        }
    }
    _KepSivoGiveFlashOwnership(Handle, taken);
    KepDebugPrint(kSivoModuleLog, "Releasing Tools Q");
    (void)_KepSivoReleaseToolsAq(hw->adapter);
    return status;
}
