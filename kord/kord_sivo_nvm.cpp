// The PFA pointer and the bank-selected NVM word reads of the 100-gigabit
// back end.
#include "kepeeprom.h"
#include "kepflash.h"
#include "kord_hw_i.h"
#include "kord_log.h"
#include "kord_sivo_nvm.h"

KORD_STATUS _KordGetPfaOffset(KORD_DEVICE *Device, uint16_t *PfaAddress)
{
    KORD_TRACE_ENTRY();
    KORD_STATUS status = _KordReadShadowram16(Device, KORD_SIVO_SR_PFA_POINTER, PfaAddress);
    if (status != KORD_SUCCESS) {
        KORD_LOG_FAILURE("_KordReadShadowram16 status", status);
    }
    return status;
}

KORD_STATUS _KordSivoReadNvmBank16(KORD_DEVICE *Device, uint32_t Address, uint16_t *Value)
{
    KORD_TRACE_ENTRY();
    KEP_ADAPTER_HANDLE handle = _KordGetMainHandle(Device);
    if (handle == nullptr || Value == nullptr) {
        return KORD_INVALID_PARAMETER;
    }
    uint16_t control = 0;
    KEP_STATUS kep = KepReadEeprom16(handle, KORD_SIVO_SR_CONTROL, &control);
    if (kep != KEP_SUCCESS) {
        KORD_LOG_FAILURE("KepReadEeprom16 status", kep);
        return KORD_ADAPTER_ACCESS_FAILED;
    }
    uint32_t bank = 0;
    if ((control & KORD_SIVO_SECOND_BANK_ACTIVE) != 0) {
        uint16_t size = 0;
        kep = KepReadEeprom16(handle, KORD_SIVO_SR_BANK_SIZE, &size);
        if (kep != KEP_SUCCESS) {
            KORD_LOG_FAILURE("KepReadEeprom16 status", kep);
            return KORD_ADAPTER_ACCESS_FAILED;
        }
        bank = size * KORD_SIVO_BANK_UNIT_BYTES;
    }
    kep = KepReadFlash16(handle, bank + 2u * Address, Value);
    if (kep != KEP_SUCCESS) {
        KORD_LOG_FAILURE("KepReadFlash16 status", kep);
        return KORD_ADAPTER_ACCESS_FAILED;
    }
    return KORD_SUCCESS;
}
