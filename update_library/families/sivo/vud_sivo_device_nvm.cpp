// The 100-gigabit family's NVM identity: ETrack ID from the shadow-RAM
// copies of the banks, the NVM version of a bank, the PF index, the port
// MAC address, the bank helpers over the flash's two shadow-RAM copies,
// the VPD kept in the PFA, the option-ROM state and the recovery-mode
// variants.
#include <cstddef>

#include "kepadminq.h"
#include "kepeeprom.h"
#include "kepflash.h"
#include "kepoffload.h"
#include "sivo_common.h"
#include "sivo_type.h"
#include "vud_device_image.h"
#include "vud_dbd.h"
#include "vud_dbd_orom.h"
#include "vud_image_access.h"
#include "vud_log.h"
#include "vud_nvm_layout.h"
#include "vud_pfa.h"
#include "vud_recovery.h"
#include "vud_sivo_device.h"
#include "vud_sivo_log.h"
#include "wyxflash.h"

namespace {

constexpr uint32_t kActiveBank = 0;
constexpr uint32_t kOtherBank = 1;
// Byte offsets inside a shadow-RAM copy.
constexpr uint32_t kETrackLowByte = 90;
constexpr uint32_t kETrackHighByte = 92;
constexpr uint32_t kNvmBankPointerByte = 0x84;
constexpr uint32_t kNvmBankSizeByte = 0x86;
// The two shadow-RAM copies of the flash, and the mark of a valid one.
constexpr uint32_t kShadowRamCopies[] = {0, 0x10000};
constexpr uint16_t kValidMask = 0xC0;
constexpr uint16_t kValidValue = 0x40;
constexpr uint32_t kSectorSize = 4096;
constexpr uint16_t kSectorPointer = 0x8000;
// ETrack ID of an image: valid only with 0x8 in the high word's top nibble.
constexpr uint16_t kETrackMark = 0x8;
// PF index when the family record is missing.
constexpr uint32_t kNoPfIndex = 8;
// NVM feature configuration of the option ROM: identifier and states.
constexpr uint32_t kOromFeature = 0x17;
constexpr uint16_t kOromEnabled = 1;
constexpr uint16_t kOromDisabled = 2;
// Image kinds whose PFA is reached through the pointer word, and a bare PFA.
constexpr uint32_t kImageKindEeprom = 1;
constexpr uint32_t kImageKindFlash = 2;
constexpr uint32_t kImageKindPldm = 4;
constexpr uint32_t kImageKindPfa = 10;
// The text KepGetFirmwareVersion writes.
constexpr uint32_t kFirmwareVersionTextSize = 64;

KEP_ADAPTER_HANDLE DeviceHandle(VUD_DEVICE *Device)
{
    return _VudDoubleBankDeviceGetAdapterHandle(Device, VUD_SIVO_LOG_TAG, __func__);
}

uint32_t ReadFlashWord(KEP_ADAPTER_HANDLE Handle, uint32_t ByteOffset, uint16_t *Word)
{
    KEP_STATUS status = KepReadFlash16(Handle, ByteOffset, Word);
    if (status != KEP_SUCCESS) {
        VUD_SIVO_LOG_ERROR("KepReadFlash16", status);
        return VUD_DEVICE_ERROR;
    }
    return VUD_SUCCESS;
}

uint32_t SearchVpd(VUD_DEVICE *Device, const VUD_IMAGE_HANDLE *Image, uint32_t Start, uint32_t End, uint32_t *Location)
{
    // Location is a VUD_SIVO_VPD_LOCATION: kind, then word offset.
    static_assert(offsetof(VUD_SIVO_VPD_LOCATION, Kind) == 0 &&
                  offsetof(VUD_SIVO_VPD_LOCATION, Offset) == sizeof(uint32_t));
    return _VudDoubleBankDeviceSearchVpd(Device, Image, Start, End, VUD_SIVO_VPD_TLV_TYPE, VUD_SIVO_VPD_IN_PFA,
                                         Location, nullptr, nullptr);
}

}  // namespace

