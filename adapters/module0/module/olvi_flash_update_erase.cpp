// The whole-flash erase of the integrated-NVM generations: the FLSW
// device-erase command while the firmware is valid, one retry with the
// erase control bit cleared, and the bit-banged serial erase when the FLSW
// road fails.
#include "kepdebugcategories.h"
#include "kepflashspi.h"
#include "kepflashsw.h"
#include "kepos_debug.h"
#include "kepregister.h"
#include "olvi_fw.h"
#include "olvi_flash_update.h"
#include "olvi_flash_update_i.h"
#include "olvi_i.h"

namespace {

// The device-erase command and the wait for its end.
KEP_STATUS SendEraseAndWait(KEP_ADAPTER_HANDLE Handle, bool *CommandRefused)
{
    *CommandRefused = false;
    KEP_STATUS status = _KepFlswSendCommand(Handle, KEP_FLSW_DEVICE_ERASE, 0);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FAILURE, "Command not valid!\n");
        *CommandRefused = true;
        return status;
    }
    return _KepFlswWaitForDone(Handle, nullptr);
}

// Clears the erase control bit and sends the erase once more.
KEP_STATUS RetryErase(KEP_ADAPTER_HANDLE Handle)
{
    uint32_t control = 0;
    KEP_STATUS status = KepReadMacRegister32(Handle, OLVI_REGISTER_FLASH_ERASE_CONTROL, &control);
    if (status == KEP_SUCCESS) {
        status = KepWriteMacRegister32(Handle, OLVI_REGISTER_FLASH_ERASE_CONTROL,
                                       control & ~OLVI_FLASH_ERASE_CONTROL_BIT19);
    }
    if (status != KEP_SUCCESS) {
        return status;
    }
    bool refused = false;
    status = SendEraseAndWait(Handle, &refused);
    if (status != KEP_SUCCESS && !refused) {
        KepDebugPrint(KEP_DEBUG_FAILURE, "Flash erase timed out.\n");
    }
    return status;
}

} // namespace

KEP_STATUS _KepQ70EraseFlashmage(KEP_ADAPTER_HANDLE Handle)
{
    KepDebugPrint(KEP_DEBUG_FAILURE, "Entering _KepQ70EraseFlashmage\n");
    if (_KepOlviValidAdapter(Handle) == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    uint32_t firmwareState = 0;
    (void)KepReadMacRegister32(Handle, OLVI_REGISTER_FIRMWARE_STATE, &firmwareState);
    bool retry = false;
    if ((firmwareState & OLVI_FIRMWARE_STATE_VALID) != 0) {
        KEP_STATUS status = _KepFlswWaitForDone(Handle, nullptr);
        if (status != KEP_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_FAILURE, "Flash not ready!\n");
        } else {
            bool refused = false;
            status = SendEraseAndWait(Handle, &refused);
            if (status == KEP_SUCCESS) {
                KepDebugPrint(KEP_DEBUG_FAILURE, "Flash erased successfully.\n");
                return KEP_SUCCESS;
            }
            if (!refused) {
                KepDebugPrint(KEP_DEBUG_FAILURE, "Flash erase timed out Retrying.\n");
                retry = true;
            }
        }
    } else {
        KepDebugPrint(KEP_DEBUG_FAILURE, "Firmware is corrupted!.\n");
        retry = true;
    }
    if (retry && RetryErase(Handle) == KEP_SUCCESS) {
        return KEP_SUCCESS;
    }
    KepDebugPrint(KEP_DEBUG_FAILURE, "Erase operation failed using FLSW! Trying to erase using Bit-banging\n");
    return KepSerialEraseFlashImage(Handle);
}
