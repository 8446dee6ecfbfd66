// The new NVM image of a single-bank device (slot 1): read from the
// configured image file, checked, and given the device's preserved words,
// the EEPROM map's words and VPD fields, the user's settings and fresh
// CRCs. The preservation works on the shadow-RAM module inside the image,
// on 40-gigabit devices on the whole image.
#include "kepflash.h"
#include "vud_device_image.h"
#include "vud_device_list.h"
#include "vud_device_runflags.h"
#include "vud_eepmap.h"
#include "vud_eeprom.h"
#include "vud_file.h"
#include "vud_gen_device.h"
#include "vud_gen_device_handle.h"
#include "vud_nvm_log.h"
#include "vud_update_steps.h"

namespace {

// The image checks of slot 48 before an NVM image is built.
constexpr uint32_t kCreationValidationMask = 0x38;
// The option-ROM records whose image values win unless the option ROM is kept.
constexpr uint32_t kOromRecordIds[] = {26, 22, 28};
// A preserve record marked this way is not preserved.
constexpr uint32_t kRecordNotPreserved = 0x2;

// What the creation holds until it ends; the image keeps its own buffer.
struct NVM_CREATION {
    VUD_PRESERVE_SET Set = {};
    VUD_IMAGE_HANDLE ModuleView = {};  // inside the image's buffer; owns nothing
    VUD_IMAGE_HANDLE ModuleCopy = {};
    VUD_IMAGE_HANDLE Reference = {};

    ~NVM_CREATION()
    {
        _VudFreePreserveSet(&Set);
        _VudFreeImageHandle(&ModuleCopy);
        _VudFreeImageHandle(&Reference);
    }
};

void MarkOromRecordsNotPreserved(VUD_PRESERVE_RECORD *Records, uint32_t Count)
{
    for (uint32_t id : kOromRecordIds) {
        for (uint32_t i = 0; Records != nullptr && i < Count; i++) {
            if (Records[i].Id == id) {
                Records[i].Attribute |= kRecordNotPreserved;
                break;
            }
        }
    }
}

uint32_t TakeModule(VUD_DEVICE *Device, KEP_ADAPTER_HANDLE Handle, VUD_IMAGE_HANDLE *Image, NVM_CREATION &C)
{
    void *start = nullptr;
    uint32_t size = 0;
    KEP_STATUS found =
        KepGetModuleFromComboImage(Handle, VUD_FLASH_MODULE_SHADOW_RAM, Image->Data, Image->DataSize, &start, &size);
    if (found != KEP_SUCCESS) {
        VUD_GEN_LOG_ERROR("KepGetModuleFromComboImage", found);
        return VUD_NO_IMAGE_FILE;
    }
    // The view looks into the image's buffer (what is preserved through it
    // lands in the image); it owns nothing and is never freed.
    uint32_t status =
        _VudInitializeImageHandle(Device, VUD_IMAGE_SHADOW_RAM, static_cast<uint8_t *>(start), size, &C.ModuleView);
    if (status != VUD_SUCCESS) {
        VUD_GEN_LOG_ERROR("_VudInitializeImageHandle", status);
        return status;
    }
    if (_VudCopyFlashTypeImages(Device, &C.ModuleCopy, &C.ModuleView, true) != VUD_SUCCESS) {
        VUD_GEN_LOG_ERROR("KepAllocateMemory", VUD_OUT_OF_MEMORY);
        return VUD_OUT_OF_MEMORY;
    }
    if (_VudCopyFlashTypeImages(Device, &C.Reference, Image, true) != VUD_SUCCESS) {
        VUD_GEN_LOG_ERROR("KepAllocateMemory for ReferenceNvmImage", VUD_OUT_OF_MEMORY);
        return VUD_OUT_OF_MEMORY;
    }
    return VUD_SUCCESS;
}

uint32_t Preserve(VUD_DEVICE *Device, KEP_ADAPTER_HANDLE Handle, VUD_LIST *MapList, VUD_IMAGE_HANDLE *Working,
                  NVM_CREATION &C)
{
    uint32_t status = _VudValidateNvmStructureVersion(Handle, Working);
    if (status != VUD_SUCCESS) {
        VUD_GEN_LOG_ERROR("_VudValidateNvmStructureVersion", status);
        return status;
    }
    if ((status = _VudGetPreserveSet(Handle, Working, _VudGetNvmPreserveArray, "_VudGetNvmPreserveArray",
                                     &C.Set)) != VUD_SUCCESS) {
        return status;
    }
    if ((status = _VudGetDefaultCrcCalculationArray(Handle, Working, &Device->CrcArray.Items,
                                                    &Device->CrcArray.Count)) != VUD_SUCCESS) {
        VUD_GEN_LOG_ERROR("_VudGetDefaultCrcCalculationArray", status);
        return status;
    }
    if (!VudIsFlagSet(VUD_RUN_KEEP_OROM) && Device->Orom.Skip == 0) {
        MarkOromRecordsNotPreserved(C.Set.Preserve.Records, C.Set.PreserveCount);
    }
    if ((status = _VudPreserveSetWords(Handle, Working, MapList, &C.Set)) != VUD_SUCCESS) {
        return status;
    }
    if ((status = _VudOverwriteNvm(Handle, MapList, &C.Reference, Working)) != VUD_SUCCESS) {
        VUD_GEN_LOG_ERROR("_VudOverwriteNvm", status);
        return status;
    }
    if ((status = _VudOverwriteVpdFields(Device, MapList, &C.ModuleCopy, &C.ModuleView)) != VUD_SUCCESS) {
        VUD_GEN_LOG_ERROR("_VudOverwriteVpdFields", status);
        return status;
    }
    if ((status = _VudEepromUserSettings(Handle, Device->Eeprom.UserSettingsPath, &C.ModuleView,
                                         C.Set.Preserve.Records, C.Set.PreserveCount)) != VUD_SUCCESS) {
        VUD_GEN_LOG_ERROR("_VudEepromUserSettings", status);
        return status;
    }
    if ((status = _VudCalculateNvmCrc(Handle, Working, Device->CrcArray.Items, Device->CrcArray.Count)) !=
        VUD_SUCCESS) {
        VUD_GEN_LOG_ERROR("_VudCalculateNvmCrc", status);
    }
    return status;
}

}  // namespace

