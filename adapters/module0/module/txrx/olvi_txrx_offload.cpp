// The offload contexts of a 1-gigabit advanced transmit: which offloads the
// mode word and the packet context ask for, the checksum and segmentation
// context in the advanced (MAC ids from 63) or the extended (MAC ids 20 to
// 62) format, and the MAC-security, IPsec, time-stamp and MAC id 64 tag
// bits of the data and context descriptors.
#include "devicegen_ops_i.h"
#include "kepdebugcategories.h"
#include "kepoffload.h"
#include "keppacketcontext.h"
#include "kepos_debug.h"
#include "olvi_i.h"
#include "olvi_txrx.h"

namespace {
constexpr uint32_t kDebugDump = KEP_DEBUG_TX_SETUP | KEP_DEBUG_RX_SETUP | KEP_DEBUG_TXRX_LOOP;
constexpr uint32_t kSaModeWord = 10;

uint32_t SetIf(uint32_t Word, uint32_t Bit, bool On) { return On ? Word | Bit : Word & ~Bit; }

void Dump(const char *Format, const uint32_t *w) { KepDebugPrint(kDebugDump, Format, w[1], w[0], w[3], w[2]); }

// The IP, TCP and UDP command bits and the header lengths of an advanced context.
void AdvancedHeaderFields(const KEP_PACKET_CONTEXT &c, uint32_t *Context)
{
    Context[2] = SetIf(Context[2], 1u << 10, c.IpVersionMark == KEP_PACKET_CONTEXT_IP_IPV4);
    Context[2] = SetIf(Context[2], 1u << 11, c.L4Kind == KEP_PACKET_CONTEXT_L4_TCP);
    Context[0] |= static_cast<uint32_t>(c.MacHeaderLength) << 9 | c.IpHeaderLength;
}
} // namespace

KEP_STATUS _KepOlviBuildAdvancedContextDescriptor(KEP_ADAPTER_HANDLE Handle, uint32_t *Data, uint32_t *Context,
                                                  uint8_t *ContextNeeded)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepOlviTxRxAdapter(Handle);
    if (adapter == nullptr || adapter->MacType < KEP_MAC_TYPE_1G_63) {
        return KEP_STATUS_NOT_IMPLEMENTED;
    }
    const uint32_t m = KepGetOffloadMode(Handle);
    const KEP_PACKET_CONTEXT c = KepPacketContextOf(adapter);
    const bool segmentation = (m & KEP_OFFLOAD_SEGMENTATION) != 0;
    Data[2] |= 1u << 25;
    Data[3] |= (m & (KEP_OFFLOAD_SEGMENTATION | KEP_OFFLOAD_IP_CHECKSUM | KEP_OFFLOAD_TCP_CHECKSUM)) != 0 ? 0x300u : 0x200u;
    if (segmentation) {
        Data[2] |= 1u << 31;
        Data[3] |= static_cast<uint32_t>(c.PayloadLength) << 14;
    }
    Dump("\nDataDesc: LowPart: %08X, %08X\t HighPart: %08X, %08X\n", Data);
    if (Context == nullptr) {
        return KEP_SUCCESS;
    }
    if (ContextNeeded != nullptr) {
        *ContextNeeded = 1;
    }
    AdvancedHeaderFields(c, Context);
    Context[2] = SetIf(Context[2], 1u << 12, c.L4Kind == KEP_PACKET_CONTEXT_L4_SCTP) | OLVI_TX_CONTEXT_KIND;
    if (segmentation) {
        Context[3] |= c.MaximumSegmentSize << 16 | static_cast<uint32_t>(c.L4HeaderLength) << 8;
        Context[2] = SetIf(Context[2], 1u << 9, c.SnapMark != 0);
    }
    Dump("\nContextDesc: LowPart: %08X, %08X\t HighPart: %08X, %08X\n", Context);
    return KEP_SUCCESS;
}

