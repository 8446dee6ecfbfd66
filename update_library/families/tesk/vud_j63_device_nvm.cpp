// The J63 entries of the NVM identity: the ETrack ID from the Shadow RAM,
// the NVM version of a bank, the PF index, the port MAC address (also in
// recovery mode), the VPD kept in the PFA; and the update sequence.
#include "kepeeprom.h"
#include "kepflash.h"
#include "kepoffload.h"
#include "tesk_type.h"
#include "vud_dbd.h"
#include "vud_gen_device.h"
#include "vud_j63_device.h"
#include "vud_log.h"
#include "vud_pfa.h"
#include "vud_tesk_device.h"

namespace {

// Address kind of the port MAC address, the only one served.
constexpr uint32_t kMacKindPort = 0;

KEP_ADAPTER_HANDLE DeviceHandle(VUD_DEVICE *Device)
{
    return _VudDoubleBankDeviceGetAdapterHandle(Device, VUD_TESK_LOG_TAG, __func__);
}

}  // namespace

uint32_t _VudGetNvmEetrackOffset(VUD_DEVICE *Device, uint32_t *Low, uint32_t *High)
{
    if (Device == nullptr || Low == nullptr || High == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    *Low = VUD_J63_ETRACK_LOW_WORD;
    *High = VUD_J63_ETRACK_HIGH_WORD;
    return VUD_SUCCESS;
}

uint32_t _VudJ63ReadETrackId(VUD_DEVICE *Device, uint32_t)
{
    if (Device == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    KEP_ADAPTER_HANDLE handle = DeviceHandle(Device);
    if (handle == nullptr) {
        return VUD_DEVICE_ERROR;
    }
    uint32_t lowWord = 0;
    uint32_t highWord = 0;
    uint32_t status = _VudGetNvmEetrackOffset(Device, &lowWord, &highWord);
    if (status != VUD_SUCCESS) {
        VUD_TESK_LOG_ERROR("_VudGetNvmEetrackOffset", status);
        return status;
    }
    uint16_t low = 0;
    uint16_t high = 0;
    KEP_STATUS kep = KepReadEeprom16(handle, lowWord, &low);
    if (kep == KEP_SUCCESS) {
        kep = KepReadEeprom16(handle, highWord, &high);
    }
    if (kep != KEP_SUCCESS) {
        VUD_TESK_LOG_ERROR("KepReadEeprom16", kep);
        return VUD_DEVICE_ERROR;
    }
    Device->Eeprom.Versions.DeviceETrackId = (static_cast<uint32_t>(high) << 16) | low;
    return VUD_SUCCESS;
}

uint32_t _VudJ63ReadNvmVersionFromNvmBank(VUD_DEVICE *Device, uint32_t BankOffset, uint32_t *Version)
{
    if (Device == nullptr || Version == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    KEP_ADAPTER_HANDLE handle = DeviceHandle(Device);
    if (handle == nullptr) {
        return VUD_DEVICE_ERROR;
    }
    uint16_t word = 0;
    KEP_STATUS kep = KepReadFlash16(handle, BankOffset + VUD_DBD_BANK_NVM_VERSION_BYTE, &word);
    if (kep != KEP_SUCCESS) {
        VUD_TESK_LOG_ERROR("KepReadFlash16", kep);
        return VUD_DEVICE_ERROR;
    }
    _VudDoubleBankDeviceDecodeNvmVersion(word, Version);
    return VUD_SUCCESS;
}

uint32_t _VudJ63GetPfIndex(VUD_DEVICE *Device, uint32_t *Index)
{
    if (Device == nullptr || Index == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    KEP_ADAPTER_HANDLE handle = DeviceHandle(Device);
    if (handle == nullptr) {
        return VUD_DEVICE_ERROR;
    }
    const auto *hw = static_cast<const tesk_hw *>(KepGetAdapterInterface(handle));
    if (hw == nullptr) {
        VUD_TESK_LOG_ERROR("KepGetAdapterInterface", VUD_DEVICE_ERROR);
        return VUD_DEVICE_ERROR;
    }
    *Index = hw->bus.func;
    return VUD_SUCCESS;
}

uint32_t _VudJ63ReadMacAddress(VUD_FUNCTION *Function, uint32_t Kind, uint8_t *Address)
{
    if (Function == nullptr || Address == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    if (uint32_t status = _VudDoubleBankDeviceCheckMacKind(Kind); status != VUD_SUCCESS) {
        return status;
    }
    return _VudGenReadMacAddress(Function, Kind, Address) == VUD_SUCCESS ? VUD_SUCCESS : VUD_DEVICE_ERROR;
}

uint32_t _VudJ63MacAddressFromSecureArea(VUD_FUNCTION *Function)
{
    if (Function == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    return _VudJ63ReadMacAddress(Function, kMacKindPort, Function->LanMacAddress);
}

uint32_t _VudJ63GetVpdOffset(VUD_DEVICE *Device, void *, uint32_t *Location)
{
    if (Device == nullptr || Location == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    return _VudDoubleBankDeviceSearchVpd(Device, nullptr, 0, 0, VUD_J63_VPD_TLV_TYPE, VUD_J63_VPD_IN_PFA, Location,
                                         VUD_TESK_LOG_TAG, __func__);
}

uint32_t _VudJ63UpdateSequence(VUD_DEVICE *Device, VUD_FUNCTION *Function, uint32_t *Mask, bool *Restore)
{
    if (Device == nullptr || Function == nullptr || Mask == nullptr || Restore == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    // No PHY NVM or ID EEPROM step on this generation.
    return _VudDoubleBankDeviceUpdateModules(Device, Mask, Restore, VUD_TESK_LOG_TAG, __func__);
}
