// OEM flow 1's discovery report: one <device> element per adapter with its
// identification and one <fw_item> per firmware module (EEPROM, NVM, option
// ROM, PHY NVM) with the image and device versions and the proposed action.
#include <cstdarg>
#include <cstring>
#include <string>

#include "kepdevicelocation.h"
#include "kepbranding.h"
#include "kepdrivers.h"
#include "kepmodule.h"
#include "vud_os_name.h"
#include "vud_device_facts.h"
#include "vud_device_image.h"
#include "vud_device_list.h"
#include "vud_family_device_rules.h"
#include "vud_file.h"
#include "vud_inventory_xml.h"
#include "vud_log.h"
#include "vud_path.h"
#include "vud_xml_report_file.h"
#include "vud_xml_text.h"

namespace {

constexpr uint32_t kComponentVersionSize = 1024;
constexpr const char *kComponentFilePattern = "CP??????.xml";
// Written as the slot number of every device, where it appears as FFFFFFFF.
constexpr uint32_t kNoSlot = 0xFFFFFFFFu;

// Goes into the message element of items written without an action type.
const char *const kFailedNvmMessage =
    "Adapter initialization failed. Attempt to update the firmware will fail, so update operation will be skipped.";

// Only Value is escaped. Indent and Name go out as they are, so callers must pass a name that is
// valid in XML.
void Element(FILE *File, const char *Indent, const char *Name, const std::string &Value)
{
    std::fprintf(File, "%s<%s value=\"%s\"/>\n", Indent, Name, _VudXmlEscape(Value.c_str()).c_str());
}

std::string Format(const char *Format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char *Format, ...)
{
    // Text beyond 255 characters is cut, which leaves ample room for the short identifiers and
    // versions built here.
    char text[256];
    va_list arguments;
    va_start(arguments, Format);
    std::vsnprintf(text, sizeof(text), Format, arguments);
    va_end(arguments);
    return text;
}

// Splits the number into 8, 16 and 8 bits and prints each part in decimal: 0x01234567 gives 1,
// 0x2345 and 0x67, written as "1.9029.103".
std::string CivdText(uint32_t Civd) { return Format("%u.%u.%u", Civd >> 24, (Civd >> 8) & 0xFFFFu, Civd & 0xFFu); }

// Version must hold five numbers. The last four are padded to two digits and joined in pairs, so
// 1, 2, 3, 4, 5 becomes "1.0203.0405".
std::string PhyText(const uint32_t *Version)
{
    return Format("%u.%02u%02u.%02u%02u", Version[0], Version[1], Version[2], Version[3], Version[4]);
}

// The opening and the end of one firmware item around its type, files and
// versions.
void Item(VUD_DEVICE *Device, FILE *File, const char *Type, const char *ActionType, const char *Path,
          const std::string &Version, const std::string &ActiveVersion, const char *Duration)
{
    // A null ActionType marks the item of an adapter that failed to initialize: no action is
    // worked out, "skip" stays, and the failure message is filled in. All other items get an empty
    // message.
    const char *indent = "\t\t\t\t";
    std::fprintf(File, "\t\t\t<fw_item>\n");
    Element(File, indent, "type", Type);
    Element(File, indent, "firmware_id", Path);
    Element(File, indent, "firmware_file", _VudGetFileName(Path));
    Element(File, indent, "version", Version);
    Element(File, indent, "active_version", ActiveVersion);
    // The preset also covers a failed lookup, because _VudGetFwItemActionText returns its errors
    // before it writes to the buffer.
    char action[32] = "skip";
    if (ActionType != nullptr && _VudGetFwItemActionText(Device, ActionType, action, sizeof(action), nullptr, 0) != 0) {
        VUD_LOG_CALL_ERROR("_VudGetFwItemActionText", VUD_RESULTANT_FILE_ERROR);
    }
    Element(File, indent, "action", action);
    Element(File, indent, "duration", Duration);
    Element(File, indent, "message", ActionType != nullptr ? "" : kFailedNvmMessage);
    Element(File, indent, "shared", "no");
    std::fprintf(File, "\t\t\t</fw_item>\n");
}

// Positive means the image is newer than the device. Comparing rather than subtracting keeps the
// order right for unsigned numbers, where 1 - 2 would wrap to a huge value.
int Compare(uint32_t Image, uint32_t Device) { return Image > Device ? 1 : (Image < Device ? -1 : 0); }

// Null when the device has no default function or that function has no PHY, so callers must test
// the result.
VUD_PHY *DefaultPhy(VUD_DEVICE *Device)
{
    return Device->DefaultFunction != nullptr ? Device->DefaultFunction->Phy : nullptr;
}

// True says that the lookup worked, not that the flag is set. WriteDevices takes success with a
// null *Device as a device to pass over.
bool HasDeviceFlag(VUD_LIST_NODE *Node, uint32_t Flag, VUD_DEVICE **Device)
{
    *Device = nullptr;
    return VudGetDeviceStruct(Node, Flag, Device) == VUD_SUCCESS;
}

// The first function of the device whose initialization failed and that
// matched an entry.
VUD_FUNCTION *FirstFailedFunction(VUD_DEVICE *Device)
{
    for (VUD_LIST_NODE *node = VudListGetHead(&Device->FunctionList); node != nullptr; node = VudListGetNext(node)) {
        auto *function = static_cast<VUD_FUNCTION *>(VudListGetItemData(node));
        if (function != nullptr && (function->Flags & VUD_FLAG_INIT_FAILED) != 0 &&
            (function->Flags & VUD_FLAG_MATCHED) != 0) {
            return function;
        }
    }
    return nullptr;
}

// Selected devices are written first, then those that failed to initialize, in two walks over the
// same list. A node that yields no device ends the report with an error before its <device> tag is
// written, so no element is left open.
uint32_t WriteDevices(VUD_LIST *DeviceList, FILE *File)
{
    for (VUD_LIST_NODE *node = VudListGetHead(DeviceList); node != nullptr; node = VudListGetNext(node)) {
        VUD_DEVICE *device = nullptr;
        if (!HasDeviceFlag(node, VUD_FLAG_SELECTED, &device)) {
            VUD_LOG_CALL_ERROR("VudGetDeviceStruct", VUD_INVENTORY_ERROR);
            return VUD_INVENTORY_ERROR;
        }
        if (device == nullptr) {
            continue;
        }
        std::fprintf(File, "\t\t%s\n", "<device>");
        uint32_t status = _VudLogInventoryXmlDeviceCustom1(device, File, true);
        // A failure here is only logged. The firmware items and the closing tag still follow,
        // which keeps the XML well formed.
        if (status != VUD_SUCCESS) {
            VUD_LOG_CALL_ERROR("_VudLogInventoryXmlDeviceCustom1", status);
        }
        // Each of these four writers checks for its own image and adds nothing when there is none.
        _VudLogInventoryXmlEepromCustom1(device, File);
        _VudLogInventoryXmlNvmCustom1(device, File);
        _VudLogInventoryXmlOromCustom1(device, File);
        _VudLogInventoryXmlPhyCustom1(device, File);
        std::fprintf(File, "\t\t%s\n", "</device>");
    }
    for (VUD_LIST_NODE *node = VudListGetHead(DeviceList); node != nullptr; node = VudListGetNext(node)) {
        VUD_DEVICE *device = static_cast<VUD_DEVICE *>(VudListGetItemData(node));
        if (device == nullptr) {
            VUD_LOG_CALL_ERROR("VudGetDeviceStruct", VUD_INVENTORY_ERROR);
            return VUD_INVENTORY_ERROR;
        }
        // Selected devices were written by the first walk, so leaving them out prevents a second
        // element. The device must also have a function that both failed and matched an entry.
        if ((device->Flags & VUD_FLAG_INIT_FAILED) == 0 || (device->Flags & VUD_FLAG_SELECTED) != 0 ||
            FirstFailedFunction(device) == nullptr) {
            continue;
        }
        std::fprintf(File, "\t\t%s\n", "<device>");
        // The short form leaves the connection name and the MAC address empty for a device that
        // did not initialize.
        uint32_t status = _VudLogInventoryXmlDeviceCustom1(device, File, false);
        if (status != VUD_SUCCESS) {
            VUD_LOG_CALL_ERROR("_VudLogInventoryXmlDeviceCustom1", status);
        }
        _VudLogInventoryXmlFailedNvmCustom1(device, File);
        std::fprintf(File, "\t\t%s\n", "</device>");
    }
    return VUD_SUCCESS;
}

// Decides whether the report gets a body. One matched device is enough, and an empty list gives
// false.
bool AnyDeviceMatched(VUD_LIST *DeviceList)
{
    for (VUD_LIST_NODE *node = VudListGetHead(DeviceList); node != nullptr; node = VudListGetNext(node)) {
        const auto *device = static_cast<const VUD_DEVICE *>(VudListGetItemData(node));
        if (device != nullptr && (device->Flags & VUD_FLAG_MATCHED) != 0) {
            return true;
        }
    }
    return false;
}

}  // namespace

