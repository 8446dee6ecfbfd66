// MAC register, MSI-X table, PHY, mPHY and sideband entry points. The MAC
// register pair is on every register access of the families: one handle
// check, one slot call and one debug print whose mask test is cheap.
#include <cstring>

#include "device_entry_i.h"
#include "kepdebugcategories.h"
#include "kepos_debug.h"
#include "kepregister.h"

namespace {
constexpr KEP_STATUS kRefused = KEP_INVALID_PARAMETER;

// A MAC register read: handle and pointer tested together.
template <auto Slot, typename Value>
KEP_STATUS ReadMac(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, Value *Out, const char *Line)
{
    if (Out == nullptr || !KepIsAdapterHandleValid(Handle)) {
        return kRefused;
    }
    auto function = _KepGetAdapterStructure(Handle)->FunctionTable.*Slot;
    if (function == nullptr) {
        return KEP_STATUS_NOT_IMPLEMENTED;
    }
    // No register access changes the debug mask: with the category off the
    // family's answer is the answer (a tail call).
    if (!KepDebugEnabled(KEP_DEBUG_MAC_READ)) {
        return function(Handle, Offset, Out);
    }
    KEP_STATUS status = function(Handle, Offset, Out);
    if (status == KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_MAC_READ, Line, Offset, static_cast<uint32_t>(*Out));
    }
    return status;
}

template <auto Slot, typename Value>
KEP_STATUS WriteMac(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, Value In, const char *Line)
{
    if (!KepIsAdapterHandleValid(Handle)) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    auto function = _KepGetAdapterStructure(Handle)->FunctionTable.*Slot;
    if (function == nullptr) {
        return KEP_STATUS_NOT_IMPLEMENTED;
    }
    if (!KepDebugEnabled(KEP_DEBUG_MAC_WRITE)) {
        return function(Handle, Offset, In);
    }
    KEP_STATUS status = function(Handle, Offset, In);
    if (status == KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_MAC_WRITE, Line, Offset, static_cast<uint32_t>(In));
    }
    return status;
}

// The window check of the MSI-X table: 0 when the index lies inside it.
KEP_STATUS CheckMsixIndex(KEP_ADAPTER_HANDLE Handle, uint32_t DwordIndex)
{
    uint32_t window = KepGetMsixTableSize(Handle);
    if (window == 0) {
        return KEP_STATUS_NOT_IMPLEMENTED;
    }
    return static_cast<uint64_t>(DwordIndex) * 4 >= window ? kRefused : KEP_SUCCESS;
}

// A lane-PHY mode switch: all three log the same entry line.
template <auto Slot>
KEP_STATUS SetLaneMode(KEP_ADAPTER_HANDLE Handle)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Enter KepSetMphyGbeMode function\n");
    return _KepForwardChecked<Slot>(kRefused, true, Handle);
}

// The PHY interface flag: Acquire sets it, release clears it; the family
// is asked only when the flag changes.
template <auto Slot>
KEP_STATUS ChangePhyInterface(KEP_ADAPTER_HANDLE Handle, bool Acquire)
{
    KEP_ADAPTER_STRUCTURE *record = _KepRegisteredRecord(Handle);
    if (record == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if ((record->ApiState.PhyInterfaceHeld != 0) == Acquire) {
        return KEP_SUCCESS;
    }
    KEP_STATUS status = _KepCallStatusSlot<Slot>(Handle);
    if (status == KEP_SUCCESS) {
        record->ApiState.PhyInterfaceHeld = Acquire ? 1 : 0;
    }
    return status;
}
} // namespace

KEP_STATUS KepSelectRegisterAccess(KEP_ADAPTER_HANDLE Handle, uint32_t AccessKind, uint32_t SecondKind)
{
    return _KepForwardChecked<KEP_SLOT_OF(SelectRegisterAccess)>(KEP_STATUS_ADAPTER_HANDLE_INVALID, true, Handle,
                                                                 AccessKind, SecondKind);
}

// ---- MAC registers ----------------------------------------------------------------

KEP_STATUS KepReadMacRegister32(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t *Value)
{
    return ReadMac<KEP_SLOT_OF(ReadMacRegister32)>(Handle, Offset, Value, "Read MAC Register offset 0x%08x = 0x%08x\n");
}

KEP_STATUS KepReadMacRegister16(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint16_t *Value)
{
    return ReadMac<KEP_SLOT_OF(ReadMacRegister16)>(Handle, Offset, Value,
                                                   "Read MAC Register (16-bit) offset 0x%08x = 0x%04x\n");
}

