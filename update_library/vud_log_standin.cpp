// Stand-in for the library's log output, in place until the log module of
// the update library is merged (it is then removed): formats and drops.
#include <cstdarg>
#include <cstdio>

#include "vud_log.h"

void VudDebugPrint(const char *Format, ...)
{
    char buffer[1024];
    va_list arguments;
    va_start(arguments, Format);
    std::vsnprintf(buffer, sizeof(buffer), Format, arguments);
    va_end(arguments);
}

void VudLogMessage(uint32_t, const char *Format, ...)
{
    char buffer[1024];
    va_list arguments;
    va_start(arguments, Format);
    std::vsnprintf(buffer, sizeof(buffer), Format, arguments);
    va_end(arguments);
}
