// Whole NVM images: the shared image write (module by module, the device's
// own Shadow RAM words kept by the shared EEPROM write) and the generic
// module-by-module verification.
#include <vector>

#include "device_priv_i.h"
#include "kepadapter.h"
#include "kepeeprom.h"
#include "kepeepromcrc.h"
#include "kepflash.h"
#include "kepflashlayer.h"
#include "kepos_debug.h"

namespace {

constexpr uint32_t kSharedImageMinimum = 0x100000;
constexpr uint32_t kShadowRamModule = 0;
constexpr uint32_t kOptionRomModule = 7;
constexpr uint32_t kPhyConfigurationModule = 22;
constexpr uint32_t kLastListedModule = 27;
constexpr uint32_t kSkipOptionRom = 0x4;
constexpr uint32_t kKeepDeviceWords = 0x2;

void Report(KEP_PROGRESS_CALLBACK Progress, uint32_t Percent)
{
    if (Progress != nullptr) {
        Progress(Percent);
    }
}

// Modules First..27 the family supports, in increasing order.
std::vector<uint32_t> SupportedModules(KEP_ADAPTER_HANDLE Handle, uint32_t First, bool SkipPhyConfiguration)
{
    std::vector<uint32_t> modules;
    for (uint32_t module = First; module <= kLastListedModule; module++) {
        if (SkipPhyConfiguration && module == kPhyConfigurationModule) {
            continue;
        }
        if (KepIsFlashModuleSupported(Handle, module)) {
            modules.push_back(module);
        }
    }
    return modules;
}

std::vector<uint16_t> ToWords(const uint8_t *Bytes, uint32_t Length)
{
    std::vector<uint16_t> words(Length / 2);
    for (uint32_t i = 0; i < words.size(); i++) {
        words[i] = static_cast<uint16_t>(Bytes[2 * i] | (Bytes[2 * i + 1] << 8));
    }
    return words;
}

KEP_STATUS WriteModules(KEP_ADAPTER_HANDLE Handle, uint8_t *Image, uint32_t ImageSize, uint32_t Flags,
                        KEP_PROGRESS_CALLBACK Progress)
{
    const std::vector<uint32_t> modules = SupportedModules(Handle, kShadowRamModule, false);
    for (uint32_t k = 0; k < modules.size(); k++) {
        const uint32_t module = modules[k];
        Report(Progress, static_cast<uint32_t>(k * 100 / modules.size()));
        void *data = nullptr;
        uint32_t length = 0;
        if (KepGetModuleFromComboImage(Handle, module, Image, ImageSize, &data, &length) != KEP_SUCCESS) {
            return KEP_STATUS_FLASH_IMAGE_BAD;
        }
        if (module == kShadowRamModule) {
            std::vector<uint16_t> words = ToWords(static_cast<const uint8_t *>(data), length);
            const uint8_t keep = (Flags & kKeepDeviceWords) != 0 ? 1 : 0;
            if (KepWriteSharedEepromImage(Handle, words.data(), static_cast<uint32_t>(words.size()), keep, 1,
                                          nullptr) != KEP_SUCCESS) {
                return KEP_STATUS_EEPROM_WRITE_FAILED;
            }
            continue;
        }
        if (module == kOptionRomModule && (Flags & kSkipOptionRom) != 0) {
            continue;
        }
        KEP_STATUS status = KepUpdateFlashModule(Handle, module, data, length);
        if (status != KEP_SUCCESS) {
            return status;
        }
    }
    return KEP_SUCCESS;
}

} // namespace

KEP_STATUS KepGenericWriteSharedFlashImageEx(KEP_ADAPTER_HANDLE Handle, uint8_t *Image, uint32_t ImageSize,
                                             uint32_t Flags, KEP_PROGRESS_CALLBACK Progress)
{
    KepDebugPrint(0x10000, "Entering KepGenericWriteSharedFlashImageEx. \n");
    if (!KepIsAdapterHandleValid(Handle)) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (Image == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    const KEP_EEPROM_INFO *info = KepGetEepromInfoStructure(Handle);
    if (info != nullptr && info->Kind != KEP_EEPROM_KIND_SHADOW_RAM) {
        return KEP_STATUS_NOT_IMPLEMENTED;
    }
    uint32_t flashSize = 0;
    (void)KepGetFlashSize(Handle, &flashSize);
    if (ImageSize < kSharedImageMinimum || ImageSize > flashSize) {
        return KEP_STATUS_FLASH_IMAGE_BAD;
    }
    // The manageability checksums are refreshed in the caller's image.
    std::vector<uint16_t> words = ToWords(Image, ImageSize);
    KEP_STATUS status =
        KepUpdateManageabilityCrcs(Handle, words.data(), static_cast<uint32_t>(words.size()));
    if (status != KEP_SUCCESS) {
        return status;
    }
    for (uint32_t i = 0; i < words.size(); i++) {
        Image[2 * i] = static_cast<uint8_t>(words[i]);
        Image[2 * i + 1] = static_cast<uint8_t>(words[i] >> 8);
    }
    status = WriteModules(Handle, Image, ImageSize, Flags, Progress);
    Report(Progress, 100);
    return status;
}

KEP_STATUS KepGenericWriteSharedFlashImage(KEP_ADAPTER_HANDLE Handle, uint8_t *Image, uint32_t ImageSize,
                                           KEP_PROGRESS_CALLBACK Progress)
{
    return KepGenericWriteSharedFlashImageEx(Handle, Image, ImageSize, 0, Progress);
}

KEP_STATUS KepGenericVerifyNvm(KEP_ADAPTER_HANDLE Handle, void *Image, uint32_t ImageSize, uint32_t *FailedModule,
                               uint32_t *MismatchOffset, KEP_PROGRESS_CALLBACK Progress)
{
    const std::vector<uint32_t> modules = SupportedModules(Handle, 1, true);
    for (uint32_t k = 0; k < modules.size(); k++) {
        const uint32_t module = modules[k];
        uint32_t size = 0;
        KEP_STATUS status = KepGetFlashModuleSize(Handle, module, &size);
        if (status != KEP_SUCCESS) {
            return status;
        }
        status = _KepGenericVerifyNvmModule(Handle, Image, ImageSize, module, MismatchOffset, nullptr);
        Report(Progress, static_cast<uint32_t>((k + 1) * 100 / modules.size()));
        if (status == KEP_STATUS_FLASH_REGION_EMPTY) {
            KepDebugPrint(0x80000, "%s: Warning 0x%X - Empty module %d pointer\n", "KepGenericVerifyNvm", status,
                          module);
            continue;
        }
        if (status != KEP_SUCCESS) {
            if (FailedModule != nullptr) {
                *FailedModule = module;
            }
            KepDebugPrint(0xC0000, "%s: Error 0x%X - module %d verification failed\n", "KepGenericVerifyNvm",
                          status, module);
            return status;
        }
    }
    return KEP_SUCCESS;
}
