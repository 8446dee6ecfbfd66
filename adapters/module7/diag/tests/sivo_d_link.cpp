// The 100-gigabit poll for a usable link: the library's wait, for the MAC
// type's default time-out when none is given (the W26 second generation
// takes longer to bring its link up).
#include "broxdiag_engine.h"
#include "kepadapter.h"
#include "kepmactypes.h"
#include "kepos_debug.h"
#include "sivo_d_tests.h"
#include "sivo_i.h"

namespace {
constexpr uint32_t kSlowLinkTimeoutMs = 55000;
constexpr uint32_t kLinkTimeoutMs = 20000;
} // namespace

bool _BroxSivoPollForValidLink(BROX_ADAPTER_NODE *Node, int32_t *StopFlag, uint32_t TimeoutMilliseconds)
{
    KepDebugPrint(BROX_DEBUG_ENTRY_TRACE, "Entering %s\n", "_BroxSivoPollForValidLink");
    if (Node == nullptr) {
        KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "Invalid parameter\n");
        return false;
    }
    const KEP_ADAPTER_STRUCTURE *adapter = _KepSivoGetAdapter(Node->AdapterHandle);
    if (adapter == nullptr) {
        KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "Invalid adapter structure\n");
        return false;
    }
    if (TimeoutMilliseconds == 0) {
        TimeoutMilliseconds = adapter->MacType == KEP_MAC_TYPE_100G_W26_2 ? kSlowLinkTimeoutMs : kLinkTimeoutMs;
    }
    return _BroxPollLinkStateUntilValid(Node, StopFlag, TimeoutMilliseconds);
}
