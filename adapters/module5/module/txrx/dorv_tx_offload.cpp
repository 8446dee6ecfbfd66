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
#include "keppacketcontext.h"

namespace {
// A request served: asked for in the offload mode and supported.
bool Serves(KEP_ADAPTER_HANDLE Handle, uint32_t Requests, uint32_t Bit)
{
    return (Requests & Bit) != 0 && KepIsOffloadSupported(Handle, Bit);
}

// Insert-CRC, the header lengths and the checksum kinds the requests ask for.
uint64_t OffloadFields(KEP_ADAPTER_HANDLE Handle, const KEP_PACKET_CONTEXT &s, uint32_t Requests)
{
    uint64_t w1 = DORV_TXD_CMD_ICRC;
    w1 |= (static_cast<uint64_t>(s.MacHeaderLength / 2u) & DORV_TXD_MACLEN_MASK) << DORV_TXD_MACLEN_SHIFT;
    w1 |= (static_cast<uint64_t>(s.IpHeaderLength / 4u) & DORV_TXD_IPLEN_MASK) << DORV_TXD_IPLEN_SHIFT;
    w1 |= (static_cast<uint64_t>(s.L4HeaderLength / 4u) & DORV_TXD_L4LEN_MASK) << DORV_TXD_L4LEN_SHIFT;
    if (Serves(Handle, Requests, KEP_OFFLOAD_IP_CHECKSUM)) {
        const uint64_t kind = s.IpVersionMark == KEP_PACKET_CONTEXT_IP_IPV6   ? DORV_TXD_IPT_IPV6
                              : s.IpVersionMark == KEP_PACKET_CONTEXT_IP_IPV4 ? DORV_TXD_IPT_IPV4_CHECKSUM
                                                                              : DORV_TXD_IPT_IPV4;
        w1 |= kind << DORV_TXD_IPT_SHIFT;
    }
    const bool tcpOrUdp = KepIsOffloadSupported(Handle, KEP_OFFLOAD_TCP_CHECKSUM) ||
                          KepIsOffloadSupported(Handle, KEP_OFFLOAD_UDP_CHECKSUM);
    if (Serves(Handle, Requests, KEP_OFFLOAD_TCP_CHECKSUM) || Serves(Handle, Requests, KEP_OFFLOAD_UDP_CHECKSUM) ||
        ((Requests & KEP_OFFLOAD_SCTP_CHECKSUM) != 0 && tcpOrUdp)) {
        const uint64_t kind = s.L4Kind == KEP_PACKET_CONTEXT_L4_TCP    ? DORV_TXD_L4T_TCP
                              : s.L4Kind == KEP_PACKET_CONTEXT_L4_UDP  ? DORV_TXD_L4T_UDP
                              : s.L4Kind == KEP_PACKET_CONTEXT_L4_SCTP ? DORV_TXD_L4T_SCTP
                                                                       : 0u;
        w1 |= kind << DORV_TXD_L4T_SHIFT;
    }
    return w1;
}
} // namespace

bool _KepDorvTransmitOffloadsActive(KEP_ADAPTER_HANDLE Handle)
{
    return (KepGetOffloadMode(Handle) & (KEP_OFFLOAD_CHECKSUMS | KEP_OFFLOAD_SEGMENTATION)) != 0;
}

bool _KepDorvSetupOffloadsInDescriptor(KEP_ADAPTER_HANDLE Handle, uint8_t *Data, uint8_t *Context)
{
    if (Data == nullptr || Context == nullptr) {
        return false;
    }
    const KEP_PACKET_CONTEXT s = KepPacketContextOf(_KepDorvAdapter(Handle));
    uint32_t requests = KepGetOffloadMode(Handle);
    uint64_t w1 = KepGetLe64(Data + 8);
    if (Serves(Handle, requests, KEP_OFFLOAD_SEGMENTATION)) {
        // Segments need their checksums filled.
        requests |= s.IpVersionMark == KEP_PACKET_CONTEXT_IP_IPV4 ? KEP_OFFLOAD_IP_CHECKSUM : 0u;
        requests |= s.L4Kind == KEP_PACKET_CONTEXT_L4_TCP    ? KEP_OFFLOAD_TCP_CHECKSUM
                    : s.L4Kind == KEP_PACKET_CONTEXT_L4_SCTP ? KEP_OFFLOAD_SCTP_CHECKSUM
                    : s.L4Kind == KEP_PACKET_CONTEXT_L4_UDP  ? KEP_OFFLOAD_UDP_CHECKSUM
                                                             : 0u;
        KepPutLe64(Data + 8, w1 | OffloadFields(Handle, s, requests));
        KepPutLe64(Context, 0);
        KepPutLe64(Context + 8, DORV_TXD_TYPE_CONTEXT | DORV_TXC_CMD_TSO |
                                    (static_cast<uint64_t>(s.PayloadLength) & DORV_TXC_TSO_LENGTH_MASK)
                                        << DORV_TXC_TSO_LENGTH_SHIFT |
                                    (static_cast<uint64_t>(s.MaximumSegmentSize) & DORV_TXC_MSS_MASK) << DORV_TXC_MSS_SHIFT);
        return true;
    }
    if ((requests & KEP_OFFLOAD_CHECKSUMS) != 0) {
        KepPutLe64(Data + 8, w1 | OffloadFields(Handle, s, requests));
    }
    return false;
}
