// Binary text helpers of the bit editor, and the check of a typed
// hexadecimal text.
#include <cstring>

#include "qelhelper_i.h"
#include "qelpopups_i.h"

namespace {

// Longer values are cut to their low 32 bits.
constexpr uint32_t kMostBits = 32;
// Shared by all calls: each formatted text is overwritten by the next, so callers copy what they
// want to keep.
char g_Binary[QEL_BINARY_TEXT_SIZE] = {};

}  // namespace

// Writes the highest bit first: 0x5A with 2 digits and Group gives "0101 1010". Zero digits give
// an empty text.
const char *QelFormatBinary(uint64_t Value, uint32_t Digits, bool Group)
{
    uint32_t bits = Digits * QEL_BINARY_GROUP_DIGITS;
    if (bits > kMostBits) {
        bits = kMostBits;
    }
    uint32_t out = 0;
    for (uint32_t i = 0; i < bits; i++) {
        uint32_t bit = bits - 1 - i;
        g_Binary[out++] = ((Value >> bit) & 1u) != 0 ? '1' : '0';
        if (Group && bit != 0 && bit % QEL_BINARY_GROUP_DIGITS == 0) {
            g_Binary[out++] = ' ';
        }
    }
    g_Binary[out] = '\0';
    return g_Binary;
}

const char *QelHexTextToBinaryText(const char *Text, bool Group)
{
    if (Text == nullptr) {
        return nullptr;
    }
    // The text length sets the number of digits, so leading zeros survive: "0F" gives "00001111".
    return QelFormatBinary(QelHexStringToValue(Text), static_cast<uint32_t>(std::strlen(Text)), Group);
}

uint64_t QelBinaryTextToValue(const char *Text)
{
    if (Text == nullptr) {
        return 0;
    }
    size_t length = std::strlen(Text);
    uint64_t value = 0;
    for (size_t i = 0; i < length; i++) {
        // The rightmost character is bit 0, so "0101" gives 5. A blank takes up a place too, so
        // the text must be ungrouped.
        size_t position = length - 1 - i;
        if (Text[i] == '1' && position < 64) {
            value |= uint64_t{1} << position;
        }
    }
    return value;
}

bool _QelNormalizeHexText(char *Text)
{
    bool valid = true;
    // Goes on after a bad character, so the rest is still put in upper case. An empty text is
    // valid.
    for (char *c = Text; *c != '\0'; c++) {
        if (*c >= 'a' && *c <= 'f') {
            *c = QelToUpper(*c);
        }
        bool digit = (*c >= '0' && *c <= '9') || (*c >= 'A' && *c <= 'F');
        if (!digit) {
            valid = false;
        }
    }
    return valid;
}
