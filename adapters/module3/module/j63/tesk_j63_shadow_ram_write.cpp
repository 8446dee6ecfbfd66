// The write side of the J63 Shadow RAM: word writes through the firmware's
// NVM write command, the software checksum the firmware calculates,
// verifies and stores, the commit of the Shadow RAM to the flash, and the
// PFA checksum of an image's Shadow RAM bank.
#include "tesk_j63_shadow_ram_write.h"

#include <vector>

#include "device_priv_i.h"
#include "kepdebugcategories.h"
#include "kepeeprom.h"
#include "kepflash.h"
#include "kepos_debug.h"
#include "tesk_api.h"
#include "tesk_i.h"
#include "tesk_j63_aci.h"
#include "tesk_j63_flash.h"
#include "tesk_j63_hold.h"
#include "tesk_j63_nvm.h"
#include "tesk_tools_aci.h"

namespace {

// The command-interface status of a write to a read-only word.
constexpr uint32_t kAciReadOnly = 1u;
constexpr uint16_t kPointerUnsetMask = 0x7FFFu;
constexpr uint16_t kChecksumTarget = 0xBABAu;

bool InRecoveryMode(KEP_ADAPTER_HANDLE Handle)
{
    bool recovery = false;
    return _KepTeskIsRecoveryMode(Handle, &recovery) == KEP_SUCCESS && recovery;
}

bool PointerIsSet(uint16_t Pointer) { return Pointer != 0 && (Pointer & kPointerUnsetMask) != kPointerUnsetMask; }

// The firmware's checksum verify, with the stored checksum word when asked.
KEP_STATUS ValidateChecksum(KEP_ADAPTER_HANDLE Handle, uint16_t *Checksum, KEP_STATUS OnMismatch,
                            KEP_STATUS OnFailure)
{
    tesk_hw *hw = _KepTeskGetHw(Handle);
    if (!KepIsAdapterHandleValid(Handle) || hw == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    TeskJ63Hold hold(Handle, false);
    if (hold.Status() != KEP_SUCCESS) {
        return hold.Status();
    }
    const int32_t shared = tesk_validate_eeprom_checksum(hw, Checksum);
    if (shared == TESK_ERR_NVM_CHECKSUM) {
        return OnMismatch;
    }
    return shared == 0 ? KEP_SUCCESS : OnFailure;
}

} // namespace

KEP_STATUS _KepJ63WriteShadowRam16(KEP_ADAPTER_HANDLE Handle, uint32_t Word, uint16_t Value)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s.\n", "_KepJ63WriteShadowRam16");
    tesk_hw *hw = _KepTeskGetHw(Handle);
    if (!KepIsAdapterHandleValid(Handle) || hw == nullptr) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Invalid adapter handle\n");
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (InRecoveryMode(Handle)) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Cannot write to EEPROM in recovery mode\n");
        return KEP_STATUS_EEPROM_WRITE_FAILED;
    }
    KEP_STATUS status = _KepTeskAcquireToolsAci(Handle);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Could not acquire Tools ACI\n");
        return status;
    }
    uint32_t words = 0;
    status = KepGetEepromSize(Handle, &words);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Failed to determine Shadow RAM size\n");
    } else if (Word >= words) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Incorect word offset\n");
        status = KEP_INVALID_PARAMETER;
    }
    if (status == KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FLASH, "Working in the normal NVM programming mode\n");
        bool taken = false;
        status = _KepJ63TakeFlashOwnershipUnlessHeld(Handle, true, &taken);
        if (status == KEP_SUCCESS) {
            if (tesk_write_sr_word_aci(hw, Word, &Value) != 0) {
                if (hw->aci_last_status == kAciReadOnly) {
                    KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Failed to write the Shadow RAM RO word 0x%x\n", Word);
                    status = KEP_STATUS_RO_WORD_WRITE_FAILED;
                } else {
                    KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Failed to write the Shadow RAM word 0x%x\n", Word);
                    status = KEP_STATUS_EEPROM_WRITE_FAILED;
                }
            }
            _KepJ63GiveBackFlashOwnership(Handle, taken);
        }
    }
    (void)_KepTeskReleaseToolsAci(Handle);
    return status;
}

KEP_STATUS _KepJ63DumpShadowRam(KEP_ADAPTER_HANDLE Handle)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s\n", "_KepJ63DumpShadowRam");
    tesk_hw *hw = _KepTeskGetHw(Handle);
    if (hw == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    TeskJ63Hold hold(Handle, true);
    if (hold.Status() != KEP_SUCCESS) {
        return hold.Status();
    }
    if (_KepJ63WriteActivate(Handle, 0) == KEP_SUCCESS) {
        return KEP_SUCCESS;
    }
    // A firmware that does not commit on write-activate commits on the
    // last command of a write: one word of the LAN MAC TLV written back
    // as it is in the flash.
    KepDebugPrint(KEP_DEBUG_FLASH, "AQ 0x707 failed, trying to read and write Shadow RAM word\n");
    uint32_t offset = 0;
    KEP_STATUS status = KepFindPfaSubmoduleOffset(Handle, TESK_J63_PFA_TLV_LAN_MAC, nullptr, 0, &offset);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR 0x%X: Cannot get TLV offset\n", status);
        return status;
    }
    uint16_t value = 0;
    status = KepReadFlash16(Handle, 2u * offset, &value);
    if (status != KEP_SUCCESS) {
        return status;
    }
    if (tesk_aci_update_nvm(hw, TESK_NVM_MODULE_FLAT, 2u * offset, sizeof(value), &value, true, 0) != 0) {
        KepDebugPrint(KEP_DEBUG_FLASH, "Admin command failed: %d (%s)\n", static_cast<int>(hw->aci_last_status),
                      _KepTeskAciStatusText(hw->aci_last_status));
        return KEP_STATUS_ADMINQ_COMMAND_FAILED;
    }
    return KEP_SUCCESS;
}

