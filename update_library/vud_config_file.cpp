// The configuration entries of the update tool.
//
// First version: entries own no further lists yet; releasing the list frees
// the entries themselves.
#include "vud_config_file.h"

void VudFreeConfigList(VUD_LIST *ConfigList)
{
    if (ConfigList != nullptr) {
        VudListFree(ConfigList);
    }
}
