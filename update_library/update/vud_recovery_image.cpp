// The NVM image written to a device in recovery mode: the configured image
// with the manufacturing data of the damaged NVM carried over (MAC
// addresses, PBA, VPD and the family's words) and its CRCs recomputed. An
// image whose preservation or CRC step failed is released before the
// builder returns, so that it can never be written.
#include <cstring>

#include "kepflash.h"
#include "kepos_memory.h"
#include "vud_eepmap.h"
#include "vud_file.h"
#include "vud_image_access.h"
#include "vud_log.h"
#include "vud_nvm_location.h"
#include "vud_recovery.h"
#include "vud_update_steps.h"

namespace {

constexpr uint32_t kShadowRamModule = 0;
constexpr uint32_t kVpdMapType = 1;

// The whole VPD area: 512 words of the module the pointer at word 0x2F names.
constexpr uint32_t kVpdPointerWord = 0x2F;
constexpr uint32_t kVpdWords = 512;
constexpr uint32_t kVpdPreserveId = 12;

// Carries the manufacturing data into the image; the first failure of the
// preservation steps, or 0.
uint32_t PreserveManufacturingData(VUD_DEVICE *Device, KEP_ADAPTER_HANDLE Handle, VUD_LIST *MapList,
                                   VUD_IMAGE_HANDLE *Image)
{
    VUD_PRESERVE_RECORD *imageList = nullptr;
    VUD_PRESERVE_RECORD *deviceList = nullptr;
    uint32_t imageCount = 0;
    uint32_t deviceCount = 0;
    VUD_NVM_LOCATION *crc = nullptr;
    uint32_t crcCount = 0;
    uint32_t status = _VudGetRecoveryNvmArray(Handle, &imageList, &imageCount, &deviceList, &deviceCount, &crc,
                                              &crcCount);
    if (status != VUD_SUCCESS) {
        VUD_LOG_CALL_ERROR("_VudGetRecoveryNvmArray", status);
        return status;
    }
    Device->CrcArray.Items = crc;
    Device->CrcArray.Count = crcCount;
    uint32_t result = _VudPreserveNvm(Handle, Image, imageList, imageCount, deviceList, deviceCount);
    if (result != VUD_SUCCESS) {
        VudLogMessage(VUD_LOG_WARNING, "Restore manufacturing data failed. Please check your device configuration to "
                                       "avoid network outages.\n");
    } else {
        VudLogMessage(VUD_LOG_INFO, "\tManufacturing data was restored successfully.\n");
    }
    VUD_NVMMAP_VPD_BODY *entries = nullptr;
    uint32_t count = 0;
    status = _VudGetVpdWordsFromList(MapList, kVpdMapType, &entries, &count);
    if (status == VUD_SUCCESS) {
        status = _VudGenRecoveryPreserveVpd(Device, Image, entries, count);
    }
    KEP_FREE(entries);
    if (status != VUD_SUCCESS && result == VUD_SUCCESS) {
        result = status;
    }
    return result;
}

// Overwrites the image's VPD fields against a copy of its Shadow RAM module.
uint32_t OverwriteVpd(VUD_DEVICE *Device, KEP_ADAPTER_HANDLE Handle, VUD_LIST *MapList, VUD_IMAGE_HANDLE *Image)
{
    void *start = nullptr;
    uint32_t size = 0;
    if (KepGetModuleFromComboImage(Handle, kShadowRamModule, Image->Data, Image->DataSize, &start, &size) !=
            KEP_SUCCESS ||
        start == nullptr || size == 0) {
        return VUD_NO_IMAGE_FILE;
    }
    auto *copy = static_cast<uint8_t *>(KEP_ALLOCATE(size));
    if (copy == nullptr) {
        return VUD_OUT_OF_MEMORY;
    }
    std::memcpy(copy, start, size);
    VUD_IMAGE_HANDLE shadowRam = {};
    uint32_t status = _VudInitializeImageHandle(Device, VUD_IMAGE_SHADOW_RAM, copy, size, &shadowRam);
    if (status == VUD_SUCCESS) {
        status = _VudOverwriteVpdFields(Device, MapList, &shadowRam, Image);
    }
    if (shadowRam.Buffer == nullptr) {
        KEP_FREE(copy);
    }
    _VudFreeImageHandle(&shadowRam);
    return status;
}

}  // namespace

