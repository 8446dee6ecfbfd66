// Listing the simulated host's adapters: the bus scan, its filters, the
// PCI-ID filter and the PCI order of the generated list.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "adapterlist_fixture.h"
#include "kepusercontext.h"

namespace {

std::vector<std::string> Describe(BROX_ADAPTER_LIST list)
{
    std::vector<std::string> lines;
    for (uint32_t i = 0; i < BroxGetAdapterCount(list); i++) {
        lines.push_back(DescribeNode(BroxGetNthAdapter(list, static_cast<int32_t>(i))));
    }
    return lines;
}

const std::vector<std::string> kSupported = {
    "0000:02:00.0 8086:1592", "0000:18:00.0 8086:1572", "0000:18:00.1 8086:1572",
    "0000:3b:00.0 8086:1592", "0000:5e:00.0 8086:1eb0", "0000:af:00.0 8086:1563",
};

TEST_F(AdapterListTest, SupportedAdaptersAreListedInPciOrderUnopened)
{
    // The bus scan itself reports them in another order.
    uint32_t count = KepGetDeviceCount();
    std::vector<KEP_DEVICE_LOCATION> locations(count);
    ASSERT_EQ(0u, KepScanForDevices(locations.data(), &count));
    ASSERT_EQ(7u, count);
    EXPECT_EQ(0x18, locations[0].Bus);
    EXPECT_EQ(1u, KepLocationFunction(&locations[0]));

    ASSERT_EQ(0u, BroxGenerateAdapterList(BROX_FILTER_SUPPORTED_DEVICES, 0, &list_));
    EXPECT_EQ(kSupported, Describe(list_));
    for (BROX_ADAPTER_NODE *node = list_; node != nullptr; node = node->Next) {
        SCOPED_TRACE(DescribeNode(node));
        EXPECT_EQ(nullptr, VudGetKepAdapterHandle(node));
        EXPECT_TRUE(KepIsKepDevice(&node->KepDevice));
        EXPECT_EQ(node->PciDevice.DeviceId, node->KepDevice.DeviceId);
        EXPECT_EQ(node->PciDevice.SubsystemId, node->KepDevice.SubsystemId);
        EXPECT_EQ(0u, node->InitFlags);
    }
    EXPECT_EQ(0x0002, BroxGetPciDevice(BroxGetNthAdapter(list_, 0))->SubsystemId);
    EXPECT_EQ(0u, _KepGetAdapterHandleCountForTest());
}

TEST_F(AdapterListTest, FiltersChooseTheFunctions)
{
    // A host bridge seen only in the PCI file system: not a network device.
    {
        std::vector<char> config(256, 0);
        config[0] = static_cast<char>(0x86);
        config[1] = static_cast<char>(0x80);
        config[2] = 0x20;
        config[3] = 0x20;
        config[0x0B] = 0x06;
        std::filesystem::create_directories(host_->RootPath("/proc/bus/pci/00"));
        std::ofstream(host_->RootPath("/proc/bus/pci/00/00.0"), std::ios::binary).write(config.data(), 256);
    }
    struct Case {
        uint32_t filter;
        std::vector<std::string> listed;
    };
    std::vector<std::string> all = {"0000:00:00.0 8086:2020"};
    all.insert(all.end(), kSupported.begin(), kSupported.end());
    all.push_back("0000:c1:00.0 8086:1209");
    std::vector<std::string> network(all.begin() + 1, all.end());
    const Case cases[] = {
        {BROX_FILTER_ALL_DEVICES, all},
        {BROX_FILTER_NETWORK_CONTROLLERS, network},
        {BROX_FILTER_SUPPORTED_DEVICES, kSupported},
        {BROX_FILTER_40G_AND_100G_DEVICES,
         {"0000:02:00.0 8086:1592", "0000:18:00.0 8086:1572", "0000:18:00.1 8086:1572", "0000:3b:00.0 8086:1592"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.filter);
        EXPECT_EQ(0u, BroxGenerateAdapterList(c.filter, 0, &list_));
        EXPECT_EQ(c.listed, Describe(list_));
    }
    for (uint32_t filter : {0u, 4u, 7u, 9u, 12u}) {
        SCOPED_TRACE(filter);
        EXPECT_EQ(BROX_STATUS_ADAPTER_LIST_NOT_GENERATED, BroxGenerateAdapterList(filter, 0, &list_));
        EXPECT_EQ(nullptr, list_);
    }
}

TEST_F(AdapterListTest, IdFilterNarrowsTheScan)
{
    static const BROX_ADAPTER_ID_FILTER dorv[] = {{0x8086, 0x1572, 0xFFFF, 0xFFFF}};
    ASSERT_EQ(0u, BroxSetAdapterIdFilter(dorv, 1));
    ASSERT_EQ(0u, BroxGenerateAdapterList(BROX_FILTER_SUPPORTED_DEVICES, 0, &list_));
    EXPECT_EQ((std::vector<std::string>{"0000:18:00.0 8086:1572", "0000:18:00.1 8086:1572"}), Describe(list_));

    static const BROX_ADAPTER_ID_FILTER bySubsystem[] = {{0x8086, 0xFFFF, 0xFFFF, 0x0002},
                                                         {0x8086, 0x1563, 0x8086, 0xFFFF}};
    ASSERT_EQ(0u, BroxSetAdapterIdFilter(bySubsystem, 2));
    ASSERT_EQ(0u, BroxGenerateAdapterList(BROX_FILTER_SUPPORTED_DEVICES, 0, &list_));
    EXPECT_EQ((std::vector<std::string>{"0000:02:00.0 8086:1592", "0000:3b:00.0 8086:1592", "0000:af:00.0 8086:1563"}),
              Describe(list_));

    // The ID filter does not widen what the scan filter admits.
    static const BROX_ADAPTER_ID_FILTER other[] = {{0x8086, 0x1209, 0xFFFF, 0xFFFF}};
    ASSERT_EQ(0u, BroxClearAdapterIdFilter());
    ASSERT_EQ(0u, BroxSetAdapterIdFilter(other, 1));
    EXPECT_EQ(BROX_STATUS_ADAPTER_LIST_NOT_GENERATED,
              BroxGenerateAdapterList(BROX_FILTER_SUPPORTED_DEVICES, 0, &list_));
    EXPECT_EQ(0u, BroxGenerateAdapterList(BROX_FILTER_ALL_DEVICES, 0, &list_));
    EXPECT_EQ((std::vector<std::string>{"0000:c1:00.0 8086:1209"}), Describe(list_));
}

TEST_F(AdapterListTest, ANewScanReplacesTheListAndANullListIsRefused)
{
    ASSERT_EQ(0u, BroxGenerateAdapterList(BROX_FILTER_ALL_DEVICES, 0, &list_));
    ASSERT_EQ(7u, BroxGetAdapterCount(list_));
    ASSERT_EQ(0u, BroxGenerateAdapterList(BROX_FILTER_40G_AND_100G_DEVICES, 0, &list_));
    EXPECT_EQ(4u, BroxGetAdapterCount(list_));
    EXPECT_EQ(BROX_STATUS_ADAPTER_LIST_NOT_GENERATED,
              BroxGenerateAdapterList(BROX_FILTER_SUPPORTED_DEVICES, 0, nullptr));
}

TEST_F(AdapterListTest, AHostWithoutFunctionsGivesNoList)
{
    host_ = std::make_unique<TempSimHost>("[host]\nsysname = VMkernel\n");
    ASSERT_TRUE(host_->Ok());
    (void)KepExitOs();
    _KepResetOsLayerStateForTest();
    ASSERT_EQ(0u, KepInitializeOsEx(0x01000001u));
    EXPECT_EQ(BROX_STATUS_ADAPTER_LIST_NOT_GENERATED, BroxGenerateAdapterList(BROX_FILTER_ALL_DEVICES, 0, &list_));
    EXPECT_EQ(nullptr, list_);
}

TEST_F(AdapterListTest, ScanningWithInitializeOpensEveryListedNode)
{
    ASSERT_EQ(0u, BroxGenerateAdapterList(BROX_FILTER_SUPPORTED_DEVICES, 1, &list_));
    ASSERT_EQ(kSupported.size(), BroxGetAdapterCount(list_));
    EXPECT_EQ(kSupported.size(), _KepGetAdapterHandleCountForTest());
    for (BROX_ADAPTER_NODE *node = list_; node != nullptr; node = node->Next) {
        SCOPED_TRACE(DescribeNode(node));
        ASSERT_TRUE(KepIsAdapterHandleValid(node->AdapterHandle));
        // The listed copy, not the scan's image, is the adapter's user context.
        EXPECT_EQ(node, KepGetUserContext(node->AdapterHandle));
        EXPECT_EQ(node, BroxFindAdapterByHandle(node->AdapterHandle, list_));
    }
    BroxFreeAdapterList(&list_);
    EXPECT_EQ(nullptr, list_);
    EXPECT_EQ(0u, _KepGetAdapterHandleCountForTest());
}

TEST_F(AdapterListTest, SingleLocationsAreAddedFromARecordOrAnImage)
{
    KEP_DEVICE_LOCATION location = LocationOnBus(0x5E);
    BROX_ADAPTER_NODE *fromRecord = BroxAddDeviceLocationToList(&list_, location, nullptr, 0, 0);
    ASSERT_NE(nullptr, fromRecord);
    EXPECT_EQ("0000:5e:00.0 8086:1eb0", DescribeNode(fromRecord));
    EXPECT_TRUE(KepIsKepDevice(&fromRecord->KepDevice));

    location = LocationOnBus(0xAF);
    BROX_ADAPTER_NODE *fromImage = BroxAddPciLocationToList(&list_, location, nullptr, 1, 0x68001020u);
    ASSERT_NE(nullptr, fromImage);
    EXPECT_EQ("0000:af:00.0 8086:1563", DescribeNode(fromImage));
    EXPECT_FALSE(KepIsKepDevice(&fromImage->KepDevice)) << "built from configuration space only";
    ASSERT_NE(nullptr, fromImage->AdapterHandle);
    EXPECT_EQ(fromImage, KepGetUserContext(fromImage->AdapterHandle));
    EXPECT_EQ(2u, BroxGetAdapterCount(list_));
    EXPECT_EQ(fromImage, list_->Next);

    location.Bus = 0x77;  // nothing there
    EXPECT_EQ(nullptr, BroxAddDeviceLocationToList(&list_, location, nullptr, 0, 0));
    EXPECT_EQ(nullptr, BroxAddDeviceLocationToList(nullptr, location, nullptr, 0, 0));
    EXPECT_EQ(nullptr, BroxAddPciLocationToList(nullptr, location, nullptr, 0, 0));
    EXPECT_EQ(2u, BroxGetAdapterCount(list_));
}

// What a tool prints of the list: one numbered line per adapter with its
// location and its four IDs, read through the node accessors.
void PrintAdapterList(BROX_ADAPTER_LIST list)
{
    std::printf("NIC Seg:Bus:Dev.Fn   Ven  Dev  SubVen SubDev\n");
    for (uint32_t n = 0; n < BroxGetAdapterCount(list); n++) {
        BROX_ADAPTER_NODE *node = BroxGetNthAdapter(list, static_cast<int32_t>(n));
        const KEP_DEVICE_LOCATION *location = BroxGetDeviceLocation(node);
        const PCI_DEVICE *pci = BroxGetPciDevice(node);
        std::printf("%3u %04x:%02x:%02x.%x %04x %04x %04x   %04x\n", n + 1, location->Segment, location->Bus,
                    KepLocationDevice(location), KepLocationFunction(location), pci->VendorId, pci->DeviceId,
                    pci->SubsystemVendorId, pci->SubsystemId);
    }
}

TEST_F(AdapterListTest, TheListPrintsInPciOrder)
{
    ASSERT_EQ(0u, BroxGenerateAdapterList(BROX_FILTER_SUPPORTED_DEVICES, 0, &list_));
    testing::internal::CaptureStdout();
    PrintAdapterList(list_);
    std::string printed = testing::internal::GetCapturedStdout();
    std::fputs(printed.c_str(), stdout);
    EXPECT_EQ("NIC Seg:Bus:Dev.Fn   Ven  Dev  SubVen SubDev\n"
              "  1 0000:02:00.0 8086 1592 8086   0002\n"
              "  2 0000:18:00.0 8086 1572 8086   0000\n"
              "  3 0000:18:00.1 8086 1572 8086   0000\n"
              "  4 0000:3b:00.0 8086 1592 8086   0002\n"
              "  5 0000:5e:00.0 8086 1eb0 8086   0000\n"
              "  6 0000:af:00.0 8086 1563 8086   0000\n",
              printed);
}

}  // namespace
