// The 100-gigabit receive checksum check the library's generic receive
// checksum test calls: one packet from the current receive queue and the
// IPv4 header checksum report of its write-back descriptor. The second
// quadword holds done and end of packet in bits 1-0 and the checksum error
// bits in bits 24-22.
#include "broxdiag_engine.h"
#include "broxdiag_txrx.h"
#include "kepbytes.h"
#include "kepos_debug.h"
#include "kepos_memory.h"
#include "kepstatus.h"
#include "keptxrx.h"
#include "sivo_d.h"

namespace {
constexpr uint32_t kBufferBytes = 16 * 1024;
constexpr uint32_t kDescriptorBytes = 32;
constexpr uint32_t kStatusQuadword = 8;
constexpr uint64_t kDoneEop = 0x3;
constexpr uint64_t kChecksumErrors = 0x7ull << 22;
} // namespace

KEP_STATUS _BroxSivoReceiveAndCheckIpv4Checksum(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters,
                                                int32_t *, uint8_t *ChecksumGood)
{
    KepDebugPrint(BROX_DEBUG_ENGINE, "Entering %s\n", "_BroxSivoReceiveAndCheckIpv4Checksum");
    if (Node == nullptr) {
        KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "ERROR: Invalid adapter node.\n");
        return KEP_INVALID_PARAMETER;
    }
    if (ChecksumGood == nullptr) {
        KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "ERROR: Null pointer as parameter.\n");
        return KEP_INVALID_PARAMETER;
    }
    auto *buffer = static_cast<uint8_t *>(KEP_ALLOCATE(kBufferBytes));
    if (buffer == nullptr) {
        KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "Cannot allocate memory for Rx buffer \n");
        return KEP_STATUS_NOT_ENOUGH_SPACE;
    }
    const uint32_t queue = KepGetCurrentRxQueue(Node->AdapterHandle);
    uint8_t descriptor[kDescriptorBytes] = {};
    uint32_t length = kBufferBytes;
    KEP_STATUS status = BROX_STATUS_EXPECTED_PACKET_NOT_RECEIVED;
    if (_BroxPollForReceivedPackets(Node, queue, BROX_RECEIVE_POLL_TIMEOUT) != 0 &&
        KepReceiveDataAndDescriptorOnQueue(Node->AdapterHandle, queue, buffer, &length, descriptor, nullptr) ==
            KEP_SUCCESS &&
        _BroxCheckPacketAddresses(Node, buffer, Parameters, queue)) {
        const uint64_t word = KepGetLe64(descriptor + kStatusQuadword);
        if ((word & kDoneEop) == 0) {
            KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "IPv4 checksum test failed to set IPCS in RX descriptor.\n");
            status = BROX_STATUS_PACKET_VALIDATION_FAILED;
        } else {
            *ChecksumGood = (word & kChecksumErrors) == 0 ? 1 : 0;
            status = KEP_SUCCESS;
        }
    }
    KEP_FREE(buffer);
    return status;
}
