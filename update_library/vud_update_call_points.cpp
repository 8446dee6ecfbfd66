// Services the update steps call whose own subsystems are not built yet:
// the PHY NVM backup, the EEPROM and ID EEPROM images, the NVM preservation
// of a verified copy, and the PHY ID NVM size of the adapter record. Each
// answers "not supported" (100) until its subsystem replaces it here, so
// that a step that needs one fails cleanly before it writes anything.
#include "vud_device_log.h"
#include "vud_update_steps.h"

// The backup of the external PHY NVMs.
uint32_t _VudBackupPhyNvms(VUD_DEVICE *Device, const char *Directory)
{
    return Device == nullptr || Directory == nullptr ? VUD_INVALID_PARAMETER : VUD_NOT_SUPPORTED;
}

uint32_t _VudUpdateEeprom(VUD_DEVICE *Device) { return Device == nullptr ? VUD_INVALID_PARAMETER : VUD_NOT_SUPPORTED; }

uint32_t _VudVerifyEeprom(VUD_DEVICE *Device, VUD_LIST *MapList, VUD_IMAGE_HANDLE *Image)
{
    return Device == nullptr || MapList == nullptr || Image == nullptr ? VUD_INVALID_PARAMETER : VUD_NOT_SUPPORTED;
}

uint32_t _VudCreateIdeepromImage(VUD_DEVICE *Device, VUD_IMAGE_HANDLE *Image)
{
    return Device == nullptr || Image == nullptr ? VUD_INVALID_PARAMETER : VUD_NOT_SUPPORTED;
}

uint32_t _VudGetPhyIdNvmSize(KEP_ADAPTER_HANDLE Handle, uint32_t *Size)
{
    return Handle == nullptr || Size == nullptr ? VUD_INVALID_PARAMETER : VUD_NOT_SUPPORTED;
}

uint32_t _VudRemoveEepromOffsets(KEP_ADAPTER_HANDLE Handle, VUD_PRESERVE_RECORD *, uint32_t *Count)
{
    return Handle == nullptr || Count == nullptr ? VUD_INVALID_PARAMETER : VUD_NOT_SUPPORTED;
}

uint32_t _VudPreserveNvm(KEP_ADAPTER_HANDLE Handle, VUD_IMAGE_HANDLE *Image, VUD_PRESERVE_RECORD *, uint32_t,
                         VUD_PRESERVE_RECORD *, uint32_t)
{
    return Handle == nullptr || Image == nullptr ? VUD_INVALID_PARAMETER : VUD_NOT_SUPPORTED;
}

uint32_t _VudPreserveOrom(VUD_DEVICE *Device, VUD_IMAGE_HANDLE *Image)
{
    return Device == nullptr || Image == nullptr ? VUD_INVALID_PARAMETER : VUD_NOT_SUPPORTED;
}
