// Popups that take a hexadecimal value at the cursor: a one-line
// hexadecimal input, and a bit editor that shows the value in hexadecimal
// and as groups of four binary digits, each group editable on its own.
// Both save the whole screen first and put it back before they return.
// Also the binary text helpers they use.
#pragma once

#include <cstdint>

#include "qelcontrol_i.h"

// Most digits the bit editor shows; a longer request opens the hex line input.
#define QEL_BIT_EDITOR_MAX_DIGITS 8u
#define QEL_BINARY_GROUP_DIGITS 4u
// Room of QelFormatBinary's text: 32 digits, 7 blanks and the end.
#define QEL_BINARY_TEXT_SIZE 41u

// Edits Text in place; true when accepted (Digits characters copied back),
// false on ESC (Text unchanged).
bool QelInputHexLine(char *Text, uint32_t Digits);
bool QelInputHexLineN(char *Text, uint32_t Digits);
// The bit editor over a hexadecimal field that takes Backspace (type 1) or
// ignores it (Alt, type 2); same result. Null text: false.
bool QelEditHexBits(char *Text, uint32_t Digits);
bool QelEditHexBitsAlt(char *Text, uint32_t Digits);
bool QelEditHexBitsN(char *Text, uint32_t Digits);
bool QelEditHexBitsAltN(char *Text, uint32_t Digits);
// Select handler of the bit editor's group buttons.
uint32_t _QelEditBinaryGroup(QEL_CONTROL *Control);

// The low 4 x Digits bits (at most 32) as '0'/'1', most significant first;
// with Group a blank after every fourth digit but the last. One static
// buffer, overwritten by the next call.
const char *QelFormatBinary(uint64_t Value, uint32_t Digits, bool Group);
// QelFormatBinary of the text's hexadecimal value with one group per
// character; null for a null text.
const char *QelHexTextToBinaryText(const char *Text, bool Group);
// Each '1' counts 2 to the power of its position from the right; any other
// character counts 0.
uint64_t QelBinaryTextToValue(const char *Text);
// Upper-cases a-f; true when every character is then 0-9 or A-F (an empty
// text too).
bool _QelNormalizeHexText(char *Text);
