// Bounded string and memory helpers of the OS services.
#pragma once

#include <cstddef>

char *KepStringCopySafe(char *Destination, size_t DestinationSize, const char *Source, size_t Count);
int KepPrintStringFormattedSafe(char *Buffer, size_t Size, const char *Format, ...)
    __attribute__((format(printf, 3, 4)));
int KepScanFormattedString(const char *Text, const char *Format, ...);
void *KepMemoryCopy(void *Destination, const void *Source, size_t Count);
void *KepMemoryCopySafe(void *Destination, size_t DestinationSize, const void *Source, size_t SourceSize);
char *KepStringConcatenateSafe(char *Destination, size_t Size, const char *Source, size_t Count);
char *KepStringTokenize(char *Text, const char *Delimiters);
bool _KepStringEndsWith(const char *Text, const char *Ending);
