// The node's family hook table: 108 slots numbered 2 to 109, each at its
// number of pointers into the node, in the order of the slot list.
#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

#include "broxapi.h"

namespace {

#define SLOT_OFFSET(member) (offsetof(BROX_ADAPTER_NODE, Functions) + offsetof(BROX_FUNCTION_TABLE, member))

TEST(FunctionTable, SlotsAreNumberedTwoToOneHundredNineWithoutGaps)
{
    std::vector<unsigned> numbers;
#define BROX_SLOT(Index, Member, Result, Empty, ...) numbers.push_back(Index);
#include "broxslots.inc"
#undef BROX_SLOT
    ASSERT_EQ(BROX_FUNCTION_TABLE_SLOT_COUNT, numbers.size());
    for (size_t i = 0; i < numbers.size(); i++) {
        EXPECT_EQ(BROX_FUNCTION_TABLE_FIRST_SLOT + i, numbers[i]);
    }
    EXPECT_EQ(108u * sizeof(void *), sizeof(BROX_FUNCTION_TABLE));
    EXPECT_EQ(13u, BROX_SLOT_FuncInitialize);
    EXPECT_EQ(80u, BROX_SLOT_FuncGetSupportedTests);
    EXPECT_EQ(109u, BROX_SLOT_FuncTestTimeToLink);
}

TEST(FunctionTable, EmptyHooksAnswerNotImplementedUnlessTheirEntrySaysOtherwise)
{
    EXPECT_EQ(KEP_STATUS_NOT_IMPLEMENTED, BROX_EMPTY_FuncLoopback);
    EXPECT_EQ(KEP_STATUS_NOT_IMPLEMENTED, BROX_EMPTY_FuncTestEeprom);
    EXPECT_EQ(KEP_STATUS_NOT_IMPLEMENTED, BROX_EMPTY_FuncTestTdr);
    EXPECT_EQ(KEP_STATUS_NOT_IMPLEMENTED, BROX_EMPTY_FuncGetSupportedTests);
    EXPECT_EQ(0u, BROX_EMPTY_FuncInitialize);
    EXPECT_EQ(0u, BROX_EMPTY_FuncSpareHookB);
}

TEST(FunctionTable, EachSlotSitsAtItsNumberOfPointersIntoTheNode)
{
    struct Row {
        size_t offset;
        unsigned slot;
    };
    const Row rows[] = {
        {offsetof(BROX_ADAPTER_NODE, AdapterHandle), 0},
        {offsetof(BROX_ADAPTER_NODE, MacAddress), 1},
        {SLOT_OFFSET(FuncLoopback), 2},
        {SLOT_OFFSET(FuncCountTransmittedPacket), 7},
        {SLOT_OFFSET(FuncPostInitialize), 8},
        {SLOT_OFFSET(FuncSpareHookA), 11},
        {SLOT_OFFSET(FuncInitialize), 13},
        {SLOT_OFFSET(FuncTestRegisters), 24},
        {SLOT_OFFSET(FuncTestEeprom), 36},
        {SLOT_OFFSET(FuncSpareHookB), 43},
        {SLOT_OFFSET(FuncSpareHookC), 64},
        {SLOT_OFFSET(FuncGetSupportedTests), 80},
        {SLOT_OFFSET(FuncPollForValidLink), 83},
        {SLOT_OFFSET(FuncTestIwarpLoopback), 100},
        {SLOT_OFFSET(FuncGetHwStatistics), 108},
        {SLOT_OFFSET(FuncTestTimeToLink), 109},
    };
    for (const Row &row : rows) {
        EXPECT_EQ(row.slot * sizeof(void *), row.offset) << "slot " << row.slot;
    }
    // The test counters follow the last hook.
    EXPECT_EQ(110u * sizeof(void *), offsetof(BROX_ADAPTER_NODE, Statistics));
}

TEST(FunctionTable, ClearingEmptiesEverySlotAndNothingElse)
{
    BROX_ADAPTER_NODE node = {};
    node.InitFlags = 0x68001020u;
    void **slots = reinterpret_cast<void **>(&node.Functions);
    for (unsigned i = 0; i < BROX_FUNCTION_TABLE_SLOT_COUNT; i++) {
        slots[i] = &node;
    }
    _BroxClearFunctionTable(&node);
    for (unsigned i = 0; i < BROX_FUNCTION_TABLE_SLOT_COUNT; i++) {
        EXPECT_EQ(nullptr, slots[i]) << "slot " << i + 2;
    }
    EXPECT_EQ(0x68001020u, node.InitFlags);
    _BroxClearFunctionTable(nullptr);
    EXPECT_EQ(1u, _BroxInitializeFunctionTable(nullptr, nullptr));
}

}  // namespace
