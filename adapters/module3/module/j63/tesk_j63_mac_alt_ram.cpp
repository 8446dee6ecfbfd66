// The J63 alternate RAM: its 32-bit words read and written one at a time
// through the firmware's alternate-structure commands, and the alternate
// MAC address of each port kept in two of them (words 64 f and 64 f + 1,
// f the port's PCI function): the first holds bytes 2 to 5 (byte 2 in
// bits 31-24), the second bytes 0 and 1 in bits 15-0 (byte 0 in bits
// 15-8) and the valid flag in bit 31.
#include "device_priv_i.h"
#include "kepdebugcategories.h"
#include "kepos_debug.h"
#include "kepregister.h"
#include "tesk_i.h"
#include "tesk_j63_alternate.h"
#include "tesk_j63_mac.h"
#include "tesk_tools_aci.h"

namespace {


// The first of the port's two words, when both lie inside the alternate
// RAM; Failure is the caller's failure status.
KEP_STATUS MacAddressWord(KEP_ADAPTER_HANDLE Handle, const char *Routine, KEP_STATUS Failure, uint32_t *Word)
{
    uint32_t size = 0;
    if (KepGetAltRamSize(Handle, &size) != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FLASH, "Failed to get AltRam size\n");
        return Failure;
    }
    const uint32_t word = TESK_J63_ALT_RAM_MAC_STRIDE * _KepTeskGetHw(Handle)->bus.func;
    if (word + 1u >= size) {
        KepDebugPrint(KEP_DEBUG_FLASH, "%s: address: %x is beyond AltRAM size\n", Routine, word);
        return Failure;
    }
    *Word = word;
    return KEP_SUCCESS;
}

// Checks a single word's address against the alternate RAM's size.
KEP_STATUS CheckAddress(KEP_ADAPTER_HANDLE Handle, const char *Routine, uint32_t Address, KEP_STATUS Failure)
{
    uint32_t size = 0;
    if (KepGetAltRamSize(Handle, &size) != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FLASH, "Failed to get AltRam size\n");
        return Failure;
    }
    if (Address >= size) {
        KepDebugPrint(KEP_DEBUG_FLASH, "%s: address: %x is beyond AltRAM size\n", Routine, Address);
        return Failure;
    }
    return KEP_SUCCESS;
}

} // namespace

