// The device list and its initialization on a simulated host with one
// adapter of each family: grouping, the unsupported, virtual, not-listed
// and recovery-mode functions, the exclusive-access fallback, the firmware
// modes and the base-driver wait.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "device_priv_i.h"
#include "devicegen_i.h"
#include "devicemodel_fixture.h"
#include "kepadapter.h"
#include "program_runner.h"
#include "sim_control.h"
#include "vud_device_filter.h"
#include "vud_device_image.h"
#include "vud_device_init.h"
#include "vud_device_list.h"
#include "vud_device_runflags.h"

namespace {

class FamilyHostTest : public DeviceHostTest {
protected:
    FamilyHostTest() : DeviceHostTest(kFamilyHost) {}
};

// Devices in list order: 0000:18 (40-gigabit, two functions), 0000:3b
// (100-gigabit), 0000:5e (1-gigabit without configuration record), 0000:af
// (10-gigabit).
TEST_F(FamilyHostTest, OneDevicePerSegmentAndBus)
{
    ASSERT_EQ(0u, VudGetDevicesList(&devices_));
    ASSERT_EQ(4u, VudListGetSize(&devices_));
    EXPECT_EQ(2u, VudListGetSize(&Device(0)->FunctionList));
    const uint8_t buses[] = {0x18, 0x3b, 0x5e, 0xaf};
    for (uint32_t i = 0; i < 4; i++) {
        ASSERT_NE(nullptr, Device(i)->DefaultFunction);
        EXPECT_EQ(buses[i], Device(i)->DefaultFunction->AdapterNode->DeviceLocation.Bus);
        EXPECT_EQ(Device(i), Device(i)->DefaultFunction->Device);
    }
}

TEST_F(FamilyHostTest, InitializationSelectsSupportedFunctions)
{
    ASSERT_EQ(0u, VudGetDevicesList(&devices_));
    EXPECT_EQ(0u, VudInitializeDevices(&devices_));
    for (uint32_t i : {0u, 1u, 3u}) {
        VUD_DEVICE *device = Device(i);
        EXPECT_EQ(VUD_FLAG_SELECTED | VUD_FLAG_INITIALIZED | VUD_FLAG_NORMAL_MODE, device->Flags) << i;
        // The 40-gigabit (bus 0x18) and 100-gigabit (bus 0x3b) adapters read
        // the PBA of their factory flash, the 10-gigabit one (bus 0xaf) that
        // of its EEPROM.
        const char *const pba[] = {"H58920-005", "G12345-000", "N/A", "G12345-000"};
        EXPECT_STREQ(pba[i], device->Pba) << i;
        EXPECT_EQ(VUD_INTERFACE_SDK, device->InterfaceKind) << i;
        EXPECT_NE(nullptr, VudGetKepAdapterHandle(device->DefaultFunction->AdapterNode)) << i;
        EXPECT_NE(nullptr, device->DefaultFunction->Phy) << i;
    }
    // Two functions of one adapter share one PHY record (no family says otherwise).
    EXPECT_EQ(1u, VudListGetSize(&Device(0)->PhyList));
    VUD_DEVICE *unsupported = Device(2);
    EXPECT_EQ(VUD_FLAG_UNSUPPORTED, unsupported->Flags);
    EXPECT_EQ(102u, unsupported->DefaultFunctionStatus);
    EXPECT_EQ(nullptr, VudGetKepAdapterHandle(unsupported->DefaultFunction->AdapterNode));
}

TEST_F(FamilyHostTest, FunctionsNotListedAreNeverOpened)
{
    ASSERT_EQ(0u, VudGetDevicesList(&devices_));
    auto *second = static_cast<VUD_FUNCTION *>(VudListGetItemData(VudListGetTail(&Device(0)->FunctionList)));
    second->Flags |= VUD_FLAG_NOT_LISTED;
    EXPECT_EQ(0u, VudInitializeDevices(&devices_));
    EXPECT_EQ(VUD_FLAG_NOT_LISTED, second->Flags);
    EXPECT_EQ(nullptr, VudGetKepAdapterHandle(second->AdapterNode));
    EXPECT_NE(second, Device(0)->DefaultFunction);
    EXPECT_NE(0u, Device(0)->Flags & VUD_FLAG_SELECTED);
}

TEST_F(FamilyHostTest, LocationFilterOnTheHost)
{
    ASSERT_EQ(0u, VudGetDevicesList(&devices_));
    EXPECT_EQ(0u, VudFilterDevicesByPciSegmentBus(&devices_, "00:059"));
    ASSERT_EQ(1u, VudListGetSize(&devices_));
    EXPECT_EQ(0u, VudCheckAvailabilityForParallelModeForDevicesOnList(&devices_));
}

// ---- Opening with a stand-in of the access layer ------------------------------------

std::vector<uint32_t> g_openFlags;
KEP_STATUS g_firstOpenStatus = 0;
uint32_t g_recoveryModeOfBus18 = 0;  // 0: the family does not answer

KEP_STATUS RecoveryMode18(KEP_ADAPTER_HANDLE, uint32_t *Mode)
{
    *Mode = g_recoveryModeOfBus18;
    return 0;
}

KEP_STATUS OpenStandIn(KEP_DEVICE_LOCATION Location, void *Device, KEP_ADAPTER_HANDLE *Handle, uint32_t Flags)
{
    g_openFlags.push_back(Flags);
    if (g_openFlags.size() == 1 && g_firstOpenStatus != 0) {
        return g_firstOpenStatus;
    }
    KEP_STATUS status = KepInitializeAdapter(Location, Device, Handle, Flags);
    if (status == 0 && Location.Bus == 0x18 && g_recoveryModeOfBus18 != 0) {
        _KepGetAdapterStructure(*Handle)->FunctionTable.GetFirmwareRecoveryMode = RecoveryMode18;
    }
    return status;
}

class OpenTest : public FamilyHostTest {
protected:
    void SetUp() override
    {
        FamilyHostTest::SetUp();
        g_openFlags.clear();
        g_firstOpenStatus = 0;
        g_recoveryModeOfBus18 = 0;
        _BroxSetKepInitializeAdapterForTest(OpenStandIn);
        ASSERT_EQ(0u, VudGetDevicesList(&devices_));
    }

