// The register window, mailbox, counters and link-change check of a
// 1-gigabit virtual-function adapter (olvi_vf_ops.h).
#include "olvi_vf_ops.h"

#include <cstring>

#include "fumo_api.h"
#include "kepadapter.h"
#include "kepdebugcategories.h"
#include "kepmemoryaccess.h"
#include "kepos_debug.h"
#include "kepos_time.h"
#include "olvi_fw.h"
#include "olvi_i.h"
#include "olvi_led_stats.h"
#include "olvi_reg_rw.h"

namespace {

struct Range {
    uint16_t First;
    uint16_t Last;
};
// The offsets a VF decodes.
constexpr Range kLegal[] = {
    {0x0000, 0x0000}, {0x0004, 0x0004}, {0x0008, 0x0008}, {0x0800, 0x083F}, {0x0C40, 0x0C40}, {0x0F04, 0x0F04},
    {0x0F10, 0x0F10}, {0x0F14, 0x0F14}, {0x0F18, 0x0F18}, {0x0F34, 0x0F34}, {0x0F3C, 0x0F3C}, {0x0F40, 0x0F40},
    {0x0F44, 0x0F44}, {0x0F48, 0x0F48}, {0x0F50, 0x0F50}, {0x1048, 0x1048}, {0x1520, 0x1520}, {0x1524, 0x1524},
    {0x1528, 0x1528}, {0x152C, 0x152C}, {0x1530, 0x1530}, {0x1580, 0x1580}, {0x1680, 0x1680}, {0x1684, 0x1684},
    {0x1688, 0x1688}, {0x1700, 0x1700}, {0x1740, 0x1740}, {0x24E8, 0x24E8}, {0x2800, 0x2818}, {0x2828, 0x2828},
    {0x2830, 0x2830}, {0x2900, 0x2918}, {0x2928, 0x2928}, {0x2930, 0x2930}, {0x30E8, 0x30E8}, {0x34E8, 0x34E8},
    {0x3800, 0x3818}, {0x3828, 0x3828}, {0x3838, 0x3838}, {0x383C, 0x383C}, {0x3900, 0x3918}, {0x3928, 0x3928},
    {0x3938, 0x3938}, {0x393C, 0x393C},
};

// The VF counters: register, slot in the wrap tables, statistics counter.
struct VfCounter {
    uint32_t Register;
    uint32_t Slot;
    uint32_t Counter;
};
constexpr VfCounter kReceive = {OLVI_VF_GPRC, 0, 26};
constexpr VfCounter kTransmit = {OLVI_VF_GPTC, 1, 29};
constexpr VfCounter kReceiveOctets = {OLVI_VF_GORC, 2, 30};
constexpr VfCounter kTransmitOctets = {OLVI_VF_GOTC, 3, 31};
constexpr uint32_t kMulticastCounter = 28;

// One remembered link bit for every VF adapter of the process.
uint32_t g_LastLinkBit = 0;

KEP_STATUS Checked(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, bool Write, KEP_ADAPTER_STRUCTURE **Adapter)
{
    *Adapter = _KepOlviValidAdapter(Handle);
    if (*Adapter == nullptr || (*Adapter)->MappedRegisterBase == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (Offset >= OLVI_VF_REGISTER_WINDOW || !_KepOlviVirtIsLegalRegister(Offset)) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, Write ? "Write of illegal register offset 0x%05x\n"
                                             : "Read of illegal register offset 0x%05x\n",
                      Offset);
    }
    return Offset >= OLVI_VF_REGISTER_WINDOW ? KEP_STATUS_INVALID_MAC_REGISTER : KEP_SUCCESS;
}

// The 64-bit count of a 32-bit counter that wraps.
uint64_t Extend(KEP_ADAPTER_HANDLE Handle, KEP_OLVI_ADAPTER_INTERFACE *Interface, const VfCounter &C)
{
    const uint32_t value = OlviRead32(Handle, C.Register);
    if (value < Interface->VfCounterLast[C.Slot]) {
        Interface->VfCounterWraps[C.Slot]++;
    }
    Interface->VfCounterLast[C.Slot] = value;
    return static_cast<uint64_t>(Interface->VfCounterWraps[C.Slot]) << 32 | value;
}

fumo_hw *HwOf(KEP_ADAPTER_HANDLE Handle)
{
    KEP_OLVI_ADAPTER_INTERFACE *interface = _KepOlviInterface(_KepOlviValidAdapter(Handle));
    return interface != nullptr ? &interface->Hw : nullptr;
}

} // namespace

bool _KepOlviVirtIsLegalRegister(uint32_t Offset)
{
    for (const Range &r : kLegal) {
        if (Offset >= r.First && Offset <= r.Last) {
            return true;
        }
    }
    return false;
}

