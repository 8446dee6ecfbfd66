// PCI enumeration, configuration space and device records on the simulated
// host, in driverless and own-driver mode.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include "device_i.h"
#include "esxindevice_i.h"
#include "esxinosstate_i.h"
#include "osbringup_host.h"
#include "sim_moxdriver.h"

namespace {

const TestFunction kFunctions[] = {
    {0x3B, 0x00, 0, 0x8086, 0x1592},
    {0x3B, 0x00, 1, 0x8086, 0x1592},
    {0x5E, 0x1F, 7, 0x1678, 0x0D58},
};

class Enumeration : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetOsLayer();
        ASSERT_TRUE(host_.Ok()) << host_.Error();
        for (const auto &f : kFunctions) {
            WriteFunction(host_, f);
        }
    }
    void TearDown() override
    {
        (void)KepExitOs();
        ResetOsLayer();
    }
    void Up(uint32_t flags = 0x01000001u) { ASSERT_EQ(0u, KepInitializeOsEx(flags)); }

    TempSimHost host_{RootHost("drivers = revazoza64e\n")};
};

std::string Describe(const KEP_DEVICE &device)
{
    char text[96];
    KEP_DEVICE_LOCATION location;
    std::memcpy(&location, &device.Location, sizeof(location));
    std::snprintf(text, sizeof text, "%02x:%02x.%x %04x:%04x route %u", location.Bus, KepLocationDevice(&location),
                  KepLocationFunction(&location), +device.VendorId, +device.DeviceId, location.AccessRoute);
    return text;
}

// The listing a small program prints: every function with IDs and location.
std::vector<std::string> ListHost(void)
{
    std::vector<std::string> lines;
    uint32_t count = KepGetDeviceCount();
    std::vector<KEP_DEVICE_LOCATION> locations(count);
    if (count == 0 || KepScanForDevices(locations.data(), &count) != KEP_SUCCESS) {
        return lines;
    }
    for (uint32_t i = 0; i < count && i < locations.size(); i++) {
        KEP_DEVICE device;
        if (KepGetDeviceInformation(locations[i], &device) == KEP_SUCCESS) {
            lines.push_back(Describe(device));
        }
    }
    std::sort(lines.begin(), lines.end());
    return lines;
}

TEST_F(Enumeration, DriverlessListsTheProcFunctionsWithTheirIds)
{
    Up();
    std::vector<std::string> expected = {"3b:00.0 8086:1592 route 6", "3b:00.1 8086:1592 route 6",
                                         "5e:1f.7 1678:0d58 route 6"};
    EXPECT_EQ(expected, ListHost());
}

TEST_F(Enumeration, ProcNamesThatAreNotFunctionsAreSkipped)
{
    // Copies of a real function file under names that read as no function:
    // more function digits than a function number has (one of them would
    // wrap to function 0), a function above 7, a device above 31.
    const char *const names[] = {"01.100000000", "01.000000000", "01.8", "20.0"};
    for (const char *name : names) {
        SCOPED_TRACE(name);
        std::filesystem::copy_file(host_.RootPath("/proc/bus/pci/3b/00.0"),
                                   host_.RootPath(std::string("/proc/bus/pci/3b/") + name));
    }
    Up();
    KEP_DEVICE_LOCATION locations[16];
    std::memset(locations, 0xFF, sizeof locations); // untouched entries keep bus 0xFF
    uint16_t count = 16;
    ASSERT_EQ(KEP_SUCCESS, _KepOsSpecReadDeviceLocationsFromProcFs(locations, &count));
    std::vector<std::string> walked;
    for (const KEP_DEVICE_LOCATION &location : locations) {
        if (location.Bus != 0xFF) {
            char text[16];
            std::snprintf(text, sizeof text, "%02x:%02x.%x", location.Bus, KepLocationDevice(&location),
                          KepLocationFunction(&location));
            walked.push_back(text);
        }
    }
    std::sort(walked.begin(), walked.end());
    EXPECT_EQ((std::vector<std::string>{"3b:00.0", "3b:00.1", "5e:1f.7"}), walked);
    std::vector<std::string> expected = {"3b:00.0 8086:1592 route 6", "3b:00.1 8086:1592 route 6",
                                         "5e:1f.7 1678:0d58 route 6"};
    EXPECT_EQ(expected, ListHost());
}

