// Services the update steps call whose own subsystems are not built yet:
// the device backup, the post-update resets, the EEPROM image and the PHY
// ID NVM size of the adapter record. Each answers "not supported" (100)
// until its subsystem replaces it here, so that a step that needs one fails
// cleanly before it writes anything; the resets answer 0 when the device
// asks for none, which is the answer of the reset step itself.
#include "vud_device_log.h"
#include "vud_reset.h"
#include "vud_update_steps.h"

uint32_t _VudBackupDeviceContent(VUD_DEVICE *Device, char BackupDirectory[VUD_PATH_SIZE])
{
    if (Device == nullptr || BackupDirectory == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    return VUD_NOT_SUPPORTED;
}

uint32_t _VudExecuteReset(VUD_DEVICE *Device, VUD_FUNCTION *Function)
{
    if (Device == nullptr || Function == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    return VudIsResetFlagSet(Device->ResetType, VUD_RESET_FLAG_PHY | VUD_RESET_FLAG_HICR) ? VUD_NOT_SUPPORTED
                                                                                         : VUD_SUCCESS;
}

uint32_t _VudUpdateEeprom(VUD_DEVICE *Device) { return Device == nullptr ? VUD_INVALID_PARAMETER : VUD_NOT_SUPPORTED; }

uint32_t _VudVerifyEeprom(VUD_DEVICE *Device, VUD_LIST *MapList, VUD_IMAGE_HANDLE *Image)
{
    return Device == nullptr || MapList == nullptr || Image == nullptr ? VUD_INVALID_PARAMETER : VUD_NOT_SUPPORTED;
}

uint32_t _VudGetPhyIdNvmSize(KEP_ADAPTER_HANDLE Handle, uint32_t *Size)
{
    return Handle == nullptr || Size == nullptr ? VUD_INVALID_PARAMETER : VUD_NOT_SUPPORTED;
}

