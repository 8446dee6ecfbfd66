// The 40-gigabit NVM flows: the verification, the inventory and flash update
// of MAC type 0x50003, the NVM image write of the other MAC types with the
// device's read-only words and the safe module configuration, and the
// prepare and complete steps that bracket their update.
#include <cstring>

#include "device_priv_i.h"
#include "kepeeprom.h"
#include "kepflash.h"
#include "kepos_memory.h"
#include "kepos_time.h"
#include "kepstatus.h"
#include "vud_device_image.h"
#include "vud_device_init.h"
#include "vud_device_runflags.h"
#include "vud_device_update.h"
#include "vud_dorv_device.h"
#include "vud_dorv_preserve.h"
#include "vud_eepmap_file.h"
#include "vud_eeprom.h"
#include "vud_file.h"
#include "vud_gen_device.h"
#include "vud_log.h"
#include "vud_preserve.h"
#include "vud_update_steps.h"

namespace {

// Settling time after an NVM image write.
constexpr uint32_t kSettleMilliseconds = 10000;
// The safe module configuration: the device that needs it, the module
// pointer marker and the modules it inspects.
constexpr uint16_t kSafeConfigurationDevice = 0x158A;
constexpr uint16_t kModulePointerMarker = 0x83B4;
constexpr uint32_t kModule9 = 9;
constexpr uint32_t kModule12 = 12;
constexpr uint32_t kModule32 = 32;

void SetSkip(VUD_MODULE_ACTION &Action, uint32_t Comment)
{
    Action.Action = VUD_ACTION_SKIP;
    Action.ActionComment = Comment;
}

bool AnswerEveryModuleSupported(KEP_ADAPTER_HANDLE, uint32_t) { return true; }

// Reads a flash module whole and writes the same content back.
uint32_t RewriteModule(KEP_ADAPTER_HANDLE Handle, uint32_t Module)
{
    uint32_t size = 0;
    KEP_STATUS status = KepGetFlashModuleSize(Handle, Module, &size);
    if (status != KEP_SUCCESS) {
        VUD_DORV_LOG_ERROR("KepGetFlashModuleSize", status);
        return VUD_DEVICE_ERROR;
    }
    void *buffer = KEP_ALLOCATE(size);
    if (buffer == nullptr) {
        return VUD_OUT_OF_MEMORY;
    }
    uint32_t result = VUD_SUCCESS;
    if ((status = KepReadFlashModule(Handle, Module, 0, buffer, size)) != KEP_SUCCESS) {
        VUD_DORV_LOG_ERROR("KepReadFlashModule", status);
        result = VUD_DEVICE_ERROR;
    } else if ((status = KepUpdateFlashModule(Handle, Module, buffer, size)) != KEP_SUCCESS) {
        VUD_DORV_LOG_ERROR("KepUpdateFlashModule", status);
        result = VUD_UPDATE_ERROR;
    }
    KEP_FREE(buffer);
    return result;
}

uint32_t ReadModulePointer(KEP_ADAPTER_HANDLE Handle, uint32_t Module, uint16_t *Pointer)
{
    uint32_t offset = 0;
    KEP_STATUS status = KepGetFlashModulePointerOffset(Handle, Module, &offset);
    if (status == KEP_SUCCESS) {
        status = KepReadEeprom16(Handle, offset, Pointer);
    }
    if (status != KEP_SUCCESS) {
        VUD_DORV_LOG_ERROR("KepReadEeprom16", status);
        return VUD_DEVICE_ERROR;
    }
    return VUD_SUCCESS;
}

uint32_t ConfigureModules(KEP_ADAPTER_HANDLE Handle)
{
    uint16_t pointer9 = 0;
    uint16_t pointer12 = 0;
    uint16_t pointer32 = 0;
    uint32_t status = ReadModulePointer(Handle, kModule9, &pointer9);
    if (status == VUD_SUCCESS) {
        status = ReadModulePointer(Handle, kModule12, &pointer12);
    }
    if (status == VUD_SUCCESS) {
        status = ReadModulePointer(Handle, kModule32, &pointer32);
    }
    if (status != VUD_SUCCESS) {
        return status;
    }
    if (pointer12 == kModulePointerMarker) {
        return VUD_SUCCESS;
    }
    if (pointer32 == kModulePointerMarker) {
        return RewriteModule(Handle, kModule12);
    }
    if (pointer9 == kModulePointerMarker) {
        status = RewriteModule(Handle, kModule9);
        return status == VUD_SUCCESS ? RewriteModule(Handle, kModule12) : status;
    }
    VudDebugPrint("Unexpected module pointer values in Shadow RAM");
    return VUD_DEVICE_ERROR;
}

// The write of the 0x50003 flash update: the image, its write through
// slot 14, and the shadow RAM and flash compared with it.
uint32_t WriteYthFlash(VUD_DEVICE *Device, VUD_LIST *MapList, VUD_PRESERVE_RECORD **Excluded)
{
    VUD_IMAGE_HANDLE image = {};
    uint32_t status = _VudGetNvmImage(Device, &image);
    if (status != VUD_SUCCESS) {
        VUD_DORV_LOG_ERROR("_VudGetNvmImage", status);
        return status;
    }
    uint32_t vpd = _VudCheckVpdIntegrity(Device, &image);
    if (vpd != VUD_SUCCESS && vpd != VUD_NOT_SUPPORTED) {
        VudLogMessage(VUD_LOG_WARNING, "\tVPD corrupted.\n");
    }
    if ((status = _VudPrepareFlashUpdate(Device, &image)) != VUD_SUCCESS) {
        VUD_DORV_LOG_ERROR("_VudPrepareFlashUpdate", status);
        return status;
    }
    if ((status = _VudUpdateNvmImage(Device, VudShowProgress, &image)) != VUD_SUCCESS) {
        VUD_DORV_LOG_ERROR("_VudUpdateNvmImage", status);
        return status;
    }
    if ((status = _VudGetBaseDriverStatus(Device)) != VUD_SUCCESS) {
        VudLogMessage(VUD_LOG_ERROR,
                      "\tCommunication with base driver failed. Please verify base driver presence.\n");
        return status;
    }
    if (VudIsFlagSet(VUD_RUN_SKIP_VERIFY)) {
        return VUD_SUCCESS;
    }
    KEP_ADAPTER_HANDLE handle = _VudGetDeviceAdapterHandle(Device);
    uint32_t count = 0;
    if ((status = _VudGetNvmExcludeArray(handle, &image, MapList, Excluded, &count, VUD_EXCLUDE_DEFAULT)) !=
        VUD_SUCCESS) {
        VUD_DORV_LOG_ERROR("_VudGetNvmExcludeArray", status);
        return status;
    }
    if ((status = _VudCompareEeprom(handle, *Excluded, count, VudShowProgress, &image)) != VUD_SUCCESS) {
        VUD_DORV_LOG_ERROR("_VudCompareEeprom", status);
        return status;
    }
    if ((status = _VudVerifyFlash(Device, *Excluded, count, VudShowProgress, image)) != VUD_SUCCESS) {
        VudLogMessage(VUD_LOG_INFO, "\tNVM update is required.\n");
    }
    return status;
}

// Makes Copy a private copy of Image's bytes with the device's read-only
// words in place, as the NVM image write writes them; Copy->Data is the
// caller's to free on success and is freed here on a failure. 103 when
// memory runs out; a failure of the preservation is logged and returned.
uint32_t PreservedCopy(KEP_ADAPTER_HANDLE Handle, const VUD_IMAGE_HANDLE *Image, VUD_IMAGE_HANDLE *Copy)
{
    *Copy = *Image;
    Copy->Data = static_cast<uint8_t *>(KEP_ALLOCATE(Image->DataSize));
    if (Copy->Data == nullptr) {
        return VUD_OUT_OF_MEMORY;
    }
    std::memcpy(Copy->Data, Image->Data, Image->DataSize);
    uint32_t status = _VudDorvPreserveReadOnlyWords(Handle, Copy);
    if (status != VUD_SUCCESS) {
        VUD_DORV_LOG_ERROR("_VudDorvPreserveReadOnlyWords", status);
        KEP_FREE(Copy->Data);
        Copy->Data = nullptr;
    }
    return status;
}

// Points Image at a private copy of its bytes with the device's read-only
// words in place, as the NVM image write (_VudDorvUpdateNvmImage) writes
// it, so that a device holding exactly what an update would write is found
// up to date; *Copy is the buffer to free. When the words cannot be taken
// from the device, Image stays as it is (the update reports why it
// cannot write). 103 when memory runs out, 8 without an adapter handle.
uint32_t CopyAsWritten(VUD_DEVICE *Device, VUD_IMAGE_HANDLE *Image, uint8_t **Copy)
{
    KEP_ADAPTER_HANDLE handle = _VudDorvDeviceHandle(Device, __func__);
    if (handle == nullptr) {
        return VUD_DEVICE_ERROR;
    }
    VUD_IMAGE_HANDLE copy = {};
    uint32_t status = PreservedCopy(handle, Image, &copy);
    if (status == VUD_OUT_OF_MEMORY) {
        return status;
    }
    if (status != VUD_SUCCESS) {
        return VUD_SUCCESS;
    }
    *Image = copy;
    *Copy = copy.Data;
    return VUD_SUCCESS;
}

}  // namespace