TEST_F(Enumeration, OwnDriverListsTheSameFunctionsThroughTheDriver)
{
    InstallMoxModule(host_);
    Up(0x00000000u);
    std::vector<std::string> expected = {"3b:00.0 8086:1592 route 0", "3b:00.1 8086:1592 route 0",
                                         "5e:1f.7 1678:0d58 route 0"};
    EXPECT_EQ(expected, ListHost());
    // A header read fills only the dwords asked for.
    KEP_DEVICE_LOCATION first = {};
    first.Bus = 0x3B;
    uint32_t header[17] = {};
    header[16] = 0xA5A5A5A5u;
    EXPECT_EQ(0u, _KepOsSpecReadPciDevice(&first, header, 16));
    EXPECT_EQ(0x15928086u, header[0]);
    EXPECT_EQ(0xA5A5A5A5u, header[16]);
    // Configuration writes reach the function in this mode.
    KEP_DEVICE_LOCATION location = {};
    location.Bus = 0x3B;
    EXPECT_EQ(0u, _KepOsSpecWritePciConfigMasked(&location, 1, 0x1, 0x00000007u));
    uint32_t value = 0;
    EXPECT_EQ(0u, _KepOsSpecReadPciConfigDword(&location, 1, &value));
    EXPECT_EQ(0x00000007u, value);
}

TEST_F(Enumeration, AnArrayTooSmallReportsTheTotal)
{
    Up();
    KEP_DEVICE_LOCATION sentinel = {};
    sentinel.Reserved1 = 0xEE;
    KEP_DEVICE_LOCATION locations[3] = {sentinel, sentinel, sentinel};
    uint16_t count = 2;
    EXPECT_EQ(0u, _KepOsSpecReadDeviceLocations(locations, &count));
    EXPECT_EQ(3u, count);
    EXPECT_EQ(0xEE, locations[0].Reserved1); // bytes the walk does not own stay
    EXPECT_EQ(0u, locations[2].Bus);         // nothing beyond the capacity
    uint32_t scanned = 1;
    EXPECT_EQ(0u, KepScanForDevices(locations, &scanned));
    EXPECT_EQ(3u, scanned);
    uint16_t counted = 0;
    EXPECT_EQ(0u, _KepOsSpecReadDeviceLocations(nullptr, &counted));
    EXPECT_EQ(3u, counted);
    EXPECT_EQ(1u, _KepOsSpecReadDeviceLocations(locations, nullptr));
}

TEST_F(Enumeration, NoProcTreeAndNoNativeDriverGivesTheNativeStatus)
{
    Up();
    RemoveTree(host_.RootPath("/proc/bus/pci"));
    uint16_t count = 9;
    EXPECT_EQ(KEP_STATUS_CANNOT_READ_DEVICE_LIST, _KepOsSpecReadDeviceLocations(nullptr, &count));
    EXPECT_EQ(0u, count);
    EXPECT_EQ(0u, KepGetDeviceCount());
    EXPECT_EQ(KEP_STATUS_INITIALIZATION_FAILED, _KepOsSpecReadDeviceLocationsFromProcFs(nullptr, &count));
}

