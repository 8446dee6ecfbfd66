// The whole-image update of a 40-gigabit NVM: the update type decides which
// writer runs; each writer runs the module writes and the Shadow RAM image
// write in the order the NVM structure needs.
#include <vector>

#include "device_priv_i.h"
#include "dorv_flash.h"
#include "dorv_flash_update.h"
#include "dorv_basedriver.h"
#include "dorv_i.h"
#include "dorv_image_write.h"
#include "dorv_nvm_fields.h"
#include "dorv_nvm_update.h"
#include "dorv_services.h"
#include "kepadminq.h"
#include "kepbytes.h"
#include "kepdebugcategories.h"
#include "kepeeprom.h"
#include "kepflash.h"
#include "kepmactypes.h"
#include "kepos_debug.h"
#include "kepos_time.h"

namespace {
constexpr uint32_t kAllPercent = 100;
constexpr uint32_t kShadowRamPercent = 5;
constexpr uint32_t kPreservationRulesWaitMs = 10000;
constexpr uint32_t kModulePreservationFull = 2;
constexpr uint32_t kModulePreservationPartial = 1;
constexpr uint32_t kModulePreservationNone = 0;


KEP_STATUS WriteShadowRamModule(KEP_ADAPTER_HANDLE Handle, void *Module, uint32_t Size, uint32_t Flags,
                                void *Image, KEP_PROGRESS_CALLBACK Progress)
{
    _KepDorvReportProgress(Progress, kShadowRamPercent);
    std::vector<uint16_t> words = _KepDorvImageWords(Module, Size);
    uint32_t count = static_cast<uint32_t>(words.size());
    KEP_STATUS status;
    if ((Flags & DORV_FLAG_NO_PF_ALLOCATION) == 0 &&
        (status = _KepDorvPreservePfAllocation(Handle, words.data(), count, Image, 1)) != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "ERROR: Can not update image to write\n");
        return status;
    }
    if ((Flags & DORV_FLAG_KEEP_IMAGE_FEATURES) == 0) {
        status = _KepDorvPreserveFeatureConfig(Handle, words.data(), count, nullptr);
        if (status != KEP_SUCCESS && status != KEP_STATUS_FEATURE_NOT_ENABLED) {
            KepDebugPrint(KEP_DEBUG_BUS_SCAN,
                          "ERROR: Can not update image to write (preserve Feature Configuration)\n");
            return status;
        }
    }
    uint32_t size = 0;
    if ((status = KepGetEepromSize(Handle, &size)) != KEP_SUCCESS) {
        return status;
    }
    std::vector<uint16_t> device(size);
    if ((status = KepReadEepromBuffer16(Handle, 0, size, device.data())) != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "ERROR: Failed to read eeprom buffer\n");
        return status;
    }
    return KepWriteEepromImage(Handle, words.data(), count, (Flags & DORV_FLAG_KEEP_IMAGE_MACS) != 0 ? 1 : 0,
                               device.data());
}

// The structured writer's module list and writes; the first failure.
KEP_STATUS WriteStructuredModules(KEP_ADAPTER_HANDLE Handle, void *Image, uint32_t ImageSize, uint32_t Flags,
                                  KEP_PROGRESS_CALLBACK Progress)
{
    std::vector<uint32_t> modules;
    for (uint32_t module = 0; module <= DORV_MODULE_LAST_UPDATED; module++) {
        if (KepIsFlashModuleSupported(Handle, module)) {
            modules.push_back(module);
        }
    }
    _KepDorvHw(Handle)->nvm_structure_transition = 0;
    for (uint32_t i = 0; i < modules.size(); i++) {
        uint32_t module = modules[i];
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Updating module %d.\n", module);
        void *start = nullptr;
        uint32_t size = 0;
        KEP_STATUS status = KepGetModuleFromComboImage(Handle, module, Image, ImageSize, &start, &size);
        if (status != KEP_SUCCESS) {
            if (module == DORV_MODULE_CONFIG_METADATA) {
                KepDebugPrint(KEP_DEBUG_BUS_SCAN,
                              "WARNING: Skipping Metadata module update. The image is not an Adaptive NVM.\n");
                continue;
            }
            if (module == DORV_MODULE_PRESERVATION_RULES) {
                continue;
            }
            KepDebugPrint(KEP_DEBUG_BUS_SCAN, "ERROR 0x%X: Cannot get module %d from image\n", status, module);
            return status;
        }
        if (module == DORV_MODULE_OPTION_ROM && (Flags & DORV_FLAG_SKIP_MODULE_7) != 0) {
            continue;
        }
        if (module == DORV_MODULE_SHADOW_RAM) {
            status = WriteShadowRamModule(Handle, start, size, Flags, Image, Progress);
        } else {
            status = _KepDorvUpdateFlashModuleOfRoad(Handle, module, 0, start, size);
        }
        if (status != KEP_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_BUS_SCAN, "ERROR 0x%X: Failed updating module %d\n", status, module);
            return KEP_STATUS_MODULE_UPDATE_FAILED_BASE | module;
        }
        _KepDorvReportProgress(Progress, (i + 1u) * kAllPercent / static_cast<uint32_t>(modules.size()));
    }
    return KEP_SUCCESS;
}

