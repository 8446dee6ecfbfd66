// The 40-gigabit EEPROM test: with the tools admin queue and the flash
// read ownership held, the Shadow RAM's valid mark and NVM checksum.
#include "broxdiag_engine.h"
#include "devicegen_i.h"
#include "dorv_d_selftests.h"
#include "dorv_d_shared.h"
#include "dorv_i.h"
#include "dorv_module_aq.h"
#include "kepflash.h"
#include "kepos_debug.h"
#include "kepstatus.h"

KEP_STATUS _BroxDorvTestEeprom(BROX_ADAPTER_NODE *Node)
{
    KepDebugPrint(BROX_DEBUG_ENGINE, "Entering %s\n", "_BroxDorvTestEeprom");
    if (Node == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    (void)KepStopAdapter(handle);
    if (_KepDorvAcquireToolsAq(handle, true) != KEP_SUCCESS) {
        return BROX_STATUS_EEPROM_TEST_FAILED;
    }
    KEP_STATUS status = BROX_STATUS_EEPROM_TEST_FAILED;
    if (KepAcquireFlashOwnership(handle, false) == KEP_SUCCESS) {
        if (dorv_diag_nvm_check(_KepDorvHw(handle)) == DORV_SUCCESS) {
            status = KEP_SUCCESS;
        }
        (void)KepReleaseFlashOwnership(handle);
    }
    (void)_KepDorvReleaseToolsAq(handle);
    return status;
}
