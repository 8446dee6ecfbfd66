// Signed J63 modules and the minimum security revisions the device keeps:
// which modules carry a CSS header, whether a netlist is signed for this
// device, the minimum-revision TLVs of the PFA and the netlist minimum of
// the Factory Settings area, and whether the firmware has the security
// check turned off.
#include <cstring>
#include <vector>

#include "kepbytes.h"
#include "kepdebugcategories.h"
#include "kepeeprom.h"
#include "kepflash.h"
#include "kepos_debug.h"
#include "kepregister.h"
#include "tesk_i.h"
#include "tesk_j63_flash.h"
#include "tesk_j63_security.h"
#include "tesk_j63_security_i.h"
#include "tesk_tools_aci.h"

using namespace tesk_j63_security;

namespace {

// The Factory Settings area: its pointer counts 4 KB units (2048 words)
// when bit 15 is set, else words; its size word counts 4 KB units in bits
// 0-11; a 16-word header, then a block of the PFA form.
constexpr uint16_t kPointerUnits = 0x8000u;
constexpr uint16_t kPointerValueMask = 0x7FFFu;
constexpr uint32_t kWordsPerUnit = 2048u;
constexpr uint32_t kUnitBytes = 4096u;
constexpr uint16_t kSizeMask = 0x0FFFu;
constexpr uint32_t kFactoryHeaderWords = 16u;
constexpr uint32_t kNetlistTlvBytes = 6u;
constexpr uint32_t kNetlistTlvValue = 2u;

bool PointerIsSet(uint16_t Pointer) { return Pointer != 0 && (Pointer & kPointerValueMask) != kPointerValueMask; }

// The flash word offset of a TLV's data in the Factory Settings area, under
// Tools ACI and read ownership.
KEP_STATUS FactorySettingsTlvOffset(KEP_ADAPTER_HANDLE Handle, uint16_t Type, uint32_t *Offset)
{
    KEP_STATUS status = _KepTeskAcquireToolsAci(Handle);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Could not acquire Tools ACI.\n");
        return status;
    }
    bool taken = false;
    status = _KepJ63TakeFlashOwnershipUnlessHeld(Handle, false, &taken);
    uint16_t pointer = 0;
    uint16_t size = 0;
    if (status == KEP_SUCCESS && _KepJ63ReadSrWord(Handle, TESK_J63_SR_FACTORY_SETTINGS, &pointer, nullptr, 0) !=
                                     KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Can't read offset of Factory Settings.\n");
        status = KEP_STATUS_EEPROM_IMAGE_BAD;
    } else if (status == KEP_SUCCESS && !PointerIsSet(pointer)) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Factory Settings pointer is not set.\n");
        status = KEP_STATUS_EEPROM_IMAGE_BAD;
    }
    if (status == KEP_SUCCESS &&
        _KepJ63ReadSrWord(Handle, TESK_J63_SR_FACTORY_SETTINGS_SIZE, &size, nullptr, 0) != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Can't read size of Factory Settings.\n");
        status = KEP_STATUS_EEPROM_IMAGE_BAD;
    } else if (status == KEP_SUCCESS && ((size & kSizeMask) == 0 || (size & kSizeMask) == kSizeMask)) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Factory Settings size is not set.\n");
        status = KEP_STATUS_EEPROM_IMAGE_BAD;
    }
    const uint32_t start = (pointer & kPointerUnits) != 0 ? (pointer & kPointerValueMask) * kWordsPerUnit : pointer;
    std::vector<uint8_t> area;
    if (status == KEP_SUCCESS) {
        area.assign(static_cast<size_t>(size & kSizeMask) * kUnitBytes, 0);
        status = KepReadFlashBuffer(Handle, 2u * start, area.data(), static_cast<uint32_t>(area.size()));
    }
    if (status == KEP_SUCCESS) {
        const uint32_t count = static_cast<uint32_t>(area.size() / 2u) - kFactoryHeaderWords;
        std::vector<uint16_t> block(count);
        for (uint32_t i = 0; i < count; ++i) {
            block[i] = KepGetLe16(&area[2u * (kFactoryHeaderWords + i)]);
        }
        uint32_t found = 0;
        const uint16_t words = static_cast<uint16_t>(count > UINT16_MAX ? UINT16_MAX : count);
        if (_KepJ63FindPfaSubmoduleOffsetInBuffer(Handle, Type, block.data(), words, &found) != KEP_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: In PFA of Factory Settings there is no TLV with id: 0x%X.\n",
                          static_cast<unsigned>(Type));
            status = KEP_STATUS_EEPROM_IMAGE_BAD;
        } else {
            *Offset = start + kFactoryHeaderWords + found;
        }
    }
    _KepJ63GiveBackFlashOwnership(Handle, taken);
    (void)_KepTeskReleaseToolsAci(Handle);
    return status;
}

} // namespace

