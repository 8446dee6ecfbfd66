// Verification after a write: the device is read back and compared with the
// image that was written. What an update leaves unchanged on the device
// (preserved words, a kept option ROM) is first carried into a private copy
// of the image, so that only a real difference is reported (115).
#include <cstring>

#include "kepflash.h"
#include "kepoffload.h"
#include "kepos_memory.h"
#include "kepphynvm.h"
#include "vud_device_image.h"
#include "vud_device_runflags.h"
#include "vud_family_device_rules.h"
#include "vud_inventory_text.h"
#include "vud_update_log.h"
#include "vud_orom.h"
#include "vud_update_steps.h"

namespace {

// MAC types whose flash holds no copy of the option ROM to compare when it
// is kept.
bool KeepsOromOutsideImage(uint64_t MacType)
{
    return _VudMacTypeHasFacts(MacType, VUD_MAC_FACT_OROM_OUTSIDE_IMAGE);
}

// MAC types verified module by module.
bool VerifiesByModule(uint64_t MacType)
{
    return _VudMacTypeHasFacts(MacType, VUD_MAC_FACT_VERIFY_BY_MODULE);
}

void Progress(KEP_PROGRESS_CALLBACK Callback, uint32_t Percent)
{
    if (Callback != nullptr) {
        Callback(Percent);
    }
}

// The progress of a byte comparison over Length bytes at byte I: about
// every hundredth of the length, and at the last byte.
void ComparisonProgress(KEP_PROGRESS_CALLBACK Callback, uint32_t I, uint32_t Length)
{
    bool show = I + 1 == Length || (Length >= 100 ? I % (Length / 100) == 0 : (100 * I) % Length == 0);
    if (show) {
        Progress(Callback, static_cast<uint32_t>(100ull * (I + 1) / Length));
    }
}

void FlashLine(bool Flash, const char *State)
{
    _VudLogModuleOperation(VUD_LOG_INFO, "Flash", "verification", State, Flash);
}

// The copy of the image with what the update keeps taken from the device.
uint32_t PrepareCopy(VUD_DEVICE *Device, KEP_ADAPTER_HANDLE Handle, VUD_PRESERVE_RECORD *Exclusions, uint32_t Count,
                     bool KeepOrom, VUD_IMAGE_HANDLE *Copy)
{
    uint32_t status = VUD_SUCCESS;
    if (_VudIsDorvDevice(Handle)) {
        if ((status = _VudRemoveEepromOffsets(Handle, Exclusions, &Count)) != VUD_SUCCESS) {
            VUD_UPDATE_LOG_ERROR("_VudRemoveEepromOffsets", status);
            return status;
        }
        if ((status = _VudPreserveNvm(Handle, Copy, Exclusions, Count, nullptr, 0)) != VUD_SUCCESS) {
            VUD_UPDATE_LOG_ERROR("_VudPreserveNvm", status);
            return status;
        }
    }
    if ((KeepOrom || Device->Orom.ImagePath[0] != '\0') && _VudIsOromSupported(Device)) {
        if ((status = _VudPreserveOrom(Device, Copy)) != VUD_SUCCESS) {
            VUD_UPDATE_LOG_ERROR("_VudPreserveOrom", status);
        }
    }
    return status;
}

uint32_t CompareCopy(KEP_ADAPTER_HANDLE Handle, uint64_t MacType, VUD_IMAGE_HANDLE *Copy,
                     KEP_PROGRESS_CALLBACK Callback)
{
    uint32_t status = VUD_SUCCESS;
    uint32_t offset = 0;
    if (VerifiesByModule(MacType)) {
        uint32_t module = 0;
        KEP_STATUS verified = KepVerifyNvm(Handle, Copy->Data, Copy->DataSize, &module, &offset, Callback);
        if (verified != KEP_SUCCESS) {
            VUD_UPDATE_LOG_ERROR("KepVerifyNvm", verified);
            VudLogMessage(VUD_LOG_INFO, "Difference found in module %s at offset 0x%X - update required.\n",
                          VudGetModuleTypeName(module), offset);
            status = VUD_DIFFERENCE_FOUND;
        }
    } else {
        KEP_STATUS verified = KepVerifyFlash(Handle, 0, Copy->Data, Copy->DataSize, &offset, Callback);
        if (verified != KEP_SUCCESS) {
            VUD_UPDATE_LOG_ERROR("KepVerifyFlash", verified);
            if (offset != 0) {
                VudLogMessage(VUD_LOG_INFO, "Difference found at offset 0x%X - update required.\n", offset);
            }
            status = VUD_DIFFERENCE_FOUND;
        }
    }
    VudEndProgressLine();
    return status;
}

}  // namespace

