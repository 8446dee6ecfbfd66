// Image files: the kind of a file, reading an image of a requested kind from
// a binary or an EEPROM text file, the line reader they share, reading an
// image file into an image handle, and the choice of the configuration
// reader.
#include "vud_file.h"

#include <cstring>
#include <string>

#include "vud_config_file.h"
#include "vud_custom1.h"
#include "vud_device.h"
#include "vud_device_image.h"
#include "vud_log.h"
#include "vud_status.h"
#include "vud_string.h"

namespace {

constexpr uint32_t kTypeProbeSize = 41;

const char *KindName(uint32_t Kind)
{
    return Kind == VUD_IMAGE_KIND_EEPROM ? "EEPROM" : Kind == VUD_IMAGE_KIND_MODULE ? "Flash" : "NVM";
}

void LogConflict(uint32_t Type, uint32_t Kind)
{
    VudDebugPrint("Image file type (%d) and requested image type (%d) are in conflict. Nevertheless trying to read "
                  "%s.\n",
                  (int)Type, (int)Kind, KindName(Kind));
}

// How a file of type Type is read for the kind: 'e' EEPROM text, 'b' binary,
// 'f' the device's image out of an FLB, 0 refused.
char ChooseReader(uint32_t Type, uint32_t Kind, const char *FileName)
{
    switch (Kind) {
    case VUD_IMAGE_KIND_EEPROM:
        if (Type == VUD_FILE_TYPE_FLB) {
            return 'f';
        }
        if (Type == VUD_FILE_TYPE_BIN) {
            LogConflict(Type, Kind);
        }
        return 'e';
    case VUD_IMAGE_KIND_NVM:
        if (Type == VUD_FILE_TYPE_EEP) {
            LogConflict(Type, Kind);
            return 'b';
        }
        return Type == VUD_FILE_TYPE_FLB ? 'f' : 'b';
    case VUD_IMAGE_KIND_PHY_NVM:
        if (Type == VUD_FILE_TYPE_FLB) {
            return 'f';
        }
        if (Type == VUD_FILE_TYPE_EEP) {
            LogConflict(Type, Kind);
        }
        return 'b';
    case VUD_IMAGE_KIND_PHY_UTILITY:
    case VUD_IMAGE_KIND_MODULE:
        if (Type != VUD_FILE_TYPE_BIN) {
            LogConflict(Type, Kind == VUD_IMAGE_KIND_PHY_UTILITY ? VUD_IMAGE_KIND_NVM : Kind);
        }
        return 'b';
    case VUD_IMAGE_KIND_OROM:
        if (Type != VUD_FILE_TYPE_FLB) {
            VudDebugPrint("File %s is not a FLB file.\n", FileName);
            return 0;
        }
        return 'b';
    default:
        return Type == VUD_FILE_TYPE_EEP ? 'e' : 'b';
    }
}

// Stores one word of an EEPROM text line; false for a word that is not a
// hexadecimal 16-bit number.
bool ParseEepWord(std::string Word, uint16_t *Value)
{
    if (Word.empty() || Word.size() > 4) {
        return false;
    }
    return _VudParseHexWord(Word.data(), Value) == 0;
}

}  // namespace

uint32_t _VudOpenImageFileForReader(const char *FileName, const VUD_IMAGE_FILE **File)
{
    uint32_t status = _VudOpenImageFile(FileName, File);
    if (status == VUD_FILE_ACCESS_FAILED || status == VUD_INVALID_PARAMETER) {
        VudLogMessage(VUD_LOG_ERROR, "Can't open file %s.\n", FileName);
    }
    return status == VUD_SUCCESS || status == VUD_OUT_OF_MEMORY ? status : VUD_FILE_ACCESS_FAILED;
}

uint32_t VudReadConfigFile(const char *FileName, VUD_LIST *ConfigList, uint32_t Kind)
{
    if (Kind == VUD_CONFIG_KIND_TEXT) {
        return _VudReadConfigFileText(FileName, ConfigList);
    }
    if (Kind == VUD_CONFIG_KIND_CUSTOM1) {
        return _VudReadConfigFileCustom1(FileName, ConfigList);
    }
    return VUD_GENERIC_ERROR;
}

