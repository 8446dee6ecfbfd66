// Small file routines of the update library: the user-settings file,
// saving an image, removing a backup directory, copying and appending, the
// readability test and the search of the current directory by pattern.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

#include "kephost.h"
#include "kepos_file.h"
#include "kepos_memory.h"
#include "qelos_i.h"
#include "vud_device.h"
#include "vud_device_runflags.h"
#include "vud_file.h"
#include "vud_log.h"
#include "vud_platform.h"
#include "vud_status.h"
#include "vud_string.h"

namespace {

// A user-settings line after its comment, line end and leading blanks are
// gone; empty when the line is to be skipped.
std::string SettingsLine(char *Line)
{
    if (Line[0] == ';') {
        return std::string();
    }
    (void)_VudCutAtCharacter(Line, ';');
    _VudCutAtLineEnd(Line);
    _VudTrimLeft(Line, " \t");
    std::string text = Line;
    if (text.empty() || text[0] != '[' || text.find(']') == std::string::npos) {
        return std::string();
    }
    return text;
}

bool ReadWhole(const char *FileName, std::string *Data, uint32_t *Status)
{
    FILE *file = KepOpenFile(FileName, "rb");
    if (file == nullptr) {
        VudDebugPrint("KepOpenFile error\n");
        *Status = VUD_FILE_ACCESS_FAILED;
        return false;
    }
    bool ok = false;
    if (std::fseek(file, 0, SEEK_END) != 0) {
        VudDebugPrint("fseek error\n");
    } else {
        long size = std::ftell(file);
        if (size < 0) {
            VudDebugPrint("ftell error\n");
        } else {
            Data->resize(static_cast<size_t>(size));
            std::rewind(file);
            size_t read = size == 0 ? 0 : std::fread(Data->data(), 1, Data->size(), file);
            ok = read == Data->size();
            if (!ok) {
                VudDebugPrint("Read 0x%X bytes from file, but buffer size is 0x%X bytes.\n", (unsigned)read,
                              (unsigned)size);
            }
        }
    }
    KepCloseFile(file);
    *Status = ok ? 0 : VUD_FILE_ACCESS_FAILED;
    return ok;
}

}  // namespace

void *_VudAllocArrayBuffer(const char *FileName, uint32_t Kind, uint32_t EntrySize, uint32_t *Size)
{
    if (FileName == nullptr) {
        VudDebugPrint("FileName error\n");
        return nullptr;
    }
    if (Size == nullptr) {
        VudDebugPrint("BufferSize error\n");
        return nullptr;
    }
    if (Kind != VUD_FILE_TYPE_USER_SETTINGS) {
        VudDebugPrint("FileType error\n");
        return nullptr;
    }
    *Size = 0;
    FILE *file = KepOpenFile(FileName, "r");
    if (file == nullptr) {
        VudLogMessage(VUD_LOG_ERROR, "Can't open file: %s.\n", FileName);
        return nullptr;
    }
    uint32_t count = 0;
    char line[VUD_FILE_LINE_SIZE];
    while (std::fgets(line, sizeof(line), file) != nullptr) {
        if (std::strchr(line, '\n') == nullptr && std::strlen(line) == sizeof(line) - 1) {
            // A line that fills the whole buffer is skipped with its rest.
            int character = 0;
            while ((character = std::fgetc(file)) != EOF && character != '\n') {
            }
            continue;
        }
        if (!SettingsLine(line).empty()) {
            count++;
        }
    }
    KepCloseFile(file);
    *Size = EntrySize * count;
    return *Size == 0 ? nullptr : KEP_ALLOCATE(*Size);
}

uint32_t _VudReadUserSettingsFromFile(const char *FileName, VUD_USER_SETTING *Entries, uint32_t Count)
{
    FILE *file = FileName == nullptr ? nullptr : KepOpenFile(FileName, "r");
    if (file == nullptr) {
        VudLogMessage(VUD_LOG_ERROR, "Can't open file.\n");
        return VUD_FILE_ACCESS_FAILED;
    }
    uint32_t filled = 0;
    uint32_t status = 0;
    char line[VUD_FILE_LINE_SIZE];
    while (filled < Count && Entries != nullptr && std::fgets(line, sizeof(line), file) != nullptr) {
        std::string text = SettingsLine(line);
        if (text.empty()) {
            continue;
        }
        size_t close = text.find(']');
        std::string offset = text.substr(1, close - 1);
        size_t colon = text.find(':', close);
        std::string value;
        if (colon != std::string::npos) {
            size_t first = text.find_first_not_of(" \t:", colon);
            if (first != std::string::npos) {
                value = text.substr(first, text.find_first_of(" \t:", first) - first);
            }
        }
        uint16_t parsedOffset = 0;
        uint16_t parsedValue = 0;
        status = offset.empty() || colon == std::string::npos ? VUD_INVALID_PARAMETER
                                                               : _VudParseHexWord(offset.data(), &parsedOffset);
        if (status == 0) {
            status = _VudParseHexWord(value.data(), &parsedValue);
        }
        if (status != 0) {
            VudLogMessage(VUD_LOG_ERROR, "Can't convert string to UINT16 (_VudStringToUint16 error).\n");
            break;
        }
        Entries[filled].Offset = parsedOffset;
        Entries[filled].Value = parsedValue;
        filled++;
    }
    KepCloseFile(file);
    return status;
}

