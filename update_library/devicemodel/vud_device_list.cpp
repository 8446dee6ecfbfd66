// The device list: one device record per adapter of the host (consecutive
// adapter-list nodes on the same PCI segment and bus), each holding a
// record per PCI function; the walks by flag mask, the default function,
// the release of the list and the mode actions.
#include <cstring>

#include "kepos_memory.h"

#include "kepmodule.h"
#include "vud_device.h"
#include "vud_device_list.h"
#include "vud_device_log.h"
#include "vud_family_device_rules.h"
#include "vud_platform_device.h"

namespace {

BROX_ADAPTER_LIST g_adapterList = nullptr;
uint32_t g_systemCursor = 0;
uint32_t g_systemCount = 0;
VUD_LIST_NODE *g_deviceCursor = nullptr;

bool SameSegmentBus(const BROX_ADAPTER_NODE *A, const BROX_ADAPTER_NODE *B)
{
    return _VudIsOtherSegmentBus(&A->DeviceLocation, &B->DeviceLocation) == 0;
}

// The first function whose flags have the bit.
VUD_FUNCTION *FirstFunctionWith(VUD_DEVICE *Device, uint32_t Bit)
{
    for (VUD_LIST_NODE *node = VudListGetHead(&Device->FunctionList); node != nullptr; node = VudListGetNext(node)) {
        auto *function = static_cast<VUD_FUNCTION *>(VudListGetItemData(node));
        if (function != nullptr && (function->Flags & Bit) != 0) {
            return function;
        }
    }
    return nullptr;
}

VUD_FUNCTION *FirstFunction(VUD_DEVICE *Device)
{
    return static_cast<VUD_FUNCTION *>(VudListGetItemData(VudListGetHead(&Device->FunctionList)));
}

}  // namespace

void _VudResetDeviceListStateForTest(void)
{
    g_adapterList = nullptr;
    g_systemCursor = 0;
    g_systemCount = 0;
    g_deviceCursor = nullptr;
}

