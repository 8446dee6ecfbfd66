// Image handles: setting a handle up over a buffer (taking off a PLDM
// package header and an SPI header, finding the active shadow-RAM bank);
// the kind of a device's NVM images.
//
// The EEPROM image builder answers "not supported" until the EEPROM module
// builds images.
#include "vud_image.h"

#include <cstring>

#include "kepbytes.h"
#include "kepflash.h"
#include "kepoffload.h"
#include "kepos_memory.h"
#include "vud_device.h"
#include "vud_family_image_rules.h"
#include "vud_image_cache.h"
#include "vud_log.h"
#include "vud_nvm_log.h"
#include "pldm_package.h"
#include "pldm_status.h"
#include "vud_status.h"

namespace {

// An SPI flash image starts with 16 zero bytes and the 32-bit value
// 0x0FF0A55A, the first 20 bytes of its 4096-byte header.
constexpr uint32_t kSpiSignatureOffset = 16;
constexpr uint32_t kSpiSignature = 0x0FF0A55Au;
constexpr uint32_t kSpiProbeSize = 20;

// Flash module 0 is the shadow RAM.
constexpr uint32_t kShadowRamFlashModule = 0;

bool StartsWithSpiSignature(const uint8_t *Data)
{
    for (uint32_t i = 0; i < kSpiSignatureOffset; i++) {
        if (Data[i] != 0) {
            return false;
        }
    }
    return KepGetLe32(Data + kSpiSignatureOffset) == kSpiSignature;
}

// A bank is valid when bits 7 and 6 of its signature byte read 0 and 1.
constexpr uint8_t kBankSignatureMask = 0xC0;
constexpr uint8_t kBankSignatureValid = 0x40;

bool IsValidBank(const uint8_t *Data, uint32_t DataSize, uint32_t At)
{
    return At < DataSize && (Data[At] & kBankSignatureMask) == kBankSignatureValid;
}

// The shadow-RAM banks of the device's MAC type, as its family gives them;
// null when the device has no adapter or its MAC type no banks.
const VUD_SHADOW_RAM_BANKS *DeviceBanks(VUD_DEVICE *Device)
{
    KEP_ADAPTER_HANDLE handle = _VudGetDeviceAdapterHandle(Device);
    if (handle == nullptr) {
        return nullptr;
    }
    uint64_t macType = KepGetMacType(handle);
    const VUD_FAMILY_IMAGE_RULES *rules = _VudFindImageRulesOfMacType(macType);
    for (uint32_t i = 0; rules != nullptr && i < rules->ShadowRamBankCount; i++) {
        if (rules->ShadowRamBanks[i].MacType == macType) {
            return &rules->ShadowRamBanks[i];
        }
    }
    return nullptr;
}

}  // namespace

uint32_t _VudInitializePldmImageHandle(VUD_IMAGE_HANDLE *Handle, uint32_t, uint8_t *Data)
{
    Handle->PldmHeader = nullptr;
    Handle->PldmHeaderSize = 0;
    Handle->PldmPackageSize = 0;
    bool isPackage = false;
    uint32_t status = pldm_is_correct_format(Data, Handle->DataSize, &isPackage);
    if (status != PLDM_SUCCESS) {
        VUD_NVM_LOG_ERROR("pldm_is_correct_format", status);
        return VUD_INVALID_PARAMETER;
    }
    if (!isPackage) {
        return VUD_SUCCESS;
    }
    // The header size is checked against the image before the header is
    // read, so that a header that does not fit is named as such.
    uint16_t headerSize = 0;
    if ((status = pldm_get_header_size(Data, Handle->DataSize, &headerSize)) != PLDM_SUCCESS) {
        VUD_NVM_LOG_ERROR("pldm_get_header_size", status);
        return VUD_FLASH_BAD_IMAGE;
    }
    if (headerSize > Handle->DataSize) {
        VudLogMessage(VUD_LOG_ERROR, "PLDM header size (%d) exceeds image size (%d).\n", (int)headerSize,
                      (int)Handle->DataSize);
        return VUD_FLASH_BAD_IMAGE;
    }
    bool correct = false;
    if ((status = pldm_is_correct_image(Data, Handle->DataSize, &correct)) != PLDM_SUCCESS) {
        VUD_NVM_LOG_ERROR("pldm_is_correct_image", status);
        return VUD_FLASH_BAD_IMAGE;
    }
    if (!correct) {
        VudLogMessage(VUD_LOG_ERROR, "Incorrect PLDM header.\n");
        return VUD_FLASH_BAD_IMAGE;
    }
    // Every component the header declares must lie whole within the file:
    // a package cut short, or one that is only a header, holds no image
    // that could be written. (A header that declares no component at all
    // is left to the callers.)
    uint16_t components = 0;
    if ((status = pldm_get_component_image_count(Data, Handle->DataSize, &components)) != PLDM_SUCCESS) {
        VUD_NVM_LOG_ERROR("pldm_get_component_image_count", status);
        return VUD_FLASH_BAD_IMAGE;
    }
    for (uint16_t index = 1; index <= components; index++) {
        uint32_t location = 0;
        uint32_t size = 0;
        uint16_t identifier = 0;
        if ((status = pldm_get_component_location(Data, Handle->DataSize, index, &location, &size, &identifier)) !=
                PLDM_SUCCESS ||
            size == 0 || location < headerSize) {
            VUD_NVM_LOG_ERROR("pldm_get_component_location", status);
            VudDebugPrint("PLDM component %u does not lie within the package of 0x%X bytes.\n",
                          static_cast<unsigned>(index), Handle->DataSize);
            return VUD_FLASH_BAD_IMAGE;
        }
    }
    Handle->PldmPackageSize = Handle->DataSize;
    Handle->PldmHeader = Data;
    Handle->PldmHeaderSize = headerSize;
    Handle->Data = Data + headerSize;
    Handle->DataSize -= headerSize;
    return VUD_SUCCESS;
}

