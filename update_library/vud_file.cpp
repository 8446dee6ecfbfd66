// The choice of input-file reader by kind.
//
// First version: the readers of the configuration file and of the OEM flow 1
// inventory file are not built yet and answer "not supported".
#include "vud_file.h"

#include "vud_status.h"

uint32_t VudReadConfigFile(const char *FileName, VUD_LIST *ConfigList, uint32_t Kind)
{
    if (Kind != VUD_CONFIG_KIND_TEXT && Kind != VUD_CONFIG_KIND_CUSTOM1) {
        return VUD_GENERIC_ERROR;
    }
    if (FileName == nullptr || ConfigList == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    return VUD_NOT_SUPPORTED;
}
