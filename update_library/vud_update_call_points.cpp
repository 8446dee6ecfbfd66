// Services the update steps call whose own subsystems are not built yet:
// the NVM preservation and its arrays (with the single record and the VPD
// handler of a recovery image), the families' handlers of a recovery
// image, the VPD area size, the feature configuration written from a PFA
// TLV and the PHY ID NVM size of the adapter record. Each answers "not
// supported" (100) until its subsystem replaces it here, so that a step
// that needs one fails cleanly before it writes anything.
#include "vud_device_log.h"
#include "vud_dorv_device.h"
#include "vud_pfa.h"
#include "vud_tesk_device.h"
#include "vud_update_steps.h"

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

// The single preserve record and the VPD handler of a recovery image.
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
