// The new option ROM of a device: built from the FLB file's components,
// kept from the device inside a new NVM image, taken out of an NVM image,
// and compared with the option-ROM area after a write.
#include <algorithm>
#include <cstring>

#include "kepflash.h"
#include "kepflashspi.h"
#include "kepos_memory.h"
#include "vud_file.h"
#include "vud_image_access.h"
#include "vud_log.h"
#include "vud_orom.h"
#include "wyxcombo.h"
#include "wyxeeprom.h"
#include "wyxflash.h"

namespace {

constexpr uint32_t kOromFlashModule = 7;
constexpr uint16_t kNoOromWordMask = 0x800;  // set: the image leaves the option ROM out

KEP_ADAPTER_HANDLE AdapterOf(VUD_DEVICE *Device)
{
    KEP_ADAPTER_HANDLE adapter = _VudGetDeviceAdapterHandle(Device);
    if (adapter == nullptr) {
        VUD_LOG_CALL_ERROR("VudGetKepAdapterHandle", VUD_DEVICE_ERROR);
    }
    return adapter;
}

// Reports progress once per percent of Total.
struct Progress {
    KEP_PROGRESS_CALLBACK Callback;
    uint32_t Last = 101;
    void Report(uint64_t Done, uint64_t Total, uint32_t From = 0, uint32_t Span = 100)
    {
        uint32_t percent = From + static_cast<uint32_t>(Total == 0 ? Span : Done * Span / Total);
        if (Callback != nullptr && percent != Last) {
            Callback(percent);
        }
        Last = percent;
    }
};

// 0, or 115 after the difference line when the bytes differ.
uint32_t Compare(const uint8_t *Device, const uint8_t *Image, uint32_t From, uint32_t To, uint32_t Total,
                 Progress &Meter, uint32_t Percent, uint32_t Span)
{
    for (uint32_t i = From; i < To; i++) {
        if (Device[i] != Image[i]) {
            VudLogMessage(VUD_LOG_INFO, "\n");
            VudLogMessage(VUD_LOG_INFO, "Difference found at offset 0x%X [Device=0x%X, Buffer=0x%X] - update required.\n",
                          i, Device[i], Image[i]);
            return VUD_DIFFERENCE_FOUND;
        }
        Meter.Report(i + 1, Total, Percent, Span);
    }
    return VUD_SUCCESS;
}

uint32_t VerifyArea(KEP_ADAPTER_HANDLE Adapter, const uint8_t *Image, uint32_t ImageSize, uint8_t *Area,
                    uint32_t Maximum, KEP_PROGRESS_CALLBACK Callback)
{
    uint32_t start = 0;
    uint32_t flashSize = 0;
    KEP_STATUS kepStatus = WyxGetOpRomStart(Adapter, &start);
    if (kepStatus == KEP_SUCCESS) {
        kepStatus = KepGetFlashSize(Adapter, &flashSize);
    }
    if (kepStatus != KEP_SUCCESS || flashSize == 0) {
        VUD_LOG_CALL_ERROR("KepGetFlashSize", kepStatus);
        return VUD_DEVICE_ERROR;
    }
    uint32_t window = flashSize > start ? std::min(Maximum, flashSize - start) : 0;
    uint32_t inWindow = std::min(ImageSize, window);
    Progress meter{Callback};
    uint32_t status = VUD_SUCCESS;
    if (KepIsFlashModuleSupported(Adapter, kOromFlashModule)) {
        if ((kepStatus = KepReadFlashModule(Adapter, kOromFlashModule, 0, Area, Maximum)) != KEP_SUCCESS) {
            VUD_LOG_CALL_ERROR("KepReadFlashModule", kepStatus);
            return VUD_DEVICE_ERROR;
        }
        status = Compare(Area, Image, 0, inWindow, ImageSize, meter, 0, 100);
    } else {
        for (uint32_t i = 0; i < inWindow; i++) {
            if ((kepStatus = KepReadFlash8(Adapter, start + i, &Area[i])) != KEP_SUCCESS) {
                VUD_LOG_CALL_ERROR("KepReadFlash8", kepStatus);
                return VUD_DEVICE_ERROR;
            }
            meter.Report(i + 1, ImageSize, 0, 50);
        }
        status = Compare(Area, Image, 0, inWindow, ImageSize, meter, 50, 50);
    }
    if (status != VUD_SUCCESS || inWindow == ImageSize) {
        return status;
    }
    // The part of the area beyond the mapped flash: one serial read.
    kepStatus = KepSerialReadFlashImageFromOffset(Adapter, ImageSize - inWindow, Area + inWindow, flashSize, Callback,
                                                  meter.Last > 100 ? 0 : meter.Last);
    if (kepStatus != KEP_SUCCESS) {
        VUD_LOG_CALL_ERROR("KepSerialReadFlashImageFromOffset", kepStatus);
        return VUD_DEVICE_ERROR;
    }
    return Compare(Area, Image, inWindow, ImageSize, ImageSize, meter, 0, 100);
}

}  // namespace

