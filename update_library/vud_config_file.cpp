// Reader of the configuration file: the version pass, the real pass, the
// hand-over of the collected entries, their debug dump and their release.
#include "vud_config_file.h"

#include <cstring>

#include "kepos.h"
#include "vud_config_internal.h"
#include "vud_log.h"
#include "vud_status.h"

namespace {

// Forgets what one pass collected and staged.
void ResetPass(void)
{
    VudFreeConfigList(&g_configCollected);
    _VudDropConfigStaging();
    std::memset(g_configCurrentFamily, 0, sizeof(g_configCurrentFamily));
}

void DumpPhyList(const char *Title, const VUD_LIST *List)
{
    for (VUD_LIST_NODE *node = VudListGetHead(List); node != nullptr; node = VudListGetNext(node)) {
        auto *phy = static_cast<const VUD_CONFIG_PHY *>(VudListGetItemData(node));
        VudDebugPrint("\t%s: ID=0x%X FAMILY=0x%X IMAGE='%s' UTILITY='%s' DEFINED=%u DOWNGRADE=%u "
                      "VERSION=%u.%u.%u.%u.%u\n",
                      Title, phy->Id, phy->Family, phy->ImagePath, phy->UtilityImagePath, phy->Defined,
                      phy->Downgrade, phy->Version[0], phy->Version[1], phy->Version[2], phy->Version[3],
                      phy->Version[4]);
    }
}

void DumpConfigList(const VUD_LIST *List)
{
    uint32_t index = 0;
    for (VUD_LIST_NODE *node = VudListGetHead(List); node != nullptr; node = VudListGetNext(node), index++) {
        auto *entry = static_cast<const VUD_CONFIG_DEVICE *>(VudListGetItemData(node));
        VudDebugPrint("Config entry #%u: DEVICENAME='%s'\n", index, entry->Name);
        for (uint32_t i = 0; i < entry->VendorCount; i++) {
            VudDebugPrint("\tVENDOR: 0x%04X\n", entry->VendorIds[i]);
        }
        for (uint32_t i = 0; i < entry->DeviceCount; i++) {
            VudDebugPrint("\tDEVICE: 0x%04X\n", entry->DeviceIds[i]);
        }
        for (uint32_t i = 0; i < entry->SubVendorCount; i++) {
            VudDebugPrint("\tSUBVENDOR: 0x%04X\n", entry->SubVendorIds[i]);
        }
        for (uint32_t i = 0; i < entry->SubDeviceCount; i++) {
            VudDebugPrint("\tSUBDEVICE: 0x%04X\n", entry->SubDeviceIds[i]);
        }
        VudDebugPrint("\tREVISION: 0x%02X\n", entry->Revision);
        for (uint32_t i = 0; i < entry->ReplacesCount; i++) {
            VudDebugPrint("\tREPLACES: 0x%08X\n", entry->Replaces[i]);
        }
        VudDebugPrint("\tEEPID: 0x%08X\n", entry->ETrackId);
        const struct {
            const char *Keyword;
            const char *Path;
        } paths[] = {{"NVM IMAGE", entry->NvmImagePath},         {"EEP IMAGE", entry->EepImagePath},
                     {"OROM IMAGE", entry->OromImagePath},       {"NETLIST IMAGE", entry->NetlistImagePath},
                     {"RO IMAGE", entry->RoImagePath},           {"EEPROM MAP", entry->EepromMapPath},
                     {"EEP SETTINGS", entry->EepSettingsPath}};
        for (const auto &path : paths) {
            VudDebugPrint("\t%s: '%s'\n", path.Keyword, path.Path);
        }
        VudDebugPrint("\tRESET TYPE: 0x%X\n", entry->ResetType);
        VudDebugPrint("\tMODE: 0x%X\n", entry->Mode);
        VudDebugPrint("\tFEATURES: 0x%X\n", entry->Features);
        VudDebugPrint("\tPRESERVATION: %u\n", entry->Preservation);
        DumpPhyList("PHY", &entry->PhyList);
        DumpPhyList("IDEEPROM", &entry->IdEepromList);
    }
}

}  // namespace

uint32_t _VudGetConfigVersion(FILE *File)
{
    if (File == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    ResetPass();
    _VudSetFileVersion(0, 0, 0);
    _VudVersionPass(true, 1);
    uint32_t status = _VudParseMarkupFile(File, g_configTopTable, VUD_MARKUP_MODE_CONFIG);
    if (_VudConfigFileVersionNumber() == 0) {
        VudLogMessage(VUD_LOG_ERROR, "Cannot find markup 'CONFIG VERSION' with correct format.\n");
        status = status != 0 ? status : VUD_CONFIG_FILE_ERROR;
    }
    _VudVersionPass(true, 0);
    ResetPass();
    if (std::fseek(File, 0, SEEK_SET) != 0) {
        return VUD_CONFIG_FILE_ERROR;
    }
    return status;
}

uint32_t _VudReadConfigFileText(const char *Path, VUD_LIST *ConfigList)
{
    if (Path == nullptr || ConfigList == nullptr) {
        return VUD_CONFIG_FILE_ERROR;
    }
    _VudClearMarkupFlags(g_configTopTable);
    FILE *file = KepOpenFile(Path, "r");
    if (file == nullptr) {
        VudLogMessage(VUD_LOG_ERROR, "Can't open config file '%s'.\n", Path);
        return VUD_CONFIG_FILE_ERROR;
    }
    uint32_t status = _VudGetConfigVersion(file);
    if (status != 0) {
        VudLogMessage(VUD_LOG_ERROR,
                      "Cannot parse CONFIG VERSION parameter due to the mistakes in configuration file.\n");
        status = VUD_CONFIG_FILE_ERROR;
    } else {
        _VudClearMarkupFlags(g_configTopTable);
        if (_VudParseMarkupFile(file, g_configTopTable, VUD_MARKUP_MODE_CONFIG) != 0) {
            status = VUD_CONFIG_FILE_ERROR;
        } else {
            VudListAppendList(ConfigList, &g_configCollected);
            DumpConfigList(ConfigList);
        }
    }
    if (KepCloseFile(file) != 0) {
        VudLogMessage(VUD_LOG_ERROR, "Can't close log file.\n");
        if (status == 0) {
            VudFreeConfigList(ConfigList);
        }
        status = VUD_CONFIG_FILE_ERROR;
    }
    ResetPass();
    return status;
}

void VudFreeConfigList(VUD_LIST *ConfigList)
{
    if (ConfigList == nullptr) {
        return;
    }
    for (VUD_LIST_NODE *node = VudListGetHead(ConfigList); node != nullptr; node = VudListGetNext(node)) {
        auto *entry = static_cast<VUD_CONFIG_DEVICE *>(VudListGetItemData(node));
        if (entry != nullptr) {
            VudListFree(&entry->PhyList);
            VudListFree(&entry->IdEepromList);
        }
    }
    VudListFree(ConfigList);
}

void _VudResetConfigFileStateForTest(void)
{
    ResetPass();
    _VudVersionPass(true, 0);
    _VudSetFileVersion(0, 0, 0);
}
