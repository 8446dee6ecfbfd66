// The MAC types of the library's table of device configuration records
// (32 records searched in order; several 40-gigabit records share a MAC
// type). A device whose MAC type has no record is not supported.
//
// First version: only the MAC-type column of the table; the preserve,
// exclude, CRC and minimal arrays of each record come with the image model.
#include <cstdint>

#include "kepmactypes.h"
#include "vud_device.h"
#include "vud_device_list.h"

namespace {

const uint64_t kConfigurationMacTypes[] = {
    KEP_MAC_TYPE_100G_W27, KEP_MAC_TYPE_100G_W26, KEP_MAC_TYPE_100G_W26_2,
    KEP_MAC_TYPE_40G_GENERATION_2, KEP_MAC_TYPE_40G_GENERATION_2, KEP_MAC_TYPE_40G_GENERATION_2,
    KEP_MAC_TYPE_40G_GENERATION_2,
    KEP_MAC_TYPE_40G_GENERATION_1, KEP_MAC_TYPE_40G_GENERATION_1, KEP_MAC_TYPE_40G_GENERATION_1,
    KEP_MAC_TYPE_40G_GENERATION_1, KEP_MAC_TYPE_40G_GENERATION_1, KEP_MAC_TYPE_40G_GENERATION_1,
    KEP_MAC_TYPE_40G_GENERATION_1, KEP_MAC_TYPE_40G_GENERATION_1, KEP_MAC_TYPE_40G_GENERATION_1,
    KEP_MAC_TYPE_40G_GENERATION_1, KEP_MAC_TYPE_40G_GENERATION_1, KEP_MAC_TYPE_40G_GENERATION_1,
    KEP_MAC_TYPE_40G_GENERATION_1,
    KEP_MAC_TYPE_10G_J63, KEP_MAC_TYPE_10G_J47EM_X, KEP_MAC_TYPE_10G_J47EM_A, KEP_MAC_TYPE_10G_J47,
    KEP_MAC_TYPE_10G_J46, KEP_MAC_TYPE_10G_J23,
    KEP_MAC_TYPE_1G_69, KEP_MAC_TYPE_1G_67, KEP_MAC_TYPE_1G_66, KEP_MAC_TYPE_1G_70, KEP_MAC_TYPE_1G_72,
    KEP_MAC_TYPE_1G_64,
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
