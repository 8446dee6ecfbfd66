// What every test entry shares: its begin and end lines, the reset before
// the hook, and the hook call with TestProgress around it.
#pragma once

#include <cstdint>

#include "broxapi.h"
#include "kepdebugcategories.h"
#include "kepos_debug.h"
#include "kepstatus.h"

// The category of the test entries' lines, and of the begin lines of the
// later self-tests.
#define BROX_DEBUG_TEST_LINES KEP_DEBUG_DIAG
#define BROX_DEBUG_TEST_SETUP_LINES 0x110000u
// The category of the lines that tell why a test could not run.
#define BROX_DEBUG_TEST_FAILURE 0x900000u

// Prints "<Prefix> returning %08x - %s\n" with the status and its text.
void _BroxPrintTestEnd(const char *Prefix, KEP_STATUS Status);
// Resets the node's adapter: 0 when it came back, else 0xC86B600C.
KEP_STATUS _BroxResetForTest(BROX_ADAPTER_NODE *Node);
// The stop flag the caller gave, set to 0, or Local (set to 0) when none.
int32_t *_BroxStartStopFlag(int32_t *StopFlag, int32_t *Local);

// Calls the node's hook, with TestProgress 1 while it runs when Progress
// is set; an empty slot answers 0xC86A0003.
template <auto Member, typename... Arguments>
KEP_STATUS _BroxCallTestHook(BROX_ADAPTER_NODE *Node, bool Progress, Arguments... Args)
{
    if (Node->Functions.*Member == nullptr) {
        return KEP_STATUS_NOT_IMPLEMENTED;
    }
    if (Progress) {
        Node->TestProgress = 1;
    }
    const KEP_STATUS status = (Node->Functions.*Member)(Node, Args...);
    if (Progress) {
        Node->TestProgress = 0;
    }
    return status;
}
