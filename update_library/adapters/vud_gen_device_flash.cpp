// The NVM write of a single-bank device: the flash image write with its
// flags (slot 14) and the update-flash step around it (slot 24), which
// builds the image, writes it and verifies the device against it.
#include "kepflash.h"
#include "kepos_memory.h"
#include "kepstatus.h"
#include "vud_device_image.h"
#include "vud_device_init.h"
#include "vud_device_runflags.h"
#include "vud_device_update.h"
#include "vud_eepmap_file.h"
#include "vud_eeprom.h"
#include "vud_gen_device.h"
#include "vud_gen_device_handle.h"
#include "vud_nvm_log.h"
#include "vud_preserve.h"
#include "vud_reset.h"
#include "vud_update_steps.h"

namespace {

// Flags of the flash image write: the whole image, the option ROM kept
// or written from its own image, or written from the NVM image.
constexpr uint32_t kWriteKeepOrom = 0x8000000Eu;
constexpr uint32_t kWriteWithOrom = 0x8000000Au;

uint32_t MapWriteStatus(VUD_DEVICE *Device, KEP_STATUS Written)
{
    const bool recovery = (Device->Flags & VUD_FLAG_RECOVERY_MODE) != 0;
    uint32_t status;
    switch (Written) {
    case KEP_SUCCESS:
        return VUD_SUCCESS;
    case KEP_STATUS_FLASH_IMAGE_BAD:
        status = VUD_FLASH_BAD_IMAGE;
        break;
    case KEP_STATUS_FLASH_AUTHENTICATION_FAILED:
        status = VUD_FLASH_AUTHENTICATION_FAILED;
        break;
    case KEP_STATUS_LOWER_SECURITY_REVISION:
        VudLogMessage(VUD_LOG_ERROR, recovery ? "Security Revision mismatch. Aborting recovery.\n"
                                              : "Update aborted due to Rollback Revision mismatch.\n");
        status = VUD_LOWER_SECURITY_REVISION;
        break;
    default:
        status = VUD_UPDATE_ERROR;
        break;
    }
    VUD_GEN_LOG_ERROR("KepWriteSharedFlashImageEx", Written);
    return recovery && status != VUD_LOWER_SECURITY_REVISION ? VUD_RECOVERY_ERROR : status;
}

void NvmLine(VUD_DEVICE *Device, const char *State)
{
    _VudLogModuleOperation(VUD_LOG_INFO, "NVM", "verification", State, !_VudIsPhysicalEepromSupported(Device));
}

uint32_t VerifyWrittenFlash(VUD_DEVICE *Device, VUD_LIST *MapList, VUD_IMAGE_HANDLE *Image,
                            VUD_PRESERVE_RECORD **Excluded)
{
    if (VudIsFlagSet(VUD_RUN_SKIP_VERIFY)) {
        NvmLine(Device, "skipped");
        return VUD_SUCCESS;
    }
    NvmLine(Device, "started");
    KEP_ADAPTER_HANDLE handle = _VudGetDeviceAdapterHandle(Device);
    uint32_t count = 0;
    uint32_t status = _VudGetNvmExcludeArray(handle, Image, MapList, Excluded, &count, VUD_EXCLUDE_DEFAULT);
    if (status != VUD_SUCCESS) {
        VUD_GEN_LOG_ERROR("_VudGetNvmExcludeArray", status);
    } else if (KepIsFlashModuleSupported(handle, VUD_FLASH_MODULE_SHADOW_RAM)) {
        _VudLogModuleOperation(VUD_LOG_INFO, "Shadow RAM", "verification", "started", true);
        status = _VudCompareEeprom(handle, *Excluded, count, VudShowProgress, Image);
        _VudLogModuleOperation(VUD_LOG_INFO, "Shadow RAM", "verification", "finished", true);
        if (status != VUD_SUCCESS) {
            VUD_GEN_LOG_ERROR("_VudCompareEeprom", status);
        }
    }
    if (status == VUD_SUCCESS && (status = _VudVerifyFlash(Device, *Excluded, count, VudShowProgress, *Image)) !=
                                     VUD_SUCCESS) {
        VudLogMessage(VUD_LOG_INFO, "\tNVM update is required.\n");
    }
    NvmLine(Device, "finished");
    if ((Device->Flags & VUD_FLAG_RECOVERY_MODE) != 0) {
        Device->ResetType = VUD_RESET_FLAG_POWER;
        Device->Nvm.Action.ActionComment = VUD_COMMENT_RECOVERY_WRITTEN;
    }
    return status;
}

uint32_t WriteFlash(VUD_DEVICE *Device, VUD_LIST *MapList, VUD_PRESERVE_RECORD **Excluded)
{
    VUD_IMAGE_HANDLE image = {};
    uint32_t status = _VudGetNvmImage(Device, &image);
    if (status != VUD_SUCCESS && status != VUD_RECOVERY_ERROR) {
        VUD_GEN_LOG_ERROR("_VudGetNvmImage", status);
        return status;
    }
    uint32_t vpd = _VudCheckVpdIntegrity(Device, &image);
    if (vpd != VUD_SUCCESS && vpd != VUD_NOT_SUPPORTED) {
        VudLogMessage(VUD_LOG_WARNING, "\tVPD corrupted.\n");
    }
    if ((status = _VudPrepareFlashUpdate(Device, &image)) != VUD_SUCCESS) {
        VUD_GEN_LOG_ERROR("_VudPrepareFlashUpdate", status);
        return status;
    }
    if ((status = _VudUpdateNvmImage(Device, VudShowProgress, &image)) != VUD_SUCCESS) {
        VUD_GEN_LOG_ERROR("_VudWriteFlashImage", status);
        return status;
    }
    if ((status = _VudGetBaseDriverStatus(Device)) != VUD_SUCCESS) {
        VudLogMessage(VUD_LOG_ERROR,
                      "\tCommunication with base driver failed. Please verify base driver presence.\n");
        return status;
    }
    return VerifyWrittenFlash(Device, MapList, &image, Excluded);
}

}  // namespace

