// What a J63 update leaves for the reset that follows it: the reset level
// the firmware asked for, whether the firmware restricts the reset after
// an update, and whether it takes a unified update; and the NVM sanitize
// operation on the same firmware command road.
#include "device_priv_i.h"
#include "kepdebugcategories.h"
#include "kepos_debug.h"
#include "tesk_i.h"
#include "tesk_j63_flash.h"
#include "tesk_j63_nvm.h"
#include "tesk_j63_update.h"
#include "tesk_tools_aci.h"

namespace {


// The field a query copies out of the module state or the capabilities.
template <typename Out, typename Read>
KEP_STATUS CopyField(KEP_ADAPTER_HANDLE Handle, Out *Value, Read ReadField)
{
    TESK_ADAPTER_INTERFACE *interface = _KepTeskGetInterface(Handle);
    if (!KepIsAdapterHandleValid(Handle) || interface == nullptr || Value == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    *Value = ReadField(*interface);
    return KEP_SUCCESS;
}

} // namespace

KEP_STATUS _KepJ63GetRequiredResetLevel(KEP_ADAPTER_HANDLE Handle, uint32_t *Level)
{
    return CopyField(Handle, Level,
                     [](const TESK_ADAPTER_INTERFACE &I) { return I.State.J63Flash.RequiredResetLevel; });
}

KEP_STATUS _KepJ63IsResetRestrictionSupported(KEP_ADAPTER_HANDLE Handle, bool *Supported)
{
    return CopyField(Handle, Supported,
                     [](const TESK_ADAPTER_INTERFACE &I) { return I.Hw.dev_caps.common_cap.reset_restrict_support != 0; });
}

KEP_STATUS _KepJ63IsNvmUnifiedUpdateSupported(KEP_ADAPTER_HANDLE Handle, bool *Supported)
{
    return CopyField(Handle, Supported,
                     [](const TESK_ADAPTER_INTERFACE &I) { return I.Hw.dev_caps.common_cap.nvm_unified_update != 0; });
}

KEP_STATUS _KepJ63SanitizeOperate(KEP_ADAPTER_HANDLE Handle, uint8_t)
{
    tesk_hw *hw = _KepTeskGetHw(Handle);
    if (!KepIsAdapterHandleValid(Handle) || hw == nullptr) {
        KepDebugPrint(KEP_DEBUG_FLASH, "Invalid adapter handle!");
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    KEP_STATUS status = _KepTeskAcquireToolsAci(Handle);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FLASH, "Acquiring Tools ACI failed.");
        return status;
    }
    const int32_t result = tesk_nvm_sanitize_clean(hw);
    if (result == TESK_ERR_ACI_ERROR) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Clean operation has failed");
        status = KEP_STATUS_ADMINQ_COMMAND_FAILED;
    } else if (result != TESK_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: NVM sanitization admin command failed: %d (%s)\n", static_cast<int>(result),
                      _KepTeskGetLastAciStatusText(Handle));
        status = KEP_STATUS_ADMINQ_COMMAND_FAILED;
    }
    (void)_KepTeskReleaseToolsAci(Handle);
    return status;
}
