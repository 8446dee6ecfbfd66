// FLB3 walks of the update library: component fields, the type table, the
// per-device selection of a component, the CIVD and the component versions,
// over FLB files built here.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "device_priv_i.h"
#include "devicemodel_fixture.h"
#include "kepbytes.h"
#include "vud_test_support.h"
#include "vud_flb3_fixture.h"
#include "vud_wyx.h"
#include "vud_device_list.h"
#include "vud_device_init.h"

namespace {

using vudtest::BuildComponent;
using vudtest::BuildFlb;
using vudtest::CivdData;
using vudtest::Part;

const WYX_4PART_DEVICE_ID kDevice = {0x8086, 0x1572, 0x8086, 0x0001};

uint32_t Length(const std::vector<uint8_t> &Flb) { return static_cast<uint32_t>(Flb.size()); }

class Flb3Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        vudtest::ResetLibraryState();
        VUD_FUNCTION *function = devices_.Add("0000:18:00.0", 0x1572);
        ASSERT_NE(function, nullptr);
        function->AdapterNode->PciDevice.SubsystemVendorId = 0x8086;
        function->AdapterNode->PciDevice.SubsystemId = 0x0001;
        function->AdapterNode->PciDevice.RevisionId = 2;
        device_ = devices_.Device(0);
    }
    void TearDown() override { vudtest::ResetLibraryState(); }

    HandMadeDevices devices_;
    VUD_DEVICE *device_ = nullptr;
};

TEST(Flb3TypeTable, RowsCodesAndUnknownCodes)
{
    EXPECT_EQ(29u, sizeof(VudFlb3ComponentTypes) / sizeof(VudFlb3ComponentTypes[0]));
    struct Case {
        uint32_t Code;
        uint32_t Index;
        bool HasVersion;
        const char *Name;
    } cases[] = {
        {3, 3, true, "pxe"},         {8, 5, true, "efi"},     {256, 10, true, "combo"},
        {4096, 13, true, "civd"},    {262144, 21, false, "10G"}, {2097153, 25, false, ""},
        {8388608, 27, true, ""},     {5, 0, false, ""},       {0xFFFFFFFF, 0, false, ""},
    };
    for (const Case &c : cases) {
        const VUD_FLB3_COMPONENT_TYPE *row = _VudGetFlb3ComponentTypeRow(c.Code);
        EXPECT_EQ(c.Index, row->Index) << c.Code;
        EXPECT_EQ(c.HasVersion, row->HasVersion) << c.Code;
        EXPECT_STREQ(c.Name, row->Name) << c.Code;
    }
    EXPECT_STREQ("efix64", VudFlb3ComponentTypes[6].Name);
    EXPECT_EQ(8u, VudFlb3ComponentTypes[6].TypeCode);
}

TEST(Flb3Fields, SignatureSizesAndFieldsBeyondTheBuffer)
{
    std::vector<uint8_t> flb = BuildFlb({{3, {kDevice}, "abcd"}, {256, {}, "xy"}});
    uint32_t first = _VudGetFlb3ComponentHeaderSize(flb.data(), Length(flb), 0);
    EXPECT_EQ(151u + 12u, first);
    EXPECT_EQ(4u, _VudGetFlb3ComponentDataSize(flb.data(), Length(flb), 0));
    EXPECT_EQ(first + 4, _VudGetFlb3ComponentSize(flb.data(), Length(flb), 0));
    uint32_t offset = 0;
    _VudNextFlb3Component(flb.data(), Length(flb), &offset);
    EXPECT_EQ(first + 4, offset);
    EXPECT_EQ(256u, _VudGetFlb3ComponentTypeCode(flb.data(), Length(flb), offset));
    EXPECT_EQ(0u, _VudValidateFlb3ImageSignature(flb.data(), Length(flb), offset));
    EXPECT_EQ(200u, _VudValidateFlb3ImageSignature(flb.data(), Length(flb), 1));
    EXPECT_EQ(101u, _VudValidateFlb3ImageSignature(flb.data(), Length(flb), Length(flb) - 3));
    EXPECT_EQ(101u, _VudValidateFlb3ImageSignature(flb.data(), Length(flb), 0xFFFFFFFF));
    // Only the first 100 bytes: the type code at 99 passes the end and reads 0.
    EXPECT_EQ(0u, _VudGetFlb3ComponentTypeCode(flb.data(), 100, 0));
    EXPECT_EQ(0u, _VudGetFlb3ComponentDataSize(flb.data(), 12, 0));
    // Sizes whose sum does not fit in 32 bits saturate.
    KepPutLe32(&flb[4], 0xFFFFFFF0u);
    KepPutLe32(&flb[9], 0x100u);
    EXPECT_EQ(0xFFFFFFFFu, _VudGetFlb3ComponentSize(flb.data(), Length(flb), 0));
    offset = 0;
    _VudNextFlb3Component(flb.data(), Length(flb), &offset);
    EXPECT_EQ(0xFFFFFFFFu, offset);
}

