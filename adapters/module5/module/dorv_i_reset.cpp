// Resets of a 40-gigabit adapter (EMP, global, core and PF) and the waits
// that follow them; ResetAdapterEx keeps the adapter usable by restarting
// its admin queue and, with transmit/receive, the adapter.
#include "dorv_common.h"
#include "dorv_i.h"
#include "dorv_rx_ctl.h"
#include "dorv_services.h"
#include "devicegen_ops_i.h"
#include "kepbringup.h"
#include "kepdebugcategories.h"
#include "keptxrx.h"
#include "devicegen_i.h"
#include "kepos_debug.h"
#include "kepos_time.h"
#include "kepregister.h"

namespace {
constexpr uint32_t kTriggerEmp = 4;
constexpr uint32_t kTriggerGlobal = 2;
constexpr uint32_t kTriggerCore = 1;
constexpr uint32_t kResetPolls = 600;
constexpr uint32_t kResetPollWaitMs = 100;
constexpr uint32_t kResetSettleMs = 2500;
constexpr uint32_t kRegisterLessWaitMs = 2000;
constexpr uint32_t kReadyPolls = 20;
constexpr uint32_t kReadyPollWaitMs = 100;
constexpr uint32_t kRssHashEnable0 = 0x245900u;
constexpr uint32_t kRssHashEnable1 = 0x245980u;
constexpr KEP_STATUS kUnknownResetType = KEP_INVALID_PARAMETER;


bool ResetInProgress(KEP_ADAPTER_HANDLE Handle)
{
    return (KepReadMacRegister32Value(Handle, DORV_GLGEN_RSTAT) & DORV_GLGEN_RSTAT_BUSY_MASK) != 0;
}

bool FirmwareReady(KEP_ADAPTER_HANDLE Handle)
{
    return (KepReadMacRegister32Value(Handle, DORV_GLNVM_ULD) & DORV_GLNVM_ULD_READY) == DORV_GLNVM_ULD_READY;
}

// Global and core resets: up to 600 reads 100 ms apart, then 2.5 s settle.
KEP_STATUS PollResetStatus(KEP_ADAPTER_HANDLE Handle, const char *Failure)
{
    for (uint32_t read = 0; read < kResetPolls; read++) {
        if (!ResetInProgress(Handle)) {
            KepDelayMilliseconds(kResetSettleMs);
            return KEP_SUCCESS;
        }
        KepDelayMilliseconds(kResetPollWaitMs);
    }
    KepDebugPrint(KEP_DEBUG_BUS_SCAN, "%s", Failure);
    return KEP_STATUS_ADAPTER_RESET_FAILED;
}

KEP_STATUS TriggerAndPoll(KEP_ADAPTER_HANDLE Handle, uint32_t Trigger, const char *WriteFailure,
                          const char *PollFailure)
{
    KEP_STATUS status = _KepDorvAqWriteRegister32(Handle, DORV_GLGEN_RTRIG, Trigger);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "%s", WriteFailure);
        return status;
    }
    return PollResetStatus(Handle, PollFailure);
}

KEP_STATUS PfReset(KEP_ADAPTER_HANDLE Handle)
{
    struct dorv_hw *hw = _KepDorvHw(Handle);
    if (dorv_pf_reset(hw) != DORV_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "PF reset failed\n");
        return KEP_STATUS_ADAPTER_RESET_FAILED;
    }
    KEP_STATUS status = KEP_SUCCESS;
    if (!FirmwareReady(Handle) && _KepDorvWaitForEmpReset(Handle) != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Waiting for EMPR after PFR error failed\n");
        status = KEP_STATUS_ADAPTER_RESET_FAILED;
    }
    dorv_write_rx_ctl(hw, kRssHashEnable1, 0);
    dorv_write_rx_ctl(hw, kRssHashEnable0, 0);
    return status;
}
} // namespace

KEP_STATUS _KepDorvResetAdapter(KEP_ADAPTER_HANDLE Handle)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s\n", __func__);
    struct dorv_hw *hw = _KepDorvHw(Handle);
    const bool blank = _KepDorvGetFlashMode(Handle) == DORV_FLASH_MODE_BLANK;
    const uint32_t type = blank && !hw->admin_queue_started_once && _KepDorvAdapter(Handle)->InitFlags != 0
                              ? DORV_RESET_GLOBAL
                              : DORV_RESET_PF;
    KEP_STATUS status = _KepDorvResetAdapterEx(Handle, type);
    hw->veb_seid = 0;
    return status;
}