uint32_t _VudSivoGetNvmETrackIdOffset(VUD_DEVICE *Device, uint32_t Bank, uint32_t *Low, uint32_t *High)
{
    if (Device == nullptr || Low == nullptr || High == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    uint32_t copy = 0;
    uint32_t status = VUD_INVALID_PARAMETER;
    if (Bank == kActiveBank) {
        status = _VudGetOffsetToNvmShadowramCopy(Device, nullptr, &copy, nullptr);
    } else if (Bank == kOtherBank) {
        status = _VudGetOffsetToNvmShadowramCopy(Device, nullptr, nullptr, &copy);
    }
    *Low = copy + kETrackLowByte;
    *High = copy + kETrackHighByte;
    return status;
}

uint32_t _VudSivoReadETrackId(VUD_DEVICE *Device, uint32_t Bank)
{
    if (Device == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    KEP_ADAPTER_HANDLE handle = DeviceHandle(Device);
    if (handle == nullptr) {
        return VUD_DEVICE_ERROR;
    }
    uint32_t lowOffset = 0;
    uint32_t highOffset = 0;
    uint32_t status = _VudSivoGetNvmETrackIdOffset(Device, Bank, &lowOffset, &highOffset);
    if (status != VUD_SUCCESS) {
        VUD_SIVO_LOG_ERROR("_VudSivoGetNvmETrackIdOffset", status);
        return status;
    }
    uint16_t low = 0;
    uint16_t high = 0;
    if (ReadFlashWord(handle, lowOffset, &low) != VUD_SUCCESS || ReadFlashWord(handle, highOffset, &high) != VUD_SUCCESS) {
        return VUD_DEVICE_ERROR;
    }
    const uint32_t eTrack = (static_cast<uint32_t>(high) << 16) | low;
    if (Bank == kActiveBank) {
        Device->Eeprom.Versions.DeviceETrackId = eTrack;
    } else {
        Device->Eeprom.Versions.PendingETrackId = eTrack;
    }
    return VUD_SUCCESS;
}

uint32_t _VudSivoGetETrackIdFromBuffer(VUD_IMAGE_HANDLE *Image, uint32_t *ETrackId)
{
    if (Image == nullptr || ETrackId == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    uint16_t low = 0;
    uint16_t high = 0;
    uint32_t status = _VudGetImageValue16(Image, VUD_SIVO_ETRACK_LOW_WORD, &low);
    if (status == VUD_SUCCESS) {
        status = _VudGetImageValue16(Image, VUD_SIVO_ETRACK_HIGH_WORD, &high);
    }
    if (status != VUD_SUCCESS) {
        VUD_SIVO_LOG_ERROR("_VudGetImageValue16", status);
        return status;
    }
    if ((high >> 12) != kETrackMark) {
        return VUD_VALUE_FORMAT_ERROR;
    }
    *ETrackId = (static_cast<uint32_t>(high) << 16) | low;
    return VUD_SUCCESS;
}

uint32_t _VudSivoReadNvmVersionFromNvmBank(VUD_DEVICE *Device, uint32_t BankOffset, uint32_t *Version)
{
    if (Device == nullptr || Version == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    KEP_ADAPTER_HANDLE handle = DeviceHandle(Device);
    if (handle == nullptr) {
        return VUD_DEVICE_ERROR;
    }
    uint16_t word = 0;
    if (ReadFlashWord(handle, BankOffset + VUD_DBD_BANK_NVM_VERSION_BYTE, &word) != VUD_SUCCESS) {
        return VUD_DEVICE_ERROR;
    }
    _VudDoubleBankDeviceDecodeNvmVersion(word, Version);
    return VUD_SUCCESS;
}

uint32_t _VudSivoGetPfIndex(VUD_DEVICE *Device, uint32_t *Index)
{
    if (Device == nullptr || Index == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    KEP_ADAPTER_HANDLE handle = DeviceHandle(Device);
    if (handle == nullptr) {
        return VUD_DEVICE_ERROR;
    }
    const auto *hw = static_cast<const sivo_hw *>(KepGetAdapterInterface(handle));
    *Index = hw != nullptr ? hw->pf_id : kNoPfIndex;
    return VUD_SUCCESS;
}

uint32_t _VudSivoReadMacAddress(VUD_FUNCTION *Function, uint32_t Kind, uint8_t *Address)
{
    if (Function == nullptr || Address == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    if (uint32_t status = _VudDoubleBankDeviceCheckMacKind(Kind); status != VUD_SUCCESS) {
        return status;
    }
    KEP_ADAPTER_HANDLE handle = _VudGetFunctionAdapterHandle(Function);
    if (handle == nullptr) {
        VUD_SIVO_LOG_ERROR("VudGetKepAdapterHandle", VUD_DEVICE_ERROR);
        return VUD_DEVICE_ERROR;
    }
    KEP_STATUS status = KepReadMacAddressFromEeprom(handle, 0, Address);
    if (status != KEP_SUCCESS) {
        VUD_SIVO_LOG_ERROR("KepReadMacAddressFromEeprom", status);
        return VUD_DEVICE_ERROR;
    }
    return VUD_SUCCESS;
}

uint32_t _VudSivoMacAddressFromSecureArea(VUD_FUNCTION *Function)
{
    if (Function == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    KEP_ADAPTER_HANDLE handle = _VudGetFunctionAdapterHandle(Function);
    if (handle == nullptr) {
        VUD_SIVO_LOG_ERROR("VudGetKepAdapterHandle", VUD_DEVICE_ERROR);
        return VUD_DEVICE_ERROR;
    }
    KEP_STATUS status = KepReadMacAddressFromEeprom(handle, 0, Function->LanMacAddress);
    if (status != KEP_SUCCESS) {
        VUD_SIVO_LOG_ERROR("KepReadMacAddressFromEeprom", status);
        return VUD_INVENTORY_ERROR;
    }
    return VUD_SUCCESS;
}

uint32_t _VudSivoGetActiveShadowRamOffset(KEP_ADAPTER_HANDLE Handle, uint32_t *Offset)
{
    if (Handle == nullptr || Offset == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    for (uint32_t copy : kShadowRamCopies) {
        uint16_t word = 0;
        if (ReadFlashWord(Handle, copy, &word) != VUD_SUCCESS) {
            return VUD_DEVICE_ERROR;
        }
        if ((word & kValidMask) == kValidValue) {
            *Offset = copy;
            return VUD_SUCCESS;
        }
    }
    VudDebugPrint("No valid Shadow RAM bank found on adapter!\n");
    return VUD_DEVICE_ERROR;
}

uint32_t _VudSivoReadControlWord(KEP_ADAPTER_HANDLE Handle, uint32_t ByteOffset, uint16_t *Word)
{
    if (Handle == nullptr || Word == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    return ReadFlashWord(Handle, ByteOffset, Word);
}

uint32_t _VudSivoReadNvmBankOffset(KEP_ADAPTER_HANDLE Handle, uint32_t ShadowRamOffset, uint32_t *BankOffset)
{
    if (Handle == nullptr || BankOffset == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    uint16_t word = 0;
    if (ReadFlashWord(Handle, ShadowRamOffset + kNvmBankPointerByte, &word) != VUD_SUCCESS) {
        return VUD_DEVICE_ERROR;
    }
    *BankOffset = (word & kSectorPointer) != 0 ? (word & 0x7FFFu) * kSectorSize : word;
    return VUD_SUCCESS;
}

uint32_t _VudSivoReadNvmBankSize(KEP_ADAPTER_HANDLE Handle, uint32_t ShadowRamOffset, uint32_t *BankSize)
{
    if (Handle == nullptr || BankSize == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    uint16_t word = 0;
    if (ReadFlashWord(Handle, ShadowRamOffset + kNvmBankSizeByte, &word) != VUD_SUCCESS) {
        return VUD_DEVICE_ERROR;
    }
    *BankSize = word * kSectorSize;
    return VUD_SUCCESS;
}

uint32_t _VudSivoGetFirmwareVersion(VUD_DEVICE *Device, VUD_SIVO_FIRMWARE_VERSION *Version)
{
    if (Device == nullptr || Version == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    KEP_ADAPTER_HANDLE handle = DeviceHandle(Device);
    if (handle == nullptr) {
        return VUD_DEVICE_ERROR;
    }
    // The call refreshes the versions the hardware record keeps; its text
    // is not needed.
    char text[kFirmwareVersionTextSize] = {};
    KEP_STATUS status = KepGetFirmwareVersion(handle, text);
    if (status != KEP_SUCCESS) {
        VUD_SIVO_LOG_ERROR("KepGetFirmwareVersion", status);
        return VUD_DEVICE_ERROR;
    }
    const auto *hw = static_cast<const sivo_hw *>(KepGetAdapterInterface(handle));
    if (hw == nullptr) {
        VUD_SIVO_LOG_ERROR("KepGetAdapterInterface", VUD_DEVICE_ERROR);
        return VUD_DEVICE_ERROR;
    }
    Version->FirmwareMajor = hw->fw_major;
    Version->FirmwareMinor = hw->fw_minor;
    Version->ApiMajor = hw->api_major;
    Version->ApiMinor = hw->api_minor;
    return VUD_SUCCESS;
}

uint32_t _VudSivoGetVpdOffset(VUD_DEVICE *Device, void *, uint32_t *Location)
{
    if (Device == nullptr || Location == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    return SearchVpd(Device, nullptr, 0, 0, Location);
}

uint32_t _VudSivoGetVpdOffsetFromBuffer(VUD_DEVICE *Device, VUD_IMAGE_HANDLE *Image, uint32_t *Location)
{
    if (Device == nullptr || Image == nullptr || Location == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    if (Image->Kind == kImageKindPfa) {
        return SearchVpd(Device, Image, 1, Image->DataSize / 2, Location);
    }
    if (Image->Kind != kImageKindEeprom && Image->Kind != kImageKindFlash && Image->Kind != kImageKindPldm) {
        VudDebugPrint("Image type %d is not supported", static_cast<int>(Image->Kind));
        return VUD_INVALID_PARAMETER;
    }
    uint32_t pfa = 0;
    uint32_t status = _VudReadNvmPointerFromImage(Image, VUD_SIVO_PFA_POINTER_WORD, &pfa);
    if (status != VUD_SUCCESS) {
        VUD_SIVO_LOG_ERROR("_VudReadNvmPointerFromImage", status);
        return status;
    }
    uint16_t length = 0;
    if ((status = _VudGetImageValue16(Image, pfa, &length)) != VUD_SUCCESS) {
        VUD_SIVO_LOG_ERROR("_VudGetImageValue16", status);
        return status;
    }
    return SearchVpd(Device, Image, pfa + 1, pfa + length, Location);
}

uint32_t _VudSivoIsOromSupported(VUD_DEVICE *Device, bool *Supported)
{
    if (Device == nullptr || Supported == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    KEP_ADAPTER_HANDLE handle = DeviceHandle(Device);
    if (handle == nullptr) {
        return VUD_DEVICE_ERROR;
    }
    KEP_STATUS status = WyxGetFlashSupportInformation(handle, Supported);
    if (status != KEP_SUCCESS) {
        VUD_SIVO_LOG_ERROR("WyxGetFlashSupportInformation", status);
        return VUD_DEVICE_ERROR;
    }
    return VUD_SUCCESS;
}

uint32_t _VudSivoIsOromEnabled(VUD_DEVICE *Device, bool *Enabled)
{
    if (Device == nullptr || Enabled == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    KEP_ADAPTER_HANDLE handle = DeviceHandle(Device);
    if (handle == nullptr) {
        return VUD_DEVICE_ERROR;
    }
    uint32_t index = 0;
    uint32_t status = _VudSivoGetPfIndex(Device, &index);
    if (status != VUD_SUCCESS) {
        VUD_SIVO_LOG_ERROR("_VudSivoGetPfIndex", status);
        return status;
    }
    uint16_t fields[3] = {};
    uint16_t result = 0;
    KEP_STATUS read = KepReadNvmFeatureConfig(handle, (index << 8) + kOromFeature, fields, sizeof fields, &result);
    if (read != KEP_SUCCESS) {
        VUD_SIVO_LOG_ERROR("KepReadNvmFeatureConfig", read);
        return VUD_DEVICE_ERROR;
    }
    if (fields[2] != kOromEnabled && fields[2] != kOromDisabled) {
        return VUD_DEVICE_ERROR;
    }
    *Enabled = fields[2] == kOromEnabled;
    return VUD_SUCCESS;
}

uint32_t _VudSivoRecoveryInventoryOrom(VUD_DEVICE *Device)
{
    if (Device == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    if (_VudDoubleBankDeviceIsOromUpdateSupported(Device)) {
        return _VudGenRecoveryInventoryOrom(Device);
    }
    VUD_MODULE_ACTION &action = Device->Orom.Action;
    if (Device->Orom.ImagePath[0] != '\0') {
        action.Action = VUD_ACTION_SKIP;
        action.ActionComment = VUD_COMMENT_RECOVERY_MODE;
    } else {
        action = VUD_MODULE_ACTION{};
    }
    return VUD_SUCCESS;
}