    // Keeps only the device on the bus.
    void Only(const char *Location) { ASSERT_EQ(0u, VudFilterDevicesByPciSegmentBus(&devices_, Location)); }
};

TEST_F(OpenTest, RecoveryModeSkipsTheSiblingFunction)
{
    g_recoveryModeOfBus18 = 4;
    Only("00:024");
    EXPECT_EQ(0u, VudInitializeDevices(&devices_));
    VUD_DEVICE *device = Device(0);
    auto *first = static_cast<VUD_FUNCTION *>(VudListGetItemData(VudListGetHead(&device->FunctionList)));
    auto *second = static_cast<VUD_FUNCTION *>(VudListGetItemData(VudListGetTail(&device->FunctionList)));
    EXPECT_EQ(VUD_FLAG_SELECTED | VUD_FLAG_INITIALIZED | VUD_FLAG_RECOVERY_MODE, first->Flags);
    EXPECT_EQ(VUD_FLAG_INIT_FAILED, second->Flags);
    EXPECT_EQ(nullptr, VudGetKepAdapterHandle(second->AdapterNode));
    EXPECT_EQ(1u, g_openFlags.size());
    EXPECT_EQ(VUD_INIT_RECOVERY_MODE, device->InitFlags & VUD_INIT_RECOVERY_MODE);
    EXPECT_EQ(first, device->DefaultFunction);
}

TEST_F(OpenTest, FirmwareModes)
{
    const struct {
        uint32_t Mode;
        uint32_t Flags;
    } rows[] = {{1, VUD_FLAG_RECOVERY_MODE}, {2, VUD_FLAG_RECOVERY_MODE}, {3, VUD_FLAG_NORMAL_MODE},
                {5, VUD_FLAG_NORMAL_MODE | VUD_FLAG_ROLLBACK_MODE}, {6, VUD_FLAG_RECOVERY_MODE},
                {7, VUD_FLAG_NORMAL_MODE}};
    Only("00:024");
    ASSERT_EQ(0u, VudInitializeDevices(&devices_));
    VUD_DEVICE *device = Device(0);
    _KepGetAdapterStructure(_VudGetDeviceAdapterHandle(device))->FunctionTable.GetFirmwareRecoveryMode = RecoveryMode18;
    for (const auto &row : rows) {
        g_recoveryModeOfBus18 = row.Mode;
        uint32_t initFlags = 0;
        uint32_t flags = VUD_FLAG_SELECTED | VUD_FLAG_RECOVERY_MODE | VUD_FLAG_NORMAL_MODE | VUD_FLAG_ROLLBACK_MODE;
        EXPECT_EQ(0u, _VudCheckFirmwareMode(device, &initFlags, &flags)) << row.Mode;
        EXPECT_EQ(VUD_FLAG_SELECTED | row.Flags, flags) << row.Mode;
        EXPECT_EQ(row.Flags == VUD_FLAG_RECOVERY_MODE ? 1u : 0u, initFlags) << row.Mode;
    }
}

TEST_F(OpenTest, ExclusiveAccessOf40GigabitGetsASecondAttempt)
{
    g_firstOpenStatus = KEP_STATUS_PCI_MEMORY_EXCLUSIVE;
    Only("00:024");
    VUD_FUNCTION *second = static_cast<VUD_FUNCTION *>(VudListGetItemData(VudListGetTail(&Device(0)->FunctionList)));
    second->Flags |= VUD_FLAG_NOT_LISTED;
    EXPECT_EQ(0u, VudInitializeDevices(&devices_));
    ASSERT_EQ(2u, g_openFlags.size());
    EXPECT_EQ(0x68001020u, g_openFlags[0]);
    EXPECT_EQ(0x68002020u, g_openFlags[1]);
    EXPECT_EQ(1u, Device(0)->BaseDriverModeUsed);
}

TEST_F(OpenTest, ExclusiveAccessOf10GigabitEndsWith26)
{
    g_firstOpenStatus = KEP_STATUS_PCI_MEMORY_EXCLUSIVE;
    Only("00:175");
    EXPECT_EQ(26u, VudInitializeDevices(&devices_));
    EXPECT_EQ(1u, g_openFlags.size());
    EXPECT_EQ(VUD_FLAG_INIT_FAILED, Device(0)->Flags);
    EXPECT_EQ(26u, Device(0)->DefaultFunctionStatus);
}

TEST_F(OpenTest, ExclusiveAccessWithoutBaseDriverModeEndsWith26)
{
    g_firstOpenStatus = KEP_STATUS_PCI_MEMORY_EXCLUSIVE;
    VudSetBaseDriverModeAllowed(0);
    Only("00:059");
    EXPECT_EQ(26u, VudInitializeDevices(&devices_));
    ASSERT_EQ(1u, g_openFlags.size());
    EXPECT_EQ(0x68001020u, g_openFlags[0]);  // module 7 without base-driver mode
}

TEST_F(OpenTest, AnotherOpenFailureGives8AndTheWalkGoesOn)
{
    g_firstOpenStatus = KEP_STATUS_ADAPTER_HANDLE_INVALID;
    EXPECT_EQ(8u, VudInitializeDevices(&devices_));
    auto *first = static_cast<VUD_FUNCTION *>(VudListGetItemData(VudListGetHead(&Device(0)->FunctionList)));
    EXPECT_EQ(VUD_FLAG_INIT_FAILED, first->Flags);
    EXPECT_EQ(8u, first->Status);
    EXPECT_NE(0u, Device(0)->Flags & VUD_FLAG_SELECTED);  // its sibling opened
    EXPECT_NE(0u, Device(1)->Flags & VUD_FLAG_SELECTED);
}

KEP_STATUS NotReady(KEP_ADAPTER_HANDLE, uint32_t, uint16_t *) { return KEP_STATUS_NOT_IMPLEMENTED; }

TEST_F(OpenTest, BaseDriverWaitGivesUpAfterThirtySeconds)
{
    Only("00:024");
    ASSERT_EQ(0u, VudInitializeDevices(&devices_));
    VUD_DEVICE *device = Device(0);
    _KepGetAdapterStructure(_VudGetDeviceAdapterHandle(device))->FunctionTable.ReadEeprom16 = NotReady;
    uint64_t start = SimClockNow();
    EXPECT_EQ(20u, _VudGetBaseDriverStatus(device));
    uint64_t elapsed = SimClockNow() - start;
    EXPECT_GE(elapsed, 30ull * 1000000000ull);
    EXPECT_LT(elapsed, 31ull * 1000000000ull);
}

}  // namespace

