// FIFO sizes, region boundaries and dword access of the four packet-buffer
// families: the generic direct window (MAC ids up to 63 and 65), MAC id 64
// with three regions behind the indirect window, MAC ids 66..69 with
// per-port regions and size codes, and MAC ids 70..72 with four regions.
#include "olvi_pktbuf.h"

#include "fumo_mac_type.h"
#include "kepeeprom.h"
#include "kepfunctiontable.h"
#include "keplink.h"
#include "kepregister.h"
#include "olvi_i.h"

namespace {

constexpr uint32_t kPba = 0x1000u;
constexpr uint32_t kRxSize = 0x2404u;
constexpr uint32_t kTxSize = 0x3404u;
constexpr uint32_t kThirdSize = 0x3004u;
constexpr uint32_t kWindowControl = 0x3100u;
constexpr uint32_t kWindowData = 0x3110u;
constexpr uint32_t kWindowLineAddress = 0x3FFFFu;
constexpr uint32_t kWindowTransmit = 1u << 19;
constexpr uint32_t kWindowThird = 1u << 20;
constexpr uint32_t kWindowRead = 0x40000000u;
constexpr uint32_t kWindowWrite = 0x80000000u;
constexpr uint32_t kQ70LineMask = 0x3FFF0u;
constexpr uint32_t kLineMask = ~0xFu;
constexpr uint32_t kDirectWindow = 0x10000u;
constexpr uint32_t kPageSelect = 0x3400u;     // MAC id 63: 4 KB pages of the direct window
constexpr uint32_t kPageBytes = 4096u;
constexpr uint32_t kPageDwords = 1024u;
constexpr uint32_t kKb = 1024u;
constexpr uint32_t kDwordsPerKb = 256u;
constexpr uint32_t kGenericCapAbove = 0x5BFFu;
constexpr uint32_t kGenericCap = 0x5800u;
constexpr uint32_t kPortEnables = 0x5B30u;
constexpr uint32_t kRegion4End = 0x9200u;

struct SizeCode {
    uint32_t Rx;
    uint32_t Tx;
};
constexpr SizeCode kSizeCodes[] = {
    {0x9000, 0x5000},   {0x12000, 0xA000}, {0x24000, 0x14000}, {0x400, 0x400},     {0x800, 0x800},   {0x1000, 0x1000},
    {0x2000, 0x2000},   {0x4000, 0x4000},  {0x8C00, 0x4C00},   {0x11800, 0x9800}, {0x23000, 0x13000},
};
constexpr uint32_t kSizeCodeCount = sizeof(kSizeCodes) / sizeof(kSizeCodes[0]);

uint32_t Read(KEP_ADAPTER_HANDLE Handle, uint32_t Offset)
{
    uint32_t value = 0;
    (void)KepReadMacRegister32(Handle, Offset, &value);
    return value;
}

uint32_t Field(uint32_t Value, uint32_t Shift, uint32_t Bits) { return (Value >> Shift) & ((1u << Bits) - 1u); }

// The two 7-, 6- and 5-bit size fields of MAC id 64's registers, in bytes.
uint32_t Q61Rx(KEP_ADAPTER_HANDLE Handle)
{
    const uint32_t v = Read(Handle, kRxSize);
    return (Field(v, 0, 7) + Field(v, 16, 7)) * kKb;
}
uint32_t Q61Tx(KEP_ADAPTER_HANDLE Handle)
{
    const uint32_t v = Read(Handle, kTxSize);
    return (Field(v, 0, 6) + Field(v, 16, 6)) * kKb;
}
uint32_t Q61Third(KEP_ADAPTER_HANDLE Handle)
{
    const uint32_t v = Read(Handle, kThirdSize);
    return (Field(v, 0, 5) + Field(v, 16, 5)) * kKb;
}

uint32_t Q64Rx(KEP_ADAPTER_HANDLE Handle)
{
    const uint32_t code = Read(Handle, kRxSize);
    return code < kSizeCodeCount ? kSizeCodes[code].Rx : 0;
}
uint32_t Q64Tx(KEP_ADAPTER_HANDLE Handle)
{
    const uint32_t code = Read(Handle, kTxSize);
    return code < kSizeCodeCount ? kSizeCodes[code].Tx : 0;
}

// The four regions of MAC ids 70..72 in buffer order, in KB: regions 0, 4, 1, 3.
struct Q70Layout {
    uint32_t Region[4];
    uint32_t Kb[4];
};
Q70Layout Q70Regions(KEP_ADAPTER_HANDLE Handle)
{
    const uint32_t rx = Read(Handle, kRxSize);
    const uint32_t tx = Read(Handle, kTxSize);
    const uint32_t transmit = Field(tx, 0, 6) + Field(tx, 6, 6) + Field(tx, 12, 6) + Field(tx, 18, 6);
    return {{OLVI_PB_REGION_RX, OLVI_PB_REGION_RAW, OLVI_PB_REGION_TX, OLVI_PB_REGION_Q70_3},
            {Field(rx, 0, 6), Field(rx, 6, 6), transmit, Field(tx, 24, 6)}};
}

KEP_STATUS Range(uint32_t *Start, uint32_t *End, uint32_t From, uint32_t To)
{
    if (Start == nullptr || End == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    *Start = From;
    *End = To;
    return KEP_SUCCESS;
}

uint32_t WindowRead(KEP_ADAPTER_HANDLE Handle, uint32_t Line, uint32_t Index)
{
    (void)KepWriteMacRegister32(Handle, kWindowControl, Line | kWindowRead);
    return Read(Handle, kWindowData + 4 * (Index % 4));
}

KEP_STATUS WindowWrite(KEP_ADAPTER_HANDLE Handle, uint32_t Line, uint32_t Index, uint32_t Value)
{
    (void)KepWriteMacRegister32(Handle, kWindowControl, Line | kWindowRead);
    (void)KepWriteMacRegister32(Handle, kWindowData + 4 * (Index % 4), Value);
    return KepWriteMacRegister32(Handle, kWindowControl, Line | kWindowWrite);
}

// The indirect-window line of a byte address of MAC id 64 (three regions) or
// 66..69 (two regions offset by the port).
bool Q61Line(KEP_ADAPTER_HANDLE Handle, uint32_t Index, uint32_t *Line)
{
    const uint32_t byte = Index * 4;
    const uint32_t rx = Q61Rx(Handle);
    const uint32_t tx = Q61Tx(Handle);
    if (byte >= rx + tx + Q61Third(Handle)) {
        return false;
    }
    if (byte < rx) {
        *Line = byte & kLineMask;
    } else if (byte < rx + tx) {
        *Line = ((byte - rx) & kLineMask) | kWindowTransmit;
    } else {
        *Line = ((byte - rx - tx) & kLineMask) | kWindowThird;
    }
    return true;
}

bool Q64Line(KEP_ADAPTER_HANDLE Handle, uint32_t Index, uint32_t Port, uint32_t *Line)
{
    const uint32_t byte = Index * 4;
    const uint32_t rx = Q64Rx(Handle);
    const uint32_t tx = Q64Tx(Handle);
    if (byte >= rx + tx) {
        return false;
    }
    if (byte < rx) {
        *Line = Port * rx + (byte & kLineMask);
    } else {
        *Line = (Port * tx + ((byte - rx) & kLineMask)) | kWindowTransmit;
    }
    return true;
}

uint32_t PortOf(KEP_ADAPTER_HANDLE Handle, bool Write)
{
    if (Write) {
        const KEP_OLVI_ADAPTER_INTERFACE *interface = _KepOlviInterface(_KepOlviValidAdapter(Handle));
        return interface != nullptr ? interface->Hw.bus.func : 0;
    }
    return KepGetPortNumber(Handle);
}

// The direct window's offset of a dword (MAC id 63 selects its page first).
uint32_t DirectOffset(KEP_ADAPTER_HANDLE Handle, uint64_t MacId, uint32_t Index)
{
    if (MacId == KEP_MAC_TYPE_1G_63) {
        (void)KepWriteMacRegister32(Handle, kPageSelect, Index * 4 / kPageBytes);
        return (Index % kPageDwords) * 4;
    }
    return Index * 4;
}

uint32_t Q70Total(KEP_ADAPTER_HANDLE Handle)
{
    const Q70Layout layout = Q70Regions(Handle);
    return (layout.Kb[0] + layout.Kb[1] + layout.Kb[2] + layout.Kb[3]) * kKb;
}

} // namespace

// ---- Sizes -----------------------------------------------------------------------------------

uint32_t _KepOlviGetFifoSize(KEP_ADAPTER_HANDLE Handle)
{
    const KEP_OLVI_ADAPTER_INTERFACE *interface = _KepOlviInterface(_KepOlviValidAdapter(Handle));
    if (interface == nullptr) {
        return 0;
    }
    const uint32_t pba = Read(Handle, kPba);
    uint32_t size = ((pba >> 16) + Field(pba, 0, 10)) * kKb;
    if (interface->Hw.mac.type == fumo_rux9lan && size > kGenericCapAbove) {
        size = kGenericCap;
    }
    return size;
}

uint32_t _KepOlviGetFifoSizeQ61(KEP_ADAPTER_HANDLE Handle) { return Q61Rx(Handle) + Q61Tx(Handle) + Q61Third(Handle); }

uint32_t _KepOlviGetFifoSizeQ64(KEP_ADAPTER_HANDLE Handle) { return Q64Rx(Handle) + Q64Tx(Handle); }

uint32_t _KepOlviGetFifoSizeQ70(KEP_ADAPTER_HANDLE Handle) { return Q70Total(Handle); }

// ---- Region boundaries ------------------------------------------------------------------------

KEP_STATUS _KepOlviGetPacketBufferRegion(KEP_ADAPTER_HANDLE Handle, uint32_t Region, uint32_t *Start, uint32_t *End)
{
    const KEP_ADAPTER_STRUCTURE *adapter = _KepOlviValidAdapter(Handle);
    if (adapter == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    const uint64_t macId = adapter->MacType;
    if (macId == KEP_MAC_TYPE_1G_64) {
        const uint32_t rx = Q61Rx(Handle) / 4;
        const uint32_t tx = Q61Tx(Handle) / 4;
        const uint32_t third = Q61Third(Handle) / 4;
        switch (Region) {
        case OLVI_PB_REGION_RX: return Range(Start, End, 0, rx);
        case OLVI_PB_REGION_TX: return Range(Start, End, rx, rx + tx);
        case OLVI_PB_REGION_THIRD: return Range(Start, End, rx + tx, rx + tx + third);
        default: return KEP_INVALID_PARAMETER;
        }
    }
    if (macId >= KEP_MAC_TYPE_1G_66 && macId <= KEP_MAC_TYPE_1G_69) {
        const uint32_t rx = Q64Rx(Handle);
        const uint32_t tx = Q64Tx(Handle);
        if (Region == OLVI_PB_REGION_RX) {
            return Range(Start, End, 0, rx / 4);
        }
        if (Region == OLVI_PB_REGION_TX) {
            return Range(Start, End, rx / 4, (rx + tx) / 4);
        }
        if (Region != OLVI_PB_REGION_RAW) {
            return KEP_INVALID_PARAMETER;
        }
        // Region 4 starts after the receive regions of the enabled ports.
        constexpr uint32_t kPortWords[] = {0x13, 0x93, 0xD3, 0x113};
        constexpr uint32_t kPortEnableBits[] = {1u << 2, 1u << 8, 1u << 12, 1u << 16};
        const uint32_t enables = Read(Handle, kPortEnables);
        uint32_t sum = 0;
        for (uint32_t port = 0; port < 4; port++) {
            uint16_t word = 0;
            if ((enables & kPortEnableBits[port]) != 0 && KepReadEeprom16(Handle, kPortWords[port], &word) == KEP_SUCCESS) {
                const uint32_t code = Field(word, 8, 4);
                sum += code < kSizeCodeCount ? kSizeCodes[code].Rx : 0;
            }
        }
        return Range(Start, End, sum / 4, kRegion4End);
    }
    if (macId >= KEP_MAC_TYPE_1G_70 && macId <= KEP_MAC_TYPE_1G_72) {
        const Q70Layout layout = Q70Regions(Handle);
        uint32_t at = 0;
        for (uint32_t i = 0; i < 4; i++) {
            const uint32_t next = at + layout.Kb[i] * kDwordsPerKb;
            if (layout.Region[i] == Region) {
                return Range(Start, End, at, next);
            }
            at = next;
        }
        return Range(Start, End, at, at);
    }
    const uint32_t pba = Read(Handle, kPba);
    const uint32_t rx = Field(pba, 0, 10) * kDwordsPerKb;
    const uint32_t tx = (pba >> 16) * kDwordsPerKb;
    if (Region == OLVI_PB_REGION_RX) {
        return Range(Start, End, 0, rx);
    }
    if (Region == OLVI_PB_REGION_TX) {
        return Range(Start, End, rx, rx + tx);
    }
    return KEP_INVALID_PARAMETER;
}

KEP_STATUS _KepOlviGetPacketBufferSplit(KEP_ADAPTER_HANDLE Handle, bool Transmit, uint32_t *Start, uint32_t *End)
{
    return _KepOlviGetPacketBufferRegion(Handle, Transmit ? OLVI_PB_REGION_TX : OLVI_PB_REGION_RX, Start, End);
}
KEP_STATUS _KepOlviGetPacketBufferSplitQ61(KEP_ADAPTER_HANDLE Handle, bool Transmit, uint32_t *Start, uint32_t *End)
{
    return _KepOlviGetPacketBufferSplit(Handle, Transmit, Start, End);
}
KEP_STATUS _KepOlviGetPacketBufferSplitQ64(KEP_ADAPTER_HANDLE Handle, bool Transmit, uint32_t *Start, uint32_t *End)
{
    return _KepOlviGetPacketBufferSplit(Handle, Transmit, Start, End);
}
KEP_STATUS _KepOlviGetPacketBufferSplitQ70(KEP_ADAPTER_HANDLE Handle, bool Transmit, uint32_t *Start, uint32_t *End)
{
    return _KepOlviGetPacketBufferSplit(Handle, Transmit, Start, End);
}

// ---- Dword access -----------------------------------------------------------------------------

KEP_STATUS _KepOlviReadFifo32(KEP_ADAPTER_HANDLE Handle, uint32_t Index, uint32_t *Value)
{
    const KEP_ADAPTER_STRUCTURE *adapter = _KepOlviValidAdapter(Handle);
    if (adapter == nullptr || Value == nullptr || static_cast<uint64_t>(Index) * 4 >= KepGetFifoSize(Handle)) {
        return KEP_INVALID_PARAMETER;
    }
    return KepReadMacRegister32(Handle, kDirectWindow + DirectOffset(Handle, adapter->MacType, Index), Value);
}

KEP_STATUS _KepOlviWriteFifo32(KEP_ADAPTER_HANDLE Handle, uint32_t Index, uint32_t Value)
{
    const KEP_ADAPTER_STRUCTURE *adapter = _KepOlviValidAdapter(Handle);
    if (adapter == nullptr || static_cast<uint64_t>(Index) * 4 >= KepGetFifoSize(Handle)) {
        return KEP_INVALID_PARAMETER;
    }
    const uint32_t offset = DirectOffset(Handle, adapter->MacType, Index);
    if (adapter->MacType != KEP_MAC_TYPE_1G_63) {
        return KepWriteMacRegister32(Handle, kDirectWindow + offset, Value);
    }
    // MAC id 63 takes whole 16-byte lines.
    const uint32_t line = offset & kLineMask;
    uint32_t dwords[4] = {};
    for (uint32_t i = 0; i < 4; i++) {
        dwords[i] = Read(Handle, kDirectWindow + line + 4 * i);
    }
    dwords[(offset / 4) % 4] = Value;
    KEP_STATUS status = KEP_SUCCESS;
    for (uint32_t i = 0; i < 4 && status == KEP_SUCCESS; i++) {
        status = KepWriteMacRegister32(Handle, kDirectWindow + line + 4 * i, dwords[i]);
    }
    return status;
}

KEP_STATUS _KepOlviReadFifo32Q61(KEP_ADAPTER_HANDLE Handle, uint32_t Index, uint32_t *Value)
{
    uint32_t line = 0;
    if (Value == nullptr || !Q61Line(Handle, Index, &line)) {
        return KEP_INVALID_PARAMETER;
    }
    *Value = WindowRead(Handle, line, Index);
    return KEP_SUCCESS;
}

KEP_STATUS _KepOlviWriteFifo32Q61(KEP_ADAPTER_HANDLE Handle, uint32_t Index, uint32_t Value)
{
    uint32_t line = 0;
    if (!Q61Line(Handle, Index, &line)) {
        return KEP_INVALID_PARAMETER;
    }
    return WindowWrite(Handle, line, Index, Value);
}

KEP_STATUS _KepOlviReadFifo32Q64(KEP_ADAPTER_HANDLE Handle, uint32_t Index, uint32_t *Value)
{
    uint32_t line = 0;
    if (Value == nullptr || !Q64Line(Handle, Index, PortOf(Handle, false), &line)) {
        return KEP_INVALID_PARAMETER;
    }
    *Value = WindowRead(Handle, line, Index);
    return KEP_SUCCESS;
}

KEP_STATUS _KepOlviWriteFifo32Q64(KEP_ADAPTER_HANDLE Handle, uint32_t Index, uint32_t Value)
{
    uint32_t line = 0;
    if (!Q64Line(Handle, Index, PortOf(Handle, true), &line)) {
        return KEP_INVALID_PARAMETER;
    }
    return WindowWrite(Handle, line, Index, Value);
}

KEP_STATUS _KepOlviReadPacketBufferQ64(KEP_ADAPTER_HANDLE Handle, uint32_t Index, uint32_t Region, uint32_t *Value)
{
    if (Value == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    const uint32_t byte = Index * 4;
    const uint32_t port = PortOf(Handle, false);
    uint32_t line = 0;
    switch (Region) {
    case OLVI_PB_REGION_RX: line = port * Q64Rx(Handle) + (byte & kLineMask); break;
    case OLVI_PB_REGION_TX: line = (port * Q64Tx(Handle) + (byte & kLineMask)) | kWindowTransmit; break;
    case OLVI_PB_REGION_RAW: line = byte & kLineMask; break;
    default: return KEP_INVALID_PARAMETER;
    }
    *Value = WindowRead(Handle, line & (kWindowLineAddress | kWindowTransmit), Index);
    return KEP_SUCCESS;
}

KEP_STATUS _KepOlviReadFifo32Q70(KEP_ADAPTER_HANDLE Handle, uint32_t Index, uint32_t *Value)
{
    if (Value == nullptr || static_cast<uint64_t>(Index) * 4 >= Q70Total(Handle)) {
        return KEP_INVALID_PARAMETER;
    }
    *Value = WindowRead(Handle, (Index * 4) & kQ70LineMask, Index);
    return KEP_SUCCESS;
}

KEP_STATUS _KepOlviWriteFifo32Q70(KEP_ADAPTER_HANDLE Handle, uint32_t Index, uint32_t Value)
{
    if (static_cast<uint64_t>(Index) * 4 >= Q70Total(Handle)) {
        return KEP_INVALID_PARAMETER;
    }
    return WindowWrite(Handle, (Index * 4) & kQ70LineMask, Index, Value);
}

KEP_STATUS _KepOlviReadPacketBufferQ70(KEP_ADAPTER_HANDLE Handle, uint32_t Index, uint32_t, uint32_t *Value)
{
    if (Value == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    *Value = WindowRead(Handle, (Index * 4) & kQ70LineMask, Index);
    return KEP_SUCCESS;
}
