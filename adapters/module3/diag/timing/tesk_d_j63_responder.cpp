// The J63's responder test: the library's responder loop on the started
// adapter while the firmware reports no link event but the link change.
#include "broxdiag_engine.h"
#include "broxeng_responder.h"
#include "devicegen_i.h"
#include "kepadapter.h"
#include "kepdebugcategories.h"
#include "kepos_debug.h"
#include "tesk_d_timing.h"
#include "tesk_i.h"

KEP_STATUS _BroxJ63TestResponder(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters, uint32_t Value,
                                 int32_t *StopFlag)
{
    (void)Value;  // the responder takes the link as the start leaves it
    KepDebugPrint(KEP_DEBUG_DIAG, "Entering %s\n", "_BroxJ63TestResponder");
    if (Node == nullptr) {
        KepDebugPrint(KEP_DEBUG_DIAG, "Invalid node.\n");
        return KEP_INVALID_PARAMETER;
    }
    (void)_BroxStartAdapterForTest(Node, Parameters, nullptr, true);
    tesk_hw *hw = _KepTeskGetHw(Node->AdapterHandle);
    if (hw == nullptr || _BroxJ63SetLinkEventMask(hw, true) != TESK_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_DIAG, "Could not set event mask.\n");
        return KEP_INVALID_PARAMETER;
    }
    const KEP_STATUS status = _BroxGenericResponder(Node, Parameters, StopFlag);
    if (_BroxJ63SetLinkEventMask(hw, false) != TESK_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_DIAG, "Could not clean set event mask.\n");
    }
    (void)KepStopAdapter(Node->AdapterHandle);
    return status;
}