uint32_t _VudSaveImage(const char *FileName, const void *Data, uint32_t Size)
{
    FILE *file = (FileName == nullptr || Data == nullptr) ? nullptr : KepOpenFile(FileName, "wb");
    if (file == nullptr) {
        VUD_LOG_CALL_ERROR("open", VUD_FILE_ACCESS_FAILED);
        return VUD_FILE_ACCESS_FAILED;
    }
    size_t written = std::fwrite(Data, 1, Size, file);
    if (written != Size) {
        VudLogMessage(VUD_LOG_ERROR, "Written [0x%lX] bytes, but image is [0x%X] bytes size.\n",
                      (unsigned long)written, Size);
    }
    // A buffered write that fails shows at the close.
    bool whole = KepCloseFile(file) == 0 && written == Size;
    uint32_t status = _VudSetFileAttributes(FileName);
    // An image saved only in part is a failure: a backup must be whole.
    return whole ? status : VUD_FILE_ACCESS_FAILED;
}

uint32_t VudRemoveDirectory(const char *DirectoryName)
{
    if (DirectoryName == nullptr || DirectoryName[0] == '\0') {
        return VUD_INVALID_PARAMETER;
    }
    QEL_DIRECTORY_ENTRY *entries = nullptr;
    uint32_t count = QelListDirectory(DirectoryName, &entries, QEL_LIST_ALL, QEL_ORDER_BY_NAME, nullptr);
    uint32_t status = 0;
    for (uint32_t i = count; i > 0; i--) {
        const char *name = entries[i - 1].Name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) {
            continue;
        }
        std::string path = std::string(DirectoryName) + "/" + name;
        if (KepRemoveFile(path.c_str()) != 0) {
            VudDebugPrint("Remove error - failed to delete the file. errno = %d\n", errno);
            status = VUD_FILE_ACCESS_FAILED;
            break;
        }
    }
    QelFreeDirectoryList(entries, count);
    if (status == 0 && KepRemoveDirectory(DirectoryName) != 0) {
        status = VUD_FILE_ACCESS_FAILED;
    }
    return status;
}

uint32_t _VudCopyFile(const char *Source, const char *Destination)
{
    if (Source == nullptr || Destination == nullptr) {
        return VUD_FILE_ACCESS_FAILED;
    }
    std::string data;
    uint32_t status = 0;
    if (!ReadWhole(Source, &data, &status)) {
        return status;
    }
    FILE *file = KepOpenFile(Destination, "wb");
    if (file == nullptr) {
        VudDebugPrint("KepOpenFile error\n");
        return VUD_FILE_ACCESS_FAILED;
    }
    size_t written = data.empty() ? 0 : std::fwrite(data.data(), 1, data.size(), file);
    if (written != data.size()) {
        VudDebugPrint("Written 0x%X bytes to file, but buffer size is 0x%X bytes.\n", (unsigned)written,
                      (unsigned)data.size());
        status = VUD_FILE_ACCESS_FAILED;
    }
    KepCloseFile(file);
    return status;
}

uint32_t _VudAddStringToFile(const char *FileName, const char *Text)
{
    if (FileName == nullptr || Text == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    FILE *file = KepOpenFile(FileName, "a");
    if (file == nullptr) {
        return VUD_FILE_ACCESS_FAILED;
    }
    uint32_t status = 0;
    if (std::fprintf(file, "%s", Text) < static_cast<int>(std::strlen(Text))) {
        VudDebugPrint("fprintf error\n");
        status = VUD_FILE_ACCESS_FAILED;
    }
    KepCloseFile(file);
    return status;
}

bool _VudIsFileReadable(const char *FileName)
{
    if (FileName == nullptr || FileName[0] == '\0') {
        return true;
    }
    FILE *file = KepOpenFile(FileName, "r");
    if (file == nullptr) {
        return false;
    }
    KepCloseFile(file);
    return true;
}

bool _VudIsImageFileReadable(const char *FileName)
{
    const VUD_IMAGE_FILE *file = nullptr;
    return FileName == nullptr || FileName[0] == '\0' || _VudOpenImageFile(FileName, &file) == VUD_SUCCESS;
}

uint32_t _VudFindFileByPattern(const char *Pattern, char *Name, size_t Size)
{
    if (Pattern == nullptr || Name == nullptr || Size == 0) {
        return VUD_FILE_ACCESS_FAILED;
    }
    QEL_DIRECTORY_ENTRY *entries = nullptr;
    uint32_t count = QelListDirectory(".", &entries, QEL_LIST_ALL, QEL_ORDER_BY_NAME, nullptr);
    size_t length = std::strlen(Pattern);
    uint32_t status = VUD_FILE_ACCESS_FAILED;
    for (uint32_t i = 0; i < count && status != 0; i++) {
        const char *entry = entries[i].Name;
        // An entry without a name is not a match.
        if (entry == nullptr || entry[0] == '\0' || std::strlen(entry) != length) {
            continue;
        }
        bool same = true;
        for (size_t k = 0; k < length && same; k++) {
            same = Pattern[k] == '?' || Pattern[k] == entry[k];
        }
        if (same) {
            _VudCopyText(Name, Size, entry);
            status = 0;
        }
    }
    QelFreeDirectoryList(entries, count);
    return status;
}

void _VudMakePhyNvmFileName(const char *Base, uint32_t PhyCount, uint32_t FunctionNumber, char *Name, size_t Size)
{
    if (Base == nullptr || Name == nullptr || Size == 0) {
        return;
    }
    std::string base = Base;
    std::string stem;
    if (VudIsFlagSet(VUD_RUN_OEM_FLOW1)) {
        stem = base.size() > 4 ? base.substr(0, base.size() - 4) : std::string();
    } else {
        stem = base + "/" + base + "_phy";
    }
    std::string name = PhyCount < 2 ? stem + ".bin" : stem + std::to_string(FunctionNumber) + ".bin";
    _VudCopyText(Name, Size, name.c_str());
}