namespace {

class EmptyHostTest : public DeviceHostTest {
protected:
    EmptyHostTest() : DeviceHostTest("[host]\nuid = 0\n") {}
};

TEST_F(EmptyHostTest, NoAdapterGives19AndAnEmptyList)
{
    EXPECT_EQ(19u, VudGetDevicesList(&devices_));
    EXPECT_EQ(0u, VudListGetSize(&devices_));
    EXPECT_EQ(0u, VudInitializeDevices(&devices_));
}

TEST_F(FamilyHostTest, CursorsOverTheAdapterAndDeviceLists)
{
    ASSERT_EQ(0u, VudGetDevicesList(&devices_));
    ASSERT_EQ(0u, VudGetNextSystemDevice(nullptr));
    uint32_t adapters = 0;
    BROX_ADAPTER_NODE *node = nullptr;
    while (VudGetNextSystemDevice(&node) == 0 && node != nullptr) {
        adapters++;
    }
    EXPECT_EQ(5u, adapters);
    uint32_t devices = 0;
    while (VudIterateThroughDeviceList(&devices_) != nullptr) {
        devices++;
    }
    EXPECT_EQ(4u, devices);
    EXPECT_EQ(Device(0), VudIterateThroughDeviceList(&devices_));  // starts again
}

TEST(VirtualFunctions, DeviceIdTable)
{
    for (uint16_t id : {0x10CA, 0x10ED, 0x1515, 0x1520, 0x152D, 0x152E, 0x152F, 0x1530, 0x154C, 0x1571}) {
        EXPECT_TRUE(_VudIsVfDeviceId(id)) << std::hex << id;
    }
    for (uint16_t id : {0x1572, 0x1563, 0x1592, 0x0000, 0x154B}) {
        EXPECT_FALSE(_VudIsVfDeviceId(id)) << std::hex << id;
    }
}

TEST(ConfigurationRecords, MacTypesOfTheTable)
{
    for (uint64_t type : {0x70001ull, 0x70003ull, 0x50001ull, 0x50003ull, 0x30002ull, 0x30007ull, 0x40ull, 0x48ull}) {
        EXPECT_TRUE(_VudHasDeviceConfigurationRecord(type)) << std::hex << type;
    }
    for (uint64_t type : {0ull, 0x50002ull, 0x30001ull, 0x41ull, 0x70004ull}) {
        EXPECT_FALSE(_VudHasDeviceConfigurationRecord(type)) << std::hex << type;
    }
}

}  // namespace

