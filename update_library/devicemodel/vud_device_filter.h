// Filters of the device list by PCI location, MAC address and mode, and the
// checks of a parallel update.
#pragma once

#include <cstdint>

#include "vud_device.h"
#include "vud_list.h"

[[nodiscard]] uint32_t VudFilterDevicesByPciSegmentBus(VUD_LIST *DeviceList, const char *Location);
[[nodiscard]] uint32_t VudFilterDevicesByPci(VUD_LIST *DeviceList, uint32_t Segment, uint32_t Bus,
                                             uint32_t Device, uint32_t Function);
[[nodiscard]] uint32_t VudCheckAvailabilityForParallelModeForDevicesOnList(VUD_LIST *DeviceList);
[[nodiscard]] uint32_t VudCheckIfDeviceSupportParallelUpdate(VUD_DEVICE *Device);
// True when the text is exactly 12 hexadecimal digits; then fills the six
// bytes (Bytes may be null).
bool _VudParseMacAddressText(const char *Text, uint8_t *Bytes);
[[nodiscard]] uint32_t VudFilterDevicesByMac(VUD_LIST *DeviceList, const char *MacAddress);
// Keeps selected only the function at one PCI location; 0, or 19 (after a
// warning) when no selected function is there.
[[nodiscard]] uint32_t _VudFilterDevicesByLocation(VUD_LIST *DeviceList, uint32_t Segment, uint32_t Bus,
                                                   uint32_t Device, uint32_t Function);
[[nodiscard]] uint32_t VudFilterDevicesByMode(VUD_LIST *DeviceList, uint32_t ModeMask);
[[nodiscard]] uint32_t VudFilterDevicesUnsupportedByRsb(VUD_LIST *DeviceList);
