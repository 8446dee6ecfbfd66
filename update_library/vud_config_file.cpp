// The configuration entries of the update tool.
//
// First version: the file is opened as the reader will open it, so a
// missing file is the configuration-file error it will be; reading its
// sections is not built yet ("not supported"). Entries own no further lists
// yet: releasing the list frees the entries themselves.
#include "vud_config_file.h"

#include "kepos.h"
#include "vud_log.h"
#include "vud_status.h"

uint32_t _VudReadConfigFileText(const char *Path, VUD_LIST *ConfigList)
{
    if (Path == nullptr || ConfigList == nullptr) {
        return VUD_CONFIG_FILE_ERROR;
    }
    FILE *file = KepOpenFile(Path, "r");
    if (file == nullptr) {
        VudLogMessage(VUD_LOG_ERROR, "Can't open config file '%s'.\n", Path);
        return VUD_CONFIG_FILE_ERROR;
    }
    KepCloseFile(file);
    return VUD_NOT_SUPPORTED;
}

void VudFreeConfigList(VUD_LIST *ConfigList)
{
    if (ConfigList != nullptr) {
        VudListFree(ConfigList);
    }
}
