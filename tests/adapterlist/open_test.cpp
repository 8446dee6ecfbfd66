// Opening and closing listed adapters by number: the update tool's flags and
// its retry after KEP_STATUS_PCI_MEMORY_EXCLUSIVE, the statuses a failed open gives, reopening,
// the family hook installers, the test resources and the release.
#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

#include "adapterlist_fixture.h"
#include "broxdiag_script.h"
#include "broxpacket_list.h"
#include "devicegen_i.h"
#include "kepfunctiontable.h"
#include "kepos_debug.h"
#include "kepusercontext.h"

namespace {

constexpr uint32_t kUpdateToolFlags = 0x68001020u;
constexpr uint32_t kUpdateToolRetryFlags = 0x68002020u;

// What the stand-in in front of KepInitializeAdapter saw and answers.
struct OpenLog {
    std::vector<uint32_t> flags;
    std::vector<void *> records;
    KEP_STATUS answer = 0;  // 0: pass the call on
};
OpenLog g_log;

// Refuses a device whose memory BAR is held exclusively the way the access
// layer does on a host that reports it: flags with 0x1000 and without 0x2000.
KEP_STATUS ExclusiveBarHost(KEP_DEVICE_LOCATION Location, void *Device, KEP_ADAPTER_HANDLE *Handle, uint32_t Flags)
{
    g_log.flags.push_back(Flags);
    g_log.records.push_back(Device);
    if ((Flags & 0x3000u) == 0x1000u) {
        return KEP_STATUS_PCI_MEMORY_EXCLUSIVE;
    }
    return KepInitializeAdapter(Location, Device, Handle, Flags);
}

KEP_STATUS FixedAnswer(KEP_DEVICE_LOCATION Location, void *Device, KEP_ADAPTER_HANDLE *Handle, uint32_t Flags)
{
    g_log.flags.push_back(Flags);
    g_log.records.push_back(Device);
    if (g_log.answer != 0) {
        return g_log.answer;
    }
    return KepInitializeAdapter(Location, Device, Handle, Flags);
}

// Opens with the test resources on a driverless host, where the access layer
// itself would refuse transmit/receive set-up: the flag is kept from it.
KEP_STATUS WithoutTxRx(KEP_DEVICE_LOCATION Location, void *Device, KEP_ADAPTER_HANDLE *Handle, uint32_t Flags)
{
    return KepInitializeAdapter(Location, Device, Handle, Flags & ~0x80000000u);
}

// The virtual functions a test gives an adapter's family slot.
std::vector<KEP_DEVICE_LOCATION> g_virtualFunctions;

KEP_STATUS ListVirtualFunctions(KEP_ADAPTER_HANDLE, void *Locations, uint32_t *Count)
{
    if (Locations == nullptr) {
        *Count = static_cast<uint32_t>(g_virtualFunctions.size());
        return KEP_STATUS_NOT_ENOUGH_SPACE;
    }
    uint32_t n = std::min<uint32_t>(*Count, static_cast<uint32_t>(g_virtualFunctions.size()));
    std::memcpy(Locations, g_virtualFunctions.data(), n * sizeof(KEP_DEVICE_LOCATION));
    *Count = n;
    return 0;
}

class AdapterOpenTest : public AdapterListTest {
protected:
    void SetUp() override
    {
        AdapterListTest::SetUp();
        g_log = OpenLog{};
        ASSERT_EQ(0u, BroxGenerateAdapterList(BROX_FILTER_SUPPORTED_DEVICES, 0, &list_));
        ASSERT_EQ(6u, BroxGetAdapterCount(list_));
    }

    BROX_ADAPTER_NODE *Nth(int32_t n) { return BroxGetNthAdapter(list_, n); }

