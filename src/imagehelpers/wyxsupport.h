// Text, number and address routines of the image helpers. They work on byte
// strings ended by a zero byte, allocate nothing and print nothing.
#pragma once

#include <cstdint>

#include "kepstatus.h"

// ---- Strings ------------------------------------------------------------------

// Length of the text; 0 for a null text.
uint32_t WyxStrLen(const char *Text);
// Copies the source with its terminator.
char *WyxStrCpy(char *Destination, const char *Source);
// Appends the source at the destination's terminator; nothing when either is null.
char *WyxStrCat(char *Destination, const char *Source);
// First occurrence of the character (the zero byte finds the terminator); null
// when absent or for a null text.
const char *WyxStrChr(const char *Text, char Character);
// First occurrence of the pattern; an empty pattern matches at the start.
const char *WyxStrStr(const char *Text, const char *Pattern);
// Copies up to Count characters and fills the rest of the Count bytes with
// zeros; adds no terminator when the source has Count or more characters.
char *WyxStrNCpy(char *Destination, const char *Source, uint32_t Count);
// WyxStrNCpy at the destination's terminator, then a zero byte at
// (old length + Count).
char *WyxStrNCat(char *Destination, const char *Source, uint32_t Count);
// Copies Count bytes, turning 'A'-'Z' into 'a'-'z'.
void WyxToLower(char *Destination, const char *Source, uint32_t Count);

// ---- Numbers ------------------------------------------------------------------

// Unsigned text in the base (2 to 16, low 16 bits of Base), upper-case digits.
char *WyxUToA(uint32_t Value, char *Buffer, uint32_t Base);
// As WyxUToA with at least two digits, zero-padded.
char *WyxByteToText(uint32_t Value, char *Buffer, uint32_t Base);
// Decimal digits at the start of the text in 16-bit arithmetic; the number of
// digits read goes to DigitCount when it is not null.
uint16_t WyxParseDecimal(const char *Text, uint32_t *DigitCount);
// Value of a hexadecimal digit of either case.
bool WyxHexDigitValue(char Character, uint8_t *Value);

// ---- IPv4 addresses and names ---------------------------------------------------

// Dotted decimal text of the address (bits 31-24 first).
char *WyxIpToText(char *Buffer, uint32_t Address);
// Address of a dotted text (one leading '[' is skipped); 0 when a dot is missing.
uint32_t WyxTextToIp(const char *Text);
// Four dot-separated numbers of at most 255; an empty text is valid, null is not.
bool WyxIsIpText(const char *Text);
// A valid IPv4 text whose value is 0 or a contiguous mask.
bool WyxIsMaskText(const char *Text);
// Every character a digit, letter, ':', '-' or '.'; an empty text is valid.
bool _WyxIsNameText(const char *Text);
bool WyxIsNameText(const char *Text);

// ---- World-wide names and MAC addresses ---------------------------------------------

// Exactly 23 characters: eight pairs of hexadecimal digits joined by ':'.
[[nodiscard]] KEP_STATUS WyxParseWwn(const char *Text, uint8_t *Wwn);
// 23 characters of upper-case pairs joined by ':' (Buffer holds 24 bytes).
[[nodiscard]] KEP_STATUS WyxWwnToText(const uint8_t *Wwn, char *Buffer);
// Two hexadecimal digits per byte, skipping '"', ',', '-', '.' and ':'; stops
// after Maximum bytes, at another character or at the end; returns the count
// of complete bytes and puts the character it stopped at into StopCharacter.
uint32_t WyxParseHexBytes(const char *Text, uint8_t *Bytes, uint32_t Maximum, char *StopCharacter);
// Twelve hexadecimal digits, with no separators or exactly five ':' or '-'
// after whole bytes; on success the cursor moves past the last digit.
[[nodiscard]] KEP_STATUS WyxParseMacText(const char **Cursor, uint8_t *Mac);
// Two upper-case digits per byte, ':' between bytes when the low byte of
// WithColons is non-zero (Buffer holds 18 bytes).
[[nodiscard]] KEP_STATUS WyxMacToText(const uint8_t *Mac, char *Buffer, uint32_t WithColons);
void WyxCopyMac(const uint8_t *Source, uint8_t *Destination);

// ---- Shares -----------------------------------------------------------------------

// Turns Count (1 to 100) shares into values that sum to 100 (zeros count as
// 1), then raises each to its floor. Work holds Count values.
[[nodiscard]] KEP_STATUS WyxNormalizePercentages(uint32_t Count, const uint8_t *Shares, uint32_t *Work, const uint8_t *Floors,
                                   uint8_t *Output);
