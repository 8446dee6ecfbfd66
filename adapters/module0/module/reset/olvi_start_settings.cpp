// The register programming of the start: MAC id 40's PHY set-up script, the
// chipset start settings, the transmit control bits of MAC ids 20..62 and
// the transmit/receive defaults.
#include "olvi_reset.h"

#include "fumo_mac_type.h"
#include "kepfunctiontable.h"
#include "keplink.h"
#include "kepregister.h"
#include "olvi_i.h"
#include "olvi_phy.h"

namespace {

struct PhyWrite {
    uint32_t Register;
    uint16_t Value;
};
constexpr PhyWrite kQ76InitScript[] = {
    {0x0, 0x8000},    {0x2F5B, 0x9018}, {0x2F52, 0x0000}, {0x2FB1, 0x8B24}, {0x2FB2, 0xF8F0}, {0x2010, 0x10B0},
    {0x2011, 0x0000}, {0x20DD, 0x249A}, {0x20DE, 0x00D3}, {0x28B4, 0x04CE}, {0x2F70, 0x29E4}, {0x1F, 0x0000},
    {0x0, 0x0140},    {0x1F30, 0x1606}, {0x1F31, 0xB814}, {0x1F35, 0x012A}, {0x1F3E, 0x0067}, {0x1F54, 0x0065},
    {0x1F55, 0x002A}, {0x1F56, 0x002A}, {0x1F72, 0x3FB0}, {0x1F76, 0xC0FF}, {0x1F78, 0xF9EF}, {0x1F79, 0x0210},
    {0x1895, 0x0003}, {0x1796, 0x0008}, {0x1F98, 0xD008}, {0x187A, 0x0800}, {0x1F, 0x0000}, {0x0, 0x1340},
};

constexpr uint32_t kCtrl = 0x0u;
constexpr uint32_t kTctl = 0x400u;
constexpr uint32_t kTipg = 0x410u;
constexpr uint32_t kTxdctl0 = 0x3828u;
constexpr uint32_t kTxdctl1 = 0x3928u;
constexpr uint32_t kTarc0 = 0x3840u;
constexpr uint32_t kTarc1 = 0x3940u;
constexpr uint32_t kFlashConfig = 0x5BBCu;
constexpr uint32_t kTctlBit28 = 1u << 28;

constexpr uint32_t Bit(uint32_t N) { return 1u << N; }

uint32_t Read(KEP_ADAPTER_HANDLE Handle, uint32_t Offset)
{
    uint32_t value = 0;
    (void)KepReadMacRegister32(Handle, Offset, &value);
    return value;
}
void Write(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t Value) { (void)KepWriteMacRegister32(Handle, Offset, Value); }
void Modify(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t Set, uint32_t Clear)
{
    Write(Handle, Offset, (Read(Handle, Offset) & ~Clear) | Set);
}

// Queue 1's arbitration bits 24-26 (or 24 and 26), and bit 28 cleared while
// the transmit control's bit 28 is set, set otherwise.
void SetTarc1(KEP_ADAPTER_HANDLE Handle, uint32_t Bits)
{
    uint32_t tarc1 = Read(Handle, kTarc1) | Bits;
    tarc1 = (Read(Handle, kTctl) & kTctlBit28) != 0 ? tarc1 & ~kTctlBit28 : tarc1 | kTctlBit28;
    Write(Handle, kTarc1, tarc1);
}

} // namespace

void _KepOlviPhyInitScript(KEP_ADAPTER_HANDLE Handle)
{
    const KEP_ADAPTER_STRUCTURE *adapter = _KepOlviValidAdapter(Handle);
    const KEP_OLVI_ADAPTER_INTERFACE *interface = _KepOlviInterface(adapter);
    if (interface == nullptr || adapter->MacType != KEP_MAC_TYPE_1G_40 || interface->Hw.phy.type != OLVI_PHY_TYPE_Q76) {
        return;
    }
    for (const PhyWrite &write : kQ76InitScript) {
        (void)KepWritePhyRegister16(Handle, write.Register, write.Value);
    }
}