    static bool HooksEmpty(const BROX_ADAPTER_NODE *node)
    {
        const void *const *slots = reinterpret_cast<const void *const *>(&node->Functions);
        for (unsigned i = 0; i < BROX_FUNCTION_TABLE_SLOT_COUNT; i++) {
            if (slots[i] != nullptr) {
                return false;
            }
        }
        return true;
    }
};

TEST_F(AdapterOpenTest, EachAdapterOpensAndClosesByNumberWithTheUpdateToolsFlags)
{
    for (int32_t n = 0; n < static_cast<int32_t>(BroxGetAdapterCount(list_)); n++) {
        BROX_ADAPTER_NODE *node = Nth(n);
        SCOPED_TRACE(DescribeNode(node));
        ASSERT_EQ(0u, BroxInitializeAdapter(kUpdateToolFlags, node));
        KEP_ADAPTER_HANDLE handle = VudGetKepAdapterHandle(node);
        ASSERT_TRUE(KepIsAdapterHandleValid(handle));
        EXPECT_EQ(node, KepGetUserContext(handle));
        EXPECT_EQ(node->DeviceLocation.Bus, _KepGetAdapterStructure(handle)->DeviceLocation.Bus);
        EXPECT_EQ(kUpdateToolFlags, BroxGetInitFlags(node));
        EXPECT_EQ(1u, _KepGetAdapterHandleCountForTest());
        // The family's open-time hooks ran (its statistics buffer is there);
        // no test resources.
        EXPECT_NE(nullptr, node->Functions.FuncPostInitialize);
        EXPECT_NE(nullptr, node->Functions.FuncInitialize);
        EXPECT_NE(nullptr, BroxGetHwStatisticsBuffer(node));
        EXPECT_EQ(nullptr, node->PacketHeaders);
        EXPECT_EQ(nullptr, node->PerQueueStatistics);

        EXPECT_EQ(0u, BroxReleaseAdapter(node));
        EXPECT_EQ(nullptr, VudGetKepAdapterHandle(node));
        EXPECT_EQ(nullptr, BroxGetHwStatisticsBuffer(node));
        EXPECT_FALSE(KepIsAdapterHandleValid(handle));
        EXPECT_EQ(0u, _KepGetAdapterHandleCountForTest());
        // The location and flags stay for the next open.
        EXPECT_EQ(kUpdateToolFlags, BroxGetInitFlags(node));
    }
}

TEST_F(AdapterOpenTest, AnExclusiveBarRefusalReachesTheCallerWhoRetriesWithOtherFlags)
{
    _BroxSetKepInitializeAdapterForTest(ExclusiveBarHost);
    BROX_ADAPTER_NODE *node = Nth(2);
    EXPECT_EQ(KEP_STATUS_PCI_MEMORY_EXCLUSIVE, BroxInitializeAdapter(kUpdateToolFlags, node));
    EXPECT_EQ(nullptr, VudGetKepAdapterHandle(node));
    EXPECT_EQ(0u, _KepGetAdapterHandleCountForTest());

    ASSERT_EQ(0u, BroxInitializeAdapter(kUpdateToolRetryFlags, node));
    EXPECT_TRUE(KepIsAdapterHandleValid(VudGetKepAdapterHandle(node)));
    EXPECT_EQ(kUpdateToolRetryFlags, BroxGetInitFlags(node));
    EXPECT_EQ((std::vector<uint32_t>{kUpdateToolFlags, kUpdateToolRetryFlags}), g_log.flags);
    // The scan built the node from a device record at a plain PCI location:
    // the open hands the access layer the node's configuration image.
    EXPECT_EQ(&node->PciDevice, g_log.records[1]);
    EXPECT_EQ(0u, BroxReleaseAdapter(node));
}

TEST_F(AdapterOpenTest, FailedOpensLeaveTheNodeClosedWithTheLibrarysStatus)
{
    _BroxSetKepInitializeAdapterForTest(FixedAnswer);
    struct Case {
        KEP_STATUS access;
        KEP_STATUS safe;   // BroxInitializeAdapter
        KEP_STATUS twin;   // BroxInitializeAdapterNode
    };
    const Case cases[] = {
        {KEP_STATUS_PCI_MEMORY_EXCLUSIVE, KEP_STATUS_PCI_MEMORY_EXCLUSIVE, KEP_STATUS_PCI_MEMORY_EXCLUSIVE},
        {KEP_STATUS_ADMINQ_API_NOT_SUPPORTED, KEP_STATUS_ADMINQ_API_NOT_SUPPORTED, KEP_STATUS_ADMINQ_API_NOT_SUPPORTED},
        {KEP_STATUS_WRONG_MODULE_FOR_DEVICE, BROX_STATUS_KEP_INITIALIZE_FAILED, KEP_STATUS_WRONG_MODULE_FOR_DEVICE},
        {KEP_STATUS_ADAPTER_INITIALIZATION_FAILED, BROX_STATUS_KEP_INITIALIZE_FAILED,
         KEP_STATUS_ADAPTER_INITIALIZATION_FAILED},
        {0xFFFFFFFFu, BROX_STATUS_KEP_INITIALIZE_FAILED, 0xFFFFFFFFu},
    };
    BROX_ADAPTER_NODE *node = Nth(0);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.access);
        g_log.answer = c.access;
        EXPECT_EQ(c.safe, BroxInitializeAdapter(kUpdateToolFlags, node));
        EXPECT_EQ(nullptr, node->AdapterHandle);
        EXPECT_EQ(c.twin, BroxInitializeAdapterNode(node->DeviceLocation, nullptr, 1, kUpdateToolFlags, node));
        EXPECT_EQ(nullptr, node->AdapterHandle);
    }
    EXPECT_EQ(0u, _KepGetAdapterHandleCountForTest());
    EXPECT_EQ(1u, BroxInitializeAdapter(kUpdateToolFlags, nullptr));
    EXPECT_EQ(1u, BroxInitializeAdapterNode(node->DeviceLocation, nullptr, 1, 0, nullptr));
    EXPECT_EQ(1u, BroxInitializeAdapterNodeSafe(node->DeviceLocation, nullptr, 0, 1, 0, nullptr));
    EXPECT_EQ(1u, BroxReleaseAdapter(nullptr));
}