KEP_STATUS KepReadMacRegister8(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint8_t *Value)
{
    return ReadMac<KEP_SLOT_OF(ReadMacRegister8)>(Handle, Offset, Value,
                                                  "Read MAC Register (8-bit) offset 0x%08x = 0x%02x\n");
}

KEP_STATUS KepWriteMacRegister32(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t Value)
{
    return WriteMac<KEP_SLOT_OF(WriteMacRegister32)>(Handle, Offset, Value,
                                                     "Write MAC Register offset 0x%08x = 0x%08x\n");
}

KEP_STATUS KepWriteMacRegister16(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint16_t Value)
{
    return WriteMac<KEP_SLOT_OF(WriteMacRegister16)>(Handle, Offset, Value,
                                                     "Write MAC Register (16-bit) offset 0x%08x = 0x%04x\n");
}

KEP_STATUS KepWriteMacRegister8(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint8_t Value)
{
    return WriteMac<KEP_SLOT_OF(WriteMacRegister8)>(Handle, Offset, Value,
                                                    "Write MAC Register (8-bit) offset 0x%08x = 0x%02x\n");
}

// ---- MSI-X and MSI -----------------------------------------------------------------

KEP_STATUS KepReadMsixTable32(KEP_ADAPTER_HANDLE Handle, uint32_t DwordIndex, uint32_t *Value)
{
    if (!KepIsAdapterHandleValid(Handle)) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    KEP_STATUS status = CheckMsixIndex(Handle, DwordIndex);
    if (status != KEP_SUCCESS) {
        return status;
    }
    return Value == nullptr ? kRefused : _KepCallStatusSlot<KEP_SLOT_OF(ReadMsixTable32)>(Handle, DwordIndex, Value);
}

KEP_STATUS KepWriteMsixTable32(KEP_ADAPTER_HANDLE Handle, uint32_t DwordIndex, uint32_t Value)
{
    if (!KepIsAdapterHandleValid(Handle)) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    KEP_STATUS status = CheckMsixIndex(Handle, DwordIndex);
    if (status != KEP_SUCCESS) {
        return status;
    }
    return _KepCallStatusSlot<KEP_SLOT_OF(WriteMsixTable32)>(Handle, DwordIndex, Value);
}

KEP_STATUS KepGetMsixConfiguration(KEP_ADAPTER_HANDLE Handle, uint32_t *VectorCauseMask, uint64_t *TableAddress,
                                   uint32_t *TableOffset, uint32_t *CapabilityOffset, bool *Found)
{
    if (!KepIsAdapterHandleValid(Handle) || VectorCauseMask == nullptr || TableAddress == nullptr ||
        TableOffset == nullptr || CapabilityOffset == nullptr || Found == nullptr) {
        return kRefused;
    }
    KEP_STATUS status = _KepCallStatusSlot<KEP_SLOT_OF(GetMsixConfiguration)>(Handle, VectorCauseMask, TableAddress,
                                                                              TableOffset, CapabilityOffset, Found);
    if (status == KEP_STATUS_NOT_IMPLEMENTED) {
        *VectorCauseMask = 0;
        *TableAddress = 0;
        *TableOffset = 0;
        *CapabilityOffset = 0;
        *Found = false;
    }
    return status;
}

KEP_STATUS KepGetMsiConfiguration(KEP_ADAPTER_HANDLE Handle, uint32_t *CapabilityOffset, bool *Found)
{
    if (CapabilityOffset == nullptr || Found == nullptr) {
        return kRefused;
    }
    if (!KepIsAdapterHandleValid(Handle)) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    KEP_STATUS status = _KepCallStatusSlot<KEP_SLOT_OF(GetMsiConfiguration)>(Handle, CapabilityOffset, Found);
    if (status == KEP_STATUS_NOT_IMPLEMENTED) {
        *CapabilityOffset = 0;
        *Found = false;
    }
    return status;
}

// ---- PHY identity and firmware -----------------------------------------------------

KEP_STATUS KepGetPhyId(KEP_ADAPTER_HANDLE Handle, uint32_t *PhyId)
{
    return _KepForwardChecked<KEP_SLOT_OF(GetPhyId)>(kRefused, PhyId != nullptr, Handle, PhyId);
}

