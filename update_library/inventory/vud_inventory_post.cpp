// Inventory after an update: the modules that were written are read back.
#include "vud_inventory.h"

#include <cstring>

#include "vud_device_facts.h"
#include "vud_device_image.h"
#include "vud_device_list.h"
#include "vud_inventory_log.h"
#include "vud_inventory_xml.h"
#include "vud_optin.h"
#include "vud_platform.h"

namespace {

bool Done(const VUD_MODULE_ACTION &Action) { return Action.Action == VUD_ACTION_DONE; }

// One module read back with its progress lines; false when it failed.
bool ReadBack(const char *Module, bool Shown, uint32_t Status)
{
    _VudLogModuleOperation(VUD_LOG_INFO, Module, "inventory", Status == VUD_SUCCESS ? "finished" : "failed", Shown);
    return Status == VUD_SUCCESS;
}

uint32_t FirstFunction(VUD_DEVICE *Device, VUD_FUNCTION *Function)
{
    uint32_t result = VUD_SUCCESS;
    bool physical = _VudIsPhysicalEepromSupported(Device);
    if (physical) {
        const char *name = "EEPROM";
        if (Done(Device->Nvm.Action) || Done(Device->Eeprom.Action)) {
            _VudLogModuleOperation(VUD_LOG_INFO, name, "inventory", "started", true);
            if (!ReadBack(name, true, _VudInventoryEepromPostUpdate(Device))) {
                result = VUD_INVENTORY_ERROR;
            }
        } else {
            VudLogMessage(VUD_LOG_INFO, "\tNo %s update taken - skipping inventory.\n", name);
        }
    } else if (Done(Device->Nvm.Action)) {
        _VudLogModuleOperation(VUD_LOG_INFO, "NVM", "inventory", "started", true);
        if (!ReadBack("NVM", true, _VudInventoryFlashPostUpdate(Device))) {
            result = VUD_INVENTORY_ERROR;
        }
    } else {
        VudLogMessage(VUD_LOG_INFO, "\tNo NVM update taken - skipping inventory.\n");
    }
    if (_VudIsOromSupported(Device)) {
        if (Done(Device->Orom.Action) || Done(Device->Nvm.Action)) {
            _VudLogModuleOperation(VUD_LOG_INFO, "OROM", "inventory", "started", true);
            if (!ReadBack("OROM", true, _VudInventoryOromPostUpdate(Device))) {
                result = VUD_INVENTORY_ERROR;
            }
        } else {
            VudLogMessage(VUD_LOG_INFO, "\tNo OROM update taken - skipping inventory.\n");
        }
    }
    if (_VudIsNetlistSupported(Device)) {
        if (Done(Device->Netlist.Action) || Done(Device->Nvm.Action)) {
            _VudLogModuleOperation(VUD_LOG_INFO, "Netlist", "inventory", "started", true);
            if (!ReadBack("Netlist", true, _VudInventoryNetlistPostUpdate(Device))) {
                result = VUD_INVENTORY_ERROR;
            }
        } else {
            VudLogMessage(VUD_LOG_INFO, "\tNo Netlist update taken - skipping inventory.\n");
        }
    }
    if (_VudInventoryPhyNvmPostUpdate(Function) != VUD_SUCCESS) {
        result = VUD_INVENTORY_ERROR;
    }
    if (_VudIsRoModuleSupported(Device) && Done(Device->Ro.Action)) {
        (void)_VudCopyRoVersionAfterUpdate(Device);
    }
    if (Device->Security.OptInAction == VUD_ACTION_DONE) {
        uint32_t status = _VudInventorySecurityPostUpdate(Device);
        if (status != VUD_SUCCESS) {
            VUD_INVENTORY_LOG_ERROR("_VudInventorySecurityPostUpdate", status);
            result = VUD_INVENTORY_ERROR;
        }
    }
    return result;
}

}  // namespace

