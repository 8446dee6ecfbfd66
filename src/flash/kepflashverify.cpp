// Generic verification: of one NVM module (the module of an image compared
// byte by byte with the same module read from the flash) and of the flash
// against a whole image (through the flash window, and the part past the
// window in one serial read).
#include "device_priv_i.h"
#include "kepadapter.h"
#include "kepflash.h"
#include "kepflashlayer.h"
#include "kepflashspi.h"
#include "kepos_debug.h"
#include "kepos_memory.h"

namespace {

constexpr uint32_t kFlashLog = 0x80000;
constexpr const char *kName = "_KepGenericVerifyNvmModule";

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
        return KEP_STATUS_WRONG_MODULE_FOR_DEVICE;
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
    if (status == KEP_STATUS_FLASH_REGION_EMPTY) {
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
        return KEP_STATUS_EEPROM_SIZE_INCORRECT;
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
                          KEP_STATUS_FLASH_IMAGE_BAD, Module, offset);
            KEP_FREE(fromFlash);
            return KEP_STATUS_FLASH_IMAGE_BAD;
        }
        ReportTenth(Progress, offset + 1, moduleSize, fromImage);
    }
    KEP_FREE(fromFlash);
    return KEP_SUCCESS;
}

namespace {

// The part of the image past the flash window: one serial read from the
// first position not reached through the window up to the image's end.
KEP_STATUS VerifyBeyondWindow(KEP_ADAPTER_HANDLE Handle, const uint8_t *Image, uint32_t Position, uint32_t Length,
                              uint32_t *MismatchOffset)
{
    const uint32_t count = Length - Position;
    auto *rest = static_cast<uint8_t *>(KEP_ALLOCATE(count));
    if (rest == nullptr) {
        return KEP_STATUS_RESOURCE_ALLOCATION_FAILED;
    }
    KEP_STATUS status = KepSerialReadFlashImageFromOffset(Handle, count, rest, Position, nullptr, 0);
    if (status != KEP_SUCCESS) {
        *MismatchOffset = Position;
        status = KEP_STATUS_FLASH_READ_FAILED;
    }
    for (uint32_t i = 0; status == KEP_SUCCESS && i < count; i++) {
        if (rest[i] != Image[Position + i]) {
            *MismatchOffset = Position + i;
            status = KEP_STATUS_FLASH_IMAGE_BAD;
        }
    }
    KEP_FREE(rest);
    return status;
}

} // namespace

KEP_STATUS KepGenericVerifyFlash(KEP_ADAPTER_HANDLE Handle, uint32_t StartOffset, void *Image, uint32_t Length,
                                 uint32_t *MismatchOffset, KEP_PROGRESS_CALLBACK Progress)
{
    KEP_ADAPTER_FUNCTION_TABLE *table = _KepGetFunctionTable(Handle);
    if (table == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (Image == nullptr || MismatchOffset == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    const KEP_FLASH_INFO &info = _KepGetAdapterStructure(Handle)->FlashInfo;
    if (info.FlashSize < Length) {
        return KEP_STATUS_FLASH_TOO_SMALL;
    }
    uint32_t skip = 0;
    KEP_STATUS status = _KepCallFamilySlot<&KEP_ADAPTER_FUNCTION_TABLE::AdjustFlashVerifyRange>(table, Handle, &skip);
    if (status != KEP_SUCCESS && status != KEP_STATUS_NOT_IMPLEMENTED) {
        return status;
    }
    status = KepAcquireFlashOwnership(Handle, false);
    if (status != KEP_SUCCESS && status != KEP_STATUS_NOT_IMPLEMENTED) {
        return status;
    }
    uint32_t flashSize = 0;
    (void)KepGetFlashSize(Handle, &flashSize);
    const auto *image = static_cast<const uint8_t *>(Image);
    uint32_t position = skip + StartOffset;
    for (; position < Length && position < flashSize; position++) {
        if (Progress != nullptr && position % 1000 == 0) {
            Progress(static_cast<uint32_t>(static_cast<uint64_t>(position) * 100 / Length));
        }
        uint8_t value = 0;
        status = KepReadFlash8(Handle, position, &value);
        if (status != KEP_SUCCESS || value != image[position]) {
            *MismatchOffset = position;
            (void)KepReleaseFlashOwnership(Handle);
            return status != KEP_SUCCESS ? KEP_STATUS_FLASH_READ_FAILED : KEP_STATUS_FLASH_IMAGE_BAD;
        }
    }
    (void)KepReleaseFlashOwnership(Handle);
    if (position < Length) {
        status = VerifyBeyondWindow(Handle, image, position, Length, MismatchOffset);
        if (status != KEP_SUCCESS) {
            return status;
        }
    }
    if (Progress != nullptr) {
        Progress(100);
    }
    return KEP_SUCCESS;
}
