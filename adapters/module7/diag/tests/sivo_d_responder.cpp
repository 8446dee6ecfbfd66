// The 100-gigabit responder test: the library's responder loop on the
// started adapter while the firmware reports no link event but the link
// change.
#include "broxeng_responder.h"
#include "broxdiag_engine.h"
#include "kepdebugcategories.h"
#include "kepos_debug.h"
#include "sivo_d_timing.h"

KEP_STATUS _BroxSivoTestResponder(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters, uint32_t Value,
                                  int32_t *StopFlag)
{
    (void)Value;  // the responder takes the link as the start leaves it
    KepDebugPrint(KEP_DEBUG_DIAG, "Entering %s\n", "_BroxSivoTestResponder");
    if (Node == nullptr) {
        KepDebugPrint(KEP_DEBUG_DIAG, "Invalid node.\n");
        return KEP_INVALID_PARAMETER;
    }
    (void)_BroxStartAdapterForTest(Node, Parameters, nullptr, true);
    if (!_BroxSivoSetLinkEventMask(Node, true)) {
        KepDebugPrint(KEP_DEBUG_DIAG, "Could not set event mask.\n");
        return KEP_INVALID_PARAMETER;
    }
    const KEP_STATUS status = _BroxGenericResponder(Node, Parameters, StopFlag);
    if (!_BroxSivoSetLinkEventMask(Node, false)) {
        KepDebugPrint(KEP_DEBUG_DIAG, "Could not clean set masks. \n");
    }
    return status;
}
