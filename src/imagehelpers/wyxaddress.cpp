// IPv4, name, world-wide name and MAC address texts, and the share
// normaliser of the image helpers.
#include "wyxstatus.h"
#include "wyxsupport.h"

#define WYX_MAX_IP_TEXT 128u
#define WYX_WWN_TEXT_LENGTH 23u

char *WyxIpToText(char *Buffer, uint32_t Address)
{
    if (Buffer == nullptr) {
        return Buffer;
    }
    char *cursor = Buffer;
    for (int shift = 24; shift >= 0; shift -= 8) {
        WyxUToA((Address >> shift) & 0xFFu, cursor, 10);
        cursor += WyxStrLen(cursor);
        if (shift != 0) {
            *cursor++ = '.';
        }
    }
    *cursor = '\0';
    return Buffer;
}

uint32_t WyxTextToIp(const char *Text)
{
    if (Text == nullptr) {
        return 0;
    }
    if (*Text == '[') {
        Text++;
    }
    uint32_t address = (uint32_t)(WyxParseDecimal(Text, nullptr) & 0xFFu) << 24;
    for (int shift = 16; shift >= 0; shift -= 8) {
        Text = WyxStrChr(Text, '.');
        if (Text == nullptr) {
            return 0;
        }
        Text++;
        address |= (uint32_t)(WyxParseDecimal(Text, nullptr) & 0xFFu) << shift;
    }
    return address;
}

bool WyxIsIpText(const char *Text)
{
    if (Text == nullptr) {
        return false;
    }
    uint32_t length = WyxStrLen(Text);
    if (length == 0) {
        return true;
    }
    if (length > WYX_MAX_IP_TEXT) {
        return false;
    }
    uint32_t dots = 0;
    uint32_t numbers = 0;
    uint32_t digits = 0;   // digits of the number being read
    uint32_t value = 0;    // its value, read from the last digit on
    uint32_t weight = 1;
    for (uint32_t i = length; i-- > 0;) {
        char c = Text[i];
        if (c == '.') {
            if (digits == 0) {
                return false;
            }
            numbers++;
            dots++;
            digits = 0;
            value = 0;
            weight = 1;
        } else if (c >= '0' && c <= '9') {
            if (weight <= 100) {
                value += (uint32_t)(c - '0') * weight;
                weight *= 10;
            } else if (c != '0') {
                return false;   // a non-zero digit above the hundreds
            }
            if (value > 255) {
                return false;
            }
            digits++;
        } else {
            return false;
        }
    }
    if (digits == 0) {
        return false;
    }
    numbers++;
    return dots == 3 && numbers == 4;
}

bool WyxIsMaskText(const char *Text)
{
    if (!WyxIsIpText(Text)) {
        return false;
    }
    uint32_t value = WyxTextToIp(Text);
    if (value == 0) {
        return true;
    }
    for (uint32_t shift = 0; shift < 32; shift++) {
        if (value == (0xFFFFFFFFu << shift)) {
            return true;
        }
    }
    return false;
}

bool _WyxIsNameText(const char *Text)
{
    if (Text == nullptr) {
        return false;
    }
    for (; *Text != '\0'; Text++) {
        char c = *Text;
        bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        bool digit = c >= '0' && c <= '9';
        if (!letter && !digit && c != ':' && c != '-' && c != '.') {
            return false;
        }
    }
    return true;
}

bool WyxIsNameText(const char *Text) { return _WyxIsNameText(Text); }

// Reads two hexadecimal digits at Text into Byte.
static bool WyxReadHexPair(const char *Text, uint8_t *Byte)
{
    uint8_t high;
    uint8_t low;
    if (!WyxHexDigitValue(Text[0], &high) || !WyxHexDigitValue(Text[1], &low)) {
        return false;
    }
    *Byte = (uint8_t)(high << 4 | low);
    return true;
}

// Writes Count bytes as upper-case pairs, with Separator between them when
// it is not the zero byte.
static void WyxBytesToText(const uint8_t *Bytes, uint32_t Count, char *Buffer, char Separator)
{
    static const char digits[] = "0123456789ABCDEF";
    char *cursor = Buffer;
    for (uint32_t i = 0; i < Count; i++) {
        if (i != 0 && Separator != '\0') {
            *cursor++ = Separator;
        }
        *cursor++ = digits[Bytes[i] >> 4];
        *cursor++ = digits[Bytes[i] & 0x0F];
    }
    *cursor = '\0';
}

KEP_STATUS WyxParseWwn(const char *Text, uint8_t *Wwn)
{
    if (Text == nullptr || Wwn == nullptr || WyxStrLen(Text) != WYX_WWN_TEXT_LENGTH) {
        return WyxMakeStatus(WYX_CODE_BAD_PARAMETER);
    }
    uint8_t bytes[8];
    for (uint32_t i = 0; i < 8; i++) {
        const char *pair = Text + i * 3;
        if (!WyxReadHexPair(pair, &bytes[i]) || (i < 7 && pair[2] != ':')) {
            return WyxMakeStatus(WYX_CODE_BAD_PARAMETER);
        }
    }
    for (uint32_t i = 0; i < 8; i++) {
        Wwn[i] = bytes[i];
    }
    return KEP_SUCCESS;
}

