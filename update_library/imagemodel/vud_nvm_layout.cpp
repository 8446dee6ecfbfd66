// NVM pointer words, module banks, CSS header length and the shadow-RAM
// copy of two-bank devices.
#include "vud_nvm_layout.h"

#include "vud_image_access.h"
#include "vud_nvm_log.h"
#include "vud_status.h"
#include "vud_tdi.h"

namespace {

constexpr uint16_t kPointerInSectors = 0x8000;
constexpr uint16_t kPointerValueMask = 0x7FFF;
constexpr uint32_t kSectorWordsShift = 11;  // 4 KB sectors of 2048 words
constexpr uint32_t kBankUnitBytes = 4096;

// The CSS header's length word pair lies at bytes 4 and 6 of the module;
// the length counts 16-bit words after an 8-byte start.
constexpr uint32_t kCssLengthLowWord = 2;
constexpr uint32_t kCssLengthHighWord = 3;
constexpr uint32_t kCssLengthLowByte = 4;
constexpr uint32_t kCssLengthHighByte = 6;
constexpr uint32_t kCssFixedBytes = 8;
// The shadow-RAM copy follows the CSS header, aligned down to 64 bytes.
constexpr uint32_t kShadowRamCopyExtra = 62;
constexpr uint32_t kShadowRamCopyAlign = 64;

constexpr uint32_t kInactiveBank = 1;

}  // namespace

uint32_t _VudNvmPointerToWordOffset(uint16_t Pointer)
{
    uint32_t value = Pointer & kPointerValueMask;
    return (Pointer & kPointerInSectors) != 0 ? value << kSectorWordsShift : value;
}