uint32_t _VudDorvVerifyNvm(VUD_DEVICE *Device, VUD_LIST *MapList)
{
    if (Device == nullptr || MapList == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    VUD_IMAGE_HANDLE image = {};
    uint32_t status = _VudGetNvmImage(Device, &image);
    if (status != VUD_SUCCESS) {
        VUD_DORV_LOG_ERROR("_VudGetNvmImage", status);
        SetSkip(Device->Nvm.Action, VUD_COMMENT_CANNOT_PREPARE);
        return status;
    }
    if (VudIsFlagSet(VUD_RUN_SAVE_IMAGE)) {
        uint32_t saved = _VudSaveImage(VUD_PREUPDATE_NVM_IMAGE_NAME, image.Data, image.DataSize);
        if (saved != VUD_SUCCESS) {
            VUD_DORV_LOG_ERROR("_VudSaveImage", saved);
        }
    }
    uint8_t *written = nullptr;
    if (Device->Tdi.VudFuncUpdateNvmImage == _VudDorvUpdateNvmImage &&
        (status = CopyAsWritten(Device, &image, &written)) != VUD_SUCCESS) {
        return status;
    }
    if ((status = _VudVerifyEeprom(Device, MapList, &image)) != VUD_SUCCESS) {
        VUD_DORV_LOG_ERROR("_VudVerifyEeprom", status);
        KEP_FREE(written);
        return status == VUD_DIFFERENCE_FOUND ? VUD_SUCCESS : status;
    }
    KEP_ADAPTER_HANDLE handle = _VudDorvDeviceHandle(Device, __func__);
    status = handle == nullptr
                 ? VUD_DEVICE_ERROR
                 : _VudGenCompareFlashWithImage(Device, handle, MapList, &image, VUD_DORV_LOG_TAG, __func__);
    KEP_FREE(written);
    return status;
}

uint32_t _VudYthInventoryNvm(VUD_DEVICE *Device, VUD_LIST *MapList)
{
    if (Device == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    VUD_LIST empty;
    VudListInitialize(&empty);
    return _VudGenInventoryNvm(Device, MapList != nullptr ? MapList : &empty);
}

uint32_t _VudYthUpdateFlash(VUD_DEVICE *Device)
{
    return _VudGenRunFlashUpdate(Device, true, WriteYthFlash, VUD_DORV_LOG_TAG, __func__);
}

uint32_t _VudDorvPrepareSafeModuleConfiguration(VUD_DEVICE *Device)
{
    if (Device == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    VUD_FUNCTION *function = Device->DefaultFunction;
    if (function == nullptr || function->AdapterNode == nullptr ||
        function->AdapterNode->PciDevice.DeviceId != kSafeConfigurationDevice) {
        return VUD_SUCCESS;
    }
    KEP_ADAPTER_HANDLE handle = _VudDorvDeviceHandle(Device, __func__);
    if (handle == nullptr) {
        return VUD_DEVICE_ERROR;
    }
    KEP_ADAPTER_STRUCTURE *record = _KepGetAdapterStructure(handle);
    auto saved = record->FunctionTable.IsFlashModuleSupported;
    record->FunctionTable.IsFlashModuleSupported = AnswerEveryModuleSupported;
    const uint32_t status = ConfigureModules(handle);
    record->FunctionTable.IsFlashModuleSupported = saved;
    return status;
}

uint32_t _VudDorvUpdateNvmImage(VUD_DEVICE *Device, KEP_PROGRESS_CALLBACK Progress, VUD_IMAGE_HANDLE *Image)
{
    if (Device == nullptr || Image == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    KEP_ADAPTER_HANDLE handle = _VudDorvDeviceHandle(Device, __func__);
    if (handle == nullptr) {
        return VUD_DEVICE_ERROR;
    }
    VUD_IMAGE_HANDLE copy = {};
    uint32_t status = PreservedCopy(handle, Image, &copy);
    if (status != VUD_SUCCESS) {
        return status;
    }
    if ((status = _VudDorvPrepareSafeModuleConfiguration(Device)) != VUD_SUCCESS) {
        VUD_DORV_LOG_ERROR("_VudDorvPrepareSafeModuleConfiguration", status);
    } else if ((status = _VudGenUpdateNvmImage(Device, Progress, &copy)) != VUD_SUCCESS) {
        VUD_DORV_LOG_ERROR("_VudGenUpdateNvmImage", status);
    } else {
        // The verification that follows the write holds the device against
        // the caller's image: give it the bytes written, the device's
        // read-only words included, so that a correct write is not taken for
        // a difference.
        std::memcpy(Image->Data, copy.Data, Image->DataSize);
        KepDelayMilliseconds(kSettleMilliseconds);
    }
    KEP_FREE(copy.Data);
    return status;
}

uint32_t _VudDorvPrepareUpdateSequence(VUD_DEVICE *Device)
{
    if (Device == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    KEP_ADAPTER_HANDLE handle = _VudDorvDeviceHandle(Device, __func__);
    if (handle == nullptr) {
        return VUD_DEVICE_ERROR;
    }
    constexpr uint8_t kStart = 1;
    KEP_STATUS status = KepPrepareUpdate(handle, nullptr, 0, nullptr, 0, kStart, 0);
    if (status == KEP_SUCCESS) {
        return VUD_SUCCESS;
    }
    if (status == KEP_STATUS_NVM_FW_LOCKDOWN) {
        Device->FirmwareLockdown = 1;
        return VUD_LOCKDOWN;
    }
    VUD_DORV_LOG_ERROR("KepPrepareUpdate", status);
    return VUD_UPDATE_ERROR;
}

uint32_t _VudDorvCompleteUpdateSequence(VUD_DEVICE *Device)
{
    if (Device == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    KEP_ADAPTER_HANDLE handle = _VudDorvDeviceHandle(Device, __func__);
    if (handle == nullptr) {
        return VUD_DEVICE_ERROR;
    }
    KEP_STATUS status = KepCompleteUpdate(handle);
    if (status == KEP_SUCCESS) {
        return VUD_SUCCESS;
    }
    if (status == KEP_STATUS_NVM_UPDATE_NOT_STARTED) {
        VudDebugPrint("Update sequence not prepared.\n");
        return VUD_SUCCESS;
    }
    VUD_DORV_LOG_ERROR("KepCompleteUpdate", status);
    return VUD_UPDATE_ERROR;
}
