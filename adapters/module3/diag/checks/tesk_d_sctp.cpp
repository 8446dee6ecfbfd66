// The 10-gigabit receive-side SCTP check of the generic SCTP offload tests:
// the descriptor must show an SCTP packet; with the transmit CRC offload on,
// the CRC the adapter put in the packet must be the expected one, and
// without it the descriptor's CRC error bit must match the pass (pass 1
// sends bad CRCs, pass 0 good ones). Behind a CTS L2 or SIA tag the SCTP
// header sits 20 bytes (the IPv4 header) behind the tag header, whose
// length the packet's header list holds.
#include "broxfeatures.h"
#include "broxpacket.h"
#include "kepdebugcategories.h"
#include "kepmactypes.h"
#include "kepoffload.h"
#include "kepos_debug.h"
#include "kepstatus.h"
#include "tesk_d_checks.h"

namespace {

// The MAC types that check SCTP: J23 up to the virtual functions.
constexpr uint64_t kFirstSctpMac = KEP_MAC_TYPE_10G_J23;
constexpr uint64_t kLastSctpMac = 0x30063u;
constexpr uint32_t kStatusSctp = 1u << 10;
constexpr uint32_t kErrorSctpChecked = 1u << 5;
constexpr uint32_t kErrorCrc = 1u << 30;
// The offload bits: SCTP transmit CRC, and the two tags whose header
// stands in for the MAC header (their bits are the tag kinds' bits).
constexpr uint32_t kTunnelOffloads = BROX_TAG_KIND_CTSL2 | BROX_TAG_KIND_SIA;
constexpr uint32_t kSctpHeader = 34;
constexpr uint32_t kIpv4Header = 20;
constexpr uint32_t kCrcInHeader = 8;

uint32_t BigEndian32(const uint8_t *Bytes)
{
    return uint32_t(Bytes[0]) << 24 | uint32_t(Bytes[1]) << 16 | uint32_t(Bytes[2]) << 8 | Bytes[3];
}

}  // namespace

KEP_STATUS _BroxTeskCheckSctpCrc(BROX_ADAPTER_NODE *Node, uint64_t FirstDescriptorWord, uint64_t SecondDescriptorWord,
                                 uint32_t ExpectedCrc, const uint8_t *Packet, uint32_t Pass)
{
    // The status in the low half of the first word, the errors in the low half of the second.
    const auto statusWord = static_cast<uint32_t>(FirstDescriptorWord);
    const auto errorWord = static_cast<uint32_t>(SecondDescriptorWord);
    if (Node == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    const uint64_t macType = KepGetMacType(handle);
    if (macType < kFirstSctpMac || macType > kLastSctpMac) {
        return BROX_STATUS_PACKET_VALIDATION_FAILED;
    }
    if ((statusWord & kStatusSctp) == 0 || (errorWord & kErrorSctpChecked) == 0) {
        KepDebugPrint(KEP_DEBUG_DIAG, "SCTP packet is not recognized.\n");
        return BROX_STATUS_PACKET_VALIDATION_FAILED;
    }
    const bool crcError = (errorWord & kErrorCrc) != 0;
    const uint32_t mode = KepGetOffloadMode(handle);
    if ((mode & KEP_OFFLOAD_SCTP_CHECKSUM) != 0) {
        if (Packet == nullptr) {
            return KEP_INVALID_PARAMETER;
        }
        const uint32_t header = (mode & kTunnelOffloads) != 0
                                    ? _BroxGetTagHeaderLength(Node, mode & kTunnelOffloads) + kIpv4Header
                                    : kSctpHeader;
        const uint32_t crc = BigEndian32(Packet + header + kCrcInHeader);
        return _BroxJudgeSctpTxCrc(crc, ExpectedCrc, crcError);
    }
    return _BroxJudgeSctpRxCrc(crcError, Pass);
}
