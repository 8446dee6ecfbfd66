// Time stamps and delays on the monotonic clock, with the cached
// calibration of time-stamp units per millisecond and per microsecond.
// Every wait goes through the platform seam so a virtual clock can serve it.
#include "esxinlibrary_i.h"
#include "esxinmoxdriver_i.h"
#include "esxinosstate_i.h"
#include "kep_platform.h"
#include "kepos_time.h"

namespace {
uint64_t g_stampsPerMillisecond = 0;
uint64_t g_stampsPerMicrosecond = 0;
} // namespace

uint64_t KepGetTimeStamp(void)
{
    uint64_t now = 0;
    if (KepPlatGetClock(KEP_PLAT_CLOCK_MONOTONIC, &now) == 0) {
        return now;
    }
    if (KepPlatGetClock(KEP_PLAT_CLOCK_REALTIME, &now) == 0) {
        return now;
    }
    return 0;
}

namespace {
// The longest wait one microsecond delay can express: its nanosecond count
// is taken modulo 2^32.
constexpr uint32_t kLongestMicrosecondDelay = 4294967u;

// In own-driver mode the kernel access driver does the waiting.
bool KernelDriverWaits(void) { return !_KepOsSpecIsDriverlessMode() && _KepIsMoxDriverConnected(); }
} // namespace

void KepDelayMicroseconds(uint32_t Microseconds)
{
    if (KernelDriverWaits()) {
        _KepMoxDelayMicroseconds(Microseconds);
        return;
    }
    // The nanosecond count is taken modulo 2^32, so one call waits at most
    // 4,294,967 microseconds.
    uint64_t entry = KepGetTimeStamp();
    KepPlatWaitUntil(entry + static_cast<uint32_t>(Microseconds * 1000u));
}

void KepDelayMilliseconds(uint32_t Milliseconds)
{
    if (Milliseconds == 0) {
        return;
    }
    uint64_t microseconds = static_cast<uint64_t>(Milliseconds) * 1000u;
    if (KernelDriverWaits()) {
        // The driver is asked as few times as the longest microsecond delay
        // allows, so a long wait still lasts its whole length.
        while (microseconds > 0) {
            uint32_t step = microseconds < kLongestMicrosecondDelay ? static_cast<uint32_t>(microseconds)
                                                                    : kLongestMicrosecondDelay;
            _KepMoxDelayMicroseconds(step);
            microseconds -= step;
        }
        return;
    }
    // One deadline, 64 bits wide so no length wraps, and one wait for it:
    // the process sleeps once instead of waking every millisecond, and the
    // lateness of each wake-up is paid once instead of per millisecond.
    uint64_t entry = KepGetTimeStamp();
    KepPlatWaitUntil(entry + microseconds * 1000u);
}

uint64_t KepGetTimeStampsPerMillisecond(void)
{
    if (g_stampsPerMillisecond == 0) {
        uint64_t start = KepGetTimeStamp();
        KepDelayMicroseconds(10000);
        g_stampsPerMillisecond = (KepGetTimeStamp() - start) / 10;
    }
    return g_stampsPerMillisecond;
}

uint64_t KepGetTimeStampsPerMicrosecond(void)
{
    if (g_stampsPerMicrosecond == 0) {
        uint64_t start = KepGetTimeStamp();
        KepDelayMilliseconds(100);
        g_stampsPerMicrosecond = (KepGetTimeStamp() - start) / 100000;
    }
    return g_stampsPerMicrosecond;
}

void _KepClearTimeCalibration(void)
{
    g_stampsPerMillisecond = 0;
    g_stampsPerMicrosecond = 0;
}
