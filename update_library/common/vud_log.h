// The update library's text output: the leveled message (VudLogMessage) that
// goes to the tool's log and the access layer's debug output, the debug print
// switched on by VUD_DEBUGLOG, the process's debug log romsmith_<pid>.log,
// the elapsed-time prefixes, the spinner and percentage bar, and the small
// sinks other code hands its output to (VPD library, system log).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "keplogfailure.h"

// Levels of VudLogMessage.
#define VUD_LOG_PLAIN 0u
#define VUD_LOG_ERROR 1u
#define VUD_LOG_WARNING 2u
#define VUD_LOG_INFO 3u

// Bits of the debug mask read from VUD_DEBUGLOG.
#define VUD_DEBUG_PRINT 0x00000001u
#define VUD_DEBUG_QDL 0x40000000u
#define VUD_DEBUG_TIME_PREFIX 0x80000000u

// Log flags.
#define VUD_LOG_FLAG_PROGRESS 0x1u
#define VUD_LOG_FLAG_WRITE 0x2u
#define VUD_LOG_FLAG_APPEND 0x4u

// Flags of the time prefix.
#define VUD_TIME_RESTART 0x1u
#define VUD_TIME_SINCE_START 0x2u
#define VUD_TIME_SINCE_PREVIOUS 0x4u

[[nodiscard]] uint32_t VudOpenDebugLog(void);
void VudDebugPrint(const char *Format, ...) __attribute__((format(printf, 1, 2)));
void VudLogMessage(uint32_t Level, const char *Format, ...) __attribute__((format(printf, 2, 3)));
void VudSetLogPrefixes(const char *Header, const char *ErrorPrefix, const char *WarningPrefix,
                       const char *InfoPrefix);
void VudSetLogFlags(uint32_t Bits);
void VudClearLogFlags(uint32_t Bits);
uint32_t VudGetLogFlags(void);
[[nodiscard]] uint32_t VudOpenLogFile(const char *FileName);
[[nodiscard]] uint32_t VudCloseLogFile(void);
bool VudIsLogOnConsole(void);
uint32_t VudGetDebugMask(void);

void VudStartProgressIndicator(void);
void VudStopProgressIndicator(void);
void VudShowProgress(uint32_t Percent);
void VudEndProgressLine(void);
void VudResetProgressRange(void);
void VudSetProgressRange(uint32_t Start, uint32_t End);

void VudVpdDebugPrint(const char *Format, ...) __attribute__((format(printf, 1, 2)));
void VudSyslog(uint32_t Level, const char *Format, ...) __attribute__((format(printf, 2, 3)));
void _VudOpenSyslog(const char *Identity);
void _VudCloseSyslog(void);
void VudPrintQdl(uint32_t Code, const char *Text);
// The second time-stamped print (own start and previous times): SD and PD
// prefixes before the message, logged at information level.
void VudTimedPrint(const char *Format, ...) __attribute__((format(printf, 1, 2)));

[[nodiscard]] uint32_t _VudGetTimePrefix(uint32_t Flags, char *Text, size_t Size);
void _VudSplitElapsedTime(uint64_t Elapsed, uint32_t *Hours, uint32_t *Minutes, uint32_t *Seconds,
                          uint32_t *Milliseconds);

// Test support: the state of a new process (no log stream, empty prefixes,
// mask 0, range 0..100, system-log sink closed).
void _VudResetLogStateForTest(void);
// Test support: sets the debug mask as VUD_DEBUGLOG would.
void VudSetDebugMaskForTest(uint32_t Mask);

// Logs a failed call where it is detected, under the caller's source file.
#define VUD_LOG_CALL_ERROR(callee, status) KEP_LOG_FAILURE(__FILE__, callee, status, VudDebugPrint)

// Shared between the log and the progress indicators.
void _VudSpinnerStep(void);
void _VudResetProgressStateForTest(void);
