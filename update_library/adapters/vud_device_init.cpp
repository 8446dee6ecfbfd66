// Device initialization: for each PCI function of each device, in list
// order, decide whether it is supported, open it through the chosen
// interface, read the firmware mode, fill the operation table, run the
// family's device-specific start, check the base driver, read the PBA and
// build the function's PHY record.
#include <cstdio>

#include "kepadminq.h"
#include "kepbranding.h"
#include "kepbringup.h"
#include "kepmodule.h"
#include "vud_custom1.h"
#include "vud_device.h"
#include "vud_device_init.h"
#include "vud_device_list.h"
#include "vud_device_log.h"
#include "vud_device_runflags.h"
#include "vud_family_device_rules.h"
#include "vud_family_table.h"
#include "vud_gen_device.h"
#include "vud_messages.h"
#include "vud_phy_structure.h"
#include "vud_platform.h"
#include "vud_status.h"

namespace {

#define VUD_BRANDING_SIZE 1024u
#define VUD_INIT_FLAGS_DEFAULT 0x68001020u
#define VUD_INIT_FLAGS_BASE_DRIVER 0x68002020u

KEP_MODULE_ID ModuleOf(const KEP_DEVICE_LOCATION *Location)
{
    KEP_MODULE_ID module = KEP_MODULE_ID_NONE;
    return KepFindModuleForDevice(Location, &module) ? module : KEP_MODULE_ID_NONE;
}

void Branding(const KEP_DEVICE_LOCATION *Location, char *Name)
{
    uint32_t length = VUD_BRANDING_SIZE - 1;
    // A failure leaves the name empty.
    (void)KepGetDeviceBrandingString(Location, Name, &length);
    Name[VUD_BRANDING_SIZE - 1] = '\0';
}

// The warning and system-log line of a port that could not be initialized.
void ReportPort(const KEP_DEVICE_LOCATION *Location, const char *Name)
{
    VudLogMessage(VUD_LOG_WARNING, "Cannot initialize port: [" VUD_LOCATION_FORMAT "] %s\n",
                  VUD_LOCATION_ARGS(Location), Name);
    VudSyslog(VUD_LOG_WARNING, "Cannot initialize port: [" VUD_LOCATION_FORMAT "] %s\n", VUD_LOCATION_ARGS(Location),
              Name);
}

void ReportInaccessibleMemory(const KEP_DEVICE_LOCATION *Location)
{
    char text[512];
    std::snprintf(text, sizeof(text),
                  "The selected adapter (location:[%02d:%02d:%02d]) cannot be updated due to inaccessible device "
                  "memory.\nUpdate the device driver and reboot the system before running this utility again.\n"
                  "Consult the utility documentation for more information",
                  static_cast<int>(Location->Bus), static_cast<int>(KepLocationDevice(Location)),
                  static_cast<int>(KepLocationFunction(Location)));
    // When memory runs out only the device-specific text is lost: message 26
    // keeps its general text, and the log line below still names the fault.
    (void)_VudSetMessage(VUD_MESSAGE_KIND_ERROR, VUD_IOMEM_STRICT_ERROR, text);
    VudLogMessage(VUD_LOG_ERROR, "%s.\n", text);
}

const char kRoutine[] = "_VudInitializeDevice";

// Steps 2 to 11 for one function that is the device's default function.
// Returns false when the walk over the device's functions must end.
bool InitializeFunction(VUD_DEVICE *Device, VUD_FUNCTION *Function, VUD_FUNCTION *Previous,
                        const BROX_ADAPTER_NODE **RecoveryNode, uint32_t *DeviceStatus)
{
    BROX_ADAPTER_NODE *node = Function->AdapterNode;
    const KEP_DEVICE_LOCATION *location = &node->DeviceLocation;
    if (!_VudIsDeviceSupported(node)) {
        VudLogMessage(VUD_LOG_INFO, "Unsupported device found - DeviceId: %04X.\n", node->PciDevice.DeviceId);
        Function->Flags |= VUD_FLAG_UNSUPPORTED;
        Function->Status = VUD_NO_OPERATION_TABLE;
        return true;
    }
    char name[VUD_BRANDING_SIZE] = "";
    Branding(location, name);
    if (_VudIsVfDeviceId(node->PciDevice.DeviceId)) {
        VudLogMessage(VUD_LOG_WARNING, "Virtual function is not supported: [" VUD_LOCATION_FORMAT "] %s\n",
                      VUD_LOCATION_ARGS(location), name);
        Function->Flags |= VUD_FLAG_UNSUPPORTED;
        Function->Status = VUD_NO_OPERATION_TABLE;
        return true;
    }
    KEP_MODULE_ID module = ModuleOf(location);
    if (_VudFamilyHasFacts(module, VUD_FAMILY_FACT_RECOVERY_HOLDS_BUS) && *RecoveryNode != nullptr &&
        _VudIsOtherSegmentBus(&(*RecoveryNode)->DeviceLocation, location) == 0) {
        VudDebugPrint("Skipping initialization function [" VUD_LOCATION_FORMAT "] - adapter is in recovery mode\n",
                      VUD_LOCATION_ARGS(location));
        Function->Flags |= VUD_FLAG_INIT_FAILED;
        return true;
    }
    if ((Function->Flags & VUD_FLAG_NOT_LISTED) != 0) {
        VudDebugPrint("Skip initialization of the function not listed in the config file [" VUD_LOCATION_FORMAT
                      "] %s\n",
                      VUD_LOCATION_ARGS(location), name);
        return true;
    }
    uint32_t status = _VudInitializeDeviceWithInterface(Device);
    if (status != VUD_SUCCESS) {
        VUD_DEVICE_LOG_ERROR_IN(kRoutine, "_VudInitializeDeviceWithInterface", status);
        Function->Flags |= VUD_FLAG_INIT_FAILED;
        Function->Status = status;
        *DeviceStatus = status;
        ReportPort(location, name);
        if (status == VUD_IOMEM_STRICT_ERROR) {
            ReportInaccessibleMemory(location);
        }
        return true;
    }
    uint32_t initFlags = 0;
    if ((status = _VudCheckFirmwareMode(Device, &initFlags, &Function->Flags)) != VUD_SUCCESS) {
        VUD_DEVICE_LOG_ERROR_IN(kRoutine, "_VudCheckFirmwareMode", status);
        *DeviceStatus = status;
        return true;
    }
    if ((initFlags & VUD_INIT_RECOVERY_MODE) != 0) {
        *RecoveryNode = node;
    }
    if (VudIsFlagSet(VUD_RUN_ALLOW_UPDATE)) {
        initFlags |= VUD_INIT_ALLOW_UPDATE;
    }
    if ((status = _VudInitializeTdiFunctions(Device, initFlags)) != VUD_SUCCESS) {
        VUD_DEVICE_LOG_ERROR_IN(kRoutine, "_VudInitializeTdiFunctions", status);
        ReportPort(location, name);
        Function->Flags |= VUD_FLAG_INIT_FAILED;
        Function->Status = VUD_GENERIC_ERROR;
        *DeviceStatus = VUD_GENERIC_ERROR;
        return true;
    }
    status = _VudInitializeAdapterDeviceSpecific(Device);
    if (status != VUD_SUCCESS && status != VUD_NOT_SUPPORTED) {
        VUD_DEVICE_LOG_ERROR_IN(kRoutine, "_VudInitializeAdapterDeviceSpecific", status);
        *DeviceStatus = status;
    }
    if (!_VudIsDevlinkDevice(Device)) {
        if (VudIsBaseDriverModeAllowed() && (status = _VudValidateBaseDriverVersion(Device)) != VUD_SUCCESS) {
            VUD_DEVICE_LOG_ERROR_IN(kRoutine, "_VudValidateBaseDriverVersion", status);
            VudLogMessage(VUD_LOG_WARNING,
                          "Initialization failed: [" VUD_LOCATION_FORMAT "] %s. Cannot connect to base driver.\n",
                          VUD_LOCATION_ARGS(location), name);
            Function->Flags |= VUD_FLAG_INIT_FAILED;
            Function->Status = VUD_BASE_DRIVER_ERROR;
            *DeviceStatus = status;
            return true;
        }
        if (_VudReadPbaFromDevice(Device) != VUD_SUCCESS) {
            *DeviceStatus = VUD_DEVICE_ERROR;
            if (Device->NvmHeldElsewhere != 0) {
                // Another agent kept the NVM past the read's wait. Its later
                // reads and writes could get through once the agent lets go,
                // and the run would then report an update made under a
                // failing status: the device takes no part in this run.
                VudLogMessage(VUD_LOG_ERROR,
                              "Cannot access the device NVM - it is busy or owned by another agent.\n");
                ReportPort(location, name);
                Function->Flags |= VUD_FLAG_INIT_FAILED;
                Function->Status = VUD_DEVICE_ERROR;
                return true;
            }
        }
    }
    Device->InitFlags = initFlags;
    Function->Flags |= VUD_FLAG_SELECTED | VUD_FLAG_INITIALIZED;
    if ((status = _VudDeterminePhysStructure(Function, Previous)) != VUD_SUCCESS) {
        VUD_DEVICE_LOG_ERROR_IN(kRoutine, "_VudDeterminePhysStructure", status);
        *DeviceStatus = VUD_DEVICE_ERROR;
        return false;
    }
    return true;
}

}  // namespace

