// The power features of the 1-gigabit link: K1, Energy Efficient Ethernet
// and its parameter fields, the jumbo-frame workaround of the LOM MACs, the
// control bit 16 and the PHY-reset-blocked bit.
#include "kepdebugcategories.h"
#include "olvi_link.h"

#include "fumo_lom_mac.h"
#include "fumo_phy.h"
#include "fumo_q60_nvm.h"
#include "fumo_q71.h"
#include "kepfunctiontable.h"
#include "kepregister.h"
#include "olvi_phy.h"

namespace {

constexpr uint32_t kEeeControl = 0xE30u;
constexpr uint32_t kEeeTiming = 0xE34u;
constexpr uint32_t kEeeExtra = 0xE3Cu;     // MAC id 72
constexpr uint32_t kControlBit16Register = 0x100Cu;
constexpr uint32_t kBit16 = 1u << 16;
constexpr uint32_t kPhyResetBlockedFlag = 0x10u;   // init flags bit 4
constexpr uint32_t kPhyResetBlockRegister = 0x5820u;
constexpr uint32_t kPhyResetBlockBit = 1u << 18;
constexpr uint32_t kJumboBit = 1u << 12;           // extended control bit 12
constexpr uint32_t kRarLowBase = 0x5400u;
constexpr uint32_t kRarHighBase = 0x5404u;
constexpr uint32_t kRarExtLowBase = 0x5460u;
constexpr uint32_t kRarExtHighBase = 0x5464u;
constexpr uint32_t kRarLowEntries = 16u;
constexpr uint32_t kRarValid = 1u << 31;
constexpr uint16_t kEeeAdvertisement = 60u;        // MMD device 7 register 60
constexpr uint8_t kEeeMmdDevice = 7u;
constexpr uint16_t kEeeAdvertisedBits = 0x6u;

// One EEE parameter field: register, shift and width; Writable false for
// the read-only status bits.
struct EeeField {
    uint32_t Field;
    uint32_t Register;
    uint32_t Shift;
    uint32_t Bits;
    bool Writable;
};
constexpr EeeField kEeeFields[] = {
    {1, kEeeControl, 16, 1, true},  {2, kEeeControl, 17, 1, true},  {3, kEeeControl, 18, 1, true},
    {4, kEeeControl, 19, 1, true},  {5, kEeeControl, 28, 1, true},  {6, kEeeControl, 29, 1, false},
    {7, kEeeControl, 31, 1, false}, {8, kEeeControl, 30, 1, false}, {9, kEeeTiming, 8, 8, true},
    {10, kEeeTiming, 0, 8, true},   {11, kEeeTiming, 16, 6, true},  {12, kEeeTiming, 22, 1, true},
    {13, kEeeTiming, 23, 1, true},  {14, kEeeTiming, 24, 2, true},  {15, kEeeTiming, 26, 6, true},
    {17, kEeeExtra, 0, 8, true},
};

const EeeField *EeeFieldOf(uint64_t MacId, uint32_t Field)
{
    for (const EeeField &row : kEeeFields) {
        if (row.Field == Field && (row.Register != kEeeExtra || MacId == KEP_MAC_TYPE_1G_72)) {
            return &row;
        }
    }
    return nullptr;
}

uint32_t Mask(const EeeField &Row) { return (Row.Bits == 32 ? 0xFFFFFFFFu : ((1u << Row.Bits) - 1u)) << Row.Shift; }

uint32_t Read(KEP_ADAPTER_HANDLE Handle, uint32_t Offset)
{
    uint32_t value = 0;
    (void)KepReadMacRegister32(Handle, Offset, &value);
    return value;
}

struct EeeDefault {
    uint32_t Field;
    uint32_t Value;
};
constexpr EeeDefault kEeeDefaults[] = {{10, 0x21}, {10, 0x3C}, {11, 0}, {12, 1}, {13, 1}, {14, 3}, {15, 2}};
constexpr EeeDefault kEeeDefaultQ71 = {17, 0x3B};

void SetExtendedControlBit(KEP_ADAPTER_HANDLE Handle, uint32_t Bit, bool Set)
{
    const uint32_t value = Read(Handle, OLVI_REGISTER_EXTENDED_CONTROL);
    (void)KepWriteMacRegister32(Handle, OLVI_REGISTER_EXTENDED_CONTROL, Set ? value | Bit : value & ~Bit);
}

} // namespace

