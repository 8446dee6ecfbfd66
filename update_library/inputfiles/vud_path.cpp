// Working-directory prefix, path and character routines of the update library.
#include "vud_path.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "kepos_time.h"
#include "vud_log.h"
#include "vud_platform.h"

namespace {

char g_archivePath[VUD_ARCHIVE_PATH_SIZE] = "";
// The -a text did not fit whole (with its '/'): no name is built on it.
bool g_archivePathCut = false;

// Copies at most Size - 1 characters of a text and terminates.
void CopyCut(char *Buffer, size_t Size, const std::string &Text)
{
    size_t length = Text.size() < Size - 1 ? Text.size() : Size - 1;
    std::memcpy(Buffer, Text.data(), length);
    Buffer[length] = '\0';
}

int HexValue(char Character)
{
    if (Character >= '0' && Character <= '9') {
        return Character - '0';
    }
    if (Character >= 'a' && Character <= 'f') {
        return Character - 'a' + 10;
    }
    if (Character >= 'A' && Character <= 'F') {
        return Character - 'A' + 10;
    }
    return -1;
}

}  // namespace

void _VudSetArchivePath(const char *Text)
{
    if (Text == nullptr) {
        return;
    }
    std::strncpy(g_archivePath, Text, VUD_ARCHIVE_PATH_SIZE - 1);
    g_archivePath[VUD_ARCHIVE_PATH_SIZE - 1] = '\0';
    g_archivePathCut = false;
    size_t length = std::strlen(g_archivePath);
    if (length == 0) {
        return;
    }
    if (std::strlen(Text) > VUD_ARCHIVE_PATH_SIZE - 3) {
        VudDebugPrint("Global_ArchivePath array size exceeded.\n");
        g_archivePathCut = true;
        return;
    }
    if (g_archivePath[length - 1] != '/') {
        g_archivePath[length] = '/';
        g_archivePath[length + 1] = '\0';
    }
}

const char *_VudGetArchivePath(void) { return g_archivePath; }

bool _VudPrependArchivePath(char *Buffer, size_t Size)
{
    if (Buffer == nullptr || Size == 0 || Buffer[0] == '\0') {
        return true;
    }
    std::string name(Buffer, strnlen(Buffer, Size));
    bool whole = !g_archivePathCut && name.size() <= VUD_ARCHIVE_PATH_SIZE - 1;
    if (name.size() > VUD_ARCHIVE_PATH_SIZE - 1) {
        name.resize(VUD_ARCHIVE_PATH_SIZE - 1);
    }
    std::string path = std::string(g_archivePath) + name;
    CopyCut(Buffer, Size, path);
    return whole && path.size() < Size;
}

bool _VudCopyFilePath(const char *Text, char *Buffer, size_t Size)
{
    if (Buffer == nullptr || Size == 0) {
        return false;
    }
    Buffer[0] = '\0';
    if (Text == nullptr) {
        return true;
    }
    CopyCut(Buffer, Size, Text);
    bool prefixed = _VudPrependArchivePath(Buffer, Size);
    return prefixed && std::strlen(Text) < Size;
}

const char *_VudGetFileName(const char *Path)
{
    if (Path == nullptr) {
        return nullptr;
    }
    const char *slash = std::strrchr(Path, '/');
    return slash == nullptr ? Path : slash + 1;
}

uint32_t _VudGetDirectoryName(const char *Path, char *Buffer, size_t Size)
{
    if (Path == nullptr || Buffer == nullptr || Size == 0) {
        return VUD_INVALID_PARAMETER;
    }
    const char *slash = std::strrchr(Path, '/');
    size_t length = slash == nullptr ? 0 : static_cast<size_t>(slash - Path) + 1;
    if (length >= Size) {
        return VUD_INVALID_PARAMETER;
    }
    std::memcpy(Buffer, Path, length);
    Buffer[length] = '\0';
    return 0;
}

uint32_t _VudSplitFilePathName(const char *Path, char *Directory, size_t DirectorySize, char *Name,
                               size_t NameSize)
{
    if (Path == nullptr || Directory == nullptr || DirectorySize == 0 || Name == nullptr || NameSize == 0) {
        return VUD_INVALID_PARAMETER;
    }
    char absolute[VUD_ARCHIVE_PATH_SIZE] = "";
    uint32_t status = _VudGetAbsoluteFilePathToFile(Path, absolute);
    if (status != 0) {
        VUD_LOG_CALL_ERROR("_VudGetAbsoluteFilePathToFile", status);
        return status;
    }
    status = _VudGetDirectoryName(absolute, Directory, DirectorySize);
    if (status == 0) {
        CopyCut(Name, NameSize, _VudGetFileName(absolute));
    }
    return status;
}

uint32_t _VudCreateFilePathName(const char *Directory, const char *Name, bool TimeStamp, char *Buffer, size_t Size)
{
    if (Buffer == nullptr || Size == 0 || Name == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    std::string path;
    if (Directory != nullptr) {
        path = Directory;
        if (path.empty() || path.back() != '/') {
            path += '/';
        }
    }
    if (TimeStamp) {
        time_t now = static_cast<time_t>(KepGetSystemTime());
        struct tm local;
        uint32_t status = _VudLocaltime(&now, &local);
        if (status != 0) {
            VUD_LOG_CALL_ERROR("_VudLocaltime", status);
            return status;
        }
        char stamp[64];
        std::snprintf(stamp, sizeof(stamp), "%04d%02d%02d%02d%02d%02d_", local.tm_year + 1900, local.tm_mon + 1,
                      local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
        path += stamp;
    }
    path += Name;
    CopyCut(Buffer, Size, path);
    return 0;
}

void _VudSkipSpaces(const char **Position)
{
    if (Position == nullptr || *Position == nullptr) {
        return;
    }
    while (**Position == ' ' || **Position == '\t') {
        (*Position)++;
    }
}

bool _VudIsHexDigits(const char *Text, uint16_t Length)
{
    if (Text == nullptr || Length == 0) {
        return false;
    }
    for (uint16_t i = 0; i < Length; i++) {
        if (HexValue(Text[i]) < 0) {
            return false;
        }
    }
    return true;
}

bool _VudIsDecimalDigits(const char *Text, uint16_t Length)
{
    if (Text == nullptr || Length == 0) {
        return false;
    }
    for (uint16_t i = 0; i < Length; i++) {
        if (Text[i] < '0' || Text[i] > '9') {
            return false;
        }
    }
    return true;
}

uint32_t _VudHexTextToByte(const char *Text, uint8_t *Byte)
{
    if (Text == nullptr || Byte == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    size_t length = std::strlen(Text);
    if (length == 0 || length > 2) {
        return VUD_INVALID_PARAMETER;
    }
    uint32_t value = 0;
    for (size_t i = 0; i < length; i++) {
        int digit = HexValue(Text[i]);
        if (digit < 0) {
            return VUD_INVALID_PARAMETER;
        }
        value = value * 16 + static_cast<uint32_t>(digit);
    }
    *Byte = static_cast<uint8_t>(value);
    return 0;
}

void _VudResetArchivePathStateForTest(void)
{
    g_archivePath[0] = '\0';
    g_archivePathCut = false;
}
