// The NVM update of a two-bank device through its firmware: the module step
// (slot 24), the image write into the inactive bank (slot 14), the update
// flags of that write and the preservation level chosen for it.
#include <cstdio>

#include "kepadminq.h"
#include "kepflash.h"
#include "kepoffload.h"
#include "kepdevicelocation.h"
#include "vud_dbd.h"
#include "vud_dbd_log.h"
#include "vud_dbd_orom.h"
#include "vud_device_image.h"
#include "vud_device_init.h"
#include "vud_device_runflags.h"
#include "vud_family_image_rules.h"
#include "vud_gen_device_handle.h"
#include "vud_inventory.h"

namespace {

// Preservation levels.
constexpr uint32_t kPreserveDefaults = 1;
constexpr uint32_t kPreserveRecovery = 2;

constexpr uint32_t kFirmwareVersionTextSize = 64;
constexpr uint32_t kLegacyFirmwareMajor = 1;

uint32_t PciFunction(VUD_DEVICE *Device)
{
    const KEP_DEVICE_LOCATION *location = _VudGetDeviceLocation(Device);
    return location == nullptr ? 0 : KepLocationFunction(location);
}

}  // namespace

bool _VudDoubleBankDeviceIsUpdatePending(VUD_DEVICE *Device)
{
    return Device != nullptr && (Device->NvmUpdatePending != 0 || _VudIsModuleUpdatePending(Device) != 0);
}

bool _VudDoubleBankDeviceIsInRecoveryMode(const VUD_DEVICE *Device)
{
    return Device != nullptr && (Device->Flags & VUD_FLAG_RECOVERY_MODE) != 0;
}

uint32_t _VudDoubleBankDeviceModuleResult(uint32_t Status)
{
    return Status >= VUD_NOT_SUPPORTED ? VUD_UPDATE_ERROR : Status;
}

uint32_t _VudDoubleBankDeviceRecoveryResult(VUD_DEVICE *Device, uint32_t Status)
{
    if (Status == VUD_SUCCESS || Status == VUD_LOWER_SECURITY_REVISION || !_VudDoubleBankDeviceIsInRecoveryMode(Device)) {
        return Status;
    }
    return VUD_RECOVERY_ERROR;
}

uint32_t _VudDoubleBankDeviceGetUpdateFlags(VUD_DEVICE *Device)
{
    if (Device == nullptr) {
        VUD_DBD_LOG_ERROR("_VudDoubleBankDeviceGetUpdateFlags", VUD_INVALID_PARAMETER);
        return 0;
    }
    uint32_t flags = VUD_DBD_UPDATE_FLAGS_BASE;
    if (!_VudDoubleBankDeviceIsOromUpdateSupported(Device) || Device->Orom.ImagePath[0] != '\0' ||
        Device->Orom.Skip != 0 || VudIsFlagSet(VUD_RUN_KEEP_OROM)) {
        flags |= VUD_DBD_UPDATE_SKIP_OROM;
    }
    if (Device->Netlist.ImagePath[0] != '\0' || Device->Netlist.Skip != 0) {
        flags |= VUD_DBD_UPDATE_SKIP_NETLIST;
    }
    if (_VudDoubleBankDeviceIsUpdatePending(Device) && Device->ForceUpdate != 0) {
        flags |= VUD_DBD_UPDATE_FORCE;
    }
    return flags;
}