KEP_STATUS EndUpdateStep(KEP_ADAPTER_HANDLE Handle, KEP_STATUS Status)
{
    KEP_STATUS end = _KepDorvEndNvmUpdate(Handle);
    if (end != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Failed to end update step.\n");
    }
    return Status != KEP_SUCCESS ? Status : end;
}
} // namespace

std::vector<uint16_t> _KepDorvImageWords(const void *Bytes, uint32_t Size)
{
    std::vector<uint16_t> words(Size / 2u);
    const uint8_t *b = static_cast<const uint8_t *>(Bytes);
    for (uint32_t i = 0; i < words.size(); i++) {
        words[i] = KepGetLe16(b + 2u * i);
    }
    return words;
}

KEP_STATUS _KepDorvWriteStructuredFlashImage(KEP_ADAPTER_HANDLE Handle, void *Image, uint32_t ImageSize,
                                             uint32_t Flags, KEP_PROGRESS_CALLBACK Progress)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s\n", __func__);
    if (!KepIsAdapterHandleValid(Handle)) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "ERROR: Invalid handle\n");
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    struct dorv_hw *hw = _KepDorvHw(Handle);
    if (hw == nullptr) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "ERROR: Invalid interface\n");
        return KEP_INVALID_PARAMETER;
    }
    if (Image == nullptr || ImageSize == 0) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "ERROR: Invalid parameter\n");
        return KEP_INVALID_PARAMETER;
    }
    bool rulesBefore = KepIsFlashModuleSupported(Handle, DORV_MODULE_PRESERVATION_RULES);
    KEP_STATUS status = KEP_SUCCESS;
    if (hw->nvm_structure_transition != 0) {
        hw->nvm_structure_transition = 0;
    } else if ((Flags & DORV_FLAG_NO_VALIDATION) == 0 &&
               (status = _KepDorvValidateImageForUpdate(Handle, DORV_CHECK_ALL, Image, ImageSize)) != KEP_SUCCESS) {
        return status;
    }
    if ((status = _KepDorvStartNvmUpdate(Handle)) != KEP_SUCCESS) {
        return status;
    }
    if ((status = _KepDorvPreUpdateEmpImage(Handle, Image, ImageSize)) != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN,
                      "ERROR 0x%X: Cannot pre-update EMP Image to enable support for Adaptive NVM.\n", status);
        return EndUpdateStep(Handle, status);
    }
    if (rulesBefore && (status = _KepDorvDowngradePreservationRulesModule(Handle, Image, ImageSize)) != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "ERROR 0x%X: Couldn't perform Preservation Rules Module downgrade.\n",
                      status);
        return EndUpdateStep(Handle, status);
    }
    status = WriteStructuredModules(Handle, Image, ImageSize, Flags, Progress);
    if (status != KEP_SUCCESS) {
        return EndUpdateStep(Handle, status);
    }
    if (!rulesBefore && _KepDorvUpdatePreservationRulesModuleAfterEmpr(Handle, Image, ImageSize) != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "ERROR 0x%X: Failed to perform initial update of Preservation Rules Module\n",
                      DORV_STATUS_PRESERVATION_RULES_FAILED);
        status = DORV_STATUS_PRESERVATION_RULES_FAILED;
    }
    if (_KepDorvAdapter(Handle)->MacType == KEP_MAC_TYPE_40G_GENERATION_2 || status != KEP_SUCCESS ||
        _KepDorvIsFwInRecoveryMode(Handle)) {
        return EndUpdateStep(Handle, status);
    }
    KEP_STATUS post = KepRunOemPostUpdate(Handle);
    if (post != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "ERROR: Can't run OEM post update flow\n");
        if (post == KEP_STATUS_NOT_IMPLEMENTED) {
            KepDebugPrint(KEP_DEBUG_BUS_SCAN, "OEM post update is not implemented.\n");
        } else {
            status = post;
        }
    }
    return EndUpdateStep(Handle, status);
}

