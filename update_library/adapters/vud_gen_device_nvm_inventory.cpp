// The NVM and EEPROM inventories of a single-bank device (slots 2 and 3),
// which read what the device holds and decide whether the module is to be
// updated, and the NVM verification that compares the device with the new
// image when the versions do not decide (slot 17, in full or, for limited
// flash access, the shadow RAM only).
#include "kepflash.h"
#include "kepos_memory.h"
#include "vud_device_image.h"
#include "vud_device_runflags.h"
#include "vud_eeprom.h"
#include "vud_file.h"
#include "vud_gen_device.h"
#include "vud_inventory.h"
#include "vud_nvm_log.h"
#include "vud_preserve.h"
#include "vud_update_steps.h"

namespace {

void SetAction(VUD_MODULE_ACTION &Action, uint64_t Decided)
{
    Action.Action = static_cast<uint32_t>(Decided);
    Action.ActionComment = static_cast<uint32_t>(Decided >> 32);
}

void SetSkip(VUD_MODULE_ACTION &Action, uint32_t Comment)
{
    Action.Action = VUD_ACTION_SKIP;
    Action.ActionComment = Comment;
}

void KeepPreUpdateVersions(VUD_DEVICE *Device)
{
    VUD_NVM_VERSION_BLOCK &v = Device->Eeprom.Versions;
    v.PendingETrackId = v.DeviceETrackId;
    for (uint32_t i = 0; i < VUD_VERSION_PARTS; i++) {
        v.PendingNvmVersion[i] = v.DeviceNvmVersion[i];
    }
}

void SaveDebugImage(const VUD_IMAGE_HANDLE &Image)
{
    if (VudIsFlagSet(VUD_RUN_SAVE_IMAGE)) {
        uint32_t saved = _VudSaveImage(VUD_PREUPDATE_NVM_IMAGE_NAME, Image.Data, Image.DataSize);
        if (saved != VUD_SUCCESS) {
            VUD_GEN_LOG_ERROR("_VudSaveImage", saved);
        }
    }
}

// Whether the EEPROM's versions equal the image's while its checksum is
// not valid: an equal version alone must not make such a part up to date.
bool SameVersionWithBadChecksum(VUD_DEVICE *Device)
{
    const VUD_MODULE_ACTION &action = Device->Eeprom.Action;
    const bool same = action.Action == VUD_ACTION_SAME_VERSION ||
                      (action.Action == VUD_ACTION_SKIP && action.ActionComment == VUD_COMMENT_SAME_IMAGE);
    return same && Device->Eeprom.ChecksumState == VUD_EEPROM_CHECKSUM_NOT_VALID;
}

// The image the NVM update would write, with its signature checked. Stop
// is set when the inventory ends with the answer.
uint32_t CheckImageForUpdate(VUD_DEVICE *Device, bool *Stop)
{
    VUD_IMAGE_HANDLE image = {};
    uint32_t status = _VudGetNvmImage(Device, &image);
    if (status != VUD_SUCCESS) {
        VUD_GEN_LOG_ERROR("_VudGetNvmImage", status);
        SetSkip(Device->Nvm.Action, VUD_COMMENT_CANNOT_PREPARE);
        *Stop = true;
        return status;
    }
    SaveDebugImage(image);
    status = _VudValidateImageSignature(Device);
    if (status == VUD_SUCCESS || status == VUD_NOT_SUPPORTED) {
        return VUD_SUCCESS;
    }
    if (status == VUD_LOWER_SECURITY_REVISION) {
        VudLogMessage(VUD_LOG_INFO, "Image for update has lower security revision.\n");
        SetSkip(Device->Nvm.Action, VUD_COMMENT_ROLLBACK_BLOCKED);
        *Stop = true;
        return status;
    }
    VUD_GEN_LOG_ERROR("_VudValidateImageSignature", status);
    SetSkip(Device->Nvm.Action, VUD_COMMENT_VALIDATION_FAILED);
    return status;
}

// Steps 1 and 2 of the verification: the image and its shadow RAM.
uint32_t VerifyShadowRamOfImage(VUD_DEVICE *Device, VUD_LIST *MapList, VUD_IMAGE_HANDLE *Image)
{
    uint32_t status = _VudGetNvmImage(Device, Image);
    if (status != VUD_SUCCESS) {
        VUD_GEN_LOG_ERROR("_VudGetNvmImage", status);
        SetSkip(Device->Nvm.Action, VUD_COMMENT_CANNOT_PREPARE);
        return status;
    }
    SaveDebugImage(*Image);
    if ((status = _VudVerifyShadowRam(Device, MapList, *Image)) != VUD_SUCCESS) {
        VUD_GEN_LOG_ERROR("_VudVerifyShadowRam", status);
    }
    return status;
}

}  // namespace

