// Shadow-RAM word access of the port tool on a device's main adapter.
#include "kepeeprom.h"
#include "kord_hw_i.h"
#include "kord_log.h"

KORD_STATUS _KordReadShadowram16(KORD_DEVICE *Device, uint32_t Address, uint16_t *Value)
{
    KEP_ADAPTER_HANDLE handle = _KordGetMainHandle(Device);
    if (handle == nullptr || Value == nullptr) {
        return KORD_HW_MISSING_ARGUMENT;
    }
    KEP_STATUS kep = KepReadEeprom16(handle, Address, Value);
    if (kep != KEP_SUCCESS) {
        KORD_LOG_FAILURE("KepReadEeprom16 status", kep);
        return KORD_ADAPTER_ACCESS_FAILED;
    }
    return KORD_SUCCESS;
}

KORD_STATUS _KordReadShadowramBuffer16(KORD_DEVICE *Device, uint32_t Address, uint16_t *Words, uint32_t Count)
{
    KEP_ADAPTER_HANDLE handle = _KordGetMainHandle(Device);
    if (handle == nullptr || Words == nullptr || Count == 0) {
        return KORD_HW_MISSING_ARGUMENT;
    }
    KEP_STATUS kep = KepReadEepromBuffer16(handle, Address, Count, Words);
    if (kep != KEP_SUCCESS) {
        KORD_LOG_FAILURE("KepReadEepromBuffer16 status", kep);
        return KORD_ADAPTER_ACCESS_FAILED;
    }
    return KORD_SUCCESS;
}

KORD_STATUS _KordWriteShadowram16(KORD_DEVICE *Device, uint32_t Address, uint16_t Value)
{
    KEP_ADAPTER_HANDLE handle = _KordGetMainHandle(Device);
    if (handle == nullptr) {
        return KORD_HW_MISSING_ARGUMENT;
    }
    KEP_STATUS kep = KepWriteEeprom16(handle, Address, Value);
    if (kep != KEP_SUCCESS) {
        KORD_LOG_FAILURE("KepWriteEeprom16 status", kep);
        return KORD_ADAPTER_ACCESS_FAILED;
    }
    return KORD_SUCCESS;
}

KORD_STATUS _KordWriteShadowramBuffer16(KORD_DEVICE *Device, uint32_t Address, const uint16_t *Words, uint32_t Count)
{
    KEP_ADAPTER_HANDLE handle = _KordGetMainHandle(Device);
    if (handle == nullptr || Words == nullptr || Count == 0) {
        return KORD_HW_MISSING_ARGUMENT;
    }
    for (uint32_t i = 0; i < Count; i++) {
        KEP_STATUS kep = KepWriteEeprom16(handle, Address + i, Words[i]);
        if (kep != KEP_SUCCESS) {
            KORD_LOG_FAILURE("KepWriteEeprom16 status", kep);
            return KORD_ADAPTER_ACCESS_FAILED;
        }
    }
    return KORD_SUCCESS;
}