uint32_t _VudReadNvmPointerFromImage(const VUD_IMAGE_HANDLE *Handle, uint32_t WordIndex, uint32_t *Offset)
{
    uint16_t word = 0;
    if (Offset == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    uint32_t status = _VudGetImageValue16(Handle, WordIndex, &word);
    if (status != VUD_SUCCESS) {
        VUD_NVM_LOG_ERROR("_VudGetImageValue16", status);
        return status;
    }
    *Offset = _VudNvmPointerToWordOffset(word);
    return VUD_SUCCESS;
}

uint32_t _VudReadShadowRamPointer(VUD_DEVICE *Device, uint32_t WordIndex, uint32_t *Offset)
{
    uint16_t word = 0;
    if (Offset == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    uint32_t status = _VudReadEeprom16(Device, WordIndex, &word);
    if (status != VUD_SUCCESS) {
        VUD_NVM_LOG_ERROR("KepReadEeprom16", status);
        return VUD_NVM_READ_FAILED;
    }
    *Offset = _VudNvmPointerToWordOffset(word);
    return VUD_SUCCESS;
}

uint32_t _VudGetNvmModuleOffset(VUD_DEVICE *Device, const VUD_IMAGE_HANDLE *Handle, uint32_t Module,
                                uint32_t *Active, uint32_t *Inactive)
{
    if (Device == nullptr || (Active == nullptr && Inactive == nullptr)) {
        return VUD_INVALID_PARAMETER;
    }
    VUD_NVM_MODULE_DESCRIPTOR descriptor = {};
    uint32_t controlWord = 0;
    uint32_t status = _VudGetNvmModuleDescriptor(Device, Module, &descriptor);
    if (status != VUD_SUCCESS) {
        VUD_NVM_LOG_ERROR("_VudGetNvmModuleDescriptor", status);
        return status;
    }
    if ((status = _VudGetNvmControlWord1Offset(Device, &controlWord)) != VUD_SUCCESS) {
        VUD_NVM_LOG_ERROR("_VudGetNvmControlWord1Offset", status);
        return status;
    }
    uint16_t control = 0;
    uint16_t bankSize = 0;
    uint32_t pointer = 0;
    if (Handle != nullptr) {
        if ((status = _VudGetImageValue16(Handle, controlWord, &control)) != VUD_SUCCESS) {
            VUD_NVM_LOG_ERROR("_VudGetImageValue16", status);
            return status;
        }
        if ((status = _VudReadNvmPointerFromImage(Handle, descriptor.PointerWord, &pointer)) != VUD_SUCCESS) {
            VUD_NVM_LOG_ERROR("_VudReadNvmPointerFromImage", status);
            return status;
        }
        if ((status = _VudGetImageValue16(Handle, descriptor.SizeWord, &bankSize)) != VUD_SUCCESS) {
            VUD_NVM_LOG_ERROR("_VudGetImageValue16", status);
            return status;
        }
    } else {
        if ((status = _VudReadEeprom16(Device, controlWord, &control)) != VUD_SUCCESS) {
            VUD_NVM_LOG_ERROR("_VudReadEeprom16", status);
            return status;
        }
        if ((status = _VudReadShadowRamPointer(Device, descriptor.PointerWord, &pointer)) != VUD_SUCCESS) {
            VUD_NVM_LOG_ERROR("_VudReadShadowRamPointer", status);
            return status;
        }
        if ((status = _VudReadEeprom16(Device, descriptor.SizeWord, &bankSize)) != VUD_SUCCESS) {
            VUD_NVM_LOG_ERROR("_VudReadEeprom16", status);
            return status;
        }
    }
    uint32_t first = pointer * 2;
    uint32_t second = first + bankSize * kBankUnitBytes;
    bool secondActive = (control & descriptor.SecondBankMask) != 0;
    if (Active != nullptr) {
        *Active = secondActive ? second : first;
    }
    if (Inactive != nullptr) {
        *Inactive = secondActive ? first : second;
    }
    return VUD_SUCCESS;
}

uint32_t _VudGetNvmCssHeaderLength(VUD_DEVICE *Device, const VUD_IMAGE_HANDLE *Handle, uint32_t ModuleOffset,
                                   uint32_t *Length)
{
    if (Device == nullptr || Length == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    uint16_t low = 0;
    uint16_t high = 0;
    uint32_t status = VUD_SUCCESS;
    if (Handle != nullptr) {
        if ((status = _VudGetImageValue16(Handle, ModuleOffset / 2 + kCssLengthLowWord, &low)) != VUD_SUCCESS ||
            (status = _VudGetImageValue16(Handle, ModuleOffset / 2 + kCssLengthHighWord, &high)) != VUD_SUCCESS) {
            VUD_NVM_LOG_ERROR("_VudGetImageValue16", status);
            return status;
        }
    } else if ((status = _VudReadFlash16(Device, ModuleOffset + kCssLengthLowByte, &low)) != VUD_SUCCESS ||
               (status = _VudReadFlash16(Device, ModuleOffset + kCssLengthHighByte, &high)) != VUD_SUCCESS) {
        VUD_NVM_LOG_ERROR("_VudReadFlash16", status);
        return status;
    }
    *Length = static_cast<uint16_t>(high * 256 | low) * 2u + kCssFixedBytes;
    return VUD_SUCCESS;
}

uint32_t _VudGetOffsetToNvmShadowramCopy(VUD_DEVICE *Device, const VUD_IMAGE_HANDLE *Handle, uint32_t *Active,
                                         uint32_t *Inactive)
{
    if (Device == nullptr || (Active == nullptr) == (Inactive == nullptr)) {
        return VUD_INVALID_PARAMETER;
    }
    uint32_t offset = 0;
    uint32_t status = _VudGetNvmModuleOffset(Device, Handle, VUD_FLASH_MODULE_NVM, Active != nullptr ? &offset : nullptr,
                                             Inactive != nullptr ? &offset : nullptr);
    if (status != VUD_SUCCESS) {
        VUD_NVM_LOG_ERROR("_VudGetNvmModuleOffset", status);
        return status;
    }
    uint32_t length = 0;
    if ((status = _VudGetNvmCssHeaderLength(Device, Handle, offset, &length)) != VUD_SUCCESS) {
        VUD_NVM_LOG_ERROR("_VudGetNvmCssHeaderLength", status);
        return status;
    }
    offset += (2 * length + kShadowRamCopyExtra) / kShadowRamCopyAlign * kShadowRamCopyAlign;
    *(Active != nullptr ? Active : Inactive) = offset;
    return VUD_SUCCESS;
}

uint32_t _VudInventoryInactiveShadowramCopyInFlash(VUD_DEVICE *Device)
{
    if (Device == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    uint32_t offset = 0;
    uint32_t status = _VudGetOffsetToNvmShadowramCopy(Device, nullptr, nullptr, &offset);
    if (status != VUD_SUCCESS) {
        VUD_NVM_LOG_ERROR("_VudGetOffsetToNvmShadowramCopy", status);
        return status;
    }
    if ((status = _VudReadETrackId(Device, kInactiveBank)) != VUD_SUCCESS) {
        VUD_NVM_LOG_ERROR("_VudReadETrackId", status);
        return status;
    }
    status = _VudReadNvmVersionFromNvmBank(Device, offset, Device->Eeprom.Versions.PendingNvmVersion);
    if (status != VUD_SUCCESS) {
        VUD_NVM_LOG_ERROR("_VudReadNvmVersionFromNvmBank", status);
    }
    return status;
}
