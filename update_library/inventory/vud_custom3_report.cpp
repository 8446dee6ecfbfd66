// OEM flow 3's XML report: an SVMExecution document when some module was
// written or reported skipped, else an SVMInventory document; one Device
// element per selected PCI function.
#include <cstring>
#include <initializer_list>

#include "kepdevicelocation.h"
#include "vud_device_facts.h"
#include "vud_device_list.h"
#include "vud_inventory_xml.h"
#include "vud_log.h"
#include "vud_messages.h"
#include "vud_reset_flags.h"
#include "vud_xml_report_file.h"
#include "vud_xml_text.h"

namespace {

// Security module indexes whose minimum revision the inventory shows.
constexpr uint32_t kNvmSecurityModules[] = {14, 21};

// The default function's PHY NVM record of the device.
const VUD_MODULE_ACTION &DefaultPhyAction(VUD_DEVICE *Device)
{
    VUD_FUNCTION *function = Device->DefaultFunction;
    return function != nullptr && function->Phy != nullptr ? function->Phy->Action : Device->PhyNvm.Action;
}

bool AnyAction(VUD_DEVICE *Device, uint32_t Action)
{
    for (const VUD_MODULE_ACTION *a : {&Device->Eeprom.Action, &Device->Nvm.Action, &Device->Orom.Action,
                                       &Device->Netlist.Action, &Device->PhyNvm.Action}) {
        if (a->Action == Action) {
            return true;
        }
    }
    return false;
}

bool SkippedWith(const VUD_MODULE_ACTION &Action, uint32_t Comment)
{
    return Action.Action == VUD_ACTION_SKIP_REPORTED && Action.ActionComment == Comment;
}

// The message id of the device's functions in an execution document.
uint32_t ExecutionStatusId(VUD_DEVICE *Device)
{
    const VUD_MODULE_ACTION *modules[] = {&Device->Eeprom.Action, &Device->Nvm.Action, &Device->Orom.Action,
                                          &Device->Netlist.Action, &DefaultPhyAction(Device)};
    const VUD_SECURITY_INFO &security = Device->Security;
    bool done = security.OptInAction == VUD_ACTION_DONE;
    for (const VUD_MODULE_ACTION *a : modules) {
        done = done || a->Action == VUD_ACTION_DONE;
    }
    uint32_t id = 0;
    if (done) {
        bool allZero = security.OptInResult == 0;
        auto any = [&](uint32_t Result) {
            for (const VUD_MODULE_ACTION *a : modules) {
                if (a->Result == Result) {
                    return true;
                }
            }
            return false;
        };
        for (const VUD_MODULE_ACTION *a : modules) {
            allZero = allZero && a->Result == 0;
        }
        if (allZero) {
            id = 0;
        } else if (any(VUD_FLASH_BAD_IMAGE)) {
            id = VUD_FLASH_BAD_IMAGE;
        } else if (any(VUD_BASE_DRIVER_ERROR)) {
            id = VUD_BASE_DRIVER_ERROR;
        } else if (any(VUD_DEVICE_ERROR)) {
            id = VUD_DEVICE_ERROR;
        } else if (security.OptInResult == VUD_NVM_OPTIN_ERROR) {
            id = VUD_NVM_OPTIN_ERROR;
        } else if (Device->Nvm.Action.Result == VUD_RECOVERY_ERROR) {
            id = VUD_RECOVERY_ERROR;
        } else {
            id = VUD_UPDATE_ERROR;
        }
    } else if (SkippedWith(Device->Nvm.Action, VUD_COMMENT_ROLLBACK_BLOCKED)) {
        id = VUD_LOWER_SECURITY_REVISION;
    } else if (SkippedWith(Device->Nvm.Action, VUD_COMMENT_LOCKDOWN)) {
        id = VUD_LOCKDOWN;
    }
    if (id == 0) {
        for (const VUD_MODULE_ACTION *a : modules) {
            if (SkippedWith(*a, VUD_COMMENT_OLDER_IMAGE)) {
                id = VUD_DOWNGRADE_SKIPPED_ERROR;
            }
        }
    }
    return id;
}

uint32_t MinimumRevision(VUD_DEVICE *Device)
{
    for (uint32_t i : kNvmSecurityModules) {
        uint64_t mask = 0;
        if (_VudGetMaskForExtendedSecurityModule(Device, i, &mask) == VUD_SUCCESS && mask != 0) {
            return Device->Security.MinSrev[i];
        }
    }
    return 0;
}

struct ListFacts {
    bool Execution = false;
    bool Selected = false;
    uint32_t InventoryError = 0;
    uint32_t FunctionError = 0;
};

uint32_t GatherFacts(VUD_LIST *DeviceList, ListFacts *Facts)
{
    bool done = false;
    bool skipped = false;
    for (VUD_LIST_NODE *node = VudListGetHead(DeviceList); node != nullptr; node = VudListGetNext(node)) {
        VUD_DEVICE *device = static_cast<VUD_DEVICE *>(VudListGetItemData(node));
        if (device == nullptr) {
            VudDebugPrint("Device record missing from the list.\n");
            return VUD_RESULTANT_FILE_ERROR;
        }
        done = done || AnyAction(device, VUD_ACTION_DONE);
        skipped = skipped || AnyAction(device, VUD_ACTION_SKIP_REPORTED);
        Facts->Selected = Facts->Selected || (device->Flags & VUD_FLAG_SELECTED) != 0;
        if (device->InventoryResult != 0) {
            Facts->InventoryError = device->InventoryResult;
        }
        for (VUD_LIST_NODE *f = VudListGetHead(&device->FunctionList); f != nullptr; f = VudListGetNext(f)) {
            const auto *function = static_cast<const VUD_FUNCTION *>(VudListGetItemData(f));
            if (function != nullptr && function->Status != 0) {
                device->DefaultFunctionStatus = function->Status;
                Facts->FunctionError = function->Status;
                break;
            }
        }
    }
    Facts->Execution = done || skipped;
    return VUD_SUCCESS;
}

void WriteDevice(FILE *File, VUD_DEVICE *Device, VUD_FUNCTION *Function, bool Execution)
{
    const BROX_ADAPTER_NODE *node = Function->AdapterNode;
    const KEP_DEVICE &pci = node->KepDevice;
    char name[1024];
    (void)_VudDeviceBrandingName(Device, Function, name, sizeof(name));
    std::string display = _VudXmlEscape(name);
    std::fprintf(File, "\t<Device ");
    std::fprintf(File, "vendorID=\"%04X\" ", pci.VendorId);
    std::fprintf(File, "deviceID=\"%04X\" ", pci.DeviceId);
    std::fprintf(File, "subVendorID=\"%04X\" ", pci.SubsystemVendorId);
    std::fprintf(File, "subDeviceID=\"%04X\" ", pci.SubsystemId);
    std::fprintf(File, "bus=\"%u\" ", static_cast<unsigned>(node->DeviceLocation.Bus));
    std::fprintf(File, "device=\"%u\" ", KepLocationDevice(&node->DeviceLocation));
    std::fprintf(File, "function=\"%u\" ", KepLocationFunction(&node->DeviceLocation));
    std::fprintf(File, "display=\"%s\"", display.c_str());
    std::fprintf(File, ">\n");
    uint8_t *version = Device->Eeprom.FamilyVersion;
    if (Execution && version[0] == 0 && version[1] == 0 && version[2] == 0) {
        version[0] = static_cast<uint8_t>(Device->Eeprom.CurrentFamily);
        version[1] = static_cast<uint8_t>(Device->Eeprom.CurrentFamily >> 8);
        version[2] = static_cast<uint8_t>(Device->Eeprom.CurrentFamily >> 16);
    }
    std::fprintf(File, "\t\t<Application ");
    std::fprintf(File, "componentType=\"FRMW\" ");
    std::fprintf(File, "version=\"%u.%u.%u\" ", version[0], version[1], version[2]);
    if (Execution) {
        uint32_t id = ExecutionStatusId(Device);
        std::fprintf(File, "display=\"%s\"", display.c_str());
        std::fprintf(File, ">\n");
        std::fprintf(File, "\t\t\t<Package version=\"%u.%u.%u\"/>\n", version[0], version[1], version[2]);
        std::fprintf(File, "\t\t\t<SPStatus result=\"%s\">\n", id != 0 ? "false" : "true");
        std::fprintf(File, "\t\t\t\t<Message id=\"%u\">%s</Message>\n", id,
                     _VudXmlEscape(VudGetMessage(VUD_MESSAGE_KIND_ERROR, id)).c_str());
        std::fprintf(File, "\t\t\t</SPStatus>\n");
        std::fprintf(File, "\t\t</Application>\n");
    } else {
        std::fprintf(File, "minsrev=\"%X\" ", MinimumRevision(Device));
        std::fprintf(File, "display=\"%s\"", display.c_str());
        std::fprintf(File, "/>\n");
    }
    std::fprintf(File, "\t</Device>\n");
}

// The Device elements; 4 when a device or function cannot be read.
uint32_t WriteDevices(FILE *File, VUD_LIST *DeviceList, bool Execution, bool *Reboot)
{
    for (VUD_LIST_NODE *node = VudListGetHead(DeviceList); node != nullptr; node = VudListGetNext(node)) {
        VUD_DEVICE *device = nullptr;
        if (VudGetDeviceStruct(node, VUD_FLAG_SELECTED, &device) != VUD_SUCCESS) {
            VudDebugPrint("Device record cannot be read.\n");
            return VUD_RESULTANT_FILE_ERROR;
        }
        if (device == nullptr) {
            continue;
        }
        bool written = _VudIsModuleUpdated(device, VUD_MODULE_NVM) || _VudIsModuleUpdated(device, VUD_MODULE_EEPROM);
        if (written && (device->ResetType & (VUD_RESET_FLAG_REBOOT | VUD_RESET_FLAG_POWER)) != 0) {
            *Reboot = true;
        }
        for (VUD_LIST_NODE *f = VudListGetHead(&device->FunctionList); f != nullptr; f = VudListGetNext(f)) {
            VUD_FUNCTION *function = nullptr;
            if (VudGetFunctionStruct(f, VUD_FLAG_SELECTED, &function) != VUD_SUCCESS ||
                (function != nullptr && function->AdapterNode == nullptr)) {
                VudDebugPrint("Function record cannot be read.\n");
                return VUD_RESULTANT_FILE_ERROR;
            }
            if (function != nullptr) {
                WriteDevice(File, device, function, Execution);
            }
        }
    }
    return VUD_SUCCESS;
}

}  // namespace

