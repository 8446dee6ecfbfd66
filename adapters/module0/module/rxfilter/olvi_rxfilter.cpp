// Receive filtering and offload modes of the 1-gigabit module: receive
// addresses, promiscuous and bad-packet reception, VLAN filtering, Qorvix
// pools and traffic classes, a receive queue's disable, and the offload
// features switched on and off as the requested mode word differs from the
// active one.
#include "fumo_api.h"
#include "devicegen_ops_i.h"
#include "fumo_mac.h"
#include "kepdebugcategories.h"
#include "kepoffload.h"
#include "kepos_debug.h"
#include "kepregister.h"
#include "keptxrx.h"
#include "olvi_i.h"
#include "olvi_rxfilter.h"
#include "olvi_txrx.h"

namespace {
constexpr uint32_t kVlanMode = 1u << 30;           // device control
constexpr uint32_t kRctlStoreBad = 1u << 2;
constexpr uint32_t kRctlUnicast = 1u << 3;
constexpr uint32_t kRctlMulticast = 1u << 4;
constexpr uint32_t kRctlBroadcast = 1u << 15;
constexpr uint32_t kRctlVlanFilter = 1u << 18;
constexpr uint32_t kRctlCanonical = 1u << 19;
constexpr uint32_t kVlanTable = 0x5600u;
constexpr uint32_t kVlanDwords = 128;
constexpr uint32_t kPoolShift = 18;
constexpr uint32_t kPoolField = 0xFFu << kPoolShift;
constexpr uint32_t kPoolMirror = 0x581Cu;
constexpr uint32_t kTxPacketBuffer = 0x3404u;
constexpr uint32_t kRxPacketBuffer = 0x2404u;
constexpr uint32_t kTrafficClassControl = 0x18u;
constexpr uint32_t kTrafficClassBit = 1u << 29;
constexpr uint32_t kChecksumControl = 0x5000u;

bool IsLom(uint64_t MacId) { return MacId >= KEP_MAC_TYPE_1G_50 && MacId <= KEP_MAC_TYPE_1G_62; }

uint32_t RarLow(uint32_t Entry) { return Entry < 16 ? 0x5400u + 8u * Entry : 0x5460u + 8u * Entry; }
uint32_t RarHigh(uint32_t Entry) { return RarLow(Entry) + 4u; }

void Modify(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t Clear, uint32_t Set)
{
    _KepOlviSetRegister(Handle, Offset, (_KepOlviRegister(Handle, Offset) & ~Clear) | Set);
}

KEP_STATUS ChecksumBit(KEP_ADAPTER_HANDLE Handle, uint32_t Bit, bool Enable)
{
    Modify(Handle, kChecksumControl, Enable ? 0 : Bit, Enable ? Bit : 0);
    return KEP_SUCCESS;
}

void PoolInfo(uint64_t MacId, uint32_t *Pools, uint32_t *Stride, bool *Flag)
{
    *Pools = 1;
    *Stride = 1;
    *Flag = true;
    if (MacId == KEP_MAC_TYPE_1G_52) {
        *Pools = 2, *Stride = 2, *Flag = false;
    } else if (MacId == KEP_MAC_TYPE_1G_63) {
        *Pools = 4;
    } else if (MacId == KEP_MAC_TYPE_1G_64) {
        *Pools = 8, *Stride = 2, *Flag = false;
    } else if (MacId == KEP_MAC_TYPE_1G_66 || MacId == KEP_MAC_TYPE_1G_67 || MacId == KEP_MAC_TYPE_1G_69) {
        *Pools = 8;
    }
}

fumo_hw *HwOf(KEP_ADAPTER_HANDLE Handle) { return &_KepOlviInterface(_KepOlviTxRxAdapter(Handle))->Hw; }
} // namespace

KEP_STATUS _KepOlviSetRxChecksumControlBit(KEP_ADAPTER_HANDLE Handle, uint32_t Bit, bool Enable)
{
    return ChecksumBit(Handle, Bit, Enable);
}

KEP_STATUS _KepOlviEnableSegmentationOffload(KEP_ADAPTER_HANDLE Handle)
{
    Modify(Handle, OLVI_REG_TCTL, 0, OLVI_TCTL_SEGMENTATION);
    return KEP_SUCCESS;
}

