// The generic verification of one NVM module: the module of an image is
// compared byte by byte with the same module read from the flash.
#include "kepflash.h"
#include "kepos.h"

namespace {

constexpr uint32_t kFlashLog = 0x80000;
constexpr const char *kName = "_KepGenericVerifyNvmModule";
constexpr KEP_STATUS kEmptyModulePointer = 0xC86A2036u;
constexpr KEP_STATUS kModuleSizeMismatch = 0xC86A201Bu;

// Progress after each tenth of the module: percent done, the module data,
// the remainder of the percentage's division and the module size.
void ReportTenth(KEP_MODULE_PROGRESS_CALLBACK Progress, uint32_t Done, uint32_t Size, const uint8_t *Data)
{
    if (Progress == nullptr || Size < 10 || Done % (Size / 10) != 0) {
        return;
    }
    const uint64_t scaled = static_cast<uint64_t>(Done) * 100;
    Progress(scaled / Size, reinterpret_cast<const char *>(Data), scaled % Size, Size);
}

} // namespace

KEP_STATUS _KepGenericVerifyNvmModule(KEP_ADAPTER_HANDLE Handle, void *Image, uint32_t ImageLength, uint32_t Module,
                                      uint32_t *MismatchOffset, KEP_MODULE_PROGRESS_CALLBACK Progress)
{
    if (Handle == nullptr || Image == nullptr || MismatchOffset == nullptr || ImageLength == 0) {
        KepDebugPrint(kFlashLog, "%s: Error: Invalid parameter\n", kName);
        return KEP_INVALID_PARAMETER;
    }
    if (!KepIsFlashModuleSupported(Handle, Module)) {
        KepDebugPrint(kFlashLog, "%s: Error: Module %d is not supported\n", kName, Module);
        return KEP_STATUS_MODULE_NOT_SUPPORTED;
    }
    uint32_t flashModuleSize = 0;
    KEP_STATUS status = KepGetFlashModuleSize(Handle, Module, &flashModuleSize);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(kFlashLog, "Error: Unable to get module size\n");
        return status;
    }
    void *moduleData = nullptr;
    uint32_t moduleSize = 0;
    status = KepGetModuleFromComboImage(Handle, Module, Image, ImageLength, &moduleData, &moduleSize);
    if (status == kEmptyModulePointer) {
        KepDebugPrint(kFlashLog, "%s: Error 0x%X - Empty module %d pointer\n", kName, status, Module);
        return status;
    }
    if (status != KEP_SUCCESS) {
        KepDebugPrint(kFlashLog, "%s: Error 0x%X - Problem getting module %d from combo image\n", kName, status,
                      Module);
        return status;
    }
    if (flashModuleSize < moduleSize) {
        KepDebugPrint(kFlashLog,
                      "%s: Error: Mismatch between sizes of module %d in flash (%d bytes) and file (%d bytes)\n",
                      kName, Module, flashModuleSize, moduleSize);
        return kModuleSizeMismatch;
    }
    if (moduleSize == 0) {
        return KEP_SUCCESS;
    }
    auto *fromFlash = static_cast<uint8_t *>(KEP_ALLOCATE(moduleSize));
    if (fromFlash == nullptr) {
        KepDebugPrint(kFlashLog, "%s: Error: Unable to allocate ModuleBufferFromFlash memory\n", kName);
        return KEP_STATUS_RESOURCE_ALLOCATION_FAILED;
    }
    status = KepReadFlashModule(Handle, Module, 0, fromFlash, moduleSize);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(kFlashLog, "%s: Error 0x%X - read module %d failed\n", kName, status, Module);
        KEP_FREE(fromFlash);
        return status;
    }
    const auto *fromImage = static_cast<const uint8_t *>(moduleData);
    for (uint32_t offset = 0; offset < moduleSize; offset++) {
        if (fromFlash[offset] != fromImage[offset]) {
            *MismatchOffset = offset;
            KepDebugPrint(kFlashLog, "%s: Error 0x%X - module %d verification failed on offset 0x%X\n", kName,
                          KEP_STATUS_VERIFICATION_FAILED, Module, offset);
            KEP_FREE(fromFlash);
            return KEP_STATUS_VERIFICATION_FAILED;
        }
        ReportTenth(Progress, offset + 1, moduleSize, fromImage);
    }
    KEP_FREE(fromFlash);
    return KEP_SUCCESS;
}