TEST_F(AdapterOpenTest, RealRefusalsOfTheAccessLayer)
{
    // A function no family supports, added by hand: the access layer refuses.
    BROX_ADAPTER_NODE *other = BroxAddDeviceLocationToList(&list_, LocationOnBus(0xC1), nullptr, 0, 0);
    ASSERT_NE(nullptr, other);
    EXPECT_EQ(BROX_STATUS_KEP_INITIALIZE_FAILED, BroxInitializeAdapter(kUpdateToolFlags, other));
    EXPECT_EQ(BROX_STATUS_FUNCTION_TABLE_INIT_FAILURE, _BroxInitializeFunctionTable(&other->DeviceLocation, other));
    // Transmit/receive set-up in driverless mode.
    EXPECT_EQ(BROX_STATUS_KEP_INITIALIZE_FAILED, BroxInitializeAdapter(0xFF000000u, Nth(0)));
    EXPECT_EQ(nullptr, Nth(0)->AdapterHandle);
    EXPECT_EQ(0u, _KepGetAdapterHandleCountForTest());
}

TEST_F(AdapterOpenTest, OpeningAnOpenNodeReleasesTheFirstHandle)
{
    BROX_ADAPTER_NODE *node = Nth(4);
    ASSERT_EQ(0u, BroxInitializeAdapter(kUpdateToolFlags, node));
    ASSERT_EQ(0u, BroxInitializeAdapter(kUpdateToolRetryFlags, node));
    EXPECT_EQ(1u, _KepGetAdapterHandleCountForTest());
    EXPECT_TRUE(KepIsAdapterHandleValid(node->AdapterHandle));
    EXPECT_EQ(node, KepGetUserContext(node->AdapterHandle));
}