void _KepOlviApplyChipsetStartSettings(KEP_ADAPTER_HANDLE Handle)
{
    const KEP_OLVI_ADAPTER_INTERFACE *interface = _KepOlviValidInterface(Handle);
    if (interface == nullptr || (interface->Hw.mac.type != fumo_vog_kaw && interface->Hw.mac.type != fumo_vog_26)) {
        return;
    }
    Modify(Handle, kFlashConfig, Bit(13), 0);
    Modify(Handle, kTarc0, Bit(29), Bit(28));
}

void _KepOlviInitializeTransmitControlBits(KEP_ADAPTER_STRUCTURE *Adapter)
{
    if (Adapter == nullptr || Adapter->MacType < KEP_MAC_TYPE_1G_20 || Adapter->MacType > KEP_MAC_TYPE_1G_62) {
        return;
    }
    uint32_t txdctl = Read(Adapter, kTxdctl0) | Bit(22);
    uint32_t tarc = Read(Adapter, kTarc0) & ~(Bit(27) | Bit(28) | Bit(29) | Bit(30));
    switch (Adapter->MacType) {
    case KEP_MAC_TYPE_1G_20:
        Modify(Adapter, kTxdctl1, Bit(22), 0);
        tarc |= Bit(21) | Bit(23) | Bit(24) | Bit(25);
        SetTarc1(Adapter, Bit(24) | Bit(25) | Bit(26));
        break;
    case KEP_MAC_TYPE_1G_30:
    case KEP_MAC_TYPE_1G_31:
        Modify(Adapter, OLVI_REGISTER_EXTENDED_CONTROL, Bit(22), Bit(23));
        Modify(Adapter, kCtrl, 0, Bit(29));
        break;
    case KEP_MAC_TYPE_1G_40:
        if (KepGetMediaType(Adapter) != KEP_MEDIA_COPPER) {
            tarc |= Bit(20);
        }
        SetTarc1(Adapter, 0);
        txdctl |= Bit(14);
        Modify(Adapter, kTxdctl1, Bit(22), 0);
        break;
    case KEP_MAC_TYPE_1G_50:
    case KEP_MAC_TYPE_1G_51:
    case KEP_MAC_TYPE_1G_52:
        Modify(Adapter, kTxdctl1, Bit(22), 0);
        Modify(Adapter, OLVI_REGISTER_EXTENDED_CONTROL, Bit(22), 0);
        tarc |= Bit(23) | Bit(24) | Bit(26);
        SetTarc1(Adapter, Bit(24) | Bit(26));
        break;
    default: break;
    }
    Write(Adapter, kTxdctl0, txdctl);
    Write(Adapter, kTarc0, tarc);
}

void _KepOlviSetTransmitReceiveDefaults(KEP_ADAPTER_STRUCTURE *Adapter)
{
    constexpr uint32_t kTctlQ13 = 0x1003F0F8u;
    constexpr uint32_t kTctlDefault = 0x3F0F8u;
    constexpr uint32_t kTctlQ71Clear = Bit(18) | Bit(19);
    constexpr uint32_t kTipgOld = 0xA0080Au;
    constexpr uint32_t kTipgCopper = 0x602008u;
    constexpr uint32_t kTipgOther = 0x602009u;
    if (Adapter == nullptr) {
        return;
    }
    const uint64_t macId = Adapter->MacType;
    uint32_t tctl = Read(Adapter, kTctl);
    if (macId == KEP_MAC_TYPE_1G_50 || macId == KEP_MAC_TYPE_1G_51) {
        tctl |= kTctlQ13;
    } else if (macId == KEP_MAC_TYPE_1G_72) {
        tctl = (tctl & ~kTctlQ71Clear) | kTctlDefault;
    } else {
        tctl |= kTctlDefault;
    }
    Write(Adapter, kTctl, tctl);
    uint32_t tipg = kTipgOther;
    if (macId < KEP_MAC_TYPE_1G_3) {
        tipg = kTipgOld;
    } else if (KepGetMediaType(Adapter) == KEP_MEDIA_COPPER) {
        tipg = kTipgCopper;
    }
    Write(Adapter, kTipg, tipg);
}