TEST(Flb3Search, FindExistenceAndTruncatedComponents)
{
    std::vector<uint8_t> flb = BuildFlb({{3, {kDevice}, "abcd"}, {8388608, {kDevice}, "vpd"}});
    uint32_t second = _VudGetFlb3ComponentSize(flb.data(), Length(flb), 0);
    EXPECT_EQ(0u, _VudFindFlb3Component(flb.data(), Length(flb), 3));
    EXPECT_EQ(second, _VudFindFlb3Component(flb.data(), Length(flb), 27));
    EXPECT_GE(_VudFindFlb3Component(flb.data(), Length(flb), 10), Length(flb));
    EXPECT_EQ(0u, _VudIsFlb3ComponentOfType(flb.data(), Length(flb), second, 27));
    EXPECT_EQ(200u, _VudIsFlb3ComponentOfType(flb.data(), Length(flb), second, 3));

    EXPECT_EQ(0u, VudCheckFlb3ImageExistence(flb.data(), Length(flb), 27));
    EXPECT_EQ(200u, VudCheckFlb3ImageExistence(flb.data(), Length(flb), 10));
    EXPECT_EQ(101u, VudCheckFlb3ImageExistence(flb.data(), 0, 27));
    EXPECT_EQ(101u, VudCheckFlb3ImageExistence(nullptr, 100, 27));

    // The last component's data passes the end of the buffer: not found.
    EXPECT_EQ(200u, VudCheckFlb3ImageExistence(flb.data(), Length(flb) - 1, 27));
    // A data size far beyond the buffer.
    std::vector<uint8_t> big = flb;
    KepPutLe32(&big[second + 9], 0x7FFFFFFF);
    EXPECT_EQ(200u, VudCheckFlb3ImageExistence(big.data(), Length(big), 27));
    // Sizes that add up to 0 end the walk.
    std::vector<uint8_t> stop = flb;
    KepPutLe32(&stop[4], 0);
    KepPutLe32(&stop[9], 0);
    EXPECT_EQ(200u, VudCheckFlb3ImageExistence(stop.data(), Length(stop), 27));
}

TEST(Flb3SupportedDevices, EntriesWildcardsAndRevisions)
{
    const KEP_VENDOR_INFORMATION id = {0x8086, 0x1572, 0x8086, 0x0001, 2, 0};
    struct Case {
        const char *Name;
        uint32_t TypeCode;
        std::vector<WYX_4PART_DEVICE_ID> Entries;
        uint16_t EntryRevision;
        bool IgnoreRevision;
        uint32_t Expected;
    } cases[] = {
        {"exact", 3, {kDevice}, 0xFFFF, false, 0},
        {"any vendor", 3, {{0xFFFF, 0x1572, 0x8086, 0x0001}}, 0xFFFF, false, 0},
        {"any subsystem", 3, {{0x8086, 0x1572, 0xFFFF, 0xFFFF}}, 0xFFFF, false, 0},
        {"any device is no wildcard", 3, {{0x8086, 0xFFFF, 0x8086, 0x0001}}, 0xFFFF, false, 200},
        {"other subdevice", 3, {{0x8086, 0x1572, 0x8086, 0x0002}}, 0xFFFF, false, 200},
        {"second entry", 3, {{0x8086, 0x1583, 0x8086, 0x0001}, kDevice}, 0xFFFF, false, 0},
        {"other revision", 3, {kDevice}, 5, false, 200},
        {"other revision ignored", 3, {kDevice}, 5, true, 0},
        {"same revision", 3, {kDevice}, 2, false, 0},
        {"no entries", 3, {}, 0xFFFF, false, 200},
        {"combo applies to every device", 256, {{0x8086, 0x1583, 0x8086, 0x0001}}, 0xFFFF, false, 0},
        {"civd applies to every device", 4096, {{0x8086, 0x1583, 0x8086, 0x0001}}, 0xFFFF, false, 0},
    };
    for (const Case &c : cases) {
        std::vector<uint8_t> flb = BuildComponent({c.TypeCode, c.Entries, "d"});
        for (size_t i = 0; i < c.Entries.size(); i++) {
            KepPutLe16(&flb[VUD_FLB3_DEVICE_ENTRIES_OFFSET + 12 * i + 8], c.EntryRevision);
        }
        uint32_t index = _VudGetFlb3ComponentType(flb.data(), Length(flb), 0)->Index;
        EXPECT_EQ(c.Expected, _VudValidateFlb3SupportedDevices(flb.data(), Length(flb), index, 0, &id, 2,
                                                               c.IgnoreRevision))
            << c.Name;
    }
    // A header shorter than one entry's end has no entries: every device.
    std::vector<uint8_t> shortHeader = BuildComponent({3, {{0x8086, 0x1583, 0x8086, 0x0001}}, "d"});
    KepPutLe32(&shortHeader[4], 150);
    EXPECT_EQ(0u, _VudValidateFlb3SupportedDevices(shortHeader.data(), Length(shortHeader), 3, 0, &id, 2, true));
    // Entries beyond the buffer are not read as zero IDs.
    const KEP_VENDOR_INFORMATION zero = {};
    std::vector<uint8_t> cut = BuildComponent({3, {kDevice}, ""});
    KepPutLe16(&cut[VUD_FLB3_DEVICE_ENTRIES_OFFSET + 12 + 2], 0x1234);
    EXPECT_EQ(200u, _VudValidateFlb3SupportedDevices(cut.data(), Length(cut), 3, 0, &zero, 0, true));
    KepPutLe32(&cut[4], 151 + 12 * 20);
    EXPECT_EQ(200u, _VudValidateFlb3SupportedDevices(cut.data(), Length(cut), 3, 0, &zero, 0, true));
}

