// Classification of adapters into the image helpers' MAC family codes.
#include "wyxmacfamily.h"

#include "kepmactypefacts.h"

static bool WyxInRange(uint64_t Value, uint64_t First, uint64_t Last) { return Value >= First && Value <= Last; }

// MAC types 50-52 (KEP_WYX_FAMILY_BY_FIRST_GENERATION_ID): the first device
// IDs of the generation form their own family.
static uint32_t WyxClassifyType50(uint16_t DeviceId)
{
    return (WyxInRange(DeviceId, 0x1049, 0x104D) || WyxInRange(DeviceId, 0x10C4, 0x10C5)) ? 11u : 12u;
}

// MAC types 53-55 (KEP_WYX_FAMILY_BY_SERVED_ID): only the listed device IDs
// are served.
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
    const KEP_MAC_TYPE_FACTS *facts = KepGetMacTypeFacts(MacType);
    if (facts->WyxRule == KEP_WYX_FAMILY_BEFORE_MODULE) {
        return facts->WyxFamily;
    }
    if (ModuleId == KEP_MODULE_ID_10G) {
        return WYX_MAC_FAMILY_10G;
    }
    if (facts->WyxRule == KEP_WYX_FAMILY_BEFORE_DEVICE_ID) {
        return facts->WyxFamily;
    }
    if (DeviceId == 0x1003 || DeviceId == 0x1005) {
        return 4;
    }
    switch (facts->WyxRule) {
    case KEP_WYX_FAMILY_BY_FIRST_GENERATION_ID:
        return WyxClassifyType50(DeviceId);
    case KEP_WYX_FAMILY_BY_SERVED_ID:
        return WyxClassifyType53(DeviceId);
    default:
        return facts->WyxFamily;
    }
}
