// The tests an adapter supports: the family's list, or in driverless mode
// the few that need no driver, with the loopback test added where the
// list has one of the loopbacks it stands for.
#include <algorithm>

#include "broxfamilyhooks.h"
#include "broxtests.h"
#include "kepbringup.h"
#include "kepdebugcategories.h"
#include "kepmactypes.h"
#include "kepmodule.h"
#include "kepos_debug.h"

namespace {

// The ids of the driverless list, by place.
constexpr uint32_t kDriverlessIds[] = {BROX_TEST_EEPROM, BROX_TEST_REGISTER, BROX_TEST_FIFO};
constexpr uint32_t kFifoPlace = 2;

bool IsFamily(BROX_ADAPTER_NODE *Node, KEP_MODULE_ID Module)
{
    return KepIsDeviceSupportedByModule(&Node->DeviceLocation, Module);
}

// Writes the places the capacity allows; the count stays as the caller gave it.
void FillDriverlessList(BROX_ADAPTER_NODE *Node, uint32_t Capacity, uint32_t *Ids)
{
    const bool gigabit40 = IsFamily(Node, KEP_MODULE_ID_40G);
    const bool gigabit100 = IsFamily(Node, KEP_MODULE_ID_100G);
    uint32_t place = 0;
    if (!gigabit40 || (Node->InitFlags & BROX_INIT_DRIVERLESS_TESTS) != 0) {
        for (; place < kFifoPlace && place < Capacity; place++) {
            Ids[place] = kDriverlessIds[place];
        }
    }
    if (!gigabit40 && !gigabit100 && Capacity > kFifoPlace) {
        Ids[kFifoPlace] = kDriverlessIds[kFifoPlace];
    }
}

bool IsStandInForLoopback(uint32_t Id)
{
    return Id == BROX_TEST_MAC_LOOPBACK || Id == BROX_TEST_PHY_LOOPBACK || Id == BROX_TEST_SWITCH_LOOPBACK;
}

}  // namespace

KEP_STATUS BroxGetSupportedTests(BROX_ADAPTER_NODE *Node, uint32_t *Count, uint32_t *Ids, uint32_t, uint32_t)
{
    if (Node == nullptr || Count == nullptr) {
        KepDebugPrint(KEP_DEBUG_DIAG, "ERROR: Invalid parameter.\n");
        return KEP_INVALID_PARAMETER;
    }
    if (Ids == nullptr) {
        *Count = BROX_SUPPORTED_TESTS_MAX;
        return KEP_STATUS_NOT_ENOUGH_SPACE;
    }
    const uint32_t capacity = *Count;
    if (KepIsDriverlessMode()) {
        FillDriverlessList(Node, capacity, Ids);
    } else {
        const KEP_STATUS status = Node->Functions.FuncGetSupportedTests != nullptr
                                      ? Node->Functions.FuncGetSupportedTests(Node, Count, Ids)
                                      : BROX_EMPTY_FuncGetSupportedTests;
        if (status != KEP_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_DIAG, "ERROR: Failed to get supported tests.\n");
            return status;
        }
    }
    // The loopback test stands for the MAC, PHY and switch loopbacks. It is
    // added only where the caller's array has a place left for it.
    const uint32_t count = *Count;
    if (count >= 1 && count < BROX_SUPPORTED_TESTS_MAX && count < capacity) {
        const uint32_t *begin = Ids;
        const uint32_t *end = Ids + count;
        if (std::find(begin, end, uint32_t{BROX_TEST_LOOPBACK}) == end && std::any_of(begin, end, IsStandInForLoopback)) {
            Ids[count] = BROX_TEST_LOOPBACK;
            *Count = count + 1;
        }
    }
    return KEP_SUCCESS;
}

bool BroxIsTestSupported(BROX_ADAPTER_NODE *Node, uint32_t TestId)
{
    uint32_t ids[BROX_SUPPORTED_TESTS_MAX] = {};
    uint32_t count = BROX_SUPPORTED_TESTS_MAX;
    (void)BroxGetSupportedTests(Node, &count, ids);
    const uint32_t *begin = ids;
    const uint32_t *end = ids + std::min(count, BROX_SUPPORTED_TESTS_MAX);
    return std::find(begin, end, TestId) != end;
}
