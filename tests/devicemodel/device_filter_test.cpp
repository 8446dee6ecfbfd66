// The device filters over hand-made devices: removal by segment and bus,
// deselection by MAC address, firmware mode and the OEM mark.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "devicemodel_fixture.h"
#include "vud_device_filter.h"
#include "vud_device_list.h"

namespace {

// A MAC address made of the function's bus and function number.
uint32_t MacFromLocation(VUD_FUNCTION *Function, uint32_t Kind, uint8_t *Address)
{
    if (Kind != 0) {
        return 102;
    }
    const KEP_DEVICE_LOCATION *location = &Function->AdapterNode->DeviceLocation;
    const uint8_t mac[6] = {0x00, 0xA0, 0xC9, 0x00, location->Bus, static_cast<uint8_t>(KepLocationFunction(location))};
    std::memcpy(Address, mac, sizeof(mac));
    return 0;
}

uint32_t SecureAreaMac(VUD_FUNCTION *Function)
{
    const uint8_t mac[6] = {0x00, 0xA0, 0xC9, 0xEE, 0xEE, 0x01};
    std::memcpy(Function->LanMacAddress, mac, sizeof(mac));
    return 0;
}

uint32_t FailingMac(VUD_FUNCTION *, uint32_t, uint8_t *) { return 8; }

void Select(HandMadeDevices &Devices, uint32_t Count, uint32_t ExtraFlags = VUD_FLAG_NORMAL_MODE)
{
    for (uint32_t d = 0; d < Count; d++) {
        VUD_DEVICE *device = Devices.Device(d);
        device->Tdi.VudFuncReadMacAddress = MacFromLocation;
        device->Tdi.VudFuncReadMacAddressFromSecureArea = SecureAreaMac;
        for (uint32_t f = 0; Devices.Function(d, f) != nullptr; f++) {
            Devices.Function(d, f)->Flags |= VUD_FLAG_SELECTED | VUD_FLAG_INITIALIZED | ExtraFlags;
        }
        _VudPropagateDeviceState(device);
    }
}

TEST(SegmentBusFilter, KeepsOnlyTheDeviceOnThatBus)
{
    HandMadeDevices devices;
    devices.Add("0000:03:00.0");
    devices.Add("0000:05:00.0", 0x1572, true);
    devices.Add("0000:05:00.1");
    devices.Add("0001:05:00.0", 0x1572, true);
    ASSERT_EQ(3u, VudListGetSize(devices.List()));
    EXPECT_EQ(0u, VudFilterDevicesByPciSegmentBus(devices.List(), "00:005"));
    ASSERT_EQ(1u, VudListGetSize(devices.List()));
    EXPECT_EQ(2u, VudListGetSize(&devices.Device(0)->FunctionList));
    EXPECT_EQ(5u, devices.Device(0)->DefaultFunction->AdapterNode->DeviceLocation.Bus);

    // One-digit fields parse; a location that matches nothing empties the list.
    EXPECT_EQ(0u, VudFilterDevicesByPciSegmentBus(devices.List(), "0:7"));
    EXPECT_EQ(0u, VudListGetSize(devices.List()));
}

TEST(SegmentBusFilter, RefusesTextsThatAreNotTwoNumbers)
{
    HandMadeDevices devices;
    devices.Add("0000:03:00.0");
    for (const char *text : {"0003", "", "ab:003", "00-003"}) {
        EXPECT_EQ(5u, VudFilterDevicesByPciSegmentBus(devices.List(), text)) << text;
    }
    EXPECT_EQ(1u, VudListGetSize(devices.List()));
    EXPECT_EQ(101u, VudFilterDevicesByPciSegmentBus(nullptr, "00:003"));
    EXPECT_EQ(101u, VudFilterDevicesByPciSegmentBus(devices.List(), nullptr));
}

TEST(PciFilter, KeepsOnlyThatFunction)
{
    HandMadeDevices devices;
    devices.Add("0000:05:00.0");
    devices.Add("0000:05:00.1");
    devices.Add("0000:07:00.0", 0x1572, true);
    EXPECT_EQ(0u, VudFilterDevicesByPci(devices.List(), 0, 5, 0, 1));
    ASSERT_EQ(1u, VudListGetSize(devices.List()));
    ASSERT_EQ(1u, VudListGetSize(&devices.Device(0)->FunctionList));
    EXPECT_EQ(1u, KepLocationFunction(&devices.Function(0, 0)->AdapterNode->DeviceLocation));
}

TEST(MacFilter, BadlyFormedAddressesChangeNothing)
{
    HandMadeDevices devices;
    devices.Add("0000:05:00.0");
    Select(devices, 1);
    for (const char *mac : {"00A0C9000500A", "00A0C900050", "00A0C90005G0", "00:A0:C9:00:05", "", "0x00A0C90005"}) {
        EXPECT_EQ(5u, VudFilterDevicesByMac(devices.List(), mac)) << mac;
        EXPECT_NE(0u, devices.Function(0, 0)->Flags & VUD_FLAG_SELECTED) << mac;
    }
    EXPECT_EQ(5u, VudFilterDevicesByMac(devices.List(), nullptr));
    EXPECT_EQ(101u, VudFilterDevicesByMac(nullptr, "00A0C9000500"));
    uint8_t bytes[6] = {};
    EXPECT_TRUE(_VudParseMacAddressText("00a0c90005ff", bytes));
    EXPECT_EQ(0xFF, bytes[5]);
}

TEST(MacFilter, KeepsTheMatchingFunctionOfAMultiFunctionAdapter)
{
    HandMadeDevices devices;
    devices.Add("0000:05:00.0");
    VUD_FUNCTION *second = devices.Add("0000:05:00.1");
    devices.Add("0000:07:00.0", 0x1572, true);
    Select(devices, 2);
    EXPECT_EQ(0u, VudFilterDevicesByMac(devices.List(), "00A0C9000501"));
    EXPECT_EQ(0u, devices.Function(0, 0)->Flags & VUD_FLAG_SELECTED);
    EXPECT_NE(0u, second->Flags & VUD_FLAG_SELECTED);
    EXPECT_NE(0u, devices.Device(0)->Flags & VUD_FLAG_SELECTED);
    EXPECT_EQ(second, devices.Device(0)->DefaultFunction);
    EXPECT_EQ(0u, devices.Device(1)->Flags & VUD_FLAG_SELECTED);
}

TEST(MacFilter, NoMatchGives19)
{
    HandMadeDevices devices;
    devices.Add("0000:05:00.0");
    Select(devices, 1);
    EXPECT_EQ(19u, VudFilterDevicesByMac(devices.List(), "001122334455"));
    EXPECT_EQ(0u, devices.Device(0)->Flags & VUD_FLAG_SELECTED);
}

TEST(MacFilter, RecoveryModeComparesTheSecureAreaAddress)
{
    HandMadeDevices devices;
    devices.Add("0000:05:00.0");
    Select(devices, 1, VUD_FLAG_RECOVERY_MODE);
    EXPECT_EQ(19u, VudFilterDevicesByMac(devices.List(), "00A0C9000500"));
    Select(devices, 1, VUD_FLAG_RECOVERY_MODE);
    EXPECT_EQ(0u, VudFilterDevicesByMac(devices.List(), "00A0C9EEEE01"));
    EXPECT_NE(0u, devices.Device(0)->Flags & VUD_FLAG_SELECTED);
}

TEST(MacFilter, ReadFailureLeavesTheDeviceAndGives3WhenAnotherMatched)
{
    HandMadeDevices devices;
    devices.Add("0000:05:00.0");
    devices.Add("0000:07:00.0", 0x1572, true);
    Select(devices, 2);
    devices.Device(0)->Tdi.VudFuncReadMacAddress = FailingMac;
    EXPECT_EQ(3u, VudFilterDevicesByMac(devices.List(), "00A0C9000700"));
    EXPECT_NE(0u, devices.Device(0)->Flags & VUD_FLAG_SELECTED);
    EXPECT_NE(0u, devices.Device(1)->Flags & VUD_FLAG_SELECTED);
}

TEST(ModeFilter, KeepsDevicesWithOneFunctionInTheMode)
{
    HandMadeDevices devices;
    devices.Add("0000:05:00.0");
    VUD_FUNCTION *recovery = devices.Add("0000:05:00.1");
    devices.Add("0000:07:00.0", 0x1572, true);
    Select(devices, 2);
    recovery->Flags = (recovery->Flags & ~VUD_FLAG_NORMAL_MODE) | VUD_FLAG_RECOVERY_MODE;
    _VudPropagateDeviceState(devices.Device(0));
    EXPECT_EQ(0u, VudFilterDevicesByMode(devices.List(), VUD_FLAG_RECOVERY_MODE));
    EXPECT_NE(0u, devices.Function(0, 0)->Flags & VUD_FLAG_SELECTED);
    EXPECT_NE(0u, recovery->Flags & VUD_FLAG_SELECTED);
    EXPECT_EQ(0u, devices.Device(1)->Flags & VUD_FLAG_SELECTED);
    EXPECT_EQ(101u, VudFilterDevicesByMode(nullptr, 0x10));
}

TEST(OemFilter, SeeOemFunctionsAreHandedToTheOem)
{
    HandMadeDevices devices;
    VUD_FUNCTION *first = devices.Add("0000:05:00.0");
    VUD_FUNCTION *second = devices.Add("0000:05:00.1");
    VUD_FUNCTION *other = devices.Add("0000:07:00.0", 0x1572, true);
    Select(devices, 2);
    first->SeeOem = second->SeeOem = 1;
    EXPECT_EQ(0u, VudFilterDevicesUnsupportedByRsb(devices.List()));
    for (VUD_FUNCTION *function : {first, second}) {
        EXPECT_EQ(VUD_FLAG_SEE_OEM, function->Flags & (VUD_FLAG_SEE_OEM | VUD_FLAG_SELECTED));
    }
    EXPECT_EQ(0u, devices.Device(0)->Flags & VUD_FLAG_SELECTED);
    EXPECT_NE(0u, other->Flags & VUD_FLAG_SELECTED);
}

TEST(ParallelCheck, EmptyListIsRefused)
{
    VUD_LIST empty;
    VudListInitialize(&empty);
    EXPECT_EQ(101u, VudCheckAvailabilityForParallelModeForDevicesOnList(&empty));
    EXPECT_EQ(101u, VudCheckAvailabilityForParallelModeForDevicesOnList(nullptr));
    EXPECT_EQ(101u, VudCheckIfDeviceSupportParallelUpdate(nullptr));
}

}  // namespace
