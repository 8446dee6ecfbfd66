// Registration of the 100-gigabit module for firmware-log events.
#include "sivo_adapter_ctl.h"

#include "kepos_debug.h"
#include "kepos_time.h"
#include "sivo_fwlog.h"
#include "sivo_i.h"
#include "sivo_svc_i.h"

namespace {

constexpr uint32_t kRegisterAttempts = 3;
constexpr uint32_t kBusyReturnCode = 21;
constexpr uint32_t kRetryMs = 500;


// The delivery mode decides: 0 with polling, 1 for an unknown mode, or
// "go on" (true) for event delivery outside Tools-AQ mode.
bool EventsWanted(sivo_hw *hw, const char *PollingMessage, KEP_STATUS *Result)
{
    if (hw->fwlog_delivery == SIVO_FWLOG_DELIVERY_POLLING) {
        SIVO_MODULE_LOG("%s", PollingMessage);
        *Result = KEP_SUCCESS;
        return false;
    }
    if (hw->fwlog_delivery != SIVO_FWLOG_DELIVERY_EVENTS) {
        *Result = KEP_INVALID_PARAMETER;
        return false;
    }
    if (hw->tools_q_mode != 0) {
        SIVO_MODULE_LOG("Asynchronous FW log event reception unavailable for Tools AQ.\n");
        *Result = KEP_STATUS_FEATURE_NOT_ENABLED;
        return false;
    }
    return true;
}

} // namespace

KEP_STATUS _KepSivoStartFwLogAcquisition(KEP_ADAPTER_HANDLE Handle)
{
    SIVO_MODULE_LOG("Entering %s\n", __func__);
    sivo_hw *hw = _KepSivoGetHw(Handle);
    if (hw == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    KEP_STATUS result = KEP_SUCCESS;
    if (!EventsWanted(hw, "Polling mechanism is used - no need to register for FW logging.\n", &result)) {
        return result;
    }
    for (uint32_t attempt = 1; attempt <= kRegisterAttempts; attempt++) {
        if (sivo_fwlog_register(hw) == 0) {
            SIVO_MODULE_LOG("Successfully registered for FW logging.\n");
            return KEP_SUCCESS;
        }
        if (hw->adminq.sq_last_status != kBusyReturnCode || attempt == kRegisterAttempts) {
            break;
        }
        KepDelayMilliseconds(kRetryMs);
        SIVO_MODULE_LOG("Failed to register for FW logging (attempt nr %d)\n", attempt);
    }
    SIVO_MODULE_LOG("Failed to register for FW logging: SC error 0x%X.\n", hw->adminq.sq_last_status);
    return KEP_STATUS_ADMINQ_COMMAND_FAILED;
}

KEP_STATUS _KepSivoStopFwLogAcquisition(KEP_ADAPTER_HANDLE Handle)
{
    SIVO_MODULE_LOG("Entering %s\n", __func__);
    sivo_hw *hw = _KepSivoGetHw(Handle);
    if (hw == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    KEP_STATUS result = KEP_SUCCESS;
    if (!EventsWanted(hw, "Polling mechanism is used - no need to unregister from FW logging.\n", &result)) {
        return result;
    }
    if (sivo_fwlog_unregister(hw) != 0) {
        SIVO_MODULE_LOG("Failed to unregister from FW logging: SC error 0x%X.\n", hw->adminq.sq_last_status);
        return KEP_STATUS_ADMINQ_COMMAND_FAILED;
    }
    SIVO_MODULE_LOG("Successfully unregistered from FW logging.\n");
    return KEP_SUCCESS;
}
