// The 1-gigabit receive checks of the generic checksum and SCTP CRC
// offload tests (olvi_d_checks.h).
#include "olvi_d_checks.h"

#include "broxdiag_engine.h"
#include "broxdiag_txrx.h"
#include "broxfeatures.h"
#include "kepdebugcategories.h"
#include "kepmactypes.h"
#include "kepoffload.h"
#include "kepos_debug.h"
#include "kepos_memory.h"
#include "keptxrx.h"

namespace {

constexpr uint32_t kReceiveBufferBytes = 16384;
constexpr uint32_t kDescriptorWords = 4;
// Legacy write-back, word 3: the status byte's IPCS (IPv4 checksum
// evaluated) and the error byte's IPE.
constexpr uint32_t kStatusWord = 3;
constexpr uint32_t kIpChecksumEvaluated = 1u << 6;
constexpr uint32_t kIpChecksumError = 1u << 14;
// Advanced write-back: the packet type's SCTP bit (first word), the
// layer-4 check done and layer-4 error bits (third word).
constexpr uint32_t kStatusSctp = 1u << 10;
constexpr uint32_t kErrorL4Checked = 1u << 5;
constexpr uint32_t kErrorCrc = 1u << 29;
constexpr uint32_t kSctpTxCrcOffload = 0x200000u;
constexpr uint32_t kCrcAt = 42;

uint32_t BigEndian32(const uint8_t *Bytes)
{
    return uint32_t(Bytes[0]) << 24 | uint32_t(Bytes[1]) << 16 | uint32_t(Bytes[2]) << 8 | Bytes[3];
}

}  // namespace

KEP_STATUS _BroxOlviReceiveAndCheckIpv4Checksum(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters,
                                                int32_t *, uint8_t *ChecksumGood)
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
    *ChecksumGood = (w[kStatusWord] & kIpChecksumError) == 0 ? 1 : 0;
    return KEP_SUCCESS;
}

KEP_STATUS _BroxOlviCheckSctpCrc(BROX_ADAPTER_NODE *Node, uint32_t DescriptorStatus, uint32_t DescriptorErrors,
                                 uint32_t ExpectedCrc, const uint8_t *Packet, uint32_t Pass)
{
    if (Node == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    if (KepGetMacType(handle) <= KEP_MAC_TYPE_1G_65) {
        return BROX_STATUS_PACKET_VALIDATION_FAILED;
    }
    const bool crcError = (DescriptorErrors & kErrorCrc) != 0;
    if ((DescriptorStatus & kStatusSctp) == 0) {
        KepDebugPrint(KEP_DEBUG_DIAG, "SCTP packet is not recognized.\n");
        return BROX_STATUS_PACKET_VALIDATION_FAILED;
    }
    if (KepGetOffloadMode(handle) == kSctpTxCrcOffload) {
        if (Packet == nullptr) {
            return KEP_INVALID_PARAMETER;
        }
        const uint32_t crc = BigEndian32(Packet + kCrcAt);
        return _BroxJudgeSctpTxCrc(crc, ExpectedCrc, crcError);
    }
    if ((DescriptorErrors & kErrorL4Checked) == 0) {
        KepDebugPrint(KEP_DEBUG_DIAG, "TestPass 0: SCTP Rx Checksum wasn't enabled.\n");
        return BROX_STATUS_PACKET_VALIDATION_FAILED;
    }
    return _BroxJudgeSctpRxCrc(crcError, Pass);
}
