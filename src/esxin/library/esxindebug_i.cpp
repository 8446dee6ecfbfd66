// The category-masked debug print, the debug mask stack, the debug log
// file and the SDK log (DARUDA.LOG). Lines go to the debug log file when one
// is open, else to the OS sink, and also to the SDK log when it is enabled.
#include <cstdarg>
#include <cstring>

#include "esxinlibrary_i.h"
#include "kepdebugcategories.h"
#include "kepos_debug.h"
#include "kepos_file.h"
#include "kepos_thread.h"
#include "kepos_time.h"

uint32_t _KepDebugActiveMask = 0;

namespace {
constexpr uint32_t kStackLevels = 256;
constexpr size_t kLineSize = 550;
constexpr size_t kShortLineSize = 500;
constexpr char kSdkLogName[] = "DARUDA.LOG";
constexpr char kOpeningLine[] = "-------------Opening debuglog file-------------\n";
constexpr char kClosingLine[] = "-------------Closing debuglog file-------------\n";

struct DebugState {
    uint32_t CurrentMask;
    uint32_t Stack[kStackLevels];
    uint32_t Level;
    uint32_t SdkMask;
    uint8_t SdkLogOn;
    FILE *SdkLog;
    uint8_t DebugLogOn;
    FILE *DebugLog;
    uint64_t TimeBase;
};

DebugState g_debug = {};
KEP_MUTEX g_debugMutex = PTHREAD_MUTEX_INITIALIZER;

void WriteAndFlush(FILE *stream, const char *text)
{
    if (stream != nullptr) {
        std::fputs(text, stream);
        std::fflush(stream);
    }
}

// The debug log file when its switch is set, else the OS sink.
void WriteToMainSink(const char *line)
{
    if (g_debug.DebugLogOn) {
        WriteAndFlush(g_debug.DebugLog, line);
    } else {
        _KepWriteToOsSink(line);
    }
}

void WriteMarkerIfRequested(uint32_t mask)
{
    if ((mask & KEP_DEBUG_KERNEL) != 0) {
        _KepWriteOsLogMarker();
    }
}

bool IsEnabled(uint32_t mask) { return (mask & (g_debug.CurrentMask | g_debug.SdkMask)) != 0; }

// Called after every change of the current or the SDK mask.
void RefreshActiveMask() { _KepDebugActiveMask = g_debug.CurrentMask | g_debug.SdkMask; }

KEP_STATUS PrintLine(uint32_t mask, const char *format, va_list args)
{
    uint64_t stampsPerMillisecond = KepGetTimeStampsPerMillisecond();
    KEP_STATUS status = KepAcquireMutex(&g_debugMutex);
    if (status != KEP_SUCCESS) {
        return status;
    }
    char line[kLineSize];
    int prefix;
    if (stampsPerMillisecond != 0) {
        uint64_t now = KepGetTimeStamp();
        if (g_debug.TimeBase == 0) {
            g_debug.TimeBase = now;
        }
        int milliseconds = static_cast<int>(static_cast<uint16_t>((now - g_debug.TimeBase) / stampsPerMillisecond));
        prefix = std::snprintf(line, sizeof(line), "%08x:%05d: ", mask, milliseconds);
    } else {
        prefix = std::snprintf(line, sizeof(line), "%08x: ", mask);
    }
    std::vsnprintf(line + prefix, sizeof(line) - static_cast<size_t>(prefix), format, args);
    WriteToMainSink(line);
    if (g_debug.SdkLogOn) {
        WriteAndFlush(g_debug.SdkLog, line);
    }
    // Released directly: a failure report would print through this mutex.
    pthread_mutex_unlock(&g_debugMutex);
    return KEP_SUCCESS;
}
} // namespace

KEP_STATUS KepDebugPrint(uint32_t Mask, const char *Format, ...)
{
    if (Format == nullptr || !IsEnabled(Mask)) {
        return KEP_SUCCESS;
    }
    va_list args;
    va_start(args, Format);
    KEP_STATUS status = PrintLine(Mask, Format, args);
    va_end(args);
    return status;
}

KEP_STATUS KepDebugPrintWithLocation(uint32_t Mask, const char *File, int Line, const char *Format, ...)
{
    if (Format == nullptr || !IsEnabled(Mask)) {
        return KEP_SUCCESS;
    }
    char message[kShortLineSize];
    va_list args;
    va_start(args, Format);
    std::vsnprintf(message, sizeof(message), Format, args);
    va_end(args);
    return KepDebugPrint(Mask, "%s:%d: %s", File == nullptr ? "" : File, Line, message);
}

KEP_STATUS KepDebugPrintRaw(const char *Format, ...)
{
    if (Format == nullptr || (g_debug.CurrentMask & 0x1u) == 0) {
        return KEP_SUCCESS;
    }
    KEP_STATUS status = KepAcquireMutex(&g_debugMutex);
    if (status != KEP_SUCCESS) {
        return status;
    }
    char line[kShortLineSize];
    va_list args;
    va_start(args, Format);
    std::vsnprintf(line, sizeof(line), Format, args);
    va_end(args);
    WriteToMainSink(line);
    // Released directly: a failure report would print through this mutex.
    pthread_mutex_unlock(&g_debugMutex);
    return KEP_SUCCESS;
}

void KepInitializeDebugPrint(uint32_t Mask)
{
    g_debug.CurrentMask = Mask;
    RefreshActiveMask();
    std::memset(g_debug.Stack, 0, sizeof(g_debug.Stack));
    g_debug.Level = 0;
    g_debug.Stack[0] = Mask;
    WriteMarkerIfRequested(Mask);
    KepInitializeMutex(&g_debugMutex);
}