bool _KepJ63IsFlashModuleSigned(KEP_ADAPTER_HANDLE Handle, uint32_t Module)
{
    if (!_KepJ63IsFlashModuleSupported(Handle, Module)) {
        return false;
    }
    if (Module == TESK_J63_MODULE_NVM || Module == TESK_J63_MODULE_OPTION_ROM) {
        return true;
    }
    if (Module != TESK_J63_MODULE_NETLIST) {
        return false;
    }
    bool netlistSigned = false;
    return _KepJ63IsNetlistSigned(Handle, nullptr, 0, &netlistSigned) == KEP_SUCCESS && netlistSigned;
}

KEP_STATUS _KepJ63IsNetlistSigned(KEP_ADAPTER_HANDLE Handle, const uint8_t *Data, uint32_t Length, bool *Signed)
{
    // Step 1.
    if (Signed == nullptr || (Data == nullptr) != (Length == 0)) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Invalid parameters\n");
        return KEP_INVALID_PARAMETER;
    }
    *Signed = false;
    uint8_t header[TESK_J63_CSS_HEADER_BYTES] = {};
    if (Data != nullptr) {
        // Step 2.
        if (Length < TESK_J63_CSS_HEADER_BYTES) {
            KepDebugPrint(KEP_DEBUG_FLASH, "ERROR 0x%X: Buffer does not seem to contain CSS\n", 0u);
            return KEP_SUCCESS;
        }
        std::memcpy(header, Data + Length - TESK_J63_CSS_HEADER_BYTES, sizeof(header));
    } else {
        // Step 3.
        uint32_t size = 0;
        KEP_STATUS status = KepGetFlashModuleSize(Handle, TESK_J63_MODULE_NETLIST, &size);
        if (status != KEP_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Could get flash module Netlist size\n");
            return status;
        }
        if (size < TESK_J63_CSS_HEADER_BYTES) {
            KepDebugPrint(KEP_DEBUG_FLASH, "ERROR 0x%X: Netlist module does not seem to contain CSS\n", 0u);
            return KEP_SUCCESS;
        }
        status = KepReadFlashModule(Handle, TESK_J63_MODULE_NETLIST, size - TESK_J63_CSS_HEADER_BYTES, header,
                                    sizeof(header));
        if (status != KEP_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_FLASH, "ERROR 0x%X: Could not read CSS header from netlist module\n", status);
            return status;
        }
    }
    // Step 4.
    uint32_t assigned = 0;
    const KEP_STATUS read = KepReadMacRegister32(Handle, TESK_J63_REG_ASSIGNED_DEVICE_ID, &assigned);
    if (read != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR 0x%X: Could not read assigned Device ID\n", read);
        return KEP_STATUS_NETLIST_SIGNATURE_UNKNOWN;
    }
    // Step 5.
    if (KepGetLe16(header + TESK_J63_CSS_DEVICE_ID) != (assigned & 0xFFFFu)) {
        KepDebugPrint(KEP_DEBUG_FLASH, "NVM Blank Device ID is different than Assigned Device ID\n");
    } else if (Le32(header + TESK_J63_CSS_LAD_MODULE_ID) == TESK_J63_CSS_NETLIST_LAD_ID) {
        KepDebugPrint(KEP_DEBUG_FLASH, "Netlist module is signed\n");
        *Signed = true;
    } else {
        KepDebugPrint(KEP_DEBUG_FLASH, "lad_module_id is different than 8\n");
    }
    return KEP_SUCCESS;
}