uint32_t _VudLogInventoryXmlCustom3(VUD_LIST *DeviceList, const char *Path)
{
    if (DeviceList == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    VUD_XML_REPORT_FILE report = {};
    if (_VudOpenXmlReport(Path, "Can't open result file '%s'.\n", &report) != VUD_SUCCESS) {
        return VUD_RESULTANT_FILE_ERROR;
    }
    FILE *file = report.File;
    ListFacts facts;
    uint32_t status = GatherFacts(DeviceList, &facts);
    const char *root = facts.Execution ? "<SVMExecution" : "<SVMInventory";
    const char *end = facts.Execution ? "</SVMExecution>" : "</SVMInventory>";
    uint32_t error = facts.InventoryError != 0 ? facts.InventoryError : facts.FunctionError;
    if (status == VUD_SUCCESS) {
        std::fprintf(file, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
        if (!facts.Execution && error != 0) {
            std::fprintf(file, "%s lang=\"en\">\n", root);
            std::fprintf(file, "\t<SPStatus result=\"false\">\n");
            std::fprintf(file, "\t\t<Message id=\"%u\">%s</Message>\n", error,
                         _VudXmlEscape(VudGetMessage(VUD_MESSAGE_KIND_ERROR, error)).c_str());
            std::fprintf(file, "\t</SPStatus>\n");
            std::fprintf(file, "%s\n", end);
        } else if (!facts.Selected) {
            std::fprintf(file, "%s lang=\"en\"/>\n", root);
        } else {
            std::fprintf(file, "%s lang=\"en\">\n", root);
            bool reboot = false;
            status = WriteDevices(file, DeviceList, facts.Execution, &reboot);
            if (status == VUD_SUCCESS) {
                if (facts.Execution) {
                    std::fprintf(file, "\t<RebootRequired>%u</RebootRequired>\n", reboot ? 1u : 0u);
                }
                std::fprintf(file, "%s\n", end);
            }
        }
    }
    return _VudCloseXmlReport(&report, "Can't close result file.\n", status);
}
