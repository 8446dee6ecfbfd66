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
