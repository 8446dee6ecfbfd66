// The bypass controller of the 10-gigabit bypass boards: how it is wired,
// recorded at initialization, and the operations that set and read its
// state fields and clear its event log through the shared code's serial
// commands.
#include <vector>

#include "kepdebugcategories.h"
#include "kepos_debug.h"
#include "tesk_api.h"
#include "tesk_diag.h"
#include "tesk_diag_regs.h"

using namespace tesk_diag;

namespace {
constexpr uint32_t kErrors = 0x40u;
constexpr uint16_t kBypassDeviceA = 0x155C, kBypassDeviceB = 0x155D;
constexpr uint8_t kFunctionBits = 0xE0, kFunctionOne = 0x20;
constexpr uint32_t kLayoutWidth = 32;
// Copied index by index into the adapter's Bypass.Masks for the J23, as kMasksJ46 is for the J46.
// The position of a mask is therefore part of its meaning, and 0x20 stands at index 2 and again at
// index 5.
constexpr uint32_t kMasksJ23[8] = {0x1, 0x100, 0x20, 0x80, 0x8000, 0x20, 0x40, 0x4000};
constexpr uint32_t kMasksJ46[8] = {0x8, 0x800, 0x20, 0x2, 0x200, 0x20, 0x1, 0x100};
// Status word (command 0): two-bit state fields, the flag and the value.
constexpr uint32_t kStatusCommand = 0;
// Bit position of each two-bit field in the status word. The fields are not evenly spaced: field 0
// takes bits 0 and 1, field 1 starts at bit 4, and field 5 ends at bit 13, just below the flag.
constexpr uint32_t kFieldShifts[6] = {0, 4, 6, 8, 10, 12};
constexpr uint32_t kFieldCount = 6, kStateIndexes = 5;
// Two-bit code written for each state index. Index 4 writes 0 just like index 0, which matches the
// read side, where a cleared field other than field 0 is reported as 4.
constexpr uint32_t kStateOfIndex[kStateIndexes] = {0, 1, 2, 3, 0};
constexpr uint32_t kFlagBit = 0x4000, kValueMask = 0x70000, kValueShift = 16, kValueLimit = 8;
// Event log.
constexpr uint32_t kLogOpen = 0xA0000100u, kLogQuery = 0x80000100u, kLogEntryWrite = 0xA0010000u;
// The walk is one step shorter than the log, so from a start within 0 to 43 it ends before coming
// back to the slot it began with.
constexpr uint32_t kLogEntries = 44, kLogWalk = 43, kLogEntryBytes = 5;
constexpr uint32_t kEntryValid = 1u << 26, kEntryLast = 1u << 27;
// Clears bit 3 of an entry's byte 3, which is bit 27, kEntryLast, of the word assembled from its
// first four bytes.
constexpr uint8_t kEntryByte3Keep = 0xF7;

const char kRwFailed[] = "Error in _KepTeskClearBypassLog: tesk_bypass_rw() failed ";
const char kEepFailed[] = "Error in _KepTeskClearBypassLog: tesk_bypass_rd_eep() failed ";

// Value must already be shifted into the bits Mask names. A missing hardware structure and a
// refusal by the shared code both come back as KEP_INVALID_PARAMETER, so callers cannot tell them
// apart.
KEP_STATUS Set(KEP_ADAPTER_HANDLE Handle, uint32_t Mask, uint32_t Value)
{
    tesk_hw *hw = _KepTeskGetHw(Handle);
    if (hw == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    return tesk_bypass_set(hw, kStatusCommand, Mask, Value) == 0 ? KEP_SUCCESS : KEP_INVALID_PARAMETER;
}

// The status word, or 0xC86A0006 when the controller does not answer.
KEP_STATUS ReadStatus(KEP_ADAPTER_HANDLE Handle, uint32_t *Status)
{
    // The hardware pointer is passed on unchecked here. Both callers test it first, and a new
    // caller has to do the same.
    return tesk_bypass_rw(_KepTeskGetHw(Handle), kStatusCommand, Status) == 0 ? KEP_SUCCESS
                                                                              : KEP_STATUS_CONFIGURATION_FAILED;
}

// Address is the full sum of base and offset; it is cut to eight bits only where a command or read
// uses it. All five bytes are read, but only byte 3 is sent back.
struct LogEntry {
    uint32_t Address;
    uint8_t Bytes[kLogEntryBytes];
};
} // namespace

void _KepTeskSetupBypassInterface(KEP_ADAPTER_STRUCTURE *Adapter)
{
    TESK_ADAPTER_INTERFACE *interface = _KepTeskGetInterface(Adapter);
    if (interface == nullptr) {
        return;
    }
    // Resetting the record before the checks makes an adapter that fails them read as having no
    // bypass, even if the interface held an earlier result.
    interface->Bypass = {};
    const bool device = Adapter->DeviceId == kBypassDeviceA || Adapter->DeviceId == kBypassDeviceB;
    // Only bits 5 to 7 of DeviceFunction count, and they must hold 1, so 0x20 to 0x3F pass and
    // 0x00 or 0x40 do not.
    if (!device || (Adapter->DeviceLocation.DeviceFunction & kFunctionBits) != kFunctionOne) {
        return;
    }
    interface->Bypass.Present = true;
    // Another MAC type on a matching device still has Present set, but Width and Masks stay as the
    // reset left them. Present alone therefore does not say that a layout is known.
    const uint32_t *masks = Adapter->MacType == KEP_MAC_TYPE_10G_J23   ? kMasksJ23
                            : Adapter->MacType == KEP_MAC_TYPE_10G_J46 ? kMasksJ46
                                                                       : nullptr;
    if (masks != nullptr) {
        interface->Bypass.Width = kLayoutWidth;
        for (uint32_t i = 0; i < 8; i++) {
            interface->Bypass.Masks[i] = masks[i];
        }
    }
}

KEP_STATUS _KepTeskSetBypassState(KEP_ADAPTER_HANDLE Handle, uint32_t Field, uint32_t Index)
{
    // Both numbers index constant tables below, so they must be in range before the first lookup.
    if (Field >= kFieldCount || Index >= kStateIndexes) {
        return KEP_INVALID_PARAMETER;
    }
    const uint32_t shift = kFieldShifts[Field];
    // Field 2 with index 3 gives shift 6, so mask and value are both 0xC0. With index 4 the mask
    // is still 0xC0 but the value is 0, which clears the field.
    return Set(Handle, 0x3u << shift, kStateOfIndex[Index] << shift);
}

KEP_STATUS _KepTeskSetBypassValue(KEP_ADAPTER_HANDLE Handle, uint32_t Value)
{
    // The limit matches the three-bit field: 7 still fits bits 16 to 18, while 8 would shift into
    // bit 19, outside the mask. A value of 5 is sent as 0x50000.
    if (Value >= kValueLimit) {
        return KEP_INVALID_PARAMETER;
    }
    return Set(Handle, kValueMask, Value << kValueShift);
}

KEP_STATUS _KepTeskSetBypassFlag(KEP_ADAPTER_HANDLE Handle, bool On)
{
    return Set(Handle, kFlagBit, On ? kFlagBit : 0);
}

KEP_STATUS _KepTeskGetBypassState(KEP_ADAPTER_HANDLE Handle, uint32_t Field, uint32_t *State)
{
    if (_KepTeskGetHw(Handle) == nullptr) {
        KepDebugPrint(kErrors, "ERROR: Invalid adapter handle\n");
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (State == nullptr) {
        KepDebugPrint(kErrors, "ERROR: Invalid parameter\n");
        return KEP_INVALID_PARAMETER;
    }
    uint32_t status = 0;
    const KEP_STATUS result = ReadStatus(Handle, &status);
    if (result != KEP_SUCCESS) {
        return result;
    }
    // The field number is tested only after the controller has been read. A bad field therefore
    // still costs a read, and a controller failure is reported in preference to it.
    if (Field >= kFieldCount) {
        return KEP_INVALID_PARAMETER;
    }
    // A status of 0x30 gives 3 for field 1. For field 3 the same word gives 0, which is then
    // handed out as 4, the index that writes 0.
    const uint32_t value = (status >> kFieldShifts[Field]) & 0x3u;
    // Field 0 reads as it stands; the others report a cleared field as 4.
    *State = Field == 0 || value != 0 ? value : 4u;
    return KEP_SUCCESS;
}

// Both results come from one status read, so they describe the same moment, and neither is written
// on failure. A status of 0x54000 yields flag 1 and value 5.
KEP_STATUS _KepTeskGetBypassFlagAndValue(KEP_ADAPTER_HANDLE Handle, uint8_t *Flag, uint32_t *Value)
{
    if (_KepTeskGetHw(Handle) == nullptr) {
        KepDebugPrint(kErrors, "ERROR: Invalid adapter handle\n");
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (Flag == nullptr || Value == nullptr) {
        KepDebugPrint(kErrors, "ERROR: Invalid parameter\n");
        return KEP_INVALID_PARAMETER;
    }
    uint32_t status = 0;
    const KEP_STATUS result = ReadStatus(Handle, &status);
    if (result != KEP_SUCCESS) {
        return result;
    }
    *Flag = (status & kFlagBit) != 0 ? 1 : 0;
    *Value = (status & kValueMask) >> kValueShift;
    return KEP_SUCCESS;
}

KEP_STATUS _KepTeskClearBypassLog(KEP_ADAPTER_HANDLE Handle)
{
    tesk_hw *hw = _KepTeskGetHw(Handle);
    if (hw == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    uint32_t status = 0;
    // The open command has to succeed before the query is sent. Both share one status variable,
    // and it is the query's reply that the code below takes apart.
    if (tesk_bypass_rw(hw, kLogOpen, &status) != 0 || tesk_bypass_rw(hw, kLogQuery, &status) != 0) {
        KepDebugPrint(kErrors, kRwFailed);
        return KEP_STATUS_CONFIGURATION_FAILED;
    }
    const uint32_t base = status & 0xFFu;
    // The reply carries the EEPROM base in its low byte and the entry to start from in bits 20 to
    // 27. For 0x00500010 the base is 0x10 and the entry 5, so the first address is 0x10 + 5 * 5 =
    // 0x29.
    uint32_t entry = (status >> 20) & 0xFFu;
    // Entries are gathered first and written in a second pass, so a failed EEPROM read returns
    // before any entry has been changed.
    std::vector<LogEntry> remembered;
    for (uint32_t step = 0; step < kLogWalk; step++) {
        LogEntry e = {base + kLogEntryBytes * entry, {}};
        for (uint32_t b = 0; b < kLogEntryBytes; b++) {
            // The controller's EEPROM takes 8-bit addresses, as the write-back
            // below sends them; a wider one would spill into the command's bits.
            if (tesk_bypass_rd_eep(hw, (e.Address + b) & 0xFFu, &e.Bytes[b]) != 0) {
                KepDebugPrint(kErrors, kEepFailed);
                return KEP_STATUS_EEPROM_READ_FAILED;
            }
        }
        // Byte 0 is lowest. Byte 3 is widened to unsigned first, because shifting a promoted int
        // by 24 could run into its sign bit. The fifth byte takes no part in the test.
        const uint32_t word = e.Bytes[0] | (e.Bytes[1] << 8) | (e.Bytes[2] << 16) | (static_cast<uint32_t>(e.Bytes[3]) << 24);
        // An entry marked last or not marked valid ends the walk and is itself not remembered, so
        // it is not rewritten.
        if ((word & kEntryLast) != 0 || (word & kEntryValid) == 0) {
            break;
        }
        remembered.push_back(e);
        // The log is a ring walked backwards: after entry 0 comes entry 43.
        entry = entry == 0 ? kLogEntries - 1 : entry - 1;
    }
    // Writes go in the opposite order to the walk, finishing with the entry the query named. A
    // failure part way leaves the entries already written as they are.
    for (auto e = remembered.rbegin(); e != remembered.rend(); ++e) {
        // The address of byte 3 goes in bits 8 to 15 and the data in the low byte. For an entry at
        // 0x29 whose byte 3 is 0x04, the command is 0xA0012C04.
        const uint32_t command = kLogEntryWrite | (((e->Address + 3) & 0xFFu) << 8) | (e->Bytes[3] & kEntryByte3Keep);
        if (tesk_bypass_rw(hw, command, &status) != 0) {
            KepDebugPrint(kErrors, kRwFailed);
            return KEP_STATUS_CONFIGURATION_FAILED;
        }
    }
    KepDebugPrint(KEP_DEBUG_FLASH, "Bypass log: %d entries rewritten\n", static_cast<int>(remembered.size()));
    return KEP_SUCCESS;
}
