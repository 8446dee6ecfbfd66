// Status texts for the library's users: the registry's text of a status,
// and a copy of it into a caller's buffer.
#include <cstring>

#include "broxtests.h"
#include "kepos_string.h"

const char *BroxGetStatusText(KEP_STATUS Status, uint32_t *Length)
{
    const char *text = KepGetStatusCodeText(Status);
    if (text != nullptr && Length != nullptr) {
        *Length = static_cast<uint32_t>(std::strlen(text));
    }
    return text;
}

KEP_STATUS BroxCopyStatusText(KEP_STATUS Status, char *Buffer, uint32_t *Length)
{
    if (Length == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    const char *text = KepGetStatusCodeText(Status);
    if (text == nullptr) {
        return BROX_STATUS_STRING_NOT_FOUND;
    }
    const uint32_t given = *Length;
    if (Buffer != nullptr && given != 0) {
        Buffer[0] = '\0';
        (void)KepStringCopySafe(Buffer, given, text, given);
        Buffer[given - 1] = '\0';
    }
    const uint32_t needed = static_cast<uint32_t>(std::strlen(text)) + 1;
    *Length = needed;
    return given < needed ? KEP_STATUS_NOT_ENOUGH_SPACE : KEP_SUCCESS;
}
