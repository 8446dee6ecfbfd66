// Interrupt hook: the three signals are caught and noted while the hook is
// installed; once removed they end the process again. Each case runs in a
// child process so a signal cannot end the test runner.
#include <gtest/gtest.h>

#include <csignal>
#include <unistd.h>

#include "qelesxin_i.h"
#include "qelos_i.h"

namespace {

// Exits with a distinct code at the first check that fails.
void Check(bool condition, int code)
{
    if (!condition) {
        _exit(code);
    }
}

void CaughtThenDefault(int signal)
{
    QelInstallInterruptHook(true);
    Check(QelIsInterrupted() == 0, 2);
    raise(signal);
    Check(QelIsInterrupted() == 1, 3);
    QelClearInterrupt();
    Check(QelIsInterrupted() == 0, 4);
    raise(signal);  // still caught: the handler re-armed itself
    Check(QelIsInterrupted() == 1, 5);
    QelInstallInterruptHook(true);  // installing clears the flag
    Check(QelIsInterrupted() == 0, 6);
    QelInstallInterruptHook(false);
    raise(signal);
    _exit(7);
}

}  // namespace

using InterruptHookDeathTest = ::testing::Test;

TEST_F(InterruptHookDeathTest, SigintIsCaughtThenEndsTheProcessWhenRemoved)
{
    EXPECT_EXIT(CaughtThenDefault(SIGINT), testing::KilledBySignal(SIGINT), "");
}

TEST_F(InterruptHookDeathTest, SigabrtIsCaughtThenEndsTheProcessWhenRemoved)
{
    EXPECT_EXIT(CaughtThenDefault(SIGABRT), testing::KilledBySignal(SIGABRT), "");
}

TEST_F(InterruptHookDeathTest, SigtrapIsCaughtThenEndsTheProcessWhenRemoved)
{
    EXPECT_EXIT(CaughtThenDefault(SIGTRAP), testing::KilledBySignal(SIGTRAP), "");
}

TEST_F(InterruptHookDeathTest, HandlerInstallsTheHookForAllThreeSignals)
{
    EXPECT_EXIT(
        {
            QelInstallInterruptHook(false);
            _QelInterruptHandler(SIGINT);
            Check(QelIsInterrupted() == 1, 2);
            raise(SIGINT);
            raise(SIGABRT);
            raise(SIGTRAP);
            Check(QelIsInterrupted() == 1, 3);
            _exit(0);
        },
        testing::ExitedWithCode(0), "");
}

TEST_F(InterruptHookDeathTest, AllThreeSignalsAreNotedWhileWorkGoesOn)
{
    EXPECT_EXIT(
        {
            QelInstallInterruptHook(true);
            int work = 0;
            for (int signal : {SIGINT, SIGABRT, SIGTRAP}) {
                QelClearInterrupt();
                raise(signal);
                Check(QelIsInterrupted() == 1, 10 + work);
                work++;
            }
            _exit(work == 3 ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}
