// The shadow-RAM inventory of a two-bank device.
#include <cstdio>

#include "kepeeprom.h"
#include "kepflash.h"
#include "vud_eeprom.h"
#include "vud_gen_device.h"
#include "vud_inventory.h"
#include "vud_nvm_layout.h"
#include "vud_nvm_log.h"
#include "vud_vpd.h"

namespace {

constexpr uint32_t kActiveBank = 0;

void ReadSerialNumber(VUD_DEVICE *Device)
{
    uint64_t serial = 0;
    KEP_STATUS status = KepReadSerialNumber(_VudGetDeviceAdapterHandle(Device), &serial);
    if (status != 0) {
        VUD_NVM_LOG_ERROR("KepReadSerialNumber", status);
        std::snprintf(Device->Eeprom.SerialNumber, sizeof(Device->Eeprom.SerialNumber), "N/A");
        return;
    }
    std::snprintf(Device->Eeprom.SerialNumber, sizeof(Device->Eeprom.SerialNumber), "%08X%08X",
                  static_cast<unsigned>(serial >> 32), static_cast<unsigned>(serial & 0xFFFFFFFFu));
}

}  // namespace

uint32_t _VudGetInfoFromShadowram(VUD_DEVICE *Device)
{
    if (Device == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    uint32_t status = _VudReadETrackId(Device, kActiveBank);
    if (status != VUD_SUCCESS) {
        VUD_NVM_LOG_ERROR("_VudReadETrackId", status);
    }
    uint32_t result = VUD_SUCCESS;
    if (Device->NvmUpdatePending != 0 && (status = _VudInventoryInactiveShadowramCopyInFlash(Device)) != VUD_SUCCESS) {
        VUD_NVM_LOG_ERROR("_VudInventoryInactiveShadowramCopyInFlash", status);
        result = status;
    }
    uint64_t action = _VudDetermineNvmAction(Device, VUD_NVM_KIND_SHADOW_RAM, true, true);
    Device->Nvm.Action.Action = static_cast<uint32_t>(action & 0xFFFFFFFFu);
    Device->Nvm.Action.ActionComment = static_cast<uint32_t>(action >> 32);
    if (KEP_STATUS kep = KepValidateEepromChecksum(_VudGetDeviceAdapterHandle(Device)); kep != 0) {
        VUD_NVM_LOG_ERROR("KepValidateEepromChecksum", kep);
        Device->Eeprom.ChecksumState = VUD_EEPROM_CHECKSUM_NOT_VALID;
        Device->Nvm.Action.Action = VUD_ACTION_UPDATE_REQUIRED;
    } else {
        Device->Eeprom.ChecksumState = VUD_EEPROM_CHECKSUM_VALID;
    }
    if ((status = _VudInventoryVpdFromPfa(Device)) != VUD_SUCCESS) {
        VUD_NVM_LOG_ERROR("_VudInventoryVpdFromPfa", status);
        result = status;
    }
    if (Device->VpdLoadState == VUD_VPD_INVALID) {
        Device->Nvm.Action.Action = VUD_ACTION_UPDATE_REQUIRED;
    }
    ReadSerialNumber(Device);
    if ((status = _VudGenGetNvmVersion(Device)) != VUD_SUCCESS) {
        VUD_NVM_LOG_ERROR("_VudGenGetNvmVersion", status);
        return status;
    }
    return result;
}