TEST_F(AdapterOpenTest, FreeingTheListReleasesTheOpenedNodes)
{
    ASSERT_EQ(0u, BroxInitializeAdapter(kUpdateToolFlags, Nth(1)));
    ASSERT_EQ(0u, BroxInitializeAdapter(kUpdateToolFlags, Nth(5)));
    EXPECT_EQ(Nth(5), BroxFindAdapterByHandle(Nth(5)->AdapterHandle, list_));
    EXPECT_EQ(2u, _KepGetAdapterHandleCountForTest());
    BroxFreeAdapterList(&list_);
    EXPECT_EQ(nullptr, list_);
    EXPECT_EQ(0u, _KepGetAdapterHandleCountForTest());
}

TEST_F(AdapterOpenTest, TheFirstFamilyThatSupportsTheDeviceInstallsItsHooks)
{
    struct Case {
        int32_t n;
        KEP_STATUS olvi, tesk, dorv, sivo;
    };
    const KEP_STATUS no = KEP_STATUS_WRONG_MODULE_FOR_DEVICE;
    const Case cases[] = {
        {0, no, no, no, 0},  // 100-gigabit
        {1, no, no, 0, no},  // 40-gigabit
        {4, 0, no, no, no},  // 1-gigabit
        {5, no, 0, no, no},  // 10-gigabit
    };
    for (const Case &c : cases) {
        BROX_ADAPTER_NODE *node = Nth(c.n);
        SCOPED_TRACE(DescribeNode(node));
        const KEP_DEVICE_LOCATION *location = &node->DeviceLocation;
        EXPECT_EQ(c.olvi, _BroxInstallOlviHooks(location, node));
        EXPECT_EQ(c.tesk, _BroxInstallTeskHooks(location, node));
        EXPECT_EQ(c.dorv, _BroxInstallDorvHooks(location, node));
        EXPECT_EQ(c.sivo, _BroxInstallSivoHooks(location, node));
        EXPECT_EQ(0u, _BroxInitializeFunctionTable(location, node));
        // The family's filler ran: its open-time hooks are in the table.
        EXPECT_FALSE(HooksEmpty(node));
        EXPECT_NE(nullptr, node->Functions.FuncPostInitialize);
        EXPECT_NE(nullptr, node->Functions.FuncInitialize);
        _BroxClearFunctionTable(node);
        EXPECT_TRUE(HooksEmpty(node));
    }
}

TEST_F(AdapterOpenTest, TestResourcesAreSetUpWithBit31AndFreedOnRelease)
{
    _BroxSetKepInitializeAdapterForTest(WithoutTxRx);
    // A 1-gigabit adapter: a 100-gigabit one needs the regular admin queue's
    // DMA rings for these flags, which the driverless host cannot give.
    BROX_ADAPTER_NODE *node = Nth(4);
    node->CorruptPacketStore[100] = 1;
    node->LinkState.Bytes[3] = 1;
    ASSERT_EQ(0u, _BroxAddRegisterScriptLine(node, 1, 1, 0x8, 0, 0xFFFFFFFFu, 1));
    ASSERT_EQ(0u, BroxInitializeAdapter(0xFF000000u, node));
    ASSERT_NE(nullptr, node->PacketHeaders);
    EXPECT_EQ(1u, node->PacketHeaders->PacketCounter);
    EXPECT_EQ(0u, node->PacketHeaders->TcpSequenceNumber);
    // The family reports no receive-queue count yet: the entry point's 1.
    ASSERT_NE(nullptr, node->PerQueueStatistics);
    EXPECT_EQ(0u, node->PerQueueStatistics[0].PacketsReceived);
    EXPECT_EQ(0, node->CorruptPacketStore[100]);
    EXPECT_EQ(0, node->LinkState.Bytes[3]);
    std::vector<int> seen(256, 0);
    for (uint8_t value : node->RandomPermutation) {
        seen[value]++;
    }
    EXPECT_EQ(std::vector<int>(256, 1), seen);

    // Opening again without a release replaces the buffers (the leak
    // checker sees the first ones freed).
    node->PacketHeaders->PacketCounter = 9;
    ASSERT_EQ(0u, BroxInitializeAdapter(0xFF000000u, node));
    ASSERT_NE(nullptr, node->PacketHeaders);
    EXPECT_EQ(1u, node->PacketHeaders->PacketCounter);
    EXPECT_NE(nullptr, node->RegisterScript) << "the script survives an open";

    EXPECT_EQ(0u, BroxReleaseAdapter(node));
    EXPECT_EQ(nullptr, node->PacketHeaders);
    EXPECT_EQ(nullptr, node->PerQueueStatistics);
    EXPECT_EQ(nullptr, node->RegisterScript);
    EXPECT_EQ(nullptr, node->HwStatistics);
    // Releasing a closed node fails in the access layer.
    EXPECT_EQ(1u, BroxReleaseAdapter(node));
}

