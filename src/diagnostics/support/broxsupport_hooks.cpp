// The thin entries of the family hooks that no test entry brackets: each
// checks the node, answers for an empty slot and hands its arguments on.
#include "broxsupport.h"
#include "kepos_debug.h"

namespace {

// The category of the set-up lines printed before a hook runs.
constexpr uint32_t kSetupLineCategory = 0x110000u;
constexpr char kCloudFiltersLine[] = "\nSetting device filters for cloud traffic\n";

// The node's hook or its empty-slot answer; 1 for a null node.
template <auto Member, typename... Arguments>
KEP_STATUS CallHook(BROX_ADAPTER_NODE *Node, KEP_STATUS Empty, Arguments... Args)
{
    if (Node == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    if (Node->Functions.*Member == nullptr) {
        return Empty;
    }
    return (Node->Functions.*Member)(Node, Args...);
}

// Both cloud-filter hooks, after the line that announces them.
template <auto Member>
KEP_STATUS ConfigureCloudFilters(BROX_ADAPTER_NODE *Node, uint8_t Mode, void *Data)
{
    if (Node == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    KepDebugPrint(kSetupLineCategory, "%s", kCloudFiltersLine);
    return CallHook<Member>(Node, KEP_STATUS_NOT_IMPLEMENTED, Mode, Data);
}

}  // namespace

KEP_STATUS _BroxNotImplemented(void) { return KEP_STATUS_NOT_IMPLEMENTED; }

KEP_STATUS BroxUpdateThroughput(BROX_ADAPTER_NODE *Node, uint64_t, uint64_t, uint64_t, uint64_t, uint64_t)
{
    // The throughput hook takes the node alone: it samples the byte counts
    // itself.
    return CallHook<&BROX_FUNCTION_TABLE::FuncUpdateThroughput>(Node, KEP_STATUS_NOT_IMPLEMENTED);
}

KEP_STATUS BroxGetTransmittedBytes(BROX_ADAPTER_NODE *Node, uint64_t *Bytes)
{
    return CallHook<&BROX_FUNCTION_TABLE::FuncGetTransmittedBytes>(Node, KEP_STATUS_NOT_IMPLEMENTED, Bytes);
}

KEP_STATUS BroxGetReceivedBytes(BROX_ADAPTER_NODE *Node, uint64_t *Bytes)
{
    return CallHook<&BROX_FUNCTION_TABLE::FuncGetReceivedBytes>(Node, KEP_STATUS_NOT_IMPLEMENTED, Bytes);
}

KEP_STATUS BroxGetHwStatisticsSummary(BROX_ADAPTER_NODE *Node, uint64_t *Summary)
{
    if (Summary == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    return CallHook<&BROX_FUNCTION_TABLE::FuncGetHwStatisticsSummary>(Node, KEP_STATUS_NOT_IMPLEMENTED, Summary);
}

KEP_STATUS BroxGetHwStatistics(BROX_ADAPTER_NODE *Node, uint64_t *Statistics)
{
    if (Statistics == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    return CallHook<&BROX_FUNCTION_TABLE::FuncGetHwStatistics>(Node, KEP_STATUS_NOT_IMPLEMENTED, Statistics);
}

KEP_STATUS BroxGetCableQuality(BROX_ADAPTER_NODE *Node, uint32_t *Quality, BROX_CABLE_QUALITY *Details)
{
    if (Quality == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    return CallHook<&BROX_FUNCTION_TABLE::FuncGetCableQuality>(Node, KEP_STATUS_NOT_IMPLEMENTED, Quality, Details);
}

KEP_STATUS BroxGetXrqStatus(BROX_ADAPTER_NODE *Node, uint32_t *First, uint32_t *Second, uint32_t *Third,
                            uint32_t FirstValue, uint32_t SecondValue)
{
    if (Node == nullptr || First == nullptr || Second == nullptr || Third == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    const KEP_STATUS status = CallHook<&BROX_FUNCTION_TABLE::FuncGetXrqStatus>(
        Node, KEP_STATUS_NOT_IMPLEMENTED, First, Second, Third, FirstValue, SecondValue);
    if (status == KEP_STATUS_NOT_IMPLEMENTED) {
        *First = 0;
        *Second = 1;
        *Third = 0;
    }
    return status;
}

KEP_STATUS BroxSetupQorvixForTest(BROX_ADAPTER_NODE *Node, uint32_t *AddressCount, uint32_t *PoolCount,
                                  uint32_t *QueueStride, bool *StrideFlag, uint8_t Enable)
{
    if (Node == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    KepDebugPrint(kSetupLineCategory, "\nSetting Qorvix for test\n");
    return CallHook<&BROX_FUNCTION_TABLE::FuncSetupQorvixForTest>(Node, KEP_STATUS_NOT_IMPLEMENTED, AddressCount,
                                                                  PoolCount, QueueStride, StrideFlag, Enable);
}

KEP_STATUS BroxConfigureCloudFilters(BROX_ADAPTER_NODE *Node, uint8_t Mode, void *Data)
{
    return ConfigureCloudFilters<&BROX_FUNCTION_TABLE::FuncConfigureCloudFilters>(Node, Mode, Data);
}

KEP_STATUS BroxConfigureCloudFiltersAlt(BROX_ADAPTER_NODE *Node, uint8_t Mode, void *Data)
{
    return ConfigureCloudFilters<&BROX_FUNCTION_TABLE::FuncConfigureCloudFiltersAlt>(Node, Mode, Data);
}

KEP_STATUS BroxCallSpareHookA(BROX_ADAPTER_NODE *Node, uint64_t First, uint8_t Second, uint64_t Third,
                              uint64_t Fourth, uint64_t Fifth)
{
    return CallHook<&BROX_FUNCTION_TABLE::FuncSpareHookA>(Node, KEP_STATUS_NOT_IMPLEMENTED, First, Second, Third,
                                                          Fourth, Fifth);
}

KEP_STATUS BroxCallSpareHookB(BROX_ADAPTER_NODE *Node, uint64_t First, uint64_t Second, uint64_t Third,
                              uint64_t Fourth, uint64_t Fifth)
{
    if (Node == nullptr) {
        return BROX_EMPTY_FuncSpareHookB;
    }
    return CallHook<&BROX_FUNCTION_TABLE::FuncSpareHookB>(Node, BROX_EMPTY_FuncSpareHookB, First, Second, Third,
                                                          Fourth, Fifth);
}

KEP_STATUS BroxCallLaterMacTest(BROX_ADAPTER_NODE *Node, uint64_t First, uint64_t Second, uint64_t Third,
                                uint64_t Fourth, uint64_t Fifth)
{
    return CallHook<&BROX_FUNCTION_TABLE::FuncLaterMacTest>(Node, KEP_STATUS_NOT_IMPLEMENTED, First, Second, Third,
                                                            Fourth, Fifth);
}

KEP_STATUS BroxCallHardwareAlarmHook(BROX_ADAPTER_NODE *Node, uint64_t First, uint64_t Second, uint64_t Third,
                                     uint64_t Fourth, uint64_t Fifth)
{
    return CallHook<&BROX_FUNCTION_TABLE::FuncHardwareAlarmHook>(Node, KEP_STATUS_NOT_IMPLEMENTED, First, Second,
                                                                 Third, Fourth, Fifth);
}
