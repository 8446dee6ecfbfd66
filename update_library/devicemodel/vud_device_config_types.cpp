// Whether the library holds a device configuration record for a MAC type:
// the records are the families' own, listed by MAC type in their device
// rules (several 40-gigabit records share a MAC type). A device whose MAC
// type has no record is not supported.
//
// First version: only the MAC-type column of the records; the preserve,
// exclude, CRC and minimal arrays of each record come with the image model.
#include <cstdint>

#include "vud_device.h"
#include "vud_device_list.h"
#include "vud_family_device_rules.h"

bool _VudHasDeviceConfigurationRecord(uint64_t MacType)
{
    return _VudVisitFamilyDeviceRules(
        [](const VUD_FAMILY_DEVICE_RULES *Rules, void *Context) {
            uint64_t macType = *static_cast<const uint64_t *>(Context);
            for (uint32_t i = 0; i < Rules->ConfigurationRecordCount; i++) {
                if (Rules->ConfigurationMacTypes[i] == macType) {
                    return true;
                }
            }
            return false;
        },
        &MacType);
}