uint32_t _VudAddNewAdapter(VUD_LIST *DeviceList)
{
    if (DeviceList == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    auto *device = static_cast<VUD_DEVICE *>(KEP_ALLOCATE(sizeof(VUD_DEVICE)));
    if (device == nullptr) {
        VUD_DEVICE_LOG_ERROR("KepAllocateMemory", VUD_OUT_OF_MEMORY);
        return VUD_GENERIC_ERROR;
    }
    VudListInitialize(&device->FunctionList);
    VudListInitialize(&device->PhyList);
    VudListInitialize(&device->Orom.Components);
    uint32_t status = VudListAddItemData(DeviceList, device, sizeof(VUD_DEVICE));
    KEP_FREE(device);
    if (status != VUD_SUCCESS) {
        VUD_DEVICE_LOG_ERROR("VudListAddItemData", status);
        return VUD_GENERIC_ERROR;
    }
    return VUD_SUCCESS;
}

uint32_t _VudAddNewFunction(VUD_DEVICE *Device, BROX_ADAPTER_NODE *Node)
{
    if (Device == nullptr || Node == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    VUD_FUNCTION function = {};
    function.AdapterNode = Node;
    function.Device = Device;
    if (VudListAddItemData(&Device->FunctionList, &function, sizeof(function)) != VUD_SUCCESS) {
        return VUD_GENERIC_ERROR;
    }
    auto *added = static_cast<VUD_FUNCTION *>(VudListGetItemData(VudListGetTail(&Device->FunctionList)));
    if (added == nullptr) {
        return VUD_GENERIC_ERROR;
    }
    Device->DefaultFunction = added;
    return VUD_SUCCESS;
}

uint32_t VudGetDevicesList(VUD_LIST *DeviceList)
{
    if (DeviceList == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    KEP_STATUS generated = BroxGenerateAdapterList(BROX_FILTER_SUPPORTED_DEVICES, 0, &g_adapterList);
    if (generated != KEP_SUCCESS) {
        VUD_DEVICE_LOG_ERROR("BroxGenerateAdapterList", generated);
        return VUD_DEVICE_NOT_FOUND;
    }
    uint32_t count = BroxGetAdapterCount(g_adapterList);
    BROX_ADAPTER_NODE *previous = nullptr;
    for (uint32_t index = 0; index < count; index++) {
        BROX_ADAPTER_NODE *node = BroxGetNthAdapter(g_adapterList, static_cast<int32_t>(index));
        if (node == nullptr) {
            VUD_DEVICE_LOG_ERROR("BroxGetNthAdapter", VUD_DEVICE_ERROR);
            return VUD_DEVICE_ERROR;
        }
        if (previous == nullptr || !SameSegmentBus(previous, node)) {
            uint32_t status = _VudAddNewAdapter(DeviceList);
            if (status != VUD_SUCCESS) {
                VUD_DEVICE_LOG_ERROR("_VudAddNewAdapter", status);
                return VUD_GENERIC_ERROR;
            }
        }
        previous = node;
        VUD_LIST_NODE *tail = VudListGetTail(DeviceList);
        if (tail == nullptr) {
            VUD_DEVICE_LOG_ERROR("VudListGetTail", VUD_GENERIC_ERROR);
            return VUD_GENERIC_ERROR;
        }
        auto *device = static_cast<VUD_DEVICE *>(VudListGetItemData(tail));
        if (device == nullptr) {
            VUD_DEVICE_LOG_ERROR("VudListGetItemData", VUD_GENERIC_ERROR);
            return VUD_GENERIC_ERROR;
        }
        uint32_t status = _VudAddNewFunction(device, node);
        if (status != VUD_SUCCESS) {
            VUD_DEVICE_LOG_ERROR("_VudAddNewFunction", status);
            return VUD_GENERIC_ERROR;
        }
    }
    return VUD_SUCCESS;
}

uint32_t VudGetDeviceStruct(VUD_LIST_NODE *Node, uint32_t FlagMask, VUD_DEVICE **Device)
{
    if (Node == nullptr || Device == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    *Device = nullptr;
    auto *device = static_cast<VUD_DEVICE *>(VudListGetItemData(Node));
    if (device == nullptr) {
        VUD_DEVICE_LOG_RETURN("VudListGetItemData", VUD_INVENTORY_ERROR);
        return VUD_INVENTORY_ERROR;
    }
    if ((device->Flags & FlagMask) != 0) {
        *Device = device;
    }
    return VUD_SUCCESS;
}

uint32_t VudGetFunctionStruct(VUD_LIST_NODE *Node, uint32_t FlagMask, VUD_FUNCTION **Function)
{
    if (Node == nullptr || Function == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    *Function = nullptr;
    auto *function = static_cast<VUD_FUNCTION *>(VudListGetItemData(Node));
    if (function == nullptr) {
        VUD_DEVICE_LOG_RETURN("VudListGetItemData", VUD_INVENTORY_ERROR);
        return VUD_INVENTORY_ERROR;
    }
    if ((function->Flags & FlagMask) != 0) {
        *Function = function;
    }
    return VUD_SUCCESS;
}

void _VudPropagateDeviceState(VUD_DEVICE *Device)
{
    if (Device == nullptr) {
        return;
    }
    uint32_t flags = 0;
    for (VUD_LIST_NODE *node = VudListGetHead(&Device->FunctionList); node != nullptr; node = VudListGetNext(node)) {
        auto *function = static_cast<VUD_FUNCTION *>(VudListGetItemData(node));
        if (function != nullptr) {
            flags |= function->Flags;
        }
    }
    Device->Flags = flags;
    uint32_t status = _VudSetDefaultFunction(Device);
    if (status != VUD_SUCCESS) {
        VUD_DEVICE_LOG_ERROR("_VudSetDefaultFunction", status);
    }
}

uint32_t _VudSetDefaultFunction(VUD_DEVICE *Device)
{
    if (Device == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    VUD_FUNCTION *chosen = nullptr;
    if ((Device->Flags & VUD_FLAG_SELECTED) != 0) {
        chosen = FirstFunctionWith(Device, VUD_FLAG_SELECTED);
    } else if ((Device->Flags & VUD_FLAG_INITIALIZED) != 0) {
        chosen = FirstFunctionWith(Device, VUD_FLAG_INITIALIZED);
    } else if ((Device->Flags & VUD_FLAG_UNSUPPORTED) != 0) {
        VUD_LIST_NODE *supported = _VudFindSupportedFunction(Device);
        chosen = supported != nullptr ? static_cast<VUD_FUNCTION *>(VudListGetItemData(supported))
                                      : FirstFunction(Device);
    } else {
        chosen = FirstFunction(Device);
    }
    if (chosen != nullptr) {
        Device->DefaultFunction = chosen;
        Device->DefaultFunctionStatus = chosen->Status;
    }
    return VUD_SUCCESS;
}

VUD_LIST_NODE *_VudFindSupportedFunction(VUD_DEVICE *Device)
{
    if (Device == nullptr) {
        return nullptr;
    }
    for (VUD_LIST_NODE *node = VudListGetHead(&Device->FunctionList); node != nullptr; node = VudListGetNext(node)) {
        auto *function = static_cast<VUD_FUNCTION *>(VudListGetItemData(node));
        if (function == nullptr) {
            VUD_DEVICE_LOG_RETURN("VudListGetItemData", VUD_INVENTORY_ERROR);
            return nullptr;
        }
        if (_VudIsDeviceSupported(function->AdapterNode)) {
            return node;
        }
    }
    return nullptr;
}

bool _VudIsDeviceSupported(BROX_ADAPTER_NODE *Node)
{
    if (Node == nullptr) {
        return false;
    }
    const KEP_DEVICE_LOCATION *location = &Node->DeviceLocation;
    if (!_VudHasDeviceConfigurationRecord(KepGetMacTypeFromDeviceLocation(location))) {
        return false;
    }
    KEP_MODULE_ID module = KEP_MODULE_ID_NONE;
    if (!KepFindModuleForDevice(location, &module)) {
        return false;
    }
    const VUD_FAMILY_DEVICE_RULES *rules = _VudFindDeviceRulesOfModule(module);
    if (rules != nullptr && rules->UnlistedDeviceId != 0) {
        KEP_DEVICE information = {};
        if (KepGetDeviceInformation(*location, &information) != KEP_SUCCESS ||
            information.DeviceId == rules->UnlistedDeviceId) {
            return false;
        }
    }
    return true;
}

void _VudFreeDevice(VUD_DEVICE *Device, bool ReleaseAdapters)
{
    if (Device == nullptr) {
        return;
    }
    (void)VudListFree(&Device->Orom.Components);
    for (VUD_LIST_NODE *node = VudListGetHead(&Device->PhyList); node != nullptr; node = VudListGetNext(node)) {
        _VudFreeImageHandle(&static_cast<VUD_PHY *>(VudListGetItemData(node))->Image);
    }
    (void)VudListFree(&Device->PhyList);
    for (VUD_LIST_NODE *node = VudListGetHead(&Device->FunctionList); node != nullptr; node = VudListGetNext(node)) {
        auto *function = static_cast<VUD_FUNCTION *>(VudListGetItemData(node));
        if (function == nullptr) {
            continue;
        }
        // A devlink function is released through the platform's hook, which
        // has nothing to close on this platform.
        if (ReleaseAdapters && function->DevlinkHandle != nullptr) {
            _VudPlatformReleaseDevlinkHandleHook(function->DevlinkHandle);
        } else if (ReleaseAdapters && function->AdapterNode != nullptr) {
            (void)BroxReleaseAdapter(function->AdapterNode);
        }
        function->AdapterNode = nullptr;
        function->Phy = nullptr;
    }
    (void)VudListFree(&Device->FunctionList);
    Device->DefaultFunction = nullptr;
    _VudFreeImageHandle(&Device->Nvm.Image);
    _VudFreeImageHandle(&Device->Eeprom.Image);
    _VudFreeImageHandle(&Device->Ro.Image);
    _VudFreeImageHandle(&Device->Ideeprom.Image);
}

uint32_t VudFreeDevicesList(VUD_LIST *DeviceList, bool ReleaseAdapters)
{
    if (DeviceList == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    for (VUD_LIST_NODE *node = VudListGetHead(DeviceList); node != nullptr; node = VudListGetNext(node)) {
        auto *device = static_cast<VUD_DEVICE *>(VudListGetItemData(node));
        if (device == nullptr) {
            break;
        }
        _VudFreeDevice(device, ReleaseAdapters);
    }
    g_deviceCursor = nullptr;
    return VudListFree(DeviceList);
}

void VudFreeAdapterList(void)
{
    BroxFreeAdapterList(&g_adapterList);
    g_adapterList = nullptr;
    g_systemCursor = 0;
    g_systemCount = 0;
}

uint32_t VudGetNextSystemDevice(BROX_ADAPTER_NODE **Node)
{
    if (Node == nullptr) {
        g_systemCursor = 0;
        g_systemCount = BroxGetAdapterCount(g_adapterList);
        return VUD_SUCCESS;
    }
    *Node = nullptr;
    if (g_systemCursor >= g_systemCount) {
        return VUD_SUCCESS;
    }
    *Node = BroxGetNthAdapter(g_adapterList, static_cast<int32_t>(g_systemCursor++));
    if (*Node == nullptr) {
        VUD_DEVICE_LOG_ERROR("BroxGetNthAdapter", VUD_DEVICE_ERROR);
        return VUD_DEVICE_ERROR;
    }
    return VUD_SUCCESS;
}

VUD_DEVICE *VudIterateThroughDeviceList(VUD_LIST *DeviceList)
{
    if (DeviceList == nullptr) {
        return nullptr;
    }
    g_deviceCursor = g_deviceCursor == nullptr ? VudListGetHead(DeviceList) : VudListGetNext(g_deviceCursor);
    return g_deviceCursor == nullptr ? nullptr : static_cast<VUD_DEVICE *>(VudListGetItemData(g_deviceCursor));
}

void VudSetActionByMode(VUD_LIST *DeviceList, uint32_t ModeMask, uint64_t ActionAndComment)
{
    if (DeviceList == nullptr) {
        return;
    }
    const auto action = static_cast<uint32_t>(ActionAndComment);
    const auto comment = static_cast<uint32_t>(ActionAndComment >> 32);
    auto set = [&](VUD_MODULE_ACTION &block) {
        block.Action = action;
        block.ActionComment = comment;
    };
    for (VUD_LIST_NODE *node = VudListGetHead(DeviceList); node != nullptr; node = VudListGetNext(node)) {
        auto *device = static_cast<VUD_DEVICE *>(VudListGetItemData(node));
        if (device == nullptr || (device->Flags & VUD_FLAG_SELECTED) == 0) {
            continue;
        }
        // Only devices in the mode named by the mask have their modules
        // (PHY records included) set.
        if ((device->Flags & ModeMask) != ModeMask) {
            continue;
        }
        set(device->Eeprom.Action);
        set(device->Nvm.Action);
        set(device->Orom.Action);
        set(device->Ro.Action);
        set(device->PhyNvm.Action);
        for (VUD_LIST_NODE *phy = VudListGetHead(&device->PhyList); phy != nullptr; phy = VudListGetNext(phy)) {
            set(static_cast<VUD_PHY *>(VudListGetItemData(phy))->Action);
        }
    }
}
