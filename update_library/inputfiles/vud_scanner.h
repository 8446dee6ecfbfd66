// The line and word scanner every text input of the update library is read
// through: the next word up to a set of delimiters, putting the last word
// back, the line number, whole XML elements, and words taken out of a string.
// One scanner state exists per process; it serves one file at a time.
#pragma once

#include <cstdint>
#include <cstdio>

#include "vud_status.h"

#define VUD_SCAN_LINE_SIZE 1076u

// Statuses of the scanner, besides VUD_SUCCESS, VUD_SYNTAX_ERROR,
// VUD_END_OF_FILE and VUD_BUFFER_TOO_SMALL.
#define VUD_SCAN_NO_WORD 135u
#define VUD_SCAN_UNTERMINATED 136u

// Bit of the keep argument of _VudGetWordFromString.
#define VUD_SCAN_KEEP_DELIMITERS 0x1u

void _VudResetScanner(void);
// The comment marker (";" for the line-keyword files, null for none).
void _VudSetCommentMarker(const char *Marker);
[[nodiscard]] uint32_t _VudGetWord(FILE *File, const char *Delimiters, char *Word, uint32_t WordSize, uint32_t *LineCounter,
                     char *DelimiterOut, bool AllowLeadingColon);
[[nodiscard]] uint32_t _VudUngetWord(const char *Word);
uint32_t _VudGetLineNumber(void);
[[nodiscard]] uint32_t _VudGetXmlTag(FILE *File, char *Tag, uint32_t TagSize);
[[nodiscard]] uint32_t _VudGetWordFromString(const char *Text, const char *StartCharacters, const char *EndCharacters,
                               uint32_t Keep, char *Word, uint32_t WordSize);
