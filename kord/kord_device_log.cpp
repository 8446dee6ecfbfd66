// The port tool's debug log "kord.log" (KORD_DEBUG_LOG) beside the access
// layer's own debug output (MOX_DEBUG_LOG).
#include <cstdlib>
#include <cstring>

#include "kepos_debug.h"
#include "kepos_file.h"
#include "kord_device.h"

namespace {

constexpr char kKordLogName[] = "kord.log";
constexpr char kAccessLogName[] = "DARUDA.LOG";
// Environment values are taken only when shorter than this.
constexpr size_t KORD_ENVIRONMENT_VALUE_SIZE = 16u;
constexpr uint32_t KORD_DEBUG_CATEGORY_BITS = 0x0FFFFFFFu;
// Category under which the access layer receives the tool's lines, and the
// bit that lets them through its mask.
constexpr uint32_t KORD_ACCESS_LAYER_CATEGORY = 0x80000000u;

uint32_t gKordDebugMask = 0;
FILE *gKordLog = nullptr;

// Reads the variable as a hexadecimal mask; false when it is unset, empty
// or 16 characters or longer.
bool ReadMask(const char *Name, uint32_t *Mask)
{
    char value[KORD_ENVIRONMENT_VALUE_SIZE] = {};
    KepGetEnvironmentVariable(Name, value, sizeof(value));
    if (value[0] == '\0') {
        return false;
    }
    *Mask = static_cast<uint32_t>(std::strtol(value, nullptr, 16));
    return true;
}

}  // namespace

KORD_STATUS KordOpenDebugLog(void)
{
    KORD_STATUS result = KORD_SUCCESS;
    uint32_t mask = 0;
    if (ReadMask("KORD_DEBUG_LOG", &mask)) {
        gKordDebugMask = mask;
        gKordLog = KepOpenFile(kKordLogName, "a");
        if (gKordLog == nullptr) {
            std::fprintf(stderr, "Can't open debuglog file %s.\n", kKordLogName);
            result = KORD_CANNOT_OPEN_FILE;
        } else {
            std::fprintf(gKordLog, "---------- Opening debug log file ----------\n");
        }
    }
    uint32_t accessMask = 0;
    if (ReadMask("MOX_DEBUG_LOG", &accessMask)) {
        if (gKordDebugMask != 0) {
            accessMask |= KORD_ACCESS_LAYER_CATEGORY;
        }
        KepInitializeDebugPrint(accessMask);
        if (KepOpenDebugLogFile(kAccessLogName) != KEP_SUCCESS) {
            std::fprintf(stderr, "Can't open debuglog file %s.\n", kAccessLogName);
            result = KORD_CANNOT_OPEN_FILE;
        }
    }
    return result;
}

void KordCloseDebugLog(void)
{
    gKordDebugMask = 0;
    (void)KepCloseDebugLogFile();
    if (gKordLog != nullptr) {
        std::fprintf(gKordLog, "---------- Closing debug log file ----------\n\n");
        KepCloseFile(gKordLog);
        gKordLog = nullptr;
    }
}

void KordDebugPrint(uint32_t Category, const char *Format, ...)
{
    if ((Category & gKordDebugMask & KORD_DEBUG_CATEGORY_BITS) == 0 || Format == nullptr) {
        return;
    }
    char line[KORD_CONVERSION_BUFFER_SIZE];
    va_list arguments;
    va_start(arguments, Format);
    std::vsnprintf(line, sizeof(line), Format, arguments);
    va_end(arguments);
    KepDebugPrint(KORD_ACCESS_LAYER_CATEGORY, "KORD: %s", line);
    if (gKordLog != nullptr) {
        std::fputs(line, gKordLog);
    }
    if ((gKordDebugMask & KORD_DEBUG_ECHO) != 0) {
        std::fputs(line, stdout);
    }
}

uint32_t _KordGetDebugMask(void)
{
    return gKordDebugMask;
}
