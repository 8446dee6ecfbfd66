// Services the update steps call whose own subsystems are not built yet:
// the EEPROM image, the NVM preservation of a verified copy and of a
// recovery image (records, VPD handler, CRCs, the families' handlers), the
// PHY ID NVM size of the adapter record, the VPD area size and the feature
// configuration written from a PFA TLV. Each answers "not supported" (100)
// until its subsystem replaces it here, so that a step that needs one fails
// cleanly before it writes anything.
#include "vud_device_log.h"
#include "vud_dorv_device.h"
#include "vud_pfa.h"
#include "vud_tesk_device.h"
#include "vud_update_steps.h"

uint32_t _VudUpdateEeprom(VUD_DEVICE *Device) { return Device == nullptr ? VUD_INVALID_PARAMETER : VUD_NOT_SUPPORTED; }

uint32_t _VudVerifyEeprom(VUD_DEVICE *Device, VUD_LIST *MapList, VUD_IMAGE_HANDLE *Image)
{
    return Device == nullptr || MapList == nullptr || Image == nullptr ? VUD_INVALID_PARAMETER : VUD_NOT_SUPPORTED;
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

// The preservation engine's single record, VPD handler and CRC recomputation.
uint32_t _VudPreserveNvmRecord(KEP_ADAPTER_HANDLE Handle, VUD_IMAGE_HANDLE *Image, VUD_PRESERVE_RECORD *Record,
                               VUD_PRESERVE_RECORD *)
{
    return Handle == nullptr || Image == nullptr || Record == nullptr ? VUD_INVALID_PARAMETER : VUD_NOT_SUPPORTED;
}

uint32_t _VudPreserveVPD(KEP_ADAPTER_HANDLE Handle, VUD_IMAGE_HANDLE *Image, VUD_PRESERVE_RECORD *,
                         VUD_PRESERVE_RECORD *)
{
    return Handle == nullptr || Image == nullptr ? VUD_INVALID_PARAMETER : VUD_NOT_SUPPORTED;
}

uint32_t _VudCalculateNvmCrc(KEP_ADAPTER_HANDLE Handle, VUD_IMAGE_HANDLE *Image, VUD_NVM_LOCATION *, uint32_t)
{
    return Handle == nullptr || Image == nullptr ? VUD_INVALID_PARAMETER : VUD_NOT_SUPPORTED;
}

// The 40- and 10-gigabit preservation handlers of the recovery image.
uint32_t VudDorvRecoverySubIds(KEP_ADAPTER_HANDLE Handle, VUD_IMAGE_HANDLE *Image, VUD_PRESERVE_RECORD *,
                               VUD_PRESERVE_RECORD *)
{
    return Handle == nullptr || Image == nullptr ? VUD_INVALID_PARAMETER : VUD_NOT_SUPPORTED;
}

uint32_t VudDorvRecoveryPba(KEP_ADAPTER_HANDLE Handle, VUD_IMAGE_HANDLE *Image, VUD_PRESERVE_RECORD *,
                            VUD_PRESERVE_RECORD *)
{
    return Handle == nullptr || Image == nullptr ? VUD_INVALID_PARAMETER : VUD_NOT_SUPPORTED;
}

uint32_t VudDorvRecoveryMngMacAddresses(KEP_ADAPTER_HANDLE Handle, VUD_IMAGE_HANDLE *Image, VUD_PRESERVE_RECORD *,
                                        VUD_PRESERVE_RECORD *)
{
    return Handle == nullptr || Image == nullptr ? VUD_INVALID_PARAMETER : VUD_NOT_SUPPORTED;
}

uint32_t VudDorvRecoveryMacAddresses(KEP_ADAPTER_HANDLE Handle, VUD_IMAGE_HANDLE *Image, VUD_PRESERVE_RECORD *,
                                     VUD_PRESERVE_RECORD *)
{
    return Handle == nullptr || Image == nullptr ? VUD_INVALID_PARAMETER : VUD_NOT_SUPPORTED;
}

uint32_t VudTeskRecoverySanMacAddresses(KEP_ADAPTER_HANDLE Handle, VUD_IMAGE_HANDLE *Image, VUD_PRESERVE_RECORD *,
                                        VUD_PRESERVE_RECORD *)
{
    return Handle == nullptr || Image == nullptr ? VUD_INVALID_PARAMETER : VUD_NOT_SUPPORTED;
}

uint32_t VudTeskRecoveryMacAddress(KEP_ADAPTER_HANDLE Handle, VUD_IMAGE_HANDLE *Image, VUD_PRESERVE_RECORD *,
                                   VUD_PRESERVE_RECORD *)
{
    return Handle == nullptr || Image == nullptr ? VUD_INVALID_PARAMETER : VUD_NOT_SUPPORTED;
}
