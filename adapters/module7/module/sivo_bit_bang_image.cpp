// The whole-flash operations of a 100-gigabit adapter in global blank-flash
// mode, on the bit-banged SPI road: write (an image that fits the flash;
// erase, then 32-byte pages with their erased bytes left alone), read,
// erase, verify and the shared write.
#include <cstring>

#include "kepflash.h"
#include "kepos_debug.h"
#include "sivo_bit_bang.h"
#include "sivo_i.h"
#include "sivo_svc_i.h"

namespace {

constexpr uint32_t kPage = 32;

// Every operation here runs in global blank-flash mode only.
bool InGlobalBlankMode(KEP_ADAPTER_HANDLE Handle)
{
    if (KepGetFlashMode(Handle) != SIVO_FLASH_MODE_GLOBAL_BLANK) {
        KepDebugPrint(kSivoModuleLog, "ERROR: Not in global blank flash mode.");
        return false;
    }
    return true;
}

uint32_t Percent(uint32_t Part, uint32_t Whole)
{
    return Whole == 0 ? 100 : static_cast<uint32_t>(static_cast<uint64_t>(Part) * 100 / Whole);
}

} // namespace

KEP_STATUS _KepSivoBitBangWriteFlashImage(KEP_ADAPTER_HANDLE Handle, void *Image, uint32_t Length,
                                          KEP_PROGRESS_CALLBACK Progress)
{
    if (!InGlobalBlankMode(Handle)) {
        return KEP_STATUS_FEATURE_NOT_ENABLED;
    }
    if (Image == nullptr) {
        KepDebugPrint(kSivoModuleLog, "ERROR: Invalid parameter");
        return KEP_INVALID_PARAMETER;
    }
    uint32_t flashSize = 0;
    KEP_STATUS status = KepGetFlashSize(Handle, &flashSize);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(kSivoModuleLog, "ERROR: Failed to getting Flash Size");
        return status;
    }
    // Without firmware the flash size is not known beyond its first sector;
    // an image longer than that is refused before anything is erased rather
    // than cut to the size and reported written.
    if (Length > flashSize) {
        KepDebugPrint(kSivoModuleLog, "ERROR: Flash size is too small to fit image.");
        return KEP_STATUS_FLASH_TOO_SMALL;
    }
    status = KepEraseFlashImage(Handle);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(kSivoModuleLog, "ERROR: Could not erase the flash");
        return status;
    }
    if (Progress != nullptr) {
        Progress(0);
    }
    const uint8_t *bytes = static_cast<const uint8_t *>(Image);
    for (uint32_t offset = 0; offset < Length; offset += kPage) {
        const uint32_t page = Length - offset < kPage ? Length - offset : kPage;
        status = _KepSivoBitBangProgramBlank(Handle, offset, bytes + offset, page);
        if (status != KEP_SUCCESS) {
            KepDebugPrint(kSivoModuleLog, "ERROR while programming the page at offset: 0x%X", offset);
            return status;
        }
        if (Progress != nullptr) {
            Progress(Percent(offset, Length));
        }
    }
    return KEP_SUCCESS;
}

KEP_STATUS _KepSivoBitBangReadFlashImage(KEP_ADAPTER_HANDLE Handle, void *Buffer, uint32_t *Length,
                                         KEP_PROGRESS_CALLBACK Progress)
{
    if (!InGlobalBlankMode(Handle)) {
        return KEP_STATUS_FEATURE_NOT_ENABLED;
    }
    if (Buffer == nullptr || Length == nullptr) {
        KepDebugPrint(kSivoModuleLog, "ERROR: Invalid parameter");
        return KEP_INVALID_PARAMETER;
    }
    uint32_t flashSize = 0;
    KEP_STATUS status = KepGetFlashSize(Handle, &flashSize);
    if (status != KEP_SUCCESS) {
        return status;
    }
    if (*Length < flashSize) {
        *Length = flashSize;
        KepDebugPrint(kSivoModuleLog, "ERROR: The buffer is smaller than the flash size");
        return KEP_STATUS_NOT_ENOUGH_SPACE;
    }
    uint8_t *bytes = static_cast<uint8_t *>(Buffer);
    for (uint32_t offset = 0; offset < flashSize; offset += kPage) {
        const uint32_t page = flashSize - offset < kPage ? flashSize - offset : kPage;
        status = _KepSivoBitBangRead(Handle, offset, bytes + offset, page);
        if (status != KEP_SUCCESS) {
            KepDebugPrint(kSivoModuleLog, "ERROR while reading the page at offset: 0x%X", offset);
            return status;
        }
        if (Progress != nullptr) {
            Progress(Percent(offset, flashSize));
        }
    }
    *Length = flashSize;
    return KEP_SUCCESS;
}

