// The offload words of the 10-gigabit module's advanced descriptors: the
// data and context descriptor words of a transmit for the active offloads,
// and the offload status of a received descriptor.
#include <cstring>

#include "devicegen_ops_i.h"
#include "kepadapter.h"
#include "kepdebugcategories.h"
#include "kepoffload.h"
#include "kepos_debug.h"
#include "tesk_diag.h"
#include "tesk_diag_regs.h"
#include "tesk_txrx.h"

using namespace tesk_diag;

namespace {
// Offload mode bits.
constexpr uint32_t kChecksum1 = KEP_OFFLOAD_IP_CHECKSUM, kChecksum4 = KEP_OFFLOAD_TCP_CHECKSUM;
constexpr uint32_t kChecksum8 = KEP_OFFLOAD_UDP_CHECKSUM, kSctp = KEP_OFFLOAD_SCTP_CHECKSUM;
constexpr uint32_t kSegmentation = KEP_OFFLOAD_SEGMENTATION, kChecksums = KEP_OFFLOAD_CHECKSUMS, kRegisterSetUp = 0x20000;
constexpr uint32_t kMacSecurity = KEP_OFFLOAD_MAC_SECURITY, kIpsec = KEP_OFFLOAD_IPSEC, kTimesync = KEP_OFFLOAD_TIMESYNC;
constexpr uint32_t kEthertype8886 = KEP_OFFLOAD_BCN_TAG, kFcoeCrc = 0x800000, kCtsl3 = 0x20000000u;
constexpr uint32_t kGorlance = 0x2000000;
// Packet-context fields by offset.
constexpr uint32_t kFlags = 0, kFlags2 = 1, kMacHeader = 2, kIpHeader = 4, kIpVersion = 6, kL4Header = 8, kL4Kind = 10;
constexpr uint32_t kMss = 20, kPayload = 24, kIpsecTrailer = 28, kFcoeFrame = 30, kTunnel0 = 32, kTunnel1 = 33;
constexpr uint32_t kContextType = 0x20200000u;
// Receive status.
constexpr uint32_t kRxOffloadChecked = 1u << 17, kRxBit27 = 1u << 27, kRxBit28 = 1u << 28, kRxIpsecPacket = 0x3000;
constexpr uint32_t kRxHashTypeMask = 0xF, kRxHashShift = 23;

uint16_t U16(const uint8_t *Context, uint32_t Offset) { return static_cast<uint16_t>(Context[Offset] | Context[Offset + 1] << 8); }
uint32_t U32(const uint8_t *Context, uint32_t Offset)
{
    return U16(Context, Offset) | static_cast<uint32_t>(U16(Context, Offset + 2)) << 16;
}

uint32_t HeaderWord(const uint8_t *Context) { return U16(Context, kMacHeader) * 512u | Context[kIpHeader]; }

void LogPair(const char *Format, const uint32_t *W)
{
    KepDebugPrint(KEP_DEBUG_FLASH, Format, W[1], W[0], W[3], W[2]);
}

void SetupSegmentation(const uint8_t *Context, uint32_t *Data, uint32_t *Ctx)
{
    Data[2] |= 0x82000000u;
    Data[3] |= 0x300u | U16(Context, kPayload) * 16384u;
    Ctx[3] |= U32(Context, kMss) * 65536u | U16(Context, kL4Header) * 256u;
    if (U16(Context, kIpVersion) == 1) {
        Ctx[2] |= 0x400;
    }
    if (U16(Context, kL4Kind) == 1) {
        Ctx[2] |= 0x800;
    }
    Ctx[2] |= kContextType;
    Ctx[0] |= HeaderWord(Context);
}

void SetupChecksum(const uint8_t *Context, uint32_t Mode, uint32_t *Data, uint32_t *Ctx)
{
    if ((Mode & (kChecksum4 | kChecksum8)) != 0) {
        Data[3] |= 0x200;
    }
    if ((Mode & kChecksum1) != 0) {
        Data[3] |= 0x100;
    }
    Data[2] |= 0x2000000;
    if ((Mode & kCtsl3) != 0) {
        Data[3] |= 0x400;
    }
    if (U16(Context, kIpVersion) == 1) {
        Ctx[2] |= 0x400;
    }
    const uint16_t kind = U16(Context, kL4Kind);
    Ctx[2] |= kind == 1 ? 0x800u : kind != 0 ? 0x1000u : 0u;
    Ctx[2] |= kContextType;
    Ctx[0] |= HeaderWord(Context);
    if ((Mode & kCtsl3) != 0) {
        KepDebugPrint(KEP_DEBUG_FLASH, "Setting up IPSec in descriptor for CTSL3 header\n");
        Ctx[2] |= 0x2000u | Context[kIpsecTrailer];
    }
}
} // namespace

