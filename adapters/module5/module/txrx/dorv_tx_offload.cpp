// The offload fields of a 40-gigabit transmit data descriptor and the
// context descriptor segmentation needs, built from the offload mode, the
// supported offloads and the packet context the packet builder stored
// (header lengths, IP and L4 kinds, segment size and payload length).
#include "dorv_tx_offload.h"

#include "dorv_i.h"
#include "dorv_txrx.h"
#include "kepadapter.h"
#include "kepbytes.h"
#include "kepoffload.h"

namespace {
// Offload-mode request bits the transmit path serves.
constexpr uint32_t kRequestIpChecksum = 0x1u;
constexpr uint32_t kRequestTcpChecksum = 0x4u;
constexpr uint32_t kRequestUdpChecksum = 0x8u;
constexpr uint32_t kRequestSegmentation = 0x2000u;
constexpr uint32_t kRequestSctpChecksum = 0x200000u;
constexpr uint32_t kRequestChecksums = kRequestIpChecksum | kRequestTcpChecksum | kRequestUdpChecksum |
                                       kRequestSctpChecksum;
// The packet context's IP and L4 kinds.
constexpr uint16_t kIpKindIpv6 = 0;
constexpr uint16_t kIpKindIpv4 = 1;
constexpr uint16_t kL4KindUdp = 0;
constexpr uint16_t kL4KindTcp = 1;
constexpr uint16_t kL4KindSctp = 2;
// Byte offsets of the packet context's fields.
constexpr uint32_t kContextMacLength = 2, kContextIpLength = 4, kContextIpKind = 6, kContextL4Length = 8;
constexpr uint32_t kContextL4Kind = 10, kContextSegmentSize = 20, kContextPayloadLength = 24;

struct Settings {
    uint16_t MacLength;
    uint16_t IpLength;
    uint16_t IpKind;
    uint16_t L4Length;
    uint16_t L4Kind;
    uint32_t SegmentSize;
    uint32_t PayloadLength;
};

Settings SettingsOf(KEP_ADAPTER_HANDLE Handle)
{
    const uint8_t *b = _KepDorvAdapter(Handle)->PacketContext;
    Settings s = {};
    s.MacLength = KepGetLe16(b + kContextMacLength);
    s.IpLength = KepGetLe16(b + kContextIpLength);
    s.IpKind = KepGetLe16(b + kContextIpKind);
    s.L4Length = KepGetLe16(b + kContextL4Length);
    s.L4Kind = KepGetLe16(b + kContextL4Kind);
    s.SegmentSize = KepGetLe32(b + kContextSegmentSize);
    s.PayloadLength = KepGetLe16(b + kContextPayloadLength);
    return s;
}

// A request served: asked for in the offload mode and supported.
bool Serves(KEP_ADAPTER_HANDLE Handle, uint32_t Requests, uint32_t Bit)
{
    return (Requests & Bit) != 0 && KepIsOffloadSupported(Handle, Bit);
}

// Insert-CRC, the header lengths and the checksum kinds the requests ask for.
uint64_t OffloadFields(KEP_ADAPTER_HANDLE Handle, const Settings &s, uint32_t Requests)
{
    uint64_t w1 = DORV_TXD_CMD_ICRC;
    w1 |= (static_cast<uint64_t>(s.MacLength / 2u) & DORV_TXD_MACLEN_MASK) << DORV_TXD_MACLEN_SHIFT;
    w1 |= (static_cast<uint64_t>(s.IpLength / 4u) & DORV_TXD_IPLEN_MASK) << DORV_TXD_IPLEN_SHIFT;
    w1 |= (static_cast<uint64_t>(s.L4Length / 4u) & DORV_TXD_L4LEN_MASK) << DORV_TXD_L4LEN_SHIFT;
    if (Serves(Handle, Requests, kRequestIpChecksum)) {
        const uint64_t kind = s.IpKind == kIpKindIpv6   ? DORV_TXD_IPT_IPV6
                              : s.IpKind == kIpKindIpv4 ? DORV_TXD_IPT_IPV4_CHECKSUM
                                                        : DORV_TXD_IPT_IPV4;
        w1 |= kind << DORV_TXD_IPT_SHIFT;
    }
    const bool tcpOrUdp = KepIsOffloadSupported(Handle, kRequestTcpChecksum) ||
                          KepIsOffloadSupported(Handle, kRequestUdpChecksum);
    if (Serves(Handle, Requests, kRequestTcpChecksum) || Serves(Handle, Requests, kRequestUdpChecksum) ||
        ((Requests & kRequestSctpChecksum) != 0 && tcpOrUdp)) {
        const uint64_t kind = s.L4Kind == kL4KindTcp   ? DORV_TXD_L4T_TCP
                              : s.L4Kind == kL4KindUdp ? DORV_TXD_L4T_UDP
                              : s.L4Kind == kL4KindSctp ? DORV_TXD_L4T_SCTP
                                                        : 0u;
        w1 |= kind << DORV_TXD_L4T_SHIFT;
    }
    return w1;
}
} // namespace

bool _KepDorvTransmitOffloadsActive(KEP_ADAPTER_HANDLE Handle)
{
    return (KepGetOffloadMode(Handle) & (kRequestChecksums | kRequestSegmentation)) != 0;
}

bool _KepDorvSetupOffloadsInDescriptor(KEP_ADAPTER_HANDLE Handle, uint8_t *Data, uint8_t *Context)
{
    if (Data == nullptr || Context == nullptr) {
        return false;
    }
    const Settings s = SettingsOf(Handle);
    uint32_t requests = KepGetOffloadMode(Handle);
    uint64_t w1 = KepGetLe64(Data + 8);
    if (Serves(Handle, requests, kRequestSegmentation)) {
        // Segments need their checksums filled.
        requests |= s.IpKind == kIpKindIpv4 ? kRequestIpChecksum : 0u;
        requests |= s.L4Kind == kL4KindTcp    ? kRequestTcpChecksum
                    : s.L4Kind == kL4KindSctp ? kRequestSctpChecksum
                    : s.L4Kind == kL4KindUdp  ? kRequestUdpChecksum
                                              : 0u;
        KepPutLe64(Data + 8, w1 | OffloadFields(Handle, s, requests));
        KepPutLe64(Context, 0);
        KepPutLe64(Context + 8, DORV_TXD_TYPE_CONTEXT | DORV_TXC_CMD_TSO |
                                    (static_cast<uint64_t>(s.PayloadLength) & DORV_TXC_TSO_LENGTH_MASK)
                                        << DORV_TXC_TSO_LENGTH_SHIFT |
                                    (static_cast<uint64_t>(s.SegmentSize) & DORV_TXC_MSS_MASK) << DORV_TXC_MSS_SHIFT);
        return true;
    }
    if ((requests & kRequestChecksums) != 0) {
        KepPutLe64(Data + 8, w1 | OffloadFields(Handle, s, requests));
    }
    return false;
}