uint32_t _VudGenRecoveryCreateNvmImage(VUD_DEVICE *Device, VUD_LIST *MapList, VUD_IMAGE_HANDLE *Image)
{
    if (Device == nullptr || Image == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    uint32_t status = _VudValidateManufacturingData(Device, MapList, Image);
    if (status != VUD_SUCCESS && status != VUD_NOT_SUPPORTED) {
        return status;
    }
    if (Image->Data == nullptr) {
        status = _VudCreateImage(Device, Device->Nvm.ImagePath, VUD_IMAGE_KIND_NVM, Image);
        if (status != VUD_SUCCESS) {
            return status;
        }
    }
    KEP_ADAPTER_HANDLE handle = _VudGetDeviceAdapterHandle(Device);
    status = handle == nullptr ? VUD_DEVICE_ERROR : PreserveManufacturingData(Device, handle, MapList, Image);
    if (status == VUD_SUCCESS) {
        status = OverwriteVpd(Device, handle, MapList, Image);
    }
    if (status == VUD_SUCCESS && _VudCalculateNvmCrc(handle, Image, Device->CrcArray.Items,
                                                     Device->CrcArray.Count) != VUD_SUCCESS) {
        status = VUD_RECOVERY_ERROR;
    }
    if (status != VUD_SUCCESS) {
        // Manufacturing data not carried over whole, or CRCs not right: the
        // image would damage the device further and is never written.
        _VudFreeImageHandle(Image);
    }
    return status;
}

uint32_t _VudGenRecoveryPreserveVpd(VUD_DEVICE *Device, VUD_IMAGE_HANDLE *Image, const VUD_NVMMAP_VPD_BODY *Entries,
                                    uint32_t Count)
{
    if (Device == nullptr || Image == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    bool whole = false;
    for (uint32_t i = 0; i < Count && Entries != nullptr; i++) {
        if (Entries[i].Access == VUD_VPD_ALL) {
            whole = true;
            break;
        }
    }
    if (!whole) {
        return VUD_SUCCESS;
    }
    KEP_ADAPTER_HANDLE handle = _VudGetDeviceAdapterHandle(Device);
    if (handle == nullptr) {
        return VUD_DEVICE_ERROR;
    }
    VUD_PRESERVE_RECORD record = {
        {VUD_LOCATION_POINTER, kVpdPointerWord, 0, 0, 0}, kVpdWords, 0, 0, 0xFFFF, kVpdPreserveId, 0, _VudPreserveVPD};
    return _VudPreserveNvm(handle, Image, &record, 1, nullptr, 0);
}

uint32_t _VudRecoveryPba(KEP_ADAPTER_HANDLE Handle, VUD_IMAGE_HANDLE *Image, const VUD_PRESERVE_RECORD *PbaRecord,
                         const VUD_PRESERVE_RECORD *SecondRecord)
{
    if (Image == nullptr || PbaRecord == nullptr || SecondRecord == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    VUD_PRESERVE_RECORD pba = *PbaRecord;
    VUD_PRESERVE_RECORD second = *SecondRecord;
    uint32_t word = pba.Location.Offset1;
    uint16_t first = 0;
    uint16_t pointer = 0;
    uint32_t status = _VudGetImageValue16(Image, word, &first);
    if (status == VUD_SUCCESS) {
        status = _VudGetImageValue16(Image, word + 1, &pointer);
    }
    if (status != VUD_SUCCESS) {
        VUD_LOG_CALL_ERROR("_VudGetImageValue16", status);
        return status;
    }
    if (first == VUD_RECOVERY_PBA_BLOCK_MARK) {
        uint16_t length = 0;
        if ((status = _VudGetImageValue16(Image, pointer, &length)) != VUD_SUCCESS) {
            VUD_LOG_CALL_ERROR("_VudGetImageValue16", status);
            return status;
        }
        if (length > VUD_RECOVERY_PBA_MAX_WORDS) {
            VudDebugPrint("Invalid image. Buffer PBA size is too long [0x%X]. Setting size to the default value "
                          "[0x%X].\n",
                          length, VUD_RECOVERY_PBA_MAX_WORDS);
            length = VUD_RECOVERY_PBA_MAX_WORDS;
            if ((status = _VudSetImageValue16(Image, pointer, length)) != VUD_SUCCESS) {
                VUD_LOG_CALL_ERROR("_VudSetImageValue16", status);
                return status;
            }
        }
        pba.Location = {VUD_LOCATION_WORD, static_cast<uint32_t>(pointer) + 1u, 0, 0, 0};
        pba.Function = nullptr;
        pba.Size = length;
    } else {
        pba.Size = 2;
        second.Size = 2;
    }
    status = _VudPreserveNvmRecord(Handle, Image, &pba, &second);
    if (status != VUD_SUCCESS) {
        VUD_LOG_CALL_ERROR("_VudPreserveNvmRecord", status);
    }
    return status;
}
