// The 100-gigabit time-to-link test: the library's measurement while the
// firmware reports no link event but the link change.
#include "broxfeatures.h"
#include "kepdebugcategories.h"
#include "kepos_debug.h"
#include "sivo_d_timing.h"
#include "sivo_i.h"
#include "sivo_port_cmds.h"
#include "sivo_status.h"

namespace {
// Every link event masked but the link change; none masked.
constexpr uint16_t kLinkChangeOnly = 0xFFFD;
constexpr uint16_t kNoEventMasked = 0;
}  // namespace

bool _BroxSivoSetLinkEventMask(BROX_ADAPTER_NODE *Node, bool LinkChangeOnly)
{
    sivo_hw *hw = Node != nullptr ? _KepSivoGetHw(Node->AdapterHandle) : nullptr;
    if (hw == nullptr) {
        return false;
    }
    return sivo_aq_set_event_mask(hw, hw->pf_id, LinkChangeOnly ? kLinkChangeOnly : kNoEventMasked, nullptr) ==
           SIVO_SUCCESS;
}

KEP_STATUS _BroxSivoTestTimeToLink(BROX_ADAPTER_NODE *Node, KEP_LINK_SETTINGS *LinkSettings, uint32_t Timeout,
                                   uint32_t *Milliseconds)
{
    (void)Timeout;  // the measurement waits the library's own link time-out
    KepDebugPrint(KEP_DEBUG_DIAG, "Entering %s\n", "_BroxSivoTestTimeToLink");
    if (!_BroxSivoSetLinkEventMask(Node, true)) {
        KepDebugPrint(KEP_DEBUG_GET_LINK, "Could not set event mask.\n");
        return KEP_INVALID_PARAMETER;
    }
    const uint32_t measured = _BroxGenericTestTimeToLink(Node, LinkSettings, nullptr);
    if (Milliseconds != nullptr) {
        *Milliseconds = measured;
    }
    if (!_BroxSivoSetLinkEventMask(Node, false)) {
        KepDebugPrint(KEP_DEBUG_GET_LINK, "Could not set event mask. - CLEANUP \n");
    }
    return KEP_SUCCESS;
}
