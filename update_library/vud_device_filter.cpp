// Device filters: by PCI segment and bus, by MAC address, by firmware mode
// and away from functions the OEM updates, and the parallel-update check.
//
// First version: the checks of the arguments are in place; devices cannot
// be told apart yet (no location or MAC address is read), so a list with
// devices answers "not supported" where a filter would have to look at them.
#include <cstdio>
#include <cstring>

#include "qelhelper_i.h"
#include "vud_device.h"
#include "vud_log.h"

namespace {
bool IsEmpty(const VUD_LIST *List) { return VudListGetSize(List) == 0; }
}  // namespace

uint32_t VudFilterDevicesByPciSegmentBus(VUD_LIST *DeviceList, const char *Location)
{
    if (DeviceList == nullptr || Location == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    int segment = 0;
    int bus = 0;
    if (std::sscanf(Location, "%02d:%03d", &segment, &bus) != 2) {
        VudDebugPrint("Incorrect command line parameter\n");
        return VUD_BAD_COMMAND_PARAMETER;
    }
    return IsEmpty(DeviceList) ? VUD_SUCCESS : VUD_NOT_SUPPORTED;
}

uint32_t VudCheckAvailabilityForParallelModeForDevicesOnList(VUD_LIST *DeviceList)
{
    if (DeviceList == nullptr || IsEmpty(DeviceList)) {
        return VUD_INVALID_PARAMETER;
    }
    return VUD_NOT_SUPPORTED;
}

uint32_t VudFilterDevicesByMac(VUD_LIST *DeviceList, const char *MacAddress)
{
    if (DeviceList == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    unsigned int bytes[6] = {};
    if (MacAddress == nullptr || std::strlen(MacAddress) != 12 || !QelIsHexString(MacAddress) ||
        std::sscanf(MacAddress, "%02X%02X%02X%02X%02X%02X", &bytes[0], &bytes[1], &bytes[2], &bytes[3], &bytes[4],
                    &bytes[5]) != 6) {
        VudLogMessage(VUD_LOG_ERROR, "MAC address format is incorrect.\n");
        return VUD_BAD_COMMAND_PARAMETER;
    }
    // No function's MAC address can be read yet, so none matches.
    VudLogMessage(VUD_LOG_WARNING, "Device with MAC address %02X%02X%02X%02X%02X%02X not found.\n", bytes[0],
                  bytes[1], bytes[2], bytes[3], bytes[4], bytes[5]);
    return VUD_DEVICE_NOT_FOUND;
}

uint32_t VudFilterDevicesByMode(VUD_LIST *DeviceList, uint32_t)
{
    if (DeviceList == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    return IsEmpty(DeviceList) ? VUD_SUCCESS : VUD_NOT_SUPPORTED;
}

uint32_t VudFilterDevicesUnsupportedByRsb(VUD_LIST *DeviceList)
{
    if (DeviceList == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    return IsEmpty(DeviceList) ? VUD_SUCCESS : VUD_NOT_SUPPORTED;
}