KEP_STATUS _KepOlviConfigureK1(KEP_ADAPTER_HANDLE Handle, bool Enable)
{
    KEP_OLVI_ADAPTER_INTERFACE *interface = _KepOlviValidInterface(Handle);
    if (interface == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    KepDebugPrint(KEP_DEBUG_DIAG, "K1 %s\n", Enable ? "enabled" : "disabled");
    return fumo_configure_k1_rux8lan(&interface->Hw, Enable) != FUMO_SUCCESS ? KEP_STATUS_ADAPTER_HANDLE_INVALID
                                                                              : KEP_SUCCESS;
}

KEP_STATUS _KepOlviSetEeeEnabled(KEP_ADAPTER_HANDLE Handle, bool Enable)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepOlviValidAdapter(Handle);
    KEP_OLVI_ADAPTER_INTERFACE *interface = _KepOlviInterface(adapter);
    if (interface == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    fumo_hw *hw = &interface->Hw;
    if (adapter->MacType == KEP_MAC_TYPE_1G_72) {
        hw->dev_spec._Q71.eee_disable = static_cast<uint8_t>(!Enable);
        (void)fumo_set_eee_q71(hw, true, true, true);
    } else if (adapter->MacType == KEP_MAC_TYPE_1G_69) {
        hw->dev_spec._Q60.eee_disable = static_cast<uint8_t>(!Enable);
        (void)fumo_set_eee_q74(hw, true, true);
    } else {
        hw->dev_spec._Q60.eee_disable = static_cast<uint8_t>(!Enable);
        (void)fumo_set_eee_q73(hw, true, true);
    }
    return KEP_SUCCESS;
}

KEP_STATUS _KepOlviSetEeeParameter(KEP_ADAPTER_HANDLE Handle, uint32_t Field, uint32_t Value)
{
    const KEP_ADAPTER_STRUCTURE *adapter = _KepOlviValidAdapter(Handle);
    if (adapter == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    const EeeField *row = EeeFieldOf(adapter->MacType, Field);
    if (row == nullptr || !row->Writable) {
        return KEP_INVALID_PARAMETER;
    }
    uint32_t values[3] = {Read(Handle, kEeeTiming), Read(Handle, kEeeControl), 0};
    const bool q71 = adapter->MacType == KEP_MAC_TYPE_1G_72;
    if (q71) {
        values[2] = Read(Handle, kEeeExtra);
    }
    const uint32_t index = row->Register == kEeeTiming ? 0 : row->Register == kEeeControl ? 1 : 2;
    values[index] = (values[index] & ~Mask(*row)) | ((Value << row->Shift) & Mask(*row));
    (void)KepWriteMacRegister32(Handle, kEeeTiming, values[0]);
    (void)KepWriteMacRegister32(Handle, kEeeControl, values[1]);
    if (q71) {
        (void)KepWriteMacRegister32(Handle, kEeeExtra, values[2]);
    }
    return KEP_SUCCESS;
}

KEP_STATUS _KepOlviGetEeeParameter(KEP_ADAPTER_HANDLE Handle, uint32_t Field, uint32_t *Value)
{
    const KEP_ADAPTER_STRUCTURE *adapter = _KepOlviValidAdapter(Handle);
    if (adapter == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    const EeeField *row = EeeFieldOf(adapter->MacType, Field);
    if (row == nullptr || Value == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    *Value = (Read(Handle, row->Register) & Mask(*row)) >> row->Shift;
    return KEP_SUCCESS;
}

KEP_STATUS _KepOlviSetDefaultEeeParameters(KEP_ADAPTER_HANDLE Handle)
{
    const KEP_ADAPTER_STRUCTURE *adapter = _KepOlviValidAdapter(Handle);
    if (adapter == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (adapter->MacType == KEP_MAC_TYPE_1G_72) {
        (void)_KepOlviSetEeeParameter(Handle, kEeeDefaultQ71.Field, kEeeDefaultQ71.Value);
    }
    for (const EeeDefault &row : kEeeDefaults) {
        (void)_KepOlviSetEeeParameter(Handle, row.Field, row.Value);
    }
    return KEP_SUCCESS;
}

KEP_STATUS _KepOlviIsEeeAdvertised(KEP_ADAPTER_HANDLE Handle, bool *Advertised)
{
    KEP_OLVI_ADAPTER_INTERFACE *interface = _KepOlviValidInterface(Handle);
    if (interface == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    uint16_t value = 0;
    if (Advertised == nullptr ||
        fumo_read_xmdio_reg(&interface->Hw, kEeeAdvertisement, kEeeMmdDevice, &value) != FUMO_SUCCESS) {
        return KEP_INVALID_PARAMETER;
    }
    *Advertised = (value & kEeeAdvertisedBits) != 0;
    return KEP_SUCCESS;
}

KEP_STATUS _KepOlviSetJumboFrameWorkaround(KEP_ADAPTER_HANDLE Handle, bool Enable)
{
    KEP_OLVI_ADAPTER_INTERFACE *interface = _KepOlviValidInterface(Handle);
    if (interface == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    KepDebugPrint(KEP_DEBUG_DIAG, "Jumbo Frames workaround %s\n", Enable ? "enabled" : "disabled");
    if (Enable) {
        const uint32_t count = KepGetReceiveAddressCount(Handle);
        auto low = [](uint32_t N) { return N < kRarLowEntries ? kRarLowBase + 8 * N : kRarExtLowBase + 8 * N; };
        auto high = [](uint32_t N) { return N < kRarLowEntries ? kRarHighBase + 8 * N : kRarExtHighBase + 8 * N; };
        (void)KepWriteMacRegister32(Handle, low(count), 0xFFFFFFFFu);
        (void)KepWriteMacRegister32(Handle, high(count), 0xFFFFu);
        for (uint32_t entry = 0; entry <= count; entry++) {
            (void)KepWriteMacRegister32(Handle, high(entry), Read(Handle, high(entry)) | kRarValid);
        }
    }
    if (fumo_brn_jumbo_workaround_rux8lan(&interface->Hw, Enable) != FUMO_SUCCESS) {
        return KEP_STATUS_CONFIGURATION_FAILED;
    }
    SetExtendedControlBit(Handle, kJumboBit, Enable);
    return KEP_SUCCESS;
}

KEP_STATUS _KepOlviSetControlBit16(KEP_ADAPTER_HANDLE Handle, uint8_t Set)
{
    if (_KepOlviValidAdapter(Handle) == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    uint32_t value = 0;
    KEP_STATUS status = KepReadMacRegister32(Handle, kControlBit16Register, &value);
    if (status != KEP_SUCCESS) {
        return status;
    }
    return KepWriteMacRegister32(Handle, kControlBit16Register, Set != 0 ? value | kBit16 : value & ~kBit16);
}

bool _KepOlviIsPhyResetBlocked(KEP_ADAPTER_HANDLE Handle)
{
    const KEP_ADAPTER_STRUCTURE *adapter = _KepOlviValidAdapter(Handle);
    if (adapter == nullptr || (adapter->InitFlags & kPhyResetBlockedFlag) == 0) {
        return false;
    }
    return (Read(Handle, kPhyResetBlockRegister) & kPhyResetBlockBit) != 0;
}