KEP_STATUS _KepOlviSetReceiveAddress(KEP_ADAPTER_HANDLE Handle, uint8_t *Address, uint32_t Entry)
{
    if (_KepOlviTxRxAdapter(Handle) == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (Address == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    (void)fumo_rar_set(HwOf(Handle), Address, Entry);
    return KEP_SUCCESS;
}

KEP_STATUS _KepOlviGetReceiveAddress(KEP_ADAPTER_HANDLE Handle, uint32_t Entry, uint8_t *Address, void *Pool,
                                     void *Valid)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepOlviTxRxAdapter(Handle);
    if (adapter == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (Entry >= KepGetReceiveAddressCount(Handle)) {
        return KEP_INVALID_PARAMETER;
    }
    const uint32_t low = _KepOlviRegister(Handle, RarLow(Entry));
    const uint32_t high = _KepOlviRegister(Handle, RarHigh(Entry));
    if (Address != nullptr) {
        for (uint32_t i = 0; i < 4; i++) {
            Address[i] = static_cast<uint8_t>(low >> (8 * i));
        }
        Address[4] = static_cast<uint8_t>(high);
        Address[5] = static_cast<uint8_t>(high >> 8);
    }
    const uint32_t field = (high & kPoolField) >> kPoolShift;
    if (Pool != nullptr) {
        uint32_t pool = field;
        if (adapter->MacType >= KEP_MAC_TYPE_1G_64) {
            pool = 0;
            for (uint32_t bit = 0; bit < 8; bit++) {
                pool = (field >> bit & 1u) != 0 ? bit : pool;
            }
            pool = pool > 7 ? 7 : pool;
        }
        *static_cast<uint32_t *>(Pool) = pool;
    }
    if (Valid != nullptr) {
        *static_cast<bool *>(Valid) = (high & OLVI_RAR_VALID) != 0;
    }
    // Callers take the outputs; the result is 1 after a read as well.
    return KEP_INVALID_PARAMETER;
}

KEP_STATUS _KepOlviSetPromiscuousMode(KEP_ADAPTER_HANDLE Handle, uint32_t Mode)
{
    uint32_t rctl = _KepOlviRegister(Handle, OLVI_REG_RCTL) & ~(kRctlUnicast | kRctlMulticast | kRctlBroadcast);
    rctl |= (Mode & 0x4u) != 0 ? kRctlBroadcast : 0u;
    rctl |= (Mode & 0x2u) != 0 ? kRctlMulticast : 0u;
    rctl |= (Mode & 0x1u) != 0 ? kRctlUnicast : 0u;
    _KepOlviSetRegister(Handle, OLVI_REG_RCTL, rctl);
    return KEP_SUCCESS;
}

KEP_STATUS _KepOlviSetStoreBadPackets(KEP_ADAPTER_HANDLE Handle, bool Enable)
{
    Modify(Handle, OLVI_REG_RCTL, Enable ? 0 : kRctlStoreBad, Enable ? kRctlStoreBad : 0);
    return KEP_SUCCESS;
}

KEP_STATUS _KepOlviSetupVlanFiltering(KEP_ADAPTER_HANDLE Handle, bool Enable)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepOlviTxRxAdapter(Handle);
    if (adapter == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    const bool filterTable = !IsLom(adapter->MacType);
    uint32_t control = _KepOlviRegister(Handle, OLVI_REG_DEVICE_CONTROL);
    uint32_t rctl = filterTable ? _KepOlviRegister(Handle, OLVI_REG_RCTL) : 0;
    if (Enable) {
        control |= kVlanMode;
        rctl = (rctl | kRctlVlanFilter) & ~kRctlCanonical;
    } else {
        control &= ~kVlanMode;
        rctl &= ~kRctlVlanFilter;
    }
    _KepOlviSetRegister(Handle, OLVI_REG_DEVICE_CONTROL, control);
    if (!filterTable) {
        return KEP_SUCCESS;
    }
    _KepOlviSetRegister(Handle, OLVI_REG_RCTL, rctl);
    fumo_hw *hw = HwOf(Handle);
    if (Enable) {
        for (uint32_t dword = 0; dword < kVlanDwords; dword++) {
            fumo_write_vfta_generic(hw, dword, 0xFFFFFFFFu);
        }
        // VLAN ids 32-63 refused, only the odd ids among 4064-4095 pass.
        fumo_write_vfta_generic(hw, 1, 0);
        fumo_write_vfta_generic(hw, kVlanDwords - 1, 0xAAAAAAAAu);
    } else {
        fumo_clear_vfta(hw);
    }
    return KEP_SUCCESS;
}

bool _KepOlviIsVlanIdEnabled(KEP_ADAPTER_HANDLE Handle, uint32_t VlanId)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepOlviTxRxAdapter(Handle);
    if (adapter == nullptr) {
        return false;
    }
    if (IsLom(adapter->MacType)) {
        return true;
    }
    fumo_hw *hw = HwOf(Handle);
    uint32_t base = kVlanTable;
    if (hw->mac.type < fumo_Q19) {
        base = fumo_translate_legacy_register(base);
    }
    const uint32_t dword = KepReadMacRegister32Value(Handle, base + ((VlanId >> 3) & 0x1FCu));
    return (dword >> (VlanId % 32) & 1u) != 0;
}

KEP_STATUS _KepOlviGetQorvixPoolInfo(KEP_ADAPTER_HANDLE Handle, uint32_t *Pools, uint32_t *Stride, bool *Flag)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepOlviTxRxAdapter(Handle);
    if (adapter == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    uint32_t pools = 0, stride = 0;
    bool flag = false;
    PoolInfo(adapter->MacType, &pools, &stride, &flag);
    if (Pools != nullptr) {
        *Pools = pools;
    }
    if (Stride != nullptr) {
        *Stride = stride;
    }
    if (Flag != nullptr) {
        *Flag = flag;
    }
    return KEP_SUCCESS;
}

KEP_STATUS _KepOlviEnableQorvix(KEP_ADAPTER_HANDLE Handle, bool Enable)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepOlviTxRxAdapter(Handle);
    if (adapter == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    const uint64_t macId = adapter->MacType;
    const bool narrow = macId == KEP_MAC_TYPE_1G_52;
    const uint32_t mask = narrow ? 0x3u : 0x7u;
    const uint32_t entries = KepGetReceiveAddressCount(Handle);
    uint32_t pool = _KepOlviRegister(Handle, OLVI_REG_POOL_CONTROL) & ~mask;
    if (!Enable) {
        _KepOlviSetRegister(Handle, OLVI_REG_POOL_CONTROL, pool);
        for (uint32_t n = 0; n < entries; n++) {
            _KepOlviSetRegister(Handle, RarLow(n), 0);
            _KepOlviSetRegister(Handle, RarHigh(n), 0);
        }
        return KEP_SUCCESS;
    }
    if (narrow) {
        pool |= 0x2u;
    } else {
        pool |= 0x3u;
        _KepOlviSetRegister(Handle, kPoolMirror, 0);
    }
    _KepOlviSetRegister(Handle, OLVI_REG_POOL_CONTROL, pool);
    uint32_t pools = 1, stride = 1;
    bool flag = false;
    PoolInfo(macId, &pools, &stride, &flag);
    for (uint32_t n = 0; n < entries; n++) {
        uint32_t high = _KepOlviRegister(Handle, RarHigh(n));
        if (macId == KEP_MAC_TYPE_1G_52 || macId == KEP_MAC_TYPE_1G_63) {
            high |= (n % pools) << kPoolShift | OLVI_RAR_VALID;
        } else if (macId >= KEP_MAC_TYPE_1G_64) {
            high |= 1u << (kPoolShift + n % pools) | OLVI_RAR_VALID;
        }
        _KepOlviSetRegister(Handle, RarHigh(n), high);
    }
    return KEP_SUCCESS;
}

KEP_STATUS _KepOlviEnableDceMode(KEP_ADAPTER_HANDLE Handle, bool Enable, uint32_t *Classes)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepOlviTxRxAdapter(Handle);
    if (adapter == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (Classes != nullptr) {
        *Classes = 2;
    }
    if (!Enable || adapter->MacType != KEP_MAC_TYPE_1G_64) {
        (void)KepFreeReceiveResources(Handle);
        (void)KepSetCurrentTxQueue(Handle, 0);
        (void)KepSetCurrentRxQueue(Handle, 0);
        return KEP_SUCCESS;
    }
    KepDebugPrint(KEP_DEBUG_TXRX_LOOP, "Setting TX FIFO size to 2 buffers of 20K\n");
    Modify(Handle, kTxPacketBuffer, ~0xFFC0FFC0u, 0x00140014u);
    KepDebugPrint(KEP_DEBUG_TXRX_LOOP, "Setting RX FIFO size to 2 buffers of 32K\n");
    Modify(Handle, kRxPacketBuffer, ~0xFF80FF80u, 0x00200020u);
    Modify(Handle, kTrafficClassControl, 0, kTrafficClassBit);
    Modify(Handle, OLVI_REG_POOL_CONTROL, 0, 0x1u);
    (void)KepSetTxDescriptorType(Handle, OLVI_DESCRIPTOR_ADVANCED);
    (void)KepSetRxDescriptorType(Handle, OLVI_DESCRIPTOR_ADVANCED);
    KEP_STATUS status = KEP_SUCCESS;
    for (uint32_t tc = 0; tc < 2; tc++) {
        (void)KepSetCurrentTxQueue(Handle, 8 * tc);
        status = KepSetCurrentRxQueue(Handle, 8 * tc);
    }
    return status;
}

KEP_STATUS _KepOlviDisableReceiveQueue(KEP_ADAPTER_HANDLE Handle, uint32_t Queue)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepOlviTxRxAdapter(Handle);
    if (adapter == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (Queue >= _KepOlviInterface(adapter)->RxQueueCount || adapter->MacType <= KEP_MAC_TYPE_1G_62) {
        return KEP_INVALID_PARAMETER;
    }
    Modify(Handle, OLVI_REG_RX_QUEUE(Queue) + OLVI_RING_CONTROL, OLVI_QUEUE_ENABLE, 0);
    return KEP_SUCCESS;
}
