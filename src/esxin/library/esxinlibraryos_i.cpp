// OS services of the ESXi layer: mutexes, the processor count, the thread
// facility (the routine runs in the caller's thread), the console
// capability word, port I/O refusals, the two commands without a caller,
// and the reset of every service's state.
#include <cerrno>
#include <cstring>
#include <unistd.h>

#include "esxinlibrary_i.h"
#include "kep_platform.h"
#include "kepdebugcategories.h"
#include "kepos_debug.h"
#include "kepos_io.h"
#include "kepos_system.h"
#include "kepos_thread.h"

namespace {
constexpr uint32_t kConsoleCapabilities = 27;
uint32_t g_processorCount = 0;

void LogUnsupportedPort(const char *function)
{
    KepDebugPrint(KEP_DEBUG_OS, "%s: Function is not supported in the OS\n", function);
}
} // namespace

void KepInitializeMutex(KEP_MUTEX *Mutex)
{
    int error = Mutex == nullptr ? EINVAL : pthread_mutex_init(Mutex, nullptr);
    if (error != 0) {
        KepDebugPrint(KEP_DEBUG_KERNEL, "Error while initialize mutex: %s", std::strerror(error));
    }
}

KEP_STATUS KepAcquireMutex(KEP_MUTEX *Mutex)
{
    if (Mutex == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    return pthread_mutex_lock(Mutex) == 0 ? KEP_SUCCESS : KEP_STATUS_SPINLOCK_FAILURE;
}

void KepReleaseMutex(KEP_MUTEX *Mutex)
{
    int error = Mutex == nullptr ? EINVAL : pthread_mutex_unlock(Mutex);
    if (error != 0) {
        KepDebugPrint(KEP_DEBUG_KERNEL, "Error while release mutex: %s", std::strerror(error));
    }
}

void KepUninitializeMutex(KEP_MUTEX *Mutex)
{
    int error = Mutex == nullptr ? EINVAL : pthread_mutex_destroy(Mutex);
    if (error != 0) {
        KepDebugPrint(KEP_DEBUG_KERNEL, "Error while destroying mutex: %s", std::strerror(error));
    }
}

uint32_t KepGetProcessorCount(void)
{
    if (g_processorCount == 0) {
        long count = sysconf(_SC_NPROCESSORS_CONF);
        g_processorCount = count > 0 ? static_cast<uint32_t>(count) : 1;
    }
    return g_processorCount;
}

KEP_STATUS KepCreateThread(KEP_THREAD_ROUTINE Routine, void *Argument, KEP_THREAD *Thread)
{
    if (Routine == nullptr || Thread == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    Thread->Argument = Argument;
    Thread->Routine = Routine;
    Thread->Running = 0;
    Routine(Argument);
    return KEP_SUCCESS;
}

uint8_t KepIsThreadRunning(const KEP_THREAD *Thread) { return Thread == nullptr ? 0 : Thread->Running; }

KEP_STATUS KepGetConsoleCapabilities(uint32_t *Capabilities)
{
    if (Capabilities != nullptr) {
        *Capabilities = kConsoleCapabilities;
    }
    return KEP_SUCCESS;
}

uint8_t KepReadPort8(uint32_t)
{
    LogUnsupportedPort(__func__);
    return 0;
}

uint16_t KepReadPort16(uint32_t)
{
    LogUnsupportedPort(__func__);
    return 0;
}

uint32_t KepReadPort32(uint32_t)
{
    LogUnsupportedPort(__func__);
    return 0;
}

void KepWritePort8(uint32_t, uint8_t) { LogUnsupportedPort(__func__); }

void KepWritePort16(uint32_t, uint16_t) { LogUnsupportedPort(__func__); }

void KepWritePort32(uint32_t, uint32_t) { LogUnsupportedPort(__func__); }

bool KepIsIoPortAccessSupported(void) { return false; }

KEP_STATUS KepCheckIoPortAddress(uint32_t) { return KEP_SUCCESS; }

void _KepClearScreen(void)
{
    // The terminal's own clear sequence: no shell is started for it.
    std::fputs("\033[H\033[2J", stdout);
    std::fflush(stdout);
}

void _KepRebootSystem(void) { KepPlatRunCommand("reboot"); }

void _KepClearOsServiceState(void)
{
    _KepClearTimeCalibration();
    _KepClearTimerSlots();
    g_processorCount = 0;
}

void _KepResetOsServicesStateForTest(void)
{
    _KepClearOsServiceState();
    _KepResetDebugPrintStateForTest();
    _KepResetOsSinkStateForTest();
    _KepResetDebugUtilitiesStateForTest();
    _KepResetEnvironmentQueriesStateForTest();
}
