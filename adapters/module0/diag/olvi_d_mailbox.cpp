// The 1-gigabit IOV mailbox check: the physical function writes one word
// into the first virtual function's mailbox and reads the mailbox back
// through the shared code's mailbox operations.
#include "fumo_api.h"
#include "kepdebugcategories.h"
#include "kepos_debug.h"
#include "kepstatus.h"
#include "olvi_d.h"
#include "olvi_d_hwtests.h"

namespace {
constexpr uint32_t kMessageWord = 0xDEADBEEFu;
constexpr uint16_t kFirstVirtualFunction = 0;
constexpr uint16_t kOneWord = 1;
} // namespace

KEP_STATUS _BroxOlviTestIovMailbox(BROX_ADAPTER_NODE *Node, BROX_ADAPTER_NODE *VirtualNode, int32_t *StopFlag,
                                   uint32_t PeerPresent)
{
    (void)VirtualNode;
    (void)StopFlag;
    (void)PeerPresent;
    fumo_hw *hw = Node != nullptr ? _BroxOlviHwOf(Node) : nullptr;
    if (hw == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    KepDebugPrint(KEP_DEBUG_DIAG, "\n_BroxOlviTestIovMailbox Testing VF Mailbox\n");
    KepDebugPrint(KEP_DEBUG_DIAG, " Sending message 0xDEADBEEF from PF to VF0\n");
    uint32_t message = kMessageWord;
    (void)fumo_write_mbx(hw, &message, kOneWord, kFirstVirtualFunction);
    KepDebugPrint(KEP_DEBUG_DIAG, " Receiving message on VF\n");
    uint32_t received = 0;
    if (fumo_read_mbx(hw, &received, kOneWord, kFirstVirtualFunction) == FUMO_SUCCESS && received == kMessageWord) {
        KepDebugPrint(KEP_DEBUG_DIAG, " Mail sent successfully\n");
        return KEP_SUCCESS;
    }
    KepDebugPrint(KEP_DEBUG_DIAG, " Message was not correct. Received nothing or 0x%08x instead of 0xDEADBEEF\n",
                  received);
    return BROX_STATUS_EXPECTED_PACKET_NOT_RECEIVED;
}
