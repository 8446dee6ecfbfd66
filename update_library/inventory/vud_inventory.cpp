// Inventory of the device list before and after an update: every module of
// every selected device is read through the device's operations, leaving in
// each module's action block what the update loop is to do.
#include "vud_inventory.h"

#include <cstring>

#include "vud_device_facts.h"
#include "vud_device_image.h"
#include "vud_device_init.h"
#include "vud_device_inventory.h"
#include "vud_device_list.h"
#include "vud_device_runflags.h"
#include "vud_eepmap_file.h"
#include "vud_eeprom.h"
#include "vud_inventory_log.h"
#include "vud_optin.h"
#include "vud_orom.h"
#include "vud_phy_nvm.h"
#include "vud_report_mode.h"
#include "vud_status.h"

namespace {

constexpr uint32_t kModulesClearedOnSecurity = VUD_MODULE_EEPROM | VUD_MODULE_NVM | VUD_MODULE_OROM |
                                               VUD_MODULE_PHY_NVM | VUD_MODULE_RO | VUD_MODULE_MIN_SREV;

// A slot's answer, or 100 when the slot is empty.
template <typename Slot, typename... Args>
uint32_t CallSlot(Slot slot, Args... args)
{
    return slot != nullptr ? slot(args...) : VUD_NOT_SUPPORTED;
}

bool Ignorable(uint32_t Status) { return Status == VUD_SUCCESS || Status == VUD_NOT_SUPPORTED; }

struct FunctionName {
    char Location[32];
    char Name[1024];
};

void NameFunction(VUD_FUNCTION *Function, FunctionName *Out)
{
    const KEP_DEVICE_LOCATION *l = &Function->AdapterNode->DeviceLocation;
    std::snprintf(Out->Location, sizeof(Out->Location), "[%02d:%03d:%02d:%02d]", l->Segment, l->Bus,
                  static_cast<int>(KepLocationDevice(l)), static_cast<int>(KepLocationFunction(l)));
    _VudDeviceBrandingName(Function->Device, Function, Out->Name, sizeof(Out->Name));
}

void ReportModuleFailure(const char *Module, const FunctionName &Name)
{
    VudSyslog(VUD_LOG_ERROR, "%s inventory failed for %s - %s", Module, Name.Location, Name.Name);
}

// A pass over one function's modules; Answered25 collects the module bits
// whose inventory answered 25 (lower security revision).
struct ModuleWalk {
    VUD_DEVICE *Device;
    VUD_FUNCTION *Function;
    VUD_LIST *MapList;
    FunctionName Name;
    uint32_t Result = VUD_SUCCESS;
    bool Failed = false;
    uint32_t Answered25 = 0;

