// What a device's EEPROM module holds: whether it has one and whether an
// image is configured for it, and the facts the inventory reads (ETrack ID,
// NVM versions, checksum state, VPD state and serial number).
#include <cstdio>

#include "kepeeprom.h"
#include "kepflash.h"
#include "vud_device_image.h"
#include "vud_eeprom.h"
#include "vud_inventory.h"
#include "wyxvpd.h"

namespace {

constexpr uint32_t kActiveBank = 0;

}  // namespace

bool _VudIsEepromImageConfigured(VUD_DEVICE *Device)
{
    if (Device == nullptr) {
        return false;
    }
    const char *path = _VudIsPhysicalEepromSupported(Device) ? Device->Eeprom.ImagePath : Device->Nvm.ImagePath;
    return path[0] != '\0';
}

uint32_t _VudGetInfoFromEeprom(VUD_DEVICE *Device)
{
    if (Device == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    VUD_EEPROM_INFO &eeprom = Device->Eeprom;
    uint32_t result = VUD_SUCCESS;
    uint32_t status = _VudReadETrackId(Device, kActiveBank);
    if (status != VUD_SUCCESS) {
        VUD_EEPROM_LOG_ERROR("_VudReadETrackId", status);
        eeprom.Versions.DeviceETrackId = 0;
    }
    if ((status = _VudGetNvmVersion(Device)) != VUD_SUCCESS) {
        VUD_EEPROM_LOG_ERROR("_VudGetNvmVersion", status);
        result = status;
    }
    if (_VudIsEepromImageConfigured(Device)) {
        status = _VudGetNvmVersionFromImage(Device, 0, eeprom.Versions.ImageNvmVersion);
        if (status != VUD_SUCCESS && status != VUD_NOT_SUPPORTED) {
            VUD_EEPROM_LOG_ERROR("_VudGetNvmVersionFromImage", status);
            result = status;
        }
    }
    const bool physical = _VudIsPhysicalEepromSupported(Device);
    VUD_MODULE_ACTION &action = physical ? eeprom.Action : Device->Nvm.Action;
    const uint64_t decided =
        _VudDetermineNvmAction(Device, physical ? VUD_NVM_KIND_EEPROM : VUD_NVM_KIND_SHADOW_RAM, true, false);
    action.Action = static_cast<uint32_t>(decided);
    action.ActionComment = static_cast<uint32_t>(decided >> 32);

    KEP_ADAPTER_HANDLE handle = _VudGetDeviceAdapterHandle(Device);
    if (handle == nullptr) {
        VUD_EEPROM_LOG_ERROR("VudGetKepAdapterHandle", VUD_DEVICE_ERROR);
        return VUD_DEVICE_ERROR;
    }
    KEP_STATUS checksum = KepValidateEepromChecksum(handle);
    if (checksum != KEP_SUCCESS) {
        VUD_EEPROM_LOG_ERROR("KepValidateEepromChecksum", checksum);
        eeprom.ChecksumState = VUD_EEPROM_CHECKSUM_NOT_VALID;
        action.Action = VUD_ACTION_UPDATE_REQUIRED;
    } else {
        eeprom.ChecksumState = VUD_EEPROM_CHECKSUM_VALID;
    }

    eeprom.VpdState = VUD_EEPROM_VPD_VALID;
    uint16_t vpd = LoadVPD(handle, &eeprom.Vpd);
    if (vpd == VPD_ERROR_NO_VPD || vpd == VPD_ERROR_BLANK) {
        eeprom.VpdState = VUD_EEPROM_VPD_NONE;
        VudDebugPrint("LoadVPD warning [0x%X]\n", vpd);
    } else if (vpd == VPD_SUCCESS) {
        if ((status = _VudReadFamilyVersion(&eeprom)) != VUD_SUCCESS) {
            VUD_EEPROM_LOG_ERROR("_VudReadFamilyVersion", status);
            result = status;
        }
    } else {
        VUD_EEPROM_LOG_ERROR("LoadVPD", vpd);
        VudLogMessage(VUD_LOG_WARNING, "VPD is not valid.\n");
        eeprom.VpdState = VUD_EEPROM_VPD_NOT_VALID;
        action.Action = VUD_ACTION_UPDATE_REQUIRED;
    }

    uint64_t serial = 0;
    KEP_STATUS read = KepReadSerialNumber(handle, &serial);
    if (read == KEP_SUCCESS) {
        std::snprintf(eeprom.SerialNumber, sizeof(eeprom.SerialNumber), "%08X%08X",
                      static_cast<uint32_t>(serial >> 32), static_cast<uint32_t>(serial));
    } else {
        VUD_EEPROM_LOG_ERROR("KepReadSerialNumber", read);
        std::snprintf(eeprom.SerialNumber, sizeof(eeprom.SerialNumber), "%s", "N/A");
    }
    return result;
}