uint32_t _VudInitializeSpiImageHandle(VUD_IMAGE_HANDLE *Handle)
{
    Handle->SpiHeader = nullptr;
    Handle->SpiHeaderSize = 0;
    if (Handle->DataSize < kSpiProbeSize) {
        return VUD_INVALID_PARAMETER;
    }
    if (!StartsWithSpiSignature(Handle->Data)) {
        return VUD_SUCCESS;
    }
    if (Handle->DataSize < VUD_SPI_HEADER_SIZE) {
        VudLogMessage(VUD_LOG_ERROR, "SPI header size (%d) exceeds image size (%d).\n", (int)VUD_SPI_HEADER_SIZE,
                      (int)Handle->DataSize);
        return VUD_FLASH_BAD_IMAGE;
    }
    Handle->SpiHeader = Handle->Data;
    Handle->SpiHeaderSize = VUD_SPI_HEADER_SIZE;
    Handle->Data += VUD_SPI_HEADER_SIZE;
    Handle->DataSize -= VUD_SPI_HEADER_SIZE;
    return VUD_SUCCESS;
}

uint32_t _VudInitializeShadowRamImageHandle(VUD_DEVICE *Device, uint32_t Kind, VUD_IMAGE_HANDLE *Handle)
{
    Handle->ActiveBankOffset = 0;
    if (_VudIsDevlinkDevice(Device) || Kind != VUD_IMAGE_BANKED_NVM) {
        return VUD_SUCCESS;
    }
    uint32_t offset = 0;
    uint32_t status = _VudGetOffsetToActiveEepromBank(Device, Handle->Data, Handle->DataSize, &offset);
    if (status != VUD_SUCCESS) {
        VUD_NVM_LOG_ERROR("_VudGetOffsetToActiveEepromBank", status);
        return status;
    }
    Handle->ActiveBankOffset = offset;
    return VUD_SUCCESS;
}

uint32_t _VudInitializeImageHandle(VUD_DEVICE *Device, uint32_t Kind, uint8_t *Buffer, uint32_t Size,
                                   VUD_IMAGE_HANDLE *Handle)
{
    if (Handle == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    std::memset(Handle, 0, sizeof(*Handle));
    Handle->Kind = Kind;
    if (Buffer == nullptr) {
        return VUD_SUCCESS;
    }
    Handle->Buffer = Buffer;
    Handle->BufferSize = Size;
    Handle->Data = Buffer;
    Handle->DataSize = Size;
    uint32_t status = _VudInitializePldmImageHandle(Handle, Kind, Handle->Data);
    if (status != VUD_SUCCESS) {
        VUD_NVM_LOG_ERROR("_VudInitializePldmImageHandle", status);
        return status;
    }
    if ((status = _VudInitializeSpiImageHandle(Handle)) != VUD_SUCCESS) {
        VUD_NVM_LOG_ERROR("_VudInitializeSpiImageHandle", status);
        return status;
    }
    if ((status = _VudInitializeShadowRamImageHandle(Device, Kind, Handle)) != VUD_SUCCESS) {
        VUD_NVM_LOG_ERROR("_VudInitializeShadowRamImageHandle", status);
    }
    return status;
}

bool _VudIsPldmImage(const VUD_IMAGE_HANDLE *Handle)
{
    return Handle != nullptr && Handle->PldmHeader != nullptr && Handle->PldmHeaderSize != 0;
}

uint32_t _VudGetImageType(VUD_DEVICE *Device)
{
    if (_VudIsDevlinkDevice(Device)) {
        return VUD_IMAGE_BANKED_NVM;
    }
    KEP_ADAPTER_HANDLE handle = _VudGetDeviceAdapterHandle(Device);
    if (handle == nullptr) {
        VUD_NVM_LOG_ERROR("VudGetKepAdapterHandle", 0);
        return VUD_IMAGE_UNSET;
    }
    return KepIsFlashModuleSupported(handle, kShadowRamFlashModule) ? VUD_IMAGE_BANKED_NVM : VUD_IMAGE_FLASH;
}

uint32_t _VudGetOffsetToActiveEepromBank(VUD_DEVICE *Device, const uint8_t *Data, uint32_t DataSize,
                                         uint32_t *Offset)
{
    if (Data == nullptr || Offset == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    const VUD_SHADOW_RAM_BANKS *banks = DeviceBanks(Device);
    if (banks == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    if (IsValidBank(Data, DataSize, banks->SignatureByte)) {
        *Offset = 0;
        return VUD_SUCCESS;
    }
    if (IsValidBank(Data, DataSize, banks->BankSize + banks->SignatureByte)) {
        *Offset = banks->BankSize;
        return VUD_SUCCESS;
    }
    VudLogMessage(VUD_LOG_ERROR, "No valid Shadow RAM bank found in image!\n");
    return VUD_IMAGE_NOT_USABLE;
}