    void Fail(const char *Module)
    {
        if (Module != nullptr) {
            ReportModuleFailure(Module, Name);
        }
        Result = VUD_INVENTORY_ERROR;
        Failed = true;
    }
};

void InventoryModules(ModuleWalk &W)
{
    VUD_DEVICE *device = W.Device;
    uint32_t status;
    if (_VudIsPhysicalEepromSupported(device)) {
        status = _VudInventoryEeprom(device, W.MapList);
        // A VPD field the EEPROM map names that the NVM does not match is
        // the map file's fault.
        if (status == VUD_VPD_DIFFERENCE) {
            W.Result = VUD_NVMMAP_FILE_ERROR;
        } else if (status == VUD_LOWER_SECURITY_REVISION) {
            W.Answered25 |= VUD_MODULE_EEPROM;
        } else if (!Ignorable(status)) {
            W.Fail("EEPROM");
        }
    }
    status = _VudInventoryFlash(device, W.MapList);
    if (status == VUD_VPD_DIFFERENCE) {
        W.Result = VUD_NVMMAP_FILE_ERROR;
    } else if (status == VUD_LOWER_SECURITY_REVISION) {
        W.Answered25 |= VUD_MODULE_NVM;
    } else if (status == VUD_FLASH_BAD_IMAGE || status == VUD_NVM_SETTINGS_IMAGE_FORMAT_ERROR ||
               status == VUD_NVM_SETTINGS_APPLY_ERROR) {
        W.Result = status;
    } else if (!Ignorable(status)) {
        W.Fail("Flash");
    }
    if ((status = _VudInventorySecurity(device)) != VUD_SUCCESS) {
        VUD_INVENTORY_LOG_ERROR("_VudInventorySecurity", status);
        W.Fail(nullptr);
    }
    status = _VudInventoryOrom(device);
    if (status == VUD_LOWER_SECURITY_REVISION) {
        W.Answered25 |= VUD_MODULE_OROM;
    } else if (!Ignorable(status)) {
        W.Fail("OROM");
    }
    status = _VudInventoryNetlist(device);
    if (status == VUD_LOWER_SECURITY_REVISION) {
        W.Answered25 |= VUD_MODULE_NETLIST;
    } else if (status == VUD_FLASH_BAD_IMAGE) {
        W.Result = status;
    } else if (!Ignorable(status)) {
        W.Fail("Netlist");
    }
    if (!Ignorable(status = _VudInventoryIdeeprom(device))) {
        VUD_INVENTORY_LOG_ERROR("_VudInventoryIdeeprom", status);
        W.Fail("IDEEPROM");
    }
    if (!Ignorable(status = _VudInventoryPhyNvm(W.Function))) {
        VUD_INVENTORY_LOG_ERROR("_VudInventoryPhyNvm", status);
        W.Fail("PHY NVM");
    }
    (void)_VudInventoryRoModule(device);
    if ((status = _VudInventoryVpd(device)) != VUD_SUCCESS) {
        VUD_INVENTORY_LOG_ERROR("_VudInventoryVpd", status);
        W.Result = VUD_INVENTORY_ERROR;
        W.Function->InventoryResult = VUD_INVENTORY_ERROR;
    }
}

// A function after one that was inventoried: only its own PHY.
uint32_t InventoryLaterFunction(VUD_FUNCTION *Function, const FunctionName &Name)
{
    uint32_t result = VUD_SUCCESS;
    uint32_t status = VudGetFunctionsData(Function);
    if (status != VUD_SUCCESS) {
        VUD_INVENTORY_LOG_ERROR("VudGetFunctionsData", status);
        result = VUD_INVENTORY_ERROR;
    }
    VudLogMessage(VUD_LOG_INFO, "\tDevice already inventoried.\n");
    status = _VudInventoryPhyNvm(Function);
    if (!Ignorable(status)) {
        VUD_INVENTORY_LOG_ERROR("_VudInventoryPhyNvm", status);
        ReportModuleFailure("PHY NVM", Name);
        result = VUD_INVENTORY_ERROR;
    }
    Function->InventoryResult = result;
    return result;
}

}  // namespace

uint32_t VudInventoryDevices(VUD_LIST *DeviceList, uint32_t Mode)
{
    switch (Mode) {
    case VUD_INVENTORY_PRE_UPDATE:
        return _VudInventoryDevicesPreUpdate(DeviceList);
    case VUD_INVENTORY_POST_UPDATE:
        return _VudInventoryDevicesPostUpdate(DeviceList);
    default:
        return VUD_GENERIC_ERROR;
    }
}

