// The IPv4 checksum report of a legacy receive descriptor, shared by the
// families that lay it out alike (broxfeatures.h).
#include "broxdiag_engine.h"
#include "broxdiag_txrx.h"
#include "broxfeatures.h"
#include "kepdebugcategories.h"
#include "kepos_debug.h"
#include "kepos_memory.h"
#include "keptxrx.h"

namespace {
constexpr uint32_t kReceiveBufferBytes = 16384;
constexpr uint32_t kDescriptorWords = 4;
// Legacy write-back, word 3: the status byte's IPCS (IPv4 checksum evaluated).
constexpr uint32_t kStatusWord = 3;
constexpr uint32_t kIpChecksumEvaluated = 1u << 6;
}  // namespace

KEP_STATUS _BroxReceiveAndCheckLegacyIpv4Checksum(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters,
                                                  uint32_t ErrorBit, uint8_t *ChecksumGood)
{
    if (Node == nullptr || ChecksumGood == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    auto *buffer = static_cast<uint8_t *>(KEP_ALLOCATE(kReceiveBufferBytes));
    if (buffer == nullptr) {
        return KEP_STATUS_NOT_ENOUGH_SPACE;
    }
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    const uint32_t queue = KepGetCurrentRxQueue(handle);
    uint32_t waiting = _BroxPollForReceivedPackets(Node, queue, BROX_RECEIVE_POLL_TIMEOUT);
    uint32_t w[kDescriptorWords] = {};
    bool accepted = false;
    for (; waiting > 0 && !accepted; waiting--) {
        uint32_t length = kReceiveBufferBytes;
        if (KepReceiveDataAndDescriptorOnQueue(handle, queue, buffer, &length, w, nullptr) != KEP_SUCCESS) {
            break;
        }
        accepted = _BroxCheckPacketAddresses(Node, buffer, Parameters, queue);
    }
    KEP_FREE(buffer);
    if (!accepted) {
        return BROX_STATUS_EXPECTED_PACKET_NOT_RECEIVED;
    }
    if ((w[kStatusWord] & kIpChecksumEvaluated) == 0) {
        KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "IPv4 checksum test failed to set IPCS in RX descriptor.\n");
        return BROX_STATUS_PACKET_VALIDATION_FAILED;
    }
    *ChecksumGood = (w[kStatusWord] & ErrorBit) == 0 ? 1 : 0;
    return KEP_SUCCESS;
}