TEST_F(AdapterOpenTest, AnAdapterWithoutVirtualFunctionsGivesNoVirtualList)
{
    BROX_ADAPTER_NODE *node = Nth(5);
    ASSERT_EQ(0u, BroxInitializeAdapter(kUpdateToolFlags, node));
    BROX_ADAPTER_LIST vfs = nullptr;
    EXPECT_EQ(BROX_STATUS_ADAPTER_LIST_NOT_GENERATED, BroxGenerateVirtualAdapterList(node->AdapterHandle, &vfs));
    EXPECT_EQ(nullptr, vfs);
    EXPECT_EQ(nullptr, BroxInitializeVirtualAdapters(node, 2));
    EXPECT_EQ(nullptr, BroxInitializeVirtualAdapters(nullptr, 2));
    EXPECT_EQ(1u, _KepGetAdapterHandleCountForTest());
}

TEST_F(AdapterOpenTest, OnlyTheFirstVirtualFunctionsAreOpenedForTestsButAllAreListed)
{
    BROX_ADAPTER_NODE *parent = Nth(5);
    ASSERT_EQ(0u, BroxInitializeAdapter(kUpdateToolFlags, parent));
    // Four functions the parent's family reports (other functions of the
    // host stand in for them); the second cannot be read and is skipped.
    KEP_DEVICE_LOCATION unreadable = {};
    unreadable.Bus = 0x77;
    // The first two are opened with the test flags: no 100-gigabit adapter
    // among them (its regular admin queue needs DMA rings the driverless host
    // cannot give).
    g_virtualFunctions = {LocationOnBus(0x5E), unreadable, LocationOnBus(0x18, 0), LocationOnBus(0x18, 1),
                          LocationOnBus(0x3B)};
    _KepGetFunctionTable(parent->AdapterHandle)->GetVirtualDeviceLocations = ListVirtualFunctions;
    _BroxSetKepInitializeAdapterForTest(WithoutTxRx);
    g_log = OpenLog{};

    BROX_ADAPTER_LIST vfs = BroxInitializeVirtualAdapters(parent, 2);
    ASSERT_EQ(4u, BroxGetAdapterCount(vfs));
    EXPECT_EQ(0x5E, BroxGetNthAdapter(vfs, 0)->DeviceLocation.Bus);
    EXPECT_EQ(0x3B, BroxGetNthAdapter(vfs, 3)->DeviceLocation.Bus);
    // Every listed function is open; the first two again with the test flags.
    EXPECT_EQ(0xFF000000u, BroxGetInitFlags(BroxGetNthAdapter(vfs, 0)));
    EXPECT_EQ(0xFF000000u, BroxGetInitFlags(BroxGetNthAdapter(vfs, 1)));
    EXPECT_EQ(0u, BroxGetInitFlags(BroxGetNthAdapter(vfs, 2)));
    EXPECT_EQ(0u, BroxGetInitFlags(BroxGetNthAdapter(vfs, 3)));
    EXPECT_NE(nullptr, BroxGetNthAdapter(vfs, 0)->PacketHeaders);
    EXPECT_EQ(nullptr, BroxGetNthAdapter(vfs, 2)->PacketHeaders);
    for (BROX_ADAPTER_NODE *vf = vfs; vf != nullptr; vf = vf->Next) {
        EXPECT_EQ(vf, KepGetUserContext(vf->AdapterHandle));
    }
    EXPECT_EQ(5u, _KepGetAdapterHandleCountForTest());

    BroxFreeAdapterList(&vfs);
    EXPECT_EQ(1u, _KepGetAdapterHandleCountForTest());
    g_virtualFunctions.clear();
    EXPECT_EQ(nullptr, BroxInitializeVirtualAdapters(parent, 2));
}

