// The program-wide allocator and the bounded string, memory and formatting
// helpers. None of them writes more than the sizes its caller states.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "kepos_memory.h"
#include "kepos_string.h"

void *KepAllocateMemory(uint32_t Size, const char *, int)
{
    // A zero-sized request still gets a distinct block the caller can free.
    return std::calloc(1, Size == 0 ? 1 : Size);
}

void KepFreeMemory(void *Block, const char *, int) { std::free(Block); }

char *KepStringCopySafe(char *Destination, size_t DestinationSize, const char *Source, size_t Count)
{
    if (Destination == nullptr || Source == nullptr || DestinationSize == 0 || Count == 0) {
        return nullptr;
    }
    // strncpy semantics: no terminator when the source fills n; callers zero
    // their buffers.
    size_t n = Count < DestinationSize ? Count : DestinationSize - 1;
    return std::strncpy(Destination, Source, n);
}

int KepPrintStringFormattedSafe(char *Buffer, size_t Size, const char *Format, ...)
{
    if (Buffer == nullptr || Size == 0 || Format == nullptr) {
        return -1;
    }
    va_list args;
    va_start(args, Format);
    int length = std::vsnprintf(Buffer, Size, Format, args);
    va_end(args);
    return length;
}

int KepScanFormattedString(const char *Text, const char *Format, ...)
{
    if (Text == nullptr || Format == nullptr) {
        return -1;
    }
    va_list args;
    va_start(args, Format);
    int result = std::vsscanf(Text, Format, args);
    va_end(args);
    return result;
}

void *KepMemoryCopy(void *Destination, const void *Source, size_t Count)
{
    return std::memcpy(Destination, Source, Count);
}

void *KepMemoryCopySafe(void *Destination, size_t DestinationSize, const void *Source, size_t SourceSize)
{
    if (Destination == nullptr || Source == nullptr) {
        return nullptr;
    }
    return std::memcpy(Destination, Source, DestinationSize < SourceSize ? DestinationSize : SourceSize);
}

char *KepStringConcatenateSafe(char *Destination, size_t Size, const char *Source, size_t Count)
{
    if (Destination == nullptr || Source == nullptr || Size == 0 || Count == 0) {
        return nullptr;
    }
    size_t used = strnlen(Destination, Size);
    if (used >= Size) {
        // No terminator inside the buffer: keep what fits and terminate it.
        Destination[Size - 1] = '\0';
        return Destination;
    }
    size_t room = Size - 1 - used;
    size_t length = strnlen(Source, Count);
    size_t take = length < room ? length : room;
    std::memcpy(Destination + used, Source, take);
    Destination[used + take] = '\0';
    return Destination;
}

char *KepStringTokenize(char *Text, const char *Delimiters) { return std::strtok(Text, Delimiters); }

bool _KepStringEndsWith(const char *Text, const char *Ending)
{
    if (Text == nullptr || Ending == nullptr) {
        return false;
    }
    size_t textLength = std::strlen(Text);
    size_t endingLength = std::strlen(Ending);
    if (textLength == 0 || endingLength == 0 || endingLength > textLength) {
        return false;
    }
    return std::strcmp(Text + textLength - endingLength, Ending) == 0;
}