uint32_t _VudGenCreateNvmImage(VUD_DEVICE *Device, VUD_LIST *MapList, VUD_IMAGE_HANDLE *Image)
{
    KEP_ADAPTER_HANDLE handle = nullptr;
    uint32_t ready = _VudGenTakeDeviceHandle(Device, MapList != nullptr && Image != nullptr, __func__, &handle);
    if (ready != VUD_SUCCESS) {
        return ready;
    }
    uint32_t status;
    if (Image->Data == nullptr &&
        (status = _VudCreateImage(Device, Device->Nvm.ImagePath, VUD_IMAGE_KIND_NVM, Image)) != VUD_SUCCESS) {
        VUD_GEN_LOG_ERROR("_VudCreateImage", status);
        return status;
    }
    status = _VudValidateImageForUpdate(Device, Image, kCreationValidationMask);
    if (status == VUD_FLASH_BAD_IMAGE) {
        VudLogMessage(VUD_LOG_ERROR, "Incorrect image %s.\n", Device->Nvm.ImagePath);
        return VUD_FLASH_BAD_IMAGE;
    }
    if (status == VUD_IMAGE_NOT_USABLE) {
        VudLogMessage(VUD_LOG_WARNING, "Probably incorrect image - LomBit is set and Pointer to OROM is VALID!\n");
    }
    if (VudIsFlagSet(VUD_RUN_ROLLBACK)) {
        VudDebugPrint("\tRollback mode - skip preservation\n");
        return VUD_SUCCESS;
    }
    NVM_CREATION creation;
    if ((status = TakeModule(Device, handle, Image, creation)) != VUD_SUCCESS) {
        return status;
    }
    VUD_IMAGE_HANDLE *working = _VudIsDorvDevice(handle) ? Image : &creation.ModuleView;
    return Preserve(Device, handle, MapList, working, creation);
}
