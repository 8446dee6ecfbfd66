// Leveled messages, the debug print, the log stream, the debug log file and
// the small output sinks of the update library.
#include "vud_log.h"

#include <cstdarg>
#include <cstring>
#include <syslog.h>

#include "kepdebugcategories.h"
#include "kephost.h"
#include "kepos_debug.h"
#include "kepos_file.h"
#include "kepos_time.h"
#include "vud_platform.h"
#include "vud_string.h"

namespace {

constexpr size_t kMessageSize = 1024;
constexpr size_t kPrefixSize = 16;  // 15 characters and the terminating zero
constexpr size_t kHeaderSize = 512;

// Start of the run and time of the previous prefixed print.
struct TimeReference {
    uint64_t Start;
    uint64_t Previous;
    bool Started;
};

struct LogState {
    uint32_t DebugMask = 0;
    FILE *Stream = nullptr;
    uint32_t Flags = 0;
    char ErrorPrefix[kPrefixSize] = {};
    char WarningPrefix[kPrefixSize] = {};
    char InfoPrefix[kPrefixSize] = {};
    char Header[kHeaderSize] = {};
    TimeReference Debug = {};
    TimeReference Timed = {};
    bool SyslogOpen = false;
};

LogState g_log;

// Formats the arguments that follow Format in a variadic routine into the
// character array Buffer, cut to its size.
#define FORMAT_ARGUMENTS(Buffer, Format)                            \
    do {                                                            \
        va_list arguments_;                                         \
        va_start(arguments_, Format);                               \
        std::vsnprintf(Buffer, sizeof(Buffer), Format, arguments_); \
        va_end(arguments_);                                         \
    } while (0)

void CopyCut(char *Destination, size_t Size, const char *Source)
{
    std::strncpy(Destination, Source, Size - 1);
    Destination[Size - 1] = '\0';
}

uint32_t BuildTimePrefix(TimeReference &Reference, uint32_t Flags, char *Text, size_t Size)
{
    if (Text == nullptr || Size <= 64) {
        return 101;
    }
    uint64_t now = KepGetTimeStamp();
    if ((Flags & VUD_TIME_RESTART) != 0 || !Reference.Started) {
        Reference.Start = now;
        Reference.Started = true;
    }
    Text[0] = '\0';
    struct Part {
        uint32_t Bit;
        const char *Format;
        uint64_t Since;
    } parts[] = {{VUD_TIME_SINCE_START, "SD%02u.%02u.%02u.%03u: ", Reference.Start},
                 {VUD_TIME_SINCE_PREVIOUS, "PD%02u.%02u.%02u.%03u: ", Reference.Previous}};
    for (const Part &part : parts) {
        if ((Flags & part.Bit) == 0) {
            continue;
        }
        uint32_t hours = 0, minutes = 0, seconds = 0, milliseconds = 0;
        _VudSplitElapsedTime(now - part.Since, &hours, &minutes, &seconds, &milliseconds);
        size_t used = std::strlen(Text);
        std::snprintf(Text + used, Size - used, part.Format, hours, minutes, seconds, milliseconds);
    }
    Reference.Previous = now;
    return 0;
}

const char *LevelPrefix(uint32_t Level)
{
    switch (Level) {
    case VUD_LOG_ERROR:
        return g_log.ErrorPrefix;
    case VUD_LOG_WARNING:
        return g_log.WarningPrefix;
    case VUD_LOG_INFO:
        return g_log.InfoPrefix;
    default:
        return "";
    }
}

void LogFormatted(uint32_t Level, const char *Format, va_list Arguments)
{
    char timePrefix[kMessageSize] = "";
    if ((g_log.DebugMask & VUD_DEBUG_TIME_PREFIX) != 0 && Level != VUD_LOG_PLAIN) {
        BuildTimePrefix(g_log.Debug, VUD_TIME_SINCE_START | VUD_TIME_SINCE_PREVIOUS, timePrefix,
                        sizeof(timePrefix));
    }
    const char *prefix = LevelPrefix(Level);
    char message[kMessageSize];
    std::vsnprintf(message, sizeof(message), Format, Arguments);
    KepDebugPrint(KEP_DEBUG_APPLICATION, "VUDLIB: %s%s", prefix, message);

    bool progress = (g_log.Flags & VUD_LOG_FLAG_PROGRESS) != 0;
    if (progress && (g_log.Stream == nullptr || g_log.Stream == stdout)) {
        _VudSpinnerStep();
        return;
    }
    if (g_log.Stream == nullptr) {
        return;
    }
    std::fprintf(g_log.Stream, "%s%s%s", prefix, timePrefix, message);
    std::fflush(g_log.Stream);
    if (progress) {
        _VudSpinnerStep();
    }
}

}  // namespace

