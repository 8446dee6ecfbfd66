// The four PCI IDs by which the image helpers name a device.
#pragma once

#include <cstdint>

typedef struct {
    uint16_t VendorId;
    uint16_t DeviceId;
    uint16_t SubsystemVendorId;
    uint16_t SubsystemDeviceId;
} WYX_4PART_DEVICE_ID;
