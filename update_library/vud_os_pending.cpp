// Stand-ins for access-layer debug services that the first cut of the OS
// services does not define yet. They are weak: the access layer's own
// definitions replace them as soon as they are linked. Remove this file
// once the OS services carry these routines.
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

#include "kep_platform.h"
#include "kepos.h"

namespace {
uint32_t g_pendingMask = 0;
FILE *g_pendingLog = nullptr;
}  // namespace

__attribute__((weak)) void KepInitializeDebugPrint(uint32_t Mask) { g_pendingMask = Mask; }

__attribute__((weak)) uint32_t KepGetDebugMask(void) { return g_pendingMask; }

__attribute__((weak)) uint64_t KepGetTimeStampsPerMillisecond(void) { return 1000000u; }

__attribute__((weak)) KEP_STATUS KepOpenDebugLogFile(const char *Path)
{
    if (Path == nullptr) {
        return 1;
    }
    int descriptor = open(KepPlatHostPath(Path).c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (descriptor < 0) {
        return 1;
    }
    if (g_pendingLog != nullptr) {
        std::fclose(g_pendingLog);
    }
    g_pendingLog = fdopen(descriptor, "a");
    return g_pendingLog == nullptr ? 1 : 0;
}

__attribute__((weak)) KEP_STATUS KepCloseDebugLogFile(void)
{
    if (g_pendingLog != nullptr) {
        std::fclose(g_pendingLog);
        g_pendingLog = nullptr;
    }
    return 0;
}

__attribute__((weak)) bool KepIsDebugLogFileOpen(void) { return g_pendingLog != nullptr; }
