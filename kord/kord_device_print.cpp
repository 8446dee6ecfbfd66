// The column-wrapping printer: a printf-like format whose conversions may be
// columns that wrap their text over several output lines. The whole format
// is printed once per output line, until no column has text left.
#include <cstring>

#include "kepos_string.h"
#include "kord_device.h"

namespace {

bool IsConversionCharacter(char Character)
{
    return Character != '\0' && std::strchr("diouxXcs", Character) != nullptr;
}

void AppendFormat(KORD_PRINT_SPEC *Spec, char Character)
{
    size_t length = std::strlen(Spec->Format);
    if (length < KORD_FORMAT_TEXT_SIZE) {
        Spec->Format[length] = Character;
        Spec->Format[length + 1] = '\0';
    }
}

// "@...@": the break characters; returns the characters read after the
// opening "@", the closing one included.
uint32_t KordParseBreakCharacters(const char *Text, KORD_PRINT_SPEC *Spec)
{
    uint32_t read = 0;
    uint32_t count = 0;
    while (Text[read] != '\0' && Text[read] != '@') {
        if (count + 1 < KORD_BREAK_CHARACTERS_SIZE) {
            Spec->BreakCharacters[count++] = Text[read];
        }
        read++;
    }
    Spec->BreakCharacters[count] = '\0';
    return Text[read] == '@' ? read + 1 : read;
}

// The column part after "#": width digits and break characters, up to the
// conversion character (not read).
uint32_t KordParseColumnSpec(const char *Text, KORD_PRINT_SPEC *Spec)
{
    uint32_t read = 0;
    while (Text[read] != '\0' && !IsConversionCharacter(Text[read])) {
        char character = Text[read++];
        if (character == '@') {
            read += KordParseBreakCharacters(Text + read, Spec);
        } else if (character >= '0' && character <= '9') {
            Spec->Width = Spec->Width * 10u + static_cast<uint32_t>(character - '0');
        }
    }
    return read;
}

// Length letters of a printf conversion: 0 none or h/hh, 1 l, 2 ll/j/z.
int LengthOf(const char *Format)
{
    if (std::strstr(Format, "ll") != nullptr || std::strchr(Format, 'j') != nullptr ||
        std::strchr(Format, 'z') != nullptr) {
        return 2;
    }
    return std::strchr(Format, 'l') != nullptr ? 1 : 0;
}

// Formats the next argument of the conversion into Buffer.
void FormatArgument(const KORD_PRINT_SPEC *Spec, va_list *Arguments, char *Buffer, uint32_t Size)
{
    Buffer[0] = '\0';
    switch (Spec->Conversion) {
    case 's':
        KepPrintStringFormattedSafe(Buffer, Size, Spec->Format, va_arg(*Arguments, const char *));
        break;
    case 'c':
        KepPrintStringFormattedSafe(Buffer, Size, Spec->Format, va_arg(*Arguments, int));
        break;
    case 'd':
    case 'i':
        switch (LengthOf(Spec->Format)) {
        case 2:
            KepPrintStringFormattedSafe(Buffer, Size, Spec->Format, va_arg(*Arguments, long long));
            break;
        case 1:
            KepPrintStringFormattedSafe(Buffer, Size, Spec->Format, va_arg(*Arguments, long));
            break;
        default:
            KepPrintStringFormattedSafe(Buffer, Size, Spec->Format, va_arg(*Arguments, int));
            break;
        }
        break;
    default:
        switch (LengthOf(Spec->Format)) {
        case 2:
            KepPrintStringFormattedSafe(Buffer, Size, Spec->Format, va_arg(*Arguments, unsigned long long));
            break;
        case 1:
            KepPrintStringFormattedSafe(Buffer, Size, Spec->Format, va_arg(*Arguments, unsigned long));
            break;
        default:
            KepPrintStringFormattedSafe(Buffer, Size, Spec->Format, va_arg(*Arguments, unsigned int));
            break;
        }
        break;
    }
}

// Prints line Line of the format; true when a column continues past it.
bool PrintLine(FILE *Stream, const char *Format, va_list Arguments, uint32_t Line)
{
    bool continues = false;
    char text[KORD_CONVERSION_BUFFER_SIZE];
    char segment[KORD_CONVERSION_BUFFER_SIZE + 1];
    va_list arguments;
    va_copy(arguments, Arguments);
    for (const char *walk = Format; *walk != '\0';) {
        if (*walk != '%') {
            if (*walk == '\n') {
                std::fputc('\n', Stream);
            } else {
                std::fputc(Line == 0 ? *walk : ' ', Stream);
            }
            walk++;
            continue;
        }
        KORD_PRINT_SPEC spec;
        walk += 1 + KordParseConversionSpec(walk + 1, &spec);
        if (spec.Conversion == '\0') {
            if (spec.Output != 0 && Line == 0) {
                std::fputs(spec.Format, Stream);
            }
            continue;
        }
        FormatArgument(&spec, &arguments, text, sizeof(text));
        if (spec.Conversion == 'c') {
            if (Line == 0 && spec.Output != 0) {
                std::fputs(text, Stream);
            }
            continue;
        }
        bool more = false;
        KordGetWrappedSegment(text, sizeof(text), &spec, Line, segment, sizeof(segment), &more);
        continues = continues || more;
        if (spec.Output != 0) {
            std::fputs(segment, Stream);
        }
    }
    va_end(arguments);
    return continues;
}

}  // namespace

