// Plain and paged PHY register access of the 1-gigabit module, the PHY
// identity and address, the page-select test and the SFP ID bytes.
#include "kepdebugcategories.h"
#include "olvi_phy.h"

#include "fumo_api.h"
#include "fumo_phy.h"
#include "devicegen_ops_i.h"
#include "kepregister.h"

namespace {

// MAC ids below 6 route the MDIO pins to the PHY first (CTRL_EXT bits 4, 8-11).
constexpr uint32_t kOldMacMdioBits = 0xF10u;
constexpr uint32_t kMaxPhyAddress = 31u;

// Marvell paging: register 22 pages offsets up to 28, register 29 (six page
// bits) the offsets above; there are 32 registers.
constexpr uint32_t kMarvellPageRegister = 22u;
constexpr uint32_t kMarvellHighPageRegister = 29u;
constexpr uint32_t kMarvellHighPageMask = 0x3Fu;
constexpr uint32_t kMarvellLastLowOffset = 28u;
constexpr uint32_t kPhyRegisterCount = 32u;
constexpr uint32_t kGenericPageRegister = 31u;
constexpr uint32_t kGenericPageShift = 5u;
constexpr uint32_t kCombinedPageShift = 16u;
constexpr uint32_t kWakeUpPage800 = 800u;
constexpr uint32_t kWakeUpPage801 = 801u;

bool IsPagedMarvell(const fumo_hw &Hw)
{
    if (Hw.phy.type != OLVI_PHY_TYPE_MARVELL) {
        return false;
    }
    switch (Hw.phy.id) {
    case OLVI_PHY_ID_M88_C90:
    case OLVI_PHY_ID_M88_EA0:
    case OLVI_PHY_ID_M88_CC0:
    case OLVI_PHY_ID_M88_DC0:
    case OLVI_PHY_ID_M88_DD0:
    case OLVI_PHY_ID_M88_DF0: return true;
    default: return false;
    }
}

bool UsesCombinedAddress(const fumo_hw &Hw)
{
    return (Hw.phy.type == OLVI_PHY_TYPE_NEWER_A && Hw.phy.id == OLVI_PHY_ID_M88_C00) ||
           (Hw.phy.type == OLVI_PHY_TYPE_NEWER_B && Hw.phy.id == OLVI_PHY_ID_OTHER_MAKER);
}

// One paged Marvell access: save the page register, select the page, reach
// the register and put the saved page back; the register access's status.
KEP_STATUS MarvellPaged(KEP_ADAPTER_HANDLE Handle, uint32_t Page, uint32_t Offset, uint16_t *Value, bool Read)
{
    if (Offset >= kPhyRegisterCount) {
        return KEP_INVALID_PARAMETER;
    }
    uint32_t pageRegister = kMarvellPageRegister;
    if (Offset > kMarvellLastLowOffset) {
        pageRegister = kMarvellHighPageRegister;
        Page &= kMarvellHighPageMask;
    }
    uint16_t saved = 0;
    (void)KepReadPhyRegister16(Handle, pageRegister, &saved);
    (void)KepWritePhyRegister16(Handle, pageRegister, static_cast<uint16_t>(Page));
    KEP_STATUS status = Read ? KepReadPhyRegister16(Handle, Offset, Value) : KepWritePhyRegister16(Handle, Offset, *Value);
    (void)KepWritePhyRegister16(Handle, pageRegister, saved);
    return status;
}

KEP_STATUS WakeUp(KEP_ADAPTER_HANDLE Handle, uint32_t Page, uint32_t Offset, uint16_t *Value, bool Read)
{
    int32_t ret = _KepOlviAccessWakeUpRegister(Handle, Offset, Value, Read, Page == kWakeUpPage801);
    if (ret == FUMO_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_PHY_READ, Read ? "Read PHY Register Page %d, offset 0x%08x = 0x%04x\n"
                                                 : "Write PHY Register Page %d, offset 0x%08x = 0x%04x\n",
                      Page, Offset, *Value);
    } else {
        KepDebugPrint(KEP_DEBUG_PHY_READ, Read ? "FAILED to read PHY Register Page %d, offset 0x%08x\n"
                                                 : "FAILED to write PHY Register Page %d, offset 0x%08x\n",
                      Page, Offset);
    }
    return static_cast<KEP_STATUS>(ret);
}

