// Text utilities of the update library: trims, prefix removal, cuts, number
// parsers with bounds, dotted-version parsers, the file-name character check
// and the conversion of adapter text to UTF-8 for XML output. Each works on
// the caller's text in place unless said otherwise.
#pragma once

#include <cstddef>
#include <cstdint>

// Statuses of the text utilities.
#define VUD_TEXT_BAD_VERSION 2u
#define VUD_TEXT_INVALID 101u
#define VUD_TEXT_CUT_AT_START 105u
#define VUD_TEXT_SYNTAX_ERROR 131u

// Longest text the utilities keep after a trim (the scanner's line size - 1).
#define VUD_TEXT_MAX_LENGTH 1075u

void _VudTrimLeft(char *Text, const char *Characters);
void _VudTrimRight(char *Text, const char *Characters);
void _VudRemovePrefix(char *Text, const char *Prefix, bool CaseSensitive);
void _VudCutAtLineEnd(char *Text);
[[nodiscard]] uint32_t _VudCutAtCharacter(char *Text, char Character);
// "a.b.c" with each part a decimal in 0..2^31-1 and nothing else; 2 otherwise.
[[nodiscard]] uint32_t _VudParseVersion3(const char *Text, int32_t *Major, int32_t *Minor, int32_t *Build);
[[nodiscard]] uint32_t _VudParseDottedDecimal(const char *Text, uint32_t *Parts, uint32_t Count);
[[nodiscard]] uint32_t _VudParseNumberInRange(const char *Text, uint32_t Base, int64_t Minimum, int64_t Maximum,
                                int64_t *Value);
[[nodiscard]] uint32_t _VudConvertHexStringToUint32(const char *Text, uint32_t *Value);
[[nodiscard]] uint32_t _VudParseHexWord(char *Text, uint16_t *Value);
bool _VudIsFileNameValid(const char *Text);
size_t _VudConvertToUtf8(const char *Text, char *Output);
[[nodiscard]] uint32_t _VudToUpperText(char *Text);

// Copies at most Size - 1 characters of Source and terminates; nothing for
// a null pointer or a zero size.
void _VudCopyText(char *Destination, size_t Size, const char *Source);
