// The checks of a single-bank device's new NVM image before it is written:
// the VPD checksum of device and image (slot 33), the image's fitness and
// its LAN-on-motherboard bit (slot 48), its signature (slot 49), and the
// security revision of one of its modules (slot 64).
#include <cstring>
#include <memory>

#include "kepflash.h"
#include "kepos_memory.h"
#include "kepstatus.h"
#include "vud_eepmap.h"
#include "vud_gen_device.h"
#include "vud_gen_device_handle.h"
#include "vud_image_access.h"
#include "vud_nvm_log.h"
#include "vud_update_steps.h"
#include "vud_vpd.h"
#include "vud_wyx.h"
#include "wyxflash.h"
#include "wyxvpd.h"

namespace {

// Byte of a module's CSS header that holds the security revision.
constexpr uint32_t kCssRevisionOffset = 40;
// Modules whose CSS header stands at their end.
constexpr uint32_t kTrailingCssModules[] = {1, 2, 7, 13, 16, 17, 18, 19};
// The validation mask that checks the image's signatures.
constexpr uint32_t kSecurityModuleSignature = 1;

bool CssAtEnd(uint32_t Module)
{
    for (uint32_t m : kTrailingCssModules) {
        if (m == Module) {
            return true;
        }
    }
    return false;
}

}  // namespace

uint32_t _VudGenCheckVpdIntegrity(VUD_DEVICE *Device, VUD_IMAGE_HANDLE *Image)
{
    KEP_ADAPTER_HANDLE handle = nullptr;
    uint32_t ready = _VudGenTakeDeviceHandle(Device, Image != nullptr, __func__, &handle);
    if (ready != VUD_SUCCESS) {
        return ready;
    }
    auto deviceVpd = std::make_unique<VPD_IMAGE>();
    uint16_t loaded = LoadVPD(handle, deviceVpd.get());
    if (loaded == VPD_ERROR_BLANK) {
        VudLogMessage(VUD_LOG_WARNING, "VPD module in the device is blank.\n");
        return VUD_SUCCESS;
    }
    if (loaded != VPD_SUCCESS) {
        VUD_GEN_LOG_ERROR("LoadVPD", loaded);
        return VUD_VPD_INTEGRITY_WARNING;
    }
    uint32_t size = 0;
    uint32_t status = _VudGetMaxVpdSize(handle, &size);
    if (status != VUD_SUCCESS) {
        VUD_GEN_LOG_ERROR("_VudGetMaxVpdSize", status);
        return status;
    }
    const uint32_t words = (size + 1) / 2;
    auto *buffer = static_cast<uint16_t *>(KEP_ALLOCATE((words == 0 ? 1 : words) * sizeof(uint16_t)));
    if (buffer == nullptr) {
        VUD_GEN_LOG_ERROR("KepAllocateMemory", VUD_OUT_OF_MEMORY);
        return VUD_OUT_OF_MEMORY;
    }
    status = _VudCopyVpdFromNvmImage(Device, Image, buffer, words);
    if (status == VUD_POINTER_NOT_SET) {
        VudLogMessage(VUD_LOG_INFO, "VPD pointer is not set.\n");
        KEP_FREE(buffer);
        return VUD_SUCCESS;
    }
    if (status != VUD_SUCCESS) {
        VUD_GEN_LOG_ERROR("_VudCopyVpdFromNvmImage", status);
        KEP_FREE(buffer);
        return status;
    }
    auto imageVpd = std::make_unique<VPD_IMAGE>();
    loaded = LoadVPDFromBuffer(buffer, words, imageVpd.get());
    KEP_FREE(buffer);
    if (loaded == VPD_ERROR_BLANK) {
        VudLogMessage(VUD_LOG_WARNING, "VPD module in the image is blank.\n");
        return VUD_SUCCESS;
    }
    if (loaded != VPD_SUCCESS) {
        VUD_GEN_LOG_ERROR("LoadVPDFromBuffer", loaded);
        return VUD_VPD_INTEGRITY_WARNING;
    }
    const uint8_t deviceChecksum = GetVPDChecksum(deviceVpd.get());
    const uint8_t imageChecksum = GetVPDChecksum(imageVpd.get());
    if (deviceChecksum != imageChecksum) {
        VudLogMessage(VUD_LOG_ERROR, "VPD checksum was changed [device checksum: 0x%2X, image checksum: 0x%2X].\n",
                      deviceChecksum, imageChecksum);
        return VUD_VPD_INTEGRITY_WARNING;
    }
    return VUD_SUCCESS;
}

