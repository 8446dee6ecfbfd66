// The offload words of the 10-gigabit module's advanced descriptors: the
// data and context descriptor words of a transmit for the active offloads,
// and the offload status of a received descriptor.
#include <cstring>

#include "devicegen_ops_i.h"
#include "kepadapter.h"
#include "kepdebugcategories.h"
#include "kepoffload.h"
#include "kepos_debug.h"
#include "keppacketcontext.h"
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
constexpr uint32_t kEthertype8886 = KEP_OFFLOAD_BCN_TAG, kFcoeCrc = KEP_OFFLOAD_FCOE_CRC, kCtsl3 = 0x20000000u;
constexpr uint32_t kGorlance = 0x2000000;
constexpr uint32_t kContextType = 0x20200000u;
// Receive status.
constexpr uint32_t kRxOffloadChecked = 1u << 17, kRxBit27 = 1u << 27, kRxBit28 = 1u << 28, kRxIpsecPacket = 0x3000;
// The four type bits of word 0 land in bits 23 to 26 of the caller's flags.
constexpr uint32_t kRxHashTypeMask = 0xF, kRxHashShift = 23;
// The context descriptor takes the low byte of the IP header length.
constexpr uint32_t kIpHeaderLengthMask = 0xFF;

// Returns a copy, so each function that calls this works on its own snapshot of the packet's
// lengths and kinds.
KEP_PACKET_CONTEXT ContextOf(KEP_ADAPTER_HANDLE Handle) { return KepPacketContextOf(_KepTeskGetAdapter(Handle)); }

bool IsIpv4(const KEP_PACKET_CONTEXT &Context) { return Context.IpVersionMark == KEP_PACKET_CONTEXT_IP_IPV4; }
bool IsTcp(const KEP_PACKET_CONTEXT &Context) { return Context.L4Kind == KEP_PACKET_CONTEXT_L4_TCP; }

// Places the MAC header length from bit 9 up and the IP header length below it. Lengths 14 and 20
// give 0x1C00 + 0x14 = 0x1C14. Without the mask, an IP length of 512 or more would change the MAC
// length.
uint32_t HeaderWord(const KEP_PACKET_CONTEXT &Context)
{
    return Context.MacHeaderLength * 512u | (Context.IpHeaderLength & kIpHeaderLengthMask);
}

// Each pair is printed high word first, so Format needs four 32-bit conversions in that order.
void LogPair(const char *Format, const uint32_t *W)
{
    KepDebugPrint(KEP_DEBUG_FLASH, Format, W[1], W[0], W[3], W[2]);
}

// Only sets bits, as most of the set-up functions here do. The words must arrive with their length
// fields clear, because a length left from another packet would be merged with the new one.
void SetupSegmentation(const KEP_PACKET_CONTEXT &Context, uint32_t *Data, uint32_t *Ctx)
{
    Data[2] |= 0x82000000u;
    // The payload length starts at bit 14, so 1460 bytes contribute 0x16D0000 and the word becomes
    // 0x16D0300 when it started at zero.
    Data[3] |= 0x300u | Context.PayloadLength * 16384u;
    // Segment size fills the upper half and the layer 4 header length starts at bit 8: 1460 and 20
    // give 0x05B41400.
    Ctx[3] |= Context.MaximumSegmentSize * 65536u | Context.L4HeaderLength * 256u;
    if (IsIpv4(Context)) {
        Ctx[2] |= 0x400;
    }
    if (IsTcp(Context)) {
        Ctx[2] |= 0x800;
    }
    Ctx[2] |= kContextType;
    Ctx[0] |= HeaderWord(Context);
}

