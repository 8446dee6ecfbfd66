// The 10-gigabit family's device-ID table, one device ID a row.
#include "tesk_devids.h"

const KEP_FAMILY_DEVICE_ID_ROW tesk_device_id_table[] = {
    {0x10B6, TESK_MAC_J21, 0},
    {0x10C6, TESK_MAC_J21, 0},
    {0x10C7, TESK_MAC_J21, 0},
    {0x10C8, TESK_MAC_J21, 0},
    {0x10DB, TESK_MAC_J21, 0},
    {0x10DD, TESK_MAC_J21, 0},
    {0x10E1, TESK_MAC_J21, 0},
    {0x10EC, TESK_MAC_J21, 0},
    {0x10F1, TESK_MAC_J21, 0},
    {0x10F4, TESK_MAC_J21, 0},
    {0x1508, TESK_MAC_J21, 0},
    {0x150B, TESK_MAC_J21, 0},
    {0x10D8, TESK_MAC_J23, 0},
    {0x10F7, TESK_MAC_J23, 0},
    {0x10F8, TESK_MAC_J23, 0},
    {0x10F9, TESK_MAC_J23, 0},
    {0x10FA, TESK_MAC_J23, 0},
    {0x10FB, TESK_MAC_J23, 0},
    {0x10FC, TESK_MAC_J23, 0},
    {0x1507, TESK_MAC_J23, 0},
    {0x1514, TESK_MAC_J23, 0},
    {0x1517, TESK_MAC_J23, 0},
    {0x151C, TESK_MAC_J23, 0},
    {0x1529, TESK_MAC_J23, 0},
    {0x152A, TESK_MAC_J23, 0},
    {0x154A, TESK_MAC_J23, 0},
    {0x154D, TESK_MAC_J23, 0},
    {0x1557, TESK_MAC_J23, 0},
    {0x1558, TESK_MAC_J23, 0},
    {0x155D, TESK_MAC_J23, 0},
    {0xF0C4, TESK_MAC_J23, 0},
    {0x10ED, TESK_MAC_J23_VF, 0},
    {0x152E, TESK_MAC_J23_VF, 0},
    {0x1512, TESK_MAC_J46, 0},
    {0x1528, TESK_MAC_J46, 0},
    {0x155C, TESK_MAC_J46, 0},
    {0x1560, TESK_MAC_J46, 0},
    {0xF0C2, TESK_MAC_J46, 0},
    {0x1515, TESK_MAC_J46_VF, 0},
    {0x1530, TESK_MAC_J46_VF, 0},
    {0x1562, TESK_MAC_J47, 0},
    {0x1563, TESK_MAC_J47, 0},
    {0x15D1, TESK_MAC_J47, 0},
    {0xF0C6, TESK_MAC_J47, 0},
    {0x15A7, TESK_MAC_J47EM_X, 0},
    {0x15AA, TESK_MAC_J47EM_X, 0},
    {0x15AB, TESK_MAC_J47EM_X, 0},
    {0x15AC, TESK_MAC_J47EM_X, 0},
    {0x15AD, TESK_MAC_J47EM_X, 0},
    {0x15AE, TESK_MAC_J47EM_X, 0},
    {0x15B0, TESK_MAC_J47EM_X, 0},
    {0xF0C7, TESK_MAC_J47EM_X, 0},
    {0x1306, TESK_MAC_J47EM_A, 0},
    {0x1307, TESK_MAC_J47EM_A, 0},
    {0x15C2, TESK_MAC_J47EM_A, 0},
    {0x15C3, TESK_MAC_J47EM_A, 0},
    {0x15C4, TESK_MAC_J47EM_A, 0},
    {0x15C6, TESK_MAC_J47EM_A, 0},
    {0x15C7, TESK_MAC_J47EM_A, 0},
    {0x15C8, TESK_MAC_J47EM_A, 0},
    {0x15CA, TESK_MAC_J47EM_A, 0},
    {0x15CC, TESK_MAC_J47EM_A, 0},
    {0x15CE, TESK_MAC_J47EM_A, 0},
    {0x15E4, TESK_MAC_J47EM_A, 0},
    {0x15E5, TESK_MAC_J47EM_A, 0},
    {0xF0C9, TESK_MAC_J47EM_A, 0},
    {0x1564, TESK_MAC_J47_VF, 0},
    {0x1565, TESK_MAC_J47_VF, 0},
    {0x15A8, TESK_MAC_J47EM_X_VF, 0},
    {0x15A9, TESK_MAC_J47EM_X_VF, 0},
    {0x15B4, TESK_MAC_J47EM_A_VF, 0},
    {0x15C5, TESK_MAC_J47EM_A_VF, 0},
    {0x57AC, TESK_MAC_J63, 0},
    {0x57AE, TESK_MAC_J63, 0},
    {0x57AF, TESK_MAC_J63, 0},
    {0x57B0, TESK_MAC_J63, 0},
    {0x57B1, TESK_MAC_J63, 0},
    {0x57B2, TESK_MAC_J63, 0},
    {0x57AD, TESK_MAC_J63_VF, 0},
};

const uint32_t tesk_device_id_count = sizeof(tesk_device_id_table) / sizeof(tesk_device_id_table[0]);

const KEP_FAMILY_DEVICE_ID_ROW *tesk_find_device_id(uint16_t VendorId, uint16_t DeviceId)
{
    return VendorId == TESK_VENDOR_ID ? KepFindFamilyDeviceIdRow(tesk_device_id_table, tesk_device_id_count, DeviceId)
                                      : nullptr;
}

uint32_t tesk_mac_type_for_device_id(uint16_t VendorId, uint16_t DeviceId)
{
    const KEP_FAMILY_DEVICE_ID_ROW *row = tesk_find_device_id(VendorId, DeviceId);
    return row != nullptr ? row->MacType : TESK_MAC_UNKNOWN;
}
