// The J63's EEPROM test: the firmware verifies the Shadow RAM's checksum,
// asked through the tools command interface with the flash ownership held
// for reading.
#include "kepadapter.h"
#include "kepdebugcategories.h"
#include "kepos_debug.h"
#include "kepstatus.h"
#include "tesk_d_selftests.h"
#include "tesk_i.h"
#include "tesk_j63_flash.h"
#include "tesk_j63_nvm.h"
#include "tesk_tools_aci.h"

// Asks for the checksum validation while holding two resources, taken in a fixed order: first the
// tools command interface, then the flash ownership. They are given back in reverse, and every
// path after the interface is taken reaches its release. A bad checksum and an interface that
// cannot be had both give BROX_STATUS_EEPROM_TEST_FAILED, while missing flash ownership gives
// KEP_STATUS_NOT_SET.
KEP_STATUS _BroxJ63TestEeprom(BROX_ADAPTER_NODE *Node)
{
    if (Node == nullptr) {
        KepDebugPrint(KEP_DEBUG_DIAG, "Invalid node.\n");
        return KEP_INVALID_PARAMETER;
    }
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    tesk_hw *hw = _KepTeskGetHw(handle);
    if (!KEP_IS_ADAPTER_VALID(static_cast<const KEP_ADAPTER_STRUCTURE *>(handle)) || hw == nullptr) {
        KepDebugPrint(KEP_DEBUG_DIAG, "Invalid handle.\n");
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (_KepTeskAcquireToolsAci(handle) != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_DIAG, "Cannot aquire Tools ACI.\n");
        return BROX_STATUS_EEPROM_TEST_FAILED;
    }
    // Tells whether this call took the ownership itself; one that was already held must stay with
    // its holder.
    bool taken = false;
    KEP_STATUS status = _KepJ63TakeFlashOwnershipUnlessHeld(handle, false, &taken);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_DIAG, "ERROR: Failed to acquire flash ownership\n");
        status = KEP_STATUS_NOT_SET;
    } else {
        const int32_t checked = tesk_nvm_validate_checksum(hw);
        // On success status is still KEP_SUCCESS from taking the ownership, so only a failure
        // needs to set it.
        if (checked != TESK_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_DIAG, "Checksum validation failed. Error: %d.\n", checked);
            status = BROX_STATUS_EEPROM_TEST_FAILED;
        }
        if (taken) {
            KepDebugPrint(KEP_DEBUG_DIAG, "Releasing FLASH ownership\n");
            _KepJ63GiveBackFlashOwnership(handle, taken);
        }
    }
    (void)_KepTeskReleaseToolsAci(handle);
    return status;
}
