// The secure area of a device in recovery mode: the manufacturing copy of
// the MAC addresses and of the ETrack ID, at an NVM location the family
// names.
#include "kepeeprom.h"
#include "vud_log.h"
#include "vud_nvm_location.h"
#include "vud_recovery.h"

namespace {

// Words of the resolved location, read one by one.
uint32_t ReadWords(KEP_ADAPTER_HANDLE Handle, VUD_NVM_LOCATION Location, uint16_t *Words, uint32_t Count)
{
    VUD_NVM_OFFSET offset = {};
    uint32_t status = _VudGetNvmLocation(Handle, &offset, Location);
    if (status != VUD_SUCCESS) {
        VUD_LOG_CALL_ERROR("_VudGetNvmLocation", status);
        return status;
    }
    for (uint32_t i = 0; i < Count; i++) {
        KEP_STATUS read = KepReadEeprom16(Handle, offset.Offset + i, &Words[i]);
        if (read != KEP_SUCCESS) {
            VUD_LOG_CALL_ERROR("KepReadEeprom16", read);
            return VUD_DEVICE_ERROR;
        }
    }
    return VUD_SUCCESS;
}

}  // namespace

uint32_t _VudGenReadMacAddressFromSecureArea(VUD_FUNCTION *Function, VUD_NVM_LOCATION Location)
{
    KEP_ADAPTER_HANDLE handle = Function == nullptr ? nullptr : VudGetKepAdapterHandle(Function->AdapterNode);
    if (handle == nullptr) {
        return VUD_DEVICE_ERROR;
    }
    uint16_t words[3] = {};
    uint32_t status = ReadWords(handle, Location, words, 3);
    if (status != VUD_SUCCESS) {
        return status;
    }
    for (uint32_t i = 0; i < 3; i++) {
        Function->LanMacAddress[2 * i] = static_cast<uint8_t>(words[i]);
        Function->LanMacAddress[2 * i + 1] = static_cast<uint8_t>(words[i] >> 8);
    }
    return VUD_SUCCESS;
}

uint32_t _VudGenReadETrackIdFromSecureArea(VUD_DEVICE *Device, VUD_NVM_LOCATION Location)
{
    KEP_ADAPTER_HANDLE handle = _VudGetDeviceAdapterHandle(Device);
    if (handle == nullptr) {
        return VUD_DEVICE_ERROR;
    }
    uint16_t words[2] = {};
    uint32_t status = ReadWords(handle, Location, words, 2);
    if (status != VUD_SUCCESS) {
        return status;
    }
    Device->Eeprom.Versions.DeviceETrackId = static_cast<uint32_t>(words[0]) | (static_cast<uint32_t>(words[1]) << 16);
    return VUD_SUCCESS;
}
