// OEM flow 1: its input file (the discovery report handed back with the
// image files and the action of every firmware item) read into
// configuration entries, and its customized adapter opening.
#include "vud_custom1.h"

#include <cstdio>
#include <cstring>

#include "kepos_file.h"
#include "vud_config_internal.h"
#include "vud_device.h"
#include "vud_device_filter.h"
#include "vud_device_init.h"
#include "vud_log.h"
#include "vud_log_dump.h"
#include "vud_markup_rows.h"
#include "vud_module.h"
#include "vud_path.h"
#include "vud_status.h"
#include "vud_scanner.h"
#include "vud_string.h"

namespace {

using namespace vudrows;

constexpr uint32_t kText = VUD_MARKUP_TYPE_TEXT;
constexpr uint32_t kHandled = VUD_MARKUP_TYPE_HANDLER_TEXT;
constexpr uint32_t kHex16 = VUD_MARKUP_TYPE_HEX16;
constexpr uint32_t kHex32 = VUD_MARKUP_TYPE_HEX32;
constexpr uint32_t kIgnore = VUD_MARKUP_TYPE_IGNORE;
constexpr uint32_t kOpen = VUD_MARKUP_TYPE_OPEN_SECTION;
constexpr uint32_t kClose = VUD_MARKUP_TYPE_CLOSE_SECTION;
constexpr uint32_t kFirst = V(0, 0, 0);
constexpr uint32_t kItemTextSize = 64;

// Rows of the input tables: valid in every version, required in every
// version, up to a version, only without a configuration file version, or
// never.
constexpr VUD_MARKUP Row(const char *Keyword, uint32_t Type, void *Destination, uint32_t Size,
                         VUD_MARKUP_HANDLER Handler, uint32_t RequiredFrom, uint32_t RequiredTo)
{
    bool section = Type == kOpen || Type == kClose;
    return K(Keyword, Type, Destination, Size, Handler, kFirst, kAny, nullptr, RequiredFrom, RequiredTo,
             section ? 0 : 1);
}
constexpr VUD_MARKUP Always(const char *Keyword, uint32_t Type, void *Destination = nullptr, uint32_t Size = 0,
                            VUD_MARKUP_HANDLER Handler = nullptr)
{
    return Row(Keyword, Type, Destination, Size, Handler, kFirst, kAny);
}
constexpr VUD_MARKUP UpTo(uint32_t Last, const char *Keyword, uint32_t Type, void *Destination, uint32_t Size,
                          VUD_MARKUP_HANDLER Handler)
{
    return Row(Keyword, Type, Destination, Size, Handler, kFirst, Last);
}
constexpr VUD_MARKUP Unversioned(const char *Keyword, uint32_t Type, void *Destination = nullptr, uint32_t Size = 0,
                                 VUD_MARKUP_HANDLER Handler = nullptr)
{
    return Row(Keyword, Type, Destination, Size, Handler, kFirst, kFirst);
}

// The firmware item being read, cleared by <fw_item>.
struct FW_ITEM {
    char Type[kItemTextSize];
    char Path[VUD_CONFIG_PATH_SIZE];
    char Message[kItemTextSize];
    char Version[kItemTextSize];
    char ActiveVersion[kItemTextSize];
    uint32_t Action;
};

FW_ITEM g_item;
// Values the tables read but the entries do not keep.
char g_ignored[VUD_MARKUP_VALUE_SIZE];
uint16_t g_id;

const char *ValueOf(char **Value) { return Value != nullptr && *Value != nullptr ? *Value : ""; }

uint32_t CheckRootVersion(char **Value, uint32_t, void *)
{
    int parts[4] = {};
    int read = std::sscanf(ValueOf(Value), "%d.%d.%d.%d", &parts[0], &parts[1], &parts[2], &parts[3]);
    if (read < 1 || parts[0] != 2 || parts[1] != 0 || parts[2] != 0 || parts[3] != 0) {
        VudDebugPrint("Error: Invalid XML root element version: %d.%d.%d.%d\n", parts[0], parts[1], parts[2],
                      parts[3]);
        return VUD_RESULTANT_FILE_ERROR;
    }
    return 0;
}

uint32_t OpenDevice(char **, uint32_t, void *)
{
    _VudDropConfigStaging();
    g_configStaging.Revision = 0xFF;
    g_configStaging.Mode = VUD_CONFIG_MODE_UPDATE | VUD_CONFIG_MODE_RECOVERY;
    return 0;
}

uint32_t _HandleCloseDeviceSection(char **, uint32_t, void *)
{
    // The copy takes over the PHY list.
    if (VudListAddItemData(&g_configCollected, &g_configStaging, sizeof(g_configStaging)) != 0) {
        VudLogMessage(VUD_LOG_ERROR, "Can't add item to list.\n");
        return VUD_SYNTAX_ERROR;
    }
    VudListInitialize(&g_configStaging.PhyList);
    VudListInitialize(&g_configStaging.IdEepromList);
    return 0;
}

uint32_t _ParseMacAddress(char **Value, uint32_t, void *)
{
    uint8_t bytes[6] = {};
    if (!_VudParseMacAddressText(ValueOf(Value), bytes)) {
        VudLogMessage(VUD_LOG_ERROR, "Mac Address value incorrect.\n");
        return VUD_SYNTAX_ERROR;
    }
    std::memcpy(g_configStaging.MacAddress, bytes, sizeof(bytes));
    VudDebugPrint("MacAddress: %02X%02X%02X%02X%02X%02X\n", bytes[0], bytes[1], bytes[2], bytes[3], bytes[4],
                  bytes[5]);
    return 0;
}

uint32_t OpenItem(char **, uint32_t, void *)
{
    std::memset(&g_item, 0, sizeof(g_item));
    return 0;
}

uint32_t GetAction(char **Value, uint32_t, void *)
{
    const char *text = ValueOf(Value);
    if (std::strcmp(text, "skip") == 0) {
        g_item.Action = VUD_ACTION_SKIP;
        return 0;
    }
    for (const char *word : {"upgrade", "downgrade", "rewrite", "recovery"}) {
        if (std::strcmp(text, word) == 0) {
            g_item.Action = VUD_ACTION_UPDATE_REQUIRED;
            return 0;
        }
    }
    VudLogMessage(VUD_LOG_ERROR, "Invalid 'action' value.\n");
    g_item.Action = 0;
    return VUD_CONFIG_FILE_ERROR;
}

// The item's path with the working directory in front; false (after the
// configuration reader's message) when it does not fit.
bool ItemPath(char *Target)
{
    _VudCopyText(Target, VUD_CONFIG_PATH_SIZE, g_item.Path);
    if (_VudPrependArchivePath(Target, VUD_CONFIG_PATH_SIZE)) {
        return true;
    }
    VudLogMessage(VUD_LOG_ERROR, "Config file line %d: File does not exist: '%s'\n",
                  static_cast<int>(_VudGetLineNumber()), g_item.Path);
    Target[0] = '\0';
    return false;
}

// The third number of an "%X.%X.%X" version; 0 when it does not read.
uint32_t ThirdHexNumber(const char *Text)
{
    unsigned parts[3] = {};
    return std::sscanf(Text, "%X.%X.%X", &parts[0], &parts[1], &parts[2]) == 3 ? parts[2] : 0;
}

uint32_t PackedCivd(const char *Text)
{
    int parts[3] = {};
    if (std::sscanf(Text, "%d.%d.%d", &parts[0], &parts[1], &parts[2]) != 3) {
        return 0;
    }
    return static_cast<uint32_t>(parts[0]) << 24 | static_cast<uint32_t>(parts[1]) << 8 |
           static_cast<uint32_t>(parts[2]);
}

uint32_t _HandleCloseFlashSection(char **, uint32_t, void *)
{
    VUD_CONFIG_DEVICE &entry = g_configStaging;
    const char *type = g_item.Type;
    bool fits = true;
    if (std::strcmp(type, "NVM") == 0 || std::strcmp(type, "SingleNVMVer") == 0) {
        fits = ItemPath(entry.NvmImagePath);
        if (std::strcmp(type, "NVM") == 0) {
            entry.ETrackId = ThirdHexNumber(g_item.Version);
            entry.ActiveETrackId = ThirdHexNumber(g_item.ActiveVersion);
        }
        entry.NvmAction = g_item.Action;
    } else if (std::strcmp(type, "EPROM") == 0) {
        fits = ItemPath(entry.EepImagePath);
        entry.ETrackId = ThirdHexNumber(g_item.Version);
        entry.ActiveETrackId = ThirdHexNumber(g_item.ActiveVersion);
        entry.EepromAction = g_item.Action;
    } else if (std::strcmp(type, "ROM") == 0) {
        fits = ItemPath(entry.OromImagePath);
        entry.Civd = PackedCivd(g_item.Version);
        entry.DeviceCivd = PackedCivd(g_item.ActiveVersion);
        entry.OromAction = g_item.Action;
    } else if (std::strcmp(type, "PHY") == 0) {
        VUD_CONFIG_PHY phy = {};
        phy.Id = 0xFFFFFFFFu;
        phy.Family = 0xFFFF;
        phy.Defined = 1;
        fits = ItemPath(phy.ImagePath);
        entry.PhyAction = g_item.Action;
        if (VudListAddItemData(&entry.PhyList, &phy, sizeof(phy)) != 0) {
            VudLogMessage(VUD_LOG_ERROR, "Can't add item to list.\n");
            return VUD_SYNTAX_ERROR;
        }
    } else {
        VudDebugPrint("Invalid Firmware Item type\n");
        return VUD_RESULTANT_FILE_ERROR;
    }
    return fits ? 0 : VUD_CONFIG_FILE_ERROR;
}

uint32_t GetVendorId(char **Value, uint32_t Count, void *Destination) { return _GetVendorId(Value, Count, Destination); }
uint32_t GetDeviceId(char **Value, uint32_t Count, void *Destination) { return _GetDeviceId(Value, Count, Destination); }
uint32_t GetSubVendorId(char **Value, uint32_t Count, void *Destination)
{
    return _GetSubVendorId(Value, Count, Destination);
}
uint32_t GetSubDeviceId(char **Value, uint32_t Count, void *Destination)
{
    return _GetSubDeviceId(Value, Count, Destination);
}

VUD_CONFIG_DEVICE &D = g_configStaging;

VUD_MARKUP g_fwItemTable[] = {
    Always("<type", kText, g_item.Type, sizeof(g_item.Type)),
    Always("<firmware_id", kText, g_item.Path, sizeof(g_item.Path)),
    Always("<firmware_file", kText, g_item.Path, sizeof(g_item.Path)),
    Always("<version", kText, g_item.Version, sizeof(g_item.Version)),
    Always("<active_version", kText, g_item.ActiveVersion, sizeof(g_item.ActiveVersion)),
    Always("<action", kHandled, nullptr, 0, GetAction),
    Always("<message", kText, g_item.Message, sizeof(g_item.Message)),
    Always("<duration", kIgnore),
    Unversioned("<takes_effect", kIgnore),
    Always("<shared", kIgnore),
    Always("</fw_item>", kClose, nullptr, 0, _HandleCloseFlashSection),
    End(),
};

VUD_MARKUP g_deviceTable[] = {
    Always("<product_id", kText, D.Name, sizeof(D.Name)),
    Unversioned("<device_id", kText, D.ConnectionName, sizeof(D.ConnectionName)),
    Always("<venid", kHex16, &g_id, sizeof(g_id), GetVendorId),
    Always("<devid", kHex16, &g_id, sizeof(g_id), GetDeviceId),
    UpTo(V(1, 4, 0), "<subvenid", kHex16, &g_id, sizeof(g_id), GetSubVendorId),
    UpTo(V(1, 4, 0), "<subdevid", kHex16, &g_id, sizeof(g_id), GetSubDeviceId),
    Unversioned("<macaddress", kHandled, nullptr, 0, _ParseMacAddress),
    Always("<segment", kHex32, &D.Segment, sizeof(D.Segment)),
    Always("<busnumber", kHex32, &D.Bus, sizeof(D.Bus)),
    Always("<devicenumber", kHex32, &D.Device, sizeof(D.Device)),
    Always("<funcnumber", kHex32, &D.Function, sizeof(D.Function)),
    Unversioned("<slotnumber", kHex32, &D.SlotNumber, sizeof(D.SlotNumber)),
    Unversioned("<nictype", kIgnore),
    Row("<fw_item>", kOpen, g_fwItemTable, 0, OpenItem, kFirst, kFirst),
    Always("</device>", kClose, nullptr, 0, _HandleCloseDeviceSection),
    End(),
};

VUD_MARKUP g_devicesTable[] = {
    Row("<device>", kOpen, g_deviceTable, 0, OpenDevice, kFirst, kAny),
    Always("</devices>", kClose),
    End(),
};

VUD_MARKUP g_inputTopTable[] = {
    Always("<?xml", kText, g_ignored, sizeof(g_ignored)),
    Always("<zantec_rom_discovery", kHandled, nullptr, 0, CheckRootVersion),
    Always("<type", kText, g_ignored, sizeof(g_ignored)),
    Always("<alt_name", kText, g_ignored, sizeof(g_ignored)),
    Always("<version", kIgnore),
    Always("<takes_effect", kIgnore),
    Row("<devices>", kOpen, g_devicesTable, 0, nullptr, kFirst, kAny),
    Always("</zantec_rom_discovery>", kClose),
    End(),
};

}  // namespace

