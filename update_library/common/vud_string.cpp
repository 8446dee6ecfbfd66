// Text utilities of the update library.
#include "vud_string.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "qelhelper_i.h"
#include "vud_log.h"
#include "vud_platform.h"

void _VudCopyText(char *Destination, size_t Size, const char *Source)
{
    if (Destination == nullptr || Source == nullptr || Size == 0) {
        return;
    }
    size_t length = strnlen(Source, Size - 1);
    std::memmove(Destination, Source, length);
    Destination[length] = '\0';
}

void _VudTrimLeft(char *Text, const char *Characters)
{
    if (Text == nullptr || Characters == nullptr) {
        return;
    }
    size_t skip = std::strspn(Text, Characters);
    if (skip == 0) {
        return;
    }
    size_t length = std::strlen(Text + skip);
    if (length > VUD_TEXT_MAX_LENGTH) {
        length = VUD_TEXT_MAX_LENGTH;
    }
    std::memmove(Text, Text + skip, length);
    Text[length] = '\0';
}

void _VudTrimRight(char *Text, const char *Characters)
{
    if (Text == nullptr || Characters == nullptr) {
        return;
    }
    size_t length = std::strlen(Text);
    while (length > 0 && std::strchr(Characters, Text[length - 1]) != nullptr) {
        Text[--length] = '\0';
    }
}

void _VudRemovePrefix(char *Text, const char *Prefix, bool CaseSensitive)
{
    if (Text == nullptr || Prefix == nullptr) {
        return;
    }
    size_t prefixLength = std::strlen(Prefix);
    size_t length = std::strlen(Text);
    if (prefixLength == 0 || prefixLength > length) {
        return;
    }
    for (size_t i = 0; i < prefixLength; i++) {
        bool same = CaseSensitive ? Text[i] == Prefix[i] : QelToUpper(Text[i]) == QelToUpper(Prefix[i]);
        if (!same) {
            return;
        }
    }
    std::memmove(Text, Text + prefixLength, length - prefixLength + 1);
}

void _VudCutAtLineEnd(char *Text)
{
    if (Text != nullptr) {
        Text[std::strcspn(Text, "\r\n")] = '\0';
    }
}

uint32_t _VudCutAtCharacter(char *Text, char Character)
{
    if (Text == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    char *found = std::strchr(Text, Character);
    if (found == nullptr) {
        return 0;
    }
    *found = '\0';
    return found == Text ? VUD_TEXT_CUT_AT_START : 0;
}

namespace {
int DigitValue(char Character)
{
    if (Character >= '0' && Character <= '9') {
        return Character - '0';
    }
    char upper = QelToUpper(Character);
    return upper >= 'A' && upper <= 'F' ? upper - 'A' + 10 : 99;
}
}  // namespace

uint32_t _VudScanNumber(const char **Text, uint32_t Base, int64_t Minimum, int64_t Maximum, int64_t *Value)
{
    if (Text == nullptr || *Text == nullptr || Value == nullptr || (Base != 0 && Base != 10 && Base != 16)) {
        return VUD_SYNTAX_ERROR;
    }
    const char *walk = *Text;
    while (*walk != '\0' && std::strchr(" \t\n\v\f\r", *walk) != nullptr) {
        walk++;
    }
    bool negative = *walk == '-';
    if (*walk == '-' || *walk == '+') {
        walk++;
    }
    uint32_t base = Base;
    if ((base == 0 || base == 16) && walk[0] == '0' && (walk[1] == 'x' || walk[1] == 'X') &&
        DigitValue(walk[2]) < 16) {
        walk += 2;
        base = 16;
    } else if (base == 0) {
        base = walk[0] == '0' ? 8 : 10;
    }
    if (DigitValue(*walk) >= static_cast<int>(base)) {
        return VUD_SYNTAX_ERROR;
    }
    // Past 2^40 the value is out of every range a caller asks for; the
    // remaining digits are still consumed so that they are not read again.
    uint64_t magnitude = 0;
    bool tooLarge = false;
    for (; DigitValue(*walk) < static_cast<int>(base); walk++) {
        if (!tooLarge) {
            magnitude = magnitude * base + static_cast<uint64_t>(DigitValue(*walk));
            tooLarge = magnitude > (uint64_t{1} << 40);
        }
    }
    int64_t value = negative ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude);
    if (tooLarge || value < Minimum || value > Maximum) {
        return VUD_SYNTAX_ERROR;
    }
    *Value = value;
    *Text = walk;
    return 0;
}

