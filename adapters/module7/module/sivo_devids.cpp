// The 100-gigabit family's device-ID table, one device ID a row.
#include "sivo_devids.h"
#include "kepvendorid.h"

const KEP_FAMILY_DEVICE_ID_ROW sivo_device_id_table[] = {
    {0x0DBD, 5, SIVO_DEVID_SWITCH_MODE},
    {0x12D0, 3, 0},
    {0x12D1, 3, 0},
    {0x12D2, 3, 0},
    {0x12D3, 3, 0},
    {0x12D5, 3, 0},
    {0x12D8, 3, 0},
    {0x12DA, 3, 0},
    {0x12DC, 3, 0},
    {0x12DD, 3, 0},
    {0x12DE, 3, 0},
    {0x1590, 1, SIVO_DEVID_DEFAULT_DEV_ID},
    {0x1888, 1, SIVO_DEVID_DEFAULT_DEV_ID},
    {0x1591, 2, 0},
    {0x1592, 2, 0},
    {0x1593, 2, 0},
    {0x1598, 2, 0},
    {0x1599, 2, 0},
    {0x159A, 2, 0},
    {0x159B, 2, 0},
    {0x124C, 4, 0},
    {0x124D, 4, 0},
    {0x124E, 4, 0},
    {0x124F, 4, 0},
    {0x151D, 4, 0},
    {0x188A, 4, 0},
    {0x188B, 4, 0},
    {0x188C, 4, 0},
    {0x188D, 4, 0},
    {0x188E, 4, 0},
    {0x1890, 4, 0},
    {0x1891, 4, 0},
    {0x1892, 4, 0},
    {0x1893, 4, 0},
    {0x1894, 4, 0},
    {0x1897, 4, 0},
    {0x1898, 4, 0},
    {0x1899, 4, 0},
    {0x189A, 4, 0},
    {0x188F, 4, SIVO_DEVID_SWITCH_MODE | SIVO_DEVID_BMSM_MODE},
    {0x1895, 4, SIVO_DEVID_SWITCH_MODE | SIVO_DEVID_BMSM_MODE},
    {0x1896, 4, SIVO_DEVID_SWITCH_MODE},
    {0x579B, 6, 0},
    {0x579C, 6, 0},
    {0x579D, 6, 0},
    {0x579E, 6, 0},
    {0x579F, 6, 0},
};

const uint32_t sivo_device_id_count = sizeof(sivo_device_id_table) / sizeof(sivo_device_id_table[0]);

const KEP_FAMILY_DEVICE_ID_ROW *sivo_find_device_id(uint16_t VendorId, uint16_t DeviceId)
{
    return KepFindFamilyDeviceIdRow(sivo_device_id_table, sivo_device_id_count, KEP_VENDOR_ID, VendorId, DeviceId);
}
