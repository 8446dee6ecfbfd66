// The two 1-gigabit hooks every open runs: the statistics buffer and the
// preferred loopback mode.
#include "broxfamilyhooks.h"
#include "kepfunctiontable.h"
#include "keplink.h"
#include "kepoffload.h"
#include "olvi_d.h"
#include "olvi_d_facts.h"
#include "olvi_link.h"
#include "olvi_table.h"

KEP_STATUS _BroxOlviPostInitialize(BROX_ADAPTER_NODE *Node)
{
    return _BroxAllocateHwStatistics(Node, BROX_OLVI_HW_STATISTICS_BYTES);
}

KEP_STATUS _BroxOlviInitHook(BROX_ADAPTER_NODE *Node, uint32_t InitFlags)
{
    if (Node == nullptr) {
        return KEP_SUCCESS;
    }
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    const OLVI_DIAG_MAC_FACTS *mac = _BroxOlviGetMacFacts(KepGetMacType(handle));
    uint32_t mode = KEP_LOOPBACK_PHY;
    if ((InitFlags & BROX_INIT_TEST_RESOURCES) != 0) {
        if (!BroxIsTestSupported(Node, BROX_TEST_PHY_LOOPBACK)) {
            mode = KEP_LOOPBACK_MAC;
        } else if (KepGetMediaType(handle) == KEP_MEDIA_COPPER) {
            mode = KepGetLinkMode(handle) == OLVI_LINK_MODE_SGMII ? KEP_LOOPBACK_MAC : KEP_LOOPBACK_PHY;
        } else {
            mode = (mac->Facts & OLVI_DIAG_PHY_LOOPBACK_OFF_COPPER) != 0 ? KEP_LOOPBACK_PHY : KEP_LOOPBACK_TRANSCEIVER;
        }
    }
    if (_KepOlviIsFpgaPlatform(handle)) {
        mode = KEP_LOOPBACK_PHY;
    }
    if ((mac->Facts & OLVI_DIAG_PREFERS_MAC_LOOPBACK) != 0) {
        mode = KEP_LOOPBACK_MAC;
    }
    Node->PreferredLoopbackMode = static_cast<int32_t>(mode);
    return KEP_SUCCESS;
}
