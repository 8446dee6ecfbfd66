// The PCI configuration record that the adapter checks hand to the family.
#include <cstring>

#include "wyxplatform.h"

static void WyxPutLe16(uint8_t *Record, uint32_t Offset, uint16_t Value)
{
    Record[Offset] = (uint8_t)(Value & 0xFF);
    Record[Offset + 1] = (uint8_t)(Value >> 8);
}

void _WyxBuildPciConfigRecord(const WYX_4PART_DEVICE_ID *DeviceId, uint8_t *Record)
{
    if (DeviceId == nullptr || Record == nullptr) {
        return;
    }
    memset(Record, 0, WYX_PCI_CONFIG_RECORD_SIZE);
    WyxPutLe16(Record, 0x00, DeviceId->VendorId);
    WyxPutLe16(Record, 0x02, DeviceId->DeviceId);
    WyxPutLe16(Record, 0x2C, DeviceId->SubsystemVendorId);
    WyxPutLe16(Record, 0x2E, DeviceId->SubsystemDeviceId);
}