KEP_STATUS _KepOlviVirtReadRegister32(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t *Value)
{
    KEP_ADAPTER_STRUCTURE *adapter = nullptr;
    const KEP_STATUS status = Checked(Handle, Offset, false, &adapter);
    if (status != KEP_SUCCESS) {
        return status;
    }
    if (Value == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    *Value = KepReadRegister32Ex(adapter, adapter->MappedRegisterBase + Offset);
    return KEP_SUCCESS;
}

KEP_STATUS _KepOlviVirtWriteRegister32(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t Value)
{
    KEP_ADAPTER_STRUCTURE *adapter = nullptr;
    const KEP_STATUS status = Checked(Handle, Offset, true, &adapter);
    if (status != KEP_SUCCESS) {
        return status;
    }
    (void)KepWriteRegister32Ex(adapter, adapter->MappedRegisterBase + Offset, Value);
    return KEP_SUCCESS;
}

KEP_STATUS _KepOlviVirtSendMailboxMessage(KEP_ADAPTER_HANDLE Handle, void *Message)
{
    fumo_hw *hw = HwOf(Handle);
    if (hw == nullptr || Message == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    auto *message = static_cast<KEP_OLVI_MAILBOX_MESSAGE *>(Message);
    if (fumo_write_mbx(hw, message->Message, message->Length, 0) != FUMO_SUCCESS) {
        return KEP_STATUS_TIMEOUT;
    }
    for (uint32_t i = 0; i < OLVI_VF_MAILBOX_ACK_POLLS; i++) {
        if (fumo_check_for_ack(hw, 0) == FUMO_SUCCESS) {
            return KEP_SUCCESS;
        }
        KepDelayMilliseconds(OLVI_VF_MAILBOX_ACK_POLL_MS);
    }
    return KEP_STATUS_TIMEOUT;
}

KEP_STATUS _KepOlviVirtReceiveMailboxMessage(KEP_ADAPTER_HANDLE Handle, void *Message)
{
    fumo_hw *hw = HwOf(Handle);
    if (hw == nullptr || Message == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    auto *message = static_cast<KEP_OLVI_MAILBOX_MESSAGE *>(Message);
    const uint16_t most = sizeof message->Message / sizeof message->Message[0];
    const uint16_t length = message->Length < most ? message->Length : most;
    for (uint32_t i = 0; i < OLVI_VF_MAILBOX_MSG_POLLS; i++) {
        if (fumo_check_for_msg(hw, 0) == FUMO_SUCCESS) {
            return fumo_read_mbx(hw, message->Message, length, 0) == FUMO_SUCCESS ? KEP_SUCCESS : KEP_STATUS_TIMEOUT;
        }
        KepDelayMilliseconds(OLVI_VF_MAILBOX_MSG_POLL_MS);
    }
    return KEP_STATUS_TIMEOUT;
}

KEP_STATUS _KepOlviVirtUpdatePacketCounters(KEP_ADAPTER_HANDLE Handle, bool Transmit, bool Receive)
{
    KEP_OLVI_ADAPTER_INTERFACE *interface = _KepOlviInterface(_KepOlviValidAdapter(Handle));
    if (interface == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (Transmit) {
        interface->StatisticsTotals[kTransmit.Counter] = Extend(Handle, interface, kTransmit);
    }
    if (Receive) {
        interface->StatisticsTotals[kReceive.Counter] = Extend(Handle, interface, kReceive);
    }
    return KEP_SUCCESS;
}

KEP_STATUS _KepOlviVirtGetAdapterStatistics(KEP_ADAPTER_HANDLE Handle, void *Buffer, uint32_t Length)
{
    KEP_OLVI_ADAPTER_INTERFACE *interface = _KepOlviInterface(_KepOlviValidAdapter(Handle));
    if (interface == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    (void)_KepOlviVirtUpdatePacketCounters(Handle, true, true);
    interface->StatisticsTotals[kReceiveOctets.Counter] = Extend(Handle, interface, kReceiveOctets);
    interface->StatisticsTotals[kTransmitOctets.Counter] = Extend(Handle, interface, kTransmitOctets);
    interface->StatisticsTotals[kMulticastCounter] = OlviRead32(Handle, OLVI_VF_MPRC);
    if (Buffer == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    if (Length < OLVI_STATISTICS_BYTES) {
        return KEP_STATUS_NOT_ENOUGH_SPACE;
    }
    std::memcpy(Buffer, interface->StatisticsTotals, OLVI_STATISTICS_BYTES);
    return KEP_SUCCESS;
}

bool _KepOlviVirtHasLinkChanged(KEP_ADAPTER_HANDLE Handle)
{
    const uint32_t bit = OlviRead32(Handle, OLVI_VF_STATUS) & OLVI_VF_STATUS_LINK_UP;
    const bool changed = bit != g_LastLinkBit;
    g_LastLinkBit = bit;
    return changed;
}

void _KepOlviVirtResetLinkMemory() { g_LastLinkBit = 0; }