KEP_STATUS Paged(KEP_ADAPTER_HANDLE Handle, uint32_t Page, uint32_t Offset, uint16_t *Value, bool Read)
{
    KEP_OLVI_ADAPTER_INTERFACE *interface = _KepOlviValidInterface(Handle);
    if (interface == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (Value == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    const fumo_hw &hw = interface->Hw;
    if (hw.phy.type == OLVI_PHY_TYPE_STREVAN && (Page == kWakeUpPage800 || Page == kWakeUpPage801)) {
        return WakeUp(Handle, Page, Offset, Value, Read);
    }
    if (IsPagedMarvell(hw)) {
        return MarvellPaged(Handle, Page, Offset, Value, Read);
    }
    if (UsesCombinedAddress(hw)) {
        const uint32_t address = (Page << kCombinedPageShift) + Offset;
        return Read ? KepReadPhyRegister16(Handle, address, Value) : KepWritePhyRegister16(Handle, address, *Value);
    }
    return Read ? KepReadPagedPhyRegister16(Handle, Page, Offset, Value)
                : KepWritePagedPhyRegister16(Handle, Page, Offset, *Value);
}

KEP_STATUS Plain(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint16_t *Value, bool Read)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepOlviValidAdapter(Handle);
    KEP_OLVI_ADAPTER_INTERFACE *interface = _KepOlviInterface(adapter);
    if (interface == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (Value == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    if (adapter->MacType < KEP_MAC_TYPE_1G_6) {
        uint32_t extended = 0;
        (void)KepReadMacRegister32(Handle, OLVI_REGISTER_EXTENDED_CONTROL, &extended);
        (void)KepWriteMacRegister32(Handle, OLVI_REGISTER_EXTENDED_CONTROL, extended | kOldMacMdioBits);
    }
    (void)_KepOlviInitPhyParamsIfNeeded(Handle);
    const int32_t ret = Read ? fumo_read_phy_reg(&interface->Hw, Offset, Value)
                             : fumo_write_phy_reg(&interface->Hw, Offset, *Value);
    return ret != FUMO_SUCCESS ? KEP_STATUS_HARDWARE_FAILURE : KEP_SUCCESS;
}

} // namespace

uint32_t _KepOlviInitPhyParamsIfNeeded(KEP_ADAPTER_HANDLE Handle)
{
    KEP_OLVI_ADAPTER_INTERFACE *interface = _KepOlviValidInterface(Handle);
    if (interface == nullptr) {
        return 0;
    }
    if (interface->Hw.phy.id == 0 || interface->Hw.phy.type == 0) {
        return static_cast<uint32_t>(fumo_init_phy_params(&interface->Hw));
    }
    return interface->Hw.phy.type;
}

uint32_t _KepOlviGetPhyAddress(KEP_ADAPTER_HANDLE Handle)
{
    KEP_OLVI_ADAPTER_INTERFACE *interface = _KepOlviValidInterface(Handle);
    if (interface == nullptr) {
        return 0xFFFFFFFFu;
    }
    (void)_KepOlviInitPhyParamsIfNeeded(Handle);
    return interface->Hw.phy.id != 0 ? interface->Hw.phy.addr : 0xFFFFFFFFu;
}

KEP_STATUS _KepOlviGetPhyId(KEP_ADAPTER_HANDLE Handle, uint32_t *Identifier)
{
    KEP_OLVI_ADAPTER_INTERFACE *interface = _KepOlviValidInterface(Handle);
    if (interface == nullptr || Identifier == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    (void)_KepOlviInitPhyParamsIfNeeded(Handle);
    *Identifier = interface->Hw.phy.id;
    return KEP_SUCCESS;
}

KEP_STATUS _KepOlviSetPhyAddress(KEP_ADAPTER_HANDLE Handle, uint32_t Address)
{
    KEP_OLVI_ADAPTER_INTERFACE *interface = _KepOlviValidInterface(Handle);
    if (interface != nullptr && Address <= kMaxPhyAddress) {
        interface->Hw.phy.addr = Address;
    }
    return KEP_INVALID_PARAMETER;  // the operation answers 1 in every case
}

KEP_STATUS _KepOlviReadPhyRegister(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint16_t *Value)
{
    return Plain(Handle, Offset, Value, true);
}

KEP_STATUS _KepOlviWritePhyRegister(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint16_t Value)
{
    return Plain(Handle, Offset, &Value, false);
}

KEP_STATUS _KepOlviReadPhyRegisterEx(KEP_ADAPTER_HANDLE Handle, uint32_t Page, uint32_t Offset, uint16_t *Value)
{
    return Paged(Handle, Page, Offset, Value, true);
}

KEP_STATUS _KepOlviWritePhyRegisterEx(KEP_ADAPTER_HANDLE Handle, uint32_t Page, uint32_t Offset, uint16_t Value)
{
    return Paged(Handle, Page, Offset, &Value, false);
}

KEP_STATUS _KepOlviIsPhyPageSelectRegister(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint16_t *Value)
{
    KEP_OLVI_ADAPTER_INTERFACE *interface = _KepOlviValidInterface(Handle);
    if (interface == nullptr || Value == nullptr) {
        return 0;
    }
    switch (interface->Hw.phy.type) {
    case OLVI_PHY_TYPE_MARVELL:
        if (Offset == kMarvellPageRegister) {
            *Value = static_cast<uint16_t>(*Value & 0xFFu);
            return 1;
        }
        if (Offset == kMarvellHighPageRegister) {
            *Value = static_cast<uint16_t>(*Value & kMarvellHighPageMask);
            return 1;
        }
        return 0;
    case OLVI_PHY_TYPE_NEWER_A: return Offset == kMarvellPageRegister ? 1 : 0;
    default:
        if (Offset == kGenericPageRegister) {
            *Value = static_cast<uint16_t>(*Value >> kGenericPageShift);
            return 1;
        }
        return 0;
    }
}

KEP_STATUS _KepOlviReadSfpByte(KEP_ADAPTER_HANDLE Handle, uint8_t Offset, uint8_t *Value)
{
    KEP_OLVI_ADAPTER_INTERFACE *interface = _KepOlviValidInterface(Handle);
    if (interface == nullptr || Value == nullptr ||
        fumo_read_sfp_data_byte(&interface->Hw, Offset, Value) != FUMO_SUCCESS) {
        return KEP_STATUS_SFP_EEPROM_ACCESS_FAILED;
    }
    return KEP_SUCCESS;
}

KEP_STATUS _KepOlviWriteSfpByte(KEP_ADAPTER_HANDLE Handle, uint8_t Offset, uint8_t Value)
{
    KEP_OLVI_ADAPTER_INTERFACE *interface = _KepOlviValidInterface(Handle);
    if (interface == nullptr || fumo_write_sfp_data_byte(&interface->Hw, Offset, Value) != FUMO_SUCCESS) {
        return KEP_STATUS_SFP_EEPROM_ACCESS_FAILED;
    }
    return KEP_SUCCESS;
}
