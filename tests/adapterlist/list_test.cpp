// The adapter list without hardware: the PCI-order sort, access by index
// and handle, the PCI-ID filter, the multi-adapter table, the periodic
// callback and the random permutation.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "broxapi.h"
#include "broxdiag_script.h"

namespace {

struct Place {
    uint8_t segment;
    uint8_t bus;
    uint8_t device;
    uint8_t function;
    int tag;  // tells nodes with equal locations apart
};

// A list built in the given order, each node's TestProgress set to its tag.
BROX_ADAPTER_LIST BuildList(const std::vector<Place> &places)
{
    BROX_ADAPTER_LIST list = nullptr;
    for (const Place &place : places) {
        BROX_ADAPTER_NODE image = {};
        image.DeviceLocation.Segment = place.segment;
        image.DeviceLocation.Bus = place.bus;
        image.DeviceLocation.DeviceFunction = KepMakeDeviceFunction(place.device, place.function);
        image.TestProgress = place.tag;
        EXPECT_NE(nullptr, _BroxAppendAdapterNode(&list, &image));
    }
    return list;
}

std::vector<int> Tags(BROX_ADAPTER_LIST list)
{
    std::vector<int> tags;
    for (BROX_ADAPTER_NODE *node = list; node != nullptr; node = node->Next) {
        tags.push_back(node->TestProgress);
    }
    return tags;
}

TEST(AdapterListSort, OrdersBySegmentBusDeviceFunctionAndKeepsEqualLocationsInScanOrder)
{
    struct Case {
        const char *name;
        std::vector<Place> scanned;
        std::vector<int> sorted;
    };
    const Case cases[] = {
        {"functions of one adapter", {{0, 0x3B, 0, 1, 1}, {0, 0x3B, 0, 0, 0}}, {0, 1}},
        {"segment before bus", {{1, 0x02, 0, 0, 2}, {0, 0xAF, 0, 0, 1}, {0, 0x10, 0, 0, 0}}, {0, 1, 2}},
        {"device before function", {{0, 5, 3, 0, 1}, {0, 5, 2, 7, 0}}, {0, 1}},
        {"equal locations stay in scan order", {{0, 5, 0, 0, 1}, {0, 4, 0, 0, 0}, {0, 5, 0, 0, 2}, {0, 5, 0, 0, 3}},
         {0, 1, 2, 3}},
        {"already sorted", {{0, 1, 0, 0, 0}, {0, 2, 0, 0, 1}, {0, 3, 0, 0, 2}}, {0, 1, 2}},
        {"reversed", {{0, 9, 0, 3, 3}, {0, 9, 0, 2, 2}, {0, 9, 0, 1, 1}, {0, 9, 0, 0, 0}}, {0, 1, 2, 3}},
        {"one node", {{0, 1, 0, 0, 0}}, {0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        BROX_ADAPTER_LIST list = BuildList(c.scanned);
        _BroxSortAdapterList(&list);
        EXPECT_EQ(c.sorted, Tags(list));
        EXPECT_EQ(c.scanned.size(), BroxGetAdapterCount(list));
        BroxFreeAdapterList(&list);
        EXPECT_EQ(nullptr, list);
    }
    BROX_ADAPTER_LIST empty = nullptr;
    _BroxSortAdapterList(&empty);
    _BroxSortAdapterList(nullptr);
    EXPECT_EQ(nullptr, empty);
}

TEST(AdapterListSort, ComparisonAnswersOneTwoOrZero)
{
    BROX_ADAPTER_LIST list = BuildList({{0, 1, 2, 3, 0}, {0, 1, 2, 4, 1}, {0, 1, 2, 3, 2}});
    BROX_ADAPTER_NODE *a = BroxGetNthAdapter(list, 0);
    BROX_ADAPTER_NODE *b = BroxGetNthAdapter(list, 1);
    BROX_ADAPTER_NODE *c = BroxGetNthAdapter(list, 2);
    EXPECT_EQ(1u, _BroxCompareAdapterLocations(a, b));
    EXPECT_EQ(2u, _BroxCompareAdapterLocations(b, a));
    EXPECT_EQ(0u, _BroxCompareAdapterLocations(a, c));
    BroxFreeAdapterList(&list);
}

TEST(AdapterList, NodesByIndexAndByHandle)
{
    BROX_ADAPTER_LIST list = BuildList({{0, 1, 0, 0, 0}, {0, 2, 0, 0, 1}, {0, 3, 0, 0, 2}});
    int marker = 0;
    EXPECT_EQ(3u, BroxGetAdapterCount(list));
    EXPECT_EQ(0, BroxGetNthAdapter(list, 0)->TestProgress);
    EXPECT_EQ(2, BroxGetNthAdapter(list, 2)->TestProgress);
    EXPECT_EQ(nullptr, BroxGetNthAdapter(list, static_cast<int32_t>(BroxGetAdapterCount(list))));
    EXPECT_EQ(nullptr, BroxGetNthAdapter(list, -1));
    EXPECT_EQ(nullptr, BroxGetNthAdapter(nullptr, 0));
    EXPECT_EQ(0u, BroxGetAdapterCount(nullptr));
    EXPECT_EQ(list, BroxFindAdapterByHandle(nullptr, list));
    EXPECT_EQ(nullptr, BroxFindAdapterByHandle(&marker, list));
    BroxFreeAdapterList(&list);
    BroxFreeAdapterList(nullptr);
}

TEST(AdapterList, AccessorsAnswerNullOrZeroForANullNode)
{
    EXPECT_EQ(nullptr, VudGetKepAdapterHandle(nullptr));
    EXPECT_EQ(nullptr, BroxGetDeviceLocation(nullptr));
    EXPECT_EQ(nullptr, BroxGetPciDevice(nullptr));
    EXPECT_EQ(nullptr, BroxGetMacAddress(nullptr));
    EXPECT_EQ(nullptr, BroxGetTestStatistics(nullptr));
    EXPECT_EQ(nullptr, BroxGetHwStatisticsBuffer(nullptr));
    EXPECT_EQ(0u, BroxGetInitFlags(nullptr));
    EXPECT_EQ(0, BroxGetTestProgress(nullptr));

    BROX_ADAPTER_NODE node = {};
    node.InitFlags = 0x68002020u;
    node.TestProgress = 5;
    EXPECT_EQ(&node.DeviceLocation, BroxGetDeviceLocation(&node));
    EXPECT_EQ(&node.PciDevice, BroxGetPciDevice(&node));
    EXPECT_EQ(node.MacAddress, BroxGetMacAddress(&node));
    EXPECT_EQ(&node.LinkState, BroxGetLinkState(&node));
    EXPECT_EQ(0x68002020u, BroxGetInitFlags(&node));
    EXPECT_EQ(5, BroxGetTestProgress(&node));
}

class IdFilter : public ::testing::Test {
protected:
    void TearDown() override { BroxResetLayerStateForTest(); }

    static KEP_DEVICE Device(uint16_t vendor, uint16_t device, uint16_t subVendor, uint16_t subDevice)
    {
        KEP_DEVICE record = {};
        record.VendorId = vendor;
        record.DeviceId = device;
        record.SubsystemVendorId = subVendor;
        record.SubsystemId = subDevice;
        return record;
    }
};

TEST_F(IdFilter, RowsMatchFieldByFieldWithWildcards)
{
    const KEP_DEVICE a = Device(0x8086, 0x1572, 0x8086, 0x0001);
    const KEP_DEVICE b = Device(0x8086, 0x1592, 0x1028, 0x0002);
    const KEP_DEVICE c = Device(0x14E4, 0x1572, 0x8086, 0x0001);
    EXPECT_TRUE(_BroxIsAdmittedByIdFilter(&c)) << "no filter admits everything";

    static const BROX_ADAPTER_ID_FILTER anything[] = {{0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF}};
    ASSERT_EQ(0u, BroxSetAdapterIdFilter(anything, 1));
    EXPECT_TRUE(_BroxIsAdmittedByIdFilter(&a) && _BroxIsAdmittedByIdFilter(&b) && _BroxIsAdmittedByIdFilter(&c));

    static const BROX_ADAPTER_ID_FILTER vendorAndSubsystem[] = {{0x8086, 0xFFFF, 0xFFFF, 0xFFFF},
                                                                {0xFFFF, 0xFFFF, 0x1028, 0x0002}};
    ASSERT_EQ(0u, BroxSetAdapterIdFilter(vendorAndSubsystem, 2));
    EXPECT_TRUE(_BroxIsAdmittedByIdFilter(&a));
    EXPECT_TRUE(_BroxIsAdmittedByIdFilter(&b));
    EXPECT_FALSE(_BroxIsAdmittedByIdFilter(&c));

    ASSERT_EQ(0u, BroxClearAdapterIdFilter());
    static const BROX_ADAPTER_ID_FILTER exact[] = {{0x8086, 0x1592, 0x1028, 0x0002}};
    ASSERT_EQ(0u, BroxSetAdapterIdFilter(exact, 1));
    EXPECT_FALSE(_BroxIsAdmittedByIdFilter(&a));
    EXPECT_TRUE(_BroxIsAdmittedByIdFilter(&b));
}

TEST_F(IdFilter, ReplacingNeedsADifferentTableAndRowCount)
{
    static const BROX_ADAPTER_ID_FILTER first[] = {{0x8086, 0x1572, 0xFFFF, 0xFFFF}};
    static const BROX_ADAPTER_ID_FILTER second[] = {{0x8086, 0x1592, 0xFFFF, 0xFFFF}};
    static const BROX_ADAPTER_ID_FILTER two[] = {{0x8086, 0x1592, 0xFFFF, 0xFFFF}, {0x8086, 0x1563, 0xFFFF, 0xFFFF}};
    const KEP_DEVICE dorv = Device(0x8086, 0x1572, 0x8086, 0);
    const KEP_DEVICE sivo = Device(0x8086, 0x1592, 0x8086, 0);

    ASSERT_EQ(0u, BroxSetAdapterIdFilter(first, 1));
    EXPECT_EQ(1u, BroxSetAdapterIdFilter(second, 1)) << "same row count";
    EXPECT_EQ(1u, BroxSetAdapterIdFilter(first, 2)) << "same table";
    EXPECT_TRUE(_BroxIsAdmittedByIdFilter(&dorv));
    EXPECT_FALSE(_BroxIsAdmittedByIdFilter(&sivo));

    EXPECT_EQ(0u, BroxSetAdapterIdFilter(two, 2));
    EXPECT_FALSE(_BroxIsAdmittedByIdFilter(&dorv));
    EXPECT_TRUE(_BroxIsAdmittedByIdFilter(&sivo));

    // A count of 0 counts as no filter.
    EXPECT_EQ(0u, BroxSetAdapterIdFilter(first, 0));
    EXPECT_TRUE(_BroxIsAdmittedByIdFilter(&sivo));
}

class MultiAdapterTable : public ::testing::Test {
protected:
    void TearDown() override { BroxResetLayerStateForTest(); }
};

TEST_F(MultiAdapterTable, FillsSixteenRowsInOrderThenRefuses)
{
    BROX_ADAPTER_NODE nodes[2] = {};
    const uint8_t mac[6] = {0x00, 0xA0, 0xC9, 0x11, 0x22, 0x33};
    EXPECT_EQ(1u, BroxAddMultipleAdapterEntry(nullptr, mac, 1));
    EXPECT_EQ(1u, BroxAddMultipleAdapterEntry(&nodes[0], nullptr, 1));
    for (uint32_t i = 0; i < 16; i++) {
        ASSERT_EQ(0u, BroxAddMultipleAdapterEntry(&nodes[i % 2], mac, i % 4)) << i;
    }
    EXPECT_EQ(BROX_STATUS_MULTI_ADAPTER_LIST_FULL, BroxAddMultipleAdapterEntry(&nodes[0], mac, 2));
    ASSERT_EQ(16u, BroxGetMultipleAdapterCount());
    const BROX_MULTI_ADAPTER_ENTRY *rows = BroxGetMultipleAdapterTable();
    EXPECT_EQ(&nodes[1], rows[5].Node);
    EXPECT_EQ(1u, rows[5].Role);
    EXPECT_EQ(0, std::memcmp(mac, rows[15].DestinationMacAddress, 6));
    EXPECT_EQ(0u, rows[15].NoLink);

    EXPECT_EQ(0u, BroxClearMultipleAdapterTable());
    EXPECT_EQ(0u, BroxGetMultipleAdapterCount());
    EXPECT_EQ(nullptr, rows[5].Node);
    EXPECT_EQ(0u, rows[5].Role);
    EXPECT_EQ(0u, BroxAddMultipleAdapterEntry(&nodes[0], mac, 3));
    EXPECT_EQ(&nodes[0], rows[0].Node);
}

void Callback(void *) {}

TEST(TxRxCallback, RegisterOnceClearAlways)
{
    BROX_ADAPTER_NODE node = {};
    int argument = 0;
    EXPECT_EQ(1u, BroxSetTxRxCallback(nullptr, Callback, 10, &argument));
    EXPECT_EQ(1u, BroxSetTxRxCallback(&node, nullptr, 10, &argument));
    EXPECT_EQ(1u, BroxSetTxRxCallback(&node, Callback, 0, &argument));
    EXPECT_EQ(BROX_STATUS_CALLBACK_NOT_REGISTERED, BroxClearTxRxCallback(&node)) << "nothing registered";

    node.TxRxCallback.LastRun = 77;
    ASSERT_EQ(0u, BroxSetTxRxCallback(&node, Callback, 10, &argument));
    EXPECT_EQ(0u, node.TxRxCallback.LastRun);
    EXPECT_EQ(&argument, node.TxRxCallback.Argument);
    EXPECT_EQ(BROX_STATUS_CALLBACK_NOT_REGISTERED, BroxSetTxRxCallback(&node, Callback, 20, nullptr));
    EXPECT_EQ(10u, node.TxRxCallback.IntervalMilliseconds);
    EXPECT_EQ(0u, BroxClearTxRxCallback(&node));
    EXPECT_EQ(0u, node.TxRxCallback.IntervalMilliseconds);
    EXPECT_EQ(nullptr, node.TxRxCallback.Argument);

    // An interval without a function is cleared but reported.
    node.TxRxCallback.IntervalMilliseconds = 5;
    EXPECT_EQ(BROX_STATUS_CALLBACK_NOT_REGISTERED, BroxClearTxRxCallback(&node));
    EXPECT_EQ(0u, node.TxRxCallback.IntervalMilliseconds);
    EXPECT_EQ(1u, BroxClearTxRxCallback(nullptr));
}

// A callback removed can be installed again, and a removed callback leaves
// nothing behind for the next one.
TEST(TxRxCallback, ACallbackRemovedCanBeInstalledAgain)
{
    BROX_ADAPTER_NODE node = {};
    int argument = 0;
    node.TxRxCallback.LastRun = 9;
    ASSERT_EQ(0u, BroxSetTxRxCallback(&node, Callback, 250, &argument));
    EXPECT_EQ(250u, node.TxRxCallback.IntervalMilliseconds);
    EXPECT_EQ(&argument, node.TxRxCallback.Argument);
    EXPECT_EQ(0u, node.TxRxCallback.LastRun);
    EXPECT_EQ(0xC86B600Bu, BroxSetTxRxCallback(&node, Callback, 500, nullptr)) << "one installed already";
    EXPECT_EQ(250u, node.TxRxCallback.IntervalMilliseconds);
    EXPECT_EQ(0u, BroxClearTxRxCallback(&node));
    EXPECT_EQ(0u, node.TxRxCallback.IntervalMilliseconds);
    EXPECT_EQ(nullptr, node.TxRxCallback.Function);
    EXPECT_EQ(0xC86B600Bu, BroxClearTxRxCallback(&node)) << "removed already";

    ASSERT_EQ(0u, BroxSetTxRxCallback(&node, Callback, 10, &argument));
    EXPECT_EQ(10u, node.TxRxCallback.IntervalMilliseconds);
    EXPECT_EQ(0u, BroxClearTxRxCallback(&node));
}

TEST(RandomPermutation, ShuffleKeepsEveryByteValueOnce)
{
    BROX_ADAPTER_NODE node = {};
    _BroxShuffleRandomPermutation(&node, 1);
    std::vector<uint8_t> values(node.RandomPermutation, node.RandomPermutation + 256);
    std::vector<uint8_t> identity(256);
    for (int i = 0; i < 256; i++) {
        identity[i] = static_cast<uint8_t>(i);
    }
    EXPECT_NE(identity, values) << "1024 swaps leave some entry moved";
    std::sort(values.begin(), values.end());
    EXPECT_EQ(identity, values);

    // Without reset the shuffle goes on from the current order.
    _BroxShuffleRandomPermutation(&node, 0);
    values.assign(node.RandomPermutation, node.RandomPermutation + 256);
    std::sort(values.begin(), values.end());
    EXPECT_EQ(identity, values);
}

TEST(RegisterScript, LinesAppendAtTheTailAndAreFreed)
{
    BROX_ADAPTER_NODE node = {};
    ASSERT_EQ(0u, _BroxAddRegisterScriptLine(&node, 3, 1, 0x8, 0x1, 0xFFFFFFFFu, 1));
    ASSERT_EQ(0u, _BroxAddRegisterScriptLine(&node, 4, 1, 0, 100, 0xFFFFFFFFu, 2));
    ASSERT_NE(nullptr, node.RegisterScript);
    EXPECT_EQ(3u, node.RegisterScript->Operation);
    ASSERT_NE(nullptr, node.RegisterScript->Next);
    EXPECT_EQ(2u, node.RegisterScript->Next->LineNumber);
    EXPECT_EQ(0u, _BroxFreeRegisterScript(&node));
    EXPECT_EQ(nullptr, node.RegisterScript);
    EXPECT_EQ(0u, _BroxFreeRegisterScript(nullptr));
}

}  // namespace