TEST_F(Flb3Test, FourPartIdFromTheDefaultFunction)
{
    KEP_VENDOR_INFORMATION id = {};
    EXPECT_EQ(0u, _VudGet4PartDeviceId(device_, &id));
    EXPECT_EQ(0x8086, id.VendorId);
    EXPECT_EQ(0x1572, id.DeviceId);
    EXPECT_EQ(0x8086, id.SubsystemVendorId);
    EXPECT_EQ(0x0001, id.SubsystemId);
    EXPECT_EQ(2, id.RevisionId);
    EXPECT_EQ(101u, _VudGet4PartDeviceId(nullptr, &id));
    EXPECT_EQ(101u, _VudGet4PartDeviceId(device_, nullptr));
}

TEST_F(Flb3Test, SelectsTheFirstComponentForTheDevice)
{
    const WYX_4PART_DEVICE_ID other = {0x8086, 0x1583, 0x8086, 0x0001};
    std::vector<uint8_t> flb = BuildFlb({{3, {other}, "other"},
                                         {3, {{0xFFFF, 0x1572, 0xFFFF, 0xFFFF}}, "mine"},
                                         {3, {kDevice}, "later"}});
    uint32_t size = 0;
    EXPECT_EQ(0u, VudGetFlb3ImageBuffer(device_, flb.data(), Length(flb), 3, true, nullptr, &size));
    EXPECT_EQ(4u, size);
    std::vector<uint8_t> data(size);
    EXPECT_EQ(0u, VudGetFlb3ImageBuffer(device_, flb.data(), Length(flb), 3, true, data.data(), &size));
    EXPECT_EQ("mine", std::string(data.begin(), data.end()));
    // Too small a buffer is refused rather than overrun.
    uint32_t room = 2;
    EXPECT_EQ(101u, VudGetFlb3ImageBuffer(device_, flb.data(), Length(flb), 3, true, data.data(), &room));

    EXPECT_EQ(200u, VudGetFlb3ImageBuffer(device_, flb.data(), Length(flb), 27, true, nullptr, &size));
    std::vector<uint8_t> onlyOther = BuildFlb({{3, {other}, "other"}});
    EXPECT_EQ(200u, VudGetFlb3ImageBuffer(device_, onlyOther.data(), Length(onlyOther), 3, true, nullptr, &size));
    EXPECT_EQ(101u, VudGetFlb3ImageBuffer(nullptr, flb.data(), Length(flb), 3, true, nullptr, &size));
}

