// The inventory operations of a device in recovery mode: its firmware
// cannot report versions, so the NVM shows ETrack ID (from the secure area)
// and version 0.0, and a configured NVM image is to be written whole once
// its signature holds; the option ROM goes with it.
#include <cstdio>

#include "kepflash.h"
#include "vud_device_image.h"
#include "vud_eepmap.h"
#include "vud_file.h"
#include "vud_log.h"
#include "vud_recovery.h"

namespace {

constexpr uint32_t kNvmModule = 1;
constexpr const char kShadowRam[] = "Shadow RAM";

void SetAction(VUD_MODULE_ACTION *Action, uint32_t Value, uint32_t Comment)
{
    Action->Action = Value;
    Action->ActionComment = Comment;
}

// The configured image's signature decides whether the NVM is written.
uint32_t CheckImage(VUD_DEVICE *Device)
{
    uint32_t status = _VudValidateImageSignature(Device);
    if (status == VUD_SUCCESS || status == VUD_NOT_SUPPORTED) {
        return VUD_SUCCESS;
    }
    if (status == VUD_LOWER_SECURITY_REVISION) {
        VudDebugPrint("Image for update has lower security revision.\n");
        SetAction(&Device->Nvm.Action, VUD_ACTION_SKIP, VUD_COMMENT_ROLLBACK_BLOCKED);
        return VUD_LOWER_SECURITY_REVISION;
    }
    SetAction(&Device->Nvm.Action, VUD_ACTION_SKIP, VUD_COMMENT_VALIDATION_FAILED);
    return status;
}

}  // namespace

void _VudGenInstallRecoveryOperations(VUD_DEVICE *Device, uint32_t InitFlags)
{
    if (Device == nullptr || (InitFlags & VUD_INIT_RECOVERY_MODE) == 0) {
        return;
    }
    Device->Tdi.VudFuncInventoryNvm = _VudGenRecoveryInventoryNvm;
    Device->Tdi.VudFuncGetNvmVersion = _VudClearNvmVersion;
    Device->Tdi.VudFuncInventoryOrom = _VudGenRecoveryInventoryOrom;
    Device->Tdi.VudFuncValidateImageSignature = _VudGenRecoveryValidateImageSignature;
    Device->Tdi.VudFuncCreateNvmImage = _VudGenRecoveryCreateNvmImage;
}

uint32_t _VudGenRecoveryInventoryNvm(VUD_DEVICE *Device, VUD_LIST *)
{
    KEP_ADAPTER_HANDLE handle = _VudGetDeviceAdapterHandle(Device);
    if (handle == nullptr) {
        return VUD_DEVICE_ERROR;
    }
    if (KepGetFlashSize(handle, &Device->FlashSize) != KEP_SUCCESS) {
        VudLogMessage(VUD_LOG_ERROR, "\tCan't read flash size.\n");
        return VUD_INVENTORY_ERROR;
    }
    bool shadowRam = _VudIsShadowRamSupported(Device);
    if (shadowRam) {
        VudLogMessage(VUD_LOG_INFO, "\t%s %s %s.\n", kShadowRam, "inventory", "started");
    }
    uint32_t pending = VUD_SUCCESS;
    if (_VudReadETrackIdFromSecureArea(Device) != VUD_SUCCESS) {
        Device->Eeprom.Versions.DeviceETrackId = 0;
        pending = VUD_INVENTORY_ERROR;
    }
    uint64_t serial = 0;
    if (KepReadSerialNumber(handle, &serial) == KEP_SUCCESS) {
        std::snprintf(Device->Eeprom.SerialNumber, sizeof(Device->Eeprom.SerialNumber), "%08X%08X",
                      static_cast<uint32_t>(serial >> 32), static_cast<uint32_t>(serial));
    } else {
        std::snprintf(Device->Eeprom.SerialNumber, sizeof(Device->Eeprom.SerialNumber), "N/A");
    }
    uint32_t version = _VudGetNvmVersion(Device);
    if (version == VUD_SUCCESS) {
        if (Device->Nvm.ImagePath[0] != '\0') {
            SetAction(&Device->Nvm.Action, VUD_ACTION_UPDATE_REQUIRED, VUD_COMMENT_RECOVERY_WRITE);
            uint32_t checked = CheckImage(Device);
            if (checked != VUD_SUCCESS) {
                pending = checked;
            }
        } else {
            SetAction(&Device->Nvm.Action, VUD_ACTION_SKIP, VUD_COMMENT_NO_IMAGE);
        }
        if (shadowRam) {
            VudLogMessage(VUD_LOG_INFO, "\t%s %s %s.\n", kShadowRam, "inventory", "finished");
        }
    }
    if (Device->Nvm.Action.Action == VUD_ACTION_UPDATE_REQUIRED) {
        Device->Previous.ETrackId = Device->Eeprom.Versions.DeviceETrackId;
    }
    return version != VUD_SUCCESS ? version : pending;
}

uint32_t _VudGenRecoveryInventoryOrom(VUD_DEVICE *Device)
{
    if (Device == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    if (Device->Nvm.ImagePath[0] != '\0' && Device->Orom.ImagePath[0] != '\0') {
        SetAction(&Device->Orom.Action, VUD_ACTION_UPDATE_REQUIRED, VUD_COMMENT_RECOVERY_WRITE);
    } else {
        SetAction(&Device->Orom.Action, VUD_ACTION_NONE, 0);
    }
    return VUD_SUCCESS;
}

uint32_t _VudGenRecoveryValidateImageSignature(VUD_DEVICE *Device)
{
    if (Device == nullptr || Device->Nvm.Image.Data != nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    VUD_IMAGE_HANDLE image = {};
    uint32_t status = _VudCreateImage(Device, Device->Nvm.ImagePath, VUD_IMAGE_KIND_NVM, &image);
    if (status != VUD_SUCCESS) {
        Device->Nvm.Action.Action = VUD_ACTION_SKIP;
        return status;
    }
    KEP_ADAPTER_HANDLE handle = _VudGetDeviceAdapterHandle(Device);
    if (handle == nullptr) {
        _VudFreeImageHandle(&image);
        return VUD_DEVICE_ERROR;
    }
    KEP_STATUS answer = KepValidateImageForUpdate(handle, kNvmModule, image.Data, image.DataSize);
    _VudFreeImageHandle(&image);
    if (answer == KEP_SUCCESS || answer == KEP_STATUS_NOT_IMPLEMENTED) {
        return VUD_SUCCESS;
    }
    return answer == KEP_STATUS_LOWER_SECURITY_REVISION ? VUD_LOWER_SECURITY_REVISION : VUD_NO_IMAGE_FILE;
}
