// The J63 firmware's recovery mode and lockdown state, and the SPDM
// certificate services (the distribution point URL and the certificate
// slots).
#include <cstring>

#include "kepdebugcategories.h"
#include "kepflash.h"
#include "device_priv_i.h"
#include "kephandle.h"
#include "kepos_debug.h"
#include "kepregister.h"
#include "tesk_i.h"
#include "tesk_j63_aci.h"
#include "tesk_j63_fw.h"
#include "tesk_j63_phy_ctrl.h"
#include "tesk_j63_services.h"
#include "tesk_tools_aci.h"

namespace {

constexpr uint32_t kRecoveryRegister = 0xB6134u;
constexpr uint32_t kFwModeShift = 16u;
constexpr uint32_t kFwModeMask = 0xFFu;
constexpr uint32_t kRollbackBit = 0x4u;
constexpr uint32_t kRecovery6Bit = 0x2u;

struct ModeRow {
    uint32_t value;
    uint32_t mode;
};
const ModeRow kModes[] = {
    {0x0B, TESK_FW_MODE_RECOVERY},   {0x30, TESK_FW_MODE_RECOVERY},   {0x0C, TESK_FW_MODE_RECOVERY_2},
    {0x31, TESK_FW_MODE_RECOVERY_2}, {0x33, TESK_FW_MODE_RECOVERY_4},
};

// The lockdown query both forms share: the checks in their order, then the
// capabilities read again under the tools' window.
KEP_STATUS LockdownQuery(KEP_ADAPTER_HANDLE Handle, const char *Routine, bool OutGiven, const char *RecoveryLine,
                         uint8_t *Value, bool Status)
{
    if (!OutGiven) {
        KepDebugPrint(KEP_DEBUG_FLASH, "%s: Returning early, parameter invalid\n", Routine);
        return KEP_INVALID_PARAMETER;
    }
    tesk_hw *hw = _KepTeskGetHw(Handle);
    if (!KepIsAdapterHandleValid(Handle) || hw == nullptr) {
        KepDebugPrint(KEP_DEBUG_FLASH, "%s: Returning early, handle invalid\n", Routine);
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    uint32_t mode = TESK_FW_MODE_NORMAL;
    (void)_KepJ63GetFirmwareRecoveryMode(Handle, &mode);
    if (mode != TESK_FW_MODE_NORMAL && mode != TESK_FW_MODE_ROLLBACK) {
        KepDebugPrint(KEP_DEBUG_FLASH, "%s", RecoveryLine);
        return KEP_INVALID_PARAMETER;
    }
    TeskToolsAciHold tools(Handle);
    if (!tools.Ok()) {
        return tools.Status();
    }
    if (tesk_get_caps(hw) != TESK_SUCCESS) {
        return KEP_STATUS_ADMINQ_COMMAND_FAILED;
    }
    *Value = Status ? hw->dev_caps.common_cap.fw_lockdown_status : hw->dev_caps.common_cap.fw_lockdown_support;
    return KEP_SUCCESS;
}

// The SPDM operations' common checks of the handle and the hardware record.
KEP_STATUS CheckSpdmHandle(KEP_ADAPTER_HANDLE Handle, tesk_hw **Hw)
{
    if (!KepIsAdapterHandleValid(Handle)) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Invalid handle\n");
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    *Hw = _KepTeskGetHw(Handle);
    return KEP_SUCCESS;
}

KEP_STATUS NeedHardware(const tesk_hw *Hw)
{
    if (Hw == nullptr) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Invalid hardware pointer\n");
        return KEP_INVALID_PARAMETER;
    }
    return KEP_SUCCESS;
}

} // namespace

