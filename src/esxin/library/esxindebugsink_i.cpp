// The OS sink of the debug output: syslog ("<MOX>", console fallback, user
// facility, error priority) when the syslog switch is on, else the OS log
// file /var/log/revazoza.log, opened on first use and kept open.
#include <cstring>
#include <syslog.h>

#include "esxinlibrary_i.h"
#include "kep_platform.h"
#include "kepos_debug.h"
#include "kepos_file.h"

namespace {
constexpr char kOsLogPath[] = "/var/log/revazoza.log";
// The marker command: fixed text only.
constexpr char kMarkerCommand[] = "echo \"--- Enabled Debug Print ---\" >> /var/log/revazoza.log";

bool g_syslog = false;
FILE *g_osLog = nullptr;
char g_osLogBuffer[1024];

void WriteToSystemLog(const char *line)
{
    char text[560];
    std::snprintf(text, sizeof(text), "%s", line);
    size_t length = std::strlen(text);
    if (length > 0 && text[length - 1] == '\n') {
        text[length - 1] = '\0';
    }
    KepPlatOpenSystemLog("<MOX>", LOG_CONS, LOG_USER);
    KepPlatWriteSystemLog(LOG_ERR, text);
    KepPlatCloseSystemLog();
}
} // namespace

void _KepWriteToOsSink(const char *Line)
{
    if (Line == nullptr) {
        return;
    }
    if (g_syslog) {
        WriteToSystemLog(Line);
        return;
    }
    if (g_osLog == nullptr) {
        g_osLog = KepOpenFile(kOsLogPath, "a");
        if (g_osLog == nullptr) {
            return;
        }
        std::setvbuf(g_osLog, g_osLogBuffer, _IOLBF, sizeof(g_osLogBuffer));
    }
    std::fputs(Line, g_osLog);
    std::fflush(g_osLog);
}

void _KepWriteOsLogMarker(void)
{
    // Run as given: the silent form's redirection would send the echo to
    // /dev/null instead of the log.
    if (!KepIsDebugLogFileOpen()) {
        KepPlatRunCommand(kMarkerCommand);
    }
}

void _KepSetDebugSyslog(bool On) { g_syslog = On; }

void KepSetDebugSyslogOutput(bool On) { _KepSetDebugSyslog(On); }

KEP_STATUS KepGetDebugOutputCapabilities(uint32_t *Capabilities)
{
    if (Capabilities == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    *Capabilities = KEP_DEBUG_OUTPUT_CAPABILITIES;
    return KEP_SUCCESS;
}

bool _KepIsDebugSyslogOn(void) { return g_syslog; }

void _KepResetOsSinkStateForTest(void)
{
    if (g_osLog != nullptr) {
        std::fclose(g_osLog);
        g_osLog = nullptr;
    }
    g_syslog = false;
}