KEP_STATUS _KepDorvResetAdapterEx(KEP_ADAPTER_HANDLE Handle, uint32_t ResetType)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepDorvAdapter(Handle);
    struct dorv_hw *hw = _KepDorvHw(Handle);
    if (adapter->InitFlags == 0) {
        return _KepDorvResetByType(Handle, ResetType);
    }
    (void)KepStopAdapter(Handle);
    KEP_STATUS status = _KepDorvResetByType(Handle, ResetType);
    if (status != KEP_SUCCESS) {
        return status;
    }
    if (!KepIsDriverlessMode()) {
        status = KepShutdownAdminQ(Handle);
        if (status != KEP_SUCCESS) {
            return status;
        }
        if (hw->admin_queue_started_once) {
            status = KepInitializeAdminQ(Handle, hw->aq.num_asq_entries);
            if (status != KEP_SUCCESS) {
                return status;
            }
        }
    }
    if ((adapter->InitFlags & DORV_INIT_TXRX) == 0) {
        return KEP_SUCCESS;
    }
    hw->current_tx_queue = 0;
    hw->current_rx_queue = 0;
    (void)KepResetTransmitBuffers(Handle);
    status = KepStartAdapter(Handle);
    (void)KepSetCurrentTxQueue(Handle, 0);
    (void)KepSetCurrentRxQueue(Handle, 0);
    return status;
}

KEP_STATUS _KepDorvResetByType(KEP_ADAPTER_HANDLE Handle, uint32_t ResetType)
{
    switch (ResetType) {
    case DORV_RESET_EMP: {
        KEP_STATUS status = _KepDorvAqWriteRegister32(Handle, DORV_GLGEN_RTRIG, kTriggerEmp);
        if (status != KEP_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_BUS_SCAN, "EMP reset failure: write to DORV_GLGEN_RTRIG register failed\n");
            return status;
        }
        return _KepDorvWaitForEmpReset(Handle);
    }
    case DORV_RESET_GLOBAL:
        return TriggerAndPoll(Handle, kTriggerGlobal,
                              "Global reset failure: write to DORV_GLGEN_RTRIG register failed\n",
                              "Global reset polling failed to complete.\n");
    case DORV_RESET_CORE:
        return TriggerAndPoll(Handle, kTriggerCore, "Core reset failure: write to DORV_GLGEN_RTRIG register failed\n",
                              "Core reset polling failed to complete.\n");
    case DORV_RESET_PF:
        return PfReset(Handle);
    case DORV_RESET_VF:
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "VF reset currently not supported.\n");
        return KEP_STATUS_NOT_IMPLEMENTED;
    case DORV_RESET_EMP_AQ:
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "EMP AQ reset not supported.\n");
        return KEP_STATUS_NOT_IMPLEMENTED;
    default:
        return kUnknownResetType;
    }
}

KEP_STATUS _KepDorvWaitForEmpReset(KEP_ADAPTER_HANDLE Handle)
{
    if (!_KepDorvAreRegistersAccessible(Handle)) {
        KepDelayMilliseconds(kRegisterLessWaitMs);
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "EMP reset - waiting for reset (MAC Registers no accessible).\n");
        return KEP_STATUS_TIMEOUT;
    }
    const uint32_t delay = KepReadMacRegister32Value(Handle, DORV_GLGEN_RSTCTL) & DORV_GLGEN_RSTCTL_DELAY_MASK;
    uint32_t waits = 0;
    bool busy = true;
    for (uint32_t read = 0; read < kResetPolls; read++) {
        busy = ResetInProgress(Handle);
        if (!busy || read + 1 == kResetPolls) {
            break;
        }
        KepDelayMilliseconds(read == 0 ? delay * kResetPollWaitMs : kResetPollWaitMs);
        waits++;
    }
    if (busy) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "ERROR: EMP Image Update: EMP reset timeout after %d + %d [ms].\n",
                      delay * kResetPollWaitMs, kResetPolls * kResetPollWaitMs);
        return KEP_STATUS_TIMEOUT;
    }
    if (waits != 0) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "EMP Image Update: EMP reset done after %d + %d [ms]\n",
                      delay * kResetPollWaitMs, (waits - 1) * kResetPollWaitMs);
    }
    for (uint32_t read = 0; read < kReadyPolls; read++) {
        if (FirmwareReady(Handle)) {
            if (read != 0) {
                KepDebugPrint(KEP_DEBUG_BUS_SCAN, "EMP Image Update: FW ready after EMPR (+%d[ms])\n",
                              read * kReadyPollWaitMs);
            }
            KepDebugPrint(KEP_DEBUG_BUS_SCAN, "EMP reset - waiting for reset done finished successfuly.\n");
            return KEP_SUCCESS;
        }
        if (read + 1 < kReadyPolls) {
            KepDelayMilliseconds(kReadyPollWaitMs);
        }
    }
    KepDebugPrint(KEP_DEBUG_BUS_SCAN, "ERROR: EMP Image Update: waiting for FW readiness after EMPR timed out\n");
    return KEP_STATUS_TIMEOUT;
}
