// The NVM image of a two-bank device before the firmware receives it: the
// signature check (slot 49), the fitness for the device (slot 48), the
// image built for the update (slot 1) and the NVM inventory (slot 2).
#include <cstring>

#include "kepflash.h"
#include "kepos_memory.h"
#include "vud_dbd.h"
#include "vud_dbd_log.h"
#include "vud_device_image.h"
#include "vud_device_runflags.h"
#include "vud_file.h"
#include "vud_gen_device.h"
#include "vud_gen_device_handle.h"
#include "vud_inventory.h"
#include "vud_nvm_layout.h"
#include "vud_shadow_ram_checksum.h"
#include "wyxflash.h"
#include "vud_wyx.h"

namespace {

// Module masks of the signature check: every module, or all but the
// option ROM when the option ROM is updated on its own or skipped.
constexpr uint32_t kSignatureMaskAll = 0x7D;
constexpr uint32_t kSignatureMaskWithoutOrom = 0x3D;

constexpr uint32_t kLanOnMotherboardModule = 0;

void SetSkip(VUD_MODULE_ACTION &Action, uint32_t Comment)
{
    Action.Action = VUD_ACTION_SKIP;
    Action.ActionComment = Comment;
}

// Loads the device's NVM image file into an empty handle. The handle shares
// the run's copy of the file's bytes: the image of this family is only read
// (its firmware takes the bytes as they are), and the NVM settings put a new
// header in front of it in a buffer of the handle's own.
uint32_t LoadImage(VUD_DEVICE *Device, VUD_IMAGE_HANDLE *Image)
{
    if (Image->Buffer != nullptr) {
        return VUD_SUCCESS;
    }
    uint32_t status = _VudCreateSharedImage(Device, Device->Nvm.ImagePath, VUD_IMAGE_BANKED_NVM, Image);
    if (status != VUD_SUCCESS) {
        VUD_DBD_LOG_ERROR("_VudCreateImage", status);
    }
    return status;
}

uint32_t ValidateForUpdate(VUD_DEVICE *Device, VUD_IMAGE_HANDLE *Image)
{
    uint32_t status = _VudValidateImageForUpdate(Device, Image, 0);
    if (status == VUD_FLASH_BAD_IMAGE) {
        VudLogMessage(VUD_LOG_ERROR, "Incorrect image %s.\n", Device->Nvm.ImagePath);
    }
    if (status != VUD_SUCCESS) {
        VUD_DBD_LOG_ERROR("_VudValidateImageForUpdate", status);
    }
    return status;
}

}  // namespace