uint32_t _VudScanDottedNumbers(const char **Text, uint32_t Base, const VUD_NUMBER_RANGE *Ranges, uint32_t Count,
                               int64_t *Values)
{
    if (Text == nullptr || *Text == nullptr || Ranges == nullptr || Values == nullptr) {
        return VUD_SYNTAX_ERROR;
    }
    const char *walk = *Text;
    for (uint32_t i = 0; i < Count; i++) {
        if (i > 0 && *walk++ != '.') {
            return VUD_SYNTAX_ERROR;
        }
        uint32_t status = _VudScanNumber(&walk, Base, Ranges[i].Minimum, Ranges[i].Maximum, &Values[i]);
        if (status != 0) {
            return status;
        }
    }
    *Text = walk;
    return 0;
}

uint32_t _VudParseVersion3(const char *Text, int32_t *Major, int32_t *Minor, int32_t *Build)
{
    if (Text == nullptr || Major == nullptr || Minor == nullptr || Build == nullptr ||
        std::strpbrk(Text, " \t\r\n\v\f") != nullptr) {
        return VUD_TEXT_BAD_VERSION;
    }
    const VUD_NUMBER_RANGE ranges[3] = {{0, INT32_MAX}, {0, INT32_MAX}, {0, INT32_MAX}};
    int64_t parts[3] = {};
    const char *walk = Text;
    if (_VudScanDottedNumbers(&walk, 10, ranges, 3, parts) != 0 || *walk != '\0') {
        return VUD_TEXT_BAD_VERSION;
    }
    *Major = static_cast<int32_t>(parts[0]);
    *Minor = static_cast<int32_t>(parts[1]);
    *Build = static_cast<int32_t>(parts[2]);
    return 0;
}

uint32_t _VudParseDottedDecimal(const char *Text, uint32_t *Parts, uint32_t Count)
{
    if (Count == 0) {
        return 0;
    }
    if (Text == nullptr || Parts == nullptr || Text[0] == '\0') {
        return VUD_TEXT_BAD_VERSION;
    }
    uint32_t values[64] = {};
    if (Count > 64) {
        return VUD_TEXT_BAD_VERSION;
    }
    uint32_t part = 0;
    uint32_t digits = 0;
    uint64_t value = 0;
    for (const char *walk = Text;; walk++) {
        if (*walk == '.' || *walk == '\0') {
            if (part >= Count) {
                return VUD_TEXT_BAD_VERSION;
            }
            values[part++] = static_cast<uint32_t>(value);
            value = 0;
            digits = 0;
            if (*walk == '\0') {
                break;
            }
        } else if (QelIsDigit(*walk) && digits < 10) {
            value = value * 10 + static_cast<uint64_t>(*walk - '0');
            digits++;
        } else {
            return VUD_TEXT_BAD_VERSION;
        }
    }
    if (part != Count) {
        return VUD_TEXT_BAD_VERSION;
    }
    std::memcpy(Parts, values, Count * sizeof(uint32_t));
    return 0;
}

