// 64-bit number formatting: hexadecimal, decimal with thousands separators.
#include <cstring>
#include <string>

#include "qeltext_i.h"

namespace {

constexpr uint32_t kGroupDigits = 3;
constexpr char kSeparator = ',';
constexpr uint64_t kDecimalBase = 10;

}  // namespace

char *QelFormatHex64(char *Buffer, uint64_t Value)
{
    static const char kDigits[] = "0123456789ABCDEF";
    if (Buffer == nullptr) {
        return Buffer;
    }
    for (uint32_t i = 0; i < QEL_HEX64_DIGITS; i++) {
        Buffer[QEL_HEX64_DIGITS - 1 - i] = kDigits[(Value >> (4 * i)) & 0xFu];
    }
    Buffer[QEL_HEX64_DIGITS] = '\0';
    return Buffer;
}

char *QelReverseText(char *Text, uint32_t Size)
{
    if (Text == nullptr) {
        return Text;
    }
    size_t length = strnlen(Text, Size);
    std::string copy(Text, length);
    for (size_t i = 0; i < length; i++) {
        Text[i] = copy[length - 1 - i];
    }
    return Text;
}

char *QelInsertThousandsSeparators(char *Out, const char *Digits)
{
    if (Out == nullptr || Digits == nullptr) {
        return Out;
    }
    size_t length = std::strlen(Digits);
    std::string grouped;
    for (size_t i = 0; i < length; i++) {
        if (length > kGroupDigits && i > 0 && (length - i) % kGroupDigits == 0) {
            grouped.push_back(kSeparator);
        }
        grouped.push_back(Digits[i]);
    }
    std::memcpy(Out, grouped.c_str(), grouped.size() + 1);
    return Out;
}

char *QelFormatDecimal64(char *Buffer, uint64_t Value, bool Separators)
{
    if (Buffer == nullptr) {
        return Buffer;
    }
    char digits[QEL_NUMBER_TEXT_SIZE];
    uint32_t count = 0;
    do {
        digits[count++] = static_cast<char>('0' + Value % kDecimalBase);
        Value /= kDecimalBase;
    } while (Value != 0 && count < QEL_DECIMAL64_MAX_DIGITS);
    digits[count] = '\0';
    QelReverseText(digits, count);
    if (Separators) {
        return QelInsertThousandsSeparators(Buffer, digits);
    }
    std::memcpy(Buffer, digits, count + 1);
    return Buffer;
}

char *QelFormatValue64(char *Buffer, uint64_t Value, bool Decimal, bool Separators)
{
    return Decimal ? QelFormatDecimal64(Buffer, Value, Separators) : QelFormatHex64(Buffer, Value);
}

char *QelFormatHexValue64(char *Buffer, uint64_t Value) { return QelFormatHex64(Buffer, Value); }

char *QelFormatDecimalGrouped(char *Buffer, uint64_t Value) { return QelFormatDecimal64(Buffer, Value, true); }

uint64_t QelDecimalTextToValue(const char *Text)
{
    if (Text == nullptr) {
        return 0;
    }
    // Unchecked: every character counts as a digit, wrapping modulo 2^64.
    uint64_t value = 0;
    for (const char *p = Text; *p != '\0'; p++) {
        value = value * kDecimalBase + static_cast<uint64_t>(static_cast<int64_t>(*p - '0'));
    }
    return value;
}