TEST_F(Flb3Test, MalformedContainersGiveBadImage)
{
    std::vector<uint8_t> flb = BuildFlb({{3, {kDevice}, "abcd"}});
    uint32_t size = 0;
    // The wanted component's data passes the end of the buffer.
    EXPECT_EQ(23u, VudGetFlb3ImageBuffer(device_, flb.data(), Length(flb) - 1, 3, true, nullptr, &size));
    std::vector<uint8_t> huge = flb;
    KepPutLe32(&huge[4], 0xFFFFFF00u);
    EXPECT_EQ(23u, VudGetFlb3ImageBuffer(device_, huge.data(), Length(huge), 3, true, nullptr, &size));
    // Fewer than four bytes left where the next component should start.
    std::vector<uint8_t> tail = BuildFlb({{16, {kDevice}, "zz"}, {3, {kDevice}, "abcd"}});
    tail.resize(_VudGetFlb3ComponentSize(tail.data(), Length(tail), 0) + 2);
    EXPECT_EQ(23u, VudGetFlb3ImageBuffer(device_, tail.data(), Length(tail), 3, true, nullptr, &size));
    // A component without the signature is stepped over.
    std::vector<uint8_t> unsigned_ = BuildFlb({{3, {kDevice}, "skip"}, {3, {kDevice}, "take"}});
    unsigned_[0] = 'X';
    std::vector<uint8_t> data(4);
    size = 4;
    EXPECT_EQ(0u, VudGetFlb3ImageBuffer(device_, unsigned_.data(), Length(unsigned_), 3, true, data.data(), &size));
    EXPECT_EQ("take", std::string(data.begin(), data.end()));
}

TEST_F(Flb3Test, CivdVersionAndItsChecks)
{
    VUD_FLB3_VERSION version = {};
    std::vector<uint8_t> flb = BuildFlb({{4096, {}, CivdData(0x01020304)}});
    EXPECT_EQ(0u, _VudGetFlb3CivdImageVersion(device_, flb.data(), Length(flb), &version));
    EXPECT_EQ(0x01, version.Major);
    EXPECT_EQ(0x0203, version.Minor);
    EXPECT_EQ(0x0304, version.Build);

    std::string badSum = CivdData(0x01020304);
    badSum[3] = 1;
    std::string badByte9 = CivdData(0x01020304);
    badByte9[9] = 40;
    badByte9[0] = static_cast<char>(badByte9[0] - 37);
    std::string badTail = CivdData(0x01020304);
    badTail[72] = 1;
    badTail[0] = static_cast<char>(badTail[0] - 1);
    for (const std::string &data : {badSum, badByte9, badTail, std::string(73, '\0')}) {
        vudtest::LogCapture log(0xFFFFFFFF);
        std::vector<uint8_t> bad = BuildFlb({{4096, {}, data}});
        EXPECT_EQ(23u, _VudGetFlb3CivdImageVersion(device_, bad.data(), Length(bad), &version));
        EXPECT_TRUE(log.Contains("_VudCheckFlb3CivdChecksum error")) << log.Text();
    }
    std::vector<uint8_t> none = BuildFlb({{3, {kDevice}, "x"}});
    EXPECT_EQ(23u, _VudGetFlb3CivdImageVersion(device_, none.data(), Length(none), &version));
}

