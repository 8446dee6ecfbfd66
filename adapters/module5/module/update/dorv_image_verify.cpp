// Whether a 40-gigabit device now holds an image: the modules it supports,
// one by one, against the image's copies. The Shadow RAM (module 0) is not
// compared: what the update keeps and the checksum it recomputes live there.
#include "dorv_i.h"
#include "dorv_module_aq.h"
#include "dorv_nvm_fields.h"
#include "dorv_nvm_update.h"
#include "dorv_services.h"
#include "kepdebugcategories.h"
#include "kepeeprom.h"
#include "kepflash.h"
#include "kepos_debug.h"

namespace {

constexpr uint32_t kFirstVerifiedModule = 1;
// Modules 5 and 6 are left out of NVMs whose map is this old or older,
// except the one map version that already carried them.
constexpr uint32_t kModules5And6OptionalTo = DORV_MAP_VERSION_2_10;
constexpr uint32_t kMapWithModules5And6 = 0x100016u;
constexpr uint32_t kModule5 = 5;
constexpr uint32_t kModule6 = 6;
// A pointer whose low 15 bits are all set points nowhere.
constexpr uint16_t kPointerLowBits = 0x7FFFu;
constexpr uint32_t kAdaptiveWords[] = {DORV_SR_METADATA_POINTER, DORV_SR_FEATURE_CONFIG_POINTER,
                                       DORV_SR_IMMEDIATE_FIELDS_POINTER};

bool PointerUnset(uint16_t Word)
{
    return (Word & kPointerLowBits) == kPointerLowBits;
}

// One side's adaptive-NVM state: Words null reads the device's Shadow RAM.
KEP_STATUS SideIsAdaptive(KEP_ADAPTER_HANDLE Handle, uint32_t MapVersion, const uint16_t *Words, uint32_t WordCount,
                          bool *Adaptive)
{
    *Adaptive = false;
    if (MapVersion <= DORV_MAP_VERSION_2_23) {
        return KEP_SUCCESS;
    }
    bool enabled = true;
    for (uint32_t word : kAdaptiveWords) {
        uint16_t value = 0;
        KEP_STATUS status = _KepDorvReadNvmWord(Handle, word, &value, Words, WordCount);
        if (status != KEP_SUCCESS) {
            return status;
        }
        enabled = enabled && !PointerUnset(value);
    }
    *Adaptive = enabled;
    return KEP_SUCCESS;
}

bool IsListed(uint32_t Module, uint32_t MapVersion)
{
    if ((Module == kModule5 || Module == kModule6) && MapVersion <= kModules5And6OptionalTo &&
        MapVersion != kMapWithModules5And6) {
        return false;
    }
    return true;
}

// Steps 2 and 3 of the verification, with the Tools AQ held.
KEP_STATUS VerifyModules(KEP_ADAPTER_HANDLE Handle, void *Image, uint32_t ImageSize, uint32_t *FailedModule,
                         uint32_t *MismatchOffset, KEP_PROGRESS_CALLBACK Progress)
{
    uint32_t mapVersion = 0;
    KEP_STATUS status = _KepDorvGetNvmMapVersion(Handle, &mapVersion, nullptr, nullptr, 0);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "ERROR: Failed to get NVM map version 0x%X\n", status);
        return status;
    }
    uint32_t listed[DORV_MODULE_LAST_UPDATED] = {};
    uint32_t count = 0;
    for (uint32_t module = kFirstVerifiedModule; module <= DORV_MODULE_LAST_UPDATED; module++) {
        if (IsListed(module, mapVersion) && KepIsFlashModuleSupported(Handle, module)) {
            listed[count++] = module;
        }
    }
    for (uint32_t i = 0; i < count; i++) {
        const uint32_t module = listed[i];
        bool compare = true;
        if (module == DORV_MODULE_CONFIG_METADATA) {
            bool imageAdaptive = false;
            bool deviceAdaptive = false;
            status = _KepDorvIsAdaptiveNvmEnabled(Handle, Image, ImageSize, &imageAdaptive, &deviceAdaptive);
            if (status != KEP_SUCCESS) {
                return status;
            }
            if (imageAdaptive != deviceAdaptive) {
                KepDebugPrint(KEP_DEBUG_BUS_SCAN,
                              "%s: Error 0x%X - Adaptive NVM is not supported in both Image and Flash\n", __func__,
                              KEP_STATUS_FLASH_IMAGE_BAD);
                return KEP_STATUS_FLASH_IMAGE_BAD;
            }
            compare = imageAdaptive;
        }
        if (compare) {
            uint32_t mismatch = 0;
            status = _KepGenericVerifyNvmModule(Handle, Image, ImageSize, module, &mismatch, nullptr);
            if (status != KEP_SUCCESS) {
                if (FailedModule != nullptr) {
                    *FailedModule = module;
                }
                if (MismatchOffset != nullptr) {
                    *MismatchOffset = mismatch;
                }
                KepDebugPrint(KEP_DEBUG_BUS_SCAN, "%s: Error 0x%X - module %d verification failed\n", __func__, status,
                              static_cast<int>(module));
                return status;
            }
        }
        if (Progress != nullptr) {
            Progress((i + 1) * 100 / count);
        }
    }
    return KEP_SUCCESS;
}

}  // namespace

KEP_STATUS _KepDorvIsAdaptiveNvmEnabled(KEP_ADAPTER_HANDLE Handle, void *Image, uint32_t ImageSize,
                                        bool *ImageEnabled, bool *DeviceEnabled)
{
    if (Image == nullptr || ImageEnabled == nullptr || DeviceEnabled == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    void *shadowRam = nullptr;
    uint32_t shadowRamSize = 0;
    KEP_STATUS status =
        KepGetModuleFromComboImage(Handle, DORV_MODULE_SHADOW_RAM, Image, ImageSize, &shadowRam, &shadowRamSize);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "ERROR 0x%X: Cannot get ShadowRAM module from image\n", status);
        return status;
    }
    const auto *words = static_cast<const uint16_t *>(shadowRam);
    const uint32_t wordCount = shadowRamSize / sizeof(uint16_t);
    uint32_t imageMap = 0;
    status = _KepDorvGetNvmMapVersion(Handle, &imageMap, nullptr, words, wordCount);
    if (status == KEP_SUCCESS) {
        status = SideIsAdaptive(Handle, imageMap, words, wordCount, ImageEnabled);
    }
    if (status != KEP_SUCCESS) {
        return status;
    }
    uint32_t deviceMap = 0;
    status = _KepDorvGetNvmMapVersion(Handle, &deviceMap, nullptr, nullptr, 0);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "ERROR 0x%X: Failed to get NVM map version\n", status);
        return status;
    }
    return SideIsAdaptive(Handle, deviceMap, nullptr, 0, DeviceEnabled);
}

KEP_STATUS _KepDorvVerifyNvm(KEP_ADAPTER_HANDLE Handle, void *Image, uint32_t ImageSize, uint32_t *FailedModule,
                             uint32_t *MismatchOffset, KEP_PROGRESS_CALLBACK Progress)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s\n", __func__);
    KEP_STATUS status = _KepDorvAcquireToolsAq(Handle, true);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "%s: Error: Unable to acquire admin queue 0x%X\n", __func__, status);
        return status;
    }
    status = VerifyModules(Handle, Image, ImageSize, FailedModule, MismatchOffset, Progress);
    (void)_KepDorvReleaseToolsAq(Handle);
    return status;
}
