// Reading the packet-context record an adapter keeps: each field from its
// place in the stored bytes, little-endian.
#include "keppacketcontext.h"

#include "kepbytes.h"

#define KEP_CONTEXT_AT(Field) (Bytes + offsetof(KEP_PACKET_CONTEXT, Field))

KEP_STATUS KepReadPacketContext(const KEP_ADAPTER_STRUCTURE *Adapter, KEP_PACKET_CONTEXT *Context)
{
    if (Adapter == nullptr || Context == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    const uint8_t *Bytes = Adapter->PacketContext;
    KEP_PACKET_CONTEXT c = {};
    c.Flags = KepGetLe16(KEP_CONTEXT_AT(Flags));
    c.MacHeaderLength = KepGetLe16(KEP_CONTEXT_AT(MacHeaderLength));
    c.IpHeaderLength = KepGetLe16(KEP_CONTEXT_AT(IpHeaderLength));
    c.IpVersionMark = KepGetLe16(KEP_CONTEXT_AT(IpVersionMark));
    c.L4HeaderLength = KepGetLe16(KEP_CONTEXT_AT(L4HeaderLength));
    c.L4Kind = KepGetLe16(KEP_CONTEXT_AT(L4Kind));
    c.SnapMark = *KEP_CONTEXT_AT(SnapMark);
    c.TcpChecksumOffset = KepGetLe16(KEP_CONTEXT_AT(TcpChecksumOffset));
    c.L4Offset = KepGetLe16(KEP_CONTEXT_AT(L4Offset));
    c.MaximumSegmentSize = KepGetLe32(KEP_CONTEXT_AT(MaximumSegmentSize));
    c.PayloadLength = KepGetLe16(KEP_CONTEXT_AT(PayloadLength));
    c.Constant = KepGetLe16(KEP_CONTEXT_AT(Constant));
    c.TrailerLength = *KEP_CONTEXT_AT(TrailerLength);
    c.Changed = *KEP_CONTEXT_AT(Changed);
    c.OuterIpv4HeaderLength = *KEP_CONTEXT_AT(OuterIpv4HeaderLength);
    c.TunnelLength = *KEP_CONTEXT_AT(TunnelLength);
    *Context = c;
    return KEP_SUCCESS;
}
#undef KEP_CONTEXT_AT
