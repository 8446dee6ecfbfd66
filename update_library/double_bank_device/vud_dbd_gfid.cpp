// The GFID of a two-bank device and the configuration entries it matches.
#include <cstring>

#include "vud_dbd.h"
#include "vud_dbd_gfid.h"
#include "vud_dbd_log.h"
#include "vud_file.h"
#include "vud_nvm_layout.h"

namespace {

// The shadow-RAM word that points at the GFID section.
constexpr uint32_t kGfidPointerWord = 3;

void TakeConfigured(const VUD_CONFIG_GFID &Source, uint16_t *Words)
{
    std::memcpy(Words, Source.Groups, sizeof(uint16_t) * VUD_GFID_WORDS);
}

// The GFID the entry names; false when it names none.
bool ConfiguredGfid(const VUD_CONFIG_DEVICE *Entry, VUD_GFID *Gfid)
{
    const VUD_CONFIG_GFID *current = Entry->CurrentGfid.Set != 0 ? &Entry->CurrentGfid : nullptr;
    const VUD_CONFIG_GFID *original = Entry->OriginalGfid.Set != 0 ? &Entry->OriginalGfid : nullptr;
    if (current == nullptr && original == nullptr) {
        return false;
    }
    TakeConfigured(current != nullptr ? *current : *original, Gfid->Current);
    TakeConfigured(original != nullptr ? *original : *current, Gfid->Original);
    Gfid->Size = VUD_GFID_SECTION_MAX_SIZE;
    return true;
}

uint32_t ReadFlashWords(VUD_DEVICE *Device, uint32_t ByteOffset, uint32_t Count, uint16_t *Words)
{
    for (uint32_t i = 0; i < Count; i++) {
        uint32_t status = _VudReadFlash16(Device, ByteOffset + 2 * i, &Words[i]);
        if (status != VUD_SUCCESS) {
            VUD_DBD_LOG_ERROR("_VudReadFlash16", status);
            return status;
        }
    }
    return VUD_SUCCESS;
}

}  // namespace

