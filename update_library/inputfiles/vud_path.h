// The update library's working-directory prefix (option -a) for every file
// name that options and the configuration give, and small path and character
// routines.
#pragma once

#include <cstddef>
#include <cstdint>

#define VUD_ARCHIVE_PATH_SIZE 4096

void _VudSetArchivePath(const char *Text);
const char *_VudGetArchivePath(void);
// Both give false when the name with the working directory in front does not
// fit whole (the buffer then holds it cut): the caller refuses the name.
[[nodiscard]] bool _VudPrependArchivePath(char *Buffer, size_t Size);
[[nodiscard]] bool _VudCopyFilePath(const char *Text, char *Buffer, size_t Size);
const char *_VudGetFileName(const char *Path);
[[nodiscard]] uint32_t _VudGetDirectoryName(const char *Path, char *Buffer, size_t Size);
[[nodiscard]] uint32_t _VudSplitFilePathName(const char *Path, char *Directory, size_t DirectorySize, char *Name,
                               size_t NameSize);
[[nodiscard]] uint32_t _VudCreateFilePathName(const char *Directory, const char *Name, bool TimeStamp, char *Buffer,
                                size_t Size);

void _VudSkipSpaces(const char **Position);
bool _VudIsHexDigits(const char *Text, uint16_t Length);
bool _VudIsDecimalDigits(const char *Text, uint16_t Length);
[[nodiscard]] uint32_t _VudHexTextToByte(const char *Text, uint8_t *Byte);

// Test support: empties the working directory.
void _VudResetArchivePathStateForTest(void);
