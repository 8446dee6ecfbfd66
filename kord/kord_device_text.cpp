// Small text routines of the port tool.
#include <cstring>

#include "kord_device.h"

bool KordIsNumber(const char *Text)
{
    if (Text == nullptr || Text[0] == '\0') {
        return true;
    }
    size_t length = std::strlen(Text);
    bool point = false;
    for (size_t i = 0; i < length; i++) {
        char character = Text[i];
        if (character >= '0' && character <= '9') {
            continue;
        }
        if (character == '-' && i == 0 && length > 1) {
            continue;
        }
        if (character == '.' && i > 0 && !point) {
            point = true;
            continue;
        }
        return false;
    }
    return true;
}

bool _KordDecimalRunsFit(const char *Text, uint32_t RunCount, uint64_t Maximum)
{
    if (Text == nullptr) {
        return true;
    }
    uint32_t runs = 0;
    for (const char *walk = Text; *walk != '\0' && runs < RunCount;) {
        if (*walk < '0' || *walk > '9') {
            walk++;
            continue;
        }
        uint64_t value = 0;
        for (; *walk >= '0' && *walk <= '9'; walk++) {
            const uint64_t digit = static_cast<uint64_t>(*walk - '0');
            if (digit > Maximum || value > (Maximum - digit) / 10u) {
                return false;
            }
            value = value * 10u + digit;
        }
        runs++;
    }
    return true;
}

void KordTrimTrailingSpaces(char *Text)
{
    if (Text == nullptr) {
        return;
    }
    size_t length = std::strlen(Text);
    while (length > 0 && std::strchr("\t\n\v\f\r ", Text[length - 1]) != nullptr) {
        Text[--length] = '\0';
    }
}