uint32_t _VudInventoryDevicesPreUpdate(VUD_LIST *DeviceList)
{
    if (DeviceList == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    VudLogMessage(VUD_LOG_INFO, "Inventory\n");
    _VudSetReportMode(VUD_REPORT_MODE_INVENTORY);
    uint32_t result = VUD_SUCCESS;
    for (VUD_LIST_NODE *node = VudListGetHead(DeviceList); node != nullptr; node = VudListGetNext(node)) {
        VUD_DEVICE *device = nullptr;
        if (VudGetDeviceStruct(node, VUD_FLAG_SELECTED, &device) != VUD_SUCCESS) {
            return VUD_INVENTORY_ERROR;
        }
        if (device == nullptr) {
            continue;
        }
        uint32_t status = _VudInventoryDevicePreUpdate(device);
        if (status != VUD_SUCCESS) {
            VUD_INVENTORY_LOG_ERROR("_VudInventoryDevicePreUpdate", status);
            result = status;
        }
    }
    return result;
}

uint32_t _VudInventoryDevicePreUpdate(VUD_DEVICE *Device)
{
    if (Device == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    VUD_LIST mapList;
    VudListInitialize(&mapList);
    uint32_t result = VUD_SUCCESS;
    uint32_t deviceStatus = VUD_SUCCESS;
    bool deviceStatusSet = false;
    bool inventoried = false;
    uint32_t answered25 = 0;
    for (VUD_LIST_NODE *node = VudListGetHead(&Device->FunctionList); node != nullptr; node = VudListGetNext(node)) {
        VUD_FUNCTION *function = nullptr;
        uint32_t status = VudGetFunctionStruct(node, VUD_FLAG_SELECTED, &function);
        if (status != VUD_SUCCESS) {
            VUD_INVENTORY_LOG_ERROR("VudGetFunctionStruct", status);
            result = status;
            break;
        }
        if (function == nullptr || function->AdapterNode == nullptr) {
            continue;
        }
        FunctionName name;
        NameFunction(function, &name);
        VudLogMessage(VUD_LOG_INFO, "%s: %s\n", name.Location, name.Name);
        if (inventoried) {
            result = InventoryLaterFunction(function, name);
            continue;
        }
        _VudFreeNvmMapList(&mapList);
        if (Device->NvmMapPath[0] != '\0' && (status = _VudReadNvmMapFile(Device->NvmMapPath, &mapList)) != 0) {
            VUD_INVENTORY_LOG_ERROR("_VudReadNvmMapFile", status);
            VudLogMessage(VUD_LOG_ERROR, "\tEEPROM map read incorrectly.\n");
            deviceStatus = status;
            deviceStatusSet = true;
        }
        if ((status = _VudInitializeDeviceStruct(Device)) != VUD_SUCCESS) {
            VUD_INVENTORY_LOG_ERROR("_VudInitializeDeviceStruct", status);
            result = status;
            break;
        }
        if ((status = _VudGetBaseDriverStatus(Device)) != VUD_SUCCESS) {
            VUD_INVENTORY_LOG_ERROR("_VudGetBaseDriverStatus", status);
            VudLogMessage(VUD_LOG_ERROR,
                          "\tCommunication with base driver failed. Please verify base driver presence.\n");
            result = status;
            break;
        }
        ModuleWalk walk{Device, function, &mapList, name};
        if ((status = VudGetFunctionsData(function)) != VUD_SUCCESS) {
            VUD_INVENTORY_LOG_ERROR("VudGetFunctionsData", status);
            walk.Fail(nullptr);
        }
        InventoryModules(walk);
        answered25 |= walk.Answered25;
        result = walk.Result;
        if (walk.Failed) {
            function->InventoryResult = result;
            continue;
        }
        inventoried = true;
        if (function != Device->DefaultFunction && Device->DefaultFunction != nullptr) {
            Device->DefaultFunction->Flags &= ~VUD_FLAG_SELECTED;
            _VudPropagateDeviceState(Device);
        }
    }
    uint32_t computed = VudStatusToErrorCode(result, VUD_INVENTORY_ERROR);
    Device->InventoryResult = deviceStatusSet ? deviceStatus : computed;
    if (answered25 != 0) {
        _VudSetModuleAction(Device, kModulesClearedOnSecurity & ~answered25, VUD_ACTION_NONE, 0);
        computed = VUD_LOWER_SECURITY_REVISION;
        Device->InventoryResult = VUD_LOWER_SECURITY_REVISION;
    }
    _VudFreeNvmMapList(&mapList);
    if (Device->InventoryResult == VUD_LOWER_SECURITY_REVISION) {
        return VUD_LOWER_SECURITY_REVISION;
    }
    return computed != VUD_SUCCESS ? computed : Device->InventoryResult;
}

namespace {

// Runs one module's inventory between its "started" line and its "finished"
// or "failed" line; true when it finished. A lower security revision counts
// as finished where LowerRevisionFinishes.
template <typename Call>
bool LoggedInventory(const char *Module, bool Shown, bool LowerRevisionFinishes, Call Inventory, uint32_t *Status)
{
    _VudLogModuleOperation(VUD_LOG_INFO, Module, "inventory", "started", Shown);
    *Status = Inventory();
    bool finished = *Status == VUD_SUCCESS || (LowerRevisionFinishes && *Status == VUD_LOWER_SECURITY_REVISION);
    _VudLogModuleOperation(VUD_LOG_INFO, Module, "inventory", finished ? "finished" : "failed", Shown);
    return finished;
}

}  // namespace

uint32_t _VudInventoryFlash(VUD_DEVICE *Device, VUD_LIST *MapList)
{
    if (Device->Tdi.VudFuncInventoryNvm == nullptr) {
        return VUD_TDI_EMPTY_VudFuncInventoryNvm;
    }
    uint32_t status = VUD_SUCCESS;
    if (!LoggedInventory("Flash", _VudIsFlashSupported(Device), true,
                         [&] { return Device->Tdi.VudFuncInventoryNvm(Device, MapList); }, &status)) {
        VUD_INVENTORY_LOG_ERROR("_VudInventoryFlash", status);
    }
    return status;
}

uint32_t _VudInventoryEeprom(VUD_DEVICE *Device, VUD_LIST *MapList)
{
    Device->Eeprom.Action.Action = VUD_ACTION_NONE;
    if (Device->Tdi.VudFuncInventoryEeprom == nullptr) {
        return VUD_TDI_EMPTY_VudFuncInventoryEeprom;
    }
    uint32_t status = VUD_SUCCESS;
    if (!LoggedInventory("EEPROM", _VudIsEepromModuleSupported(Device), false,
                         [&] { return Device->Tdi.VudFuncInventoryEeprom(Device, MapList); }, &status)) {
        VUD_EEPROM_LOG_ERROR("_VudInventoryEeprom", status);
    }
    return status;
}

uint32_t _VudInventoryNetlist(VUD_DEVICE *Device)
{
    if (Device->Tdi.VudFuncInventoryNetlist == nullptr) {
        Device->Netlist.Action.Action = VUD_ACTION_NONE;
        return VUD_TDI_EMPTY_VudFuncInventoryNetlist;
    }
    uint32_t status = VUD_SUCCESS;
    if (!LoggedInventory("Netlist", _VudIsNetlistSupported(Device), true,
                         [&] { return Device->Tdi.VudFuncInventoryNetlist(Device); }, &status)) {
        VUD_INVENTORY_LOG_ERROR("VudFuncInventoryNetlist", status);
    }
    return status;
}

uint32_t _VudInventoryIdeeprom(VUD_DEVICE *Device)
{
    if (Device->Tdi.VudFuncInventoryIdeeprom == nullptr || !_VudIsIdeepromSupported(Device)) {
        Device->Ideeprom.Action.Action = VUD_ACTION_NONE;
        return VUD_NOT_SUPPORTED;
    }
    uint32_t status = VUD_SUCCESS;
    if (!LoggedInventory("ID EEPROM", true, false, [&] { return Device->Tdi.VudFuncInventoryIdeeprom(Device); },
                         &status)) {
        VUD_INVENTORY_LOG_ERROR("VudFuncInventoryIdeeprom", status);
    }
    return status;
}

uint32_t _VudInventoryRoModule(VUD_DEVICE *Device)
{
    if (Device->Ro.ImagePath[0] != '\0') {
        Device->Ro.Action.Action = VUD_ACTION_UPDATE_REQUIRED;
    }
    return VUD_SUCCESS;
}

uint32_t VudReadMinSrevs(VUD_DEVICE *Device)
{
    if (Device == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    for (uint32_t i = 0; i < VUD_SREV_MODULES; i++) {
        uint8_t has = 0;
        uint32_t minimum = 0;
        uint32_t status = _VudReadMinSrev(Device, i, &has, &minimum);
        if (status == VUD_NO_OPERATION_TABLE) {
            Device->Security.HasMinSrev[i] = 0;
        } else if (status != VUD_SUCCESS) {
            return VUD_DEVICE_ERROR;
        } else {
            Device->Security.HasMinSrev[i] = has;
            Device->Security.MinSrev[i] = minimum;
        }
    }
    return VUD_SUCCESS;
}

uint32_t _VudValidateSecRevs(VUD_DEVICE *Device)
{
    if (Device == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    uint32_t status = VUD_SUCCESS;
    for (uint32_t i = 0; i < VUD_SREV_MODULES; i++) {
        uint64_t mask = 0;
        status = _VudGetMaskForExtendedSecurityModule(Device, i, &mask);
        if (status == VUD_NOT_SUPPORTED) {
            return status;
        }
        if (mask == 0) {
            continue;
        }
        uint32_t current = 0;
        if (_VudReadModuleSecRev(Device, i, &current) != VUD_SUCCESS) {
            return VUD_DEVICE_ERROR;
        }
        Device->Security.CurrentSrev[i] = current;
        VudDebugPrint("Module 0x%X \tcurrent srev: 0x%X \tmin srev 0x%X\n", i, current, Device->Security.MinSrev[i]);
        if (current > Device->Security.MinSrev[i] && VudIsFlagSet(VUD_RUN_OPTIN_MINSREV)) {
            VudDebugPrint("OptIn possible.\n");
            Device->Security.OptInAction = VUD_ACTION_UPDATE_REQUIRED;
            Device->Security.OptInActionComment = VUD_COMMENT_OPTIN_POSSIBLE;
        }
    }
    return status;
}

uint32_t _VudInventorySecurity(VUD_DEVICE *Device)
{
    if ((Device->Flags & VUD_FLAG_RECOVERY_MODE) != 0) {
        VudDebugPrint("Tool will not update minimum security revision for this device because of recovery mode.\n");
        return VUD_SUCCESS;
    }
    uint64_t mask = 0;
    uint32_t status = _VudCheckExtendedSecuritySupport(Device, &mask);
    if (status == VUD_NO_OPERATION_TABLE) {
        VudDebugPrint("Adapter does not support extended security levels. Tool will use current security revision.\n");
        return VUD_SUCCESS;
    }
    if (status != VUD_SUCCESS) {
        VUD_INVENTORY_LOG_ERROR("_VudCheckExtendedSecuritySupport", status);
        return status;
    }
    if ((status = VudReadMinSrevs(Device)) != VUD_SUCCESS) {
        VUD_INVENTORY_LOG_ERROR("VudReadMinSrevs", status);
        return status;
    }
    if (Device->RaiseMinSrev != 0 || VudIsFlagSet(VUD_RUN_OPTIN_MINSREV) || VudIsFlagSet(VUD_RUN_OEM_FLOW3)) {
        if ((status = _VudValidateSecRevs(Device)) != VUD_SUCCESS) {
            VUD_INVENTORY_LOG_ERROR("_VudValidateSecRevs", status);
            return status;
        }
    } else {
        VudDebugPrint("Tool will not update minimum security revision for this device.\n");
    }
    return VUD_SUCCESS;
}

bool _VudIsSecRevModule(uint32_t Module) { return Module < 20 && ((0xF2086u >> Module) & 1u) != 0; }
