// Image identifiers: validity, text form, the device-to-image comparison and
// the configuration check of the NVM image's GFID.
#include "vud_gfid.h"

#include <cstdio>
#include <cstring>

#include "vud_device.h"
#include "vud_image_access.h"
#include "vud_log.h"

namespace {

bool SameWords(const uint16_t *A, const uint16_t *B)
{
    return std::memcmp(A, B, VUD_GFID_WORDS * sizeof(uint16_t)) == 0;
}

bool AllZero(const uint16_t *Words)
{
    for (uint32_t i = 0; i < VUD_GFID_WORDS; i++) {
        if (Words[i] != 0) {
            return false;
        }
    }
    return true;
}

// Text forms of two GFIDs for one message.
struct GfidTexts {
    GfidTexts(const uint16_t *FirstWords, const uint16_t *SecondWords)
    {
        _VudFormatGfid(FirstWords, First);
        _VudFormatGfid(SecondWords, Second);
    }
    char First[VUD_GFID_TEXT_SIZE];
    char Second[VUD_GFID_TEXT_SIZE];
};

// Count words from WordIndex of the image, or of the device.
uint32_t ReadWords(VUD_DEVICE *Device, VUD_IMAGE_HANDLE *Image, uint32_t WordIndex, uint32_t Count, uint16_t *Words)
{
    if (Image == nullptr) {
        uint32_t status = Count == 1 ? _VudReadEeprom16(Device, WordIndex, Words)
                                     : _VudReadEepromBuffer16(Device, WordIndex, Count, Words, 0, 0);
        if (status != VUD_SUCCESS) {
            VUD_LOG_CALL_ERROR(Count == 1 ? "_VudReadEeprom16" : "_VudReadEepromBuffer16", status);
        }
        return status;
    }
    for (uint32_t i = 0; i < Count; i++) {
        uint32_t status = _VudGetImageValue16(Image, WordIndex + i, &Words[i]);
        if (status != VUD_SUCCESS) {
            VUD_LOG_CALL_ERROR("_VudGetImageValue16", status);
            return status;
        }
    }
    return VUD_SUCCESS;
}

}  // namespace

uint32_t _VudReadGfid(VUD_DEVICE *Device, VUD_IMAGE_HANDLE *Image, uint32_t WordIndex, VUD_GFID *Gfid)
{
    if (Device == nullptr || Gfid == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    uint16_t size = 0;
    uint32_t status = ReadWords(Device, Image, WordIndex, 1, &size);
    if (status != VUD_SUCCESS) {
        return status;
    }
    if (size == 0 || size > VUD_GFID_SECTION_MAX_SIZE) {
        VudDebugPrint("Wrong size of GFID section (Size: 0x%X).\n", static_cast<unsigned>(size));
        return VUD_DEVICE_ERROR;
    }
    VUD_GFID read{};
    if ((status = ReadWords(Device, Image, WordIndex + 1, VUD_GFID_WORDS, read.Current)) != VUD_SUCCESS) {
        return status;
    }
    if (size == VUD_GFID_SECTION_MAX_SIZE) {
        status = ReadWords(Device, Image, WordIndex + 1 + VUD_GFID_WORDS, VUD_GFID_WORDS, read.Original);
        if (status != VUD_SUCCESS) {
            return status;
        }
    } else {
        std::memcpy(read.Original, read.Current, sizeof(read.Original));
    }
    GfidTexts text(read.Current, read.Original);
    VudDebugPrint("GFID on %s ", Image != nullptr ? "image, " : "device,");
    VudDebugPrint("Current: 0x%s, ", text.First);
    VudDebugPrint("Original: 0x%s\n", text.Second);
    read.Size = size;
    *Gfid = read;
    return VUD_SUCCESS;
}

bool _VudIsGfidValid(const VUD_GFID *Gfid)
{
    return Gfid != nullptr && Gfid->Size >= 1 && Gfid->Size <= VUD_GFID_SECTION_MAX_SIZE && !AllZero(Gfid->Current);
}

char *_VudFormatGfid(const uint16_t *Words, char *Buffer)
{
    if (Buffer == nullptr) {
        return Buffer;
    }
    Buffer[0] = '\0';
    if (Words == nullptr) {
        return Buffer;
    }
    uint32_t count = VUD_GFID_WORDS;
    while (count > 0 && Words[count - 1] == 0) {
        count--;
    }
    for (uint32_t i = 0; i < count; i++) {
        std::snprintf(Buffer + 4 * i, 5, "%04X", static_cast<unsigned>(Words[i]));
    }
    return Buffer;
}

uint32_t _VudCompareGfidRecords(const VUD_GFID *DeviceGfid, const VUD_GFID *ImageGfid, bool AcceptUnchangedImage,
                                bool Exact)
{
    if (DeviceGfid == nullptr || ImageGfid == nullptr) {
        return 0;
    }
    if (!SameWords(DeviceGfid->Original, ImageGfid->Original)) {
        GfidTexts text(DeviceGfid->Original, ImageGfid->Original);
        VudDebugPrint("Original GFID does not match - Device: 0x%s; Image: 0x%s\n", text.First, text.Second);
        return 0;
    }
    if (SameWords(DeviceGfid->Current, ImageGfid->Current)) {
        return 1;
    }
    if (Exact) {
        GfidTexts text(DeviceGfid->Current, ImageGfid->Current);
        VudDebugPrint("GFID EXACT markup is present in the configuration file. Current GFID does not match - Device: "
                      "0x%s; Image: 0x%s\n",
                      text.First, text.Second);
        return 0;
    }
    // The device still holds the image it was built from.
    if (SameWords(DeviceGfid->Current, DeviceGfid->Original)) {
        return 1;
    }
    // The device's image changed; only an image that is its own original may
    // replace it, and only when the caller accepts that.
    if (!SameWords(ImageGfid->Current, ImageGfid->Original)) {
        return 0;
    }
    return AcceptUnchangedImage ? 1 : 0;
}

uint32_t _VudCompareGfid(VUD_DEVICE *Device, const VUD_CONFIG_DEVICE *Entry, VUD_IMAGE_HANDLE *Image)
{
    if (Device == nullptr || Entry == nullptr || Image == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    VUD_GFID image{};
    uint32_t status = _VudReadGfidModule(Device, Image, &image);
    if (status != VUD_SUCCESS) {
        VUD_LOG_CALL_ERROR("_VudReadGfidModule", status);
        return status;
    }
    // With a CURRENT GFID the original defaults to it; with only an
    // ORIGINAL GFID the image must be that original, unchanged.
    const uint16_t *current = Entry->CurrentGfid.Set != 0 ? Entry->CurrentGfid.Groups : Entry->OriginalGfid.Groups;
    const uint16_t *original = Entry->OriginalGfid.Set != 0 ? Entry->OriginalGfid.Groups : Entry->CurrentGfid.Groups;
    if (SameWords(image.Current, current) && SameWords(image.Original, original)) {
        return VUD_SUCCESS;
    }
    GfidTexts entryText(Entry->CurrentGfid.Groups, Entry->OriginalGfid.Groups);
    GfidTexts imageText(image.Current, image.Original);
    VudLogMessage(VUD_LOG_ERROR,
                  "Config file GFID doesn't match NVM image version [config: Current: 0x%s, Original: 0x%s]\n"
                  "                                                          [image:  Current: 0x%s, Original: "
                  "0x%s].\n",
                  entryText.First, entryText.Second, imageText.First, imageText.Second);
    return VUD_CONFIG_FILE_ERROR;
}
