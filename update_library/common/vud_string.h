// Text utilities of the update library: trims, prefix removal, cuts, number
// parsers with bounds, dotted-version parsers, the file-name character check
// and the conversion of adapter text to UTF-8 for XML output. Each works on
// the caller's text in place unless said otherwise.
#pragma once

#include <cstddef>
#include <cstdint>

#include "vud_status.h"

// Statuses of the text utilities, besides VUD_INVALID_PARAMETER and
// VUD_SYNTAX_ERROR.
#define VUD_TEXT_BAD_VERSION 2u
#define VUD_TEXT_CUT_AT_START 105u

// Longest text the utilities keep after a trim (the scanner's line size - 1).
#define VUD_TEXT_MAX_LENGTH 1075u

void _VudTrimLeft(char *Text, const char *Characters);
void _VudTrimRight(char *Text, const char *Characters);
void _VudRemovePrefix(char *Text, const char *Prefix, bool CaseSensitive);
void _VudCutAtLineEnd(char *Text);
[[nodiscard]] uint32_t _VudCutAtCharacter(char *Text, char Character);
// "a.b.c" with each part a decimal in 0..2^31-1 and nothing else; 2 otherwise.
[[nodiscard]] uint32_t _VudParseVersion3(const char *Text, int32_t *Major, int32_t *Minor, int32_t *Build);
// One number at *Text read the way scanf reads one: blanks first, an optional
// sign, then digits of Base (10; 16 with an optional "0x"; 0 for the "%i"
// form: "0x" hexadecimal, a leading 0 octal, else decimal). A number outside
// Minimum..Maximum, however long, gives 131 and no wrapped value; on success
// *Text moves past the digits.
[[nodiscard]] uint32_t _VudScanNumber(const char **Text, uint32_t Base, int64_t Minimum, int64_t Maximum,
                                      int64_t *Value);
// The numbers a field takes: an int field all of int; a narrower field its
// own width, read as signed or unsigned (so -1 still sets all its bits).
struct VUD_NUMBER_RANGE {
    int64_t Minimum;
    int64_t Maximum;
};
inline constexpr VUD_NUMBER_RANGE VUD_INT_FIELD = {INT32_MIN, INT32_MAX};
inline constexpr VUD_NUMBER_RANGE VUD_WORD_FIELD = {INT16_MIN, UINT16_MAX};
inline constexpr VUD_NUMBER_RANGE VUD_BYTE_FIELD = {INT8_MIN, UINT8_MAX};
// Count numbers separated by '.', each read by _VudScanNumber within its
// field's range; on success *Text is where reading stopped.
[[nodiscard]] uint32_t _VudScanDottedNumbers(const char **Text, uint32_t Base, const VUD_NUMBER_RANGE *Ranges,
                                             uint32_t Count, int64_t *Values);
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