bool _VudGenIsNvmUnreachable(KEP_STATUS Status)
{
    return Status == KEP_STATUS_FLASH_BUSY || Status == KEP_STATUS_RESOURCE_BUSY ||
           Status == KEP_STATUS_FLASH_REGION_PROTECTED || Status == KEP_STATUS_ACCESS_DENIED ||
           Status == KEP_STATUS_TIMEOUT || Status == KEP_STATUS_ADMINQ_COMMAND_TIMEOUT;
}

uint32_t _VudGenCheckModulesWithinImage(KEP_ADAPTER_HANDLE Handle, const VUD_IMAGE_HANDLE *Image, uint32_t First,
                                        uint32_t Last)
{
    for (uint32_t module = First; module <= Last; module++) {
        if (!KepIsFlashModuleSupported(Handle, module)) {
            continue;
        }
        void *start = nullptr;
        uint32_t size = 0;
        // A bad image, or (for a module the device has, with the image at
        // hand) a pointer word or offset beyond the image's end.
        const KEP_STATUS cut = KepGetModuleFromComboImage(Handle, module, Image->Data, Image->DataSize, &start, &size);
        if (cut == KEP_STATUS_FLASH_IMAGE_BAD || cut == KEP_INVALID_PARAMETER) {
            VudDebugPrint("Module %u of the image does not lie within the image.\n", module);
            return VUD_FLASH_BAD_IMAGE;
        }
    }
    return VUD_SUCCESS;
}

uint32_t _VudGenValidateImageForUpdate(VUD_DEVICE *Device, VUD_IMAGE_HANDLE *Image, uint32_t Mask)
{
    KEP_ADAPTER_HANDLE handle = nullptr;
    uint32_t ready = _VudGenTakeDeviceHandle(Device, Image != nullptr, __func__, &handle);
    if (ready != VUD_SUCCESS) {
        return ready;
    }
    KEP_STATUS valid = KepValidateImageForUpdate(handle, Mask, Image->Data, Image->DataSize);
    if (_VudGenIsNvmUnreachable(valid)) {
        // The check never got to compare the image with the device: the
        // image is not to blame.
        VudLogMessage(VUD_LOG_ERROR, "Cannot access the device NVM - it is busy or owned by another agent.\n");
        VUD_GEN_LOG_ERROR("KepValidateImageForUpdate", valid);
        return VUD_DEVICE_ERROR;
    }
    if (valid != KEP_SUCCESS && valid != KEP_STATUS_NOT_IMPLEMENTED) {
        if (valid == KEP_STATUS_FLASH_IMAGE_BAD) {
            VudLogMessage(VUD_LOG_INFO, "Image has incorrect content.\n");
        } else if (valid == KEP_STATUS_LOWER_SECURITY_REVISION) {
            VudLogMessage(VUD_LOG_INFO,
                          "Security Revision in the image is lower than security revision in the device.\n");
        } else if (valid == KEP_STATUS_UNSIGNED_MODULE || valid == KEP_STATUS_NVM_UPDATE_FAILED) {
            VudLogMessage(VUD_LOG_INFO, "One of modules is unsigned.\n");
        }
        VUD_GEN_LOG_ERROR("KepValidateImageForUpdate", valid);
        return VUD_FLASH_BAD_IMAGE;
    }
    uint32_t oromOffset = 0;
    uint32_t status = _VudGetOromOffset(Device, Image, &oromOffset);
    if (status != VUD_SUCCESS) {
        VUD_GEN_LOG_ERROR("_VudGetOromOffset", status);
        return status;
    }
    void *start = nullptr;
    uint32_t size = 0;
    KEP_STATUS found =
        KepGetModuleFromComboImage(handle, VUD_FLASH_MODULE_SHADOW_RAM, Image->Data, Image->DataSize, &start, &size);
    if (found != KEP_SUCCESS) {
        VUD_GEN_LOG_ERROR("KepGetModuleFromComboImage", found);
        return VUD_NO_IMAGE_FILE;
    }
    auto *words = static_cast<uint16_t *>(KEP_ALLOCATE(size == 0 ? 2 : size));
    if (words == nullptr) {
        VUD_GEN_LOG_ERROR("KepAllocateMemory", VUD_OUT_OF_MEMORY);
        return VUD_OUT_OF_MEMORY;
    }
    std::memcpy(words, start, size);
    _VudConvertWordsToCpuOrder(words, size);
    bool lomBit = false;
    KEP_STATUS lom = WyxIsLomBitSetInImage(handle, words, size / 2, &lomBit);
    KEP_FREE(words);
    if (lom != KEP_SUCCESS) {
        VUD_GEN_LOG_ERROR("WyxIsLomBitSetInImage", lom);
        return VUD_INVALID_PARAMETER;
    }
    bool orom = false;
    if (lomBit && VudCheckOromIdentifier(Device, Image, &orom) == VUD_SUCCESS && orom) {
        return VUD_IMAGE_NOT_USABLE;
    }
    return VUD_SUCCESS;
}