void _VudSplitElapsedTime(uint64_t Elapsed, uint32_t *Hours, uint32_t *Minutes, uint32_t *Seconds,
                          uint32_t *Milliseconds)
{
    uint64_t perMillisecond = KepGetTimeStampsPerMillisecond();
    if (perMillisecond == 0) {
        perMillisecond = 1;
    }
    uint64_t hour = perMillisecond * 3600000u;
    uint64_t minute = perMillisecond * 60000u;
    uint64_t second = perMillisecond * 1000u;
    *Hours = static_cast<uint32_t>(Elapsed / hour);
    Elapsed %= hour;
    *Minutes = static_cast<uint32_t>(Elapsed / minute);
    Elapsed %= minute;
    *Seconds = static_cast<uint32_t>(Elapsed / second);
    Elapsed %= second;
    *Milliseconds = static_cast<uint32_t>(Elapsed / perMillisecond);
}

uint32_t _VudGetTimePrefix(uint32_t Flags, char *Text, size_t Size)
{
    return BuildTimePrefix(g_log.Debug, Flags, Text, Size);
}

uint32_t VudOpenDebugLog(void)
{
    char moxValue[101] = "";
    char vudValue[101] = "";
    bool moxSet = KepGetEnvironmentVariable("MOX_DEBUG_LOG", moxValue, sizeof(moxValue)) != nullptr;
    bool vudSet = KepGetEnvironmentVariable("VUD_DEBUGLOG", vudValue, sizeof(vudValue)) != nullptr;
    if (vudSet) {
        _VudTrimLeft(vudValue, " \t");
        _VudTrimRight(vudValue, " \t");
        uint32_t mask = 0;
        uint32_t status = _VudConvertHexStringToUint32(vudValue, &mask);
        if (status != 0) {
            g_log.DebugMask = 0;
            return status;
        }
        g_log.DebugMask = mask;
    } else if (!moxSet) {
        return 0;
    }
    KepInitializeDebugPrint(KepGetDebugMask() | KEP_DEBUG_APPLICATION);

    char name[64];
    std::snprintf(name, sizeof(name), "romsmith_%u.log", _VudGetProcessId());
    // The access layer opens it without following a symbolic link.
    if (KepOpenDebugLogFile(name) != 0) {
        std::fprintf(stderr, "Can't open debuglog file %s.\n", name);
        return 104;
    }
    return 0;
}

uint32_t VudGetDebugMask(void) { return g_log.DebugMask; }

void VudDebugPrint(const char *Format, ...)
{
    char timePrefix[kMessageSize] = "";
    if ((g_log.DebugMask & VUD_DEBUG_TIME_PREFIX) != 0) {
        BuildTimePrefix(g_log.Debug, VUD_TIME_SINCE_START | VUD_TIME_SINCE_PREVIOUS, timePrefix,
                        sizeof(timePrefix));
    }
    if ((g_log.DebugMask & VUD_DEBUG_PRINT) == 0 || Format == nullptr) {
        return;
    }
    char message[kMessageSize];
    FORMAT_ARGUMENTS(message, Format);
    VudLogMessage(VUD_LOG_PLAIN, "%s%s", timePrefix, message);
}

void VudLogMessage(uint32_t Level, const char *Format, ...)
{
    if (Format == nullptr) {
        return;
    }
    va_list arguments;
    va_start(arguments, Format);
    LogFormatted(Level, Format, arguments);
    va_end(arguments);
}

void VudSetLogPrefixes(const char *Header, const char *ErrorPrefix, const char *WarningPrefix,
                       const char *InfoPrefix)
{
    if (Header != nullptr) {
        CopyCut(g_log.Header, sizeof(g_log.Header), Header);
    }
    if (ErrorPrefix != nullptr) {
        CopyCut(g_log.ErrorPrefix, sizeof(g_log.ErrorPrefix), ErrorPrefix);
    }
    if (WarningPrefix != nullptr) {
        CopyCut(g_log.WarningPrefix, sizeof(g_log.WarningPrefix), WarningPrefix);
    }
    if (InfoPrefix != nullptr) {
        CopyCut(g_log.InfoPrefix, sizeof(g_log.InfoPrefix), InfoPrefix);
    }
}