KEP_STATUS _KepJ63UpdateShadowRamSwChecksum(KEP_ADAPTER_HANDLE Handle)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s.\n", "_KepJ63UpdateShadowRamSwChecksum");
    tesk_hw *hw = _KepTeskGetHw(Handle);
    if (!KepIsAdapterHandleValid(Handle) || hw == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    TeskJ63Hold hold(Handle, true);
    if (hold.Status() != KEP_SUCCESS) {
        return hold.Status();
    }
    const int32_t shared = tesk_nvm_recalculate_checksum(hw);
    if (shared == TESK_ERR_NVM_CHECKSUM) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Failed to update checksum\n");
        return KEP_STATUS_FIRMWARE_CHECKSUM_FAILED;
    }
    if (shared != 0) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Admin command failed\n");
        return KEP_STATUS_ADMINQ_COMMAND_FAILED;
    }
    const KEP_STATUS status = _KepJ63DumpShadowRam(Handle);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Failed to commit SR content fo flash\n");
    }
    return status;
}

KEP_STATUS _KepJ63CalculateShadowRamSwChecksum(KEP_ADAPTER_HANDLE Handle, uint16_t *Checksum)
{
    if (!KepIsAdapterHandleValid(Handle) || _KepTeskGetHw(Handle) == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (Checksum == nullptr) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Invalid parameter\n");
        return KEP_INVALID_PARAMETER;
    }
    return ValidateChecksum(Handle, Checksum, KEP_STATUS_EEPROM_CRC_COMPUTATION_FAILED,
                            KEP_STATUS_EEPROM_CRC_COMPUTATION_FAILED);
}

KEP_STATUS _KepJ63VerifyShadowRamSwChecksum(KEP_ADAPTER_HANDLE Handle)
{
    return ValidateChecksum(Handle, nullptr, KEP_STATUS_FIRMWARE_CHECKSUM_FAILED, KEP_STATUS_ADMINQ_COMMAND_FAILED);
}

KEP_STATUS _KepJ63UpdateChecksumInBuffer(KEP_ADAPTER_HANDLE Handle, void *Image, uint32_t ImageSize)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s\n", "_KepJ63UpdateChecksumInBuffer");
    if (Image == nullptr) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Invalid parameter\n");
        return KEP_INVALID_PARAMETER;
    }
    void *start = nullptr;
    uint32_t bytes = 0;
    KEP_STATUS status =
        _KepJ63GetModuleFromComboImage(Handle, TESK_J63_MODULE_SHADOW_RAM, Image, ImageSize, &start, &bytes);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Failed to get active ShadowRam\n");
        return status;
    }
    uint16_t *bank = static_cast<uint16_t *>(start);
    const uint32_t count = bytes / 2u;
    uint16_t length = 0;
    status = _KepJ63ReadPfa(Handle, bank, count, &length, nullptr);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Failed to get PFA size\n");
        return status;
    }
    std::vector<uint16_t> pfa(length, 0);
    status = _KepJ63ReadPfa(Handle, bank, count, &length, pfa.data());
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Failed to read PFA module\n");
        return status;
    }
    uint16_t pointer = 0;
    status = _KepJ63ReadSrWord(Handle, TESK_SR_PFA_PTR, &pointer, bank, count);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FLASH, "Can't read PFA offset\n");
        return status;
    }
    if (!PointerIsSet(pointer)) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: PFA pointer is not set\n");
        return KEP_STATUS_EEPROM_IMAGE_BAD;
    }
    uint32_t offset = 0;
    status = _KepJ63FindPfaSubmoduleOffset(Handle, TESK_J63_PFA_TLV_SW_CHECKSUM, bank, count, &offset);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Failed to get Checksum offset\n");
        return status;
    }
    if (offset < pointer || offset - pointer >= length || offset >= count) {
        return KEP_STATUS_EEPROM_IMAGE_BAD;
    }
    const uint32_t checksumIndex = offset - pointer;
    uint16_t sum = 0;
    for (uint32_t i = 0; i < length; ++i) {
        if (i != checksumIndex) {
            sum = static_cast<uint16_t>(sum + pfa[i]);
        }
    }
    const uint16_t checksum = static_cast<uint16_t>(kChecksumTarget - sum);
    bank[offset] = checksum;
    KepDebugPrint(KEP_DEBUG_FLASH, "Calculated checksum 0x%X \n", static_cast<unsigned>(checksum));
    return KEP_SUCCESS;
}
