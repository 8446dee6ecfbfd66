// The inventory and update XML report of option -o: the document, the
// Instance start tag with its port numbering, and the Module element.
#include "vud_inventory_xml.h"

#include <cstring>

#include "kepdevicelocation.h"
#include "pci_i.h"
#include "vud_device_facts.h"
#include "vud_device_list.h"
#include "vud_log.h"
#include "vud_messages.h"
#include "vud_report_mode.h"
#include "vud_xml_report_file.h"
#include "vud_xml_text.h"

namespace {

// NIC partitioning mode that numbers the partitions of every PCI device.
constexpr uint8_t kNparPerDevice = 2;
// PCI function numbers run from 0 to 7, so each further PCI device starts its partitions 8 higher.
constexpr uint32_t kPartitionsPerDevice = 8;

// Both port queries read the mode through this helper, which logs a failure itself, so they pass
// the status on without logging it again. Mode is used only after VUD_SUCCESS.
uint32_t NicPartitioningMode(VUD_FUNCTION *Function, uint8_t *Mode)
{
    uint32_t status = _VudGetNParStatus(Function, Mode);
    if (status != VUD_SUCCESS) {
        VUD_LOG_CALL_ERROR("_VudGetNParStatus", status);
    }
    return status;
}

// The tag is left open because the caller adds the lang attribute and the closing bracket.
// RootName and RootEnd must get the same Update value, or the root tags do not match.
const char *RootName(bool Update) { return Update ? "<DeviceUpdate" : "<DeviceInventory"; }
const char *RootEnd(bool Update) { return Update ? "</DeviceUpdate>" : "</DeviceInventory>"; }

// The reported functions of one device, each with its layout. 101 for a
// function list that cannot be read, 4 for an Instance that failed.
uint32_t ReportDevice(FILE *File, VUD_DEVICE *Device, bool *Reboot, bool *PowerCycle)
{
    for (VUD_LIST_NODE *node = VudListGetHead(&Device->FunctionList); node != nullptr; node = VudListGetNext(node)) {
        VUD_FUNCTION *function = nullptr;
        if (VudGetFunctionStruct(node, VUD_XML_REPORTED_FLAGS, &function) != VUD_SUCCESS) {
            VUD_LOG_CALL_ERROR("VudGetFunctionStruct", VUD_INVALID_PARAMETER);
            return VUD_INVALID_PARAMETER;
        }
        // A successful call can still leave the pointer null. Such an entry is passed over and is
        // not an error.
        if (function == nullptr) {
            continue;
        }
        // The layout is chosen per function, not per device, and both layouts add to the same two
        // reset indications.
        uint32_t status = (function->Flags & VUD_FLAG_RECOVERY_MODE) != 0
                              ? _VudLogInventoryXmlForRecoveryDevice(File, function, Reboot, PowerCycle)
                              : _VudLogInventoryXmlForDevice(File, function, Reboot, PowerCycle);
        if (status != VUD_SUCCESS) {
            VUD_LOG_CALL_ERROR("_VudLogInventoryXmlForDevice", status);
            // The caller sees this one code whichever layout failed and why; the layout's own
            // status goes only to the log. The device's remaining functions are not written.
            return VUD_RESULTANT_FILE_ERROR;
        }
    }
    return VUD_SUCCESS;
}

// The body after the root start tag; a failure leaves the document open.
uint32_t WriteBody(FILE *File, VUD_LIST *DeviceList, bool Update)
{
    uint32_t count = 0;
    // The count uses the same flags as the walk below, so an empty selection is settled before the
    // first device is visited.
    uint32_t status = VudCountDeviceNumberByState(DeviceList, VUD_XML_REPORTED_FLAGS, &count);
    if (status != VUD_SUCCESS) {
        VUD_LOG_CALL_ERROR("VudCountDeviceNumberByState", status);
        return status;
    }
    // An empty selection still gives a complete document: the Status element, the root end tag and
    // a success return. The update indications at the end are left out.
    if (count == 0) {
        std::fprintf(File, "\t<Status result=\"Fail\" id=\"8\">No devices on the list.</Status>\n");
        std::fprintf(File, "%s\n", RootEnd(Update));
        return VUD_SUCCESS;
    }
    // These two are shared by all devices and are only ever set, so one device that needs a reset
    // is enough for the whole report.
    bool reboot = false;
    bool powerCycle = false;
    uint32_t remembered = VUD_SUCCESS;
    for (VUD_LIST_NODE *node = VudListGetHead(DeviceList); node != nullptr; node = VudListGetNext(node)) {
        VUD_DEVICE *device = nullptr;
        if (VudGetDeviceStruct(node, VUD_XML_REPORTED_FLAGS, &device) != VUD_SUCCESS) {
            VUD_LOG_CALL_ERROR("VudGetDeviceStruct", VUD_INVENTORY_ERROR);
            // An unreadable entry of the device list stops the report at once, unlike a failure
            // inside one device.
            return VUD_INVENTORY_ERROR;
        }
        if (device != nullptr) {
            // A failed device does not stop the walk, and the last failure wins: results of 4, 101
            // and success for three devices leave 101.
            uint32_t result = ReportDevice(File, device, &reboot, &powerCycle);
            remembered = result != VUD_SUCCESS ? result : remembered;
        }
    }
    if (remembered != VUD_SUCCESS) {
        return remembered;
    }
    bool next = false;
    // The query runs in both modes although only the update report prints its answer, so its
    // failure also ends an inventory report before the root end tag.
    status = VudIsNextUpdateAvailable(DeviceList, &next);
    if (status != VUD_SUCCESS) {
        VUD_LOG_CALL_ERROR("VudIsNextUpdateAvailable", status);
        return status;
    }
    if (Update) {
        std::fprintf(File, "\t<NextUpdateAvailable> %u </NextUpdateAvailable>\n", next ? 1u : 0u);
        // A power cycle takes precedence over a reboot: with both indications set this element
        // says 0 and the next one 1. With only the reboot set they say 1 and 0.
        std::fprintf(File, "\t<RebootRequired> %d </RebootRequired>\n", powerCycle ? 0 : (reboot ? 1 : 0));
        std::fprintf(File, "\t<PowerCycleRequired> %u </PowerCycleRequired>\n", powerCycle ? 1u : 0u);
    }
    std::fprintf(File, "%s\n", RootEnd(Update));
    return VUD_SUCCESS;
}

}  // namespace