KEP_STATUS _KepJ63GetFirmwareRecoveryMode(KEP_ADAPTER_HANDLE Handle, uint32_t *Mode)
{
    if (Mode == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    uint32_t status = 0;
    (void)KepReadMacRegister32(Handle, TESK_J63_FW_STATUS, &status);
    const uint32_t value = (status >> kFwModeShift) & kFwModeMask;
    for (const ModeRow &row : kModes) {
        if (row.value == value) {
            *Mode = row.mode;
            return KEP_SUCCESS;
        }
    }
    uint32_t recovery = 0;
    (void)KepReadMacRegister32(Handle, kRecoveryRegister, &recovery);
    if ((recovery & kRollbackBit) != 0) {
        *Mode = TESK_FW_MODE_ROLLBACK;
    } else if ((recovery & kRecovery6Bit) != 0) {
        *Mode = TESK_FW_MODE_RECOVERY_6;
    } else {
        *Mode = TESK_FW_MODE_NORMAL;
    }
    return KEP_SUCCESS;
}

KEP_STATUS _KepJ63GetFwLockdownStatus(KEP_ADAPTER_HANDLE Handle, uint8_t *Locked)
{
    return LockdownQuery(Handle, "_KepJ63GetFwLockdownStatus", Locked != nullptr,
                         "_KepJ63GetFwLockdownStatus:Recovery mode detected - can not read the lockdown status.\n",
                         Locked, true);
}

KEP_STATUS _KepJ63GetFwLockdownSupport(KEP_ADAPTER_HANDLE Handle, bool *Supported)
{
    uint8_t value = 0;
    const KEP_STATUS status = LockdownQuery(
        Handle, "_KepJ63GetFwLockdownSupport", Supported != nullptr,
        "_KepJ63GetFwLockdownSupport: Recovery mode detected - skipping check for lockdown support.\n", &value, false);
    if (status == KEP_SUCCESS) {
        *Supported = value != 0;
    }
    return status;
}

KEP_STATUS _KepJ63GetSpdmUrl(KEP_ADAPTER_HANDLE Handle, void *Buffer, void *Size)
{
    tesk_hw *hw = nullptr;
    KEP_STATUS status = CheckSpdmHandle(Handle, &hw);
    if (status != KEP_SUCCESS) {
        return status;
    }
    uint16_t *size = static_cast<uint16_t *>(Size);
    if (Buffer == nullptr || size == nullptr || *size == 0) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Invalid parameter\n");
        return KEP_INVALID_PARAMETER;
    }
    if ((status = NeedHardware(hw)) != KEP_SUCCESS) {
        return status;
    }
    TeskToolsAciHold tools(Handle);
    if (!tools.Ok()) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Could not acquire Tools ACI\n");
        return tools.Status();
    }
    uint16_t length = 0;
    if (tesk_get_distribution_point_url_J63(hw, static_cast<uint8_t *>(Buffer), *size, &length) != TESK_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Could not get distribution point URL.\n");
        status = KEP_STATUS_ADMINQ_COMMAND_FAILED;
    } else {
        *size = length;
    }
    KepDebugPrint(KEP_DEBUG_FLASH, "Releasing Tools ACI\n");
    return status;
}

KEP_STATUS _KepJ63ProgramSpdmCert(KEP_ADAPTER_HANDLE Handle, void *Certificate, uint32_t Length, uint8_t Slot)
{
    tesk_hw *hw = nullptr;
    KEP_STATUS status = CheckSpdmHandle(Handle, &hw);
    if (status != KEP_SUCCESS) {
        return status;
    }
    if (Slot >= TESK_SPDM_CERT_SLOTS || Length == 0 || Certificate == nullptr) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Invalid parameter\n");
        return KEP_INVALID_PARAMETER;
    }
    if ((status = NeedHardware(hw)) != KEP_SUCCESS) {
        return status;
    }
    if (Length > TESK_SPDM_CERT_MAX_BYTES) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Cert file is to big.\n");
        return KEP_INVALID_PARAMETER;
    }
    TeskToolsAciHold tools(Handle);
    if (!tools.Ok()) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Could not acquire Tools ACI\n");
        return tools.Status();
    }
    if (KepAcquireFlashOwnership(Handle, true) != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Failed to acquire flash ownership\n");
        return KEP_STATUS_RESOURCE_UNAVAILABLE;
    }
    if (tesk_program_spdm_cert_slot_J63(hw, Slot, static_cast<const uint8_t *>(Certificate),
                                        static_cast<uint16_t>(Length)) != TESK_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Could not program SPDM cert.\n");
        status = KEP_STATUS_ADMINQ_COMMAND_FAILED;
    }
    KepDebugPrint(KEP_DEBUG_FLASH, "Releasing FLASH ownership\n");
    (void)KepReleaseFlashOwnership(Handle);
    return status;
}