KEP_STATUS _KepDorvWriteFlatFlashImage(KEP_ADAPTER_HANDLE Handle, void *Image, uint32_t ImageSize, uint32_t Flags,
                                       KEP_PROGRESS_CALLBACK Progress)
{
    KEP_STATUS status = _KepDorvAcquireToolsAq(Handle, true);
    if (status != KEP_SUCCESS) {
        return status;
    }
    struct dorv_hw *hw = _KepDorvHw(Handle);
    bool transition = hw->nvm_structure_transition != 0;
    hw->nvm_structure_transition = 0;
    const uint32_t order[2] = {transition ? DORV_MODULE_NVM_BANK : DORV_MODULE_OPTION_ROM,
                               transition ? DORV_MODULE_OPTION_ROM : DORV_MODULE_NVM_BANK};
    uint32_t mode;
    if ((Flags & DORV_FLAG_NO_PF_ALLOCATION) != 0) {
        bool none = (Flags & DORV_FLAG_KEEP_IMAGE_MACS) != 0 && (Flags & DORV_FLAG_KEEP_IMAGE_FEATURES) != 0;
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, none ? "No preservation selected.\n" : "Partial preservation selected.\n");
        mode = none ? kModulePreservationNone : kModulePreservationPartial;
    } else if ((Flags & (DORV_FLAG_KEEP_IMAGE_MACS | DORV_FLAG_KEEP_IMAGE_FEATURES)) != 0) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Partial preservation selected.\n");
        mode = kModulePreservationPartial;
    } else {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Full preservation selected\n");
        mode = kModulePreservationFull;
    }
    for (uint32_t i = 0; i < 2 && status == KEP_SUCCESS; i++) {
        uint32_t module = order[i];
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Updating module %d.\n", module);
        void *start = nullptr;
        uint32_t size = 0;
        status = KepGetModuleFromComboImage(Handle, module, Image, ImageSize, &start, &size);
        if (status != KEP_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_BUS_SCAN, "ERROR 0x%X: Cannot get module %d from image\n", status, module);
            break;
        }
        if (!(module == DORV_MODULE_OPTION_ROM && (Flags & DORV_FLAG_SKIP_MODULE_7) != 0)) {
            status = _KepDorvIsBaseDriverMode(Handle)
                         ? _KepDorvBaseDriverUpdateFlashModuleEx(Handle, module, mode, 0, start, size)
                         : _KepDorvUpdateFlashModuleEx(Handle, module, mode, 0, start, size);
            if (status != KEP_SUCCESS) {
                KepDebugPrint(KEP_DEBUG_BUS_SCAN, "ERROR 0x%X: Failed updating module %d\n", status, module);
                break;
            }
        }
        _KepDorvReportProgress(Progress, (i + 1u) * kAllPercent / 2u);
    }
    (void)_KepDorvReleaseToolsAq(Handle);
    return status;
}

KEP_STATUS _KepDorvPreUpdateEmpImage(KEP_ADAPTER_HANDLE Handle, void *Image, uint32_t ImageSize)
{
    constexpr uint32_t kEmpDeviceId = 644;
    constexpr uint32_t kEmpLanModuleId = 60;
    constexpr uint32_t kEmpFirmwareVersion = 968;
    constexpr uint16_t kDoubleUpdateDevice = 0x154B;
    void *start = nullptr;
    uint32_t size = 0;
    KEP_STATUS status = KepGetModuleFromComboImage(Handle, DORV_MODULE_FPA_FIRST, Image, ImageSize, &start, &size);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "ERROR 0x%X: Cannot get ShadowRAM module from image\n", status);
        return status;
    }
    const uint8_t *area = static_cast<const uint8_t *>(start);
    if (size < kEmpFirmwareVersion + 4u || KepGetLe16(area + kEmpDeviceId) != kDoubleUpdateDevice) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Double Update not applicable - DID not equal to 0x154B\n");
        return KEP_SUCCESS;
    }
    if (KepGetLe32(area + kEmpLanModuleId) != 1u) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Double Update not applicable - LAN Module ID not equal to 0x1\n");
        return KEP_SUCCESS;
    }
    uint32_t raw = KepGetLe32(area + kEmpFirmwareVersion);
    uint32_t transition = raw << 16 | raw >> 16;
    uint32_t running = 0;
    if ((status = _KepDorvReadFwVersionFromFlash(Handle, &running)) != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "ERROR 0x%X: Could not read FW Version for module EMP Image\n", status);
        return status;
    }
    if (transition != running) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "WARNING: transition FW version do not match running FW version.\n");
        return KEP_SUCCESS;
    }
    KepDebugPrint(KEP_DEBUG_BUS_SCAN,
                  "Upgrading from NVM Image without Adaptive NVM support to one with this support enabled.\n");
    if ((status = KepGetModuleFromComboImage(Handle, DORV_MODULE_FPA_FIRST, Image, ImageSize, &start, &size)) !=
        KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "ERROR 0x%X: Cannot get module %d from image\n", status,
                      DORV_MODULE_FPA_FIRST);
        return status;
    }
    uint32_t flash = 0;
    if ((status = _KepDorvGetFlashSize(Handle, &flash)) != KEP_SUCCESS) {
        return status;
    }
    if (size > flash) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "ERROR: Module size 0x%X exceeds flash size 0x%X\n", size, flash);
        return KEP_STATUS_FLASH_IMAGE_BAD;
    }
    if ((status = _KepDorvUpdateFlashModuleOfRoad(Handle, DORV_MODULE_EMP_IMAGE, 0, start, size)) != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "ERROR 0x%X: Cannot pre-update (DCR185) EMP Image.\n", status);
    }
    return status;
}

