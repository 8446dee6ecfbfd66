// The part-number (PBA) string of a 40-gigabit adapter, read from its Shadow
// RAM under flash ownership.
#include "dorv_aq_cmds.h"
#include "dorv_data_services.h"
#include "dorv_flash.h"
#include "dorv_i.h"
#include "kepdebugcategories.h"
#include "kepos_debug.h"

KEP_STATUS _KepDorvReadPartNumberString(KEP_ADAPTER_HANDLE Handle, char *Text, uint32_t *Size)
{
    if (Text == nullptr || Size == nullptr || *Size == 0) {
        return KEP_INVALID_PARAMETER;
    }
    KEP_STATUS status = _KepDorvAcquireFlashOwnership(Handle, false);
    if (status != KEP_SUCCESS) {
        return status;
    }
    if (dorv_read_pba_string(_KepDorvHw(Handle), reinterpret_cast<uint8_t *>(Text), *Size) != DORV_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "ERROR: Failed to read Part Number string.\n");
        status = KEP_STATUS_EEPROM_READ_FAILED;
    }
    (void)_KepDorvReleaseFlashOwnership(Handle);
    return status;
}
