// The two 10-gigabit hooks every open runs: the statistics buffer and the
// preferred loopback mode.
#include "broxfamilyhooks.h"
#include "kepfunctiontable.h"
#include "kepoffload.h"
#include "tesk_d.h"
#include "tesk_d_facts.h"

KEP_STATUS _BroxTeskPostInitialize(BROX_ADAPTER_NODE *Node)
{
    return _BroxAllocateHwStatistics(Node, BROX_TESK_HW_STATISTICS_BYTES);
}

KEP_STATUS _BroxTeskInitHook(BROX_ADAPTER_NODE *Node, uint32_t InitFlags)
{
    if (Node == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    uint32_t mode = KEP_LOOPBACK_TRANSCEIVER;
    if ((InitFlags & BROX_INIT_TEST_RESOURCES) != 0) {
        // The list of slot 80 is in the table already: the filler ran first.
        mode = BroxIsTestSupported(Node, BROX_TEST_PHY_LOOPBACK) ? KEP_LOOPBACK_PHY : KEP_LOOPBACK_MAC;
        const TESK_DIAG_GENERATION *generation = _BroxTeskGetGeneration(KepGetMacType(Node->AdapterHandle));
        if ((generation->Facts & TESK_DIAG_GEN_PREFERS_MAC_LOOPBACK) != 0) {
            mode = KEP_LOOPBACK_MAC;
        }
    }
    Node->PreferredLoopbackMode = static_cast<int32_t>(mode);
    return KEP_SUCCESS;
}
