// The receive-side checks the library's generic offload tests call: the
// IPv4 header checksum report and the SCTP CRC report of the receive
// write-back descriptor. Its second quadword holds done and end of packet
// in bits 1-0, the checksum error bits in bits 24-22 and the packet type in
// bits 37-30.
#include <vector>

#include "broxdiag_engine.h"
#include "broxdiag_txrx.h"
#include "dorv_common.h"
#include "dorv_d_features.h"
#include "kepbytes.h"
#include "kepoffload.h"
#include "kepos_debug.h"
#include "kepstatus.h"
#include "keptxrx.h"

namespace {

// Judges received packets by the second quadword of the receive write-back descriptor, for two
// callers that get that quadword differently. The IPv4 check waits on the current receive queue,
// pulls in one packet with its descriptor and reports the checksum verdict through an output byte.
// The SCTP check receives nothing itself: it is handed the quadword and the packet and turns them
// straight into a pass or fail status. Both use the same masks, so a change to one mask moves both
// verdicts.
constexpr uint32_t kBufferBytes = 16 * 1024;
constexpr uint32_t kDescriptorBytes = 32;
constexpr uint32_t kStatusQuadword = 8;
constexpr uint64_t kDoneEop = 0x3;
constexpr uint64_t kChecksumErrors = 0x7ull << 22;
constexpr uint32_t kPacketTypeShift = 30;
constexpr uint64_t kPacketTypeMask = 0xFF;
// The SCTP transmit CRC offload bit of the active offload mode.
constexpr uint32_t kSctpCrcAt = 42;

// The casts come first because a plain byte is promoted to signed int, where a top byte of 0x80 or
// more shifted by 24 would not fit. Bytes 12 34 56 78 give 0x12345678 on a host of either byte
// order.
uint32_t BigEndian32(const uint8_t *Bytes)
{
    return uint32_t(Bytes[0]) << 24 | uint32_t(Bytes[1]) << 16 | uint32_t(Bytes[2]) << 8 | Bytes[3];
}

}  // namespace

// The status and ChecksumGood answer different questions: KEP_SUCCESS with ChecksumGood 0 means
// the packet came and the hardware reported a checksum error. On every failing return ChecksumGood
// is left as the caller set it.
KEP_STATUS _BroxDorvReceiveAndCheckIpv4Checksum(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters,
                                                int32_t *StopFlag, uint8_t *ChecksumGood)
{
    (void)StopFlag; // the wait is bounded by its own time-out
    if (Node == nullptr || ChecksumGood == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    const uint32_t queue = KepGetCurrentRxQueue(Node->AdapterHandle);
    std::vector<uint8_t> buffer(kBufferBytes, 0);
    uint8_t descriptor[kDescriptorBytes] = {};
    if (_BroxPollForReceivedPackets(Node, queue, BROX_RECEIVE_POLL_TIMEOUT) == 0) {
        return BROX_STATUS_EXPECTED_PACKET_NOT_RECEIVED;
    }
    uint32_t length = kBufferBytes;
    // The address check runs only after a successful receive, since before that the buffer holds
    // just zeros. A stray packet therefore ends with the same status as no packet.
    if (KepReceiveDataAndDescriptorOnQueue(Node->AdapterHandle, queue, buffer.data(), &length, descriptor, nullptr) !=
            KEP_SUCCESS ||
        !_BroxCheckPacketAddresses(Node, buffer.data(), Parameters, queue)) {
        return BROX_STATUS_EXPECTED_PACKET_NOT_RECEIVED;
    }
    const uint64_t status = KepGetLe64(descriptor + kStatusQuadword);
    if ((status & kDoneEop) == 0) {
        KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "IPv4 checksum test failed to set IPCS in RX descriptor.\n");
        return BROX_STATUS_PACKET_VALIDATION_FAILED;
    }
    *ChecksumGood = (status & kChecksumErrors) == 0 ? 1 : 0;
    return KEP_SUCCESS;
}

KEP_STATUS _BroxDorvCheckSctpCrc(BROX_ADAPTER_NODE *Node, uint64_t, uint64_t StatusQuadword,
                                 uint32_t ExpectedCrc, const uint8_t *Packet, uint32_t Pass)
{
    if (Node == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    const uint64_t quadword = StatusQuadword;
    // The shift binds tighter than the mask, so bits 37-30 land in bits 7-0 before the cast to a
    // byte.
    const uint32_t entry = dorv_ptype_lookup(static_cast<uint8_t>(quadword >> kPacketTypeShift & kPacketTypeMask));
    if ((entry & DORV_PTYPE_OUTER_IP) == 0 || (quadword & kDoneEop) != kDoneEop) {
        KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "SCTP packet is not recognized.\n");
        return BROX_STATUS_PACKET_VALIDATION_FAILED;
    }
    const bool errors = (quadword & kChecksumErrors) != 0;
    // With SCTP offload active the CRC in the packet itself is compared and Pass plays no part.
    // Without it, only the error bits count: Pass 1 expects an error, any other value expects
    // none.
    if ((KepGetOffloadMode(Node->AdapterHandle) & KEP_OFFLOAD_SCTP_CHECKSUM) != 0) {
        if (Packet == nullptr) {
            return KEP_INVALID_PARAMETER;
        }
        // Offset 42 is 14 bytes of Ethernet header, 20 of IPv4 without options and 8 into the SCTP
        // header, so a VLAN tag or IP options would shift the field. The packet must hold at least
        // 46 bytes.
        const uint32_t crc = BigEndian32(Packet + kSctpCrcAt);
        KepDebugPrint(BROX_DEBUG_ENGINE, "\nPacketChecksum in Rx'd buffer = %08X\n", crc);
        if (!errors && crc == ExpectedCrc) {
            KepDebugPrint(BROX_DEBUG_ENGINE, "SCTP Tx CRC offload passed.\n");
            return KEP_SUCCESS;
        }
        KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "SCTP CRC offload failed.\n");
        KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "Checksum = %08X.  Expected checksum = %08X.\n", crc, ExpectedCrc);
        return BROX_STATUS_PACKET_VALIDATION_FAILED;
    }
    if (Pass == 1) {
        if (errors) {
            KepDebugPrint(BROX_DEBUG_ENGINE, "TestPass1: SCTP CRC error bit set passed.\n");
            return KEP_SUCCESS;
        }
        KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "TestPass1: SCTP CRC error bit set failed.\n");
        return BROX_STATUS_PACKET_VALIDATION_FAILED;
    }
    if (!errors) {
        KepDebugPrint(BROX_DEBUG_ENGINE, "TestPass 0: SCTP CRC error bit not set passed.\n");
        return KEP_SUCCESS;
    }
    KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "TestPass 0: SCTP CRC error bit not set failed.\n");
    return BROX_STATUS_PACKET_VALIDATION_FAILED;
}