KEP_STATUS _KepDorvDowngradePreservationRulesModule(KEP_ADAPTER_HANDLE Handle, void *Image, uint32_t ImageSize)
{
    void *start = nullptr;
    uint32_t size = 0;
    if (KepGetModuleFromComboImage(Handle, DORV_MODULE_PRESERVATION_RULES, Image, ImageSize, &start, &size) ==
        KEP_SUCCESS) {
        return KEP_SUCCESS;
    }
    void *shadowRam = nullptr;
    uint32_t shadowRamSize = 0;
    KEP_STATUS status =
        KepGetModuleFromComboImage(Handle, DORV_MODULE_SHADOW_RAM, Image, ImageSize, &shadowRam, &shadowRamSize);
    uint16_t structure = 0;
    if (status == KEP_SUCCESS) {
        std::vector<uint16_t> words = _KepDorvImageWords(shadowRam, shadowRamSize);
        status = _KepDorvGetNvmMapVersion(Handle, nullptr, &structure, words.data(),
                                          static_cast<uint32_t>(words.size()));
    }
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "ERROR 0x%X: Cannot read map structure version from the image.\n", status);
        return status;
    }
    uint64_t macType = _KepDorvAdapter(Handle)->MacType;
    if ((macType == KEP_MAC_TYPE_40G_GENERATION_1 && structure > 0x4002u) ||
        (macType == KEP_MAC_TYPE_40G_GENERATION_2 && structure > 0x1004u)) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "ERROR 0x%X: Preservation Rules Module is missing from the image.\n",
                      DORV_STATUS_PRESERVATION_RULES_FAILED);
        return DORV_STATUS_PRESERVATION_RULES_FAILED;
    }
    KepDebugPrint(KEP_DEBUG_BUS_SCAN, "WARNING: Downgrade to an image without Preservation Rules module.\n");
    uint32_t moduleSize = 0;
    if ((status = KepGetFlashModuleSize(Handle, DORV_MODULE_PRESERVATION_RULES, &moduleSize)) != KEP_SUCCESS) {
        return status;
    }
    KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Overwriting the Preservation Rules module with zeros for downgrade.\n");
    std::vector<uint8_t> zeros(moduleSize, 0);
    if (moduleSize == 0 ||
        _KepDorvUpdateFlashModuleOfRoad(Handle, DORV_MODULE_PRESERVATION_RULES, 0, zeros.data(), moduleSize) !=
            KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "ERROR 0x%X: Failed to cleanup Preservation Rules Module\n",
                      DORV_STATUS_PRESERVATION_RULES_FAILED);
        return DORV_STATUS_PRESERVATION_RULES_FAILED;
    }
    return KEP_SUCCESS;
}