uint32_t KepGetDebugMask(void) { return g_debug.CurrentMask; }

KEP_STATUS _KepPushDebugMask(uint32_t Mask)
{
    if (g_debug.Level >= kStackLevels - 1) {
        return KEP_STATUS_DEBUG_STACK_FULL;
    }
    g_debug.Level++;
    g_debug.Stack[g_debug.Level] = Mask;
    g_debug.CurrentMask = Mask;
    RefreshActiveMask();
    return KEP_SUCCESS;
}

KEP_STATUS KepPushDebugMaskIfEnabled(uint32_t Required, uint32_t Mask, uint32_t *Level, bool Merge)
{
    if (Level == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    if ((g_debug.Stack[g_debug.Level] & Required) != Required) {
        return KEP_SUCCESS;
    }
    KEP_STATUS status = _KepPushDebugMask(Merge ? (Mask | g_debug.CurrentMask) : Mask);
    *Level = g_debug.Level;
    return status;
}

uint32_t _KepPopDebugMask(void)
{
    uint32_t before = g_debug.CurrentMask;
    if (g_debug.Level > 0) {
        g_debug.Level--;
        g_debug.CurrentMask = g_debug.Stack[g_debug.Level];
        RefreshActiveMask();
    }
    return before;
}

// The required bits are judged on the mask the push at Level was made
// under (the one below it), as the push judged them: a push that replaced
// the mask by one without those bits is popped again, not left in force.
uint32_t KepPopDebugMaskIfEnabled(uint32_t Required, uint32_t Level)
{
    if (Level == 0 || Level > g_debug.Level || (g_debug.Stack[Level - 1] & Required) != Required) {
        return 0;
    }
    return _KepPopDebugMask();
}

KEP_STATUS KepOpenDebugLogFile(const char *Path)
{
    if (Path == nullptr || g_debug.DebugLog != nullptr) {
        return KEP_STATUS_RESOURCE_UNAVAILABLE;
    }
    if (g_debug.SdkLogOn) {
        (void)_KepCloseSdkLog();
    }
    FILE *stream = KepOpenFile(Path, "a");
    if (stream == nullptr) {
        return KEP_STATUS_RESOURCE_UNAVAILABLE;
    }
    g_debug.DebugLog = stream;
    g_debug.DebugLogOn = 1;
    WriteAndFlush(stream, kOpeningLine);
    _KepPrintEnvironmentInfo();
    return KEP_SUCCESS;
}

KEP_STATUS KepCloseDebugLogFile(void)
{
    if (g_debug.DebugLog != nullptr) {
        WriteAndFlush(g_debug.DebugLog, kClosingLine);
        KepCloseFile(g_debug.DebugLog);
        g_debug.DebugLog = nullptr;
    }
    g_debug.DebugLogOn = 0;
    return KEP_SUCCESS;
}

bool KepIsDebugLogFileOpen(void) { return g_debug.DebugLog != nullptr; }

KEP_STATUS _KepOpenSdkLog(void)
{
    if (g_debug.SdkLog != nullptr) {
        return KEP_STATUS_RESOURCE_UNAVAILABLE;
    }
    FILE *stream = KepOpenFile(kSdkLogName, "a");
    if (stream == nullptr) {
        return KEP_STATUS_RESOURCE_UNAVAILABLE;
    }
    g_debug.SdkLog = stream;
    WriteAndFlush(stream, kOpeningLine);
    _KepPrintEnvironmentInfo();
    return KEP_SUCCESS;
}

void _KepEnableSdkLog(uint32_t Mask)
{
    g_debug.SdkMask = Mask;
    RefreshActiveMask();
    WriteMarkerIfRequested(Mask);
    g_debug.SdkLogOn = 1;
    KepInitializeMutex(&g_debugMutex);
}

KEP_STATUS _KepCloseSdkLog(void)
{
    if (g_debug.SdkLog != nullptr) {
        WriteAndFlush(g_debug.SdkLog, kClosingLine);
        KepCloseFile(g_debug.SdkLog);
        g_debug.SdkLog = nullptr;
    }
    return KEP_SUCCESS;
}

bool _KepIsSdkLogOpen(void) { return g_debug.SdkLog != nullptr; }

uint32_t _KepGetSdkMask(void) { return g_debug.SdkMask; }

void _KepApplyDebugEnvironment(void)
{
    uint32_t mask = 0;
    if (!_KepGetDebugMaskFromEnvironment(&mask)) {
        return;
    }
    if (_KepIsDebugSyslogRequested()) {
        g_debug.SdkMask = mask;
        RefreshActiveMask();
        _KepSetDebugSyslog(true);
    } else {
        // Without the SDK log file the debug output still reaches the other sinks.
        (void)_KepOpenSdkLog();
        _KepEnableSdkLog(mask);
    }
    KepDebugPrint(KEP_DEBUG_OS, "Debug print enabled by system variable\n");
}

void _KepResetDebugPrintStateForTest(void)
{
    if (g_debug.DebugLog != nullptr) {
        std::fclose(g_debug.DebugLog);
    }
    if (g_debug.SdkLog != nullptr) {
        std::fclose(g_debug.SdkLog);
    }
    g_debug = DebugState{};
    RefreshActiveMask();
    pthread_mutex_destroy(&g_debugMutex);
    pthread_mutex_init(&g_debugMutex, nullptr);
}
