// Services the update steps call whose own subsystems are not built yet:
// the device backup, the post-update resets, the NVM preservation and its
// arrays, the VPD area size, the feature configuration written from a PFA
// TLV, the rollback images and the PHY ID NVM size of the adapter record.
// Each answers "not supported" (100) until its subsystem replaces it here,
// so that a step that needs one fails cleanly before it writes anything;
// the resets answer 0 when the device asks for none, which is the answer
// of the reset step itself.
#include "vud_device_log.h"
#include "vud_pfa.h"
#include "vud_reset.h"
#include "vud_sivo_device.h"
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

// VPD area size of the preservation rules module.
uint32_t _VudGetMaxVpdSize(KEP_ADAPTER_HANDLE Adapter, uint32_t *Size)
{
    return Adapter == nullptr || Size == nullptr ? VUD_INVALID_PARAMETER : VUD_NOT_SUPPORTED;
}

// Feature configuration written from a PFA TLV (ANVM feature configuration).
uint32_t _VudWriteConfig(VUD_DEVICE *Device, VUD_TLV *Tlv)
{
    return Device == nullptr || Tlv == nullptr ? VUD_INVALID_PARAMETER : VUD_NOT_SUPPORTED;
}

// The preservation engine and its arrays.
uint32_t _VudGetDefaultNvmPreserveArray(KEP_ADAPTER_HANDLE Handle, VUD_IMAGE_HANDLE *Image, VUD_PRESERVE_ARRAY *,
                                        uint32_t *, VUD_PRESERVE_ARRAY *, uint32_t *)
{
    return Handle == nullptr || Image == nullptr ? VUD_INVALID_PARAMETER : VUD_NOT_SUPPORTED;
}

uint32_t _VudGetNvmExcludeArray(KEP_ADAPTER_HANDLE Handle, VUD_IMAGE_HANDLE *Image, VUD_LIST *,
                                VUD_PRESERVE_RECORD **Records, uint32_t *Count, uint32_t)
{
    return Handle == nullptr || Image == nullptr || Records == nullptr || Count == nullptr ? VUD_INVALID_PARAMETER
                                                                                           : VUD_NOT_SUPPORTED;
}

bool _VudIsEepromAddressPreserved(KEP_ADAPTER_HANDLE, uint32_t, const uint16_t *, uint32_t, VUD_PRESERVE_RECORD *,
                                  uint32_t)
{
    return false;
}

uint32_t _VudCalculateNvmCrc(KEP_ADAPTER_HANDLE Handle, VUD_IMAGE_HANDLE *Image, VUD_NVM_LOCATION *, uint32_t)
{
    return Handle == nullptr || Image == nullptr ? VUD_INVALID_PARAMETER : VUD_NOT_SUPPORTED;
}

uint32_t _VudPrepareExcludedWordsArrays(KEP_ADAPTER_HANDLE Handle, VUD_IMAGE_HANDLE *Image, VUD_PRESERVE_RECORD *,
                                        VUD_PRESERVE_RECORD *, uint32_t)
{
    return Handle == nullptr || Image == nullptr ? VUD_INVALID_PARAMETER : VUD_NOT_SUPPORTED;
}

// The rollback images of a device: until they exist no module is pointed
// at a backup, so a restore writes nothing.
void _VudSetImagesToRollback(VUD_DEVICE *, const char *) {}

// The clock-synchronizer configuration of the 100-gigabit family's images.
uint32_t _VudSivoIsCcuConfigSupported(VUD_DEVICE *Device, bool *Supported)
{
    return Device == nullptr || Supported == nullptr ? VUD_INVALID_PARAMETER : VUD_NOT_SUPPORTED;
}