KEP_STATUS _KepOlviBuildExtendedContextDescriptor(KEP_ADAPTER_HANDLE Handle, uint32_t *Data, uint32_t *Context)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepOlviTxRxAdapter(Handle);
    if (adapter == nullptr || adapter->MacType < KEP_MAC_TYPE_1G_20 || adapter->MacType > KEP_MAC_TYPE_1G_62) {
        return KEP_STATUS_NOT_IMPLEMENTED;
    }
    const uint32_t m = KepGetOffloadMode(Handle);
    const KEP_PACKET_CONTEXT c = KepPacketContextOf(adapter);
    const bool segmentation = (m & KEP_OFFLOAD_SEGMENTATION) != 0;
    Data[2] |= 0x29100000u | (segmentation ? 0x6000000u : 0x2000000u);
    Data[3] |= (m & (KEP_OFFLOAD_SEGMENTATION | KEP_OFFLOAD_TCP_CHECKSUM)) != 0 ? 0x300u : 0x100u;
    if (Context == nullptr) {
        return KEP_SUCCESS;
    }
    Context[2] = SetIf(Context[2], 1u << 25, c.IpVersionMark == KEP_PACKET_CONTEXT_IP_IPV4);
    Context[2] = SetIf(Context[2], 1u << 24, c.L4Kind == KEP_PACKET_CONTEXT_L4_TCP) | OLVI_TX_CLASS_CONTEXT;
    const uint32_t l = c.MacHeaderLength & 0xFFu;
    Context[0] |= l | ((l + c.Constant) & 0xFFu) << 8 | (l + c.IpHeaderLength - 1u) << 16;
    Context[1] |= (c.L4Offset & 0xFFu) | (c.TcpChecksumOffset & 0xFFu) << 8;
    if (segmentation) {
        Context[2] |= 0x24000000u | c.PayloadLength;
        Context[3] |= c.MaximumSegmentSize << 16 |
                      static_cast<uint32_t>(c.MacHeaderLength + c.IpHeaderLength + c.L4HeaderLength) << 8;
        Context[2] = SetIf(Context[2], 1u << 30, c.SnapMark != 0);
    }
    KepDebugPrint(KEP_DEBUG_TXRX_LOOP, "Context Desc: Lower: 0x%08x'%08x  Upper: 0x%08x'%08x\n", Context[1], Context[0], Context[3],
                  Context[2]);
    return KEP_SUCCESS;
}

KEP_STATUS _KepOlviBuildChecksumContext(KEP_ADAPTER_HANDLE Handle, uint32_t *Data, uint32_t *Context,
                                        uint8_t *ContextNeeded)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepOlviTxRxAdapter(Handle);
    if (adapter == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (adapter->MacType > KEP_MAC_TYPE_1G_62) {
        return _KepOlviBuildAdvancedContextDescriptor(Handle, Data, Context, ContextNeeded);
    }
    if (adapter->MacType >= KEP_MAC_TYPE_1G_20) {
        const KEP_STATUS status = _KepOlviBuildExtendedContextDescriptor(Handle, Data, Context);
        if (ContextNeeded != nullptr) {
            *ContextNeeded = 1;
        }
        return status;
    }
    return KEP_STATUS_NOT_IMPLEMENTED;
}

KEP_STATUS _KepOlviSetupQuellbindInDescriptor(KEP_ADAPTER_HANDLE Handle, uint32_t *Data)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepOlviTxRxAdapter(Handle);
    if (adapter == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    const uint64_t macId = adapter->MacType;
    if (macId == KEP_MAC_TYPE_1G_64) {
        Data[2] |= 1u << 18;
    } else if ((macId >= KEP_MAC_TYPE_1G_52 && macId <= KEP_MAC_TYPE_1G_55) ||
               (macId >= KEP_MAC_TYPE_1G_57 && macId <= KEP_MAC_TYPE_1G_62)) {
        Data[2] |= 1u << 28;
    } else {
        return KEP_STATUS_NOT_IMPLEMENTED;
    }
    KepDebugPrint(kDebugDump, "Tx Desc: ");
    KepPrintDescriptor(Data, 0);
    return KEP_SUCCESS;
}

KEP_STATUS _KepOlviSetupIpsecInDescriptor(KEP_ADAPTER_HANDLE Handle, uint32_t *Data, uint32_t *Context)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepOlviTxRxAdapter(Handle);
    if (Data == nullptr || Context == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    if (adapter == nullptr || adapter->MacType != KEP_MAC_TYPE_1G_64) {
        return KEP_STATUS_NOT_IMPLEMENTED;
    }
    const KEP_PACKET_CONTEXT c = KepPacketContextOf(adapter);
    Data[3] |= 0x400u;
    AdvancedHeaderFields(c, Context);
    Context[2] |= OLVI_TX_CONTEXT_KIND;
    KEP_IPSEC_SA_ENTRY entry = {};
    const uint8_t sa = KepGetCurrentIpsecSa(Handle, reinterpret_cast<uint8_t *>(&entry));
    Context[1] |= sa;
    Context[2] |= c.TrailerLength;
    const uint32_t mode = entry.Words[kSaModeWord];
    if (mode == 2) {
        Context[2] |= 0x6000u;
    } else if (mode == 1) {
        Context[2] = (Context[2] | 0x2000u) & ~0x4000u;
    } else {
        Context[2] &= ~0x6000u;
    }
    return KEP_SUCCESS;
}