KEP_STATUS WyxWwnToText(const uint8_t *Wwn, char *Buffer)
{
    if (Wwn == nullptr || Buffer == nullptr) {
        return WyxMakeStatus(WYX_CODE_BAD_PARAMETER);
    }
    WyxBytesToText(Wwn, 8, Buffer, ':');
    return KEP_SUCCESS;
}

static bool WyxIsHexSeparator(char Character)
{
    return Character == '"' || Character == ',' || Character == '-' || Character == '.' || Character == ':';
}

uint32_t WyxParseHexBytes(const char *Text, uint8_t *Bytes, uint32_t Maximum, char *StopCharacter)
{
    uint32_t count = 0;
    bool haveHigh = false;
    char stop = '\0';
    if (Text == nullptr || Bytes == nullptr) {
        if (StopCharacter != nullptr) {
            *StopCharacter = stop;
        }
        return 0;
    }
    for (;; Text++) {
        if (count >= Maximum) {
            stop = *Text;
            break;
        }
        char c = *Text;
        uint8_t digit;
        if (c == '\0') {
            break;
        }
        if (WyxIsHexSeparator(c)) {
            continue;
        }
        if (!WyxHexDigitValue(c, &digit)) {
            stop = c;
            break;
        }
        if (!haveHigh) {
            Bytes[count] = (uint8_t)(digit << 4);
            haveHigh = true;
        } else {
            Bytes[count] = (uint8_t)(Bytes[count] | digit);
            haveHigh = false;
            count++;
        }
    }
    if (StopCharacter != nullptr) {
        *StopCharacter = stop;
    }
    return count;
}

KEP_STATUS WyxParseMacText(const char **Cursor, uint8_t *Mac)
{
    if (Cursor == nullptr || *Cursor == nullptr || Mac == nullptr) {
        return WyxMakeStatus(WYX_CODE_BAD_PARAMETER);
    }
    const char *text = *Cursor;
    uint8_t bytes[6];
    uint32_t separators = 0;
    for (uint32_t i = 0; i < 6; i++) {
        if (!WyxReadHexPair(text, &bytes[i])) {
            return WyxMakeStatus(WYX_CODE_BAD_PARAMETER);
        }
        text += 2;
        if (i < 5 && (*text == ':' || *text == '-')) {
            separators++;
            text++;
        }
    }
    if (separators != 0 && separators != 5) {
        return WyxMakeStatus(WYX_CODE_BAD_PARAMETER);
    }
    for (uint32_t i = 0; i < 6; i++) {
        Mac[i] = bytes[i];
    }
    *Cursor = text;
    return KEP_SUCCESS;
}

KEP_STATUS WyxMacToText(const uint8_t *Mac, char *Buffer, uint32_t WithColons)
{
    if (Mac == nullptr || Buffer == nullptr) {
        return WyxMakeStatus(WYX_CODE_BAD_PARAMETER);
    }
    WyxBytesToText(Mac, 6, Buffer, (WithColons & 0xFFu) != 0 ? ':' : '\0');
    return KEP_SUCCESS;
}

KEP_STATUS WyxNormalizePercentages(uint32_t Count, const uint8_t *Shares, uint32_t *Work, const uint8_t *Floors,
                                   uint8_t *Output)
{
    if (Count == 0 || Count > 100 || Shares == nullptr || Work == nullptr || Floors == nullptr ||
        Output == nullptr) {
        return WyxMakeStatus(WYX_CODE_BAD_PARAMETER);
    }
    uint32_t sum = 0;
    for (uint32_t i = 0; i < Count; i++) {
        Work[i] = Shares[i] == 0 ? 1u : Shares[i];
        sum += Work[i];
    }
    if (sum != 100) {
        uint32_t total = 0;
        for (uint32_t i = 0; i < Count; i++) {
            Work[i] = (Work[i] * 100u < sum) ? 1u : (Work[i] * 100u) / sum;
            total += Work[i];
        }
        // Place the difference one unit at a time, cyclically from position 0;
        // values of 1 are never lowered. The total never falls below Count,
        // so a positive value above 1 always remains while too much is placed.
        uint32_t position = 0;
        while (total != 100) {
            if (total < 100) {
                Work[position]++;
                total++;
            } else if (Work[position] > 1) {
                Work[position]--;
                total--;
            }
            position = (position + 1) % Count;
        }
    }
    for (uint32_t i = 0; i < Count; i++) {
        Output[i] = (uint8_t)(Floors[i] > Work[i] ? Floors[i] : Work[i]);
    }
    return KEP_SUCCESS;
}