uint32_t VudDetermineFileType(const char *FileName)
{
    if (FileName == nullptr || FileName[0] == '\0') {
        return VUD_FILE_TYPE_UNKNOWN;
    }
    const VUD_IMAGE_FILE *file = nullptr;
    if (_VudOpenImageFile(FileName, &file) != VUD_SUCCESS) {
        return VUD_FILE_TYPE_UNKNOWN;
    }
    // The kind shows in the file's first bytes.
    const uint8_t *probe = file->Bytes;
    if (file->Size < kTypeProbeSize) {
        VudDebugPrint("Read [0x%lX] bytes, but buffer is [0x%X] bytes size.\n", (unsigned long)file->Size,
                      kTypeProbeSize);
        return VUD_FILE_TYPE_UNKNOWN;
    }
    if (probe[0] == '\n' || probe[0] == '\r' || probe[0] == ';' || probe[4] == ' ' || probe[40] == '\r' ||
        probe[40] == '\n') {
        return VUD_FILE_TYPE_EEP;
    }
    return std::memcmp(probe, "FLB", 3) == 0 ? VUD_FILE_TYPE_FLB : VUD_FILE_TYPE_BIN;
}

namespace {

// Reads the image of the kind with the reader the file's type chooses.
// With Shared, a file the binary reader reads is not copied into Buffer:
// *Shared receives the run's shared copy of its bytes (and *Size their
// count); a file another reader reads leaves *Shared null and is not read.
uint32_t ReadImageOfKind(VUD_DEVICE *Device, const char *FileName, uint32_t Kind, void *Buffer, uint32_t *Size,
                         const uint8_t **Shared)
{
    if (FileName == nullptr || FileName[0] == '\0' || Size == nullptr || Kind == 0) {
        VudDebugPrint("Incorrect function arguments (%s).\n", FileName == nullptr ? "" : FileName);
        return VUD_FILE_ACCESS_FAILED;
    }
    uint32_t type = VudDetermineFileType(FileName);
    uint32_t status = VUD_FILE_ACCESS_FAILED;
    if (type == VUD_FILE_TYPE_UNKNOWN) {
        VudDebugPrint("Unknown type of image file\n");
    } else {
        char reader = ChooseReader(type, Kind, FileName);
        if (Shared != nullptr && reader == 'b') {
            status = _VudAcquireImageFileBytes(FileName, Shared, Size);
        } else if (Shared != nullptr && reader != 0) {
            return 0;
        } else if (reader == 'e') {
            status = _VudReadImageFromEep(FileName, Buffer, Size);
        } else if (reader == 'b') {
            status = _VudReadImageFromBin(FileName, Buffer, Size);
        } else if (reader == 'f') {
            status = _VudReadImageFromFlb(Device, FileName, Kind, 0, Buffer, Size);
            if (status == VUD_IMAGE_NOT_USABLE) {
                VudLogMessage(VUD_LOG_ERROR, "FLB file doesn't contain NVM image for specified device.\n");
            }
        }
    }
    if (status != 0) {
        VudLogMessage(VUD_LOG_ERROR, "Failed to load %s. Please verify if the file is valid.\n", FileName);
        return VUD_FILE_ACCESS_FAILED;
    }
    return 0;
}

}  // namespace

uint32_t _VudReadImageFromFile(VUD_DEVICE *Device, const char *FileName, uint32_t Kind, void *Buffer,
                               uint32_t *Size)
{
    return ReadImageOfKind(Device, FileName, Kind, Buffer, Size, nullptr);
}

uint32_t _VudReadSharedImageFromFile(VUD_DEVICE *Device, const char *FileName, uint32_t Kind, const uint8_t **Bytes,
                                     uint32_t *Size)
{
    if (Bytes == nullptr) {
        return VUD_FILE_ACCESS_FAILED;
    }
    *Bytes = nullptr;
    return ReadImageOfKind(Device, FileName, Kind, nullptr, Size, Bytes);
}

uint32_t _VudReadImageFromBin(const char *FileName, void *Buffer, uint32_t *Size)
{
    if (FileName == nullptr || Size == nullptr) {
        return VUD_FILE_ACCESS_FAILED;
    }
    const VUD_IMAGE_FILE *file = nullptr;
    uint32_t status = _VudOpenImageFileForReader(FileName, &file);
    if (status != VUD_SUCCESS) {
        return status;
    }
    if (Buffer != nullptr) {
        *Size = *Size < file->Size ? *Size : file->Size;
        if (*Size != 0) {
            std::memcpy(Buffer, file->Bytes, *Size);
        }
    } else {
        *Size = file->Size;
    }
    return VUD_SUCCESS;
}

