// Test support of the inventory tests: devices made by hand over hand-made
// adapter nodes (no host needed), each device with one function.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "broxapi.h"
#include "vud_device.h"
#include "vud_device_list.h"

class HandMadeDeviceList {
public:
    HandMadeDeviceList() { VudListInitialize(&m_list); }
    ~HandMadeDeviceList() { VudFreeDevicesList(&m_list, false); }
    HandMadeDeviceList(const HandMadeDeviceList &) = delete;
    HandMadeDeviceList &operator=(const HandMadeDeviceList &) = delete;

    // A new device with one function at bus Bus; its flags (and the
    // function's) are Flags.
    VUD_DEVICE *Add(uint8_t Bus, uint32_t Flags, uint16_t DeviceId = 0x1572)
    {
        auto node = std::make_unique<BROX_ADAPTER_NODE>();
        node->DeviceLocation.Bus = Bus;
        node->KepDevice.DeviceId = DeviceId;
        if (_VudAddNewAdapter(&m_list) != 0) {
            return nullptr;
        }
        auto *device = static_cast<VUD_DEVICE *>(VudListGetItemData(VudListGetTail(&m_list)));
        if (_VudAddNewFunction(device, node.get()) != 0) {
            return nullptr;
        }
        m_nodes.push_back(std::move(node));
        device->DefaultFunction->Flags = Flags;
        device->Flags = Flags;
        device->VersionCompareMode = 1;
        return device;
    }
    VUD_LIST *List() { return &m_list; }

private:
    std::vector<std::unique_ptr<BROX_ADAPTER_NODE>> m_nodes;
    VUD_LIST m_list;
};

// A device record on the heap, zeroed, outside any list.
struct LoneDevice {
    LoneDevice() : Record(new VUD_DEVICE{}) { Record->VersionCompareMode = 1; }
    std::unique_ptr<VUD_DEVICE> Record;
};