KEP_STATUS _KepJ63GetTlvMinSecRev(KEP_ADAPTER_HANDLE Handle, uint32_t Module, uint16_t *Size, uint16_t *Words)
{
    if (Size == nullptr || !_KepJ63IsFlashModuleSupported(Handle, Module) || (Words != nullptr && *Size == 0)) {
        return KEP_INVALID_PARAMETER;
    }
    const bool netlist = Module == TESK_J63_MODULE_NETLIST;
    const uint32_t type = netlist ? TESK_J63_TLV_NETLIST_MIN_SREV : TESK_J63_TLV_MIN_SREV;
    const uint32_t expected = netlist ? TESK_J63_TLV_NETLIST_MIN_SREV_WORDS : TESK_J63_TLV_MIN_SREV_WORDS;
    uint32_t length = 0;
    KEP_STATUS status = KepGetPfaSubmoduleSize(Handle, type, nullptr, 0, &length);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR 0x%X: Could not read TLV size for ID 0x%X\n", status, type);
        return status;
    }
    if (length != expected) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Incorrect TlvSize for ID 0x%X\n", type);
        return KEP_STATUS_TLV_PARSE_FAILED;
    }
    if (Words == nullptr) {
        *Size = static_cast<uint16_t>(length);
        return KEP_SUCCESS;
    }
    if (*Size != length) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR 0x%X: Given size is different than size of TLV field\n",
                      KEP_STATUS_TLV_PARSE_FAILED);
        return KEP_STATUS_TLV_PARSE_FAILED;
    }
    uint32_t offset = 0;
    status = KepFindPfaSubmoduleOffset(Handle, type, nullptr, 0, &offset);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR 0x%X: Could not read TLV offset for ID 0x%X \n", status, type);
        return status;
    }
    status = KepReadEepromBuffer16(Handle, offset, length, Words);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR 0x%X: Could not read TLV value for ID 0x%X \n", status, type);
    }
    return status;
}

KEP_STATUS _KepJ63GetFactoryNetlistMinSecRev(KEP_ADAPTER_HANDLE Handle, uint32_t *Value)
{
    if (Value == nullptr) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Invalid parameters\n");
        return KEP_INVALID_PARAMETER;
    }
    const uint32_t type = TESK_J63_TLV_NETLIST_MIN_SREV;
    uint32_t offset = 0;
    KEP_STATUS status = FactorySettingsTlvOffset(Handle, static_cast<uint16_t>(type), &offset);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR 0x%X: Could not read TLV offset for ID 0x%X \n", status, type);
        return status;
    }
    // The length word sits in the flash right before the TLV's data.
    uint16_t length = 0;
    status = KepReadFlash16(Handle, 2u * (offset - 1u), &length);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR 0x%X: Could not read TLV size for ID 0x%X\n", status, type);
        return status;
    }
    if (length != TESK_J63_TLV_NETLIST_MIN_SREV_WORDS) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Incorrect TlvSize for ID 0x%X\n", type);
        return KEP_STATUS_EEPROM_IMAGE_BAD;
    }
    uint8_t bytes[kNetlistTlvBytes] = {};
    status = KepReadFlashBuffer(Handle, 2u * offset, bytes, sizeof(bytes));
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR 0x%X: Could not read TLV value for ID 0x%X\n", status, type);
        return status;
    }
    *Value = Le32(bytes + kNetlistTlvValue);
    return KEP_SUCCESS;
}

KEP_STATUS _KepJ63IsSecurityCheckDisabled(KEP_ADAPTER_HANDLE Handle, bool *Disabled)
{
    tesk_hw *hw = HwOf(Handle);
    if (hw == nullptr) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Invalid handle\n");
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (Disabled == nullptr) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Invalid parameter\n");
        return KEP_INVALID_PARAMETER;
    }
    // The capabilities are read afresh without the NVM held; write
    // ownership is taken again and left held for the caller.
    KepDebugPrint(KEP_DEBUG_FLASH, "Releasing FLASH ownership\n");
    (void)KepReleaseFlashOwnership(Handle);
    if (!InRecoveryMode(Handle)) {
        const KEP_STATUS status = _KepTeskRefreshCapabilities(Handle);
        if (status != KEP_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_FLASH, "Cannot discover device capabilities\n");
            return status;
        }
    }
    const KEP_STATUS status = KepAcquireFlashOwnership(Handle, true);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Failed to acquire flash ownership\n");
        return status;
    }
    *Disabled = hw->dev_caps.common_cap.sec_rev_disabled != 0;
    KepDebugPrint(KEP_DEBUG_FLASH, *Disabled ? "Security check disabled\n" : "Security check enabled\n");
    return KEP_SUCCESS;
}
