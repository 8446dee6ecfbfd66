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

// Legacy write-back, word 3: the error byte's IPE.
constexpr uint32_t kIpChecksumError = 1u << 14;
// Advanced write-back: the packet type's SCTP bit (first word), the
// layer-4 check done and layer-4 error bits (third word).
constexpr uint32_t kStatusSctp = 1u << 10;
constexpr uint32_t kErrorL4Checked = 1u << 5;
constexpr uint32_t kErrorCrc = 1u << 29;
constexpr uint32_t kCrcAt = 42;

uint32_t BigEndian32(const uint8_t *Bytes)
{
    return uint32_t(Bytes[0]) << 24 | uint32_t(Bytes[1]) << 16 | uint32_t(Bytes[2]) << 8 | Bytes[3];
}

}  // namespace

KEP_STATUS _BroxOlviReceiveAndCheckIpv4Checksum(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters,
                                                int32_t *, uint8_t *ChecksumGood)
{
    return _BroxReceiveAndCheckLegacyIpv4Checksum(Node, Parameters, kIpChecksumError, ChecksumGood);
}

KEP_STATUS _BroxOlviCheckSctpCrc(BROX_ADAPTER_NODE *Node, uint64_t FirstDescriptorWord, uint64_t SecondDescriptorWord,
                                 uint32_t ExpectedCrc, const uint8_t *Packet, uint32_t Pass)
{
    // The status in the low half of the first word, the errors in the low half of the second.
    const auto statusWord = static_cast<uint32_t>(FirstDescriptorWord);
    const auto errorWord = static_cast<uint32_t>(SecondDescriptorWord);
    if (Node == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    if (KepGetMacType(handle) <= KEP_MAC_TYPE_1G_65) {
        return BROX_STATUS_PACKET_VALIDATION_FAILED;
    }
    const bool crcError = (errorWord & kErrorCrc) != 0;
    if ((statusWord & kStatusSctp) == 0) {
        KepDebugPrint(KEP_DEBUG_DIAG, "SCTP packet is not recognized.\n");
        return BROX_STATUS_PACKET_VALIDATION_FAILED;
    }
    if (KepGetOffloadMode(handle) == KEP_OFFLOAD_SCTP_CHECKSUM) {
        if (Packet == nullptr) {
            return KEP_INVALID_PARAMETER;
        }
        const uint32_t crc = BigEndian32(Packet + kCrcAt);
        return _BroxJudgeSctpTxCrc(crc, ExpectedCrc, crcError);
    }
    if ((errorWord & kErrorL4Checked) == 0) {
        KepDebugPrint(KEP_DEBUG_DIAG, "TestPass 0: SCTP Rx Checksum wasn't enabled.\n");
        return BROX_STATUS_PACKET_VALIDATION_FAILED;
    }
    return _BroxJudgeSctpRxCrc(crcError, Pass);
}