KEP_STATUS _KepSivoBitBangEraseFlashImage(KEP_ADAPTER_HANDLE Handle)
{
    if (!InGlobalBlankMode(Handle)) {
        return KEP_STATUS_FEATURE_NOT_ENABLED;
    }
    uint32_t flashSize = 0;
    KEP_STATUS status = KepGetFlashSize(Handle, &flashSize);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(kSivoModuleLog, "ERROR: Get flash size failed.");
        return status;
    }
    status = _KepSivoBitBangErase(Handle, 0, flashSize);
    KepDebugPrint(kSivoModuleLog, status != KEP_SUCCESS ? "ERROR: Could not erase the flash" : "Flash erase done.");
    return status;
}

KEP_STATUS _KepSivoBitBangVerifyFlash(KEP_ADAPTER_HANDLE Handle, uint32_t StartOffset, void *Image, uint32_t Length,
                                      uint32_t *MismatchOffset, KEP_PROGRESS_CALLBACK Progress)
{
    (void)StartOffset;
    if (_KepSivoGetAdapter(Handle) == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (!InGlobalBlankMode(Handle)) {
        return KEP_STATUS_FEATURE_NOT_ENABLED;
    }
    if (Image == nullptr || MismatchOffset == nullptr) {
        KepDebugPrint(kSivoModuleLog, "ERROR: Invalid parameters");
        return KEP_INVALID_PARAMETER;
    }
    uint32_t flashSize = 0;
    KEP_STATUS status = KepGetFlashSize(Handle, &flashSize);
    if (status != KEP_SUCCESS) {
        return status;
    }
    if (Length < flashSize) {
        KepDebugPrint(kSivoModuleLog, "ERROR: The buffer is smaller than the flash size");
        return KEP_STATUS_FLASH_IMAGE_BAD;
    }
    const uint8_t *image = static_cast<const uint8_t *>(Image);
    for (uint32_t offset = 0; offset < flashSize; offset += kPage) {
        const uint32_t page = flashSize - offset < kPage ? flashSize - offset : kPage;
        uint8_t flash[kPage] = {};
        uint8_t expected[kPage] = {};
        if (_KepSivoBitBangRead(Handle, offset, flash, page) != KEP_SUCCESS) {
            return KEP_STATUS_FLASH_READ_FAILED;
        }
        std::memcpy(expected, image + offset, page);
        if (std::memcmp(flash, expected, kPage) != 0) {
            uint32_t at = 0;
            while (flash[at] == expected[at]) {
                at++;
            }
            *MismatchOffset = offset + at;
            return KEP_STATUS_FLASH_IMAGE_BAD;
        }
        if (Progress != nullptr) {
            Progress(Percent(offset, flashSize));
        }
    }
    return KEP_SUCCESS;
}

KEP_STATUS _KepSivoBitBangWriteSharedFlashImageEx(KEP_ADAPTER_HANDLE Handle, void *Image, uint32_t Size,
                                                  uint32_t Flags, KEP_PROGRESS_CALLBACK Progress)
{
    (void)Flags;
    if (!InGlobalBlankMode(Handle)) {
        return KEP_STATUS_FEATURE_NOT_ENABLED;
    }
    if (Image == nullptr) {
        KepDebugPrint(kSivoModuleLog, "ERROR: Invalid parameter");
        return KEP_INVALID_PARAMETER;
    }
    return KepWriteFlashImage(Handle, Image, Size, Progress);
}