uint32_t _VudReadOromFile(VUD_DEVICE *Device, const char *Path, uint8_t **Flb, uint32_t *Size)
{
    if (Path == nullptr || Flb == nullptr || Size == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    *Flb = nullptr;
    *Size = 0;
    uint32_t size = 0;
    uint32_t status = _VudReadImageFromFile(Device, Path, VUD_IMAGE_KIND_OROM, nullptr, &size);
    if (status != VUD_SUCCESS) {
        VUD_LOG_CALL_ERROR("_VudReadImageFromFile", status);
        return status;
    }
    auto *buffer = static_cast<uint8_t *>(KEP_ALLOCATE(size == 0 ? 1 : size));
    if (buffer == nullptr) {
        return VUD_OUT_OF_MEMORY;
    }
    *Flb = buffer;
    status = _VudReadImageFromFile(Device, Path, VUD_IMAGE_KIND_OROM, buffer, &size);
    if (status != VUD_SUCCESS) {
        VUD_LOG_CALL_ERROR("_VudReadImageFromFile", status);
        return status;
    }
    *Size = size;
    return VUD_SUCCESS;
}

uint32_t _VudCreateOromImage(VUD_DEVICE *Device, const uint8_t *Flb, uint32_t FlbSize, uint8_t *Image,
                             uint32_t *ImageSize, WYX_IMAGE_TYPE_LIST *Combo)
{
    if (Device == nullptr || Flb == nullptr || Image == nullptr || ImageSize == nullptr || Combo == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    KEP_ADAPTER_HANDLE adapter = AdapterOf(Device);
    if (adapter == nullptr) {
        return VUD_DEVICE_ERROR;
    }
    WYX_4PART_DEVICE_ID id = {};
    KEP_STATUS kepStatus = WyxGet4PartDeviceId(adapter, &id);
    if (kepStatus != KEP_SUCCESS) {
        VUD_LOG_CALL_ERROR("WyxGet4PartDeviceId", kepStatus);
        return VUD_IMAGE_NOT_USABLE;
    }
    for (VUD_LIST_NODE *node = VudListGetHead(&Device->Orom.Components); node != nullptr;
         node = VudListGetNext(node)) {
        const auto *component = static_cast<const VUD_OROM_COMPONENT *>(VudListGetItemData(node));
        if (component != nullptr && (component->Flags & VUD_OROM_COMPONENT_IN_IMAGE) != 0) {
            WyxAddImageTypeToList(component->Type, Combo);
        }
    }
    if (!WyxIsComboAllowed(&id, Flb, FlbSize, Combo)) {
        VudLogMessage(VUD_LOG_ERROR, "Unsupported OROM Combo Image.\n");
        return VUD_IMAGE_NOT_USABLE;
    }
    // The signed variant of the shared image: 40-gigabit parts whose NVM
    // word 0 asks for it.
    uint8_t variant = WyxGetSignatureVariant(adapter) != 0 ? 1 : 0;
    kepStatus = WyxKepBuildOpromFromFlb(adapter, Flb, FlbSize, Image, ImageSize, Combo, 0, variant);
    if (kepStatus != KEP_SUCCESS) {
        VUD_LOG_CALL_ERROR("WyxKepBuildOpromFromFlb", kepStatus);
        return VUD_IMAGE_NOT_USABLE;
    }
    return VUD_SUCCESS;
}

uint32_t _VudPreserveOrom(VUD_DEVICE *Device, VUD_IMAGE_HANDLE *Image)
{
    if (Device == nullptr || Image == nullptr || Image->Data == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    KEP_ADAPTER_HANDLE adapter = AdapterOf(Device);
    if (adapter == nullptr) {
        return VUD_DEVICE_ERROR;
    }
    uint8_t *area = nullptr;
    uint32_t size = 0;
    uint32_t status = _VudReadOromImage(adapter, &area, &size);
    uint32_t offset = 0;
    if (status != VUD_SUCCESS) {
        VUD_LOG_CALL_ERROR("_VudReadOromImage", status);
    } else if ((status = _VudGetOromOffset(Device, Image, &offset)) != VUD_SUCCESS) {
        VUD_LOG_CALL_ERROR("_VudGetOromOffset", status);
    } else {
        for (uint64_t i = 0; i < size && offset + i < Image->DataSize; i++) {
            Image->Data[offset + i] = area[i];
        }
    }
    if (area != nullptr) {
        KEP_FREE(area);
    }
    return status;
}

uint32_t _VudGetOromFromNvmImage(VUD_DEVICE *Device, uint8_t *Buffer, uint32_t *Length)
{
    if (Device == nullptr || Buffer == nullptr || Length == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    KEP_ADAPTER_HANDLE adapter = AdapterOf(Device);
    if (adapter == nullptr) {
        return VUD_DEVICE_ERROR;
    }
    VUD_IMAGE_HANDLE image = {};
    uint32_t status = _VudCreateImage(Device, Device->Nvm.ImagePath, VUD_IMAGE_KIND_NVM, &image);
    uint32_t moduleSize = 0;
    uint32_t offset = 0;
    if (status != VUD_SUCCESS) {
        VUD_LOG_CALL_ERROR("_VudCreateImage", status);
    } else if (KEP_STATUS kepStatus = KepGetFlashModuleSizeFromBuffer(adapter, kOromFlashModule, image.Data,
                                                                       image.DataSize, &moduleSize);
               kepStatus != KEP_SUCCESS) {
        VUD_LOG_CALL_ERROR("KepGetFlashModuleSizeFromBuffer", kepStatus);
        status = VUD_DEVICE_ERROR;
    } else if ((status = _VudGetOromOffset(Device, &image, &offset)) != VUD_SUCCESS) {
        VUD_LOG_CALL_ERROR("_VudGetOromOffset", status);
    } else {
        // Bounded by the caller's buffer and by the image.
        uint32_t available = offset < image.DataSize ? image.DataSize - offset : 0;
        uint32_t length = std::min({moduleSize, *Length, available});
        std::memcpy(Buffer, image.Data + offset, length);
        *Length = length;
    }
    _VudFreeImageHandle(&image);
    return status;
}

uint32_t _VudValidateImageOromSupport(VUD_DEVICE *Device, VUD_IMAGE_HANDLE *Image, uint32_t WordIndex,
                                      bool *Supported)
{
    if (Supported == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    *Supported = false;
    if (Device == nullptr || Image == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    uint32_t offset = 0;
    uint32_t status = _VudGetOromOffset(Device, Image, &offset);
    if (status != VUD_SUCCESS) {
        VUD_LOG_CALL_ERROR("_VudGetOromOffset", status);
        return status;
    }
    uint16_t word = 0;
    if ((status = _VudGetImageValue16(Image, WordIndex, &word)) != VUD_SUCCESS) {
        VUD_LOG_CALL_ERROR("_VudGetImageValue16", status);
        return status;
    }
    *Supported = word != 0xFFFF && (word & kNoOromWordMask) == 0;
    return VUD_SUCCESS;
}

uint32_t _VudVerifyOrom(VUD_DEVICE *Device, const uint8_t *Image, uint32_t ImageSize, KEP_PROGRESS_CALLBACK Progress)
{
    bool supported = _VudIsOromSupported(Device);
    _VudLogModuleOperation(VUD_LOG_INFO, "OROM", "verification", "started", supported);
    uint32_t status = VUD_SUCCESS;
    uint32_t maximum = 0;
    uint8_t *area = nullptr;
    KEP_ADAPTER_HANDLE adapter = nullptr;
    if (Device == nullptr || Image == nullptr) {
        VUD_LOG_CALL_ERROR("Invalid parameters", VUD_INVALID_PARAMETER);
        status = VUD_INVALID_PARAMETER;
    } else if ((adapter = AdapterOf(Device)) == nullptr) {
        status = VUD_DEVICE_ERROR;
    } else if ((status = _VudGetMaximumOromSize(adapter, &maximum)) != VUD_SUCCESS) {
        status = VUD_DEVICE_ERROR;
    } else if (maximum < ImageSize) {
        VudLogMessage(VUD_LOG_ERROR, "OROM and buffer image size verification error (Device=%d, Buffer=%d).\n",
                      static_cast<int>(maximum), static_cast<int>(ImageSize));
        status = VUD_DIFFERENCE_FOUND;
    } else if ((area = static_cast<uint8_t *>(KEP_ALLOCATE(maximum == 0 ? 1 : maximum))) == nullptr) {
        status = VUD_OUT_OF_MEMORY;
    } else {
        status = VerifyArea(adapter, Image, ImageSize, area, maximum, Progress);
        if (status == VUD_SUCCESS && Progress != nullptr) {
            Progress(100);
        }
        VudEndProgressLine();
    }
    if (area != nullptr) {
        KEP_FREE(area);
    }
    _VudLogModuleOperation(VUD_LOG_INFO, "OROM", "verification", "finished", supported);
    return status;
}
