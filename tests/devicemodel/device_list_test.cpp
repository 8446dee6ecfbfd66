// The device list over hand-made adapter nodes: walks by flag mask, the
// default function, the deep copy and the mode actions.
#include <gtest/gtest.h>

#include <cstring>

#include "devicemodel_fixture.h"
#include "kepos_memory.h"
#include "vud_device_list.h"
#include "vud_image.h"

namespace {

TEST(DeviceList, WalksSeeOnlyRecordsSharingABitWithTheMask)
{
    HandMadeDevices devices;
    VUD_FUNCTION *function = devices.Add("0000:18:00.0");
    function->Flags = VUD_FLAG_INITIALIZED | VUD_FLAG_NORMAL_MODE;
    _VudPropagateDeviceState(devices.Device(0));
    VUD_LIST_NODE *node = VudListGetHead(devices.List());
    VUD_DEVICE *device = reinterpret_cast<VUD_DEVICE *>(1);
    EXPECT_EQ(0u, VudGetDeviceStruct(node, VUD_FLAG_SELECTED, &device));
    EXPECT_EQ(nullptr, device);
    EXPECT_EQ(0u, VudGetDeviceStruct(node, VUD_FLAG_SELECTED | VUD_FLAG_NORMAL_MODE, &device));
    EXPECT_EQ(devices.Device(0), device);
    VUD_FUNCTION *found = nullptr;
    EXPECT_EQ(0u, VudGetFunctionStruct(VudListGetHead(&device->FunctionList), VUD_FLAG_INITIALIZED, &found));
    EXPECT_EQ(function, found);
    EXPECT_EQ(101u, VudGetDeviceStruct(nullptr, 1, &device));
}

TEST(DeviceList, DefaultFunctionFollowsTheFlags)
{
    HandMadeDevices devices;
    VUD_FUNCTION *first = devices.Add("0000:18:00.0");
    VUD_FUNCTION *second = devices.Add("0000:18:00.1");
    VUD_FUNCTION *third = devices.Add("0000:18:00.2");
    VUD_DEVICE *device = devices.Device(0);
    ASSERT_EQ(third, device->DefaultFunction);  // the last one added

    // Initialized but filtered out: the first initialized one.
    first->Flags = VUD_FLAG_INIT_FAILED;
    second->Flags = VUD_FLAG_INITIALIZED;
    second->Status = 0;
    third->Flags = VUD_FLAG_INITIALIZED;
    _VudPropagateDeviceState(device);
    EXPECT_EQ(VUD_FLAG_INIT_FAILED | VUD_FLAG_INITIALIZED, device->Flags);
    EXPECT_EQ(second, device->DefaultFunction);

    // A selected one wins.
    third->Flags |= VUD_FLAG_SELECTED;
    _VudPropagateDeviceState(device);
    EXPECT_EQ(third, device->DefaultFunction);

    // Only unsupported functions none of which the library supports: the
    // first function, whose status becomes the device's.
    first->Flags = second->Flags = third->Flags = VUD_FLAG_UNSUPPORTED;
    first->Status = 102;
    _VudPropagateDeviceState(device);
    EXPECT_EQ(first, device->DefaultFunction);
    EXPECT_EQ(102u, device->DefaultFunctionStatus);
}

TEST(DeviceList, CopySharesNothingWithItsSource)
{
    HandMadeDevices devices;
    devices.Add("0000:18:00.0");
    VUD_FUNCTION *second = devices.Add("0000:18:00.1");
    VUD_DEVICE *source = devices.Device(0);
    VUD_PHY phy = {};
    ASSERT_EQ(0u, VudListAddItemData(&source->PhyList, &phy, sizeof(phy)));
    auto *sourcePhy = static_cast<VUD_PHY *>(VudListGetItemData(VudListGetHead(&source->PhyList)));
    sourcePhy->Image.Buffer = static_cast<uint8_t *>(KEP_ALLOCATE(4));
    sourcePhy->Image.BufferSize = 4;
    sourcePhy->Image.Data = sourcePhy->Image.Buffer;
    sourcePhy->Image.DataSize = 4;
    second->Phy = sourcePhy;
    auto *nvm = static_cast<uint8_t *>(KEP_ALLOCATE(32));
    std::memset(nvm, 0, 32);
    std::memcpy(nvm, "NVMIMAGE", 8);
    ASSERT_EQ(0u, _VudInitializeImageHandle(source, VUD_IMAGE_FLASH, nvm, 32, &source->Nvm.Image));
    VUD_LIST component;
    VudListInitialize(&component);
    uint8_t record[28] = {1};
    ASSERT_EQ(0u, VudListAddItemData(&source->Orom.Components, record, sizeof(record)));

    VUD_LIST copies;
    VudListInitialize(&copies);
    ASSERT_EQ(0u, _VudAddDeviceList(&copies, devices.List()));
    auto *copy = static_cast<VUD_DEVICE *>(VudListGetItemData(VudListGetHead(&copies)));
    ASSERT_NE(nullptr, copy);
    ASSERT_EQ(2u, VudListGetSize(&copy->FunctionList));
    EXPECT_NE(VudListGetHead(&copy->FunctionList), VudListGetHead(&source->FunctionList));
    auto *copiedSecond = static_cast<VUD_FUNCTION *>(VudListGetItemData(VudListGetTail(&copy->FunctionList)));
    EXPECT_NE(second, copiedSecond);
    EXPECT_EQ(copy, copiedSecond->Device);
    EXPECT_EQ(copiedSecond, copy->DefaultFunction);
    ASSERT_NE(nullptr, copiedSecond->Phy);
    EXPECT_NE(sourcePhy, copiedSecond->Phy);
    EXPECT_EQ(VudListGetItemData(VudListGetHead(&copy->PhyList)), copiedSecond->Phy);
    EXPECT_NE(sourcePhy->Image.Buffer, copiedSecond->Phy->Image.Buffer);
    EXPECT_NE(source->Nvm.Image.Buffer, copy->Nvm.Image.Buffer);
    EXPECT_EQ(0, std::memcmp(copy->Nvm.Image.Data, "NVMIMAGE", 8));
    EXPECT_NE(VudListGetHead(&source->Orom.Components), VudListGetHead(&copy->Orom.Components));
    EXPECT_EQ(1u, VudListGetSize(&copy->Orom.Components));
    EXPECT_EQ(0u, VudFreeDevicesList(&copies, false));
    // The source is intact after its copy is gone.
    EXPECT_EQ(0, std::memcmp(source->Nvm.Image.Data, "NVMIMAGE", 8));
    EXPECT_EQ(source, second->Device);
    EXPECT_EQ(0u, _VudAddDeviceList(nullptr, devices.List()));
}

TEST(DeviceList, SetActionByModeClearsOnlySelectedDevicesInTheMode)
{
    HandMadeDevices devices;
    VUD_FUNCTION *recovery = devices.Add("0000:18:00.0");
    VUD_FUNCTION *normal = devices.Add("0000:3b:00.0", 0x1592, true);
    VUD_FUNCTION *unselected = devices.Add("0000:af:00.0", 0x1563, true);
    recovery->Flags = VUD_FLAG_SELECTED | VUD_FLAG_INITIALIZED | VUD_FLAG_RECOVERY_MODE;
    normal->Flags = VUD_FLAG_SELECTED | VUD_FLAG_INITIALIZED | VUD_FLAG_NORMAL_MODE;
    unselected->Flags = VUD_FLAG_INITIALIZED | VUD_FLAG_RECOVERY_MODE;
    for (uint32_t i = 0; i < 3; i++) {
        VUD_DEVICE *device = devices.Device(i);
        _VudPropagateDeviceState(device);
        for (VUD_MODULE_ACTION *action : {&device->Nvm.Action, &device->Eeprom.Action, &device->Orom.Action,
                                          &device->Ro.Action, &device->PhyNvm.Action, &device->Netlist.Action}) {
            *action = {VUD_ACTION_UPDATE_REQUIRED, 0, 0};
        }
        VUD_PHY phy = {};
        phy.Action = {VUD_ACTION_UPDATE_REQUIRED, 0, 0};
        EXPECT_EQ(0u, VudListAddItemData(&device->PhyList, &phy, sizeof(phy)));
    }
    VudSetActionByMode(devices.List(), VUD_FLAG_RECOVERY_MODE, VUD_ACTION_AND_COMMENT(3, 14));
    VUD_DEVICE *cleared = devices.Device(0);
    for (VUD_MODULE_ACTION *action : {&cleared->Nvm.Action, &cleared->Eeprom.Action, &cleared->Orom.Action,
                                      &cleared->Ro.Action, &cleared->PhyNvm.Action}) {
        EXPECT_EQ(3u, action->Action);
        EXPECT_EQ(14u, action->ActionComment);
    }
    EXPECT_EQ(VUD_ACTION_UPDATE_REQUIRED, cleared->Netlist.Action.Action);
    EXPECT_EQ(3u, static_cast<VUD_PHY *>(VudListGetItemData(VudListGetHead(&cleared->PhyList)))->Action.Action);
    EXPECT_EQ(VUD_ACTION_UPDATE_REQUIRED, devices.Device(1)->Nvm.Action.Action);
    EXPECT_EQ(VUD_ACTION_UPDATE_REQUIRED, devices.Device(2)->Nvm.Action.Action);
}

TEST(DeviceList, LocationComparators)
{
    HandMadeDevices devices;
    devices.Add("0000:18:00.1");
    devices.Add("0000:18:02.0", 0x1572, true);
    devices.Add("0001:03:00.0", 0x1572, true);
    EXPECT_EQ(1u, _VudCompareDeviceLocation(devices.Device(0), devices.Device(1)));
    EXPECT_EQ(2u, _VudCompareDeviceLocation(devices.Device(2), devices.Device(0)));
    EXPECT_EQ(0u, _VudCompareDeviceLocation(devices.Device(1), devices.Device(1)));
    const KEP_DEVICE_LOCATION *a = &devices.Function(0, 0)->AdapterNode->DeviceLocation;
    const KEP_DEVICE_LOCATION *b = &devices.Function(1, 0)->AdapterNode->DeviceLocation;
    const KEP_DEVICE_LOCATION *c = &devices.Function(2, 0)->AdapterNode->DeviceLocation;
    EXPECT_EQ(0u, _VudIsOtherSegmentBus(a, b));
    EXPECT_EQ(1u, _VudIsOtherSegmentBus(a, c));
}

}  // namespace
