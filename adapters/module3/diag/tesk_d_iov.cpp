// The 10-gigabit mailbox test of the IOV test: the physical function sends
// one word to the first virtual function's mailbox and the virtual
// function must read that word back.
#include "tesk_d.h"

#include "devicegen_i.h"
#include "devicegen_ops_i.h"
#include "kepdebugcategories.h"
#include "kepos_debug.h"
#include "kepstatus.h"

namespace {
constexpr uint32_t kMessageWord = 0xDEADBEEFu;
constexpr uint16_t kFirstVirtualFunction = 0;
constexpr uint32_t kMailboxWords = 16;

// The access layer's mailbox message: the function, the size in words, the words.
struct MailboxMessage {
    uint16_t Function;
    uint16_t Size;
    uint32_t Words[kMailboxWords];
};
} // namespace

KEP_STATUS _BroxTeskTestIovMailbox(BROX_ADAPTER_NODE *Node, BROX_ADAPTER_NODE *VirtualNode, int32_t *StopFlag,
                                   uint32_t PeerPresent)
{
    (void)StopFlag;
    (void)PeerPresent;
    if (Node == nullptr || VirtualNode == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    KepDebugPrint(KEP_DEBUG_DIAG, "\n_BroxOlviTestIovMailbox Testing VF Mailbox\n");
    KepDebugPrint(KEP_DEBUG_DIAG, " Sending message 0xDEADBEEF from PF to VF0\n");
    MailboxMessage sent = {kFirstVirtualFunction, 1, {kMessageWord}};
    const KEP_STATUS status = KepSendMailboxMessage(Node->AdapterHandle, &sent);
    KepDebugPrint(KEP_DEBUG_DIAG, " Receiving message on VF\n");
    MailboxMessage received = {kFirstVirtualFunction, 1, {}};
    if (status == KEP_SUCCESS && KepReceiveMailboxMessage(VirtualNode->AdapterHandle, &received) == KEP_SUCCESS &&
        received.Words[0] == kMessageWord) {
        KepDebugPrint(KEP_DEBUG_DIAG, " Mail sent successfully\n");
        return KEP_SUCCESS;
    }
    KepDebugPrint(KEP_DEBUG_DIAG, " Message was not correct. Received nothing or 0x%08x instead of 0xDEADBEEF\n",
                  received.Words[0]);
    return BROX_STATUS_EXPECTED_PACKET_NOT_RECEIVED;
}