KEP_STATUS _KepJ63GetAltRamSize(KEP_ADAPTER_HANDLE Handle, uint32_t *Size)
{
    if (!KepIsAdapterHandleValid(Handle)) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (Size == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    *Size = TESK_J63_ALT_RAM_WORDS;
    return KEP_SUCCESS;
}

KEP_STATUS _KepJ63ReadAltRam32(KEP_ADAPTER_HANDLE Handle, uint32_t Address, uint32_t *Value)
{
    tesk_hw *hw = _KepTeskGetHw(Handle);
    if (hw == nullptr || Value == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    const KEP_STATUS status = CheckAddress(Handle, "_KepJ63ReadAltRam32", Address, KEP_STATUS_ALTRAM_READ_FAILED);
    if (status != KEP_SUCCESS) {
        return status;
    }
    TeskToolsAciHold tools(Handle);
    if (!tools.Ok() || tesk_aci_alternate_read(hw, Address, Value, Address, nullptr) != 0) {
        KepDebugPrint(KEP_DEBUG_FLASH, "_KepJ63ReadAltRam32: read failed at address: %x\n", Address);
        return KEP_STATUS_ALTRAM_READ_FAILED;
    }
    return KEP_SUCCESS;
}

KEP_STATUS _KepJ63WriteAltRam32(KEP_ADAPTER_HANDLE Handle, uint32_t Address, uint32_t Value)
{
    tesk_hw *hw = _KepTeskGetHw(Handle);
    if (hw == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    const KEP_STATUS status = CheckAddress(Handle, "_KepJ63WriteAltRam32", Address, KEP_STATUS_ALTRAM_WRITE_FAILED);
    if (status != KEP_SUCCESS) {
        return status;
    }
    TeskToolsAciHold tools(Handle);
    // One address/value pair: the command's second pair repeats it.
    if (!tools.Ok() || tesk_aci_alternate_write(hw, Address, Value, Address, Value) != 0) {
        KepDebugPrint(KEP_DEBUG_FLASH, "_KepJ63WriteAltRam32: write failed at address: %x\n", Address);
        return KEP_STATUS_ALTRAM_WRITE_FAILED;
    }
    return KEP_SUCCESS;
}

KEP_STATUS _KepJ63ReadAltRamMacAddress(KEP_ADAPTER_HANDLE Handle, uint8_t *Address)
{
    tesk_hw *hw = _KepTeskGetHw(Handle);
    if (Address == nullptr || !KepIsAdapterHandleValid(Handle) || hw == nullptr) {
        KepDebugPrint(KEP_DEBUG_FLASH, "_KepJ63ReadAltRamMacAddress: Invalid parameter\n");
        return KEP_INVALID_PARAMETER;
    }
    uint32_t word = 0;
    KEP_STATUS status = MacAddressWord(Handle, "_KepJ63ReadAltRamMacAddress", KEP_STATUS_ALTRAM_READ_FAILED, &word);
    if (status != KEP_SUCCESS) {
        return status;
    }
    uint32_t high = 0;
    uint32_t low = 0;
    TeskToolsAciHold tools(Handle);
    if (!tools.Ok() || tesk_aci_alternate_read(hw, word, &high, word + 1u, &low) != 0) {
        KepDebugPrint(KEP_DEBUG_FLASH,
                      "_KepJ63ReadAltRamMacAddress: Failed to read alternate MAC address at address: %x\n", word);
        return KEP_STATUS_ALTRAM_READ_FAILED;
    }
    Address[0] = static_cast<uint8_t>(low >> 8);
    Address[1] = static_cast<uint8_t>(low);
    Address[2] = static_cast<uint8_t>(high >> 24);
    Address[3] = static_cast<uint8_t>(high >> 16);
    Address[4] = static_cast<uint8_t>(high >> 8);
    Address[5] = static_cast<uint8_t>(high);
    status = (low & TESK_J63_ALT_RAM_MAC_VALID) != 0 ? KEP_SUCCESS : KEP_STATUS_ALTRAM_MAC_ADDRESS_INVALID;
    return status;
}

KEP_STATUS _KepJ63WriteAltRamMacAddress(KEP_ADAPTER_HANDLE Handle, uint8_t *Address)
{
    tesk_hw *hw = _KepTeskGetHw(Handle);
    if (Address == nullptr || !KepIsAdapterHandleValid(Handle) || hw == nullptr) {
        KepDebugPrint(KEP_DEBUG_FLASH, "_KepJ63WriteAltRamMacAddress: Invalid parameter\n");
        return KEP_INVALID_PARAMETER;
    }
    uint32_t word = 0;
    const KEP_STATUS status =
        MacAddressWord(Handle, "_KepJ63WriteAltRamMacAddress", KEP_STATUS_ALTRAM_WRITE_FAILED, &word);
    if (status != KEP_SUCCESS) {
        return status;
    }
    const uint32_t high = static_cast<uint32_t>(Address[2]) << 24 | static_cast<uint32_t>(Address[3]) << 16 |
                          static_cast<uint32_t>(Address[4]) << 8 | Address[5];
    const uint32_t low = TESK_J63_ALT_RAM_MAC_VALID | static_cast<uint32_t>(Address[0]) << 8 | Address[1];
    TeskToolsAciHold tools(Handle);
    if (!tools.Ok() || tesk_aci_alternate_write(hw, word, high, word + 1u, low) != 0) {
        KepDebugPrint(KEP_DEBUG_FLASH,
                      "_KepJ63WriteAltRamMacAddress: Failed to write alternate MAC address at address: %x\n", word);
        return KEP_STATUS_ALTRAM_WRITE_FAILED;
    }
    return KEP_SUCCESS;
}
