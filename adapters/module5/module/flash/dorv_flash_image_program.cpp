// Whole flash images written while no firmware writes the flash (debug and
// blank modes): by byte programming through the registers, or through the
// SPI flash controller of the second generation. A flash that already holds
// an image keeps the device's MAC addresses and gets its Shadow RAM
// checksum stored again.
#include <cstring>
#include <vector>

#include "dorv_flash.h"
#include "dorv_flash_program.h"
#include "dorv_image_write.h"
#include "dorv_services.h"
#include "kepdebugcategories.h"
#include "kepflash.h"
#include "kepmactypes.h"
#include "kepos_debug.h"
#include "kepos_time.h"

namespace {
constexpr uint32_t kImageProbeBytes = 10;
constexpr uint32_t kEraseTries = 10;
constexpr uint32_t kAfterEraseUs = 100;
constexpr uint32_t kWriteTries = 4;
constexpr uint32_t kProgressStep = 10000;
constexpr uint32_t kShadowRamModule = 0;

void Report(KEP_PROGRESS_CALLBACK Progress, uint32_t Offset, uint32_t Size)
{
    if (Progress != nullptr && Offset % kProgressStep == 0) {
        Progress(static_cast<uint32_t>(static_cast<uint64_t>(Offset) * 100 / Size));
    }
}

// Whether the flash holds an image: its first bytes are not all erased.
KEP_STATUS FlashHoldsImage(KEP_ADAPTER_HANDLE Handle, bool *Holds)
{
    uint8_t all = 0xFF;
    for (uint32_t i = 0; i < kImageProbeBytes; i++) {
        uint8_t byte = 0xFF;
        KEP_STATUS status = KepReadFlash8(Handle, i, &byte);
        if (status != KEP_SUCCESS) {
            return status;
        }
        all &= byte;
    }
    *Holds = all != 0xFF;
    return KEP_SUCCESS;
}

// The image to write (*Bytes): the caller's, or a copy (kept in *Copy) whose
// Shadow RAM carries the device's MAC addresses when the flash holds an image
// and the flags allow.
KEP_STATUS ImageToWrite(KEP_ADAPTER_HANDLE Handle, void *Image, uint32_t Size, uint32_t Flags, bool *Holds,
                        std::vector<uint8_t> *Copy, const uint8_t **Bytes, const char *NoModuleText)
{
    if (Image == nullptr || Size == 0) {
        return KEP_INVALID_PARAMETER;
    }
    *Bytes = static_cast<const uint8_t *>(Image);
    KEP_STATUS status = FlashHoldsImage(Handle, Holds);
    if (status != KEP_SUCCESS || !*Holds || (Flags & DORV_IMAGE_NO_DEVICE_FIELDS) != 0) {
        return status;
    }
    Copy->assign(static_cast<uint8_t *>(Image), static_cast<uint8_t *>(Image) + Size);
    void *module = nullptr;
    uint32_t moduleSize = 0;
    status = KepGetModuleFromComboImage(Handle, kShadowRamModule, Copy->data(), Size, &module, &moduleSize);
    if (status != KEP_SUCCESS || module == nullptr) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "%s\n", NoModuleText);
        return status != KEP_SUCCESS ? status : KEP_STATUS_FLASH_IMAGE_BAD;
    }
    std::vector<uint16_t> words(moduleSize / 2);
    std::memcpy(words.data(), module, words.size() * 2);
    status = _KepDorvWriteMacAddressToImage(Handle, words.data(), static_cast<uint32_t>(words.size()));
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "ERROR: Can not update image to write\n");
        return status;
    }
    std::memcpy(module, words.data(), words.size() * 2);
    *Bytes = Copy->data();
    return KEP_SUCCESS;
}

KEP_STATUS UpdateChecksumAfterWrite(KEP_ADAPTER_HANDLE Handle, bool Holds, uint32_t Flags)
{
    if (!Holds || (Flags & DORV_IMAGE_NO_DEVICE_FIELDS) != 0) {
        return KEP_SUCCESS;
    }
    KEP_STATUS status = _KepDorvBlankFlashUpdateChecksum(Handle);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "ERROR: Failed to update checksum\n");
    }
    return status;
}
} // namespace

