// The groups of 40-gigabit device IDs whose boards carry the same external
// PHY, which the link, loopback and LED operations tell apart.
#pragma once

#include <cstdint>

// QEB PHY.
inline bool _KepDorvIsQebDevice(uint16_t DeviceId) { return DeviceId == 0x158A || DeviceId == 0x158B; }
// Broadcom PHYs, whose firmware runs the PHY-side loopbacks.
inline bool _KepDorvIsBroadcomDevice(uint16_t DeviceId)
{
    return DeviceId == 0x15FF || DeviceId == 0x101F || DeviceId == 0x0DD2;
}
// Copper PHY with its own LED (and SPI flash).
inline bool _KepDorvIsCopperPhyDevice(uint16_t DeviceId)
{
    return DeviceId == 0x1586 || DeviceId == 0x1589 || DeviceId == 0x37D2;
}
// Tamsker PHY.
#define DORV_DEVICE_TAMSKER 0x1589u
// Boards whose PHY answers the firmware's external-loopback types 8 and 16.
inline bool _KepDorvIsExternalLoopbackByTypeDevice(uint16_t DeviceId)
{
    return DeviceId == 0x37D1 || DeviceId == 0x37D2;
}
#define DORV_DEVICE_BROADCOM_101F 0x101Fu
#define DORV_DEVICE_37D1 0x37D1u
#define DORV_DEVICE_37D2 0x37D2u
