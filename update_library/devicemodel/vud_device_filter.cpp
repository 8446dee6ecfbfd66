// Device filters: by PCI segment and bus (removes functions and devices,
// run before any adapter is opened), by MAC address, by firmware mode and
// away from functions the OEM updates (these deselect functions), and the
// parallel-update check of a run for one location.
#include <cctype>
#include <cstdio>
#include <cstring>

#include "kepmodule.h"
#include "qelhelper_i.h"
#include "vud_device.h"
#include "vud_device_filter.h"
#include "vud_device_list.h"
#include "vud_device_log.h"
#include "vud_family_device_rules.h"

namespace {

// Removes from each device the functions the test rejects, and the devices
// left without functions. 0 or the status of a failed device removal.
template <typename Keep>
uint32_t RemoveFunctions(const char *Routine, VUD_LIST *DeviceList, Keep KeepFunction)
{
    VUD_LIST_NODE *node = VudListGetHead(DeviceList);
    while (node != nullptr) {
        VUD_LIST_NODE *next = VudListGetNext(node);
        auto *device = static_cast<VUD_DEVICE *>(VudListGetItemData(node));
        if (device == nullptr) {
            VUD_DEVICE_LOG_ERROR_IN(Routine, "VudListGetItemData", VUD_GENERIC_ERROR);
            node = next;
            continue;
        }
        bool removalFailed = false;
        VUD_LIST_NODE *item = VudListGetHead(&device->FunctionList);
        while (item != nullptr) {
            VUD_LIST_NODE *nextItem = VudListGetNext(item);
            auto *function = static_cast<VUD_FUNCTION *>(VudListGetItemData(item));
            if (function == nullptr || function->AdapterNode == nullptr || !KeepFunction(function)) {
                if (function == device->DefaultFunction) {
                    device->DefaultFunction = nullptr;
                }
                uint32_t status = VudListRemoveItem(&device->FunctionList, item);
                if (status != VUD_SUCCESS) {
                    VUD_DEVICE_LOG_ERROR_IN(Routine, "VudListRemoveItem", status);
                    removalFailed = true;
                }
            }
            item = nextItem;
        }
        if (!removalFailed && VudListGetSize(&device->FunctionList) == 0) {
            _VudFreeDevice(device, false);
            uint32_t status = VudListRemoveItem(DeviceList, node);
            if (status != VUD_SUCCESS) {
                VUD_DEVICE_LOG_ERROR_IN(Routine, "VudListRemoveItem", status);
                return status;
            }
        } else if (device->DefaultFunction == nullptr) {
            device->DefaultFunction = static_cast<VUD_FUNCTION *>(VudListGetItemData(VudListGetHead(&device->FunctionList)));
        }
        node = next;
    }
    return VUD_SUCCESS;
}

// Walks the selected functions of every selected device and lets Change
// act on each; Skip tells which selected devices to leave alone. Each
// device handled ends with its state propagated.
template <typename SkipDevice, typename Change>
uint32_t ChangeSelectedFunctions(const char *Routine, VUD_LIST *DeviceList, SkipDevice Skip, Change ChangeFunction)
{
    if (DeviceList == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    uint32_t result = VUD_SUCCESS;
    uint32_t walk = VudForEachSelectedDevice(DeviceList, VUD_INVENTORY_ERROR, [&](VUD_DEVICE *device) {
        if (Skip(device)) {
            return;
        }
        result = VUD_SUCCESS;
        for (VUD_LIST_NODE *item = VudListGetHead(&device->FunctionList); item != nullptr;
             item = VudListGetNext(item)) {
            VUD_FUNCTION *function = nullptr;
            if (VudGetFunctionStruct(item, VUD_FLAG_SELECTED, &function) != VUD_SUCCESS) {
                VUD_DEVICE_LOG_ERROR_IN(Routine, "VudGetFunctionStruct", VUD_INVALID_PARAMETER);
                result = VUD_INVALID_PARAMETER;
                break;
            }
            if (function != nullptr) {
                ChangeFunction(function);
            }
        }
        _VudPropagateDeviceState(device);
    });
    return walk != VUD_SUCCESS ? walk : result;
}

}  // namespace

uint32_t VudFilterDevicesByPciSegmentBus(VUD_LIST *DeviceList, const char *Location)
{
    if (DeviceList == nullptr || Location == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    int segment = 0;
    int bus = 0;
    if (std::sscanf(Location, "%02d:%03d", &segment, &bus) != 2) {
        VudDebugPrint("Incorrect command line parameter\n");
        return VUD_BAD_COMMAND_PARAMETER;
    }
    return RemoveFunctions(__func__, DeviceList, [&](VUD_FUNCTION *Function) {
        const KEP_DEVICE_LOCATION *location = &Function->AdapterNode->DeviceLocation;
        if (location->Segment != segment || location->Bus != bus) {
            return false;
        }
        VudDebugPrint("Found device: [" VUD_LOCATION_FORMAT "].\n", VUD_LOCATION_ARGS(location));
        return true;
    });
}

uint32_t VudFilterDevicesByPci(VUD_LIST *DeviceList, uint32_t Segment, uint32_t Bus, uint32_t Device,
                               uint32_t Function)
{
    if (DeviceList == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    return RemoveFunctions(__func__, DeviceList, [&](VUD_FUNCTION *Item) {
        const KEP_DEVICE_LOCATION *location = &Item->AdapterNode->DeviceLocation;
        return location->Segment == Segment && location->Bus == Bus && KepLocationDevice(location) == Device &&
               KepLocationFunction(location) == Function;
    });
}

uint32_t VudCheckIfDeviceSupportParallelUpdate(VUD_DEVICE *Device)
{
    const KEP_DEVICE_LOCATION *location = _VudGetDeviceLocation(Device);
    if (location == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    if (_VudMacTypeHasFacts(KepGetMacTypeFromDeviceLocation(location), VUD_MAC_FACT_NO_PARALLEL_UPDATE)) {
        VudDebugPrint("The tool doesn't support parallel execution for device [" VUD_LOCATION_FORMAT "].\n",
                      VUD_LOCATION_ARGS(location));
        return VUD_UNSUPPORTED_PARALLEL_EXECUTING;
    }
    return VUD_SUCCESS;
}

uint32_t VudCheckAvailabilityForParallelModeForDevicesOnList(VUD_LIST *DeviceList)
{
    if (DeviceList == nullptr || VudListGetSize(DeviceList) == 0) {
        return VUD_INVALID_PARAMETER;
    }
    uint32_t status = VUD_SUCCESS;
    for (VUD_LIST_NODE *node = VudListGetHead(DeviceList); node != nullptr; node = VudListGetNext(node)) {
        auto *device = static_cast<VUD_DEVICE *>(VudListGetItemData(node));
        if (device == nullptr) {
            VUD_DEVICE_LOG_RETURN("VudListGetItemData", VUD_LIST_ITEM_NOT_FOUND);
            return VUD_LIST_ITEM_NOT_FOUND;
        }
        status = VudCheckIfDeviceSupportParallelUpdate(device);
        const KEP_DEVICE_LOCATION *location = _VudGetDeviceLocation(device);
        if (location != nullptr) {
            VudDebugPrint(status == VUD_UNSUPPORTED_PARALLEL_EXECUTING
                              ? "Device " VUD_LOCATION_FORMAT " is unsupported in parallel update mode.\n"
                              : "Device " VUD_LOCATION_FORMAT " is supported in parallel update mode.\n",
                          VUD_LOCATION_ARGS(location));
        }
        if (status != VUD_SUCCESS && status != VUD_UNSUPPORTED_PARALLEL_EXECUTING) {
            VUD_DEVICE_LOG_ERROR("VudCheckIfDeviceSupportParallelUpdate", status);
            return status;
        }
    }
    return status;
}

// Exactly twelve hexadecimal digits, read two by two. A "0x" prefix or a
// sign, which the hexadecimal-string test and the scanner would accept,
// never yields an address.
bool _VudParseMacAddressText(const char *Text, uint8_t *Bytes)
{
    if (Text == nullptr || std::strlen(Text) != 12 || !QelIsHexString(Text)) {
        return false;
    }
    uint8_t parsed[6] = {};
    for (int i = 0; i < 12; i++) {
        const char c = Text[i];
        if (!std::isxdigit(static_cast<unsigned char>(c))) {
            return false;
        }
        const int nibble = std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : std::toupper(c) - 'A' + 10;
        parsed[i / 2] = static_cast<uint8_t>((parsed[i / 2] << 4) | nibble);
    }
    if (Bytes != nullptr) {
        std::memcpy(Bytes, parsed, sizeof(parsed));
    }
    return true;
}

uint32_t VudFilterDevicesByMac(VUD_LIST *DeviceList, const char *MacAddress)
{
    if (DeviceList == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    uint8_t wanted[6] = {};
    if (!_VudParseMacAddressText(MacAddress, wanted)) {
        VudLogMessage(VUD_LOG_ERROR, "MAC address format is incorrect.\n");
        return VUD_BAD_COMMAND_PARAMETER;
    }
    bool found = false;
    uint32_t result = VUD_SUCCESS;
    for (VUD_LIST_NODE *node = VudListGetHead(DeviceList); node != nullptr; node = VudListGetNext(node)) {
        VUD_DEVICE *device = nullptr;
        if (VudGetDeviceStruct(node, VUD_FLAG_SELECTED, &device) != VUD_SUCCESS) {
            return VUD_INVENTORY_ERROR;
        }
        if (device == nullptr) {
            continue;
        }
        for (VUD_LIST_NODE *item = VudListGetHead(&device->FunctionList); item != nullptr;
             item = VudListGetNext(item)) {
            VUD_FUNCTION *function = nullptr;
            if (VudGetFunctionStruct(item, VUD_FLAG_SELECTED, &function) != VUD_SUCCESS) {
                VUD_DEVICE_LOG_ERROR("VudGetFunctionStruct", VUD_INVALID_PARAMETER);
                result = VUD_INVALID_PARAMETER;
                break;
            }
            if (function == nullptr) {
                continue;
            }
            if ((device->Flags & VUD_FLAG_RECOVERY_MODE) != 0) {
                uint32_t status = _VudReadMacAddressFromSecureArea(function);
                if (status != VUD_SUCCESS) {
                    VUD_DEVICE_LOG_ERROR("_VudReadMacAddressFromSecureArea", status);
                    result = status;
                    function->Flags &= ~VUD_FLAG_SELECTED;
                    continue;
                }
            } else {
                uint32_t status = _VudReadMacAddress(function, 0, function->LanMacAddress);
                if (status != VUD_SUCCESS) {
                    VUD_DEVICE_LOG_ERROR("_VudReadMacAddress (LAN)", status);
                    result = VUD_INVENTORY_ERROR;
                    break;
                }
            }
            if (std::memcmp(function->LanMacAddress, wanted, sizeof(wanted)) == 0) {
                found = true;
            } else {
                function->Flags &= ~VUD_FLAG_SELECTED;
            }
        }
        _VudPropagateDeviceState(device);
    }
    if (!found) {
        VudLogMessage(VUD_LOG_WARNING, "Device with MAC address %02X%02X%02X%02X%02X%02X not found.\n", wanted[0],
                      wanted[1], wanted[2], wanted[3], wanted[4], wanted[5]);
        return VUD_DEVICE_NOT_FOUND;
    }
    return result;
}

uint32_t _VudFilterDevicesByLocation(VUD_LIST *DeviceList, uint32_t Segment, uint32_t Bus, uint32_t Device,
                                     uint32_t Function)
{
    bool found = false;
    uint32_t status = ChangeSelectedFunctions(
        __func__, DeviceList, [](VUD_DEVICE *) { return false; },
        [&](VUD_FUNCTION *Item) {
            const KEP_DEVICE_LOCATION *location =
                Item->AdapterNode != nullptr ? &Item->AdapterNode->DeviceLocation : nullptr;
            if (location != nullptr && location->Segment == Segment && location->Bus == Bus &&
                KepLocationDevice(location) == Device && KepLocationFunction(location) == Function) {
                found = true;
            } else {
                Item->Flags &= ~VUD_FLAG_SELECTED;
            }
        });
    if (status != VUD_SUCCESS) {
        return status;
    }
    if (!found) {
        VudLogMessage(VUD_LOG_WARNING, "Device at [" VUD_LOCATION_FORMAT "] not found.\n", static_cast<int>(Segment),
                      static_cast<int>(Bus), static_cast<int>(Device), static_cast<int>(Function));
        return VUD_DEVICE_NOT_FOUND;
    }
    return VUD_SUCCESS;
}

uint32_t VudFilterDevicesByMode(VUD_LIST *DeviceList, uint32_t ModeMask)
{
    return ChangeSelectedFunctions(
        __func__, DeviceList, [&](VUD_DEVICE *Device) { return (Device->Flags & ModeMask) != 0; },
        [](VUD_FUNCTION *Function) { Function->Flags &= ~VUD_FLAG_SELECTED; });
}

uint32_t VudFilterDevicesUnsupportedByRsb(VUD_LIST *DeviceList)
{
    return ChangeSelectedFunctions(
        __func__, DeviceList, [](VUD_DEVICE *) { return false; },
        [](VUD_FUNCTION *Function) {
            if (Function->SeeOem != 0) {
                Function->Flags = (Function->Flags & ~VUD_FLAG_SELECTED) | VUD_FLAG_SEE_OEM;
            }
        });
}
