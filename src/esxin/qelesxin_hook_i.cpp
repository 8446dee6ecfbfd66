// Interrupt hook: while installed, SIGINT, SIGABRT and SIGTRAP are caught,
// noted in a flag and otherwise ignored, so the interrupted work goes on.
#include <csignal>

#include "qelesxin_i.h"

namespace {
volatile sig_atomic_t g_Interrupted = 0;

void SetHandler(int Signal, void (*Handler)(int))
{
    struct sigaction action = {};
    action.sa_handler = Handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(Signal, &action, nullptr);
}
}  // namespace

void _QelInterruptHandler(int)
{
    // Re-arm first (which clears the flag), then note the interrupt.
    QelInstallInterruptHook(true);
    g_Interrupted = 1;
}

void QelInstallInterruptHook(bool Install)
{
    if (Install) {
        SetHandler(SIGINT, _QelInterruptHandler);
        SetHandler(SIGABRT, _QelInterruptHandler);
        SetHandler(SIGTRAP, _QelInterruptHandler);
        g_Interrupted = 0;
    } else {
        SetHandler(SIGINT, SIG_DFL);
        SetHandler(SIGTRAP, SIG_DFL);
        SetHandler(SIGABRT, SIG_DFL);
    }
}

uint8_t QelIsInterrupted(void) { return g_Interrupted != 0 ? 1 : 0; }

void QelClearInterrupt(void) { g_Interrupted = 0; }
