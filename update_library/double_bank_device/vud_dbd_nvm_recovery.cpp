// The NVM of a two-bank device whose firmware runs in recovery mode: the
// device facts that can still be read and the NVM inventory.
#include <cstdio>

#include "kepflash.h"
#include "vud_dbd.h"
#include "vud_dbd_log.h"
#include "vud_device_image.h"
#include "vud_device_runflags.h"
#include "vud_gen_device_handle.h"
#include "vud_inventory.h"

namespace {

constexpr uint32_t kActiveBank = 0;
// The NVM action comment of an update that recovers the device.
constexpr uint32_t kCommentRecoveryUpdate = 15;

void SetAction(VUD_MODULE_ACTION &Action, uint32_t Value, uint32_t Comment)
{
    Action.Action = Value;
    Action.ActionComment = Comment;
}

}  // namespace

uint32_t _VudDoubleBankDeviceRecoveryGetInfoFromEeprom(VUD_DEVICE *Device)
{
    KEP_ADAPTER_HANDLE handle = nullptr;
    uint32_t status = _VudGenTakeDeviceHandle(Device, true, __func__, &handle);
    if (status != VUD_SUCCESS) {
        return status;
    }
    if ((status = _VudReadETrackId(Device, kActiveBank)) != VUD_SUCCESS) {
        VUD_DBD_LOG_ERROR("_VudReadETrackId", status);
    }
    uint64_t serial = 0;
    if (KEP_STATUS kep = KepReadSerialNumber(handle, &serial); kep != KEP_SUCCESS) {
        VUD_DBD_LOG_ERROR("KepReadSerialNumber", kep);
        std::snprintf(Device->Eeprom.SerialNumber, sizeof(Device->Eeprom.SerialNumber), "N/A");
    } else {
        std::snprintf(Device->Eeprom.SerialNumber, sizeof(Device->Eeprom.SerialNumber), "%08X%08X",
                      static_cast<unsigned>(serial >> 32), static_cast<unsigned>(serial & 0xFFFFFFFFu));
    }
    if ((status = _VudGetNvmVersion(Device)) != VUD_SUCCESS) {
        VUD_DBD_LOG_ERROR("_VudGetNvmVersion", status);
    }
    return status;
}

uint32_t _VudDoubleBankDeviceRecoveryInventoryNvm(VUD_DEVICE *Device, VUD_LIST *)
{
    if (Device == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    _VudLogModuleOperation(VUD_LOG_INFO, "Shadow RAM", "inventory", "started", true);
    uint32_t status = _VudDoubleBankDeviceRecoveryGetInfoFromEeprom(Device);
    if (status != VUD_SUCCESS) {
        _VudLogModuleOperation(VUD_LOG_INFO, "Shadow RAM", "inventory", "failed", true);
        return status;
    }
    VUD_MODULE_ACTION &action = Device->Nvm.Action;
    const bool configured = Device->Nvm.ImagePath[0] != '\0';
    if (!configured) {
        SetAction(action, VUD_ACTION_NONE, VUD_COMMENT_NO_IMAGE);
    } else if (_VudDoubleBankDeviceIsUpdatePending(Device)) {
        SetAction(action, VUD_ACTION_SKIP, VUD_COMMENT_NO_REVERT_IN_RECOVERY);
    } else {
        SetAction(action, VUD_ACTION_UPDATE_REQUIRED, kCommentRecoveryUpdate);
    }
    _VudLogModuleOperation(VUD_LOG_INFO, "Shadow RAM", "inventory", "finished", true);
    if (configured && (action.Action == VUD_ACTION_UPDATE_REQUIRED || VudIsFlagSet(VUD_RUN_SAVE_IMAGE)) &&
        (status = _VudDoubleBankDeviceCheckNvmImage(Device)) != VUD_SUCCESS) {
        return status;
    }
    if (action.Action == VUD_ACTION_UPDATE_REQUIRED) {
        VUD_NVM_VERSION_BLOCK &v = Device->Eeprom.Versions;
        v.PendingETrackId = v.DeviceETrackId;
    }
    return VUD_SUCCESS;
}