KEP_STATUS KepGetPhyVendorId(KEP_ADAPTER_HANDLE Handle, uint16_t *Vendor)
{
    if (!KepIsAdapterHandleValid(Handle) || Vendor == nullptr) {
        return kRefused;
    }
    uint32_t phyId = 0;
    // An identifier that cannot be read gives vendor 0 and success; vendor 0
    // matches no known PHY vendor, so callers take the PHY as unknown.
    (void)KepGetPhyId(Handle, &phyId);
    *Vendor = static_cast<uint16_t>(phyId >> 16);
    return KEP_SUCCESS;
}

KEP_STATUS KepIsPhyProgrammable(KEP_ADAPTER_HANDLE Handle, bool *Programmable)
{
    return _KepForwardChecked<KEP_SLOT_OF(IsPhyProgrammable)>(kRefused, Programmable != nullptr, Handle,
                                                              Programmable);
}

KEP_STATUS KepGetPhyFirmwareVersion(KEP_ADAPTER_HANDLE Handle, void *Version)
{
    return _KepForwardChecked<KEP_SLOT_OF(GetPhyFirmwareVersion)>(kRefused, Version != nullptr, Handle, Version);
}

KEP_STATUS KepGetPhyFirmwareVersionEx(KEP_ADAPTER_HANDLE Handle, uint32_t Selector, void *Version)
{
    return _KepForwardChecked<KEP_SLOT_OF(GetPhyFirmwareVersionEx)>(kRefused, Version != nullptr, Handle, Selector,
                                                                    Version);
}

KEP_STATUS KepGetPhyFirmwareVersionExString(KEP_ADAPTER_HANDLE Handle, uint32_t Selector, char *Text,
                                            uint64_t BufferSize)
{
    return _KepForwardChecked<KEP_SLOT_OF(GetPhyFirmwareVersionExString)>(kRefused, Text != nullptr, Handle,
                                                                          Selector, Text, BufferSize);
}

KEP_STATUS KepSetMphyGbeMode(KEP_ADAPTER_HANDLE Handle) { return SetLaneMode<KEP_SLOT_OF(SetMphyGbeMode)>(Handle); }

KEP_STATUS KepSetLanePhyAltMode(KEP_ADAPTER_HANDLE Handle)
{
    return SetLaneMode<KEP_SLOT_OF(SetLanePhyAltMode)>(Handle);
}

KEP_STATUS KepSetLanePhyAltLoopbackMode(KEP_ADAPTER_HANDLE Handle)
{
    return SetLaneMode<KEP_SLOT_OF(SetLanePhyAltLoopbackMode)>(Handle);
}

KEP_STATUS KepAcquirePhyInterface(KEP_ADAPTER_HANDLE Handle)
{
    return ChangePhyInterface<KEP_SLOT_OF(AcquirePhyInterface)>(Handle, true);
}

KEP_STATUS KepReleasePhyInterface(KEP_ADAPTER_HANDLE Handle)
{
    return ChangePhyInterface<KEP_SLOT_OF(ReleasePhyInterface)>(Handle, false);
}

// ---- PHY, mPHY and sideband registers with their trace -----------------------------

KEP_STATUS KepReadPhyRegister16(KEP_ADAPTER_HANDLE Handle, uint32_t Register, uint16_t *Value)
{
    if (!KepIsAdapterHandleValid(Handle)) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (Value == nullptr) {
        return kRefused;
    }
    KEP_STATUS status = _KepCallStatusSlot<KEP_SLOT_OF(ReadPhyRegister16)>(Handle, Register, Value);
    if (status == KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_PHY_READ, "Read PHY Register offset 0x%08x = 0x%04x\n", Register, *Value);
    } else {
        KepDebugPrint(KEP_DEBUG_PHY_READ, "FAILED to read PHY Register offset 0x%08x\n", Register);
    }
    return status;
}

KEP_STATUS KepReadPhyRegister16Ex(KEP_ADAPTER_HANDLE Handle, uint32_t Page, uint32_t Register, uint16_t *Value)
{
    if (!KepIsAdapterHandleValid(Handle)) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (Value == nullptr) {
        return kRefused;
    }
    KEP_STATUS status = _KepCallStatusSlot<KEP_SLOT_OF(ReadPhyRegister16Ex)>(Handle, Page, Register, Value);
    if (status == KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_PHY_READ, "Read PHY Register page 0x%04x, offset 0x%08x = 0x%04x\n", Page, Register,
                      *Value);
    } else {
        KepDebugPrint(KEP_DEBUG_PHY_READ, "FAILED to read PHY Register page 0x%04x, offset 0x%08x\n", Page, Register);
    }
    return status;
}