uint32_t _VudDoubleBankDeviceUpdatePreservationLevel(VUD_DEVICE *Device)
{
    if (Device == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    if (_VudDoubleBankDeviceIsInRecoveryMode(Device)) {
        Device->Preservation = kPreserveRecovery;
        return VUD_SUCCESS;
    }
    if (VudIsFlagSet(VUD_RUN_RESET_DEFAULTS)) {
        Device->Preservation = kPreserveDefaults;
        return VUD_SUCCESS;
    }
    KEP_ADAPTER_HANDLE handle = _VudGenDeviceHandle(Device, __func__);
    if (handle == nullptr) {
        return VUD_DEVICE_ERROR;
    }
    const VUD_FAMILY_IMAGE_RULES *rules = _VudFindImageRules(handle);
    if (rules == nullptr || rules->FirmwareDecidesPreservation == nullptr ||
        !rules->FirmwareDecidesPreservation(handle)) {
        return VUD_SUCCESS;
    }
    char text[kFirmwareVersionTextSize] = {};
    KEP_STATUS kep = KepGetFirmwareVersion(handle, text);
    if (kep != KEP_SUCCESS) {
        VUD_DBD_LOG_ERROR("KepGetFirmwareVersion", kep);
        return VUD_DEVICE_ERROR;
    }
    text[kFirmwareVersionTextSize - 1] = '\0';
    unsigned major = 0;
    if (std::sscanf(text, "FW:%u", &major) == 1 && major == kLegacyFirmwareMajor) {
        Device->Preservation = kPreserveDefaults;
    }
    return VUD_SUCCESS;
}

uint32_t _VudDoubleBankDeviceUpdateNvmImage(VUD_DEVICE *Device, KEP_PROGRESS_CALLBACK Progress, VUD_IMAGE_HANDLE *Image)
{
    KEP_ADAPTER_HANDLE handle = nullptr;
    uint32_t status = _VudGenTakeDeviceHandle(Device, Image != nullptr && Image->Data != nullptr, __func__, &handle);
    if (status != VUD_SUCCESS) {
        return status;
    }
    status = _VudDoubleBankDevicePrepareNvmUpdate(Device);
    if (status == VUD_LOWER_SECURITY_REVISION) {
        VudLogMessage(VUD_LOG_ERROR, "Update aborted due to Rollback Revision mismatch.\n");
        return status;
    }
    if (status != VUD_SUCCESS) {
        VUD_DBD_LOG_ERROR("_VudDoubleBankDevicePrepareNvmUpdate", status);
        return _VudDoubleBankDeviceRecoveryResult(Device, status);
    }
    const uint32_t flags = _VudDoubleBankDeviceGetUpdateFlags(Device);
    if (Progress != nullptr) {
        Progress(0);
    }
    KEP_STATUS kep = KepWriteSharedFlashImageEx(handle, Image->Data, Image->DataSize, flags, Progress);
    VudEndProgressLine();
    if (kep != KEP_SUCCESS) {
        VUD_DBD_LOG_ERROR("KepWriteSharedFlashImageEx", kep);
        status = kep == KEP_STATUS_FLASH_IMAGE_BAD ? VUD_FLASH_BAD_IMAGE
                 : kep == KEP_STATUS_FLASH_AUTHENTICATION_FAILED ? VUD_FLASH_AUTHENTICATION_FAILED
                                                : VUD_UPDATE_ERROR;
        return _VudDoubleBankDeviceRecoveryResult(Device, status);
    }
    if ((status = _VudDoubleBankDeviceUpdatePreservationLevel(Device)) != VUD_SUCCESS) {
        VUD_DBD_LOG_ERROR("_VudDoubleBankDeviceUpdatePreservationLevel", status);
        return _VudDoubleBankDeviceRecoveryResult(Device, status);
    }
    if (Device->Preservation != 0) {
        return VUD_SUCCESS;
    }
    if ((status = _VudDoubleBankDeviceUpdatePfa(Device, flags, Image)) != VUD_SUCCESS) {
        VUD_DBD_LOG_ERROR("_VudDoubleBankDeviceUpdatePfa", status);
    }
    return _VudDoubleBankDeviceRecoveryResult(Device, status);
}

uint32_t _VudDoubleBankDeviceUpdateFlash(VUD_DEVICE *Device)
{
    if (Device == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    Device->Nvm.Action.Action = VUD_ACTION_IN_PROGRESS;
    uint32_t status = VUD_SUCCESS;
    if (_VudDoubleBankDeviceIsInRecoveryMode(Device) && PciFunction(Device) != 0) {
        VudLogMessage(VUD_LOG_ERROR, "Update while in recovery mode is possible only on port 0.\n");
        VudDebugPrint("Attempted update in recovery mode on port %d.\n", static_cast<int>(PciFunction(Device)));
        status = VUD_RECOVERY_ERROR;
    } else {
        VUD_IMAGE_HANDLE image = {};
        status = _VudGetNvmImage(Device, &image);
        if (status == VUD_SUCCESS) {
            status = _VudUpdateNvmImage(Device, VudShowProgress, &image);
        } else {
            VUD_DBD_LOG_ERROR("_VudGetNvmImage", status);
        }
        if (status == VUD_SUCCESS && (status = _VudGetBaseDriverStatus(Device)) != VUD_SUCCESS) {
            VudLogMessage(VUD_LOG_ERROR,
                          "Communication with base driver failed. Please verify base driver presence.\n");
        }
    }
    Device->Nvm.Action.Action = VUD_ACTION_DONE;
    Device->Nvm.Action.Result = _VudDoubleBankDeviceModuleResult(status);
    if (Device->Nvm.Action.Result == VUD_SUCCESS) {
        Device->Activation.Action = VUD_ACTION_UPDATE_REQUIRED;
    }
    return status;
}