void VudSetLogFlags(uint32_t Bits) { g_log.Flags |= Bits; }

void VudClearLogFlags(uint32_t Bits) { g_log.Flags &= ~Bits; }

uint32_t VudGetLogFlags(void) { return g_log.Flags; }

uint32_t VudOpenLogFile(const char *FileName)
{
    if (FileName == nullptr || FileName[0] == '\0') {
        g_log.Stream = stdout;
        return 0;
    }
    bool truncate = (g_log.Flags & VUD_LOG_FLAG_WRITE) != 0;
    if (!truncate && (g_log.Flags & VUD_LOG_FLAG_APPEND) == 0) {
        return 1;
    }
    // Opened without following a symbolic link: the log is created as root.
    FILE *stream = KepOpenFile(FileName, truncate ? "w" : "a");
    if (stream == nullptr) {
        return 7;
    }
    g_log.Stream = stream;
    if (g_log.Header[0] != '\0') {
        VudLogMessage(VUD_LOG_INFO, "%s.\n", g_log.Header);
    }
    _VudPlatformLogOpenHook(stream, g_log.DebugMask);
    return 0;
}

uint32_t VudCloseLogFile(void)
{
    FILE *stream = g_log.Stream;
    g_log.Stream = nullptr;
    if (stream == nullptr || stream == stdout) {
        return 0;
    }
    // A write that failed (a full disk) left the log incomplete: reported
    // like a close that failed.
    bool failed = std::ferror(stream) != 0;
    if (std::fclose(stream) != 0 || failed) {
        std::printf("Can't close log file.\n");
        return 7;
    }
    return 0;
}

bool VudIsLogOnConsole(void) { return g_log.Stream == stdout; }

void VudVpdDebugPrint(const char *Format, ...)
{
    if (Format == nullptr) {
        return;
    }
    char message[kMessageSize];
    FORMAT_ARGUMENTS(message, Format);
    VudDebugPrint("VPD: %s", message);
}

void VudSyslog(uint32_t Level, const char *Format, ...)
{
    if (Format == nullptr) {
        VudDebugPrint("Invalid input parameter.");
        return;
    }
    if (!g_log.SyslogOpen) {
        return;
    }
    char message[kMessageSize];
    FORMAT_ARGUMENTS(message, Format);
    int priority = Level == VUD_LOG_ERROR ? LOG_ERR : (Level == VUD_LOG_WARNING ? LOG_WARNING : LOG_INFO);
    KepWriteSystemLog(LOG_USER | priority, message);
}

void _VudOpenSyslog(const char *Identity)
{
    KepOpenSystemLog(Identity, LOG_PID, LOG_USER);
    g_log.SyslogOpen = true;
}

void _VudCloseSyslog(void)
{
    if (g_log.SyslogOpen) {
        KepCloseSystemLog();
        g_log.SyslogOpen = false;
    }
}

void VudPrintQdl(uint32_t Code, const char *Text)
{
    if ((g_log.DebugMask & VUD_DEBUG_QDL) != 0) {
        KepDebugPrint(KEP_DEBUG_APPLICATION, "qdl: %04X: %s", Code, Text == nullptr ? "" : Text);
    }
}

void VudTimedPrint(const char *Format, ...)
{
    if (Format == nullptr) {
        return;
    }
    char prefix[kMessageSize];
    BuildTimePrefix(g_log.Timed, VUD_TIME_SINCE_START | VUD_TIME_SINCE_PREVIOUS, prefix, sizeof(prefix));
    char message[kMessageSize];
    FORMAT_ARGUMENTS(message, Format);
    VudLogMessage(VUD_LOG_INFO, "%s%s", prefix, message);
}

void _VudResetLogStateForTest(void)
{
    if (g_log.Stream != nullptr && g_log.Stream != stdout) {
        std::fclose(g_log.Stream);
    }
    g_log = LogState();
    _VudResetProgressStateForTest();
}

void VudSetDebugMaskForTest(uint32_t Mask) { g_log.DebugMask = Mask; }
