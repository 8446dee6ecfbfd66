// Section and version handlers of the configuration file: CONFIG VERSION and
// CURRENT VERSION, CURRENT FAMILY's staging, BEGIN/END DEVICE, and the PHY
// and ID EEPROM sections.
#include <cstring>

#include "vud_config_internal.h"
#include "vud_log.h"
#include "vud_path.h"
#include "vud_scanner.h"
#include "vud_status.h"
#include "vud_string.h"

uint8_t g_configCurrentFamily[4];
VUD_LIST g_configCollected;
uint8_t g_configEepidSet;

namespace {

int Line(void) { return static_cast<int>(_VudGetLineNumber()); }

// 1.0.0, 1.2.0 to 1.26.0 and 1.10.1 (1.1.0 is not a version of the file).
bool IsSupportedVersion(int Major, int Minor, int Build)
{
    if (Major != 1) {
        return false;
    }
    if (Build == 0) {
        return Minor == 0 || (Minor >= 2 && Minor <= 26);
    }
    return Minor == 10 && Build == 1;
}

uint32_t SetVersion(char **Value)
{
    int major = 0, minor = 0, build = 0;
    const char *text = (Value == nullptr || *Value == nullptr) ? "" : *Value;
    if (_VudParseVersion3(text, &major, &minor, &build) != 0) {
        VudLogMessage(VUD_LOG_ERROR, "Config file line %d: Incorrect format of 'CONFIG VERSION'.\n", Line());
        return VUD_CONFIG_FILE_ERROR;
    }
    if (!IsSupportedVersion(major, minor, build)) {
        VudLogMessage(VUD_LOG_ERROR, "Config file line %d: Not supported config file version.\n", Line());
        return VUD_CONFIG_FILE_ERROR;
    }
    _VudSetFileVersion(static_cast<uint32_t>(major), static_cast<uint32_t>(minor), static_cast<uint32_t>(build));
    return 0;
}

// Puts the working directory in front of a path; a path that then does not
// fit is refused as a file that does not exist, never used cut.
bool Prefix(char *Path)
{
    if (_VudPrependArchivePath(Path, VUD_CONFIG_PATH_SIZE)) {
        return true;
    }
    VudLogMessage(VUD_LOG_ERROR, "Config file line %d: File does not exist: '%s'\n", Line(), Path);
    return false;
}

bool PrefixPhyPaths(VUD_LIST *List)
{
    bool whole = true;
    for (VUD_LIST_NODE *node = VudListGetHead(List); node != nullptr; node = VudListGetNext(node)) {
        auto *phy = static_cast<VUD_CONFIG_PHY *>(VudListGetItemData(node));
        whole = Prefix(phy->ImagePath) && whole;
        whole = Prefix(phy->UtilityImagePath) && whole;
    }
    return whole;
}

uint32_t AppendSectionRecord(VUD_LIST *List, VUD_CONFIG_PHY *Record)
{
    Record->Defined = 1;
    if (VudListAddItemData(List, Record, sizeof(VUD_CONFIG_PHY)) != 0) {
        return VUD_SYNTAX_ERROR;
    }
    return 0;
}

}  // namespace

uint32_t _VudConfigFileVersionNumber(void)
{
    uint32_t major = 0, minor = 0, build = 0;
    _VudGetFileVersion(&major, &minor, &build);
    return major * 1000000u + minor * 1000u + build;
}

uint32_t _GetConfigVersion(char **Value, uint32_t, void *)
{
    if (_VudVersionPass(false, 0) == 0) {
        return 0;
    }
    return SetVersion(Value);
}

uint32_t _GetCurrentVersion(char **Value, uint32_t, void *)
{
    if (_VudVersionPass(false, 0) == 0) {
        return 0;
    }
    if (_VudConfigFileVersionNumber() == 0) {
        VudLogMessage(VUD_LOG_PLAIN, "\n");
        VudLogMessage(VUD_LOG_WARNING, "CURRENT VERSION is depreciated - use CONFIG VERSION instead.\n\n");
    }
    return SetVersion(Value);
}

void _VudInitConfigDevice(VUD_CONFIG_DEVICE *Entry)
{
    if (Entry == nullptr) {
        return;
    }
    std::memset(Entry, 0, sizeof(*Entry));
    Entry->Revision = 0xFF;
    Entry->SlotNumber = 0xFFFFFFFFu;
    Entry->Bus = 0xFF;
    Entry->Device = 0xFF;
    Entry->Mode = VUD_CONFIG_MODE_UPDATE | VUD_CONFIG_MODE_RECOVERY;
    VudListInitialize(&Entry->PhyList);
    VudListInitialize(&Entry->IdEepromList);
}