uint32_t _VudReadGfidFromNvm(VUD_DEVICE *Device, VUD_GFID *Gfid)
{
    if (Device == nullptr || Gfid == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    uint32_t copy = 0;
    uint32_t status = _VudGetOffsetToNvmShadowramCopy(Device, nullptr, &copy, nullptr);
    if (status != VUD_SUCCESS) {
        VUD_DBD_LOG_ERROR("_VudGetOffsetToNvmShadowramCopy", status);
        return status;
    }
    uint16_t pointer = 0;
    if ((status = ReadFlashWords(Device, copy + 2 * kGfidPointerWord, 1, &pointer)) != VUD_SUCCESS) {
        return status;
    }
    const uint32_t section = copy + 2 * _VudNvmPointerToWordOffset(pointer);
    uint16_t size = 0;
    if ((status = ReadFlashWords(Device, section, 1, &size)) != VUD_SUCCESS) {
        return status;
    }
    if (size == 0 || size > VUD_GFID_SECTION_MAX_SIZE) {
        VudDebugPrint("Wrong size of GFID section (Size: 0x%X).\n", static_cast<unsigned>(size));
        return VUD_DEVICE_ERROR;
    }
    VUD_GFID read = {};
    if ((status = ReadFlashWords(Device, section + 2, VUD_GFID_WORDS, read.Current)) != VUD_SUCCESS) {
        return status;
    }
    if (size == VUD_GFID_SECTION_MAX_SIZE) {
        status = ReadFlashWords(Device, section + 2 + 2 * VUD_GFID_WORDS, VUD_GFID_WORDS, read.Original);
        if (status != VUD_SUCCESS) {
            return status;
        }
    } else {
        std::memcpy(read.Original, read.Current, sizeof(read.Original));
    }
    char current[VUD_GFID_TEXT_SIZE];
    char original[VUD_GFID_TEXT_SIZE];
    VudDebugPrint("GFID on device: ");
    VudDebugPrint("Current: 0x%s, ", _VudFormatGfid(read.Current, current));
    VudDebugPrint("Original: 0x%s\n", _VudFormatGfid(read.Original, original));
    read.Size = size;
    *Gfid = read;
    return VUD_SUCCESS;
}

uint32_t _VudDoubleBankDeviceReadGfid(VUD_DEVICE *Device, VUD_IMAGE_HANDLE *Image, VUD_GFID *Gfid)
{
    if (Device == nullptr || Gfid == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    uint32_t pointer = 0;
    uint32_t status = VUD_SUCCESS;
    if (Image != nullptr) {
        uint32_t copy = 0;
        if ((status = _VudGetOffsetToNvmShadowramCopy(Device, Image, &copy, nullptr)) != VUD_SUCCESS) {
            VUD_DBD_LOG_ERROR("_VudGetOffsetToNvmShadowramCopy", status);
            // A module pointer that leads past the image's end: a damaged
            // image, which its validation names.
            return status == VUD_INDEX_OUT_OF_RANGE ? VUD_FLASH_BAD_IMAGE : status;
        }
        if ((status = _VudReadNvmPointerFromImage(Image, copy / 2 + kGfidPointerWord, &pointer)) != VUD_SUCCESS) {
            VUD_DBD_LOG_ERROR("_VudReadNvmPointerFromImage", status);
            return status;
        }
        return _VudReadGfid(Device, Image, copy / 2 + pointer, Gfid);
    }
    if (_VudDoubleBankDeviceIsInRecoveryMode(Device) || Device->NvmUpdatePending != 0 || _VudIsDevlinkDevice(Device)) {
        return _VudReadGfidFromNvm(Device, Gfid);
    }
    if ((status = _VudReadShadowRamPointer(Device, kGfidPointerWord, &pointer)) != VUD_SUCCESS) {
        VUD_DBD_LOG_ERROR("_VudReadShadowRamPointer", status);
        return status;
    }
    return _VudReadGfid(Device, nullptr, pointer, Gfid);
}

bool _VudDoubleBankDeviceDoesGfidMatch(VUD_DEVICE *Device, const void *Entry)
{
    const auto *entry = static_cast<const VUD_CONFIG_DEVICE *>(Entry);
    if (Device == nullptr || entry == nullptr) {
        return false;
    }
    VUD_GFID expected = {};
    VUD_IMAGE_HANDLE image = {};
    bool match = false;
    if (!ConfiguredGfid(entry, &expected)) {
        VudDebugPrint("GFID was not found in Config File.\n");
        // Only read here: the handle shares the run's copy of the file.
        uint32_t status = _VudCreateSharedImage(Device, entry->NvmImagePath, VUD_IMAGE_BANKED_NVM, &image);
        if (status == VUD_SUCCESS) {
            status = _VudDoubleBankDeviceReadGfid(Device, &image, &expected);
        }
        if (status == VUD_SUCCESS && !_VudIsGfidValid(&expected)) {
            VudDebugPrint("GFID was not found in Image.\n");
            status = VUD_DEVICE_ERROR;
        }
        if (status == VUD_FLASH_BAD_IMAGE) {
            // A broken image says nothing about the device it is for: the
            // entry is taken, and its validation names the image and
            // refuses it, instead of the device silently having no entry.
            _VudFreeImageHandle(&image);
            return true;
        }
        if (status != VUD_SUCCESS) {
            _VudFreeImageHandle(&image);
            return false;
        }
    }
    VUD_GFID device = {};
    uint32_t status = _VudDoubleBankDeviceReadGfid(Device, nullptr, &device);
    if (status == VUD_SUCCESS && !_VudIsGfidValid(&device)) {
        VudDebugPrint("GFID was not found in Device.\n");
        match = true;
    } else if (status == VUD_SUCCESS) {
        match = _VudCompareGfidRecords(&device, &expected, entry->ImageDowngrade != 0, entry->GfidExact != 0) != 0;
    }
    _VudFreeImageHandle(&image);
    return match;
}
