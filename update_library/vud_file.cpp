// The choice of input-file reader by kind.
#include "vud_file.h"

#include "vud_config_file.h"
#include "vud_custom1.h"
#include "vud_status.h"

uint32_t VudReadConfigFile(const char *FileName, VUD_LIST *ConfigList, uint32_t Kind)
{
    switch (Kind) {
    case VUD_CONFIG_KIND_TEXT:
        return _VudReadConfigFileText(FileName, ConfigList);
    case VUD_CONFIG_KIND_CUSTOM1:
        return _VudReadConfigFileCustom1(FileName, ConfigList);
    default:
        return VUD_GENERIC_ERROR;
    }
}
