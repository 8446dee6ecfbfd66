// OS services and debug output of the access layer: the allocator, time and
// delays, the interval timer, mutexes, shell commands, bounded string and
// memory helpers, files and environment, and the category-masked debug print.
// Every subsystem of both programs uses these instead of the system library.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <pthread.h>

#include "keplogfailure.h"
#include "kepstatus.h"

// ---- Allocation -------------------------------------------------------------

// Zero-filled block of Size bytes, or null. File and line name the caller.
void *KepAllocateMemory(uint32_t Size, const char *File, int Line);
// Frees a block of KepAllocateMemory; null is ignored.
void KepFreeMemory(void *Block, const char *File, int Line);

#define KEP_ALLOCATE(size) KepAllocateMemory((uint32_t)(size), __FILE__, __LINE__)
#define KEP_FREE(block) KepFreeMemory((block), __FILE__, __LINE__)

// ---- Time ---------------------------------------------------------------------

uint64_t KepGetTimeStamp(void);
void KepDelayMicroseconds(uint32_t Microseconds);
void KepDelayMilliseconds(uint32_t Milliseconds);
uint64_t KepGetTimeStampsPerMillisecond(void);
uint64_t KepGetTimeStampsPerMicrosecond(void);
uint64_t KepGetSystemTime(void);

typedef void (*KEP_TIMER_CALLBACK)(void *UserData);
[[nodiscard]] KEP_STATUS KepRegisterTimerCallback(KEP_TIMER_CALLBACK Callback, uint32_t *PeriodMilliseconds, void *UserData,
                                    uint32_t *TimerId);
[[nodiscard]] KEP_STATUS KepUnregisterTimerCallback(uint32_t TimerId);

// ---- Mutexes ------------------------------------------------------------------

typedef pthread_mutex_t KEP_MUTEX;
void KepInitializeMutex(KEP_MUTEX *Mutex);
[[nodiscard]] KEP_STATUS KepAcquireMutex(KEP_MUTEX *Mutex);
void KepReleaseMutex(KEP_MUTEX *Mutex);
void KepUninitializeMutex(KEP_MUTEX *Mutex);

// ---- Shell commands -----------------------------------------------------------
// The command text is the caller's: callers build it only from fixed text
// and values they have checked against a strict pattern.

const char *_KepGetCurrentShell(void);
[[nodiscard]] KEP_STATUS _KepSilentCommand(const char *Command, KEP_STATUS FailureStatus);
[[nodiscard]] KEP_STATUS _KepScanResponseOfCommand(const char *Command, KEP_STATUS FailureStatus, const char *Format, ...);

// ---- Strings and memory -------------------------------------------------------

char *KepStringCopySafe(char *Destination, size_t DestinationSize, const char *Source, size_t Count);
int KepPrintStringFormattedSafe(char *Buffer, size_t Size, const char *Format, ...)
    __attribute__((format(printf, 3, 4)));
int KepScanFormattedString(const char *Text, const char *Format, ...);
void *KepMemoryCopy(void *Destination, const void *Source, size_t Count);
void *KepMemoryCopySafe(void *Destination, size_t DestinationSize, const void *Source, size_t SourceSize);
char *KepStringConcatenateSafe(char *Destination, size_t Size, const char *Source, size_t Count);
char *KepStringTokenize(char *Text, const char *Delimiters);
bool _KepStringEndsWith(const char *Text, const char *Ending);

// ---- Files and environment ----------------------------------------------------

// Opens a path (mapped to the host's folders) with an fopen mode. Only a
// regular file is opened: a directory, a FIFO, a device or a final symbolic
// link is refused without blocking. A mode that writes refuses, besides, an
// existing file with more than one link or of another owner, before
// truncating it. A missing file is created by the modes that create.
FILE *KepOpenFile(const char *Path, const char *Mode);
int KepScanFormattedFile(FILE *Stream, const char *Format, ...);
int KepCloseFile(FILE *Stream);
// Writes what the stream holds through to storage (its buffer, then the
// file's data, like fflush(3) and fsync(2)), so that the file can be put in
// place of another knowing its content is there. 0, or -1 with errno set.
int KepSyncFile(FILE *Stream);
const char *KepGetEnvironmentVariable(const char *Name, char *Buffer, size_t Size);
bool _KepIsEsxcliCheckEnabled(void);

