// The option ROM of a two-bank device: its inventory from the banks and its
// update from the configured FLB file.
#include "kepflash.h"
#include "kepos_memory.h"
#include "vud_dbd.h"
#include "vud_dbd_log.h"
#include "vud_dbd_orom.h"
#include "vud_device_runflags.h"
#include "vud_file.h"
#include "vud_gen_device.h"
#include "vud_gen_device_handle.h"
#include "vud_orom.h"
#include "vud_wyx.h"
#include "wyxcivd.h"
#include "wyxflash.h"
#include "wyxstatus.h"

namespace {

constexpr uint32_t kOromBufferSize = 0x138000;
constexpr uint32_t kActiveVersions = 0;
constexpr uint32_t kPendingVersions = 1;

// The CIVD record and versions of one bank. Record receives the CIVD.
uint32_t InventoryBank(VUD_DEVICE *Device, uint32_t Bank, uint8_t *Buffer, uint32_t Size, WYX_CIVD *Record)
{
    uint32_t status = _VudDoubleBankDeviceReadOromImage(Device, Bank, Buffer, Size);
    if (status != VUD_SUCCESS) {
        return status;
    }
    if (KEP_STATUS kep = WyxGetCivdFromOpRom(Buffer, Size, Record); kep != 0) {
        VUD_DBD_LOG_ERROR("WyxGetCivdFromOpRom", kep);
        *Record = {};
        return VUD_UPDATE_ERROR;
    }
    return _VudReadOromVersions(Device, Bank == 0 ? kActiveVersions : kPendingVersions, Buffer, Size);
}

uint32_t WriteOrom(VUD_DEVICE *Device, KEP_ADAPTER_HANDLE Handle)
{
    uint32_t moduleSize = 0;
    if (KEP_STATUS kep = KepGetFlashModuleSize(Handle, VUD_DBD_MODULE_OROM, &moduleSize); kep != KEP_SUCCESS) {
        VUD_DBD_LOG_ERROR("KepGetFlashModuleSize", kep);
        return VUD_UPDATE_ERROR;
    }
    uint8_t *flb = nullptr;
    uint32_t flbSize = 0;
    uint32_t status = _VudReadOromFile(Device, Device->Orom.ImagePath, &flb, &flbSize);
    auto *image = status == VUD_SUCCESS ? static_cast<uint8_t *>(KEP_ALLOCATE(kOromBufferSize)) : nullptr;
    uint32_t size = kOromBufferSize;
    WYX_IMAGE_TYPE_LIST combo = {};
    if (status == VUD_SUCCESS && image == nullptr) {
        status = VUD_OUT_OF_MEMORY;
    }
    if (status == VUD_SUCCESS && (status = _VudCreateOromImage(Device, flb, flbSize, image, &size, &combo)) != 0) {
        VUD_DBD_LOG_ERROR("_VudCreateOromImage", status);
    }
    if (status == VUD_SUCCESS && size > moduleSize) {
        VudLogMessage(VUD_LOG_ERROR, "\tOROM image size exceeds Flash size.\n");
        status = VUD_IMAGE_SIZE_MISMATCH;
    }
    if (status == VUD_SUCCESS && VudIsFlagSet(VUD_RUN_SAVE_IMAGE) &&
        _VudSaveImage("romsmith_orom.NIC", image, size) != VUD_SUCCESS) {
        VUD_DBD_LOG_ERROR("_VudSaveImage", VUD_FILE_ACCESS_FAILED);
    }
    if (status == VUD_SUCCESS) {
        const uint32_t flags = _VudDoubleBankDeviceIsUpdatePending(Device) && Device->ForceUpdate != 0
                                   ? VUD_DBD_UPDATE_FORCE
                                   : 0;
        KEP_STATUS kep = WyxWriteFlashImageEx(Handle, image, size, flags, VudShowProgress);
        VudEndProgressLine();
        if (kep != 0) {
            VUD_DBD_LOG_ERROR("WyxWriteFlashImageEx", kep);
            VudLogMessage(VUD_LOG_ERROR, "\tWriting OROM image to Flash failed.\n");
            status = kep == WYX_STATUS_FLASH_AUTHENTICATION_FAILED ? VUD_FLASH_AUTHENTICATION_FAILED
                                                                   : VUD_UPDATE_ERROR;
        }
    }
    WYX_COMBO_VERSIONS versions = {};
    uint16_t capabilities = 0;
    if (status == VUD_SUCCESS) {
        if (KEP_STATUS kep = WyxGetAdapterFlashFirmwareVersions(Handle, &versions, &capabilities); kep != 0) {
            VUD_DBD_LOG_ERROR("WyxGetAdapterFlashFirmwareVersions", kep);
            status = VUD_UPDATE_ERROR;
        } else if ((status = _VudOromPostUpdateActions(Device, &versions, image, size, &combo)) != VUD_SUCCESS) {
            VUD_DBD_LOG_ERROR("_VudOromPostUpdateActions", status);
            status = VUD_UPDATE_ERROR;
        }
    }
    KEP_FREE(image);
    KEP_FREE(flb);
    return status;
}

}  // namespace

