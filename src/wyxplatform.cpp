// Adapter checks from a 4-part device ID, answered by the 100-gigabit family.
#include "kepos.h"
#include "kepsivomactype.h"
#include "wyxplatform.h"

static uint64_t WyxGetSivoMacType(const WYX_4PART_DEVICE_ID *DeviceId)
{
    if (DeviceId == nullptr) {
        return 0;
    }
    uint8_t *record = (uint8_t *)KEP_ALLOCATE(WYX_PCI_CONFIG_RECORD_SIZE);
    if (record == nullptr) {
        return 0;
    }
    _WyxBuildPciConfigRecord(DeviceId, record);
    uint64_t macType = _KepSivoGetMacTypeFromPci(record);
    KEP_FREE(record);
    return macType;
}

bool WyxIsMacType70002(const WYX_4PART_DEVICE_ID *DeviceId) { return WyxGetSivoMacType(DeviceId) == 0x70002; }

bool WyxIsMacType70003(const WYX_4PART_DEVICE_ID *DeviceId) { return WyxGetSivoMacType(DeviceId) == 0x70003; }
