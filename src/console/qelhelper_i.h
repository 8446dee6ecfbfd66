// Character and text tests, hexadecimal conversion and ASCII case helpers of
// the console layer. Plain ASCII, no locale; a null text is false, 0 or
// nothing to do.
#pragma once

#include <cstdint>

struct QEL_COMMAND_OPTION;

bool QelIsDigit(char Character);
bool QelIsHexDigit(char Character);
// True when the text starts with "0x" or "0X" (the text must hold two characters or end early).
bool QelHasHexPrefix(const char *Text);
bool QelIsPrintable(char Character);

bool QelIsDecimalString(const char *Text);
bool QelIsSignedDecimalString(const char *Text);
bool QelIsHexString(const char *Text);
bool QelIsPrefixedHexString(const char *Text);
bool QelIsPrintableString(const char *Text);
// "-x" or "/x" form; with a table the name must also be one of its options.
bool QelIsCommandOptionToken(const char *Text, const QEL_COMMAND_OPTION *Table);
// Non-empty, printable and not an option token (with the same table).
bool QelIsValueString(const char *Text, const QEL_COMMAND_OPTION *Table);

uint64_t QelHexStringToValueN(const char *Text, uint32_t Length);
uint64_t QelHexStringToValue(const char *Text);

char QelToUpper(char Character);
char QelToLower(char Character);
void QelStringToUpper(char *Text);
void QelStringToLower(char *Text);
void QelReplaceChar(char *Text, char From, char To);
void QelToForwardSlashes(char *Text);

// 0 when equal without regard to case, else the difference of the first
// differing lower-cased characters (as signed bytes).
int64_t QelCompareNoCase(const char *A, const char *B);
