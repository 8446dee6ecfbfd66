// Text and number utilities of the text console: padding, case, file base
// names and extensions, 64-bit number formatting, and the hexadecimal word
// text of an EEPROM image.
#pragma once

#include <cstdint>

#include "qelstatus.h"

// Room a formatted 64-bit value needs (digits, separators and the end).
#define QEL_NUMBER_TEXT_SIZE 40u
#define QEL_HEX64_DIGITS 16u
#define QEL_DECIMAL64_MAX_DIGITS 39u
// Characters of one word of a hexadecimal word text.
#define QEL_HEX_WORD_DIGITS 4u

void QelPadString(char *Text, uint32_t Width, char Fill);
uint32_t QelUpperCaseText(char *Text);
// The part after the last '/' (else the last '\\', else all of it) up to
// its last '.'; 1 for a null argument or when that part has no '.'.
[[nodiscard]] uint32_t QelGetFileBaseName(const char *Path, char *Out);
uint32_t QelCopyUpToDot(const char *Text, char *Out);
uint32_t QelGetFileExtension(const char *Path, char *Out);
void QelPrintToolVersion(const char *Text);

char *QelFormatHex64(char *Buffer, uint64_t Value);
char *QelFormatDecimal64(char *Buffer, uint64_t Value, bool Separators);
char *QelInsertThousandsSeparators(char *Out, const char *Digits);
char *QelReverseText(char *Text, uint32_t Size);
char *QelFormatValue64(char *Buffer, uint64_t Value, bool Decimal, bool Separators);
char *QelFormatHexValue64(char *Buffer, uint64_t Value);
char *QelFormatDecimalGrouped(char *Buffer, uint64_t Value);
uint64_t QelDecimalTextToValue(const char *Text);

// 0 when the text is a valid hexadecimal word text (or null or empty), 1 otherwise.
[[nodiscard]] uint32_t QelCheckHexWordText(const char *Text, uint32_t Length);
// Converts a valid text in place into 16-bit words from the start of the
// buffer; *Length becomes 2 x the number of words. An invalid text is left
// untouched.
void QelParseHexWordText(char *Buffer, uint32_t *Length);
