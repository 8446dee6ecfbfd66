// The MAC types of the library's table of device configuration records
// (32 records searched in order; several 40-gigabit records share a MAC
// type). A device whose MAC type has no record is not supported.
//
// First version: only the MAC-type column of the table; the preserve,
// exclude, CRC and minimal arrays of each record come with the image model.
#include <cstdint>

#include "vud_device.h"
#include "vud_device_list.h"

namespace {

const uint64_t kConfigurationMacTypes[] = {
    0x70003, 0x70001, 0x70002,
    0x50003, 0x50003, 0x50003, 0x50003,
    0x50001, 0x50001, 0x50001, 0x50001, 0x50001, 0x50001, 0x50001, 0x50001, 0x50001, 0x50001,
    0x50001, 0x50001, 0x50001,
    0x30007, 0x30005, 0x30006, 0x30004, 0x30003, 0x30002,
    0x45, 0x43, 0x42, 0x46, 0x48, 0x40,
};

static_assert(sizeof(kConfigurationMacTypes) / sizeof(kConfigurationMacTypes[0]) == 32, "32 records");

}  // namespace

bool _VudHasDeviceConfigurationRecord(uint64_t MacType)
{
    for (uint64_t type : kConfigurationMacTypes) {
        if (type == MacType) {
            return true;
        }
    }
    return false;
}