uint32_t _VudInventoryDevicesPostUpdate(VUD_LIST *DeviceList)
{
    if (DeviceList == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    VudLogMessage(VUD_LOG_INFO, "Post update inventory\n");
    uint32_t result = VUD_SUCCESS;
    for (VUD_LIST_NODE *node = VudListGetHead(DeviceList); node != nullptr; node = VudListGetNext(node)) {
        VUD_DEVICE *device = nullptr;
        if (VudGetDeviceStruct(node, VUD_FLAG_MATCHED, &device) != VUD_SUCCESS) {
            VUD_INVENTORY_LOG_ERROR("VudGetDeviceStruct", VUD_INVENTORY_ERROR);
            return VUD_INVENTORY_ERROR;
        }
        if (device == nullptr) {
            continue;
        }
        result = VUD_SUCCESS;
        _VudKeepPreviousVersions(device);
        VUD_FUNCTION *previous = nullptr;
        for (VUD_LIST_NODE *f = VudListGetHead(&device->FunctionList); f != nullptr && result == VUD_SUCCESS;
             f = VudListGetNext(f)) {
            VUD_FUNCTION *function = nullptr;
            if (VudGetFunctionStruct(f, VUD_FLAG_MATCHED, &function) != VUD_SUCCESS) {
                VUD_INVENTORY_LOG_ERROR("VudGetFunctionStruct", VUD_INVENTORY_ERROR);
                return VUD_INVENTORY_ERROR;
            }
            if (function == nullptr || function->AdapterNode == nullptr) {
                continue;
            }
            const KEP_DEVICE_LOCATION *l = &function->AdapterNode->DeviceLocation;
            char name[1024];
            _VudDeviceBrandingName(device, function, name, sizeof(name));
            VudLogMessage(VUD_LOG_INFO, "[%02d:%03d:%02d:%02d]: %s\n", l->Segment, l->Bus,
                          static_cast<int>(KepLocationDevice(l)), static_cast<int>(KepLocationFunction(l)), name);
            uint32_t data = VudGetFunctionsData(function);
            if (data != VUD_SUCCESS) {
                VUD_INVENTORY_LOG_ERROR("VudGetFunctionsData", data);
            }
            if (previous == nullptr) {
                result = FirstFunction(device, function);
            } else {
                VudLogMessage(VUD_LOG_INFO, "\tDevice already inventoried.\n");
                if (function->Phy != previous->Phy && _VudInventoryPhyNvmPostUpdate(function) != VUD_SUCCESS) {
                    result = VUD_INVENTORY_ERROR;
                }
            }
            if (Done(device->Vpd.Action) && !Done(device->Eeprom.Action) && !Done(device->Nvm.Action)) {
                uint32_t status = _VudInventoryVpdPostUpdate(device);
                if (status != VUD_SUCCESS) {
                    VUD_INVENTORY_LOG_ERROR("_VudInventoryVpdPostUpdate", status);
                }
            }
            previous = function;
        }
    }
    return result;
}

uint32_t _VudInventoryFlashPostUpdate(VUD_DEVICE *Device)
{
    uint32_t status = _VudReadETrackId(Device, 0);
    if (status != VUD_SUCCESS) {
        VUD_INVENTORY_LOG_ERROR("_VudReadETrackId", status);
        Device->Eeprom.Versions.DeviceETrackId = 0;
        return VUD_DEVICE_ERROR;
    }
    // The NVM version is read again too, so that the table after the update
    // shows the version the device now holds beside its outcome. A version
    // that cannot be read (a firmware in recovery has none) keeps the one
    // the inventory before the update read and fails nothing.
    uint32_t version = _VudGetNvmVersion(Device);
    if (version != VUD_SUCCESS) {
        VUD_INVENTORY_LOG_ERROR("_VudGetNvmVersion", version);
    }
    return VUD_SUCCESS;
}

uint32_t _VudInventoryPhyNvmPostUpdate(VUD_FUNCTION *Function)
{
    if (Function == nullptr || !_VudIsPhyNvmSupported(Function) || !_VudIsPhyAccessSupported(Function->Device)) {
        return VUD_SUCCESS;
    }
    if (Function->Phy != nullptr && Function->Phy->Action.Action == VUD_ACTION_DONE) {
        _VudLogModuleOperation(VUD_LOG_INFO, "PHY NVM", "inventory", "started", true);
        uint32_t status = _VudReadPhyNvmVersion(Function, Function->Phy->DeviceVersion);
        if (status != VUD_SUCCESS) {
            VUD_INVENTORY_LOG_ERROR("_VudReadPhyNvmVersion", status);
        }
        ReadBack("PHY NVM", true, status);
        return status;
    }
    VudLogMessage(VUD_LOG_INFO, "\tNo PHY NVM update taken - skipping inventory.\n");
    return VUD_SUCCESS;
}

uint32_t _VudInventoryNetlistPostUpdate(VUD_DEVICE *Device)
{
    if (Device->Tdi.VudFuncInventoryNetlistPostUpdate == nullptr) {
        return VUD_TDI_EMPTY_VudFuncInventoryNetlistPostUpdate;
    }
    uint32_t status = Device->Tdi.VudFuncInventoryNetlistPostUpdate(Device);
    if (status != VUD_SUCCESS) {
        VUD_INVENTORY_LOG_ERROR("VudFuncInventoryNetlistPostUpdate", status);
    }
    return status;
}

uint32_t _VudInventorySecurityPostUpdate(VUD_DEVICE *Device)
{
    if (Device == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    uint64_t mask = 0;
    uint32_t status = _VudCheckExtendedSecuritySupport(Device, &mask);
    if (status == VUD_NO_OPERATION_TABLE) {
        VudDebugPrint("Adapter does not support extended security levels.\n");
        return VUD_SUCCESS;
    }
    if (status != VUD_SUCCESS) {
        VUD_INVENTORY_LOG_ERROR("_VudCheckExtendedSecuritySupport", status);
        return status;
    }
    status = VudReadMinSrevs(Device);
    if (status != VUD_SUCCESS) {
        VUD_INVENTORY_LOG_ERROR("VudReadMinSrevs", status);
    }
    return status;
}

uint32_t _VudCopyRoVersionAfterUpdate(VUD_DEVICE *Device)
{
    std::memcpy(Device->Ro.DeviceVersion, Device->Ro.ImageVersion, sizeof(Device->Ro.DeviceVersion));
    return VUD_SUCCESS;
}