TEST_F(AdapterOpenTest, FillingFromALocationClearsTheNode)
{
    BROX_ADAPTER_NODE *node = Nth(0);
    BROX_ADAPTER_NODE *next = node->Next;
    KEP_DEVICE_LOCATION location = LocationOnBus(0x3B);
    node->TestProgress = 4;
    BroxInitializeAdapterNodeFromLocation(&location, node);
    EXPECT_EQ(0x3B, node->DeviceLocation.Bus);
    EXPECT_EQ(0, node->TestProgress);
    EXPECT_EQ(0, node->PciDevice.VendorId);
    EXPECT_EQ(next, node->Next);
}

TEST_F(AdapterOpenTest, TheOpenAndTheScanLogTheirSteps)
{
    std::string path = host_->Directory() + "/brox.log";
    KepInitializeDebugPrint(0x200u | 0x10000u | 0x400000u);
    ASSERT_EQ(0u, KepOpenDebugLogFile(path.c_str()));
    _BroxSetKepInitializeAdapterForTest(ExclusiveBarHost);
    BROX_ADAPTER_NODE *node = Nth(1);
    EXPECT_EQ(KEP_STATUS_PCI_MEMORY_EXCLUSIVE, BroxInitializeAdapter(kUpdateToolFlags, node));
    ASSERT_EQ(0u, BroxInitializeAdapter(kUpdateToolRetryFlags, node));
    ASSERT_EQ(0u, BroxInitializeAdapter(kUpdateToolRetryFlags, node));
    EXPECT_EQ(1u, BroxInitializeAdapterNodeSafe(node->DeviceLocation, nullptr, 0, 1, 0, nullptr));
    EXPECT_EQ(BROX_STATUS_ADAPTER_LIST_NOT_GENERATED, BroxGenerateAdapterList(7, 1, &list_));
    _BroxScanForAdapters(3, 0, nullptr);
    (void)KepCloseDebugLogFile();
    KepInitializeDebugPrint(0);

    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    const char *expected[] = {
        "BROX Initializing adapter\n",
        "KepInitializeAdapter returns c86a8027\n",
        "BROX Initializing adapter\n",
        "KepInitializeAdapter returns 0\n",
        "Reading MAC address\n",
        "BROX Initializing adapter\n",
        "Adapter needs to be released first\n",
        "KepInitializeAdapter returns 0\n",
        "Adapter needs to be not NULL\n",
        "Entering _BroxScanForAdapters(7, Initialize, Not Null)\n",
        "Exiting _BroxScanForAdapters\n",
        "Entering _BroxScanForAdapters(3, Do not Initialize, Null)\n",
        "Empty adapter list provided\n",
    };
    size_t at = 0;
    for (const char *line : expected) {
        size_t found = text.str().find(line, at);
        ASSERT_NE(std::string::npos, found) << "missing in order: " << line << "\n" << text.str();
        at = found + 1;
    }
}

}  // namespace