// ---- System -------------------------------------------------------------------

uint32_t KepGetProcessorCount(void);

typedef void (*KEP_THREAD_ROUTINE)(void *Argument);
typedef struct {
    void *Argument;
    KEP_THREAD_ROUTINE Routine;
    uint8_t Running;
} KEP_THREAD;
[[nodiscard]] KEP_STATUS KepCreateThread(KEP_THREAD_ROUTINE Routine, void *Argument, KEP_THREAD *Thread);
uint8_t KepIsThreadRunning(const KEP_THREAD *Thread);

[[nodiscard]] KEP_STATUS KepGetConsoleCapabilities(uint32_t *Capabilities);

// Clears the terminal (escape sequence on standard output) and reboots the
// host through the shell. Neither has a caller.
void _KepClearScreen(void);
void _KepRebootSystem(void);

// The OS-layer bring-up zero-fills the state these services keep: the
// cached calibration and processor count, and the timer slots (the process
// timer is stopped).
void _KepClearOsServiceState(void);

uint8_t KepReadPort8(uint32_t Port);
uint16_t KepReadPort16(uint32_t Port);
uint32_t KepReadPort32(uint32_t Port);
void KepWritePort8(uint32_t Port, uint8_t Value);
void KepWritePort16(uint32_t Port, uint16_t Value);
void KepWritePort32(uint32_t Port, uint32_t Value);
bool KepIsIoPortAccessSupported(void);
[[nodiscard]] KEP_STATUS KepCheckIoPortAddress(uint32_t Port);

// ---- Debug output -------------------------------------------------------------

KEP_STATUS KepDebugPrint(uint32_t Mask, const char *Format, ...) __attribute__((format(printf, 2, 3)));
KEP_STATUS KepDebugPrintWithLocation(uint32_t Mask, const char *File, int Line, const char *Format, ...)
    __attribute__((format(printf, 4, 5)));
KEP_STATUS KepDebugPrintRaw(const char *Format, ...) __attribute__((format(printf, 1, 2)));

void KepInitializeDebugPrint(uint32_t Mask);
uint32_t KepGetDebugMask(void);
[[nodiscard]] KEP_STATUS _KepPushDebugMask(uint32_t Mask);
[[nodiscard]] KEP_STATUS KepPushDebugMaskIfEnabled(uint32_t Required, uint32_t Mask, uint32_t *Level, bool Merge);
uint32_t _KepPopDebugMask(void);
uint32_t KepPopDebugMaskIfEnabled(uint32_t Required, uint32_t Level);

[[nodiscard]] KEP_STATUS KepOpenDebugLogFile(const char *Path);
[[nodiscard]] KEP_STATUS KepCloseDebugLogFile(void);
bool KepIsDebugLogFileOpen(void);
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

void KepInitializeRandomGenerator(void);
uint32_t KepGetRandomNumber(void);
uint32_t KepReverseBits(uint32_t Value, uint32_t Count);
const char *KepGetBannerYear(void);

// Logs a failed call where it is detected, under the caller's source file.
#define KEP_LOG_CALL_ERROR(mask, callee, status) KEP_LOG_FAILURE(__FILE__, callee, status, KepDebugPrint, (mask))

// Test support: puts the debug output and OS-service state back to the
// state of a new process (closes open logs, clears masks, caches and timers).
void _KepResetOsServicesStateForTest(void);
// Test support: puts all of the access layer's process-wide state back to
// the state of a new process: the adapter handle table (records still in it
// are freed), the base-driver channel, the OS layer, the OS services, and
// the link-mode, status, DMA-trace and configuration-space registries.
void KepResetLayerStateForTest(void);