uint32_t _VudDoubleBankDeviceValidateImageSignature(VUD_DEVICE *Device)
{
    KEP_ADAPTER_HANDLE handle = nullptr;
    uint32_t status = _VudGenTakeDeviceHandle(Device, true, __func__, &handle);
    if (status != VUD_SUCCESS) {
        return status;
    }
    VUD_IMAGE_HANDLE image = {};
    if ((status = _VudGetNvmImage(Device, &image)) != VUD_SUCCESS || image.Data == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    const bool orom = Device->Orom.ImagePath[0] != '\0' || Device->Orom.Skip != 0;
    const uint32_t mask = orom ? kSignatureMaskWithoutOrom : kSignatureMaskAll;
    KEP_STATUS kep = KepValidateImageForUpdate(handle, mask, image.Data, image.DataSize);
    if (kep == KEP_SUCCESS) {
        return VUD_SUCCESS;
    }
    VUD_DBD_LOG_ERROR("KepValidateImageForUpdate", kep);
    return _VudDoubleBankDeviceSignatureResult(handle, kep);
}

uint32_t _VudDoubleBankDeviceSignatureResult(KEP_ADAPTER_HANDLE Handle, KEP_STATUS Status)
{
    if (Status == KEP_STATUS_LOWER_SECURITY_REVISION || Status == KEP_STATUS_UNSIGNED_MODULE ||
        Status == KEP_STATUS_NVM_UPDATE_FAILED) {
        return VUD_LOWER_SECURITY_REVISION;
    }
    if (Status == KEP_STATUS_NETLIST_SIGNATURE_UNKNOWN) {
        // The device's own netlist decides whether an unchecked netlist
        // signature may pass.
        return KepIsFlashModuleSigned(Handle, VUD_DBD_MODULE_NETLIST) ? VUD_LOWER_SECURITY_REVISION : VUD_SUCCESS;
    }
    return VUD_FLASH_BAD_IMAGE;
}

uint32_t _VudDoubleBankDeviceValidateImageForUpdate(VUD_DEVICE *Device, VUD_IMAGE_HANDLE *Image, uint32_t)
{
    KEP_ADAPTER_HANDLE handle = nullptr;
    uint32_t status = _VudGenTakeDeviceHandle(Device, Image != nullptr && Image->Data != nullptr, __func__, &handle);
    if (status != VUD_SUCCESS) {
        return status;
    }
    void *start = nullptr;
    uint32_t size = 0;
    KEP_STATUS kep = KepGetModuleFromComboImage(handle, kLanOnMotherboardModule, Image->Data, Image->DataSize, &start,
                                                &size);
    if (kep != KEP_SUCCESS || start == nullptr) {
        VUD_DBD_LOG_ERROR("KepGetModuleFromComboImage", kep);
        return VUD_NO_IMAGE_FILE;
    }
    // A damaged image is never handed to the firmware: its Shadow RAM's
    // checksum must be the one its own words give (a rollback writes back
    // the device's own backup as it was), and every module must lie within
    // the image where the Shadow RAM's pointer words place it.
    if (!VudIsFlagSet(VUD_RUN_ROLLBACK) && !_VudShadowRamChecksumHolds(static_cast<const uint8_t *>(start), size / 2)) {
        VudDebugPrint("Image Shadow RAM checksum is wrong.\n");
        return VUD_FLASH_BAD_IMAGE;
    }
    const uint32_t within = _VudGenCheckModulesWithinImage(handle, Image, VUD_FIRST_IMAGE_MODULE, VUD_LAST_IMAGE_MODULE);
    if (within != VUD_SUCCESS) {
        return within;
    }
    // The PFA step after the write takes the package's version string: one
    // it cannot hold is refused now, not after the banks were written.
    if ((status = _VudPldmCheckComponentVersionString(handle, Image)) != VUD_SUCCESS) {
        return status;
    }
    const uint32_t words = size / 2;
    auto *copy = static_cast<uint16_t *>(KEP_ALLOCATE(words == 0 ? 2 : 2 * words));
    if (copy == nullptr) {
        return VUD_OUT_OF_MEMORY;
    }
    const auto *bytes = static_cast<const uint8_t *>(start);
    for (uint32_t i = 0; i < words; i++) {
        copy[i] = static_cast<uint16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
    }
    bool lom = false;
    kep = WyxIsLomBitSetInImage(handle, copy, words, &lom);
    KEP_FREE(copy);
    if (kep != KEP_SUCCESS) {
        VUD_DBD_LOG_ERROR("WyxIsLomBitSetInImage", kep);
        return VUD_INVALID_PARAMETER;
    }
    if (!lom) {
        return VUD_SUCCESS;
    }
    bool present = false;
    status = VudCheckOromIdentifier(Device, Image, &present);
    return status == VUD_SUCCESS && present ? VUD_IMAGE_NOT_USABLE : VUD_SUCCESS;
}

uint32_t _VudDoubleBankDeviceCreateNvmImage(VUD_DEVICE *Device, VUD_LIST *, VUD_IMAGE_HANDLE *Image)
{
    if (Device == nullptr || Image == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    uint32_t status = LoadImage(Device, Image);
    if (status != VUD_SUCCESS) {
        return status;
    }
    if ((status = _VudDoubleBankDeviceModifyNvmImage(Device, Image)) != VUD_SUCCESS) {
        VUD_DBD_LOG_ERROR("_VudDoubleBankDeviceModifyNvmImage", status);
        return status;
    }
    return ValidateForUpdate(Device, Image);
}

uint32_t _VudDoubleBankDeviceCreateNvmImageWithoutModification(VUD_DEVICE *Device, VUD_LIST *, VUD_IMAGE_HANDLE *Image)
{
    if (Device == nullptr || Image == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    uint32_t status = LoadImage(Device, Image);
    return status != VUD_SUCCESS ? status : ValidateForUpdate(Device, Image);
}

uint32_t _VudDoubleBankDeviceInventoryNvm(VUD_DEVICE *Device, VUD_LIST *)
{
    if (Device == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    const bool shown = _VudIsShadowRamSupported(Device);
    _VudLogModuleOperation(VUD_LOG_INFO, "Shadow RAM", "inventory", "started", shown);
    uint32_t status = _VudGetInfoFromShadowram(Device);
    _VudLogModuleOperation(VUD_LOG_INFO, "Shadow RAM", "inventory", status == VUD_SUCCESS ? "finished" : "failed",
                           shown);
    if (status != VUD_SUCCESS) {
        VUD_DBD_LOG_ERROR("_VudGetInfoFromShadowram", status);
        return status;
    }
    VUD_MODULE_ACTION &action = Device->Nvm.Action;
    const bool configured = Device->Nvm.ImagePath[0] != '\0';
    bool check = false;
    if (VudIsFlagSet(VUD_RUN_ROLLBACK)) {
        SetSkip(action, VUD_COMMENT_ROLLBACK_UNSUPPORTED);
    } else if (action.Action == VUD_ACTION_UPDATE_REQUIRED) {
        if (_VudDoubleBankDeviceIsUpdatePending(Device) && Device->ForceUpdate == 0) {
            VudDebugPrint("Update skipped because another update is already pending.\n");
            SetSkip(action, VUD_COMMENT_PENDING_REBOOT);
        } else {
            check = configured;
        }
    }
    if (VudIsFlagSet(VUD_RUN_SAVE_IMAGE) && configured) {
        check = true;
    }
    if (check && (status = _VudDoubleBankDeviceCheckNvmImage(Device)) != VUD_SUCCESS) {
        return status;
    }
    if (action.Action == VUD_ACTION_UPDATE_REQUIRED) {
        VUD_NVM_VERSION_BLOCK &v = Device->Eeprom.Versions;
        v.PendingETrackId = v.DeviceETrackId;
    }
    return VUD_SUCCESS;
}

uint32_t _VudDoubleBankDeviceCheckNvmImage(VUD_DEVICE *Device)
{
    VUD_IMAGE_HANDLE image = {};
    uint32_t status = _VudGetNvmImage(Device, &image);
    if (status != VUD_SUCCESS) {
        VUD_DBD_LOG_ERROR("_VudGetNvmImage", status);
        SetSkip(Device->Nvm.Action, VUD_COMMENT_CANNOT_PREPARE);
        return status;
    }
    if (VudIsFlagSet(VUD_RUN_SAVE_IMAGE)) {
        uint32_t saved = _VudSaveImage(VUD_PREUPDATE_NVM_IMAGE_NAME, image.Data, image.DataSize);
        if (saved != VUD_SUCCESS) {
            VUD_DBD_LOG_ERROR("_VudSaveImage", saved);
        }
    }
    status = _VudValidateImageSignature(Device);
    if (status == VUD_SUCCESS || status == VUD_NOT_SUPPORTED) {
        return VUD_SUCCESS;
    }
    if (status == VUD_LOWER_SECURITY_REVISION) {
        VudDebugPrint("Image for update has lower security revision.\n");
        SetSkip(Device->Nvm.Action, VUD_COMMENT_ROLLBACK_BLOCKED);
        return status;
    }
    VUD_DBD_LOG_ERROR("_VudValidateImageSignature", status);
    SetSkip(Device->Nvm.Action, VUD_COMMENT_VALIDATION_FAILED);
    return status;
}