KEP_STATUS KepWritePhyRegister16(KEP_ADAPTER_HANDLE Handle, uint32_t Register, uint16_t Value)
{
    if (!KepIsAdapterHandleValid(Handle)) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    KEP_STATUS status = _KepCallStatusSlot<KEP_SLOT_OF(WritePhyRegister16)>(Handle, Register, Value);
    if (status == KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_PHY_WRITE, "Write PHY Register offset 0x%08x = 0x%04x\n", Register, Value);
    } else {
        KepDebugPrint(KEP_DEBUG_PHY_WRITE, "FAILED to Write PHY Register offset 0x%08x\n", Register);
    }
    return status;
}

KEP_STATUS KepWritePhyRegister16Ex(KEP_ADAPTER_HANDLE Handle, uint32_t Page, uint32_t Register, uint16_t Value)
{
    if (!KepIsAdapterHandleValid(Handle)) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    KEP_STATUS status = _KepCallStatusSlot<KEP_SLOT_OF(WritePhyRegister16Ex)>(Handle, Page, Register, Value);
    if (status == KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_PHY_WRITE, "Write PHY Register page 0x%04x, offset 0x%08x = 0x%04x\n", Page, Register,
                      Value);
    } else {
        KepDebugPrint(KEP_DEBUG_PHY_WRITE, "FAILED to Write PHY Register page 0x%04x, offset 0x%08x\n", Page, Register);
    }
    return status;
}

KEP_STATUS KepReadMphyRegister(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, void *Value)
{
    if (!KepIsAdapterHandleValid(Handle)) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (Value == nullptr) {
        return kRefused;
    }
    KEP_STATUS status = _KepCallStatusSlot<KEP_SLOT_OF(ReadMphyRegister)>(Handle, Offset, Value);
    if (status == KEP_SUCCESS) {
        uint16_t shown = 0;
        std::memcpy(&shown, Value, sizeof(shown));
        KepDebugPrint(KEP_DEBUG_PHY_READ, "Read mPHY Register offset 0x%08x = 0x%04x\n", Offset, shown);
    } else {
        KepDebugPrint(KEP_DEBUG_PHY_READ, "FAILED to read mPHY Register offset 0x%08x\n", Offset);
    }
    return status;
}

KEP_STATUS KepWriteMphyRegister(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t Value, uint8_t Flag)
{
    if (!KepIsAdapterHandleValid(Handle)) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    KEP_STATUS status = _KepCallStatusSlot<KEP_SLOT_OF(WriteMphyRegister)>(Handle, Offset, Value, Flag);
    if (status == KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_PHY_WRITE, "Write mPHY Register offset 0x%08x = 0x%04x\n", Offset, Value);
    } else {
        KepDebugPrint(KEP_DEBUG_PHY_WRITE, "FAILED to Write mPHY Register offset 0x%08x\n", Offset);
    }
    return status;
}

KEP_STATUS KepReadSidebandBusRegister(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t TargetPort,
                                      uint32_t *Value)
{
    if (!KepIsAdapterHandleValid(Handle)) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (Value == nullptr) {
        return kRefused;
    }
    KEP_STATUS status = _KepCallStatusSlot<KEP_SLOT_OF(ReadSidebandBusRegister)>(Handle, Offset, TargetPort, Value);
    if (status == KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_PHY_READ, "Read SB KWBX Register offset 0x%08x = 0x%08x\n", Offset, *Value);
    } else {
        KepDebugPrint(KEP_DEBUG_PHY_READ, "FAILED to read SB KWBX Register offset 0x%08x\n", Offset);
    }
    return status;
}

KEP_STATUS KepWriteSidebandBusRegister(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t TargetPort,
                                       uint32_t Value)
{
    if (!KepIsAdapterHandleValid(Handle)) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    KEP_STATUS status = _KepCallStatusSlot<KEP_SLOT_OF(WriteSidebandBusRegister)>(Handle, Offset, TargetPort, Value);
    if (status == KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_PHY_WRITE, "Written SB KWBX Register offset 0x%08x = 0x%08x\n", Offset, Value);
    } else {
        KepDebugPrint(KEP_DEBUG_PHY_WRITE, "FAILED to write SB KWBX Register offset 0x%08x\n", Offset);
    }
    return status;
}