uint32_t VudInitializeDevices(VUD_LIST *DeviceList)
{
    if (DeviceList == nullptr) {
        VUD_DEVICE_LOG_ERROR("Invalid input params", VUD_INVALID_PARAMETER);
        return VUD_INVALID_PARAMETER;
    }
    uint32_t result = VUD_SUCCESS;
    for (VUD_LIST_NODE *node = VudListGetHead(DeviceList); node != nullptr; node = VudListGetNext(node)) {
        auto *device = static_cast<VUD_DEVICE *>(VudListGetItemData(node));
        if (device == nullptr) {
            return VUD_INVENTORY_ERROR;
        }
        uint32_t status = _VudInitializeDevice(device);
        if (status != VUD_SUCCESS) {
            VUD_DEVICE_LOG_ERROR("_VudInitializeDevice", status);
            result = status;
        }
    }
    return result;
}

uint32_t _VudInitializeDevice(VUD_DEVICE *Device)
{
    if (Device == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    uint32_t deviceStatus = VUD_SUCCESS;
    const BROX_ADAPTER_NODE *recoveryNode = nullptr;
    for (VUD_LIST_NODE *node = VudListGetHead(&Device->FunctionList); node != nullptr; node = VudListGetNext(node)) {
        auto *function = static_cast<VUD_FUNCTION *>(VudListGetItemData(node));
        if (function == nullptr) {
            VUD_DEVICE_LOG_RETURN("VudListGetItemData", VUD_INVENTORY_ERROR);
            deviceStatus = VUD_INVENTORY_ERROR;
            break;
        }
        Device->DefaultFunction = function;
        if (function->AdapterNode == nullptr) {
            deviceStatus = VUD_INVALID_PARAMETER;
            break;
        }
        auto *previous = static_cast<VUD_FUNCTION *>(VudListGetItemData(VudListGetPrevious(node)));
        if (!InitializeFunction(Device, function, previous, &recoveryNode, &deviceStatus)) {
            break;
        }
    }
    _VudPropagateDeviceState(Device);
    return VudStatusToErrorCode(deviceStatus, VUD_DEVICE_ERROR);
}

bool _VudIsVfDeviceId(uint16_t DeviceId)
{
    static const uint16_t kVfDeviceIds[] = {0x10CA, 0x10ED, 0x1515, 0x1520, 0x152D,
                                            0x152E, 0x152F, 0x1530, 0x154C, 0x1571};
    for (uint16_t id : kVfDeviceIds) {
        if (id == DeviceId) {
            return true;
        }
    }
    return false;
}

uint32_t _VudDetermineDeviceInterface(VUD_DEVICE *Device, uint32_t *Kind)
{
    const KEP_DEVICE_LOCATION *location = _VudGetDeviceLocation(Device);
    if (location == nullptr || Kind == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    const VUD_FAMILY_FILLER_ROW *family = _VudFindFamilyFillers(ModuleOf(location));
    return family != nullptr ? family->DetermineInterface(Device, Kind) : VUD_NO_OPERATION_TABLE;
}

uint32_t _VudInitializeDeviceWithInterface(VUD_DEVICE *Device)
{
    uint32_t kind = 0;
    uint32_t status = _VudDetermineDeviceInterface(Device, &kind);
    if (status != VUD_SUCCESS) {
        VUD_DEVICE_LOG_RETURN("_VudDetermineDeviceInterface", status);
        return status;
    }
    const KEP_DEVICE_LOCATION *location = _VudGetDeviceLocation(Device);
    char name[VUD_BRANDING_SIZE] = "";
    Branding(location, name);
    const char *outcome = nullptr;
    if (kind == VUD_INTERFACE_SDK) {
        VudDebugPrint("Mox SDK initialization: [" VUD_LOCATION_FORMAT "] %s\n", VUD_LOCATION_ARGS(location), name);
        status = _VudInitializeSdkDevice(Device);
        outcome = status == VUD_SUCCESS ? "successful" : "failed";
        VudDebugPrint("Mox SDK initialization %s: [" VUD_LOCATION_FORMAT "] %s\n", outcome,
                      VUD_LOCATION_ARGS(location), name);
    } else if (kind == VUD_INTERFACE_SYSTEM) {
        VudDebugPrint("Sys initialization: [" VUD_LOCATION_FORMAT "] %s\n", VUD_LOCATION_ARGS(location), name);
        status = _VudInitializeSysDevice(Device);
        outcome = status == VUD_SUCCESS ? "successful" : "failed";
        VudDebugPrint("Sys initialization %s: [" VUD_LOCATION_FORMAT "] %s\n", outcome, VUD_LOCATION_ARGS(location),
                      name);
    } else {
        return VUD_GENERIC_ERROR;
    }
    if (status == VUD_SUCCESS && Device->InterfaceKind == 0) {
        Device->InterfaceKind = kind;
    }
    return status;
}

uint32_t _VudInitializeSdkDevice(VUD_DEVICE *Device)
{
    if (Device == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    return VudIsFlagSet(VUD_RUN_OEM_FLOW1) ? _VudInitializeAdapterCustomer1(Device) : _VudInitializeAdapter(Device);
}

uint32_t _VudInitializeAdapter(VUD_DEVICE *Device)
{
    if (Device == nullptr || Device->DefaultFunction == nullptr || Device->DefaultFunction->AdapterNode == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    BROX_ADAPTER_NODE *node = Device->DefaultFunction->AdapterNode;
    const KEP_DEVICE_LOCATION *location = &node->DeviceLocation;
    const KEP_MODULE_ID module = ModuleOf(location);
    uint32_t flags = (_VudFamilyHasFacts(module, VUD_FAMILY_FACT_BASE_DRIVER_FIRST) && VudIsBaseDriverModeAllowed())
                         ? VUD_INIT_FLAGS_BASE_DRIVER
                         : VUD_INIT_FLAGS_DEFAULT;
    VudDebugPrint("First initialization attempt. InitFlags: 0x%X\n", flags);
    KEP_STATUS status = BroxInitializeAdapter(flags, node);
    if (status != KEP_SUCCESS) {
        if (status != KEP_STATUS_PCI_MEMORY_EXCLUSIVE) {
            VudDebugPrint("BroxInitializeAdapter error [0x%X]\n", status);
            return VUD_DEVICE_ERROR;
        }
        if (!VudIsBaseDriverModeAllowed()) {
            VudDebugPrint("Tool uses Mox driver. Forcing base driver mode is not available.\n");
            VudDebugPrint("BroxInitializeAdapter error [0x%X]\n", status);
            return VUD_IOMEM_STRICT_ERROR;
        }
        VudDebugPrint("Access to device memory is unavailable due to other process has exclusive access to this "
                      "device.\n");
        if (_VudFamilyHasFacts(module, VUD_FAMILY_FACT_BASE_DRIVER_ACCESS_CHECK)) {
            uint32_t access = VudCheckBaseDriverAccessToDevice(Device);
            if (access != VUD_SUCCESS) {
                VudDebugPrint("VudCheckBaseDriverAccessToDevice error [0x%X]\n", access);
                VudDebugPrint("Base driver doesnt't have access to device memory.\n");
                return VUD_IOMEM_STRICT_ERROR;
            }
            VudDebugPrint("Base driver has access to device memory.\n");
        }
        flags = VUD_INIT_FLAGS_BASE_DRIVER;
        VudDebugPrint("Second initialization attempt. InitFlags: 0x%X\n", flags);
        status = BroxInitializeAdapter(flags, node);
        if (status == KEP_STATUS_PCI_MEMORY_EXCLUSIVE) {
            return VUD_IOMEM_STRICT_ERROR;
        }
        if (status != KEP_SUCCESS) {
            VudDebugPrint("BroxInitializeAdapter error [0x%X]\n", status);
            return VUD_DEVICE_ERROR;
        }
        Device->BaseDriverModeUsed = 1;
    }
    VudDebugPrint("Initialization flow passed successfully. InitFlags: 0x%X\n", flags);
    return VUD_SUCCESS;
}

uint32_t _VudInitializeSysDevice(VUD_DEVICE *Device)
{
    if (Device == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    return _VudIsDevlinkDevice(Device) ? VUD_SUCCESS : VUD_GENERIC_ERROR;
}

uint32_t _VudCheckFirmwareMode(VUD_DEVICE *Device, uint32_t *InitFlags, uint32_t *FunctionFlags)
{
    if (Device == nullptr || FunctionFlags == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    if (_VudIsDevlinkDevice(Device)) {
        *FunctionFlags |= VUD_FLAG_NORMAL_MODE;
        return VUD_SUCCESS;
    }
    *FunctionFlags &= ~(VUD_FLAG_NORMAL_MODE | VUD_FLAG_RECOVERY_MODE | VUD_FLAG_ROLLBACK_MODE);
    KEP_ADAPTER_HANDLE handle = _VudGetDeviceAdapterHandle(Device);
    if (handle == nullptr) {
        VUD_DEVICE_LOG_ERROR("VudGetKepAdapterHandle", VUD_DEVICE_ERROR);
        return VUD_DEVICE_ERROR;
    }
    uint32_t mode = 0;
    KEP_STATUS status = KepGetFirmwareRecoveryMode(handle, &mode);
    if (status == KEP_STATUS_NOT_IMPLEMENTED) {
        *FunctionFlags |= VUD_FLAG_NORMAL_MODE;
        return VUD_SUCCESS;
    }
    if (status != KEP_SUCCESS) {
        return VUD_DEVICE_ERROR;
    }
    const KEP_DEVICE_LOCATION *location = _VudGetDeviceLocation(Device);
    if (mode == 1 || mode == 2 || mode == 4 || mode == 6) {
        VudDebugPrint("[" VUD_LOCATION_FORMAT "] is in recovery mode\n", VUD_LOCATION_ARGS(location));
        *FunctionFlags |= VUD_FLAG_RECOVERY_MODE;
        if (InitFlags != nullptr) {
            *InitFlags |= VUD_INIT_RECOVERY_MODE;
        }
    } else if (mode == 5) {
        VudDebugPrint("[" VUD_LOCATION_FORMAT "] is in rollback mode\n", VUD_LOCATION_ARGS(location));
        *FunctionFlags |= VUD_FLAG_NORMAL_MODE | VUD_FLAG_ROLLBACK_MODE;
    } else {
        *FunctionFlags |= VUD_FLAG_NORMAL_MODE;
    }
    return VUD_SUCCESS;
}

uint32_t _VudInitializeTdiFunctions(VUD_DEVICE *Device, uint32_t InitFlags)
{
    if (Device == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    uint32_t status = _VudGenInitializeTdiFunctions(Device);
    if (status != VUD_SUCCESS) {
        VUD_DEVICE_LOG_ERROR("_VudGenInitializeTdiFunctions", status);
        return status;
    }
    const KEP_DEVICE_LOCATION *location = _VudGetDeviceLocation(Device);
    const VUD_FAMILY_FILLER_ROW *family =
        _VudFindFamilyFillers(location == nullptr ? KEP_MODULE_ID_NONE : ModuleOf(location));
    return family != nullptr ? family->Fill(Device, InitFlags) : VUD_NO_OPERATION_TABLE;
}

uint32_t _VudForceAccessToFlashByRegisters(VUD_DEVICE *Device)
{
    if (Device == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    // Families that reach their flash through firmware need nothing forced.
    const KEP_DEVICE_LOCATION *location = _VudGetDeviceLocation(Device);
    const KEP_MODULE_ID module = location == nullptr ? KEP_MODULE_ID_NONE : ModuleOf(location);
    if (!_VudFamilyHasFacts(module, VUD_FAMILY_FACT_FLASH_BY_REGISTERS)) {
        return VUD_SUCCESS;
    }
    KEP_ADAPTER_HANDLE handle = _VudGetDeviceAdapterHandle(Device);
    if (handle == nullptr) {
        VUD_DEVICE_LOG_ERROR("VudGetKepAdapterHandle", VUD_DEVICE_ERROR);
        return VUD_DEVICE_ERROR;
    }
    uint32_t status = _VudUnloadDriver(Device);
    if (status != VUD_SUCCESS) {
        VUD_DEVICE_LOG_ERROR("_VudUnloadDriver", status);
    }
    // The node keeps no access word of its own: register access is asked for.
    const KEP_STATUS kep = _KepForceAccessToFlashByRegisters(handle, true);
    if (kep == KEP_STATUS_FLASH_DOES_NOT_EXIST) {
        return VUD_SUCCESS;
    }
    if (kep != KEP_SUCCESS) {
        VUD_DEVICE_LOG_ERROR("_KepForceAccessToFlashByRegisters", kep);
        return VUD_DEVICE_ERROR;
    }
    // The access layer replaced its flash operations; the device's table
    // is filled again on top of them.
    status = _VudInitializeTdiFunctions(Device, Device->InitFlags);
    if (status != VUD_SUCCESS) {
        VUD_DEVICE_LOG_ERROR("_VudInitializeTdiFunctions", status);
        return VUD_GENERIC_ERROR;
    }
    return VUD_SUCCESS;
}