// *Size is the capacity on entry, from 1 to 1024, and the length of the full name on return. That
// length leaves out the terminating zero and is not reduced when the text had to be cut.
uint32_t _VudGetNicType(VUD_DEVICE *Device, char *Text, uint32_t *Size)
{
    if (Device == nullptr || Text == nullptr || Size == nullptr || *Size == 0 || *Size > 1024) {
        return VUD_INVALID_PARAMETER;
    }
    KEP_DEVICE_LOCATION *location = _VudGetDeviceLocation(Device);
    KEP_MODULE_ID module = KEP_MODULE_ID_NONE;
    // "##" stands for a device whose module was not found, and "#" for a known module without a
    // speed text. An unknown module is logged but still returns success, with "TARVO_##_NIC" and
    // length 12.
    const char *speed = "##";
    if (location == nullptr || !KepFindModuleForDevice(location, &module)) {
        KEP_VENDOR_INFORMATION ids = {};
        _VudGetPciVendorInformation(Device, &ids);
        VudLogMessage(VUD_LOG_ERROR, "Error getting AdapterModule value for %04X.%04X.%04X.%04X.\n", ids.VendorId,
                      ids.DeviceId, ids.SubsystemVendorId, ids.SubsystemId);
    } else {
        const VUD_FAMILY_DEVICE_RULES *rules = _VudFindDeviceRulesOfModule(module);
        speed = rules != nullptr && rules->ReportSpeed != nullptr ? rules->ReportSpeed : "#";
    }
    int length = std::snprintf(Text, *Size, "TARVO_%s_NIC", speed);
    *Size = length > 0 ? static_cast<uint32_t>(length) : 0;
    return VUD_SUCCESS;
}