uint32_t _VudReadCustom1Stream(FILE *File, VUD_LIST *ConfigList)
{
    if (File == nullptr || ConfigList == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    _VudClearMarkupFlags(g_inputTopTable);
    VudFreeConfigList(&g_configCollected);
    _VudDropConfigStaging();
    OpenItem(nullptr, 0, nullptr);
    uint32_t status = _VudParseMarkupFile(File, g_inputTopTable, VUD_MARKUP_MODE_OEM_XML);
    if (status == 0) {
        VudListInitialize(ConfigList);
        *ConfigList = g_configCollected;
        VudListInitialize(&g_configCollected);
        VudDumpConfigList(ConfigList);
    } else {
        VUD_LOG_CALL_ERROR("_VudParseMarkupFile", status);
        status = VUD_RESULTANT_FILE_ERROR;
    }
    VudFreeConfigList(&g_configCollected);
    _VudDropConfigStaging();
    return status;
}

uint32_t _VudReadConfigFileCustom1(const char *Path, VUD_LIST *ConfigList)
{
    if (Path == nullptr || ConfigList == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    FILE *file = KepOpenFile(Path, "r");
    if (file == nullptr) {
        VudLogMessage(VUD_LOG_ERROR, "Can't open XML file '%s'.\n", Path);
        return VUD_RESULTANT_FILE_ERROR;
    }
    uint32_t status = _VudReadCustom1Stream(file, ConfigList);
    if (KepCloseFile(file) != 0) {
        VudLogMessage(VUD_LOG_ERROR, "Can't close XML file.\n");
        if (status == 0) {
            VudFreeConfigList(ConfigList);
        }
        return VUD_RESULTANT_FILE_ERROR;
    }
    return status;
}

uint32_t _VudInitializeAdapterCustomer1(VUD_DEVICE *Device)
{
    uint32_t status = _VudInitializeAdapter(Device);
    if (status != VUD_IOMEM_STRICT_ERROR) {
        return status;
    }
    BROX_ADAPTER_NODE *node = Device->DefaultFunction->AdapterNode;
    if (VudGetKepAdapterHandle(node) == nullptr) {
        return VUD_DEVICE_ERROR;
    }
    const uint32_t flags = 0x68000020u;
    VudDebugPrint("Start customized initialization flow.\n");
    if (BroxInitializeAdapter(flags, node) != KEP_SUCCESS) {
        return VUD_DEVICE_ERROR;
    }
    VudDebugPrint("Customized initialization flow passed successfully. InitFlags: 0x%X\n", flags);
    Device->BaseDriverModeUsed = 2;  // opened by the customized attempt
    return VUD_SUCCESS;
}