void SetupChecksum(const KEP_PACKET_CONTEXT &Context, uint32_t Mode, uint32_t *Data, uint32_t *Ctx)
{
    // TCP and UDP checksums share one request bit in the data descriptor. Which protocol it is
    // goes into the context descriptor below, taken from the packet and not from the mode.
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
    if (IsIpv4(Context)) {
        Ctx[2] |= 0x400;
    }
    // Three cases: TCP sets 0x800, another known layer 4 kind sets 0x1000, and a kind of zero sets
    // neither, as for a packet with only an IP header to check.
    Ctx[2] |= IsTcp(Context) ? 0x800u : Context.L4Kind != 0 ? 0x1000u : 0u;
    Ctx[2] |= kContextType;
    Ctx[0] |= HeaderWord(Context);
    if ((Mode & kCtsl3) != 0) {
        KepDebugPrint(KEP_DEBUG_FLASH, "Setting up IPSec in descriptor for CTSL3 header\n");
        // The trailer length shares this word with the type bits and is merged in unmasked, so it
        // must be small enough to stay below them.
        Ctx[2] |= 0x2000u | Context.TrailerLength;
    }
}
} // namespace

KEP_STATUS SetupSctpCrcOffload(KEP_ADAPTER_HANDLE Handle, uint32_t *Data, uint32_t *Ctx)
{
    // The MAC type is tested before the pointers, so an older adapter answers not implemented even
    // when given null words.
    if (MacTypeOf(Handle) < KEP_MAC_TYPE_10G_J23) {
        return KEP_STATUS_NOT_IMPLEMENTED;
    }
    if (Data == nullptr || Ctx == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    KepDebugPrint(KEP_DEBUG_FLASH, "In SetupSctpCrcOffload function\n");
    const KEP_PACKET_CONTEXT context = ContextOf(Handle);
    // The constant is kContextType plus 0x1000, the bit SetupChecksum uses for a layer 4 kind
    // other than TCP.
    Ctx[2] |= 0x20201000u | (IsIpv4(context) ? 0x400u : 0u);
    Ctx[0] |= HeaderWord(context);
    LogPair("\nContextDesc: LowPart: %08X, %08X\t HighPart: %08X, %08X\n", Ctx);
    // 0x200 asks for the layer 4 checksum, and 0x100 is added only if the IP header checksum is
    // active as well.
    Data[3] |= (KepGetOffloadMode(Handle) & kChecksum1) != 0 ? 0x300u : 0x200u;
    Data[2] |= 0x2000000;
    LogPair("\nDataDesc: LowPart: %08X, %08X\t HighPart: %08X, %08X\n", Data);
    return KEP_SUCCESS;
}

// Ctx may be null here, unlike in the SCTP set-up. The data words are then filled without the
// frame length, which otherwise goes into both descriptors.
KEP_STATUS SetupFcoeCrcOffload(KEP_ADAPTER_HANDLE Handle, uint32_t *Data, uint32_t *Ctx)
{
    if (MacTypeOf(Handle) < KEP_MAC_TYPE_10G_J23) {
        return KEP_STATUS_NOT_IMPLEMENTED;
    }
    if (Data == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    KepDebugPrint(KEP_DEBUG_FLASH, "In SetupFcoeCrcOffload function\n");
    const KEP_PACKET_CONTEXT context = ContextOf(Handle);
    // The length is counted without eight bytes of the frame. A frame length of 100 gives 92, or
    // 0x5C, which makes the context word 0x385C and adds 0x170000 to data word 3.
    const uint32_t frame = context.FcoeFrameLength - 8u;
    if (Ctx != nullptr) {
        Ctx[2] |= 0x20208000u;
        Ctx[1] |= 0x54u << 8;
        Ctx[0] |= (frame & 0x1FFu) | 0x3800u;
        LogPair("\nContextDesc: LowPart: %08X, %08X\t HighPart: %08X, %08X\n", Ctx);
    }
    Data[2] |= 0x23300000u | context.PayloadLength;
    Data[3] |= 0x80u | (Ctx != nullptr ? frame * 16384u : 0u);
    LogPair("\nDataDesc: LowPart: %08X, %08X\t HighPart: %08X, %08X\n", Data);
    return KEP_SUCCESS;
}

// Data is used without a null test, so the caller must have made it, as
// _KepTeskSetupOffloadsInDescriptor does.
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
    const KEP_PACKET_CONTEXT context = ContextOf(Handle);
    Data[3] |= 0x400;
    // Here the IP and TCP bits are cleared when they do not apply, not just set when they do. The
    // checksum step may have filled the same word before, and this step has the last say on both
    // bits.
    Ctx[2] = IsIpv4(context) ? Ctx[2] | 0x400u : Ctx[2] & ~0x400u;
    Ctx[2] = IsTcp(context) ? Ctx[2] | 0x800u : Ctx[2] & ~0x800u;
    Ctx[2] |= kContextType;
    Ctx[0] |= HeaderWord(context);
    KEP_IPSEC_SA_ENTRY sa = {};
    const uint8_t index = KepGetCurrentIpsecSa(Handle, reinterpret_cast<uint8_t *>(&sa));
    constexpr uint32_t kSaModeWord = 10;
    // The index of the current security association replaces the low byte, while the upper bits of
    // the word are kept.
    Ctx[1] = (Ctx[1] & ~0xFFu) | index;
    const uint32_t mode = sa.Words[kSaModeWord];
    // Both mode bits are cleared before one of three values goes in: mode 2 sets 0x6000, mode 1
    // sets 0x2000 and other modes set neither. Without the clearing, the 0x2000 that SetupChecksum
    // sets for a CTSL3 header would survive.
    Ctx[2] &= ~0x6000u;
    Ctx[2] |= mode == 2 ? 0x6000u : mode == 1 ? 0x2000u : 0u;
    Ctx[2] |= context.TrailerLength;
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
    // The data descriptor alone is enough for this offload, so a null Ctx is accepted and merely
    // skips the context type bits.
    if (Ctx != nullptr) {
        Ctx[2] |= kContextType;
    }
    return KEP_SUCCESS;
}

// Runs the steps for the active offloads over the same two descriptors, each adding its bits. The
// return value is that of the last step that ran, and KEP_STATUS_NOT_IMPLEMENTED if none did.
// SendContext starts at 1, and only the MACsec and timesync steps set it to 0.
KEP_STATUS _KepTeskSetupOffloadsInDescriptor(KEP_ADAPTER_HANDLE Handle, uint32_t Queue, uint32_t *Data, uint32_t *Ctx,
                                             uint8_t *SendContext)
{
    TESK_ADAPTER_INTERFACE *interface = _KepTeskGetInterface(Handle);
    if (interface == nullptr || Data == nullptr || Ctx == nullptr || SendContext == nullptr ||
        interface->TxQueues == nullptr || Queue >= interface->TxQueueCount) {
        return KEP_INVALID_PARAMETER;
    }
    *SendContext = 1;
    // SendContext has already been set to 1 at this point, so a queue with other descriptors
    // returns with that value and both descriptors untouched.
    if (interface->TxQueues[Queue].DescriptorType != TESK_DESCRIPTOR_ADVANCED) {
        return KEP_STATUS_NOT_IMPLEMENTED;
    }
    const KEP_PACKET_CONTEXT context = ContextOf(Handle);
    const uint32_t mode = KepGetOffloadMode(Handle);
    // True if at least one of the given flags is set, not only if all of them are.
    const auto has = [&context](uint32_t Flags) { return (context.Flags & Flags) != 0; };
    KEP_STATUS result = KEP_STATUS_NOT_IMPLEMENTED;
    // Segmentation, SCTP and plain checksums exclude one another, in that order of preference.
    // Segmentation sets the checksum request bits 0x300 itself, so a TCP packet needs no further
    // checksum step when both modes are on.
    if ((mode & (kSegmentation | kRegisterSetUp)) != 0 && has(KEP_PACKET_CONTEXT_TCP)) {
        SetupSegmentation(context, Data, Ctx);
        result = KEP_SUCCESS;
    } else if ((mode & kSctp) != 0 && has(KEP_PACKET_CONTEXT_TCP | KEP_PACKET_CONTEXT_UDP)) {
        result = SetupSctpCrcOffload(Handle, Data, Ctx);
    } else if (((mode & kCtsl3) != 0 && has(KEP_PACKET_CONTEXT_CTSL3)) ||
               ((mode & kChecksum4) != 0 && has(KEP_PACKET_CONTEXT_TCP)) ||
               ((mode & kChecksum8) != 0 && has(KEP_PACKET_CONTEXT_UDP)) ||
               ((mode & kChecksum1) != 0 && has(KEP_PACKET_CONTEXT_IPV4 | KEP_PACKET_CONTEXT_IPV4_OPTIONS))) {
        SetupChecksum(context, mode, Data, Ctx);
        result = KEP_SUCCESS;
    }
    // MACsec takes precedence over IPsec. When it is marked as configuration only, the descriptor
    // is left alone for it and the IPsec branch gets its turn.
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
    const bool tunnel11 = has(KEP_PACKET_CONTEXT_NVGRE), tunnel12 = has(KEP_PACKET_CONTEXT_VXLAN);
    if ((tunnel11 || tunnel12) && (mode & kChecksums) != 0) {
        // The tunnel bits sit elsewhere in the word on the J47EM_A. On both layouts NVGRE sets the
        // VXLAN bit plus 0x10000.
        if (MacTypeOf(Handle) == KEP_MAC_TYPE_10G_J47EM_A) {
            Data[2] |= tunnel11 ? 0x4010000u : 0x4000000u;
        } else {
            Data[2] |= tunnel11 ? 0x30000u : 0x20000u;
        }
        // Outer IPv4 header length goes to bit 16 and tunnel length to bit 24, so 20 and 8 give
        // 0x08140000. The cast keeps the multiplication unsigned, which a length of 128 or more
        // needs to reach bit 31. The return value is not changed by this step.
        Ctx[1] |= context.OuterIpv4HeaderLength * 65536u | static_cast<uint32_t>(context.TunnelLength) * 16777216u;
    }
    return result;
}

KEP_STATUS _KepTeskDecodeIpsecReceiveStatus(KEP_ADAPTER_HANDLE, const uint32_t *W, uint32_t *Flags)
{
    // Both marks are needed: the checked bit in word 2 and an IPsec packet type in word 0.
    // Otherwise Flags stays untouched and the caller can try another decoder.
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

// Bit 27 is tested before bit 28, so it wins if both are set, and with neither the flag is 0x1000.
// The IPsec decoder reads the same two bits the same way but reports them as 0x20000, 0x40000 or
// 0x10000.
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
    // Type 0 means the packet carries no hash, so neither the flags nor the remembered hash
    // change.
    if (type == 0) {
        return KEP_STATUS_FEATURE_NOT_ENABLED;
    }
    *Flags |= type << kRxHashShift;
    // One value is kept for the whole adapter, so it holds the hash of the packet decoded last,
    // whichever queue that came from.
    _KepTeskGetAdapter(Handle)->ApiState.QorvixRss.LastHash = W[1];
    return KEP_SUCCESS;
}

// Flags is only added to, so the caller has to clear it before each descriptor.
void _KepTeskDecodeReceiveOffloads(KEP_ADAPTER_HANDLE Handle, const uint32_t *W, uint32_t *Flags)
{
    if (!J23ToVf(Handle)) {
        return;
    }
    // The CRC decoder runs only if the packet was not an IPsec one, because both interpret bits 27
    // and 28 of word 2. The hash is independent of them and is decoded in either case.
    if (_KepTeskDecodeIpsecReceiveStatus(Handle, W, Flags) != KEP_SUCCESS) {
        (void)_KepTeskDecodeCrcReceiveStatus(Handle, W, Flags);
    }
    (void)_KepTeskDecodeRssReceiveStatus(Handle, W, Flags);
    if ((KepGetOffloadMode(Handle) & kGorlance) != 0 && (W[2] & 0x4u) == 0) {
        LogReceiveDescriptor(W);
    }
}