// The identification elements of one device. Without a location the function returns before
// writing anything, so the enclosing element then has no identification in it.
uint32_t _VudLogInventoryXmlDeviceCustom1(VUD_DEVICE *Device, FILE *File, bool FullForm)
{
    if (Device == nullptr || File == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    KEP_VENDOR_INFORMATION ids = {};
    _VudGetPciVendorInformation(Device, &ids);
    KEP_DEVICE_LOCATION *location = _VudGetDeviceLocation(Device);
    if (location == nullptr) {
        VudLogMessage(VUD_LOG_ERROR, "DeviceLocation structure is NULL for %04X.%04X.%04X.%04X.\n", ids.VendorId,
                      ids.DeviceId, ids.SubsystemVendorId, ids.SubsystemId);
        return VUD_DEVICE_ERROR;
    }
    const char *indent = "\t\t\t";
    char name[1024] = "";
    // One byte is held back from the call so that the terminator set after it always has a place.
    uint32_t length = sizeof(name) - 1;
    KEP_STATUS branding = KepGetDeviceBrandingString(location, name, &length);
    // A missing branding string is not fatal: the product_id element is written with an empty
    // value.
    if (branding != KEP_SUCCESS) {
        VudLogMessage(VUD_LOG_ERROR, "Error getting branding string for S%02X:B%02X:D%02X:F%02X - error 0x%08X.\n",
                      location->Segment, location->Bus, KepLocationDevice(location), KepLocationFunction(location),
                      branding);
        name[0] = '\0';
    }
    name[sizeof(name) - 1] = '\0';
    Element(File, indent, "product_id", name);
    Element(File, indent, "venid", Format("%04X", ids.VendorId));
    Element(File, indent, "devid", Format("%04X", ids.DeviceId));
    Element(File, indent, "subvenid", Format("%04X", ids.SubsystemVendorId));
    Element(File, indent, "subdevid", Format("%04X", ids.SubsystemId));
    Element(File, indent, "segment", Format("%04X", location->Segment));
    Element(File, indent, "busnumber", Format("%02X", location->Bus));
    Element(File, indent, "devicenumber", Format("%02X", KepLocationDevice(location)));
    Element(File, indent, "funcnumber", Format("%02X", KepLocationFunction(location)));
    std::string connection;
    std::string mac;
    // Both values start empty and their elements are written in either form, so a reader finds the
    // same set of elements for full and short entries.
    if (FullForm) {
        char text[256] = "";
        uint32_t size = sizeof(text) - 1;
        if (KepGetDeviceConnectionName(location, text, &size) == KEP_SUCCESS) {
            text[sizeof(text) - 1] = '\0';
            connection = text;
        } else {
            // Without a connection name the four PCI identifiers take its place, as vendor,
            // device, subsystem vendor and subsystem device.
            connection = Format("%04X.%04X.%04X.%04X", ids.VendorId, ids.DeviceId, ids.SubsystemVendorId,
                                ids.SubsystemId);
        }
        // The address comes from the default function and stays empty without one. Its six bytes
        // are printed without separators, as in "0102030A0B0C".
        const uint8_t *m = Device->DefaultFunction != nullptr ? Device->DefaultFunction->LanMacAddress : nullptr;
        if (m != nullptr) {
            mac = Format("%02X%02X%02X%02X%02X%02X", m[0], m[1], m[2], m[3], m[4], m[5]);
        }
    }
    Element(File, indent, "device_id", connection);
    Element(File, indent, "macaddress", mac);
    Element(File, indent, "slotnumber", Format("%X", kNoSlot));
    char nicType[64] = "";
    uint32_t size = sizeof(nicType);
    // On failure the element is still written, with an empty value.
    if (_VudGetNicType(Device, nicType, &size) != VUD_SUCCESS) {
        VudDebugPrint("_VudGetNicType error\n");
        nicType[0] = '\0';
    }
    Element(File, indent, "nictype", nicType);
    return VUD_SUCCESS;
}

// Devices with shadow RAM are left out here because _VudLogInventoryXmlNvmCustom1 reports them.
void _VudLogInventoryXmlEepromCustom1(VUD_DEVICE *Device, FILE *File)
{
    if (Device == nullptr || File == nullptr || Device->Eeprom.ImagePath[0] == '\0' ||
        _VudIsShadowRamSupported(Device)) {
        return;
    }
    const VUD_NVM_VERSION_BLOCK &v = Device->Eeprom.Versions;
    // The tracking number becomes the last part of a fixed "0.0." version, in eight hexadecimal
    // digits: 0x80001234 is written as "0.0.80001234".
    Item(Device, File, "EPROM", "EPROM", Device->Eeprom.ImagePath, Format("0.0.%08X", v.ImageETrackId),
         Format("0.0.%08X", v.DeviceETrackId), "30");
}

void _VudLogInventoryXmlNvmCustom1(VUD_DEVICE *Device, FILE *File)
{
    // Needs an image path and a device that either is a devlink device or supports shadow RAM.
    if (Device == nullptr || File == nullptr || Device->Nvm.ImagePath[0] == '\0' ||
        !(_VudIsDevlinkDevice(Device) || _VudIsShadowRamSupported(Device))) {
        return;
    }
    // The buffers start as empty strings so that the item can still be written when the call below
    // fails. version and active must keep the same size, because a single size is passed for both.
    char type[16] = "";
    char version[64] = "";
    char active[64] = "";
    if (_VudDetermineTypeFromProductVersionsCustom1(Device, type, sizeof(type), version, active, sizeof(version)) !=
        VUD_SUCCESS) {
        VudDebugPrint("_VudDetermineTypeFromProductVersionsCustom1 error\n");
    }
    Item(Device, File, type, "NVM", Device->Nvm.ImagePath, version, active, "120");
}

void _VudLogInventoryXmlOromCustom1(VUD_DEVICE *Device, FILE *File)
{
    if (Device == nullptr || File == nullptr || Device->Orom.ImagePath[0] == '\0') {
        return;
    }
    // Civd is the image's version and SecondVersion the device's. _VudGetFwItemActionText compares
    // the same pair, so the printed versions and the action agree.
    Item(Device, File, "ROM", "ROM", Device->Orom.ImagePath, CivdText(Device->Orom.Civd),
         CivdText(Device->Orom.SecondVersion), "60");
}

// Only the PHY of the default function is reported, even when the device has several functions.
void _VudLogInventoryXmlPhyCustom1(VUD_DEVICE *Device, FILE *File)
{
    VUD_PHY *phy = Device != nullptr ? DefaultPhy(Device) : nullptr;
    if (File == nullptr || phy == nullptr || phy->ImagePath[0] == '\0') {
        return;
    }
    Item(Device, File, "PHY", "PHY", phy->ImagePath, PhyText(phy->ImageVersion), PhyText(phy->DeviceVersion), "240");
}

void _VudLogInventoryXmlFailedNvmCustom1(VUD_DEVICE *Device, FILE *File)
{
    if (Device == nullptr || File == nullptr) {
        return;
    }
    // The null action type makes Item write "skip" with the failure message. The path is empty and
    // both versions are zero because nothing is compared for such a device.
    Item(Device, File, "NVM", nullptr, "", "0.0.00000000", "0.0.00000000", "");
}

// Turns the planned action and the order of the two versions into one word. ItemType must be
// exactly "EPROM", "NVM", "ROM" or "PHY"; anything else fails and leaves Text untouched.
uint32_t _VudGetFwItemActionText(VUD_DEVICE *Device, const char *ItemType, char *Text, uint32_t Size, char *Comment,
                                 uint32_t CommentSize)
{
    if (Device == nullptr || ItemType == nullptr || Text == nullptr || Size == 0) {
        return VUD_INVALID_PARAMETER;
    }
    const VUD_NVM_VERSION_BLOCK &v = Device->Eeprom.Versions;
    int order = 0;
    uint32_t action = 0;
    if (std::strcmp(ItemType, "EPROM") == 0) {
        order = Compare(v.ImageETrackId, v.DeviceETrackId);
        action = Device->Eeprom.Action.Action;
    } else if (std::strcmp(ItemType, "NVM") == 0) {
        // NVM items use the same pair of tracking numbers as EEPROM items, but take the planned
        // action from the NVM module.
        order = Compare(v.ImageETrackId, v.DeviceETrackId);
        action = Device->Nvm.Action.Action;
    } else if (std::strcmp(ItemType, "ROM") == 0) {
        order = Compare(Device->Orom.Civd, Device->Orom.SecondVersion);
        action = Device->Orom.Action.Action;
    } else if (std::strcmp(ItemType, "PHY") == 0) {
        VUD_PHY *phy = DefaultPhy(Device);
        // Without a PHY both order and action keep their zero start values.
        if (phy != nullptr) {
            order = _VudCompareVersions(phy->ImageVersion, phy->DeviceVersion);
            action = phy->Action.Action;
        }
    } else {
        return VUD_RESULTANT_FILE_ERROR;
    }
    const char *text = "skip";
    // Recovery mode comes first, so it overrides whatever the versions say.
    if ((Device->Flags & VUD_FLAG_RECOVERY_MODE) != 0) {
        text = "recovery";
    } else if (action == VUD_ACTION_UPDATE_REQUIRED && order != 0) {
        text = order > 0 ? "upgrade" : "downgrade";
    } else if ((action == VUD_ACTION_UPDATE_REQUIRED || action == VUD_ACTION_SKIP) && order == 0) {
        text = "rewrite";
    } else if (Comment != nullptr && CommentSize > 0) {
        std::snprintf(Comment, CommentSize, "%s", "Invalid image version(s)");
    }
    std::snprintf(Text, Size, "%s", text);
    return VUD_SUCCESS;
}

// Besides logging, this changes the devices: the first function of each that passes FunctionMask
// is kept and the others lose VUD_FLAG_SELECTED. With ports 0, 1 and 2 selected, port 0 stays
// while 1 and 2 are logged and cleared.
uint32_t VudPrintDiscoverySkippingMessage(VUD_LIST *DeviceList, uint32_t FunctionMask)
{
    if (DeviceList == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    for (VUD_LIST_NODE *node = VudListGetHead(DeviceList); node != nullptr; node = VudListGetNext(node)) {
        VUD_DEVICE *device = static_cast<VUD_DEVICE *>(VudListGetItemData(node));
        if (device == nullptr) {
            return VUD_INVENTORY_ERROR;
        }
        bool kept = false;
        for (VUD_LIST_NODE *f = VudListGetHead(&device->FunctionList); f != nullptr; f = VudListGetNext(f)) {
            VUD_FUNCTION *function = nullptr;
            if (VudGetFunctionStruct(f, FunctionMask, &function) != VUD_SUCCESS) {
                return VUD_INVENTORY_ERROR;
            }
            // Functions without the mask are passed over and do not count as the one to keep.
            if (function == nullptr) {
                continue;
            }
            if (!kept) {
                kept = true;
                continue;
            }
            // The message has to come before the flag is cleared, since it is meant only for ports
            // that were selected until now. Without an adapter node there is no location to print,
            // but the flag is cleared all the same.
            if ((function->Flags & VUD_FLAG_SELECTED) != 0 && function->AdapterNode != nullptr) {
                const KEP_DEVICE_LOCATION *l = &function->AdapterNode->DeviceLocation;
                VudLogMessage(VUD_LOG_INFO, "Port: [%02d:%02d:%02d:%02d] won't be used for discovery.\n",
                              static_cast<int>(l->Segment), static_cast<int>(l->Bus),
                              static_cast<int>(KepLocationDevice(l)), static_cast<int>(KepLocationFunction(l)));
            }
            function->Flags &= ~VUD_FLAG_SELECTED;
        }
    }
    return VUD_SUCCESS;
}

uint32_t _VudLogInventoryXmlCustom1(VUD_LIST *DeviceList, const char *Path)
{
    if (DeviceList == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    if (Path != nullptr && Path[0] != '\0') {
        VudLogMessage(VUD_LOG_INFO, "Creating discovery report in file '%s'.\n", Path);
    }
    VUD_XML_REPORT_FILE report = {};
    if (_VudOpenXmlReport(Path, "Can't open inventory file '%s'.\n", &report) != VUD_SUCCESS) {
        return VUD_RESULTANT_FILE_ERROR;
    }
    FILE *file = report.File;
    char component[kComponentVersionSize] = "";
    char found[VUD_PATH_SIZE] = "";
    // The component file is optional. If none is found, or it cannot be parsed, the report goes on
    // and no error is returned.
    if (_VudFindFileByPattern(kComponentFilePattern, found, sizeof(found)) == VUD_SUCCESS &&
        _VudReadComponentVersion(found, component, sizeof(component)) != VUD_SUCCESS) {
        VudDebugPrint("Failed parsing component file '%s'\n", found);
    }
    uint32_t status = VUD_SUCCESS;
    std::fprintf(file, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    // With no matched device the report is just an empty root element, and the selection flags are
    // left alone.
    if (!AnyDeviceMatched(DeviceList)) {
        std::fprintf(file, "<zantec_rom_discovery version=\"2.0.0.0\"/>\n");
    } else {
        std::fprintf(file, "<zantec_rom_discovery version=\"2.0.0.0\">\n");
        std::fprintf(file, "\t<type value=\"\"/>\n");
        std::fprintf(file, "\t<alt_name value=\"QRV Online Firmware Upgrade Utility for %s\"/>\n",
                     _VudXmlEscape(VudGetOsName()).c_str());
        std::fprintf(file, "\t<version value=\"%s\"/>\n", _VudXmlEscape(component).c_str());
        std::fprintf(file, "\t<takes_effect value=\"deferred\"/>\n");
        std::fprintf(file, "\t<devices>\n");
        // Has to run before WriteDevices, because it cuts the selection down to one function per
        // device. If it fails no device is written, but the closing tags still are.
        status = VudPrintDiscoverySkippingMessage(DeviceList, VUD_FLAG_SELECTED);
        if (status == VUD_SUCCESS) {
            status = WriteDevices(DeviceList, file);
        }
        std::fprintf(file, "\t</devices>\n");
        std::fprintf(file, "</zantec_rom_discovery>\n");
    }
    // The status of the device walk is handed to the close call, so a failed walk still reaches
    // it.
    return _VudCloseXmlReport(&report, "Can't close inventory file.\n", status);
}
