// OEM flow 1.
//
// First version: the reader of the OEM inventory file is not built yet and
// answers "not supported".
#include "vud_custom1.h"

#include "vud_status.h"

uint32_t _VudReadConfigFileCustom1(const char *Path, VUD_LIST *ConfigList)
{
    if (Path == nullptr || ConfigList == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    return VUD_NOT_SUPPORTED;
}