uint32_t _VudDoubleBankDeviceInventoryOromCombo(VUD_DEVICE *Device)
{
    KEP_ADAPTER_HANDLE handle = nullptr;
    uint32_t status = _VudGenTakeDeviceHandle(Device, true, __func__, &handle);
    if (status != VUD_SUCCESS) {
        return status;
    }
    uint32_t size = 0;
    if (KEP_STATUS kep = KepGetFlashModuleSize(handle, VUD_DBD_MODULE_OROM, &size); kep != KEP_SUCCESS || size == 0) {
        VUD_DBD_LOG_ERROR("KepGetFlashModuleSize", kep);
        return VUD_UPDATE_ERROR;
    }
    auto *buffer = static_cast<uint8_t *>(KEP_ALLOCATE(size));
    if (buffer == nullptr) {
        return VUD_OUT_OF_MEMORY;
    }
    status = InventoryBank(Device, 0, buffer, size, &Device->Orom.CivdRecord);
    Device->Orom.SecondVersion = WyxGetCivdVersion(&Device->Orom.CivdRecord);
    if (status == VUD_SUCCESS && Device->Orom.UpdatePending != 0) {
        WYX_CIVD pending = {};
        status = InventoryBank(Device, 1, buffer, size, &pending);
        Device->Orom.PendingCivd = WyxGetCivdVersion(&pending);
    }
    KEP_FREE(buffer);
    return status;
}

uint32_t _VudDoubleBankDeviceInventoryOrom(VUD_DEVICE *Device)
{
    if (Device == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    bool present = false;
    if (VudIsOromModulePresent(Device, &present) != VUD_SUCCESS) {
        return VUD_UPDATE_ERROR;
    }
    bool enabled = false;
    uint32_t status = _VudIsOromEnabled(Device, &enabled);
    if (status != VUD_SUCCESS) {
        VUD_DBD_LOG_ERROR("_VudIsOromEnabled", status);
        return status;
    }
    if (present && enabled) {
        return _VudGenInventoryOrom(Device);
    }
    if (Device->Orom.ImagePath[0] != '\0') {
        Device->Orom.Action.Action = VUD_ACTION_SKIP;
        Device->Orom.Action.ActionComment = VUD_COMMENT_NO_ACCESS;
    } else {
        Device->Orom.Action.Action = VUD_ACTION_NONE;
    }
    return VUD_SUCCESS;
}

uint32_t _VudDoubleBankDeviceUpdateOrom(VUD_DEVICE *Device)
{
    KEP_ADAPTER_HANDLE handle = nullptr;
    uint32_t status = _VudGenTakeDeviceHandle(Device, true, __func__, &handle);
    if (status != VUD_SUCCESS) {
        return status;
    }
    Device->Orom.Action.Action = VUD_ACTION_IN_PROGRESS;
    if (VudIsFlagSet(VUD_RUN_KEEP_OROM) || Device->Orom.Skip != 0) {
        VudLogMessage(VUD_LOG_INFO, "\tSkip OROM update.\n");
        return VUD_SUCCESS;
    }
    status = WriteOrom(Device, handle);
    Device->Orom.Action.Action = VUD_ACTION_DONE;
    Device->Orom.Action.Result = _VudDoubleBankDeviceModuleResult(status);
    if (status == VUD_SUCCESS) {
        Device->Activation.Action = VUD_ACTION_UPDATE_REQUIRED;
    }
    return status;
}
