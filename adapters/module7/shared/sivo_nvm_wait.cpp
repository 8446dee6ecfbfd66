// Waits for the firmware's completion events of NVM commands on the admin
// receive queue. Through the CSR mailbox the answer descriptor is the
// completion, so nothing is waited for.
#include "kepadminq.h"
#include "kepos_debug.h"
#include "kepos_time.h"
#include "sivo_controlq.h"
#include "sivo_i.h"
#include "sivo_nvm.h"
#include "sivo_svc_i.h"

namespace {

constexpr uint32_t kPollDelayUs = 50;
constexpr uint32_t kEmptyDelayUs = 100;
constexpr uint32_t kBudgetPerEvent = 100;
constexpr uint32_t kBudgetPerEmptyPoll = 200;
constexpr uint32_t kBudgetLimit = 149999999;

// Parameter offsets of an NVM command's completion.
constexpr uint32_t kParamOffsetLow = 0;
constexpr uint32_t kParamOffsetHigh = 2;
constexpr uint32_t kParamModule = 4;
constexpr uint32_t kParamLength = 6;

// What one poll of the admin receive queue found.
enum class Poll { Event, Empty, Error };

Poll PollOnce(sivo_hw *Hw, sivo_ctrlq_event *Event, uint16_t *Pending, uint32_t *Budget)
{
    KepDelayMicroseconds(kPollDelayUs);
    *Pending = 0;
    sivo_status status = sivo_receive_rq_event(Hw, &Hw->adminq, Event, Pending);
    if (status == SIVO_SUCCESS) {
        return Poll::Event;
    }
    if (status == SIVO_ERR_AQ_NO_WORK) {
        KepDelayMicroseconds(kEmptyDelayUs);
        *Budget += kBudgetPerEmptyPoll;
        return Poll::Empty;
    }
    KepDebugPrint(kSivoModuleLog, "ERROR: SC error %d on CQ (CQ retval: 0x%X) ", status, Hw->adminq.rq_last_status);
    *Budget += kBudgetPerEvent;
    return Poll::Error;
}

void LogUnconfirmed(uint16_t Opcode)
{
    KepDebugPrint(kSivoModuleLog, "ERROR: Failed to confirm CQ NVM cmd 0x%X - %s", Opcode,
                  KepGetStatusCodeTextOrEmpty(KEP_STATUS_ADMINQ_COMMAND_FAILED));
}

} // namespace

KEP_STATUS _KepSivoWaitForEventCompletion(KEP_ADAPTER_HANDLE Handle, uint16_t Opcode)
{
    sivo_hw *hw = _KepSivoGetHw(Handle);
    if (hw == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (hw->tools_q_in_csr) {
        KepDebugPrint(kSivoModuleLog, "Tools Q is in CSR, there's no need to wait for completion.");
        return KEP_SUCCESS;
    }
    uint32_t budget = 0;
    for (;;) {
        sivo_ctrlq_event event = {};
        uint16_t pending = 0;
        if (PollOnce(hw, &event, &pending, &budget) == Poll::Event) {
            if (KepAdminQGetOpcode(&event.desc) == Opcode) {
                KepDebugPrint(kSivoModuleLog, "Operation completed.");
                return KEP_SUCCESS;
            }
            budget += kBudgetPerEvent;
        }
        if (pending == 0 && budget > kBudgetLimit) {
            LogUnconfirmed(Opcode);
            return KEP_STATUS_ADMINQ_COMMAND_FAILED;
        }
    }
}

KEP_STATUS _KepSivoWaitForNvmUpdateCompletion(KEP_ADAPTER_HANDLE Handle, uint16_t Module, uint32_t Offset,
                                              uint32_t Length, bool LastCommand)
{
    sivo_hw *hw = _KepSivoGetHw(Handle);
    if (hw == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (hw->tools_q_in_csr) {
        return KEP_SUCCESS;
    }
    uint32_t budget = 0;
    for (;;) {
        sivo_ctrlq_event event = {};
        uint16_t pending = 0;
        if (PollOnce(hw, &event, &pending, &budget) == Poll::Event) {
            const KEP_ADMINQ_DESCRIPTOR &desc = event.desc;
            const uint32_t offset = KepAdminQGetParameter16(&desc, kParamOffsetLow) |
                                    (static_cast<uint32_t>(KepAdminQGetParameter8(&desc, kParamOffsetHigh)) << 16);
            const bool ours = KepAdminQGetOpcode(&desc) == SIVO_AQC_OPC_NVM_WRITE && LastCommand &&
                              KepAdminQGetParameter16(&desc, kParamModule) == Module && offset == Offset &&
                              KepAdminQGetParameter16(&desc, kParamLength) == Length;
            if (!ours) {
                return KEP_SUCCESS;
            }
            if (KepAdminQGetReturnValue(&desc) != 0) {
                LogUnconfirmed(SIVO_AQC_OPC_NVM_WRITE);
                return KEP_STATUS_ADMINQ_COMMAND_FAILED;
            }
            KEP_STATUS status = _KepSivoCheckResetLevel(hw->adapter, &desc);
            if (status != KEP_SUCCESS) {
                KepDebugPrint(kSivoModuleLog, "Cannot check required reset level");
            }
            return status;
        }
        if (pending == 0 && budget > kBudgetLimit) {
            return KEP_SUCCESS;
        }
    }
}
