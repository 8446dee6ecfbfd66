// The two 100-gigabit hooks every open runs and the supported-test list.
#include <initializer_list>

#include "broxfamilyhooks.h"
#include "kepbringup.h"
#include "kepdebugcategories.h"
#include "kepos_debug.h"
#include "sivo_d.h"

KEP_STATUS _BroxSivoPostInitialize(BROX_ADAPTER_NODE *Node)
{
    return _BroxAllocateHwStatistics(Node, BROX_SIVO_HW_STATISTICS_BYTES);
}

KEP_STATUS _BroxSivoInitHook(BROX_ADAPTER_NODE *Node, uint32_t)
{
    if (Node == nullptr) {
        KepDebugPrint(KEP_DEBUG_FAILURE, "ERROR: Invalid adapter node.\n");
        return KEP_INVALID_PARAMETER;
    }
    Node->PreferredLoopbackMode = static_cast<int32_t>(KEP_LOOPBACK_MAC);
    return KEP_SUCCESS;
}

KEP_STATUS _BroxSivoGetSupportedTests(BROX_ADAPTER_NODE *Node, uint32_t *Count, uint32_t *Ids)
{
    if (Node == nullptr || Count == nullptr || Ids == nullptr) {
        KepDebugPrint(KEP_DEBUG_DIAG, "ERROR: Null pointer as parameter.\n");
        return KEP_INVALID_PARAMETER;
    }
    BroxSupportedTestList list(Count, Ids);
    const uint32_t flags = Node->InitFlags;
    list.Add(BROX_TEST_REGISTER);
    list.AddIf((flags & BROX_INIT_EEPROM_TESTS) != 0, BROX_TEST_EEPROM);
    if ((flags & BROX_INIT_TEST_RESOURCES) != 0) {
        if (!KepIsDriverlessMode()) {
            list.Add(BROX_TEST_MAC_LOOPBACK);
            list.Add(BROX_TEST_EXTERNAL_LOOPBACK);
        }
        for (uint32_t id : {BROX_TEST_NETWORK, BROX_TEST_LINK, BROX_TEST_WAKE_UP_FILTERS, BROX_TEST_INTERRUPT,
                            BROX_TEST_VLAN, BROX_TEST_TX_CHECKSUM_OFFLOAD, BROX_TEST_RX_CHECKSUM_OFFLOAD}) {
            list.Add(id);
        }
    }
    return list.Finish();
}
