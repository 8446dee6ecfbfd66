// The two 40-gigabit hooks every open runs: the statistics buffer and the
// preferred loopback mode.
#include "broxfamilyhooks.h"
#include "dorv_d.h"
#include "dorv_d_facts.h"
#include "kepmactypes.h"

KEP_STATUS _BroxDorvPostInitialize(BROX_ADAPTER_NODE *Node)
{
    return _BroxAllocateHwStatistics(Node, BROX_DORV_HW_STATISTICS_BYTES);
}

KEP_STATUS _BroxDorvInitHook(BROX_ADAPTER_NODE *Node, uint32_t)
{
    if (Node == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    const DORV_DIAG_FACTS facts = _BroxDorvGetFacts(Node);
    // The second generation and partitioned ports loop back in the switch.
    const bool switchLoopback =
        facts.MacType == KEP_MAC_TYPE_40G_GENERATION_2 || facts.NparEnabled || facts.ParvelMode;
    Node->PreferredLoopbackMode = static_cast<int32_t>(switchLoopback ? BROX_LOOPBACK_SWITCH : KEP_LOOPBACK_MAC);
    return KEP_SUCCESS;
}