TEST_F(Flb3Test, ComponentVersionsForTheDevice)
{
    const WYX_4PART_DEVICE_ID other = {0x8086, 0x1583, 0x8086, 0x0001};
    std::vector<uint8_t> flb = BuildFlb({
        {3, {kDevice}, "pxe", 2, 3, 0x0405},
        {8, {other}, "efi", 9, 9, 9},
        {4096, {}, CivdData(0x11223344)},
        {8388608, {kDevice}, "vpd", 2, 0, 0x0100},
        {16384, {kDevice}, "noversion", 7, 7, 7},
    });
    VUD_FLB3_VERSION versions[VUD_FLB3_COMPONENT_COUNT];
    std::memset(versions, 0xAB, sizeof(versions));
    EXPECT_EQ(0u, VudGetFlb3ComponentsVersions(device_, flb.data(), Length(flb), versions));
    EXPECT_EQ(2, versions[3].Major);
    EXPECT_EQ(3, versions[3].Minor);
    EXPECT_EQ(0x0405, versions[3].Build);
    EXPECT_EQ(0, versions[5].Major);  // the EFI component is for another device
    EXPECT_EQ(0x11, versions[13].Major);
    EXPECT_EQ(0x2233, versions[13].Minor);
    EXPECT_EQ(0x3344, versions[13].Build);
    EXPECT_EQ(2, versions[27].Major);
    EXPECT_EQ(0x0100, versions[27].Build);
    EXPECT_EQ(0, versions[15].Major);  // no version in that row

    // The last component carries a version and is for another device: the
    // device's own components were found before it.
    std::vector<uint8_t> lastOther = BuildFlb({{3, {kDevice}, "pxe", 1, 0, 0}, {8, {other}, "efi", 9, 9, 9}});
    EXPECT_EQ(0u, VudGetFlb3ComponentsVersions(device_, lastOther.data(), Length(lastOther), versions));
    EXPECT_EQ(1, versions[3].Major);
    EXPECT_EQ(0, versions[5].Major);
    // No component with a version is for the device.
    std::vector<uint8_t> noneApplies = BuildFlb({{3, {other}, "pxe", 1, 0, 0}, {8, {other}, "efi", 9, 9, 9}});
    EXPECT_EQ(200u, VudGetFlb3ComponentsVersions(device_, noneApplies.data(), Length(noneApplies), versions));
    EXPECT_EQ(0, versions[3].Major);

    std::vector<uint8_t> broken = flb;
    broken[_VudGetFlb3ComponentSize(flb.data(), Length(flb), 0)] = 'X';
    EXPECT_EQ(23u, VudGetFlb3ComponentsVersions(device_, broken.data(), Length(broken), versions));
    EXPECT_EQ(23u, VudGetFlb3ComponentsVersions(device_, flb.data(), Length(flb) - 1, versions));
    std::vector<uint8_t> badCivd = BuildFlb({{4096, {}, std::string(74, '\1')}});
    EXPECT_EQ(23u, VudGetFlb3ComponentsVersions(device_, badCivd.data(), Length(badCivd), versions));
    EXPECT_EQ(101u, VudGetFlb3ComponentsVersions(device_, flb.data(), Length(flb), nullptr));
    EXPECT_EQ(101u, VudGetFlb3ComponentsVersions(nullptr, flb.data(), Length(flb), versions));
}

}  // namespace

namespace {

// One 40-gigabit adapter (MAC type 0x50001) with two functions whose
// register reads fail.
class FourPartIdHostTest : public DeviceHostTest {
protected:
    FourPartIdHostTest()
        : DeviceHostTest("[host]\nsysname = VMkernel\nuid = 0\n"
                         "\n[adapter port0]\nfamily = 40g\nlocation = 0000:18:00.0\ndevice = 0x1572\ndriver = dorvn\n"
                         "subsystem = 0x0001\n"
                         "\n[adapter port1]\nfamily = 40g\nlocation = 0000:18:00.1\ndevice = 0x1572\ndriver = dorvn\n"
                         "subsystem = 0x0001\n"
                         "\n[faults]\nport0.register_read_fail = all\nport1.register_read_fail = all\n")
    {
    }
};

// Function 0 takes its IDs from PCI; a later function of this MAC type
// needs the subdevice register, whose failed read is a device error. On the
// base-driver road the 40-gigabit module answers register reads with 0 (the
// driver owns the registers), so the test fails the later function's read
// in its operation table.
TEST_F(FourPartIdHostTest, LaterFunctionNeedsTheSubdeviceRegister)
{
    ASSERT_EQ(0u, VudGetDevicesList(&devices_));
    ASSERT_EQ(0u, VudInitializeDevices(&devices_));
    VUD_DEVICE *device = Device(0);
    ASSERT_EQ(2u, VudListGetSize(&device->FunctionList));
    KEP_VENDOR_INFORMATION id = {};
    device->DefaultFunction = static_cast<VUD_FUNCTION *>(VudListGetItemData(VudListGetHead(&device->FunctionList)));
    EXPECT_EQ(0u, _VudGet4PartDeviceId(device, &id));
    EXPECT_EQ(0x1572, id.DeviceId);
    EXPECT_EQ(0x0001, id.SubsystemId);
    device->DefaultFunction = static_cast<VUD_FUNCTION *>(VudListGetItemData(VudListGetTail(&device->FunctionList)));
    EXPECT_EQ(0u, _VudGet4PartDeviceId(device, &id));
    _KepGetAdapterStructure(_VudGetDeviceAdapterHandle(device))->FunctionTable.ReadMacRegister32 =
        [](KEP_ADAPTER_HANDLE, uint32_t, uint32_t *) -> KEP_STATUS { return KEP_STATUS_NOT_IMPLEMENTED; };
    EXPECT_EQ(8u, _VudGet4PartDeviceId(device, &id));
}

}  // namespace
