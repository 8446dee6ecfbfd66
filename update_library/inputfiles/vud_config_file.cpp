// Reader of the configuration file: the version pass, the real pass, the
// hand-over of the collected entries, their debug dump and their release.
#include "vud_config_file.h"

#include <cstring>

#include "kepos_file.h"
#include "vud_config_internal.h"
#include "vud_image_cache.h"
#include "vud_log.h"
#include "vud_log_dump.h"
#include "vud_status.h"

namespace {

// Forgets what one pass collected and staged.
void ResetPass(void)
{
    VudFreeConfigList(&g_configCollected);
    _VudDropConfigStaging();
    std::memset(g_configCurrentFamily, 0, sizeof(g_configCurrentFamily));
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

uint32_t _VudReadConfigStream(FILE *File, VUD_LIST *ConfigList)
{
    if (File == nullptr || ConfigList == nullptr) {
        return VUD_CONFIG_FILE_ERROR;
    }
    _VudClearMarkupFlags(g_configTopTable);
    uint32_t status = _VudGetConfigVersion(File);
    if (status != 0) {
        VudLogMessage(VUD_LOG_ERROR,
                      "Cannot parse CONFIG VERSION parameter due to the mistakes in configuration file.\n");
        status = VUD_CONFIG_FILE_ERROR;
    } else {
        _VudClearMarkupFlags(g_configTopTable);
        if (_VudParseMarkupFile(File, g_configTopTable, VUD_MARKUP_MODE_CONFIG) != 0) {
            status = VUD_CONFIG_FILE_ERROR;
        } else {
            (void)VudListAppendList(ConfigList, &g_configCollected);
            VudDumpConfigList(ConfigList);
        }
    }
    ResetPass();
    return status;
}

uint32_t _VudReadConfigFileText(const char *Path, VUD_LIST *ConfigList)
{
    if (Path == nullptr || ConfigList == nullptr) {
        return VUD_CONFIG_FILE_ERROR;
    }
    // Read from the run's copy of the file: the check of the outputs before
    // the log opens reads it as this run's later steps do.
    const VUD_IMAGE_FILE *copy = nullptr;
    FILE *file = _VudOpenImageFile(Path, &copy) == VUD_SUCCESS ? _VudOpenImageFileStream(copy) : nullptr;
    if (file == nullptr) {
        VudLogMessage(VUD_LOG_ERROR, "Can't open config file '%s'.\n", Path);
        return VUD_CONFIG_FILE_ERROR;
    }
    uint32_t status = _VudReadConfigStream(file, ConfigList);
    if (KepCloseFile(file) != 0) {
        VudLogMessage(VUD_LOG_ERROR, "Can't close log file.\n");
        if (status == 0) {
            VudFreeConfigList(ConfigList);
        }
        status = VUD_CONFIG_FILE_ERROR;
    }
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
            (void)VudListFree(&entry->PhyList);
            (void)VudListFree(&entry->IdEepromList);
        }
    }
    (void)VudListFree(ConfigList);
}

void _VudResetConfigFileStateForTest(void)
{
    ResetPass();
    _VudVersionPass(true, 0);
    _VudSetFileVersion(0, 0, 0);
}