uint32_t _VudParseNumberInRange(const char *Text, uint32_t Base, int64_t Minimum, int64_t Maximum, int64_t *Value)
{
    if (Text == nullptr || Value == nullptr) {
        return VUD_SYNTAX_ERROR;
    }
    if (Base == 16) {
        if (!QelIsHexString(Text)) {
            return VUD_SYNTAX_ERROR;
        }
    } else if (Base == 10) {
        const char *digits = Text[0] == '-' ? Text + 1 : Text;
        if (digits[0] == '\0') {
            return VUD_SYNTAX_ERROR;
        }
        for (; *digits != '\0'; digits++) {
            if (!QelIsDigit(*digits)) {
                return VUD_SYNTAX_ERROR;
            }
        }
    } else {
        return VUD_SYNTAX_ERROR;
    }
    int64_t value = _VudStringToInt64(Text, nullptr, static_cast<int>(Base));
    if (errno == ERANGE || value < Minimum || value > Maximum) {
        return VUD_SYNTAX_ERROR;
    }
    *Value = value;
    return 0;
}

uint32_t _VudConvertHexStringToUint32(const char *Text, uint32_t *Value)
{
    if (Text == nullptr) {
        return 0;
    }
    if (Value == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    const char *digits = QelHasHexPrefix(Text) ? Text + 2 : Text;
    if (std::strlen(digits) > 8) {
        return VUD_INVALID_PARAMETER;
    }
    uint32_t value = 0;
    for (; *digits != '\0'; digits++) {
        if (!QelIsHexDigit(*digits)) {
            return VUD_INVALID_PARAMETER;
        }
        char upper = QelToUpper(*digits);
        value = value * 16 + static_cast<uint32_t>(upper <= '9' ? upper - '0' : upper - 'A' + 10);
    }
    *Value = value;
    return 0;
}

uint32_t _VudParseHexWord(char *Text, uint16_t *Value)
{
    if (Text == nullptr || Value == nullptr || Text[0] == '\0') {
        return VUD_INVALID_PARAMETER;
    }
    (void)_VudToUpperText(Text);
    uint32_t value = 0;
    for (size_t i = 0; Text[i] != '\0'; i++) {
        if (!QelIsHexDigit(Text[i])) {
            VudDebugPrint("%d: char = %d\n", static_cast<int>(i), static_cast<int>(Text[i]));
            return VUD_INVALID_PARAMETER;
        }
        value = value * 16 + static_cast<uint32_t>(Text[i] <= '9' ? Text[i] - '0' : Text[i] - 'A' + 10);
    }
    *Value = static_cast<uint16_t>(value);
    return 0;
}

bool _VudIsFileNameValid(const char *Text)
{
    if (Text == nullptr || Text[0] == '\0') {
        return false;
    }
    for (const char *walk = Text; *walk != '\0'; walk++) {
        auto character = static_cast<unsigned char>(*walk);
        if (std::strchr("\"'<>&", character) != nullptr) {
            return false;
        }
        if (character < ' ' && character != '\t' && character != '\n' && character != '\r') {
            return false;
        }
    }
    return true;
}

size_t _VudConvertToUtf8(const char *Text, char *Output)
{
    if (Text == nullptr) {
        return 0;
    }
    size_t needed = 1;
    size_t written = 0;
    size_t inputs = 0;
    for (const char *walk = Text; *walk != '\0'; walk++, inputs++) {
        auto byte = static_cast<unsigned char>(*walk);
        const char *replacement = nullptr;
        if (byte == 0x99) {
            replacement = "\xE2\x84\xA2";
        } else if (byte == 0xA9) {
            replacement = "\xC2\xA9";
        } else if (byte == 0xAE) {
            replacement = "\xC2\xAE";
        }
        size_t length = replacement == nullptr ? 1 : std::strlen(replacement);
        needed += length;
        if (Output != nullptr) {
            std::memcpy(Output + written, replacement == nullptr ? walk : replacement, length);
            written += length;
        }
    }
    if (Output == nullptr) {
        return needed;
    }
    Output[written] = '\0';
    return inputs;
}

uint32_t _VudToUpperText(char *Text)
{
    if (Text == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    for (; *Text != '\0'; Text++) {
        *Text = QelToUpper(*Text);
    }
    return 0;
}