uint32_t _VudVerifyFlash(VUD_DEVICE *Device, VUD_PRESERVE_RECORD *Exclusions, uint32_t Count,
                         KEP_PROGRESS_CALLBACK Callback, VUD_IMAGE_HANDLE Image)
{
    if (Device == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    bool flash = _VudIsFlashSupported(Device);
    FlashLine(flash, "started");
    Progress(Callback, 0);
    KEP_ADAPTER_HANDLE handle = _VudGetDeviceAdapterHandle(Device);
    if (handle == nullptr) {
        VUD_UPDATE_LOG_ERROR("VudGetKepAdapterHandle", VUD_DEVICE_ERROR);
        return VUD_DEVICE_ERROR;
    }
    uint64_t macType = KepGetMacType(handle);
    bool keepOrom = VudIsFlagSet(VUD_RUN_KEEP_OROM) || Device->Orom.Skip != 0;
    if (keepOrom && KeepsOromOutsideImage(macType)) {
        Progress(Callback, 100);
        VudEndProgressLine();
        FlashLine(flash, "finished");
        return VUD_SUCCESS;
    }
    if (Image.Data == nullptr || Image.DataSize == 0) {
        return VUD_INVALID_PARAMETER;
    }
    auto *bytes = static_cast<uint8_t *>(KEP_ALLOCATE(Image.DataSize));
    if (bytes == nullptr) {
        VUD_UPDATE_LOG_ERROR("KepAllocateMemory", VUD_OUT_OF_MEMORY);
        return VUD_OUT_OF_MEMORY;
    }
    std::memcpy(bytes, Image.Data, Image.DataSize);
    VUD_IMAGE_HANDLE copy = {};
    uint32_t status = _VudInitializeImageHandle(Device, Image.Kind, bytes, Image.DataSize, &copy);
    if (status != VUD_SUCCESS) {
        KEP_FREE(bytes);
        return status;
    }
    status = PrepareCopy(Device, handle, Exclusions, Count, keepOrom, &copy);
    if (status == VUD_SUCCESS) {
        status = CompareCopy(handle, macType, &copy, Callback);
    }
    _VudFreeImageHandle(&copy);
    FlashLine(flash, "finished");
    return status;
}

uint32_t _VudVerifyShadowRam(VUD_DEVICE *Device, VUD_LIST *MapList, VUD_IMAGE_HANDLE Image)
{
    if (Device == nullptr || MapList == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    KEP_ADAPTER_HANDLE handle = _VudGetDeviceAdapterHandle(Device);
    if (handle == nullptr) {
        VUD_UPDATE_LOG_ERROR("VudGetKepAdapterHandle", VUD_DEVICE_ERROR);
        return VUD_DEVICE_ERROR;
    }
    void *start = nullptr;
    uint32_t size = 0;
    KEP_STATUS found =
        KepGetModuleFromComboImage(handle, VUD_FLASH_MODULE_SHADOW_RAM, Image.Data, Image.DataSize, &start, &size);
    if (found != KEP_SUCCESS) {
        VUD_UPDATE_LOG_ERROR("KepGetModuleFromComboImage", found);
        return VUD_INVENTORY_ERROR;
    }
    // The handle looks into the combined image; it owns nothing and is not
    // freed.
    VUD_IMAGE_HANDLE shadowRam = {};
    uint32_t status =
        _VudInitializeImageHandle(Device, VUD_IMAGE_SHADOW_RAM, static_cast<uint8_t *>(start), size, &shadowRam);
    if (status != VUD_SUCCESS) {
        VUD_UPDATE_LOG_ERROR("_VudInitializeImageHandle", status);
        return status;
    }
    status = _VudVerifyEeprom(Device, MapList, &shadowRam);
    if (status == VUD_DIFFERENCE_FOUND) {
        return VUD_SUCCESS;
    }
    if (status != VUD_SUCCESS) {
        VUD_UPDATE_LOG_ERROR("_VudVerifyEeprom", status);
    }
    return status;
}

uint32_t _VudVerifyIdeeprom(VUD_DEVICE *Device, VUD_IMAGE_HANDLE Image)
{
    if (Device == nullptr || Image.Data == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    KEP_ADAPTER_HANDLE handle = _VudGetDeviceAdapterHandle(Device);
    if (handle == nullptr) {
        VUD_UPDATE_LOG_ERROR("VudGetKepAdapterHandle", VUD_INVALID_PARAMETER);
        return VUD_INVALID_PARAMETER;
    }
    uint32_t size = 0;
    uint32_t status = _VudGetPhyIdNvmSize(handle, &size);
    if (status != VUD_SUCCESS) {
        VUD_UPDATE_LOG_ERROR("_VudGetPhyIdNvmSize", status);
        return VUD_DEVICE_ERROR;
    }
    return _VudCompareIdeeprom(handle, Image, size);
}

uint32_t _VudCompareIdeeprom(KEP_ADAPTER_HANDLE Handle, const VUD_IMAGE_HANDLE &Image, uint32_t DeviceSize)
{
    if (Image.Data == nullptr || Image.DataSize == 0) {
        return VUD_INVALID_PARAMETER;
    }
    // Bytes past the shorter of the two would be compared with nothing.
    if (Image.DataSize != DeviceSize) {
        VudDebugPrint("ID EEPROM image size 0x%X differs from the PHY ID NVM size 0x%X.\n", Image.DataSize,
                      DeviceSize);
        return VUD_SIZE_MISMATCH;
    }
    auto *device = static_cast<uint8_t *>(KEP_ALLOCATE(DeviceSize));
    if (device == nullptr) {
        VUD_UPDATE_LOG_ERROR("KepAllocateMemory", VUD_OUT_OF_MEMORY);
        return VUD_OUT_OF_MEMORY;
    }
    uint32_t status = VUD_SUCCESS;
    VudSetProgressRange(0, 50);
    KEP_STATUS read = KepReadPhyIdNvmImage(Handle, device, DeviceSize, VudShowProgress);
    if (read != KEP_SUCCESS) {
        VUD_UPDATE_LOG_ERROR("KepReadPhyIdNvmImage", read);
        status = VUD_DEVICE_ERROR;
    } else {
        VudSetProgressRange(50, 100);
        for (uint32_t i = 0; i < Image.DataSize; i++) {
            ComparisonProgress(VudShowProgress, i, Image.DataSize);
            if (Image.Data[i] != device[i]) {
                VudDebugPrint("ID EEPROM verification failed at offset 0x%X.\n", i);
                status = VUD_DIFFERENCE_FOUND;
                break;
            }
        }
    }
    VudEndProgressLine();
    VudResetProgressRange();
    KEP_FREE(device);
    return status;
}

uint32_t _VudVerifyModule(KEP_ADAPTER_HANDLE Handle, const uint8_t *Bytes, uint32_t Size, uint32_t Module,
                          uint32_t *MismatchOffset, KEP_PROGRESS_CALLBACK Callback)
{
    if (Size == 0 || Bytes == nullptr || MismatchOffset == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    Progress(Callback, 0);
    uint32_t moduleSize = 0;
    KEP_STATUS kepStatus = KepGetFlashModuleSize(Handle, Module, &moduleSize);
    if (kepStatus != KEP_SUCCESS) {
        VUD_UPDATE_LOG_ERROR("KepGetFlashModuleSize", kepStatus);
        return VUD_DEVICE_ERROR;
    }
    if (moduleSize != Size) {
        return VUD_SIZE_MISMATCH;
    }
    auto *device = static_cast<uint8_t *>(KEP_ALLOCATE(Size));
    if (device == nullptr) {
        VUD_UPDATE_LOG_ERROR("KepAllocateMemory", VUD_OUT_OF_MEMORY);
        return VUD_OUT_OF_MEMORY;
    }
    uint32_t status = VUD_SUCCESS;
    kepStatus = KepReadFlashModule(Handle, Module, 0, device, Size);
    if (kepStatus != KEP_SUCCESS) {
        VUD_UPDATE_LOG_ERROR("KepReadFlashModule", kepStatus);
        status = VUD_DEVICE_ERROR;
    } else {
        for (uint32_t i = 0; i < Size; i++) {
            if (Bytes[i] != device[i]) {
                *MismatchOffset = i;
                status = VUD_DIFFERENCE_FOUND;
                break;
            }
            ComparisonProgress(Callback, i, Size);
        }
    }
    KEP_FREE(device);
    VudEndProgressLine();
    return status;
}
