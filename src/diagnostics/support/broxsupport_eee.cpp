// The periodic callback of the EEE tests: it ends the test once the adapter
// shows low-power idle, or with an error when that takes too long.
#include "broxsupport.h"
#include "kepfunctiontable.h"
#include "kepos_debug.h"

void BroxEeeTestCallback(void *Context)
{
    auto *context = static_cast<BROX_EEE_CALLBACK_CONTEXT *>(Context);
    KepDebugPrint(BROX_DEBUG_ENGINE, "BroxEeeTestCallback: Running the EEE test callback.\n");
    BROX_ADAPTER_NODE *node = context->Node;
    context->ElapsedMilliseconds += node->TxRxCallback.IntervalMilliseconds;
    if (context->ElapsedMilliseconds > BROX_EEE_TEST_TIME_LIMIT_MS) {
        KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "BroxEeeTestCallback: Error, test took too much time.\n");
        *context->StopFlag = BROX_STOP_NOW;
        *context->Status = BROX_STATUS_LOW_POWER_IDLE_NOT_ACHIEVED;
        context->Finished = 1;
    }
    // A failed read leaves the value as it starts: still waiting.
    uint32_t pending = 1;
    (void)KepGetEeeParameter(node->AdapterHandle, BROX_EEE_PARAMETER_LPI_PENDING, &pending);
    if (pending == 0) {
        *context->StopFlag = BROX_STOP_NOW;
        context->Finished = 1;
    }
}
