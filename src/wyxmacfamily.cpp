// Classification of adapters into the image helpers' MAC family codes.
#include "wyxmacfamily.h"

static bool WyxInRange(uint64_t Value, uint64_t First, uint64_t Last) { return Value >= First && Value <= Last; }

// MAC types 50-52: the first device IDs of the generation form their own family.
static uint32_t WyxClassifyType50(uint16_t DeviceId)
{
    return (WyxInRange(DeviceId, 0x1049, 0x104D) || WyxInRange(DeviceId, 0x10C4, 0x10C5)) ? 11u : 12u;
}

// MAC types 53-55: only the listed device IDs are served.
static uint32_t WyxClassifyType53(uint16_t DeviceId)
{
    static const uint16_t served[] = {0x10EA, 0x10EB, 0x10EF, 0x10F0, 0x1502,
                                      0x1503, 0x153A, 0x153B, 0x1559, 0x155A};
    for (uint16_t id : served) {
        if (id == DeviceId) {
            return 12u;
        }
    }
    return WYX_MAC_FAMILY_NONE;
}

uint32_t _WyxClassifyMacFamily(uint64_t MacType, uint32_t ModuleId, uint16_t DeviceId)
{
    if (MacType == 0x30007) {
        return WYX_MAC_FAMILY_10G_X550;
    }
    if (ModuleId == 3) {
        return WYX_MAC_FAMILY_10G;
    }
    if (MacType == 1) {
        return 3;
    }
    if (MacType == 3) {
        return 2;
    }
    if (DeviceId == 0x1003 || DeviceId == 0x1005) {
        return 4;
    }
    if (MacType == 6) {
        return 5;
    }
    if (MacType == 7 || MacType == 8) {
        return 6;
    }
    if (WyxInRange(MacType, 11, 13)) {
        return 7;
    }
    if (MacType == 20) {
        return 8;
    }
    if (MacType == 30 || MacType == 31) {
        return 9;
    }
    if (MacType == 40) {
        return 10;
    }
    if (WyxInRange(MacType, 50, 52)) {
        return WyxClassifyType50(DeviceId);
    }
    if (WyxInRange(MacType, 53, 55)) {
        return WyxClassifyType53(DeviceId);
    }
    if (MacType == 63 || MacType == 64) {
        return 13;
    }
    if (WyxInRange(MacType, 66, 70) || MacType == 72) {
        return 15;
    }
    if (WyxInRange(MacType, 0x30001, 0x30005)) {
        return WYX_MAC_FAMILY_10G;
    }
    if (MacType == 0x50001 || MacType == 0x50003) {
        return WYX_MAC_FAMILY_40G;
    }
    if (WyxInRange(MacType, 0x70001, 0x70003)) {
        return WYX_MAC_FAMILY_100G;
    }
    return WYX_MAC_FAMILY_NONE;
}