KEP_STATUS _KepDorvUpdatePreservationRulesModuleAfterEmpr(KEP_ADAPTER_HANDLE Handle, void *Image, uint32_t ImageSize)
{
    if (!KepIsFlashModuleSupported(Handle, DORV_MODULE_PRESERVATION_RULES)) {
        return KEP_SUCCESS;
    }
    KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Waiting after EMPR.\n");
    KepDelayMilliseconds(kPreservationRulesWaitMs);
    KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Starting initial update of module %d (Preservation Rules module).\n",
                  DORV_MODULE_PRESERVATION_RULES);
    void *start = nullptr;
    uint32_t size = 0;
    KEP_STATUS status =
        KepGetModuleFromComboImage(Handle, DORV_MODULE_PRESERVATION_RULES, Image, ImageSize, &start, &size);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "ERROR 0x%X: Cannot get module %d from image\n", status,
                      DORV_MODULE_PRESERVATION_RULES);
        return status;
    }
    return _KepDorvUpdateFlashModuleOfRoad(Handle, DORV_MODULE_PRESERVATION_RULES, 0, start, size);
}

KEP_STATUS _KepDorvWriteSharedFlashImageEx(KEP_ADAPTER_HANDLE Handle, void *Image, uint32_t ImageSize,
                                           uint32_t Flags, KEP_PROGRESS_CALLBACK Progress)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s\n", __func__);
    struct dorv_hw *hw = _KepDorvHw(Handle);
    if (ImageSize < DORV_MIN_IMAGE_SIZE) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Incorrect image size (image to small).\n");
        hw->nvm_structure_transition = 0;
        return KEP_STATUS_FLASH_IMAGE_BAD;
    }
    hw->required_reset_level = 0;
    KEP_STATUS status = _KepDorvAcquireToolsAq(Handle, true);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Can't acquire tool AQ.\n");
        hw->nvm_structure_transition = 0;
        return status;
    }
    uint32_t savedDelay = 0;
    (void)_KepDorvAqReadRegister32(Handle, DORV_GLGEN_RSTCTL, &savedDelay);
    (void)_KepDorvAqWriteRegister32(Handle, DORV_GLGEN_RSTCTL, DORV_UPDATE_RESET_DELAY);
    uint32_t type = 0;
    status = _KepDorvGetRequiredUpdateType(Handle, &type, Image, ImageSize);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Can't retrieve required update type.\n");
    }
    uint32_t recovery = 0;
    if (status == KEP_SUCCESS && (status = KepGetFirmwareRecoveryMode(Handle, &recovery)) != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Can't get reocovery mode type.\n");
    }
    if (status == KEP_SUCCESS && recovery != 0) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN,
                      "Recovery mode detected, skipping preservation, preserved fields could be corrupted.\n");
        Flags |= DORV_FLAGS_RECOVERY;
    }
    if (status == KEP_SUCCESS) {
        switch (type) {
        case DORV_UPDATE_FLAT_TO_FLAT: {
            hw->nvm_structure_transition = 0;
            void *shadowRam = nullptr;
            uint32_t shadowRamSize = 0;
            status = KepGetModuleFromComboImage(Handle, DORV_MODULE_SHADOW_RAM, Image, ImageSize, &shadowRam,
                                                &shadowRamSize);
            if (status != KEP_SUCCESS) {
                KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Error: Both SR basic banks are invalid.\n");
                break;
            }
            uint16_t bankWord = KepGetLe16(static_cast<const uint8_t *>(shadowRam) + 2u * DORV_SR_BANK_SWITCH_WORD);
            if ((bankWord & DORV_BANK_SWITCH_WANTED) != 0) {
                if ((status = _KepDorvSwitchNvmBank(Handle)) != KEP_SUCCESS) {
                    KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Error: can't switch NVM banks for transition to structured.\n");
                    break;
                }
                _KepDorvReportProgress(Progress, kShadowRamPercent);
            }
            status = _KepDorvWriteFlatFlashImage(Handle, Image, ImageSize, Flags, Progress);
            break;
        }
        case DORV_UPDATE_STRUCTURED_TO_STRUCTURED:
            hw->nvm_structure_transition = 0;
            status = _KepDorvWriteStructuredFlashImage(Handle, Image, ImageSize, Flags, Progress);
            break;
        case DORV_UPDATE_STRUCTURED_TO_FLAT:
            hw->nvm_structure_transition = 1;
            status = _KepDorvTransitionToFlatNvm(Handle, Image, ImageSize, Flags, Progress);
            break;
        default:
            hw->nvm_structure_transition = 1;
            status = _KepDorvTransitionToStructuredNvm(Handle, Image, ImageSize, Flags, Progress);
            break;
        }
    }
    hw->nvm_structure_transition = 0;
    (void)_KepDorvAqWriteRegister32(Handle, DORV_GLGEN_RSTCTL, savedDelay);
    (void)_KepDorvReleaseToolsAq(Handle);
    return status;
}
