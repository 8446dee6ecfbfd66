// String and number routines of the image helpers.
#include "wyxsupport.h"

static const char WyxDigits[] = "0123456789ABCDEF";

uint32_t WyxStrLen(const char *Text)
{
    uint32_t length = 0;
    if (Text != nullptr) {
        while (Text[length] != '\0') {
            length++;
        }
    }
    return length;
}

char *WyxStrCpy(char *Destination, const char *Source)
{
    if (Destination == nullptr || Source == nullptr) {
        return Destination;
    }
    uint32_t i = 0;
    do {
        Destination[i] = Source[i];
    } while (Source[i++] != '\0');
    return Destination;
}

char *WyxStrCat(char *Destination, const char *Source)
{
    if (Destination != nullptr && Source != nullptr) {
        WyxStrCpy(Destination + WyxStrLen(Destination), Source);
    }
    return Destination;
}

const char *WyxStrChr(const char *Text, char Character)
{
    if (Text == nullptr) {
        return nullptr;
    }
    for (;; Text++) {
        if (*Text == Character) {
            return Text;
        }
        if (*Text == '\0') {
            return nullptr;
        }
    }
}

const char *WyxStrStr(const char *Text, const char *Pattern)
{
    if (Text == nullptr || Pattern == nullptr) {
        return nullptr;
    }
    for (; ; Text++) {
        uint32_t i = 0;
        while (Pattern[i] != '\0' && Text[i] == Pattern[i]) {
            i++;
        }
        if (Pattern[i] == '\0') {
            return Text;
        }
        if (*Text == '\0') {
            return nullptr;
        }
    }
}

char *WyxStrNCpy(char *Destination, const char *Source, uint32_t Count)
{
    if (Destination == nullptr || Count == 0) {
        return Destination;
    }
    uint32_t i = 0;
    if (Source != nullptr) {
        for (; i < Count && Source[i] != '\0'; i++) {
            Destination[i] = Source[i];
        }
    }
    for (; i < Count; i++) {
        Destination[i] = '\0';
    }
    return Destination;
}

char *WyxStrNCat(char *Destination, const char *Source, uint32_t Count)
{
    if (Destination == nullptr || Count == 0) {
        return Destination;
    }
    uint32_t length = WyxStrLen(Destination);
    WyxStrNCpy(Destination + length, Source, Count);
    Destination[length + Count] = '\0';
    return Destination;
}

void WyxToLower(char *Destination, const char *Source, uint32_t Count)
{
    if (Destination == nullptr || Source == nullptr) {
        return;
    }
    for (uint32_t i = 0; i < Count; i++) {
        char c = Source[i];
        Destination[i] = (c >= 'A' && c <= 'Z') ? (char)(c - 'A' + 'a') : c;
    }
}

// Writes the digits of Value in Base, at least MinimumDigits of them.
static char *WyxFormatUnsigned(uint32_t Value, char *Buffer, uint32_t Base, uint32_t MinimumDigits)
{
    if (Buffer == nullptr) {
        return Buffer;
    }
    Base &= 0xFFFFu;
    if (Base < 2 || Base > 16) {
        Buffer[0] = '\0';
        return Buffer;
    }
    char reversed[33];
    uint32_t count = 0;
    do {
        reversed[count++] = WyxDigits[Value % Base];
        Value /= Base;
    } while (Value != 0);
    while (count < MinimumDigits) {
        reversed[count++] = '0';
    }
    for (uint32_t i = 0; i < count; i++) {
        Buffer[i] = reversed[count - 1 - i];
    }
    Buffer[count] = '\0';
    return Buffer;
}

char *WyxUToA(uint32_t Value, char *Buffer, uint32_t Base) { return WyxFormatUnsigned(Value, Buffer, Base, 1); }

char *WyxByteToText(uint32_t Value, char *Buffer, uint32_t Base)
{
    return WyxFormatUnsigned(Value, Buffer, Base, 2);
}

uint16_t WyxParseDecimal(const char *Text, uint32_t *DigitCount)
{
    uint16_t value = 0;
    uint32_t count = 0;
    if (Text != nullptr) {
        while (Text[count] >= '0' && Text[count] <= '9') {
            value = (uint16_t)(value * 10u + (uint16_t)(Text[count] - '0'));
            count++;
        }
    }
    if (DigitCount != nullptr) {
        *DigitCount = count;
    }
    return value;
}

bool WyxHexDigitValue(char Character, uint8_t *Value)
{
    uint8_t v;
    if (Character >= '0' && Character <= '9') {
        v = (uint8_t)(Character - '0');
    } else if (Character >= 'A' && Character <= 'F') {
        v = (uint8_t)(Character - 'A' + 10);
    } else if (Character >= 'a' && Character <= 'f') {
        v = (uint8_t)(Character - 'a' + 10);
    } else {
        return false;
    }
    if (Value != nullptr) {
        *Value = v;
    }
    return true;
}

void WyxCopyMac(const uint8_t *Source, uint8_t *Destination)
{
    if (Source == nullptr || Destination == nullptr) {
        return;
    }
    for (int i = 0; i < 6; i++) {
        Destination[i] = Source[i];
    }
}
