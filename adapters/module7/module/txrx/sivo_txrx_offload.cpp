// Offloads of the 100-gigabit data descriptor: the TSO and tunnel context
// descriptors and the checksum fields of a data descriptor, built from the
// adapter's offload mode and the packet context the packet builder stored
// (its flags, header lengths, IP and L4 kinds, segment size, payload
// length and tunnel lengths).
#include "kepadapter.h"
#include "kepbytes.h"
#include "kepoffload.h"
#include "sivo_i.h"
#include "sivo_txrx.h"

namespace {
// Offload-mode request bits.
constexpr uint32_t kModeIpChecksum = 0x1u;
constexpr uint32_t kModeTcpChecksum = 0x4u;
constexpr uint32_t kModeUdpChecksum = 0x8u;
constexpr uint32_t kModeSegmentation = 0x2000u;
constexpr uint32_t kModeSctpChecksum = 0x200000u;
constexpr uint32_t kModeChecksums = kModeIpChecksum | kModeTcpChecksum | kModeUdpChecksum | kModeSctpChecksum;
// Packet-context flags of the tunnel kinds.
constexpr uint16_t kFlagNvgre = 0x800u;
constexpr uint16_t kFlagVxlan = 0x1000u;

// The packet context's fields by byte offset.
struct SivoPacketContext {
    uint16_t Flags;
    uint16_t MacHeaderLength;
    uint16_t IpHeaderLength;
    uint16_t IpKind;
    uint16_t L4HeaderLength;
    uint16_t L4Kind;
    uint32_t SegmentSize;
    uint16_t PayloadLength;
    uint8_t OuterIpHeaderLength;
    uint8_t TunnelLength;
};

SivoPacketContext ContextOf(const KEP_ADAPTER_STRUCTURE *Adapter)
{
    const uint8_t *b = Adapter->PacketContext;
    SivoPacketContext c = {};
    c.Flags = KepGetLe16(b + 0);
    c.MacHeaderLength = KepGetLe16(b + 2);
    c.IpHeaderLength = KepGetLe16(b + 4);
    c.IpKind = KepGetLe16(b + 6);
    c.L4HeaderLength = KepGetLe16(b + 8);
    c.L4Kind = KepGetLe16(b + 10);
    c.SegmentSize = KepGetLe32(b + 20);
    c.PayloadLength = KepGetLe16(b + 24);
    c.OuterIpHeaderLength = b[32];
    c.TunnelLength = b[33];
    return c;
}
} // namespace

bool _KepSivoOffloadsEnabled(KEP_ADAPTER_HANDLE Handle)
{
    return (KepGetOffloadMode(Handle) & (kModeChecksums | kModeSegmentation)) != 0;
}

void _KepSivoSetupChecksumOffloadInDesc(KEP_ADAPTER_HANDLE Handle, uint8_t *Data)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepSivoGetAdapter(Handle);
    if (adapter == nullptr || Data == nullptr) {
        return;
    }
    const SivoPacketContext c = ContextOf(adapter);
    uint64_t high = KepGetLe64(Data + 8);
    high |= static_cast<uint64_t>((c.MacHeaderLength / 2u) & 0x7Fu) << SIVO_TX_MACLEN_SHIFT;
    high |= static_cast<uint64_t>((c.IpHeaderLength / 4u) & 0x7Fu) << SIVO_TX_IPLEN_SHIFT;
    high |= static_cast<uint64_t>((c.L4HeaderLength / 4u) & 0xFu) << SIVO_TX_L4LEN_SHIFT;
    high |= c.IpKind == 0 ? SIVO_TX_CMD_IIPT_LOW : c.IpKind == 1 ? SIVO_TX_CMD_IIPT_LOW | SIVO_TX_CMD_IIPT_HIGH
                                                                : SIVO_TX_CMD_IIPT_HIGH;
    if (c.L4Kind == 0) {
        high |= SIVO_TX_CMD_L4T_LOW | SIVO_TX_CMD_L4T_HIGH;
    } else if (c.L4Kind == 1) {
        high |= SIVO_TX_CMD_L4T_LOW;
    } else if (c.L4Kind == 2) {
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
    const SivoPacketContext c = ContextOf(adapter);
    if ((mode & kModeSegmentation) != 0) {
        KepPutLe64(Context, 0);
        KepPutLe64(Context + 8, SIVO_TX_DTYPE_CONTEXT | SIVO_TX_CTX_CMD_TSO |
                                    (static_cast<uint64_t>(c.PayloadLength) & SIVO_TX_CTX_TSO_LEN_MASK)
                                        << SIVO_TX_CTX_TSO_LEN_SHIFT |
                                    (static_cast<uint64_t>(c.SegmentSize) & SIVO_TX_CTX_MSS_MASK)
                                        << SIVO_TX_CTX_MSS_SHIFT);
        _KepSivoSetupChecksumOffloadInDesc(Handle, Data);
        return true;
    }
    if ((mode & kModeChecksums) == 0) {
        return false;
    }
    _KepSivoSetupChecksumOffloadInDesc(Handle, Data);
    if ((c.Flags & (kFlagNvgre | kFlagVxlan)) == 0) {
        return false;
    }
    uint64_t low = SIVO_TX_CTX_TUNNEL_OUTER_IP;
    low |= static_cast<uint64_t>(((c.OuterIpHeaderLength & ~0x3u) / 4u) & 0x3Fu) << SIVO_TX_CTX_EIPLEN_SHIFT;
    low |= (c.Flags & kFlagVxlan) != 0 ? SIVO_TX_CTX_TUNNEL_UDP : SIVO_TX_CTX_TUNNEL_OTHER;
    low |= static_cast<uint64_t>((c.TunnelLength / 2u) & 0x7Fu) << SIVO_TX_CTX_NATLEN_SHIFT;
    KepPutLe64(Context, low);
    KepPutLe64(Context + 8, SIVO_TX_DTYPE_CONTEXT);
    return true;
}
