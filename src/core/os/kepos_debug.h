// The category-masked debug output: debug prints, the mask stack, the debug
// log file, the SDK log and syslog, and the environment block that the
// debug set-up prints.
#pragma once

#include <cstdint>

#include "keplogfailure.h"
#include "kepstatus.h"

KEP_STATUS KepDebugPrint(uint32_t Mask, const char *Format, ...) __attribute__((format(printf, 2, 3)));
KEP_STATUS KepDebugPrintWithLocation(uint32_t Mask, const char *File, int Line, const char *Format, ...)
    __attribute__((format(printf, 4, 5)));
KEP_STATUS KepDebugPrintRaw(const char *Format, ...) __attribute__((format(printf, 1, 2)));

// The categories a debug print passes: the current mask joined with the SDK
// log's, kept up to date by every change of either. Hot paths test it before
// a print so that a category that is off costs no call and no formatting.
extern uint32_t _KepDebugActiveMask;
inline bool KepDebugEnabled(uint32_t Mask) { return (Mask & _KepDebugActiveMask) != 0; }

void KepInitializeDebugPrint(uint32_t Mask);
uint32_t KepGetDebugMask(void);
[[nodiscard]] KEP_STATUS _KepPushDebugMask(uint32_t Mask);
[[nodiscard]] KEP_STATUS KepPushDebugMaskIfEnabled(uint32_t Required, uint32_t Mask, uint32_t *Level, bool Merge);
uint32_t _KepPopDebugMask(void);
uint32_t KepPopDebugMaskIfEnabled(uint32_t Required, uint32_t Level);

[[nodiscard]] KEP_STATUS KepOpenDebugLogFile(const char *Path);
[[nodiscard]] KEP_STATUS KepCloseDebugLogFile(void);
bool KepIsDebugLogFileOpen(void);

// The debug outputs this layer offers, as bits: 0x02 its debug console,
// 0x08 the debug log file, 0x10 the system log. The ESXi layer reports all
// three, with bit 0: 27.
#define KEP_DEBUG_OUTPUT_CONSOLE 0x02u
#define KEP_DEBUG_OUTPUT_FILE 0x08u
#define KEP_DEBUG_OUTPUT_SYSLOG 0x10u
#define KEP_DEBUG_OUTPUT_CAPABILITIES 0x1Bu
// 0 with the bits; KEP_INVALID_PARAMETER for a null out.
[[nodiscard]] KEP_STATUS KepGetDebugOutputCapabilities(uint32_t *Capabilities);
// Switches the debug output to the system log on or off.
void KepSetDebugSyslogOutput(bool On);
[[nodiscard]] KEP_STATUS _KepOpenSdkLog(void);
void _KepEnableSdkLog(uint32_t Mask);
[[nodiscard]] KEP_STATUS _KepCloseSdkLog(void);
bool _KepIsSdkLogOpen(void);
void _KepSetDebugSyslog(bool On);
uint32_t _KepGetSdkMask(void);
// The debug set-up of the OS bring-up: applies MOX_DEBUG_LOG (SDK mask and
// syslog, or the SDK log) and logs that it did.
void _KepApplyDebugEnvironment(void);
bool _KepIsDebugSyslogRequested(void);
bool _KepGetDebugMaskFromEnvironment(uint32_t *Mask);
void _KepPrintEnvironmentInfo(void);
const char *_KepGetOsTypeName(uint32_t OsType);

// What the environment block reports about the OS type, the Mox driver and
// the base drivers comes from the OS layer, which installs these queries
// when it comes up. Null members (and a null table) fall back to: OS type
// from the kernel's system name, no Mox driver, versions not available.
typedef struct {
    bool (*GetOsType)(uint32_t *OsType);
    bool (*IsMoxDriverInstalled)(void);
    bool (*IsMoxDriverLoaded)(void);
    bool (*IsMoxDriverConnected)(void);
    KEP_STATUS (*GetMoxDriverVersion)(char *Buffer, uint32_t Size);
    bool (*IsMoxDriverVersionCorrect)(void);
    KEP_STATUS (*GetBaseDriverVersionById)(uint32_t DriverId, char *Buffer, uint32_t Size);
} KEP_ENVIRONMENT_QUERIES;
void _KepSetEnvironmentQueries(const KEP_ENVIRONMENT_QUERIES *Queries);

// Logs a failed call where it is detected, under the caller's source file.
#define KEP_LOG_CALL_ERROR(mask, callee, status) KEP_LOG_FAILURE(__FILE__, callee, status, KepDebugPrint, (mask))
