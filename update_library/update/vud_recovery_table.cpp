// The look-up of the recovery preservation rows: per MAC type, where each
// item of manufacturing data lies on a damaged device (the row of the
// device kind) and where it goes in the new image (the row of the image
// kind), and the areas whose CRCs the new image gets recomputed. The rows
// are the families' own, listed in their device rules.
#include "vud_recovery.h"

#include "kepoffload.h"
#include "vud_family_device_rules.h"
#include "vud_log.h"
#include "vud_nvm_location.h"

uint32_t _VudFindRecoveryDeviceConfigRecord(uint64_t MacType, uint32_t Kind, const VUD_RECOVERY_CONFIG_RECORD **Row)
{
    const VUD_FAMILY_DEVICE_RULES *rules = _VudFindDeviceRulesOfMacType(MacType);
    for (uint32_t i = 0; rules != nullptr && i < rules->RecoveryRowCount; i++) {
        const VUD_RECOVERY_CONFIG_RECORD &record = rules->RecoveryRows[i];
        if (record.MacType == MacType && (Kind == VUD_RECOVERY_KIND_DEVICE || record.Kind == Kind)) {
            if (Row != nullptr) {
                *Row = &record;
            }
            return VUD_SUCCESS;
        }
    }
    return VUD_INVALID_PARAMETER;
}

uint32_t _VudGetRecoveryNvmArray(KEP_ADAPTER_HANDLE Handle, VUD_PRESERVE_RECORD **ImageList, uint32_t *ImageCount,
                                 VUD_PRESERVE_RECORD **DeviceList, uint32_t *DeviceCount, VUD_NVM_LOCATION **CrcAreas,
                                 uint32_t *CrcCount)
{
    uint64_t macType = KepGetMacType(Handle);
    const VUD_RECOVERY_CONFIG_RECORD *row = nullptr;
    if (DeviceList != nullptr && DeviceCount != nullptr) {
        uint32_t status = _VudFindRecoveryDeviceConfigRecord(macType, VUD_RECOVERY_KIND_DEVICE, &row);
        if (status != VUD_SUCCESS) {
            VudDebugPrint("_VudFindRecoveryDeviceConfigRecord error\n");
            return status;
        }
        *DeviceList = row->Preserve;
        *DeviceCount = row->PreserveCount;
    }
    if (ImageList != nullptr && ImageCount != nullptr) {
        uint32_t status = _VudFindRecoveryDeviceConfigRecord(macType, VUD_RECOVERY_KIND_IMAGE, &row);
        if (status != VUD_SUCCESS) {
            VudDebugPrint("_VudFindRecoveryDeviceConfigRecord error\n");
            return status;
        }
        *ImageList = row->Preserve;
        *ImageCount = row->PreserveCount;
        if (CrcAreas != nullptr && CrcCount != nullptr) {
            *CrcAreas = row->CrcAreas;
            *CrcCount = row->CrcCount;
        }
    }
    return VUD_SUCCESS;
}
