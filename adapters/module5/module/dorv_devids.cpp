// The 40-gigabit family's device-ID table, one device ID a row.
#include "dorv_devids.h"
#include "kepvendorid.h"

const KEP_FAMILY_DEVICE_ID_ROW dorv_device_id_table[] = {
    {0x0CF8, DORV_MAC_GENERATION_1, 0},
    {0x0D58, DORV_MAC_GENERATION_1, 0},
    {0x0DD2, DORV_MAC_GENERATION_1, 0},
    {0x101F, DORV_MAC_GENERATION_1, 0},
    {0x104E, DORV_MAC_GENERATION_1, 0},
    {0x104F, DORV_MAC_GENERATION_1, 0},
    {0x154B, DORV_MAC_GENERATION_1, 0},
    {0x1572, DORV_MAC_GENERATION_1, 0},
    {0x1573, DORV_MAC_GENERATION_1, 0},
    {0x1574, DORV_MAC_GENERATION_1, 0},
    {0x1580, DORV_MAC_GENERATION_1, 0},
    {0x1581, DORV_MAC_GENERATION_1, 0},
    {0x1582, DORV_MAC_GENERATION_1, 0},
    {0x1583, DORV_MAC_GENERATION_1, 0},
    {0x1584, DORV_MAC_GENERATION_1, 0},
    {0x1585, DORV_MAC_GENERATION_1, 0},
    {0x1586, DORV_MAC_GENERATION_1, 0},
    {0x1587, DORV_MAC_GENERATION_1, 0},
    {0x1588, DORV_MAC_GENERATION_1, 0},
    {0x1589, DORV_MAC_GENERATION_1, 0},
    {0x158A, DORV_MAC_GENERATION_1, 0},
    {0x158B, DORV_MAC_GENERATION_1, 0},
    {0x15FF, DORV_MAC_GENERATION_1, 0},
    {0xFAFA, DORV_MAC_GENERATION_1, 0},
    {0x154C, DORV_MAC_GENERATION_1_VF, 0},
    {0x1571, DORV_MAC_GENERATION_1_VF, 0},
    {0x1889, DORV_MAC_GENERATION_1_VF, 0},
    {0xFAFB, DORV_MAC_GENERATION_1_VF, 0},
    {0x0DDA, DORV_MAC_GENERATION_2, 0},
    {0x374C, DORV_MAC_GENERATION_2, 0},
    {0x37CC, DORV_MAC_GENERATION_2, 0},
    {0x37CE, DORV_MAC_GENERATION_2, 0},
    {0x37CF, DORV_MAC_GENERATION_2, 0},
    {0x37D0, DORV_MAC_GENERATION_2, 0},
    {0x37D1, DORV_MAC_GENERATION_2, 0},
    {0x37D2, DORV_MAC_GENERATION_2, 0},
    {0x37D3, DORV_MAC_GENERATION_2, 0},
    {0xF0A2, DORV_MAC_GENERATION_2, 0},
    {0x374D, DORV_MAC_GENERATION_2_VF, 0},
    {0x37CD, DORV_MAC_GENERATION_2_VF, 0},
    {0xF0A3, DORV_MAC_GENERATION_2_VF, 0},
    {0xF0A4, DORV_MAC_GENERATION_2_VF, 0},
};

const uint32_t dorv_device_id_count = sizeof(dorv_device_id_table) / sizeof(dorv_device_id_table[0]);

const KEP_FAMILY_DEVICE_ID_ROW *dorv_find_device_id(uint16_t VendorId, uint16_t DeviceId)
{
    return KepFindFamilyDeviceIdRow(dorv_device_id_table, dorv_device_id_count, KEP_VENDOR_ID, VendorId, DeviceId);
}

uint32_t dorv_mac_type_for_device_id(uint16_t VendorId, uint16_t DeviceId)
{
    if (VendorId != KEP_VENDOR_ID) {
        return 0;
    }
    return KepFamilyDeviceIdMacType(dorv_find_device_id(VendorId, DeviceId), DORV_MAC_GENERIC);
}
