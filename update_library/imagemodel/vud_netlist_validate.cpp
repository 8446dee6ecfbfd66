// Netlist identity from an image file and the configuration check of the
// netlist entries.
#include "vud_netlist_validate.h"

#include <cstring>

#include "kepbytes.h"
#include "kepos_memory.h"
#include "vud_device.h"
#include "vud_file.h"
#include "vud_image_access.h"
#include "vud_log.h"

namespace {

constexpr uint32_t kImageKindModule = 3;
constexpr uint32_t kImageKindBytes = 6;
constexpr uint32_t kMapVersionOffset = 5;
constexpr uint32_t kEntryCountWord = 1;  // byte offset 2
constexpr uint32_t kRevisionHighWord = 3;  // byte offset 6
constexpr uint32_t kIdBlockFirstWord = 4;  // byte offset 8
constexpr uint16_t kEntryCountMask = 0x3FF;

// Netlist images are byte images (kind 3 or 6); their words are read low
// byte first.
uint32_t ImageWord(const VUD_IMAGE_HANDLE *Image, uint32_t WordIndex, uint16_t *Value)
{
    if (Image->Kind != kImageKindModule && Image->Kind != kImageKindBytes) {
        return VUD_INVALID_PARAMETER;
    }
    return _VudGetImageValue16(Image, WordIndex, Value);
}

// The four nibbles of a word read as decimal digits: 0x1234 is 1234.
uint32_t DecimalDigits(uint16_t Word)
{
    return (Word >> 12) * 1000u + ((Word >> 8) & 0xF) * 100u + ((Word >> 4) & 0xF) * 10u + (Word & 0xF);
}

uint32_t ReadNetlistFile(VUD_DEVICE *Device, const char *Path, VUD_IMAGE_HANDLE *Image)
{
    uint32_t size = 0;
    uint32_t status = _VudReadImageFromBin(Path, nullptr, &size);
    if (status != VUD_SUCCESS) {
        VUD_LOG_CALL_ERROR("_VudReadImageFromBin", status);
        return status;
    }
    auto *buffer = static_cast<uint8_t *>(KEP_ALLOCATE(size == 0 ? 1 : size));
    if (buffer == nullptr) {
        VUD_LOG_CALL_ERROR("KepAllocateMemory", VUD_OUT_OF_MEMORY);
        return VUD_OUT_OF_MEMORY;
    }
    if ((status = _VudReadImageFromBin(Path, buffer, &size)) != VUD_SUCCESS) {
        VUD_LOG_CALL_ERROR("_VudReadImageFromBin", status);
        KEP_FREE(buffer);
        return status;
    }
    if ((status = _VudInitializeImageHandle(Device, kImageKindBytes, buffer, size, Image)) != VUD_SUCCESS) {
        VUD_LOG_CALL_ERROR("_VudInitializeImageHandle", status);
        _VudFreeImageHandle(Image);  // the handle took the buffer over
    }
    return status;
}

uint32_t CheckEntryAgainstImage(const VUD_CONFIG_DEVICE *Entry, const VUD_NETLIST_VERSION *Image)
{
    if (Entry->NetlistTypeSet == 0) {
        VudLogMessage(VUD_LOG_ERROR, "Missing keyword NETLIST TYPE required by keyword NETLIST IMAGE.\n");
        return VUD_CONFIG_FILE_ERROR;
    }
    const uint32_t *image = Image->Words;
    if (Entry->NetlistType != image[VUD_NETLIST_TYPE]) {
        VudLogMessage(VUD_LOG_ERROR,
                      "Config file Netlist Type doesn't match Netlist image version [config: %i, image: %i].\n",
                      static_cast<int>(Entry->NetlistType), static_cast<int>(image[VUD_NETLIST_TYPE]));
        return VUD_CONFIG_FILE_ERROR;
    }
    const uint32_t config[] = {Entry->NetlistVersionMajor, Entry->NetlistVersionMinor, Entry->NetlistVersionBuild,
                               Entry->NetlistVersionRevision};
    const uint32_t fields[] = {VUD_NETLIST_MAJOR, VUD_NETLIST_MINOR, VUD_NETLIST_BUILD, VUD_NETLIST_REVISION};
    bool given = false;
    bool differs = false;
    for (uint32_t i = 0; i < 4; i++) {
        given = given || config[i] != 0;
        differs = differs || config[i] != image[fields[i]];
    }
    if (given && differs) {
        VudLogMessage(VUD_LOG_ERROR,
                      "Config file Netlist version doesn't match Netlist image version [config: %i.%i.%i.%i, image: "
                      "%i.%i.%i.%i].\n",
                      static_cast<int>(config[0]), static_cast<int>(config[1]), static_cast<int>(config[2]),
                      static_cast<int>(config[3]), static_cast<int>(image[VUD_NETLIST_MAJOR]),
                      static_cast<int>(image[VUD_NETLIST_MINOR]), static_cast<int>(image[VUD_NETLIST_BUILD]),
                      static_cast<int>(image[VUD_NETLIST_REVISION]));
        return VUD_CONFIG_FILE_ERROR;
    }
    return VUD_SUCCESS;
}

}  // namespace