TEST_F(Enumeration, AFunctionBothSourcesReportIsListedOnce)
{
    std::vector<KEP_DEVICE_LOCATION> found(2);
    found[0].Bus = 0x3B;
    found[0].AccessRoute = 6;
    found[1].Bus = 0x5E;
    found[1].AccessRoute = 6;
    KEP_DEVICE_LOCATION native[3] = {};
    native[0].Bus = 0x5E; // also in /proc: merged in place onto slot 3
    native[0].AccessRoute = 3;
    native[1].Bus = 0x81; // native only: appended
    native[1].AccessRoute = 3;
    native[2].Bus = 0x5E; // a later slot listing it again wins
    native[2].AccessRoute = 5;
    _KepMergeNativeDeviceLocations(&found, native, 3);
    ASSERT_EQ(3u, found.size());
    EXPECT_EQ(0x3B, found[0].Bus);
    EXPECT_EQ(6u, found[0].AccessRoute);
    EXPECT_EQ(0, found[0].NativeFlag);
    EXPECT_EQ(0x5E, found[1].Bus);
    EXPECT_EQ(5u, found[1].AccessRoute);
    EXPECT_EQ(1, found[1].NativeFlag);
    EXPECT_EQ(0x81, found[2].Bus);
    EXPECT_EQ(1, found[2].NativeFlag);
}

TEST_F(Enumeration, ConfigurationSpaceByRoute)
{
    Up();
    KEP_DEVICE_LOCATION location = {};
    location.Bus = 0x3B;
    location.AccessRoute = 6;
    uint32_t dwords[64] = {};
    EXPECT_EQ(0u, _KepFillPciConfigSpec(&location, dwords, 64));
    EXPECT_EQ(0x15928086u, dwords[0]);
    EXPECT_EQ(1u, _KepFillPciConfigSpec(&location, dwords, 0));
    EXPECT_EQ(1u, _KepFillPciConfigSpec(nullptr, dwords, 16));
    // Writes need the own kernel access driver.
    EXPECT_EQ(KEP_STATUS_PCI_CONFIG_NOT_AVAILABLE, _KepOsSpecWritePciConfigDword(&location, 1, 7));
    EXPECT_EQ(KEP_STATUS_PCI_CONFIG_NOT_AVAILABLE, _KepOsSpecWritePciConfigMasked(&location, 1, 1, 7));
    // A function without a file, and a file shorter than asked.
    location.Bus = 0x99;
    EXPECT_EQ(KEP_STATUS_INVALID_PCI_SLOT, _KepOsSpecReadPciDeviceFromSysFs(&location, dwords, 16));
    TestFunction shortFile = {0x99, 0, 0, 0x8086, 0x10FB};
    WriteFunction(host_, shortFile, 60);
    EXPECT_EQ(KEP_STATUS_RESOURCE_UNAVAILABLE, _KepOsSpecReadPciDeviceFromSysFs(&location, dwords, 16));
    location.NativeFlag = 1;
    EXPECT_EQ(1u, _KepOsSpecReadPciDeviceFromSysFs(&location, dwords, 16));
    // Dword reads of driverless mode go to a native driver, which none is.
    uint32_t value = 0;
    EXPECT_EQ(KEP_STATUS_BASE_DRIVER_NOT_FOUND, _KepOsSpecReadPciConfigDword(&location, 0, &value));
}