uint32_t _VudReadImageFromEep(const char *FileName, void *Buffer, uint32_t *Size)
{
    if (FileName == nullptr || Size == nullptr) {
        return VUD_FILE_ACCESS_FAILED;
    }
    const VUD_IMAGE_FILE *image = nullptr;
    uint32_t opened = _VudOpenImageFileForReader(FileName, &image);
    if (opened != VUD_SUCCESS) {
        return opened;
    }
    // The text is read line by line out of the run's copy of the file.
    FILE *file = _VudOpenImageFileStream(image);
    if (file == nullptr) {
        VudLogMessage(VUD_LOG_ERROR, "Can't open file %s.\n", FileName);
        return VUD_FILE_ACCESS_FAILED;
    }
    auto *words = static_cast<unsigned char *>(Buffer);
    uint32_t capacity = *Size / 2;
    uint32_t count = 0;
    uint32_t status = 0;
    char line[VUD_FILE_LINE_SIZE];
    while (status == 0 && _VudReadFileLine(file, line, sizeof(line), nullptr) == 0) {
        std::string text = line;
        _VudCutAtLineEnd(text.data());
        text.resize(std::strlen(text.c_str()));
        _VudTrimRight(text.data(), " ");
        text.resize(std::strlen(text.c_str()));
        size_t start = 0;
        while (start <= text.size()) {
            size_t end = text.find(' ', start);
            std::string piece = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
            uint16_t value = 0;
            if (!ParseEepWord(piece, &value)) {
                VudDebugPrint("\tWrong word\n");
                VudDebugPrint("\t\tFileLine: '%s'\n\tLineWord: '%s'\n\tEepromWord: '%d'\n", text.c_str(),
                              piece.c_str(), (int)count);
                status = VUD_FILE_ACCESS_FAILED;
                break;
            }
            if (words != nullptr) {
                if (count >= capacity) {
                    VudDebugPrint("Image exceeds buffer size\n");
                    status = VUD_FILE_ACCESS_FAILED;
                    break;
                }
                words[count * 2] = static_cast<unsigned char>(value & 0xFF);
                words[count * 2 + 1] = static_cast<unsigned char>(value >> 8);
            }
            count++;
            if (end == std::string::npos) {
                break;
            }
            start = end + 1;
        }
    }
    *Size = count * 2;
    std::fclose(file);
    return status;
}

uint32_t _VudReadFileLine(FILE *Stream, char *Buffer, uint32_t Size, uint32_t *LineCounter)
{
    if (Stream == nullptr || Buffer == nullptr || Size < 2) {
        return VUD_INVALID_PARAMETER;
    }
    for (;;) {
        if (std::fgets(Buffer, static_cast<int>(Size), Stream) == nullptr) {
            return VUD_FILE_ACCESS_FAILED;
        }
        if (LineCounter != nullptr) {
            (*LineCounter)++;
        }
        char *comment = std::strchr(Buffer, ';');
        if (comment != nullptr) {
            bool lineEnd = std::strchr(comment, '\n') != nullptr;
            *comment = '\0';
            if (!lineEnd) {
                // Drop the rest of the physical line.
                int character = 0;
                while ((character = std::fgetc(Stream)) != EOF && character != '\n') {
                }
            }
            // The text keeps its line end.
            std::strcat(Buffer, lineEnd ? "\n" : "");
        }
        const char *walk = Buffer;
        while (*walk == ' ' || *walk == '\t' || *walk == '\r' || *walk == '\n') {
            walk++;
        }
        if (*walk != '\0') {
            return 0;
        }
    }
}

uint32_t _VudCreateImage(VUD_DEVICE *Device, const char *FileName, uint32_t Kind, VUD_IMAGE_HANDLE *Image)
{
    if (Image == nullptr || Image->Buffer != nullptr || FileName == nullptr || FileName[0] == '\0') {
        VUD_LOG_CALL_ERROR("_VudCreateImage arguments", VUD_INVALID_PARAMETER);
        return VUD_INVALID_PARAMETER;
    }
    // Size first, then the image into a buffer of that size, which the
    // handle takes over.
    return _VudReadImageIntoHandle(Device, FileName, Kind, Image);
}

uint32_t _VudCreateSharedImage(VUD_DEVICE *Device, const char *FileName, uint32_t Kind, VUD_IMAGE_HANDLE *Image)
{
    if (Image == nullptr || Image->Buffer != nullptr || FileName == nullptr || FileName[0] == '\0') {
        VUD_LOG_CALL_ERROR("_VudCreateImage arguments", VUD_INVALID_PARAMETER);
        return VUD_INVALID_PARAMETER;
    }
    return _VudReadSharedImageIntoHandle(Device, FileName, Kind, Image);
}