KEP_STATUS SetupSctpCrcOffload(KEP_ADAPTER_HANDLE Handle, uint32_t *Data, uint32_t *Ctx)
{
    if (MacTypeOf(Handle) < KEP_MAC_TYPE_10G_J23) {
        return KEP_STATUS_NOT_IMPLEMENTED;
    }
    if (Data == nullptr || Ctx == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    KepDebugPrint(KEP_DEBUG_FLASH, "In SetupSctpCrcOffload function\n");
    const uint8_t *context = _KepTeskGetAdapter(Handle)->PacketContext;
    Ctx[2] |= 0x20201000u | (U16(context, kIpVersion) == 1 ? 0x400u : 0u);
    Ctx[0] |= HeaderWord(context);
    LogPair("\nContextDesc: LowPart: %08X, %08X\t HighPart: %08X, %08X\n", Ctx);
    Data[3] |= (KepGetOffloadMode(Handle) & kChecksum1) != 0 ? 0x300u : 0x200u;
    Data[2] |= 0x2000000;
    LogPair("\nDataDesc: LowPart: %08X, %08X\t HighPart: %08X, %08X\n", Data);
    return KEP_SUCCESS;
}

KEP_STATUS SetupFcoeCrcOffload(KEP_ADAPTER_HANDLE Handle, uint32_t *Data, uint32_t *Ctx)
{
    if (MacTypeOf(Handle) < KEP_MAC_TYPE_10G_J23) {
        return KEP_STATUS_NOT_IMPLEMENTED;
    }
    if (Data == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    KepDebugPrint(KEP_DEBUG_FLASH, "In SetupFcoeCrcOffload function\n");
    const uint8_t *context = _KepTeskGetAdapter(Handle)->PacketContext;
    const uint32_t frame = U16(context, kFcoeFrame) - 8u;
    if (Ctx != nullptr) {
        Ctx[2] |= 0x20208000u;
        Ctx[1] |= 0x54u << 8;
        Ctx[0] |= (frame & 0x1FFu) | 0x3800u;
        LogPair("\nContextDesc: LowPart: %08X, %08X\t HighPart: %08X, %08X\n", Ctx);
    }
    Data[2] |= 0x23300000u | U16(context, kPayload);
    Data[3] |= 0x80u | (Ctx != nullptr ? frame * 16384u : 0u);
    LogPair("\nDataDesc: LowPart: %08X, %08X\t HighPart: %08X, %08X\n", Data);
    return KEP_SUCCESS;
}

KEP_STATUS SetupMacSecInDesc(KEP_ADAPTER_HANDLE Handle, uint32_t *Data)
{
    if (!AboveJ21(Handle)) {
        return KEP_STATUS_NOT_IMPLEMENTED;
    }
    Data[2] |= 0x40000;
    KepDebugPrint(KEP_DEBUG_FLASH, "Tx Desc in SetupMacSecInDesc function: ");
    KepPrintDescriptor(Data, TESK_DESCRIPTOR_ADVANCED);
    return KEP_SUCCESS;
}

KEP_STATUS _KepTeskSetupIpsecInDescriptor(KEP_ADAPTER_HANDLE Handle, uint32_t *Data, uint32_t *Ctx)
{
    if (!J23ToVf(Handle)) {
        return KEP_STATUS_NOT_IMPLEMENTED;
    }
    if (Data == nullptr || Ctx == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    const uint8_t *context = _KepTeskGetAdapter(Handle)->PacketContext;
    Data[3] |= 0x400;
    Ctx[2] = U16(context, kIpVersion) == 1 ? Ctx[2] | 0x400u : Ctx[2] & ~0x400u;
    Ctx[2] = U16(context, kL4Kind) == 1 ? Ctx[2] | 0x800u : Ctx[2] & ~0x800u;
    Ctx[2] |= kContextType;
    Ctx[0] |= HeaderWord(context);
    KEP_IPSEC_SA_ENTRY sa = {};
    const uint8_t index = KepGetCurrentIpsecSa(Handle, reinterpret_cast<uint8_t *>(&sa));
    constexpr uint32_t kSaModeWord = 10;
    Ctx[1] = (Ctx[1] & ~0xFFu) | index;
    const uint32_t mode = sa.Words[kSaModeWord];
    Ctx[2] &= ~0x6000u;
    Ctx[2] |= mode == 2 ? 0x6000u : mode == 1 ? 0x2000u : 0u;
    Ctx[2] |= context[kIpsecTrailer];
    std::memset(&sa, 0, sizeof(sa));
    return KEP_SUCCESS;
}

KEP_STATUS _KepTeskSetupTimesyncInDescriptor(KEP_ADAPTER_HANDLE Handle, uint32_t *Data)
{
    if (!AboveJ21(Handle)) {
        return KEP_STATUS_NOT_IMPLEMENTED;
    }
    Data[2] |= 0x80000;
    KepDebugPrint(KEP_DEBUG_FLASH, "Timesync Tx Desc - Lower: 0x%08x'%08x  Upper: 0x%08x'%08x\n", Data[1], Data[0], Data[3],
                  Data[2]);
    return KEP_SUCCESS;
}

KEP_STATUS _KepTeskSetupEthertype8886InDescriptor(KEP_ADAPTER_HANDLE Handle, uint32_t *Data, uint32_t *Ctx)
{
    if (!AboveJ21(Handle)) {
        return KEP_STATUS_NOT_IMPLEMENTED;
    }
    Data[3] |= 0x80;
    KepDebugPrint(KEP_DEBUG_FLASH, "Tx Desc: ");
    KepPrintDescriptor(Data, TESK_DESCRIPTOR_ADVANCED);
    if (Ctx != nullptr) {
        Ctx[2] |= kContextType;
    }
    return KEP_SUCCESS;
}

KEP_STATUS _KepTeskSetupOffloadsInDescriptor(KEP_ADAPTER_HANDLE Handle, uint32_t Queue, uint32_t *Data, uint32_t *Ctx,
                                             uint8_t *SendContext)
{
    TESK_ADAPTER_INTERFACE *interface = _KepTeskGetInterface(Handle);
    if (interface == nullptr || Data == nullptr || Ctx == nullptr || SendContext == nullptr ||
        interface->TxQueues == nullptr || Queue >= interface->TxQueueCount) {
        return KEP_INVALID_PARAMETER;
    }
    *SendContext = 1;
    if (interface->TxQueues[Queue].DescriptorType != TESK_DESCRIPTOR_ADVANCED) {
        return KEP_STATUS_NOT_IMPLEMENTED;
    }
    const uint8_t *context = _KepTeskGetAdapter(Handle)->PacketContext;
    const uint32_t mode = KepGetOffloadMode(Handle);
    const uint8_t f = context[kFlags], f2 = context[kFlags2];
    KEP_STATUS result = KEP_STATUS_NOT_IMPLEMENTED;
    if ((mode & (kSegmentation | kRegisterSetUp)) != 0 && (f & 0x10) != 0) {
        SetupSegmentation(context, Data, Ctx);
        result = KEP_SUCCESS;
    } else if ((mode & kSctp) != 0 && (f & 0x30) != 0) {
        result = SetupSctpCrcOffload(Handle, Data, Ctx);
    } else if (((mode & kCtsl3) != 0 && (f2 & 0x2) != 0) || ((mode & kChecksum4) != 0 && (f & 0x10) != 0) ||
               ((mode & kChecksum8) != 0 && (f & 0x20) != 0) || ((mode & kChecksum1) != 0 && (f & 0x3) != 0)) {
        SetupChecksum(context, mode, Data, Ctx);
        result = KEP_SUCCESS;
    }
    if ((mode & kMacSecurity) != 0 && _KepTeskGetAdapter(Handle)->ApiState.Quellbind.ConfigurationOnly == 0) {
        KepDebugPrint(KEP_DEBUG_FLASH, "Enabling MacSec in Hw\n");
        *SendContext = 0;
        result = SetupMacSecInDesc(Handle, Data);
    } else if ((mode & kIpsec) != 0) {
        KepDebugPrint(KEP_DEBUG_FLASH, "Setting up Ipsec offload in descriptor\n");
        result = _KepTeskSetupIpsecInDescriptor(Handle, Data, Ctx);
    }
    if ((mode & kTimesync) != 0) {
        *SendContext = 0;
        KepDebugPrint(KEP_DEBUG_FLASH, "Setting up Timesync offload in descriptor\n");
        result = _KepTeskSetupTimesyncInDescriptor(Handle, Data);
    }
    if ((mode & kEthertype8886) != 0) {
        result = _KepTeskSetupEthertype8886InDescriptor(Handle, Data, Ctx);
    }
    if ((mode & kFcoeCrc) != 0) {
        KepDebugPrint(KEP_DEBUG_FLASH, "Setting up Fcoe CRC offload in descriptor\n");
        result = SetupFcoeCrcOffload(Handle, Data, Ctx);
    }
    const uint16_t first = U16(context, kFlags);
    const bool tunnel11 = (first & 0x800) != 0, tunnel12 = (first & 0x1000) != 0;
    if ((tunnel11 || tunnel12) && (mode & kChecksums) != 0) {
        if (MacTypeOf(Handle) == KEP_MAC_TYPE_10G_J47EM_A) {
            Data[2] |= tunnel11 ? 0x4010000u : 0x4000000u;
        } else {
            Data[2] |= tunnel11 ? 0x30000u : 0x20000u;
        }
        Ctx[1] |= context[kTunnel0] * 65536u | static_cast<uint32_t>(context[kTunnel1]) * 16777216u;
    }
    return result;
}

KEP_STATUS _KepTeskDecodeIpsecReceiveStatus(KEP_ADAPTER_HANDLE, const uint32_t *W, uint32_t *Flags)
{
    if ((W[2] & kRxOffloadChecked) == 0 || (W[0] & kRxIpsecPacket) == 0) {
        return KEP_STATUS_FEATURE_NOT_ENABLED;
    }
    *Flags |= (W[2] & kRxBit27) != 0 ? 0x20000u : (W[2] & kRxBit28) != 0 ? 0x40000u : 0x10000u;
    return KEP_SUCCESS;
}

namespace {
void LogReceiveDescriptor(const uint32_t *W)
{
    KepDebugPrint(KEP_DEBUG_FLASH, "RxDescriptor: \n");
    KepDebugPrint(KEP_DEBUG_FLASH, "LowPart: %08X, %08X\n", W[1], W[0]);
    KepDebugPrint(KEP_DEBUG_FLASH, "HighPart: %08X, %08X\n", W[3], W[2]);
    KepDebugPrint(KEP_DEBUG_FLASH, "StatusError = %08X\n", W[2]);
}
} // namespace

KEP_STATUS _KepTeskDecodeCrcReceiveStatus(KEP_ADAPTER_HANDLE, const uint32_t *W, uint32_t *Flags)
{
    if ((W[2] & kRxOffloadChecked) == 0) {
        return KEP_STATUS_FEATURE_NOT_ENABLED;
    }
    LogReceiveDescriptor(W);
    *Flags |= (W[2] & kRxBit27) != 0 ? 0x2000u : (W[2] & kRxBit28) != 0 ? 0x4000u : 0x1000u;
    return KEP_SUCCESS;
}

KEP_STATUS _KepTeskDecodeRssReceiveStatus(KEP_ADAPTER_HANDLE Handle, const uint32_t *W, uint32_t *Flags)
{
    const uint32_t type = W[0] & kRxHashTypeMask;
    if (type == 0) {
        return KEP_STATUS_FEATURE_NOT_ENABLED;
    }
    *Flags |= type << kRxHashShift;
    _KepTeskGetAdapter(Handle)->ApiState.QorvixRss.LastHash = W[1];
    return KEP_SUCCESS;
}

void _KepTeskDecodeReceiveOffloads(KEP_ADAPTER_HANDLE Handle, const uint32_t *W, uint32_t *Flags)
{
    if (!J23ToVf(Handle)) {
        return;
    }
    if (_KepTeskDecodeIpsecReceiveStatus(Handle, W, Flags) != KEP_SUCCESS) {
        (void)_KepTeskDecodeCrcReceiveStatus(Handle, W, Flags);
    }
    (void)_KepTeskDecodeRssReceiveStatus(Handle, W, Flags);
    if ((KepGetOffloadMode(Handle) & kGorlance) != 0 && (W[2] & 0x4u) == 0) {
        LogReceiveDescriptor(W);
    }
}
