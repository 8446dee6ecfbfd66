// The wrapper of the device operation that takes a configuration entry (slot
// 62 of the operation table, vud_tdi.h): an entry that names no NVM image
// matches any GFID, so the wrapper reads the entry, which only the input
// files' stage knows.
#include "vud_config_file.h"
#include "vud_device.h"
#include "vud_tdi.h"

bool _VudDoesGfidMatch(VUD_DEVICE *Device, const void *Entry)
{
    const auto *entry = static_cast<const VUD_CONFIG_DEVICE *>(Entry);
    if (Device == nullptr || Device->Tdi.VudFuncDoesGfidMatch == nullptr || entry == nullptr ||
        entry->NvmImagePath[0] == '\0') {
        return VUD_TDI_EMPTY_VudFuncDoesGfidMatch;
    }
    return Device->Tdi.VudFuncDoesGfidMatch(Device, Entry);
}