uint32_t _VudGenInventoryNvm(VUD_DEVICE *Device, VUD_LIST *MapList)
{
    if (Device == nullptr || MapList == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    KEP_ADAPTER_HANDLE handle = _VudGetDeviceAdapterHandle(Device);
    uint32_t flashSize = 0;
    if (handle == nullptr || KepGetFlashSize(handle, &flashSize) != KEP_SUCCESS) {
        VudLogMessage(VUD_LOG_ERROR, "\tCan't read flash size.\n");
        return VUD_INVENTORY_ERROR;
    }
    const bool shown = _VudIsShadowRamSupported(Device);
    _VudLogModuleOperation(VUD_LOG_INFO, "Shadow RAM", "inventory", "started", shown);
    uint32_t status = _VudGetInfoFromEeprom(Device);
    if (status != VUD_SUCCESS) {
        _VudLogModuleOperation(VUD_LOG_INFO, "Shadow RAM", "inventory", "failed", shown);
        return status;
    }
    VUD_MODULE_ACTION &action = Device->Nvm.Action;
    if (action.Action != VUD_ACTION_UPDATE_REQUIRED) {
        SetAction(action, _VudDetermineNvmAction(Device, VUD_NVM_KIND_SHADOW_RAM, true, false));
    }
    if (action.Action == VUD_ACTION_SAME_VERSION) {
        if ((status = _VudVerifyNvm(Device, MapList)) != VUD_SUCCESS) {
            VUD_GEN_LOG_ERROR("_VudVerifyNvm", status);
        }
    } else {
        _VudLogModuleOperation(VUD_LOG_INFO, "Shadow RAM", "inventory", "finished", shown);
    }
    const bool configured = Device->Nvm.ImagePath[0] != '\0';
    if (configured && (action.Action == VUD_ACTION_UPDATE_REQUIRED || VudIsFlagSet(VUD_RUN_SAVE_IMAGE))) {
        bool stop = false;
        uint32_t checked = CheckImageForUpdate(Device, &stop);
        if (stop) {
            return checked;
        }
        if (checked != VUD_SUCCESS) {
            status = checked;
        }
    }
    if (action.Action == VUD_ACTION_UPDATE_REQUIRED) {
        KeepPreUpdateVersions(Device);
    }
    return status;
}

uint32_t _VudGenInventoryEeprom(VUD_DEVICE *Device, VUD_LIST *MapList)
{
    if (Device == nullptr || MapList == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    uint32_t result = VUD_SUCCESS;
    uint32_t status = _VudGetInfoFromEeprom(Device);
    if (status != VUD_SUCCESS) {
        VUD_GEN_LOG_ERROR("_VudGenGetInfoFromEeprom", status);
        Device->Eeprom.Versions.DeviceETrackId = 0;
    }
    VUD_MODULE_ACTION &action = Device->Eeprom.Action;
    SetAction(action, _VudDetermineNvmAction(Device, VUD_NVM_KIND_EEPROM, true, false));
    if (SameVersionWithBadChecksum(Device)) {
        // The words of the new version are there but their checksum is not
        // (an update stopped before its last write): the comparison leaves
        // the checksum words out, so only a new write mends the part.
        SetAction(action, VUD_ACTION_AND_COMMENT(VUD_ACTION_UPDATE_REQUIRED, 0));
    }
    if (action.Action == VUD_ACTION_SAME_VERSION) {
        VUD_IMAGE_HANDLE image = {};
        if ((status = _VudCreateEepromImage(Device, MapList, &image)) != VUD_SUCCESS) {
            VUD_GEN_LOG_ERROR("_VudCreateEepromImage", status);
            result = status;
        } else if ((status = _VudVerifyEeprom(Device, MapList, &image)) != VUD_SUCCESS) {
            VUD_GEN_LOG_ERROR("_VudVerifyEeprom", status);
            if (status != VUD_DIFFERENCE_FOUND) {
                result = status;
            }
        }
        _VudFreeImageHandle(&image);
    } else if (action.Action == VUD_ACTION_UPDATE_REQUIRED) {
        KeepPreUpdateVersions(Device);
    }
    return result;
}

uint32_t _VudGenVerifyNvm(VUD_DEVICE *Device, VUD_LIST *MapList)
{
    if (Device == nullptr || MapList == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    VUD_IMAGE_HANDLE image = {};
    uint32_t status = VerifyShadowRamOfImage(Device, MapList, &image);
    if (status != VUD_SUCCESS) {
        return status;
    }
    return _VudGenCompareFlashWithImage(Device, _VudGetDeviceAdapterHandle(Device), MapList, &image, VUD_GEN_LOG_TAG,
                                        __func__);
}

uint32_t _VudGenCompareFlashWithImage(VUD_DEVICE *Device, KEP_ADAPTER_HANDLE Handle, VUD_LIST *MapList,
                                      VUD_IMAGE_HANDLE *Image, const char *Tag, const char *Routine)
{
    VUD_PRESERVE_RECORD *excluded = nullptr;
    uint32_t count = 0;
    uint32_t status = _VudGetNvmExcludeArray(Handle, Image, MapList, &excluded, &count, VUD_EXCLUDE_DEFAULT);
    if (status != VUD_SUCCESS) {
        KEP_LOG_FAILURE_IN(Tag, Routine, "_VudGetNvmExcludeArray", status, VudDebugPrint);
        return status;
    }
    VUD_MODULE_ACTION &action = Device->Nvm.Action;
    status = _VudVerifyFlash(Device, excluded, count, VudShowProgress, *Image);
    if (status != VUD_SUCCESS) {
        KEP_LOG_FAILURE_IN(Tag, Routine, "_VudVerifyFlash", status, VudDebugPrint);
        action.Action = VUD_ACTION_UPDATE_REQUIRED;
        if (status == VUD_DIFFERENCE_FOUND) {
            status = VUD_SUCCESS;
        }
    } else if (action.Action != VUD_ACTION_UPDATE_REQUIRED) {
        VudLogMessage(VUD_LOG_INFO, "\tFlash is up to date.\n");
        SetSkip(action, VUD_COMMENT_SAME_IMAGE);
    }
    KEP_FREE(excluded);
    return status;
}

uint32_t _VudGenLimitedVerifyNvm(VUD_DEVICE *Device, VUD_LIST *MapList)
{
    if (Device == nullptr || MapList == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    VUD_IMAGE_HANDLE image = {};
    return VerifyShadowRamOfImage(Device, MapList, &image);
}
