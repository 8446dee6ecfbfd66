// The NVM settings file (option -nvmsettings): changes to TLVs of the NVM
// image that an update writes, read through the markup engine into a list
// of VUD_NVM_SETTINGS_ITEM commands.
//
// Format (one keyword per line, ";" starts a comment; numbers hexadecimal
// unless said):
//   EEPROM MAP FILE VERSION: 2.0.0
//   BEGIN OVERWRITE
//     BEGIN TLV
//       120 4 : 0x0001 0x0002      Write: type, offset, ":", values
//       120 6 00FF : 0x12          Modify: type, offset, mask, ":", one value
//     END TLV
//   END OVERWRITE
#pragma once

#include <cstdint>
#include <cstdio>

#include "vud_list.h"

#define VUD_NVM_SETTINGS_WRITE 0u
#define VUD_NVM_SETTINGS_MODIFY 1u

// Statuses of the word parsers.
#define VUD_SETTINGS_WORD_CONVERSION 250u
#define VUD_SETTINGS_WORD_EMPTY 251u
#define VUD_SETTINGS_WORD_BAD_CHARACTER 252u
#define VUD_SETTINGS_WORD_TOO_LONG 253u

typedef struct {
    uint32_t Command;  // VUD_NVM_SETTINGS_WRITE or _MODIFY
    uint16_t TlvType;
    uint16_t Offset;   // word offset in the TLV
    uint16_t Mask;     // Modify only
    uint16_t WordCount;
    uint16_t *Values;  // heap copy owned by the item
} VUD_NVM_SETTINGS_ITEM;

// Parses the file; *List then points at the module's settings list, also
// when the parse failed part way. 0; 101 for a null argument or a reference
// already set; 103; 104 when the file cannot be opened or closed or has no
// valid version line; a failing line's status (such as 43) in the version
// pass; 131 when the second pass fails.
[[nodiscard]] uint32_t _VudReadNvmSettingsFile(const char *Path, VUD_LIST **List);
// The same parse over an open stream (left open), which the file reader
// uses after opening the file; the fuzz target feeds it from memory.
[[nodiscard]] uint32_t _VudReadNvmSettingsStream(FILE *File, VUD_LIST **List);
[[nodiscard]] uint32_t _VudGetNvmSettingsVersion(FILE *File, void *TableCopy);
// Frees every item's values, then the items; nothing for a null list.
void _VudFreeNvmSettingsList(VUD_LIST *List);

// One hexadecimal (optional "0x") or decimal word up to a blank, ":" or the
// end of the text; *Used receives the characters consumed. 0 or 250-253.
[[nodiscard]] uint32_t _VudParseRecordWordInHex(const char *Text, uint16_t *Value, uint32_t *Used);
[[nodiscard]] uint32_t _VudParseRecordWordInDec(const char *Text, uint16_t *Value, uint32_t *Used);