uint32_t _VudGenValidateImageSignature(VUD_DEVICE *Device)
{
    KEP_ADAPTER_HANDLE handle = nullptr;
    const bool cached = Device != nullptr && Device->Nvm.Image.Data != nullptr;
    uint32_t ready = _VudGenTakeDeviceHandle(Device, cached, __func__, &handle);
    if (ready != VUD_SUCCESS) {
        return ready;
    }
    const VUD_IMAGE_HANDLE &image = Device->Nvm.Image;
    KEP_STATUS valid = KepValidateImageForUpdate(handle, kSecurityModuleSignature, image.Data, image.DataSize);
    if (valid == KEP_SUCCESS || valid == KEP_STATUS_NOT_IMPLEMENTED) {
        return VUD_SUCCESS;
    }
    if (valid == KEP_STATUS_LOWER_SECURITY_REVISION) {
        return VUD_LOWER_SECURITY_REVISION;
    }
    VUD_GEN_LOG_ERROR("KepValidateImageForUpdate", valid);
    return VUD_NO_IMAGE_FILE;
}

uint32_t _VudGenReadModuleSecRev(VUD_DEVICE *Device, uint32_t Module, uint32_t *Revision)
{
    KEP_ADAPTER_HANDLE handle = nullptr;
    uint32_t ready = _VudGenTakeDeviceHandle(Device, Revision != nullptr, __func__, &handle);
    if (ready != VUD_SUCCESS) {
        return ready;
    }
    if (!KepIsFlashModuleSupported(handle, Module)) {
        return VUD_SUCCESS;
    }
    const bool fromImage = Device->Nvm.Action.Action == VUD_ACTION_UPDATE_REQUIRED;
    VUD_IMAGE_HANDLE &image = Device->Nvm.Image;
    uint32_t moduleSize = 0;
    KEP_STATUS status = fromImage ? KepGetFlashModuleSizeFromBuffer(handle, Module, image.Data, image.DataSize,
                                                                     &moduleSize)
                                  : KepGetFlashModuleSize(handle, Module, &moduleSize);
    if (status != KEP_SUCCESS) {
        VUD_GEN_LOG_ERROR(fromImage ? "KepGetFlashModuleSizeFromBuffer" : "KepGetFlashModuleSize", status);
        return VUD_DEVICE_ERROR;
    }
    uint32_t position = kCssRevisionOffset;
    if (CssAtEnd(Module)) {
        uint32_t headerWords = 0;
        uint32_t header = _VudGetCssHeaderSize(Device, &headerWords);
        if (header != VUD_SUCCESS) {
            VUD_GEN_LOG_ERROR("_VudGetCssHeaderSize", header);
            return VUD_DEVICE_ERROR;
        }
        position = moduleSize - 2 * headerWords + kCssRevisionOffset;
    }
    uint8_t bytes[4] = {};
    if (fromImage) {
        void *start = nullptr;
        uint32_t size = 0;
        status = KepGetModuleFromComboImage(handle, Module, image.Data, image.DataSize, &start, &size);
        if (status != KEP_SUCCESS || position + sizeof(bytes) > size) {
            VUD_GEN_LOG_ERROR("KepGetModuleFromComboImage", status);
            return VUD_DEVICE_ERROR;
        }
        std::memcpy(bytes, static_cast<uint8_t *>(start) + position, sizeof(bytes));
    } else if ((status = KepReadFlashModule(handle, Module, position, bytes, sizeof(bytes))) != KEP_SUCCESS) {
        VUD_GEN_LOG_ERROR("KepReadFlashModule", status);
        return VUD_DEVICE_ERROR;
    }
    *Revision = static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
                static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
    return VUD_SUCCESS;
}
