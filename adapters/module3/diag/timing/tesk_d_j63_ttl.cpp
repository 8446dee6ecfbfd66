// The J63's time-to-link test: the library's measurement while the
// firmware reports no link event but the link change.
#include "kepadapter.h"
#include "kepdebugcategories.h"
#include "kepos_debug.h"
#include "broxfeatures.h"
#include "tesk_d_timing.h"
#include "tesk_i.h"
#include "tesk_j63_link.h"

namespace {
// Every link event masked but the link change; none masked.
constexpr uint16_t kLinkChangeOnly = 0xFFFD;
constexpr uint16_t kNoEventMasked = 0;
}  // namespace

int32_t _BroxJ63SetLinkEventMask(tesk_hw *Hw, bool LinkChangeOnly)
{
    return tesk_aci_set_event_mask(Hw, static_cast<uint8_t>(Hw->bus.func),
                                   LinkChangeOnly ? kLinkChangeOnly : kNoEventMasked);
}

KEP_STATUS _BroxJ63TestTimeToLink(BROX_ADAPTER_NODE *Node, KEP_LINK_SETTINGS *LinkSettings, uint32_t Timeout,
                                  uint32_t *Milliseconds)
{
    (void)Timeout;  // the measurement waits the library's own link time-out
    KepDebugPrint(KEP_DEBUG_DIAG, "Entering %s\n", "_BroxJ63TestTimeToLink");
    if (Node == nullptr) {
        KepDebugPrint(KEP_DEBUG_DIAG, "ERROR: Invalid node.\n");
        return KEP_INVALID_PARAMETER;
    }
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    if (!KEP_IS_ADAPTER_VALID(static_cast<const KEP_ADAPTER_STRUCTURE *>(handle))) {
        KepDebugPrint(KEP_DEBUG_DIAG, "ERROR: Invalid handle.\n");
        return KEP_INVALID_PARAMETER;
    }
    if (Milliseconds == nullptr) {
        KepDebugPrint(KEP_DEBUG_DIAG, "ERROR: TimeToLink is NULL.\n");
        return KEP_INVALID_PARAMETER;
    }
    tesk_hw *hw = _KepTeskGetHw(handle);
    if (hw == nullptr) {
        KepDebugPrint(KEP_DEBUG_DIAG, "ERROR: HW pointer is NULL\n");
        return KEP_INVALID_PARAMETER;
    }
    int32_t status = _BroxJ63SetLinkEventMask(hw, true);
    if (status != TESK_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_DIAG, "ERROR: Could not set event mask (SC %d).\n", status);
        return BROX_STATUS_HW_CONFIGURATION_FAILURE;
    }
    *Milliseconds = _BroxGenericTestTimeToLink(Node, LinkSettings, nullptr);
    status = _BroxJ63SetLinkEventMask(hw, false);
    if (status != TESK_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_DIAG, "ERROR: Could not clean set event mask (SC %d).\n", status);
        return BROX_STATUS_HW_CONFIGURATION_FAILURE;
    }
    return KEP_SUCCESS;
}