uint32_t _VudLogInventoryXml(VUD_LIST *DeviceList, const char *Path)
{
    if (DeviceList == nullptr) {
        return VUD_INVENTORY_ERROR;
    }
    VUD_XML_REPORT_FILE report = {};
    if (_VudOpenXmlReport(Path, "Can't open result file '%s'.\n", &report) != VUD_SUCCESS) {
        return VUD_RESULTANT_FILE_ERROR;
    }
    // The mode is read once and passed on, so that the start tag, the body and the end tag agree.
    bool update = _VudGetReportMode() == VUD_REPORT_MODE_UPDATE;
    std::fprintf(report.File, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    std::fprintf(report.File, "%s lang=\"en\">\n", RootName(update));
    // There is no early return on a failed body: the status goes through the close call, so the
    // report is closed on this path too.
    uint32_t status = WriteBody(report.File, DeviceList, update);
    return _VudCloseXmlReport(&report, "Can't close result file.\n", status);
}

// The number is zero-based. In mode 2, function 3 of PCI device 1 becomes 3 + 8 * 1 = 11; in the
// other modes it stays 3. The output is written only on success.
uint32_t _VudGetPciFunction(VUD_FUNCTION *Function, uint32_t *PciFunction)
{
    if (Function == nullptr || Function->AdapterNode == nullptr || PciFunction == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    uint8_t mode = 0;
    uint32_t status = NicPartitioningMode(Function, &mode);
    if (status != VUD_SUCCESS) {
        return status;
    }
    const KEP_DEVICE_LOCATION *location = &Function->AdapterNode->DeviceLocation;
    *PciFunction = KepLocationFunction(location);
    if (mode == kNparPerDevice) {
        *PciFunction += kPartitionsPerDevice * KepLocationDevice(location);
    }
    return VUD_SUCCESS;
}

// Gives the zero-based highest port to set against _VudGetPciFunction. In mode 2 a highest
// function of 7 becomes 2 * 7 + 1 = 15, the number that function 7 of PCI device 1 gets there. The
// output is written only on success.
uint32_t _VudGetMaxPciFunction(VUD_FUNCTION *Function, uint32_t *MaxFunction)
{
    if (Function == nullptr || Function->AdapterNode == nullptr || MaxFunction == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    uint32_t highest = 0;
    KEP_STATUS read = KepGetPciMaxFunction(Function->AdapterNode->DeviceLocation, &highest);
    if (read != KEP_SUCCESS) {
        VUD_LOG_CALL_ERROR("KepGetPciMaxFunction", read);
        // The access layer's own status is only logged; callers get this library's code.
        return VUD_DEVICE_ERROR;
    }
    uint8_t mode = 0;
    uint32_t status = NicPartitioningMode(Function, &mode);
    if (status != VUD_SUCCESS) {
        return status;
    }
    *MaxFunction = mode == kNparPerDevice ? 2 * highest + 1 : highest;
    return VUD_SUCCESS;
}

// The checks and the port query come before the first write, so a failure leaves nothing of the
// element in the file. On success the element is open, and the caller must write its content and
// end tag.
uint32_t _VudLogInventoryXmlInstance(FILE *File, VUD_FUNCTION *Function)
{
    if (File == nullptr || Function == nullptr || Function->AdapterNode == nullptr || Function->Device == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    uint32_t port = 0;
    uint32_t status = _VudGetPciFunction(Function, &port);
    if (status != VUD_SUCCESS) {
        return status;
    }
    uint32_t highest = 0;
    // Unlike the port query, this one may fail without ending the Instance; the text then ends in
    // "of 1".
    if (_VudGetMaxPciFunction(Function, &highest) != VUD_SUCCESS) {
        highest = 0;  // logged by the query; the port count only is wrong
    }
    VUD_DEVICE *device = Function->Device;
    char name[1024];
    (void)_VudDeviceBrandingName(device, Function, name, sizeof(name));
    // An empty PBA is shown as "N/A", so the attribute always has a value.
    const char *pba = device->Pba[0] != '\0' ? device->Pba : "N/A";
    const BROX_ADAPTER_NODE *node = Function->AdapterNode;
    const KEP_DEVICE &pci = node->KepDevice;
    std::fprintf(File, "\t<Instance vendor=\"%04X\" ", pci.VendorId);
    std::fprintf(File, "device=\"%04X\" ", pci.DeviceId);
    std::fprintf(File, "subdevice=\"%04X\" ", pci.SubsystemId);
    std::fprintf(File, "subvendor=\"%04X\" ", pci.SubsystemVendorId);
    std::fprintf(File, "bus=\"%u\" ", static_cast<unsigned>(node->DeviceLocation.Bus));
    std::fprintf(File, "dev=\"%u\" ", KepLocationDevice(&node->DeviceLocation));
    // This is the computed port, not the plain PCI function: in mode 2, function 3 of device 1
    // appears as dev="1" func="11".
    std::fprintf(File, "func=\"%u\" ", port);
    std::fprintf(File, "PBA=\"%s\" ", _VudXmlEscape(pba).c_str());
    // Both numbers are zero-based and shown from 1, so port 1 with highest 3 reads "Port 2 of 4".
    std::fprintf(File, "port_id=\"Port %u of %u\" ", port + 1, highest + 1);
    std::fprintf(File, "display=\"%s\">\n", _VudXmlEscape(name).c_str());
    return VUD_SUCCESS;
}

// Only the message is escaped; Indent and Result go out as given, and the callers here pass
// literals. The period after the message is added here.
void _VudLogInventoryXmlStatus(FILE *File, const char *Indent, const char *Result, uint32_t Id)
{
    std::fprintf(File, "%s<Status result=\"%s\" id=\"%u\">%s.</Status>\n", Indent, Result, Id,
                 _VudXmlEscape(VudGetMessage(VUD_MESSAGE_KIND_ERROR, Id)).c_str());
}

void _VudLogInventoryXmlModule(FILE *File, bool Update, const char *Type, const char *Version,
                               const char *PreviousVersion, uint32_t Action, uint32_t StatusId, bool Recovery)
{
    if (File == nullptr || Type == nullptr) {
        return;
    }
    std::fprintf(File, "\t\t<Module type=\"%s\"", _VudXmlEscape(Type).c_str());
    if (Recovery) {
        std::fprintf(File, " recovery=\"1\"");
    }
    if (Version != nullptr && Version[0] != '\0') {
        std::fprintf(File, " version=\"%s\"", _VudXmlEscape(Version).c_str());
    }
    // The two attributes exclude each other. A non-empty previous version wins; otherwise update
    // appears, but only in inventory mode and outside recovery. Callers choose by passing an empty
    // text.
    if (PreviousVersion != nullptr && PreviousVersion[0] != '\0') {
        std::fprintf(File, " previous_version=\"%s\"", _VudXmlEscape(PreviousVersion).c_str());
    } else if (_VudGetReportMode() == VUD_REPORT_MODE_INVENTORY && !Recovery) {
        std::fprintf(File, " update=\"%d\"", Update ? 1 : 0);
    }
    std::fprintf(File, ">\n");
    // Id 0 reads "Success" and every other id "Fail".
    if (Action == VUD_ACTION_DONE) {
        _VudLogInventoryXmlStatus(File, "\t\t\t", StatusId != 0 ? "Fail" : "Success", StatusId);
    }
    std::fprintf(File, "\t\t</Module>\n");
}
