// The IOV mailbox test: virtual function 0 of the adapter sends a 10-byte
// message to the adapter, then the adapter sends the same message back to
// the virtual function; each side must receive it byte for byte. The
// virtual adapter is released on every path.
#include <cstring>

#include "broxdiag_engine.h"
#include "dorv_d_features.h"
#include "kepos_debug.h"
#include "kepprivatetable.h"
#include "kepstatus.h"

namespace {

constexpr uint32_t kVfNumber = 0;
// The diagnostics library's test openings; the access layer takes the
// flag as a byte, whose low bits (0: no VF admin queue) are what it reads.
constexpr uint32_t kVirtualAdapterFlags = 0xFF000000u;
constexpr uint16_t kMessageLength = 10;
constexpr uint8_t kMessage[kMessageLength] = {1, 2, 3, 5, 8, 13, 21, 34, 55, 89};

KEP_STATUS Fail(const char *Message)
{
    KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "%s", Message);
    return BROX_STATUS_IOV_TEST_FAILED;
}

bool SameMessage(const uint8_t *Received, uint16_t Length)
{
    return Length == kMessageLength && std::memcmp(Received, kMessage, kMessageLength) == 0;
}

// Both directions through the created virtual adapter.
KEP_STATUS Exchange(KEP_VIRTUAL_ADAPTER_HANDLE Va)
{
    uint8_t message[kMessageLength];
    std::memcpy(message, kMessage, sizeof(message));
    if (KepVfSendMessageToPf(Va, message, kMessageLength) != KEP_SUCCESS) {
        return Fail("_BroxDorvTestIovMailbox: failed to send message from VF to PF\n");
    }
    uint8_t received[kMessageLength] = {};
    uint16_t length = kMessageLength;
    if (KepPfReceiveMessageFromVf(Va, received, &length) != KEP_SUCCESS) {
        return Fail("_BroxDorvTestIovMailbox: PF failed to receive message from VF\n");
    }
    if (!SameMessage(received, length)) {
        return Fail("_BroxDorvTestIovMailbox: Incorrect message received from VF\n");
    }
    if (KepPfSendMessageToVf(Va, kVfNumber, message, kMessageLength) != KEP_SUCCESS) {
        return Fail("_BroxDorvTestIovMailbox: failed to send message from PF to VF\n");
    }
    std::memset(received, 0, sizeof(received));
    length = kMessageLength;
    if (KepVfReceiveMessageFromPf(Va, received, &length) != KEP_SUCCESS) {
        return Fail("_BroxDorvTestIovMailbox: VF failed to receive message from PF\n");
    }
    if (!SameMessage(received, length)) {
        return Fail("_BroxDorvTestIovMailbox: Incorrect message received from PF\n");
    }
    return KEP_SUCCESS;
}

}  // namespace

KEP_STATUS _BroxDorvTestIovMailbox(BROX_ADAPTER_NODE *Node)
{
    if (Node == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    KEP_VIRTUAL_ADAPTER_HANDLE va = nullptr;
    KEP_STATUS status = KEP_SUCCESS;
    if (KepInitializeVirtualAdapter(Node->AdapterHandle, kVfNumber, &va, static_cast<uint8_t>(kVirtualAdapterFlags)) != KEP_SUCCESS) {
        status = Fail("_BroxDorvTestIovMailbox: failed to initialize virtual adapter\n");
    } else {
        status = Exchange(va);
    }
    // What the creation left behind is released even when it failed.
    if (va != nullptr && KepReleaseVirtualAdapter(va) != KEP_SUCCESS) {
        status = Fail("_BroxDorvTestIovMailbox: failed to release virtual adapter\n");
    }
    return status;
}

KEP_STATUS _BroxDorvTestIov(BROX_ADAPTER_NODE *Node, int32_t *) { return _BroxDorvTestIovMailbox(Node); }