void _VudDropConfigStaging(void)
{
    (void)VudListFree(&g_configStaging.PhyList);
    (void)VudListFree(&g_configStaging.IdEepromList);
    _VudInitConfigDevice(&g_configStaging);
    g_configEepidSet = 0;
}

uint32_t _HandleOpenSection(char **, uint32_t, void *)
{
    _VudDropConfigStaging();
    std::memcpy(g_configStaging.CurrentFamily, g_configCurrentFamily, sizeof(g_configCurrentFamily));
    return 0;
}

uint32_t _HandleCloseSection(char **, uint32_t, void *)
{
    VUD_CONFIG_DEVICE &entry = g_configStaging;
    bool whole = true;
    for (char *path : {entry.NvmImagePath, entry.EepImagePath, entry.OromImagePath, entry.NetlistImagePath,
                       entry.RoImagePath, entry.EepSettingsPath, entry.EepromMapPath}) {
        whole = Prefix(path) && whole;
    }
    whole = PrefixPhyPaths(&entry.PhyList) && whole;
    whole = PrefixPhyPaths(&entry.IdEepromList) && whole;

    uint32_t result = whole ? 0 : VUD_CONFIG_FILE_ERROR;
    for (VUD_LIST_NODE *node = VudListGetHead(&entry.PhyList); node != nullptr; node = VudListGetNext(node)) {
        auto *phy = static_cast<VUD_CONFIG_PHY *>(VudListGetItemData(node));
        if (phy->ImagePath[0] == '\0') {
            VudLogMessage(VUD_LOG_ERROR, "Config file line %d: Incorrect definition of PHY IMAGE for DEVICE section.\n",
                          Line());
            result = VUD_CONFIG_FILE_ERROR;
        } else if (phy->Defined == 0) {
            VudLogMessage(VUD_LOG_ERROR,
                          "Config file line %d: Incorrect definition of PHY IMAGE (%s) for DEVICE section.\n", Line(),
                          phy->ImagePath);
            result = VUD_CONFIG_FILE_ERROR;
        }
        if (entry.PhyDowngrade != 0) {
            phy->Downgrade = 1;
        }
    }
    if (g_configEepidSet != 0 && entry.ReplacesCount >= 1 && entry.ReplacesCount < VUD_CONFIG_MAX_REPLACES) {
        entry.Replaces[entry.ReplacesCount++] = entry.ETrackId;
    }
    // The copy takes over the PHY lists.
    if (VudListAddItemData(&g_configCollected, &entry, sizeof(entry)) != 0) {
        return VUD_SYNTAX_ERROR;
    }
    VudListInitialize(&entry.PhyList);
    VudListInitialize(&entry.IdEepromList);
    return result;
}

uint32_t _HandleOpenPhySection(char **, uint32_t, void *)
{
    std::memset(&g_configPhyStaging, 0, sizeof(g_configPhyStaging));
    g_configPhyStaging.Id = 0xFFFFFFFFu;
    g_configPhyStaging.Family = 0xFFFF;
    return 0;
}

uint32_t _HandleClosePhySection(char **, uint32_t, void *)
{
    if (g_configPhyStaging.ImagePath[0] == '\0') {
        VudLogMessage(VUD_LOG_ERROR, "Config file line %d: IMAGE is not defined in PHY section.\n", Line());
        return VUD_CONFIG_FILE_ERROR;
    }
    if (g_configPhyStaging.UtilityImagePath[0] == '\0') {
        VudLogMessage(VUD_LOG_INFO, "Config file line %d: UTILITY is not defined in PHY section.\n", Line());
    }
    return AppendSectionRecord(&g_configStaging.PhyList, &g_configPhyStaging);
}

uint32_t _HandleOpenIdeepromSection(char **, uint32_t, void *)
{
    std::memset(&g_configIdEepromStaging, 0, sizeof(g_configIdEepromStaging));
    return 0;
}

uint32_t _HandleCloseIdeepromSection(char **, uint32_t, void *)
{
    if (g_configIdEepromStaging.ImagePath[0] == '\0') {
        VudLogMessage(VUD_LOG_ERROR, "Config file line %d: IMAGE is not defined in IDEEPROM section.\n", Line());
        return VUD_CONFIG_FILE_ERROR;
    }
    return AppendSectionRecord(&g_configStaging.IdEepromList, &g_configIdEepromStaging);
}