uint32_t _VudGenUpdateNvmImage(VUD_DEVICE *Device, KEP_PROGRESS_CALLBACK Progress, VUD_IMAGE_HANDLE *Image)
{
    KEP_ADAPTER_HANDLE handle = nullptr;
    uint32_t ready = _VudGenTakeDeviceHandle(Device, Image != nullptr, __func__, &handle);
    if (ready != VUD_SUCCESS) {
        return ready;
    }
    if (Progress != nullptr) {
        Progress(0);
    }
    const bool keepOrom = VudIsFlagSet(VUD_RUN_KEEP_OROM) || Device->Orom.Skip != 0 || Device->Orom.ImagePath[0] != '\0';
    KEP_STATUS written =
        KepWriteSharedFlashImageEx(handle, Image->Data, Image->DataSize, keepOrom ? kWriteKeepOrom : kWriteWithOrom,
                                   Progress);
    VudEndProgressLine();
    return MapWriteStatus(Device, written);
}

uint32_t _VudGenRunFlashUpdate(VUD_DEVICE *Device, bool ReadinessRequired, VUD_GEN_FLASH_WRITE Write, const char *Tag,
                               const char *Routine)
{
    if (Device == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    uint32_t status = _VudValidateDeviceUpdateReadiness(Device);
    if (status != VUD_SUCCESS && (ReadinessRequired || status != VUD_NOT_SUPPORTED)) {
        KEP_LOG_FAILURE_IN(Tag, Routine, "_VudValidateDeviceUpdateReadiness", status, VudDebugPrint);
        return status;
    }
    VUD_LIST mapList;
    VudListInitialize(&mapList);
    if (Device->NvmMapPath[0] != '\0' && (status = _VudReadNvmMapFile(Device->NvmMapPath, &mapList)) != VUD_SUCCESS) {
        VudLogMessage(VUD_LOG_ERROR, "\tEEPROM map read incorrectly. Skipping update.\n");
        _VudFreeNvmMapList(&mapList);
        return status;
    }
    Device->Nvm.Action.Action = VUD_ACTION_IN_PROGRESS;
    VUD_PRESERVE_RECORD *excluded = nullptr;
    status = Write(Device, &mapList, &excluded);
    _VudFreeNvmMapList(&mapList);
    KEP_FREE(excluded);
    Device->Nvm.Action.Action = VUD_ACTION_DONE;
    uint32_t result = VudStatusToErrorCode(status, VUD_UPDATE_ERROR);
    Device->Nvm.Action.Result = result;
    if (result != VUD_SUCCESS) {
        Device->UpdateError = result;
    }
    return status;
}

uint32_t _VudGenUpdateFlash(VUD_DEVICE *Device)
{
    return _VudGenRunFlashUpdate(Device, false, WriteFlash, VUD_GEN_LOG_TAG, __func__);
}