KEP_STATUS _KepDorvWriteFlashImageEx(KEP_ADAPTER_HANDLE Handle, void *Image, uint32_t Size, uint32_t Flags,
                                     KEP_PROGRESS_CALLBACK Progress)
{
    bool holds = false;
    std::vector<uint8_t> copy;
    const uint8_t *bytes = nullptr;
    KEP_STATUS status =
        ImageToWrite(Handle, Image, Size, Flags, &holds, &copy, &bytes, "ERROR: Problem geting SR module pointer");
    if (status != KEP_SUCCESS) {
        return status;
    }
    if (_KepDorvAdapter(Handle)->MacType == KEP_MAC_TYPE_40G_GENERATION_1) {
        _KepDorvPrepareFlashWrite(Handle);
    }
    if ((Flags & DORV_IMAGE_NO_ERASE) == 0) {
        for (uint32_t attempt = 0; attempt < kEraseTries; attempt++) {
            status = KepEraseFlashImage(Handle);
            if (status == KEP_SUCCESS) {
                break;
            }
        }
        if (status != KEP_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_BUS_SCAN, "ERROR: Flash erase failed 0x%X\n", status);
            return status;
        }
        KepDelayMicroseconds(kAfterEraseUs);
    }
    (void)KepEnableFlashWrite(Handle);
    for (uint32_t offset = 0; offset < Size && status == KEP_SUCCESS; offset++) {
        if (bytes[offset] != 0xFF) {
            status = _KepDorvEmpWriteFlash8(Handle, offset, bytes[offset]);
        }
        Report(Progress, offset, Size);
    }
    (void)KepDisableFlashWrite(Handle);
    if (status != KEP_SUCCESS) {
        return KEP_STATUS_FLASH_WRITE_FAILED;
    }
    return UpdateChecksumAfterWrite(Handle, holds, Flags);
}

KEP_STATUS _KepDorvWriteFlashImage(KEP_ADAPTER_HANDLE Handle, void *Image, uint32_t Size,
                                   KEP_PROGRESS_CALLBACK Progress)
{
    return _KepDorvWriteFlashImageEx(Handle, Image, Size, 0, Progress);
}

KEP_STATUS _KepYthWriteFlashImageEx(KEP_ADAPTER_HANDLE Handle, void *Image, uint32_t Size, uint32_t Flags,
                                    KEP_PROGRESS_CALLBACK Progress)
{
    bool holds = false;
    std::vector<uint8_t> copy;
    const uint8_t *bytes = nullptr;
    KEP_STATUS status =
        ImageToWrite(Handle, Image, Size, Flags, &holds, &copy, &bytes, "ERROR: Problem getting SR module pointer");
    if (status != KEP_SUCCESS) {
        return status;
    }
    if (holds && (Flags & DORV_IMAGE_NO_DEVICE_FIELDS) == 0) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Valid image found in flash - preserve MAC addresses\n");
    }
    const bool owned = _KepDorvAdapter(Handle)->FlashInfo.WriteOwnershipHeld != 0;
    if (!owned && KepAcquireFlashOwnership(Handle, true) != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "ERROR: Failed to acquire flash ownership\n");
        return KEP_STATUS_RESOURCE_UNAVAILABLE;
    }
    if ((Flags & DORV_IMAGE_NO_ERASE) == 0) {
        status = KepEraseFlashImage(Handle);
        if (status != KEP_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_BUS_SCAN, "ERROR: Flash erase failed\n");
        }
    }
    if (status == KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Flash write started.\n");
        for (uint32_t offset = 0; offset < Size && status == KEP_SUCCESS; offset += 4) {
            uint8_t group[4] = {0xFF, 0xFF, 0xFF, 0xFF};
            std::memcpy(group, bytes + offset, Size - offset < 4 ? Size - offset : 4);
            uint32_t value = 0;
            std::memcpy(&value, group, 4);
            if (value != 0xFFFFFFFFu) {
                for (uint32_t attempt = 0; attempt < kWriteTries; attempt++) {
                    status = _KepYthWriteFlash32(Handle, offset, value);
                    if (status == KEP_SUCCESS) {
                        break;
                    }
                }
                if (status != KEP_SUCCESS) {
                    KepDebugPrint(KEP_DEBUG_BUS_SCAN, "ERROR: Flash write failed on offset 0x%X (Status: 0x%X).\n",
                                  offset, status);
                }
            }
            Report(Progress, offset, Size);
        }
    }
    if (status == KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Flash write done.\n");
        status = UpdateChecksumAfterWrite(Handle, holds, Flags);
        if (status == KEP_SUCCESS && Progress != nullptr) {
            Progress(100);
        }
    }
    if (!owned) {
        (void)KepReleaseFlashOwnership(Handle);
    }
    return status;
}

KEP_STATUS _KepYthWriteFlashImage(KEP_ADAPTER_HANDLE Handle, void *Image, uint32_t Size,
                                  KEP_PROGRESS_CALLBACK Progress)
{
    return _KepYthWriteFlashImageEx(Handle, Image, Size, 0, Progress);
}
