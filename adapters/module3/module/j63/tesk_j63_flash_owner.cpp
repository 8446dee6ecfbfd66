// J63 flash mode and flash ownership: the tools own the flash while they
// hold the firmware's NVM resource, taken under Tools-ACI ownership. In the
// blank-flash modes there is no resource and both calls succeed at once.
#include "device_priv_i.h"
#include "kepadapter.h"
#include "kepdebugcategories.h"
#include "kepflash.h"
#include "kepos_debug.h"
#include "tesk_i.h"
#include "tesk_j63_aci.h"
#include "tesk_j63_flash.h"
#include "tesk_j63_nvm.h"
#include "tesk_tools_aci.h"

namespace {

constexpr uint32_t kDebugFlashError = KEP_DEBUG_FLASH | KEP_DEBUG_FAILURE;
// The Tools-ACI status the firmware gives when another agent holds the resource.
constexpr uint32_t kAciStatusNotPermitted = 1u;

bool IsBlankMode(uint32_t Mode) { return Mode == TESK_J63_FLASH_MODE_BLANK || Mode == TESK_J63_FLASH_MODE_GLOBAL_BLANK; }

TESK_J63_FLASH_STATE *FlashState(KEP_ADAPTER_HANDLE Handle)
{
    TESK_ADAPTER_INTERFACE *interface = _KepTeskGetInterface(Handle);
    return interface != nullptr ? &interface->State.J63Flash : nullptr;
}

// The handle check both calls open with.
bool HandleIsSound(KEP_ADAPTER_HANDLE Handle, const char *Routine)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepTeskGetAdapter(Handle);
    if (adapter == nullptr || !KepIsAdapterStructureValid(adapter, __FILE__, __LINE__) ||
        _KepTeskGetInterface(Handle) == nullptr) {
        KepDebugPrintWithLocation(kDebugFlashError, Routine, __LINE__, "Adapter handle is not correct: %p\n",
                                  Handle);
        return false;
    }
    return true;
}

} // namespace

uint32_t _KepJ63GetFlashMode(KEP_ADAPTER_HANDLE Handle)
{
    TESK_ADAPTER_INTERFACE *interface = _KepTeskGetInterface(Handle);
    if (interface == nullptr) {
        return TESK_J63_FLASH_MODE_NORMAL;
    }
    const TESK_J63_NVM_FACTS &facts = interface->State.J63Nvm;
    if (facts.GlobalBlankFlashDetected) {
        return TESK_J63_FLASH_MODE_GLOBAL_BLANK;
    }
    if (facts.BlankFlashDetected) {
        return TESK_J63_FLASH_MODE_BLANK;
    }
    return facts.FlashSizeBit ? TESK_J63_FLASH_MODE_DEBUG : TESK_J63_FLASH_MODE_NORMAL;
}

bool _KepJ63IsFlashOwned(KEP_ADAPTER_HANDLE Handle)
{
    const TESK_J63_FLASH_STATE *state = FlashState(Handle);
    return state != nullptr && state->FlashOwned;
}

KEP_STATUS _KepJ63AcquireFlashOwnership(KEP_ADAPTER_HANDLE Handle, bool ForWrite)
{
    // Step 1.
    if (!HandleIsSound(Handle, __func__)) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    TESK_J63_FLASH_STATE *state = FlashState(Handle);
    // Step 2.
    if (state->FlashOwned) {
        KepDebugPrintWithLocation(KEP_DEBUG_FLASH, __func__, __LINE__, "Flash ownership already taken - skipping\n");
        return KEP_SUCCESS;
    }
    // Step 3.
    if (IsBlankMode(_KepJ63GetFlashMode(Handle))) {
        KepDebugPrintWithLocation(KEP_DEBUG_FLASH, __func__, __LINE__,
                                  "Blank flash mode detected - flash ownership is not required\n");
        return KEP_SUCCESS;
    }
    // Step 4.
    KEP_STATUS status = _KepTeskAcquireToolsAci(Handle);
    if (status != KEP_SUCCESS) {
        KepDebugPrintWithLocation(kDebugFlashError, __func__, __LINE__, "Acquiring Tools ACI failed.");
        return status;
    }
    // Step 5.
    tesk_hw *hw = _KepTeskGetHw(Handle);
    const int32_t shared = tesk_acquire_nvm(hw, ForWrite ? TESK_NVM_RES_WRITE : TESK_NVM_RES_READ);
    if (shared != 0) {
        KepDebugPrintWithLocation(kDebugFlashError, __func__, __LINE__,
                                  "tesk_acquire_nvm failed - TESK STATUS: %d, admin command status: '%s'\n",
                                  static_cast<int>(shared), _KepTeskAciStatusText(hw->aci_last_status));
        status = hw->aci_last_status == kAciStatusNotPermitted ? KEP_STATUS_RESOURCE_BUSY
                                                                : KEP_STATUS_ADMINQ_COMMAND_FAILED;
    } else {
        // Step 6.
        KepDebugPrint(KEP_DEBUG_FLASH, "FLASH ownership succesfully acquired (%s) \n", ForWrite ? "Write" : "Read");
        state->FlashOwned = true;
    }
    // Step 7.
    (void)_KepTeskReleaseToolsAci(Handle);
    return status;
}

KEP_STATUS _KepJ63ReleaseFlashOwnership(KEP_ADAPTER_HANDLE Handle)
{
    if (!HandleIsSound(Handle, __func__)) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    TESK_J63_FLASH_STATE *state = FlashState(Handle);
    if (!state->FlashOwned) {
        KepDebugPrintWithLocation(KEP_DEBUG_FLASH, __func__, __LINE__, "Flash ownership not taken - skipping\n");
        return KEP_SUCCESS;
    }
    if (IsBlankMode(_KepJ63GetFlashMode(Handle))) {
        KepDebugPrintWithLocation(KEP_DEBUG_FLASH, __func__, __LINE__,
                                  "Blank flash mode detected - flash ownership is not required\n");
        return KEP_SUCCESS;
    }
    const KEP_STATUS status = _KepTeskAcquireToolsAci(Handle);
    if (status != KEP_SUCCESS) {
        KepDebugPrintWithLocation(kDebugFlashError, __func__, __LINE__, "Acquiring Tools ACI failed.");
        return status;
    }
    tesk_release_nvm(_KepTeskGetHw(Handle));
    state->FlashOwned = false;
    KepDebugPrintWithLocation(KEP_DEBUG_FLASH, __func__, __LINE__, "FLASH ownership released\n");
    (void)_KepTeskReleaseToolsAci(Handle);
    return KEP_SUCCESS;
}

KEP_STATUS _KepJ63TakeFlashOwnershipUnlessHeld(KEP_ADAPTER_HANDLE Handle, bool ForWrite, bool *Taken)
{
    *Taken = false;
    if (_KepJ63IsFlashOwned(Handle)) {
        return KEP_SUCCESS;
    }
    const KEP_STATUS status = KepAcquireFlashOwnership(Handle, ForWrite);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(kDebugFlashError, "ERROR: Failed to acquire flash ownership\n");
        return status;
    }
    *Taken = true;
    return KEP_SUCCESS;
}

void _KepJ63GiveBackFlashOwnership(KEP_ADAPTER_HANDLE Handle, bool Taken)
{
    if (!Taken) {
        return;
    }
    KepDebugPrint(KEP_DEBUG_FLASH, "Releasing FLASH ownership\n");
    (void)KepReleaseFlashOwnership(Handle);
}