uint32_t KordParseConversionSpec(const char *Format, KORD_PRINT_SPEC *Spec)
{
    std::memset(Spec, 0, sizeof(*Spec));
    Spec->Output = 1;
    Spec->Format[0] = '%';
    uint32_t read = 0;
    while (Format[read] != '\0') {
        char character = Format[read++];
        if (IsConversionCharacter(character)) {
            AppendFormat(Spec, character);
            Spec->Conversion = character;
            return read;
        }
        if (character == '!') {
            Spec->Output = 0;
        } else if (character == '#') {
            read += KordParseColumnSpec(Format + read, Spec);
        } else {
            AppendFormat(Spec, character);
        }
    }
    return read;
}

uint32_t KordFindWrapPosition(const char *Text, uint32_t TextSize, const KORD_PRINT_SPEC *Spec, uint32_t Line)
{
    uint32_t width = Spec->Width;
    size_t length = strnlen(Text, TextSize);
    uint32_t position = 0;
    for (uint32_t step = 0; step < Line && width > 0; step++) {
        uint32_t start = position;
        uint32_t cut = start + width;
        if (cut >= TextSize) {
            return TextSize - 1;
        }
        if (length <= cut) {
            position = cut;
            continue;
        }
        position = cut - 1;
        for (const char *breaks = Spec->BreakCharacters; *breaks != '\0'; breaks++) {
            char mark = *breaks;
            if (Text[cut - 1] == mark) {
                position = cut;
                while (position < length && Text[position] == mark) {
                    position++;
                }
                break;
            }
            bool found = false;
            for (uint32_t j = cut - 1; j-- > start;) {
                if (Text[j] == mark) {
                    position = j + 1;
                    found = true;
                    break;
                }
            }
            if (found) {
                break;
            }
        }
        if (position <= start) {
            position = cut;  // a column one character wide still moves on
        }
    }
    return position;
}

void KordGetWrappedSegment(const char *Text, uint32_t TextSize, const KORD_PRINT_SPEC *Spec, uint32_t Line,
                           char *Segment, uint32_t SegmentSize, bool *Continues)
{
    size_t length = strnlen(Text, TextSize);
    *Continues = false;
    Segment[0] = '\0';
    if (SegmentSize == 0) {
        return;
    }
    size_t limit = SegmentSize - 1;
    if (Spec->Width == 0) {
        size_t count = length < limit ? length : limit;
        if (Line == 0) {
            std::memcpy(Segment, Text, count);
        } else {
            std::memset(Segment, ' ', count);
        }
        Segment[count] = '\0';
        return;
    }
    uint32_t start = KordFindWrapPosition(Text, TextSize, Spec, Line);
    uint32_t end = KordFindWrapPosition(Text, TextSize, Spec, Line + 1);
    size_t from = start < length ? start : length;
    size_t to = end < length ? end : length;
    size_t count = to > from ? to - from : 0;
    if (count > Spec->Width) {
        count = Spec->Width;
    }
    size_t padded = Spec->Width < limit ? Spec->Width : limit;
    if (count > padded) {
        count = padded;
    }
    std::memcpy(Segment, Text + from, count);
    std::memset(Segment + count, ' ', padded - count);
    Segment[padded] = '\0';
    *Continues = length - from > Spec->Width;
}

void KordPrintColumns(FILE *Stream, const char *Format, va_list Arguments)
{
    if (Stream == nullptr || Format == nullptr) {
        return;
    }
    for (uint32_t line = 0; PrintLine(Stream, Format, Arguments, line); line++) {
    }
}

void KordFprintf(FILE *Stream, const char *Format, ...)
{
    va_list arguments;
    va_start(arguments, Format);
    KordPrintColumns(Stream, Format, arguments);
    va_end(arguments);
}

void KordPrintf(const char *Format, ...)
{
    va_list arguments;
    va_start(arguments, Format);
    KordPrintColumns(stdout, Format, arguments);
    va_end(arguments);
}
