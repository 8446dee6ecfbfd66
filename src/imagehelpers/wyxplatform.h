// Adapter checks of the image helpers from a device's four PCI IDs.
#pragma once

#include <cstdint>

#include "wyxdeviceid.h"

#define WYX_PCI_CONFIG_RECORD_SIZE 256u

// Fills a 256-byte PCI configuration record: zero except the vendor ID (0),
// device ID (2), subsystem vendor ID (0x2C) and subsystem device ID (0x2E),
// each little-endian.
void _WyxBuildPciConfigRecord(const WYX_4PART_DEVICE_ID *DeviceId, uint8_t *Record);

// Whether the 100-gigabit family classifies the device as MAC type 0x70002
// (respectively 0x70003): the MAC type whose facts row has the fixed
// option-ROM combinations with UEFI AArch64 (respectively without it);
// false when the record cannot be allocated.
bool WyxIsMacType70002(const WYX_4PART_DEVICE_ID *DeviceId);
bool WyxIsMacType70003(const WYX_4PART_DEVICE_ID *DeviceId);
