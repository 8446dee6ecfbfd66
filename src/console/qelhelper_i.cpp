// Character and text tests, hexadecimal conversion and case helpers.
#include "qelhelper_i.h"

#include <cstring>

#include "qelcmdline_i.h"

bool QelIsDigit(char Character) { return Character >= '0' && Character <= '9'; }

bool QelIsHexDigit(char Character)
{
    return QelIsDigit(Character) || (Character >= 'a' && Character <= 'f') || (Character >= 'A' && Character <= 'F');
}

bool QelIsPrintable(char Character)
{
    unsigned char c = static_cast<unsigned char>(Character);
    return c >= 0x20 && c <= 0x7E;
}

bool QelIsDecimalString(const char *Text)
{
    if (Text == nullptr || *Text == '\0') {
        return false;
    }
    for (; *Text != '\0'; Text++) {
        if (!QelIsDigit(*Text)) {
            return false;
        }
    }
    return true;
}

bool QelIsSignedDecimalString(const char *Text)
{
    if (Text == nullptr) {
        return false;
    }
    if (Text[0] == '-' && Text[1] != '\0') {
        Text++;
    }
    return QelIsDecimalString(Text);
}

bool QelHasHexPrefix(const char *Text) { return Text[0] == '0' && (Text[1] == 'x' || Text[1] == 'X'); }

static bool AllHexDigits(const char *Text)
{
    for (; *Text != '\0'; Text++) {
        if (!QelIsHexDigit(*Text)) {
            return false;
        }
    }
    return true;
}

bool QelIsHexString(const char *Text)
{
    if (Text == nullptr || *Text == '\0') {
        return false;
    }
    return AllHexDigits(QelHasHexPrefix(Text) ? Text + 2 : Text);
}

bool QelIsPrefixedHexString(const char *Text)
{
    if (Text == nullptr || !QelHasHexPrefix(Text)) {
        return false;
    }
    return AllHexDigits(Text + 2);
}

bool QelIsPrintableString(const char *Text)
{
    if (Text == nullptr) {
        return false;
    }
    for (; *Text != '\0'; Text++) {
        if (!QelIsPrintable(*Text)) {
            return false;
        }
    }
    return true;
}

bool QelIsCommandOptionToken(const char *Text, const QEL_COMMAND_OPTION *Table)
{
    if (Text == nullptr || std::strlen(Text) < 2) {
        return false;
    }
    if ((Text[0] != '-' && Text[0] != '/') || Text[1] == '-' || Text[1] == '/') {
        return false;
    }
    if (Table == nullptr) {
        return true;
    }
    for (const QEL_COMMAND_OPTION *option = Table; option->Type != QEL_OPTION_END; option++) {
        if (option->Name != nullptr && QelCompareNoCase(Text + 1, option->Name) == 0) {
            return true;
        }
    }
    return false;
}

bool QelIsValueString(const char *Text, const QEL_COMMAND_OPTION *Table)
{
    return Text != nullptr && *Text != '\0' && QelIsPrintableString(Text) && !QelIsCommandOptionToken(Text, Table);
}

static uint32_t HexDigitValue(char Character)
{
    if (QelIsDigit(Character)) {
        return static_cast<uint32_t>(Character - '0');
    }
    return static_cast<uint32_t>(QelToLower(Character) - 'a') + 10u;
}

uint64_t QelHexStringToValueN(const char *Text, uint32_t Length)
{
    if (Text == nullptr) {
        return 0;
    }
    // A character that is no hexadecimal digit repeats the digit before it,
    // so the "x" of a "0x" prefix adds the prefix's 0.
    uint64_t value = 0;
    uint32_t digit = 0;
    for (uint32_t i = 0; i < Length && i < 16 && Text[i] != '\0'; i++) {
        if (QelIsHexDigit(Text[i])) {
            digit = HexDigitValue(Text[i]);
        }
        value = value * 16u + digit;
    }
    return value;
}

uint64_t QelHexStringToValue(const char *Text)
{
    if (Text == nullptr) {
        return 0;
    }
    return QelHexStringToValueN(Text, static_cast<uint32_t>(std::strlen(Text)));
}

char QelToUpper(char Character) { return (Character >= 'a' && Character <= 'z') ? static_cast<char>(Character - 32) : Character; }

char QelToLower(char Character) { return (Character >= 'A' && Character <= 'Z') ? static_cast<char>(Character + 32) : Character; }

void QelStringToUpper(char *Text)
{
    for (; Text != nullptr && *Text != '\0'; Text++) {
        *Text = QelToUpper(*Text);
    }
}

void QelStringToLower(char *Text)
{
    for (; Text != nullptr && *Text != '\0'; Text++) {
        *Text = QelToLower(*Text);
    }
}

void QelReplaceChar(char *Text, char From, char To)
{
    for (; Text != nullptr && *Text != '\0'; Text++) {
        if (*Text == From) {
            *Text = To;
        }
    }
}

void QelToForwardSlashes(char *Text) { QelReplaceChar(Text, '\\', '/'); }

int64_t QelCompareNoCase(const char *A, const char *B)
{
    if (A == nullptr || B == nullptr) {
        return 0;
    }
    // The shorter text's terminating zero takes part in the comparison.
    size_t lengthA = std::strlen(A);
    size_t lengthB = std::strlen(B);
    size_t n = lengthA > lengthB ? lengthA : lengthB;
    for (size_t i = 0; i < n; i++) {
        signed char a = static_cast<signed char>(i < lengthA ? QelToLower(A[i]) : '\0');
        signed char b = static_cast<signed char>(i < lengthB ? QelToLower(B[i]) : '\0');
        if (a != b) {
            return static_cast<int64_t>(a) - static_cast<int64_t>(b);
        }
    }
    return 0;
}
