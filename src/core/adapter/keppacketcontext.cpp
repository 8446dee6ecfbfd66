// Reading the packet-context record an adapter keeps: each field from its
// place in the stored bytes, little-endian.
#include "keppacketcontext.h"

#include <cstring>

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
    c.FcoeFrameLength = KepGetLe16(KEP_CONTEXT_AT(FcoeFrameLength));
    c.OuterIpv4HeaderLength = *KEP_CONTEXT_AT(OuterIpv4HeaderLength);
    c.TunnelLength = *KEP_CONTEXT_AT(TunnelLength);
    *Context = c;
    return KEP_SUCCESS;
}
#undef KEP_CONTEXT_AT

KEP_PACKET_CONTEXT KepPacketContextOf(const KEP_ADAPTER_STRUCTURE *Adapter)
{
    KEP_PACKET_CONTEXT context = {};
    (void)KepReadPacketContext(Adapter, &context);
    return context;
}

namespace {
struct SkippedField {
    uint32_t Bit;
    size_t At;
    size_t Size;
};
constexpr SkippedField kSkippedFields[] = {
    {KEP_PACKET_CONTEXT_SKIP_FLAGS, offsetof(KEP_PACKET_CONTEXT, Flags), sizeof(uint16_t)},
    {KEP_PACKET_CONTEXT_SKIP_IP_VERSION, offsetof(KEP_PACKET_CONTEXT, IpVersionMark), sizeof(uint16_t)},
    {KEP_PACKET_CONTEXT_SKIP_PAYLOAD, offsetof(KEP_PACKET_CONTEXT, PayloadLength), sizeof(uint16_t)},
};

bool Skips(uint32_t Skipped, size_t Byte)
{
    if (Byte == KEP_PACKET_CONTEXT_CHANGED_AT) {
        return true;
    }
    for (const SkippedField &field : kSkippedFields) {
        if ((Skipped & field.Bit) != 0 && Byte >= field.At && Byte < field.At + field.Size) {
            return true;
        }
    }
    return false;
}
} // namespace

void KepStorePacketContext(KEP_ADAPTER_STRUCTURE *Adapter, const char *Record, uint32_t Skipped)
{
    // A copy first: the caller may hand the stored record itself.
    uint8_t fresh[KEP_PACKET_CONTEXT_SIZE];
    std::memcpy(fresh, Record, sizeof fresh);
    uint8_t *stored = Adapter->PacketContext;
    bool changed = false;
    for (size_t i = 0; i < sizeof fresh; i++) {
        changed = changed || (!Skips(Skipped, i) && fresh[i] != stored[i]);
    }
    std::memcpy(stored, fresh, sizeof fresh);
    if (changed) {
        stored[KEP_PACKET_CONTEXT_CHANGED_AT] = 1;
    }
}