namespace {

TEST_F(FamilyHostTest, ImageLibraryIdentityOfAnOpenedDevice)
{
    ASSERT_EQ(0u, VudGetDevicesList(&devices_));
    WYX_4PART_DEVICE_ID identity = {};
    EXPECT_EQ(8u, _VudGetWyxVendorInformation(Device(1), &identity));  // not opened yet
    ASSERT_EQ(0u, VudInitializeDevices(&devices_));
    EXPECT_EQ(0u, _VudGetWyxVendorInformation(Device(1), &identity));
    EXPECT_EQ(0x8086, identity.VendorId);
    EXPECT_EQ(0x1592, identity.DeviceId);
    EXPECT_EQ(0x0002, identity.SubsystemDeviceId);
    KEP_VENDOR_INFORMATION information = {};
    _VudGetPciVendorInformation(Device(1), &information);
    EXPECT_EQ(0x1592, information.DeviceId);
    EXPECT_EQ(0x0002, information.SubsystemId);
}

}  // namespace

namespace {

TEST_F(FamilyHostTest, NvmStructureArraysOnlyFor40GigabitWithAnImage)
{
    ASSERT_EQ(0u, VudGetDevicesList(&devices_));
    ASSERT_EQ(0u, VudInitializeDevices(&devices_));
    TempDirectory work;
    const std::string path = work.Path() + "/image.bin";
    {
        std::ofstream file(path, std::ios::binary);
        file << '\x40' << std::string(4095, '\xFF');  // a valid first shadow-RAM bank
    }
    VUD_DEVICE *forty = Device(0);
    VUD_DEVICE *hundred = Device(1);
    EXPECT_EQ(0u, _VudInitializeDeviceStruct(forty));  // no image named
    std::strcpy(hundred->Nvm.ImagePath, path.c_str());
    EXPECT_EQ(0u, _VudInitializeDeviceStruct(hundred));  // not a 40-gigabit device
    std::strcpy(forty->Nvm.ImagePath, (work.Path() + "/missing.bin").c_str());
    EXPECT_NE(0u, _VudInitializeDeviceStruct(forty));
    std::strcpy(forty->Nvm.ImagePath, path.c_str());
    // The image's NVM structure version (word 0x2B, 0xFFFF) has no tables.
    EXPECT_EQ(VUD_UNSUPPORTED_NVM, _VudInitializeDeviceStruct(forty));
    EXPECT_EQ(nullptr, forty->PreserveArray.Array.Records);
    EXPECT_EQ(nullptr, forty->ExcludeArray.Array.Records);
    forty->Flags |= VUD_FLAG_RECOVERY_MODE;
    VUD_IMAGE_HANDLE image = {};
    EXPECT_EQ(0u, _VudInitializeDeviceNvmArrays(forty, &image));
}

}  // namespace
