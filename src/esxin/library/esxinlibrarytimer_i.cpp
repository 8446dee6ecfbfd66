// The interval timer: two callback slots on the single real-time interval
// timer of the process (SIGALRM). Both slots arm the same process timer, so
// a second registration replaces the period of the first, and the alarm
// handler calls only slot 0's callback.
#include <cerrno>
#include <csignal>
#include <sys/time.h>

#include "esxinlibrary_i.h"
#include "kepdebugcategories.h"
#include "kepos_debug.h"
#include "kepos_time.h"

namespace {
struct TimerSlot {
    KEP_TIMER_CALLBACK Callback;
    uint32_t Used;
    long IntervalSeconds;
    long IntervalMicroseconds;
    long FirstSeconds;
    long FirstMicroseconds;
    void *UserData;
};

TimerSlot g_slots[2] = {};

void AlarmHandler(int)
{
    if (g_slots[0].Callback != nullptr) {
        g_slots[0].Callback(g_slots[0].UserData);
    }
}

void EmptyAlarmHandler(int) {}

void InstallAlarmHandler(void (*handler)(int))
{
    struct sigaction action = {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    sigaction(SIGALRM, &action, nullptr);
}

int ArmProcessTimer(const TimerSlot &slot)
{
    struct itimerval value = {};
    value.it_interval.tv_sec = slot.IntervalSeconds;
    value.it_interval.tv_usec = slot.IntervalMicroseconds;
    value.it_value.tv_sec = slot.FirstSeconds;
    value.it_value.tv_usec = slot.FirstMicroseconds;
    return setitimer(ITIMER_REAL, &value, nullptr);
}

void ClearTimerValues(TimerSlot &slot)
{
    slot.Used = 0;
    slot.IntervalSeconds = 0;
    slot.IntervalMicroseconds = 0;
    slot.FirstSeconds = 0;
    slot.FirstMicroseconds = 0;
}
} // namespace

KEP_STATUS KepRegisterTimerCallback(KEP_TIMER_CALLBACK Callback, uint32_t *PeriodMilliseconds, void *UserData,
                                    uint32_t *TimerId)
{
    if (Callback == nullptr || PeriodMilliseconds == nullptr || TimerId == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    TimerSlot *slot = nullptr;
    if (g_slots[0].Used == 0) {
        slot = &g_slots[0];
    } else if (g_slots[1].Used == 0) {
        slot = &g_slots[1];
    } else {
        return KEP_STATUS_TIMER_CALLBACK_FAILED;
    }
    slot->Callback = Callback;
    slot->UserData = UserData;
    slot->IntervalSeconds = static_cast<long>(*PeriodMilliseconds / 1000);
    slot->IntervalMicroseconds = static_cast<long>((*PeriodMilliseconds % 1000) * 1000);
    slot->FirstSeconds = slot->IntervalSeconds;
    slot->FirstMicroseconds = slot->IntervalMicroseconds;
    slot->Used = 1;
    if (ArmProcessTimer(*slot) != 0) {
        int error = errno;
        *slot = TimerSlot{};
        KepDebugPrint(KEP_DEBUG_OS, "KepRegisterTimerCallback: settimer failed, errno = %d\n", error);
        return KEP_INVALID_PARAMETER;
    }
    InstallAlarmHandler(AlarmHandler);
    *TimerId = slot->Used;
    return KEP_SUCCESS;
}

KEP_STATUS KepUnregisterTimerCallback(uint32_t TimerId)
{
    // A free slot (used mark 0) never matches, so an ID of 0 cannot stop a
    // timer that another registration still holds.
    TimerSlot *slot = nullptr;
    if (TimerId != 0 && g_slots[0].Used == TimerId) {
        slot = &g_slots[0];
    } else if (TimerId != 0 && g_slots[1].Used == TimerId) {
        slot = &g_slots[1];
    } else {
        return KEP_STATUS_TIMER_CALLBACK_FAILED;
    }
    uint32_t milliseconds = static_cast<uint32_t>(slot->IntervalMicroseconds / 1000);
    ClearTimerValues(*slot);
    ArmProcessTimer(*slot);
    KepDelayMilliseconds(milliseconds + 11);
    InstallAlarmHandler(EmptyAlarmHandler);
    return KEP_SUCCESS;
}

void _KepClearTimerSlots(void)
{
    g_slots[0] = TimerSlot{};
    g_slots[1] = TimerSlot{};
    ArmProcessTimer(g_slots[0]);
    InstallAlarmHandler(SIG_DFL);
}
