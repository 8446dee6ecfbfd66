// The PF's side of the mailbox messages of the diagnostics: a message sent
// to a VF's mailbox, and one received from it once the VF has posted it.
#include "kepos_debug.h"
#include "kepos_time.h"
#include "kepstatus.h"
#include "tesk_api.h"
#include "tesk_i.h"
#include "tesk_mbx.h"
#include "tesk_mbx_message.h"
#include "tesk_virt.h"

namespace {
// The VF request bits of the PF's interrupt causes (one per VF, mod 32).
constexpr uint32_t kVfRequestCauses = 0x0710;
constexpr uint32_t kReceivePolls = 1000;
constexpr uint32_t kReceivePollMs = 5;
} // namespace

KEP_STATUS _KepTeskSendMailboxMessage(KEP_ADAPTER_HANDLE Handle, void *Message)
{
    tesk_hw *hw = _KepTeskGetHw(Handle);
    if (hw == nullptr || Message == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    if (tesk_write_mbx(hw, TeskMbxMessageWords(Message), TeskMbxMessageSize(Message), TeskMbxMessageVf(Message)) !=
        TESK_SUCCESS) {
        return KEP_STATUS_TIMEOUT;
    }
    return KEP_SUCCESS;
}

KEP_STATUS _KepTeskReceiveMailboxMessage(KEP_ADAPTER_HANDLE Handle, void *Message)
{
    tesk_hw *hw = _KepTeskGetHw(Handle);
    if (hw == nullptr || Message == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    const uint16_t vf = TeskMbxMessageVf(Message);
    const uint32_t bit = 1u << (vf % 32);
    for (uint32_t i = 0; i < kReceivePolls; i++) {
        if ((tesk_read_reg(hw, kVfRequestCauses) & bit) != 0) {
            return tesk_read_mbx(hw, TeskMbxMessageWords(Message), TeskMbxMessageSize(Message), vf) == TESK_SUCCESS
                       ? KEP_SUCCESS
                       : KEP_STATUS_TIMEOUT;
        }
        KepDelayMilliseconds(kReceivePollMs);
    }
    return KEP_STATUS_TIMEOUT;
}