bool _VudIsNetlistIdBlockSupported(const VUD_NETLIST_VERSION *Version)
{
    return Version != nullptr && Version->Words[VUD_NETLIST_MAP_VERSION] > 1;
}

uint32_t _VudParseNetlistIdBlock(const uint16_t *IdBlock, VUD_NETLIST_VERSION *Version)
{
    if (IdBlock == nullptr || Version == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    const uint16_t *w = IdBlock;
    uint32_t *out = Version->Words;
    out[VUD_NETLIST_MAJOR] = DecimalDigits(w[3]) * 10000u + DecimalDigits(w[2]);
    out[VUD_NETLIST_MINOR] = DecimalDigits(w[5]) * 10000u + DecimalDigits(w[4]);
    out[VUD_NETLIST_TYPE] = DecimalDigits(w[7]) * 10000u + DecimalDigits(w[6]);
    out[VUD_NETLIST_BUILD] = static_cast<uint32_t>(w[8]) | static_cast<uint32_t>(w[9]) << 16;  // bytes 16-19
    out[VUD_NETLIST_ID_EXTRA] = static_cast<uint32_t>(w[45]) | static_cast<uint32_t>(w[46]) << 16;  // bytes 90-93
    out[VUD_NETLIST_REVISION] = w[47];
    return VUD_SUCCESS;
}

uint32_t _VudIsTlvContainedInNetlistImage(VUD_DEVICE *Device, VUD_IMAGE_HANDLE *Image, bool *Contained)
{
    if (Contained == nullptr || (Image == nullptr && Device == nullptr)) {
        return VUD_INVALID_PARAMETER;
    }
    uint16_t first = 0;
    if (Image != nullptr) {
        uint32_t status = ImageWord(Image, 0, &first);
        if (status != VUD_SUCCESS) {
            VUD_LOG_CALL_ERROR("_VudGetImageValue16", status);
            return status;
        }
    } else {
        uint8_t bytes[2] = {};
        uint32_t size = sizeof(bytes);
        uint32_t status = _VudReadImageFromBin(Device->Netlist.ImagePath, bytes, &size);
        if (status != VUD_SUCCESS) {
            VUD_LOG_CALL_ERROR("_VudReadImageFromBin", status);
            return status;
        }
        first = KepGetLe16(bytes);
    }
    if (first == VUD_NETLIST_TLV_HEADER) {
        *Contained = true;
    }
    return VUD_SUCCESS;
}

uint32_t _VudGetNetlistIdBlockFromImage(VUD_IMAGE_HANDLE *Image, uint16_t *Words, uint32_t WordCount)
{
    if (Image == nullptr || Words == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    uint16_t entries = 0;
    uint32_t status = ImageWord(Image, kEntryCountWord, &entries);
    if (status != VUD_SUCCESS) {
        VUD_LOG_CALL_ERROR("_VudGetImageValue16", status);
        return status;
    }
    // Each entry before the ID block is two words.
    uint32_t first = 2u * (entries & kEntryCountMask) + kIdBlockFirstWord;
    for (uint32_t i = 0; i < WordCount; i++) {
        if ((status = ImageWord(Image, first + i, &Words[i])) != VUD_SUCCESS) {
            VUD_LOG_CALL_ERROR("_VudGetImageValue16", status);
            return status;
        }
    }
    return VUD_SUCCESS;
}

uint32_t _VudGetNetlistIdentifierFromImage(VUD_IMAGE_HANDLE *Image, VUD_NETLIST_VERSION *Version)
{
    if (Image == nullptr || Version == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    std::memset(Version, 0, sizeof(*Version));
    uint8_t map = 0;
    uint32_t status = _VudGetImageValue8(Image, {VUD_IMAGE_POSITION_PLAIN, kMapVersionOffset}, &map);
    if (status != VUD_SUCCESS) {
        VUD_LOG_CALL_ERROR("_VudGetImageValue8", status);
        return status;
    }
    Version->Words[VUD_NETLIST_MAP_VERSION] = map;
    if (_VudIsNetlistIdBlockSupported(Version)) {
        uint16_t block[VUD_NETLIST_ID_BLOCK_WORDS] = {};
        if ((status = _VudGetNetlistIdBlockFromImage(Image, block, VUD_NETLIST_ID_BLOCK_WORDS)) != VUD_SUCCESS) {
            VUD_LOG_CALL_ERROR("_VudGetNetlistIdBlockFromImage", status);
            return status;
        }
        return _VudParseNetlistIdBlock(block, Version);
    }
    // Without an ID block only the revision is known.
    uint16_t low = 0;
    uint16_t high = 0;
    if ((status = ImageWord(Image, kEntryCountWord, &low)) != VUD_SUCCESS ||
        (status = ImageWord(Image, kRevisionHighWord, &high)) != VUD_SUCCESS) {
        VUD_LOG_CALL_ERROR("_VudGetImageValue16", status);
        return status;
    }
    Version->Words[VUD_NETLIST_REVISION] = static_cast<uint16_t>((low >> 12) | (high << 4));
    return VUD_SUCCESS;
}

uint32_t _VudReadNetlistVersionFromBuffer(VUD_DEVICE *Device, VUD_IMAGE_HANDLE *Image)
{
    if (Device == nullptr || Image == nullptr || Image->Data == nullptr || Image->DataSize == 0) {
        return VUD_INVALID_PARAMETER;
    }
    bool tlv = false;
    uint32_t status = _VudIsTlvContainedInNetlistImage(Device, Image, &tlv);
    if (status != VUD_SUCCESS) {
        VUD_LOG_CALL_ERROR("_VudIsTlvContainedInNetlistImage", status);
        return status;
    }
    if (tlv) {
        if (Image->DataSize < VUD_NETLIST_TLV_HEADER_SIZE) {
            return VUD_INDEX_OUT_OF_RANGE;
        }
        Image->Data += VUD_NETLIST_TLV_HEADER_SIZE;
        Image->DataSize -= VUD_NETLIST_TLV_HEADER_SIZE;
    }
    Device->Netlist.ImageVersionPresent = 0;
    status = _VudGetNetlistIdentifierFromImage(Image, &Device->Netlist.ImageVersion);
    if (status != VUD_SUCCESS) {
        VUD_LOG_CALL_ERROR("_VudGetNetlistIdentifierFromImage", status);
        return status;
    }
    Device->Netlist.ImageVersionPresent = 1;
    return VUD_SUCCESS;
}

uint32_t _VudValidateNetlistConfigDevice(VUD_DEVICE *Device, VUD_CONFIG_DEVICE *Entry)
{
    if (Device == nullptr || Entry == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    if (Entry->NetlistImagePath[0] == '\0') {
        return VUD_SUCCESS;
    }
    if (!_VudIsImageFileReadable(Entry->NetlistImagePath)) {
        VudLogMessage(VUD_LOG_ERROR, "Can't open Netlist file [%s].\n", Entry->NetlistImagePath);
        return VUD_CONFIG_FILE_ERROR;
    }
    VUD_IMAGE_HANDLE image{};
    uint32_t status = ReadNetlistFile(Device, Entry->NetlistImagePath, &image);
    if (status == VUD_SUCCESS && (status = _VudReadNetlistVersionFromBuffer(Device, &image)) != VUD_SUCCESS) {
        VUD_LOG_CALL_ERROR("_VudReadNetlistVersionFromBuffer", status);
    }
    if (status == VUD_SUCCESS) {
        status = CheckEntryAgainstImage(Entry, &Device->Netlist.ImageVersion);
    }
    _VudFreeImageHandle(&image);
    return status;
}
