// OS services of the access layer (first cut: the services other layers link
// against; the full set replaces this file).
#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include "kep_platform.h"
#include "kepos.h"

void *KepAllocateMemory(uint32_t Size, const char *, int) { return std::calloc(1, Size == 0 ? 1 : Size); }

void KepFreeMemory(void *Block, const char *, int) { std::free(Block); }

uint64_t KepGetTimeStamp(void)
{
    uint64_t now = 0;
    return KepPlatGetClock(KEP_PLAT_CLOCK_MONOTONIC, &now) == 0 ? now : 0;
}

void KepDelayMicroseconds(uint32_t Microseconds)
{
    KepPlatWaitUntil(KepGetTimeStamp() + static_cast<uint32_t>(Microseconds * 1000u));
}

void KepDelayMilliseconds(uint32_t Milliseconds)
{
    for (uint32_t i = 0; i < Milliseconds; i++) {
        KepDelayMicroseconds(1000);
    }
}

KEP_STATUS KepDebugPrint(uint32_t, const char *, ...) { return 0; }

char *KepStringCopySafe(char *Destination, size_t DestinationSize, const char *Source, size_t Count)
{
    if (Destination == nullptr || Source == nullptr || DestinationSize == 0 || Count == 0) {
        return nullptr;
    }
    return std::strncpy(Destination, Source, Count < DestinationSize ? Count : DestinationSize - 1);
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

FILE *KepOpenFile(const char *Path, const char *Mode)
{
    if (Path == nullptr || Mode == nullptr) {
        return nullptr;
    }
    return std::fopen(KepPlatHostPath(Path).c_str(), Mode);
}

int KepCloseFile(FILE *Stream) { return Stream == nullptr ? 0 : std::fclose(Stream); }

const char *KepGetEnvironmentVariable(const char *Name, char *Buffer, size_t Size)
{
    const char *value = Name == nullptr ? nullptr : std::getenv(Name);
    if (value != nullptr && Buffer != nullptr && std::strlen(value) < Size) {
        KepStringCopySafe(Buffer, Size, value, std::strlen(value) + 1);
    }
    return value;
}

// No debug log file in the first cut.
bool KepIsDebugLogFileOpen(void) { return false; }

KEP_STATUS KepCloseDebugLogFile(void) { return 0; }