KEP_STATUS _KepOlviSetupTimesyncInDescriptor(KEP_ADAPTER_HANDLE Handle, uint32_t *Data)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepOlviTxRxAdapter(Handle);
    if (adapter == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    const uint64_t macId = adapter->MacType;
    if (macId >= KEP_MAC_TYPE_1G_64) {
        Data[2] |= 1u << 19;
    } else if (macId == KEP_MAC_TYPE_1G_31 || macId == KEP_MAC_TYPE_1G_52) {
        Data[3] |= 1u << 4;
    } else {
        return KEP_STATUS_NOT_IMPLEMENTED;
    }
    KepDebugPrint(KEP_DEBUG_TXRX_LOOP, "Timesync Tx Desc - Lower: 0x%08x'%08x  Upper: 0x%08x'%08x\n", Data[1], Data[0], Data[3],
                  Data[2]);
    return KEP_SUCCESS;
}

KEP_STATUS _KepOlviSetupOffload80000InDescriptor(KEP_ADAPTER_HANDLE Handle, uint32_t *Data, uint32_t *Context)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepOlviTxRxAdapter(Handle);
    if (Context != nullptr) {
        Context[2] |= OLVI_TX_CONTEXT_KIND;
    }
    if (adapter == nullptr || adapter->MacType != KEP_MAC_TYPE_1G_64) {
        return KEP_STATUS_NOT_IMPLEMENTED;
    }
    Data[3] |= 1u << 7;
    KepDebugPrint(kDebugDump, "Tx Desc: ");
    KepPrintDescriptor(Data, 0);
    return KEP_SUCCESS;
}

KEP_STATUS _KepOlviBuildTransmitOffloads(KEP_ADAPTER_HANDLE Handle, uint32_t Queue, uint32_t *Data, uint32_t *Context,
                                         uint8_t *ContextNeeded)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepOlviTxRxAdapter(Handle);
    const KEP_OLVI_TX_QUEUE *queue = _KepOlviTxQueueOf(Handle, Queue);
    if (adapter == nullptr || queue == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (queue->DescriptorType != OLVI_DESCRIPTOR_ADVANCED) {
        return KEP_SUCCESS;
    }
    uint8_t needed = 0;
    const uint32_t m = KepGetOffloadMode(Handle);
    const uint32_t f = KepPacketContextOf(adapter).Flags;
    KEP_STATUS status = KEP_SUCCESS;
    constexpr uint32_t kTcpWork = KEP_OFFLOAD_SEGMENTATION | KEP_OFFLOAD_TCP_CHECKSUM;
    constexpr uint32_t kIpv4 = KEP_PACKET_CONTEXT_IPV4 | KEP_PACKET_CONTEXT_IPV4_OPTIONS;
    if ((m & (kTcpWork | KEP_OFFLOAD_IP_CHECKSUM | KEP_OFFLOAD_SCTP_CHECKSUM)) != 0 && f != 0) {
        const bool skip = ((f & KEP_PACKET_CONTEXT_TCP) == 0 && (m & kTcpWork) != 0) ||
                          ((f & KEP_PACKET_CONTEXT_SCTP) == 0 && (m & KEP_OFFLOAD_SCTP_CHECKSUM) != 0) ||
                          ((m & KEP_OFFLOAD_IP_CHECKSUM) != 0 && (f & kIpv4) == 0);
        if (!skip) {
            status = _KepOlviBuildChecksumContext(Handle, Data, Context, &needed);
        }
    }
    if ((m & KEP_OFFLOAD_MAC_SECURITY) != 0 && adapter->ApiState.Quellbind.TransmitMode != 0) {
        needed = 0;
        status = _KepOlviSetupQuellbindInDescriptor(Handle, Data);
    } else if ((m & KEP_OFFLOAD_IPSEC) != 0) {
        status = _KepOlviSetupIpsecInDescriptor(Handle, Data, Context);
        needed = status == KEP_SUCCESS ? 1 : needed;
    }
    if ((m & KEP_OFFLOAD_TIMESYNC) != 0) {
        needed = 0;
        status = _KepOlviSetupTimesyncInDescriptor(Handle, Data);
    }
    if ((m & KEP_OFFLOAD_BCN_TAG) != 0) {
        status = _KepOlviSetupOffload80000InDescriptor(Handle, Data, Context);
        needed = status == KEP_SUCCESS ? 1 : needed;
    }
    if (ContextNeeded != nullptr) {
        *ContextNeeded = needed;
    }
    return status;
}
