// Failure lines of the port tool's debug log: module file, routine, line,
// text and the status in hexadecimal and decimal.
#pragma once

#include "kepos_debug.h"
#include "kord_device.h"

// The file name without its folders.
constexpr const char *KordBaseName(const char *Path)
{
    const char *name = Path;
    for (const char *walk = Path; *walk != '\0'; walk++) {
        if (*walk == '/') {
            name = walk + 1;
        }
    }
    return name;
}

#define KORD_LOG_FAILURE(Text, Status)                                                                     \
    KordDebugPrint(KORD_DEBUG_FAILURE, "%s:%s:%d: %s [0x%X,%d]\n", KordBaseName(__FILE__), __func__, __LINE__, \
                   (Text), static_cast<unsigned>(Status), static_cast<int>(Status))

// A plain note of the debug log.
#define KORD_LOG_NOTE(...) KordDebugPrint(KORD_DEBUG_FAILURE, __VA_ARGS__)

// The routine-entry line every routine of the tool writes.
#define KORD_TRACE_ENTRY() KepDebugPrint(KORD_TRACE_CATEGORY, "Entering %s\n", __func__)
