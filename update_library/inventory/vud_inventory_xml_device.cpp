// The Instance element of one function in the inventory and update XML
// report: the normal layout with its modules, SREV, VPD and MAC address
// blocks, the layout of a device in firmware recovery mode, and the
// option-ROM component elements.
#include <cstring>
#include <string>

#include "vud_device_image.h"
#include "vud_device_runflags.h"
#include "vud_inventory_text.h"
#include "vud_inventory_xml.h"
#include "vud_log.h"
#include "vud_messages.h"
#include "vud_orom.h"
#include "vud_phy_nvm.h"
#include "vud_report_mode.h"
#include "vud_reset_flags.h"
#include "vud_string.h"
#include "vud_xml_text.h"

namespace {

// The longest text formatted in this file is four signed 32-bit numbers with three dots, 47
// characters, so it fits with its terminator.
constexpr uint32_t kVersionTextSize = 64;

// Returned by value, so several texts can be built in one call without sharing a buffer. It starts
// empty, and an empty version makes the Module element drop that attribute.
struct VersionText {
    char Text[kVersionTextSize] = "";
};

// Reads three bytes: 1, 5 and 12 give "1.5.12".
VersionText ComponentVersion(const uint8_t *Version)
{
    VersionText v;
    std::snprintf(v.Text, sizeof(v.Text), "%u.%u.%u", Version[0], Version[1], Version[2]);
    return v;
}

// Both component loops filter through this test, so a node without item data is skipped and never
// dereferenced.
bool OnDevice(const VUD_OROM_COMPONENT *Component)
{
    return Component != nullptr && (Component->Flags & VUD_OROM_COMPONENT_ON_DEVICE) != 0;
}

// Padded to eight digits: 0x1A2B becomes "00001A2B".
VersionText ETrackText(uint32_t ETrackId)
{
    VersionText v;
    std::snprintf(v.Text, sizeof(v.Text), "%08X", ETrackId);
    return v;
}

// The first two words are decimal and the last two hexadecimal: 2, 40, 0x1F and 0xA give
// "2.40.1F.A".
VersionText NetlistText(const VUD_NETLIST_VERSION &Version)
{
    VersionText v;
    std::snprintf(v.Text, sizeof(v.Text), "%i.%i.%X.%X", static_cast<int>(Version.Words[0]),
                  static_cast<int>(Version.Words[1]), Version.Words[2], Version.Words[3]);
    return v;
}

VersionText IdeepromText(const uint32_t *Version)
{
    VersionText v;
    std::snprintf(v.Text, sizeof(v.Text), "%i.%i.%i.%i", static_cast<int>(Version[0]), static_cast<int>(Version[1]),
                  static_cast<int>(Version[2]), static_cast<int>(Version[3]));
    return v;
}

// The PHY NVM version text the function's family formats.
VersionText PhyText(VUD_FUNCTION *Function, const uint32_t *Version)
{
    VersionText v;
    (void)_VudGetPhyNvmVersionString(Function, Version, v.Text, sizeof(v.Text));
    // The formatter's status is ignored, so the last byte is forced to zero to keep the text
    // terminated inside the buffer.
    v.Text[sizeof(v.Text) - 1] = '\0';
    return v;
}

// The pointer refers into Text, so the text must live until the element is written. The empty
// string, not null, stands for "no previous version".
const char *Previous(bool Shown, const VersionText &Text) { return Shown ? Text.Text : ""; }

// Done means the action was carried out, even if it failed; Result tells which.
bool Done(const VUD_MODULE_ACTION &Action) { return Action.Action == VUD_ACTION_DONE; }
bool Required(const VUD_MODULE_ACTION &Action) { return Action.Action == VUD_ACTION_UPDATE_REQUIRED; }

// A module action as the report shows it: writes that landed in banks a
// failed activation never made the running ones did not update the device,
// so they report the failed update the console and the exit code report.
VUD_MODULE_ACTION Outcome(VUD_DEVICE *Device, const VUD_MODULE_ACTION &Action)
{
    // The change is made on a copy, so the stored result of the device stays as it was. Only a
    // success is replaced; an action that failed by itself keeps its own code.
    VUD_MODULE_ACTION shown = Action;
    if (Done(Action) && Action.Result == VUD_SUCCESS && _VudIsActivationFailed(Device)) {
        shown.Result = VUD_UPDATE_ERROR;
    }
    return shown;
}

// A module whose own action is done shows its result and previous version;
// otherwise whether its update is available.
void LogOwnModule(FILE *File, const char *Type, const VersionText &Version, const VersionText &PreviousVersion,
                  const VUD_MODULE_ACTION &Action)
{
    // A done action normally shows previous_version and a Status. Any other action passes an empty
    // previous text, which lets the update attribute appear in inventory mode.
    _VudLogInventoryXmlModule(File, Required(Action), Type, Version.Text, Previous(Done(Action), PreviousVersion),
                              Action.Action, Action.Result, false);
}

void LogNetlist(FILE *File, VUD_DEVICE *Device)
{
    const VUD_NETLIST_INFO &n = Device->Netlist;
    VersionText version = NetlistText(n.DeviceVersion);
    VersionText previous = NetlistText(Device->Previous.Netlist);
    // A netlist written with the NVM (not on its own) reports the NVM's
    // outcome.
    if (!Done(n.Action) && Done(Device->Nvm.Action) && n.Skip == 0) {
        // The NVM's done action is passed in place of the netlist's own, which brings out the
        // Status line. With the netlist not done, Skip 0 and the NVM done with result 0, the
        // element shows previous_version and "Success".
        _VudLogInventoryXmlModule(File, false, "Netlist", version.Text, previous.Text, Device->Nvm.Action.Action,
                                  Outcome(Device, Device->Nvm.Action).Result, false);
    } else {
        LogOwnModule(File, "Netlist", version, previous, Outcome(Device, n.Action));
    }
}

// The element is written directly because its version is a hexadecimal number taken from the
// image, and the inventory form carries no version. In update mode nothing is written unless the
// action is done.
void LogRo(FILE *File, VUD_DEVICE *Device)
{
    const VUD_MODULE_ACTION &a = Device->Ro.Action;
    if (_VudGetReportMode() == VUD_REPORT_MODE_INVENTORY) {
        std::fprintf(File, "\t\t<Module type=\"RO\" update=\"%d\">\n", Required(a) ? 1 : 0);
        std::fprintf(File, "\t\t</Module>\n");
    } else if (Done(a)) {
        std::fprintf(File, "\t\t<Module type=\"RO\" version=\"0x%X\">\n", Device->Ro.ImageVersion[0]);
        _VudLogInventoryXmlStatus(File, "\t\t\t", a.Result != 0 ? "Fail" : "Success", a.Result);
        std::fprintf(File, "\t\t</Module>\n");
    }
}

void LogSrev(FILE *File, VUD_DEVICE *Device)
{
    const VUD_SECURITY_INFO &s = Device->Security;
    bool inventory = _VudGetReportMode() == VUD_REPORT_MODE_INVENTORY;
    std::fprintf(File, "\t\t<SREV>\n");
    for (uint32_t i = 0; i < VUD_SREV_MODULES; i++) {
        uint64_t mask = 0;
        // A failed mask query ends the loop but not the block: the end tag below is still written,
        // and the remaining modules are missing.
        if (_VudGetMaskForExtendedSecurityModule(Device, i, &mask) != VUD_SUCCESS) {
            break;
        }
        // A zero mask means there is nothing to report for this module.
        if (mask == 0) {
            continue;
        }
        std::string name = _VudXmlEscape(VudGetModuleTypeName(i));
        uint32_t m = s.MinSrev[i];
        uint32_t srev = s.CurrentSrev[i];
        // The inventory form marks an update when the two revisions differ: srev 3 with minsrev 2
        // gives update="1". It has no Status line.
        if (inventory) {
            std::fprintf(File, "\t\t\t<Module type=\"%s\" srev=\"0x%X\" minsrev=\"0x%X\" update=\"%d\">\n",
                         name.c_str(), srev, m, srev != m ? 1 : 0);
            std::fprintf(File, "\t\t\t</Module>\n");
            continue;
        }
        // The opt-in keeps the minimum revisions it raised; without it they
        // are unchanged.
        uint32_t p = s.OptInAction == VUD_ACTION_DONE ? s.PreviousMinSrev[i] : m;
        // Nothing was raised and nothing is left to raise, so this module gets no Status.
        if (p == m && m == srev) {
            std::fprintf(File, "\t\t\t<Module type=\"%s\" srev=\"0x%X\" minsrev=\"0x%X\">\n", name.c_str(), m, m);
            std::fprintf(File, "\t\t\t</Module>\n");
            continue;
        }
        // Current and previous values appear only when the minimum was raised up to srev. With
        // srev 3, a previous minimum of 2 and a current one of 3 both are shown. With srev 3 and
        // the minimum still 2, only minsrev="0x2" is.
        if (p != m && m == srev) {
            std::fprintf(File, "\t\t\t<Module type=\"%s\" current_minsrev=\"0x%X\" previous_minsrev=\"0x%X\">\n",
                         name.c_str(), m, p);
        } else {
            std::fprintf(File, "\t\t\t<Module type=\"%s\" minsrev=\"0x%X\">\n", name.c_str(), m);
        }
        // The result belongs to the opt-in of the whole device, so each module that gets a Status
        // here shows the same one.
        const char *result = s.OptInAction != VUD_ACTION_DONE ? "No update" : (s.OptInResult != 0 ? "Fail" : "Success");
        _VudLogInventoryXmlStatus(File, "\t\t\t\t", result, s.OptInResult);
        std::fprintf(File, "\t\t\t</Module>\n");
    }
    std::fprintf(File, "\t\t</SREV>\n");
}

// The keyword is two bytes without a terminator, so it is copied into a terminated text first. It
// is escaped because the bytes come from the device.
std::string Keyword(const uint8_t *Keyword)
{
    const char text[3] = {static_cast<char>(Keyword[0]), static_cast<char>(Keyword[1]), '\0'};
    return _VudXmlEscape(text);
}

uint32_t LogVpd(FILE *File, VUD_DEVICE *Device)
{
    VPD_IMAGE *vpd = &Device->Eeprom.Vpd;
    std::fprintf(File, "\t\t<VPD>\n");
    // The second bound keeps the index inside the field array even if the count is larger.
    for (uint32_t i = 0; i < vpd->FieldCount && i < VPD_MAX_FIELDS; i++) {
        const VPD_FIELD_ENTRY entry = vpd->Fields[i];
        if (entry.Type != VPD_TYPE_STRING && entry.Type != VPD_TYPE_VPDR_KEY && entry.Type != VPD_TYPE_VPDW_KEY &&
            entry.Type != VPD_TYPE_CHECKSUM) {
            continue;
        }
        VPD_FIELD field = {};
        (void)FindVPDField(vpd, entry.Type, entry.Keyword, &field);
        // Ends the data so that it can be read as text; a value that fills the whole buffer loses
        // its last byte.
        field.Data[VPD_MAX_BYTES - 1] = 0;
        const char *value = reinterpret_cast<const char *>(field.Data);
        if (entry.Type == VPD_TYPE_STRING) {
            // The call without a buffer only asks for the size, and the second call fills the
            // string. c_str() is read up to the first zero byte, so trailing zeros do not reach
            // the report.
            size_t needed = _VudConvertToUtf8(value, nullptr);
            std::string utf8(needed, '\0');
            // A size of 0 is treated as a failure. The VPD block is closed here, but the caller
            // returns before the Instance end tag, and ReportDevice turns the status into
            // VUD_RESULTANT_FILE_ERROR.
            if (needed == 0) {
                std::fprintf(File, "\t\t</VPD>\n");
                return VUD_OUT_OF_MEMORY;
            }
            (void)_VudConvertToUtf8(value, utf8.data());
            std::fprintf(File, "\t\t\t<VPDField type=\"String\">%s</VPDField>\n", _VudXmlEscape(utf8.c_str()).c_str());
        } else if (entry.Type == VPD_TYPE_CHECKSUM) {
            // The checksum comes from the entry itself, not from the looked-up field data, and is
            // printed without padding: 0x0A reads "A".
            std::fprintf(File, "\t\t\t<VPDField type=\"%s\" key=\"%s\">%X</VPDField>\n", "Checksum",
                         Keyword(entry.Keyword).c_str(), entry.Checksum);
        } else {
            std::fprintf(File, "\t\t\t<VPDField type=\"%s\" key=\"%s\">%s</VPDField>\n",
                         entry.Type == VPD_TYPE_VPDR_KEY ? "Readable" : "Writable", Keyword(entry.Keyword).c_str(),
                         _VudXmlEscape(value).c_str());
        }
    }
    std::fprintf(File, "\t\t</VPD>\n");
    return VUD_SUCCESS;
}

// One byte other than 00 or FF is enough: 00 00 00 00 00 01 is shown, while all zeros, all FF or a
// mix of just these two is hidden.
bool Shown(const uint8_t *Mac)
{
    for (int i = 0; i < 6; i++) {
        if (Mac[i] != 0x00 && Mac[i] != 0xFF) {
            return true;
        }
    }
    return false;
}

void LogMac(FILE *File, const char *Element, const uint8_t *Mac)
{
    std::fprintf(File, "\t\t\t<%s address=\"%02X%02X%02X%02X%02X%02X\">\n", Element, Mac[0], Mac[1], Mac[2], Mac[3],
                 Mac[4], Mac[5]);
    std::fprintf(File, "\t\t\t</%s>\n", Element);
}

void LogMacAddresses(FILE *File, VUD_FUNCTION *Function)
{
    std::fprintf(File, "\t\t<MACAddresses>\n");
    // The LAN address is written even when it is all zeros; only the other two depend on Shown.
    LogMac(File, "MAC", Function->LanMacAddress);
    if (Shown(Function->SanMacAddress)) {
        LogMac(File, "SAN", Function->SanMacAddress);
    }
    if (Shown(Function->AltMacAddress)) {
        LogMac(File, "AltMAC", Function->AltMacAddress);
    }
    std::fprintf(File, "\t\t</MACAddresses>\n");
}

// The modules whose successful update makes the reset flags count.
bool ResetModuleUpdated(VUD_DEVICE *Device)
{
    // One updated module of this list is enough. The option ROM and the PHY NVM are not in it, so
    // an update of those alone does not make the reset flags count.
    for (uint32_t bit : {VUD_MODULE_NVM, VUD_MODULE_EEPROM, VUD_MODULE_NETLIST, VUD_MODULE_IDEEPROM, VUD_MODULE_RO}) {
        if (_VudIsModuleUpdated(Device, bit)) {
            return true;
        }
    }
    return false;
}

// The indications are only set, never cleared, so what an earlier device asked for survives. One
// device can set both.
void NoteResets(VUD_DEVICE *Device, bool *Reboot, bool *PowerCycle)
{
    if ((Device->ResetType & VUD_RESET_FLAG_REBOOT) != 0) {
        *Reboot = true;
    }
    if ((Device->ResetType & VUD_RESET_FLAG_POWER) != 0) {
        *PowerCycle = true;
    }
}

// The checks and the Instance start tag both layouts begin with.
uint32_t BeginInstance(FILE *File, VUD_FUNCTION *Function, bool *Reboot, bool *PowerCycle)
{
    // The adapter node is not checked here because _VudLogInventoryXmlInstance does that itself. A
    // failure from either place comes before any output, so callers can return without writing an
    // end tag.
    if (File == nullptr || Function == nullptr || Function->Device == nullptr || Reboot == nullptr ||
        PowerCycle == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    return _VudLogInventoryXmlInstance(File, Function);
}

}  // namespace

void _VudLogOromComponentsXml(FILE *File, VUD_DEVICE *Device)
{
    if (File == nullptr || Device == nullptr) {
        return;
    }
    const VUD_MODULE_ACTION &orom = Device->Orom.Action;
    const VUD_MODULE_ACTION &nvm = Device->Nvm.Action;
    bool update = false;
    bool previous = false;
    uint32_t action = 0;
    uint32_t result = 0;
    // One outcome is chosen for all components before the loop. The option ROM's own finished
    // action comes first, whatever the NVM did.
    if (Done(orom)) {
        previous = true;
        action = VUD_ACTION_DONE;
        result = Outcome(Device, orom).Result;
    } else if (!Done(nvm) || _VudIsPhysicalEepromSupported(Device) || VudIsFlagSet(VUD_RUN_KEEP_OROM) ||
               Device->Orom.Skip != 0) {
        // The NVM's outcome does not stand for the option ROM here: the NVM is not done, the
        // device has a physical EEPROM, the run keeps the option ROM, or the option ROM was
        // skipped. The components then show only whether their own update is required.
        update = Required(orom);
    } else {
        // The option ROM counts as written with the NVM. An NVM done with result 0 gives each
        // component its previous version and "Success", or the update error after a failed
        // activation.
        previous = true;
        action = nvm.Action;
        result = Outcome(Device, nvm).Result;
    }
    for (VUD_LIST_NODE *node = VudListGetHead(&Device->Orom.Components); node != nullptr;
         node = VudListGetNext(node)) {
        const auto *component = static_cast<const VUD_OROM_COMPONENT *>(VudListGetItemData(node));
        if (!OnDevice(component)) {
            continue;
        }
        VersionText version = ComponentVersion(component->DeviceVersion);
        VersionText before = ComponentVersion(component->PreUpdateVersion);
        _VudLogInventoryXmlModule(File, update, _VudGetImageTypeName(component->Type), version.Text,
                                  Previous(previous, before), action, result, false);
    }
}

void _VudKeepPreviousVersions(VUD_DEVICE *Device)
{
    if (Device == nullptr) {
        return;
    }
    // Only these three versions need keeping. Option-ROM components and the PHY NVM carry their
    // own PreUpdateVersion.
    VUD_PREVIOUS_VERSIONS &p = Device->Previous;
    p.ETrackId = Device->Eeprom.Versions.DeviceETrackId;
    p.Netlist = Device->Netlist.DeviceVersion;
    // The destination's size sets the length, so DeviceVersion must be at least that large.
    std::memcpy(p.Ideeprom, Device->Ideeprom.DeviceVersion, sizeof(p.Ideeprom));
    p.Kept = 1;
}

uint32_t _VudLogInventoryXmlForDevice(FILE *File, VUD_FUNCTION *Function, bool *Reboot, bool *PowerCycle)
{
    uint32_t status = BeginInstance(File, Function, Reboot, PowerCycle);
    if (status != VUD_SUCCESS) {
        return status;
    }
    VUD_DEVICE *device = Function->Device;
    // A function that was neither selected nor matched gets a short Instance: its tags and at most
    // one Status, without modules or addresses.
    if ((Function->Flags & (VUD_FLAG_SELECTED | VUD_FLAG_MATCHED)) == 0) {
        // A stored status gives the more exact message, so it comes before the general text for a
        // failed initialization.
        if (Function->Status != 0) {
            std::fprintf(File, "\t\t<Status result=\"Fail\" id=\"%u\">%s</Status>\n", Function->Status,
                         _VudXmlEscape(VudGetMessage(VUD_MESSAGE_KIND_ERROR, Function->Status)).c_str());
        } else if ((Function->Flags & VUD_FLAG_INIT_FAILED) != 0) {
            std::fprintf(File, "\t\t<Status result=\"Fail\" id=\"8\">An error occurred accessing the port</Status>\n");
        }
        std::fprintf(File, "\t</Instance>\n");
        // The failed port is part of the report's content, not a failure of the report, so the
        // walk goes on.
        return VUD_SUCCESS;
    }
    // Reset flags alone do not count here; one of the listed modules must have been updated.
    if (ResetModuleUpdated(device)) {
        NoteResets(device, Reboot, PowerCycle);
    }
    const VUD_NVM_VERSION_BLOCK &v = device->Eeprom.Versions;
    // Decides between two elements that never appear together: "EPROM" with a physical EEPROM,
    // otherwise "NVM" where that module is supported.
    bool physical = _VudIsPhysicalEepromSupported(device);
    if (_VudIsOromSupported(device)) {
        _VudLogOromComponentsXml(File, device);
    }
    if (_VudIsNetlistSupported(device)) {
        LogNetlist(File, device);
    }
    if (_VudIsIdeepromSupported(device)) {
        LogOwnModule(File, "ID EEPROM", IdeepromText(device->Ideeprom.DeviceVersion),
                     IdeepromText(device->Previous.Ideeprom), device->Ideeprom.Action);
    }
    if (!physical && _VudIsNvmModuleSupported(device)) {
        // After a failed activation the device still runs the previous
        // image, whose ETrack ID the firmware may no longer be able to tell.
        const uint32_t running = _VudIsActivationFailed(device) ? device->Previous.ETrackId : v.DeviceETrackId;
        // After a failed activation both versions show the same ETrack ID. If the NVM write itself
        // had succeeded, Outcome turns its result into the update error, so the element does not
        // claim success.
        LogOwnModule(File, "NVM", ETrackText(running), ETrackText(device->Previous.ETrackId),
                     Outcome(device, device->Nvm.Action));
    }
    if (_VudIsMinSrevUpdateSupported(device)) {
        LogSrev(File, device);
    }
    if (physical) {
        LogOwnModule(File, "EPROM", ETrackText(v.DeviceETrackId), ETrackText(device->Previous.ETrackId),
                     device->Eeprom.Action);
    }
    if (_VudIsPhyNvmSupported(Function)) {
        // The function's own PHY comes first; the PHY data of the device stands in when the
        // function has none.
        VUD_PHY *phy = Function->Phy != nullptr ? Function->Phy : &device->PhyNvm;
        LogOwnModule(File, "PHY NVM", PhyText(Function, phy->DeviceVersion), PhyText(Function, phy->PreUpdateVersion),
                     phy->Action);
    }
    if (_VudIsRoModuleSupported(device)) {
        LogRo(File, device);
    }
    // Without fields the whole block is left out, not written empty.
    if (device->Eeprom.Vpd.FieldCount > 0) {
        status = LogVpd(File, device);
        if (status != VUD_SUCCESS) {
            return status;
        }
    }
    LogMacAddresses(File, Function);
    std::fprintf(File, "\t</Instance>\n");
    return VUD_SUCCESS;
}

// Only the NVM, option-ROM and netlist modules are written here, each marked recovery="1", which
// also suppresses the update attribute. There are no SREV, VPD or MAC address blocks.
uint32_t _VudLogInventoryXmlForRecoveryDevice(FILE *File, VUD_FUNCTION *Function, bool *Reboot, bool *PowerCycle)
{
    uint32_t status = BeginInstance(File, Function, Reboot, PowerCycle);
    if (status != VUD_SUCCESS) {
        return status;
    }
    VUD_DEVICE *device = Function->Device;
    // Unlike in the normal layout, the reset flags count without a check that a module was
    // updated.
    NoteResets(device, Reboot, PowerCycle);
    const VUD_MODULE_ACTION &nvm = device->Nvm.Action;
    if (_VudIsShadowRamSupported(device)) {
        VersionText previous = ETrackText(device->Previous.ETrackId);
        _VudLogInventoryXmlModule(File, false, "NVM", ETrackText(device->Eeprom.Versions.DeviceETrackId).Text,
                                  Previous(_VudIsModuleUpdated(device, VUD_MODULE_NVM), previous), nvm.Action,
                                  nvm.Result, true);
    }
    const VUD_MODULE_ACTION &orom = device->Orom.Action;
    // Components are listed only when images for both the NVM and the option ROM are known.
    if (device->Nvm.ImagePath[0] != '\0' && device->Orom.ImagePath[0] != '\0' && _VudIsOromSupported(device)) {
        for (VUD_LIST_NODE *node = VudListGetHead(&device->Orom.Components); node != nullptr;
             node = VudListGetNext(node)) {
            const auto *component = static_cast<const VUD_OROM_COMPONENT *>(VudListGetItemData(node));
            if (!OnDevice(component)) {
                continue;
            }
            // The version depends on the action: the image's while an update is required, the
            // device's after a successful one. In other cases, such as a failed update, the text
            // stays empty and the attribute is left out.
            VersionText version;
            if (Required(orom)) {
                version = ComponentVersion(component->ImageVersion);
            } else if (Done(orom) && orom.Result == VUD_SUCCESS) {
                version = ComponentVersion(component->DeviceVersion);
            }
            _VudLogInventoryXmlModule(File, false, _VudGetImageTypeName(component->Type), version.Text, "",
                                      orom.Action, orom.Result, true);
        }
    }
    if (_VudIsNetlistSupported(device)) {
        const VUD_NETLIST_INFO &n = device->Netlist;
        // Picks whose outcome the netlist shows: its own finished action, else that of a finished
        // NVM if the netlist was not skipped, else none.
        const VUD_MODULE_ACTION *shown = Done(n.Action) ? &n.Action
                                         : (Done(nvm) && n.Skip == 0) ? &nvm
                                                                      : nullptr;
        VersionText previous = NetlistText(device->Previous.Netlist);
        // The previous version is shown only for a success, whereas LogNetlist also shows it for a
        // failed update.
        bool withPrevious = shown != nullptr && shown->Result == VUD_SUCCESS;
        // Without an outcome the netlist's own action is passed. It is not the done action in that
        // case, so no Status line is written and the 0 is not printed.
        _VudLogInventoryXmlModule(File, false, "Netlist", NetlistText(n.DeviceVersion).Text,
                                  Previous(withPrevious, previous), shown != nullptr ? VUD_ACTION_DONE : n.Action.Action,
                                  shown != nullptr ? shown->Result : 0, true);
    }
    std::fprintf(File, "\t</Instance>\n");
    return VUD_SUCCESS;
}
