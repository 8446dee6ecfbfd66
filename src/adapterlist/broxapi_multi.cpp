// The library's table of adapters for multi-adapter tests: 16 rows filled
// in order, process-wide.
#include <cstring>

#include "broxapi.h"

namespace {

BROX_MULTI_ADAPTER_ENTRY g_multiAdapterTable[BROX_MULTI_ADAPTER_ENTRIES];
uint32_t g_multiAdapterCount = 0;

}  // namespace

KEP_STATUS BroxAddMultipleAdapterEntry(BROX_ADAPTER_NODE *Node, const uint8_t *MacAddress, uint32_t Role)
{
    if (Node == nullptr || MacAddress == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    if (g_multiAdapterCount >= BROX_MULTI_ADAPTER_ENTRIES) {
        return BROX_STATUS_MULTI_ADAPTER_LIST_FULL;
    }
    BROX_MULTI_ADAPTER_ENTRY &row = g_multiAdapterTable[g_multiAdapterCount];
    row.Node = Node;
    std::memcpy(row.DestinationMacAddress, MacAddress, sizeof(row.DestinationMacAddress));
    row.Role = Role;
    row.NoLink = 0;
    g_multiAdapterCount++;
    return KEP_SUCCESS;
}

BROX_MULTI_ADAPTER_ENTRY *BroxGetMultipleAdapterTable(void) { return g_multiAdapterTable; }

uint32_t BroxGetMultipleAdapterCount(void) { return g_multiAdapterCount; }

KEP_STATUS BroxClearMultipleAdapterTable(void)
{
    for (BROX_MULTI_ADAPTER_ENTRY &row : g_multiAdapterTable) {
        row.Node = nullptr;
        std::memset(row.DestinationMacAddress, 0, sizeof(row.DestinationMacAddress));
        row.Role = 0;
    }
    g_multiAdapterCount = 0;
    return KEP_SUCCESS;
}
