// Offloads of the 100-gigabit data descriptor: the TSO and tunnel context
// descriptors and the checksum fields of a data descriptor, built from the
// adapter's offload mode and the packet context the packet builder stored
// (its flags, header lengths, IP and L4 kinds, segment size, payload
// length and tunnel lengths).
#include "kepadapter.h"
#include "kepbytes.h"
#include "kepoffload.h"
#include "keppacketcontext.h"
#include "sivo_i.h"
#include "sivo_txrx.h"

bool _KepSivoOffloadsEnabled(KEP_ADAPTER_HANDLE Handle)
{
    return (KepGetOffloadMode(Handle) & (KEP_OFFLOAD_CHECKSUMS | KEP_OFFLOAD_SEGMENTATION)) != 0;
}

void _KepSivoSetupChecksumOffloadInDesc(KEP_ADAPTER_HANDLE Handle, uint8_t *Data)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepSivoGetAdapter(Handle);
    if (adapter == nullptr || Data == nullptr) {
        return;
    }
    const KEP_PACKET_CONTEXT c = KepPacketContextOf(adapter);
    uint64_t high = KepGetLe64(Data + 8);
    high |= static_cast<uint64_t>((c.MacHeaderLength / 2u) & 0x7Fu) << SIVO_TX_MACLEN_SHIFT;
    high |= static_cast<uint64_t>((c.IpHeaderLength / 4u) & 0x7Fu) << SIVO_TX_IPLEN_SHIFT;
    high |= static_cast<uint64_t>((c.L4HeaderLength / 4u) & 0xFu) << SIVO_TX_L4LEN_SHIFT;
    high |= c.IpVersionMark == KEP_PACKET_CONTEXT_IP_IPV6   ? SIVO_TX_CMD_IIPT_LOW
            : c.IpVersionMark == KEP_PACKET_CONTEXT_IP_IPV4 ? SIVO_TX_CMD_IIPT_LOW | SIVO_TX_CMD_IIPT_HIGH
                                                            : SIVO_TX_CMD_IIPT_HIGH;
    if (c.L4Kind == KEP_PACKET_CONTEXT_L4_UDP) {
        high |= SIVO_TX_CMD_L4T_LOW | SIVO_TX_CMD_L4T_HIGH;
    } else if (c.L4Kind == KEP_PACKET_CONTEXT_L4_TCP) {
        high |= SIVO_TX_CMD_L4T_LOW;
    } else if (c.L4Kind == KEP_PACKET_CONTEXT_L4_SCTP) {
        high |= SIVO_TX_CMD_L4T_HIGH;
    }
    KepPutLe64(Data + 8, high);
}

bool _KepSivoSetupHwOffloadInDesc(KEP_ADAPTER_HANDLE Handle, uint8_t *Data, uint8_t *Context)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepSivoGetAdapter(Handle);
    if (adapter == nullptr || Data == nullptr || Context == nullptr) {
        return false;
    }
    const uint32_t mode = KepGetOffloadMode(Handle);
    const KEP_PACKET_CONTEXT c = KepPacketContextOf(adapter);
    if ((mode & KEP_OFFLOAD_SEGMENTATION) != 0) {
        KepPutLe64(Context, 0);
        KepPutLe64(Context + 8, SIVO_TX_DTYPE_CONTEXT | SIVO_TX_CTX_CMD_TSO |
                                    (static_cast<uint64_t>(c.PayloadLength) & SIVO_TX_CTX_TSO_LEN_MASK)
                                        << SIVO_TX_CTX_TSO_LEN_SHIFT |
                                    (static_cast<uint64_t>(c.MaximumSegmentSize) & SIVO_TX_CTX_MSS_MASK)
                                        << SIVO_TX_CTX_MSS_SHIFT);
        _KepSivoSetupChecksumOffloadInDesc(Handle, Data);
        return true;
    }
    if ((mode & KEP_OFFLOAD_CHECKSUMS) == 0) {
        return false;
    }
    _KepSivoSetupChecksumOffloadInDesc(Handle, Data);
    if ((c.Flags & (KEP_PACKET_CONTEXT_NVGRE | KEP_PACKET_CONTEXT_VXLAN)) == 0) {
        return false;
    }
    uint64_t low = SIVO_TX_CTX_TUNNEL_OUTER_IP;
    low |= static_cast<uint64_t>(((c.OuterIpv4HeaderLength & ~0x3u) / 4u) & 0x3Fu) << SIVO_TX_CTX_EIPLEN_SHIFT;
    low |= (c.Flags & KEP_PACKET_CONTEXT_VXLAN) != 0 ? SIVO_TX_CTX_TUNNEL_UDP : SIVO_TX_CTX_TUNNEL_OTHER;
    low |= static_cast<uint64_t>((c.TunnelLength / 2u) & 0x7Fu) << SIVO_TX_CTX_NATLEN_SHIFT;
    KepPutLe64(Context, low);
    KepPutLe64(Context + 8, SIVO_TX_DTYPE_CONTEXT);
    return true;
}
