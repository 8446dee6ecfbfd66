// The hexadecimal word text of an EEPROM image: 4-digit words separated by
// blanks or line ends, comments from ';' to the end of the line.
#include <cstring>

#include "qelhelper_i.h"
#include "qeltext_i.h"

namespace {

constexpr char kComment = ';';

bool IsSeparator(char Character) { return Character == ' ' || Character == '\r' || Character == '\n'; }

}  // namespace

uint32_t QelCheckHexWordText(const char *Text, uint32_t Length)
{
    if (Text == nullptr || Length == 0) {
        return 0;
    }
    bool comment = false;
    for (uint32_t i = 0; i < Length; i++) {
        char c = Text[i];
        if (comment) {
            if (c == '\n') {
                comment = false;
            } else if (c != '\r' && !QelIsPrintable(c)) {
                return 1;
            }
        } else if (c == kComment) {
            comment = true;
        } else if (!QelIsHexDigit(c) && !IsSeparator(c)) {
            return 1;
        }
    }
    return comment ? 1 : 0;
}

void QelParseHexWordText(char *Buffer, uint32_t *Length)
{
    if (Buffer == nullptr || Length == nullptr || *Length == 0 || QelCheckHexWordText(Buffer, *Length) != 0) {
        return;
    }
    uint32_t length = *Length;
    // A single character has no room for the two bytes of the word it
    // starts: such a text is left as it is, like an invalid one.
    if (length < sizeof(uint16_t)) {
        return;
    }
    uint32_t words = 0;
    uint32_t i = 0;
    while (i < length) {
        if (Buffer[i] == kComment) {
            while (i < length && Buffer[i] != '\n') {
                i++;
            }
            i++;
        } else if (QelIsHexDigit(Buffer[i])) {
            uint32_t digits = length - i < QEL_HEX_WORD_DIGITS ? length - i : QEL_HEX_WORD_DIGITS;
            uint16_t word = static_cast<uint16_t>(QelHexStringToValueN(Buffer + i, digits));
            i += digits;
            // Every word read takes at least the room of the one written.
            std::memcpy(Buffer + 2u * words, &word, sizeof word);
            words++;
        } else {
            i++;
        }
    }
    *Length = 2u * words;
}