TEST_F(Enumeration, LocationLookUps)
{
    Up();
    KEP_DEVICE_LOCATION partial = {};
    partial.Bus = 0x5E;
    partial.DeviceFunction = KepMakeDeviceFunction(0x1F, 7);
    KEP_DEVICE_LOCATION completed = {};
    EXPECT_EQ(0u, _KepCompleteDeviceLocation(&partial, &completed));
    EXPECT_EQ(6u, completed.AccessRoute);
    KEP_DEVICE_LOCATION virtualFunction = {};
    virtualFunction.Bus = 0x77;
    virtualFunction.KindTag = KEP_DEVICE_KIND_TAG;
    EXPECT_EQ(0u, _KepCompleteDeviceLocation(&virtualFunction, &completed));
    EXPECT_EQ(0x77, completed.Bus);
    partial.Bus = 0x60;
    EXPECT_EQ(KEP_STATUS_DEVICE_NOT_FOUND, _KepCompleteDeviceLocation(&partial, &completed));

    KEP_DEVICE_LOCATION slot = {};
    slot.Bus = 0xAB;
    EXPECT_EQ(0u, KepGetDeviceLocationFromPciExpressSlot(0x203B, &slot));
    EXPECT_EQ(0x3B, slot.Bus);
    EXPECT_EQ(0x20, slot.DeviceFunction);
    KEP_DEVICE_LOCATION untouched = {};
    untouched.Bus = 0xAB;
    EXPECT_EQ(KEP_STATUS_DEVICE_NOT_FOUND, KepGetDeviceLocationFromPciExpressSlot(0x0042, &untouched));
    EXPECT_EQ(0xAB, untouched.Bus);

    PCI_DEVICE image = {};
    image.VendorId = 0x1678;
    image.DeviceId = 0x0D58;
    image.SubsystemVendorId = 0x8086;
    image.SubsystemId = 0x0001;
    image.RevisionId = 2;
    KEP_DEVICE_LOCATION byIdentity = {};
    EXPECT_EQ(0u, KepGetDeviceLocationFromPciDevice(&image, &byIdentity));
    EXPECT_EQ(0x5E, byIdentity.Bus);
    image.RevisionId = 3;
    EXPECT_EQ(KEP_STATUS_DEVICE_NOT_FOUND, KepGetDeviceLocationFromPciDevice(&image, &byIdentity));
}

TEST_F(Enumeration, DeviceRecordConversions)
{
    Up();
    KEP_DEVICE_LOCATION location = {};
    location.Bus = 0x3B;
    location.AccessRoute = 6;
    KEP_DEVICE device;
    ASSERT_EQ(0u, KepGetDeviceInformation(location, &device));
    EXPECT_TRUE(KepIsKepDevice(&device));
    EXPECT_EQ(2u, +device.ClassCode);
    EXPECT_EQ(11u, +device.InterruptLine);
    EXPECT_EQ(1, +device.FromConfigSpace);
    PCI_DEVICE image = {};
    EXPECT_EQ(0u, KepGetPciDeviceFromKepDevice(&device, &image));
    EXPECT_EQ(0x1592, image.DeviceId);
    EXPECT_EQ(1u, KepGetPciDeviceFromKepDevice(reinterpret_cast<KEP_DEVICE *>(&image), &image));
    KEP_DEVICE_LOCATION back = {};
    EXPECT_EQ(0u, KepGetLocationFromKepDevice(&device, &back));
    EXPECT_TRUE(KepIsSameDeviceLocation(&back, &location));
    EXPECT_EQ(KEP_STATUS_DEVICE_NOT_FOUND, KepGetLocationFromKepDevice(reinterpret_cast<KEP_DEVICE *>(&image), &back));
    KEP_VENDOR_INFORMATION identity = {};
    EXPECT_EQ(0u, KepGetVendorInformationFromKepDevice(&device, &identity));
    EXPECT_EQ(0x1592, identity.DeviceId);
    EXPECT_EQ(2, identity.RevisionId);
    KEP_VENDOR_INFORMATION apply = {0xFFFF, 0x1593, 0xFFFF, 0x0042, 0xFF, 0};
    EXPECT_EQ(0u, KepApplyVendorInformationToPciDevice(&image, &apply));
    EXPECT_EQ(0x8086, image.VendorId);
    EXPECT_EQ(0x1593, image.DeviceId);
    EXPECT_EQ(0x0042, image.SubsystemId);
    EXPECT_EQ(2, image.RevisionId);
    EXPECT_FALSE(KepIsListedDeviceId(&image));
    identity.DeviceId = 0x245D;
    EXPECT_TRUE(KepIsListedDeviceId(&identity));
    uint8_t is64 = 0;
    EXPECT_NE(0u, _KepIsFirstBar64Bit(&location, &is64)); // no dword reads without a native driver
    EXPECT_EQ(0, is64);
}
} // namespace
