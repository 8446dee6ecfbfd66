// Shadow-RAM checksums, write-activate and the dump of the shadow RAM to
// flash of the 100-gigabit family.
#include "kepflash.h"
#include "kepos_debug.h"
#include "sivo_eeprom.h"
#include "sivo_i.h"
#include "sivo_nvm.h"
#include "sivo_svc_i.h"

namespace {

// Base values of the activation flags.
constexpr uint16_t kActivateBaseNoPreserve = 0;
constexpr uint16_t kActivateBaseEmpr = 2;
constexpr uint16_t kActivateBaseSelected = 4;
constexpr uint16_t kActivateBaseAll = 6;
// Module bits of the activation flags.
constexpr uint16_t kActivateNvm = 0x08;
constexpr uint16_t kActivateOrom = 0x10;
constexpr uint16_t kActivateNetlist = 0x20;
constexpr uint16_t kActivateRevert = 0x40;

void LogAdminFailure(sivo_hw *Hw, const char *File, int Line, int32_t Shared)
{
    KepDebugPrintWithLocation(kSivoModuleLog, File, Line, "Admin Queue command failed: %s (%s)\n",
                              _KepSivoGetSharedCodeStatusText(Shared), _KepSivoGetAqErrorText(Hw->adminq.sq_last_status));
}

} // namespace

uint16_t _KepSivoActivationFlags(uint32_t FlagWord, bool *EmprAccepted, bool *ClearEmprAvailable)
{
    *EmprAccepted = false;
    *ClearEmprAvailable = false;
    uint16_t value;
    if (FlagWord & SIVO_ACTIVATE_FLAG_NO_PRESERVE) {
        value = kActivateBaseNoPreserve;
    } else if (FlagWord & SIVO_ACTIVATE_FLAG_EMPR) {
        value = kActivateBaseEmpr;
        *EmprAccepted = true;
    } else if (FlagWord & SIVO_ACTIVATE_FLAG_PRESERVE_SELECTED) {
        value = kActivateBaseSelected;
    } else {
        value = kActivateBaseAll;
    }
    if (FlagWord & SIVO_ACTIVATE_FLAG_NVM) {
        *ClearEmprAvailable = true;
        value |= kActivateNvm;
    }
    if (FlagWord & SIVO_ACTIVATE_FLAG_OROM) {
        value |= kActivateOrom;
    }
    if (FlagWord & SIVO_ACTIVATE_FLAG_NETLIST) {
        value |= kActivateNetlist;
    }
    if (FlagWord & SIVO_ACTIVATE_FLAG_REVERT) {
        value |= kActivateRevert;
    }
    return FlagWord == 0 ? SIVO_ACTIVATE_DUMP_SHADOW_RAM : value;
}

KEP_STATUS _KepSivoCalculateShadowRamSwChecksum(KEP_ADAPTER_HANDLE Handle, uint16_t *Checksum)
{
    sivo_hw *hw = _KepSivoGetHw(Handle);
    if (hw == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (Checksum == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    return _KepSivoUnderToolsQueueAndOwnership(Handle, false, [&] {
        return sivo_calc_sr_checksum(hw, Checksum) == SIVO_SUCCESS ? KEP_SUCCESS
                                                                    : KEP_STATUS_EEPROM_CRC_COMPUTATION_FAILED;
    });
}

KEP_STATUS _KepSivoVerifyShadowRamSwChecksum(KEP_ADAPTER_HANDLE Handle)
{
    sivo_hw *hw = _KepSivoGetHw(Handle);
    if (hw == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    return _KepSivoUnderToolsQueueAndOwnership(Handle, false, [&] {
        int32_t shared = sivo_nvm_validate_checksum(hw);
        if (shared == SIVO_ERR_NVM_CHECKSUM) {
            return KEP_STATUS_FIRMWARE_CHECKSUM_FAILED;
        }
        return shared == SIVO_SUCCESS ? KEP_SUCCESS : KEP_STATUS_ADMINQ_COMMAND_FAILED;
    });
}

KEP_STATUS _KepSivoUpdateShadowRamSwChecksum(KEP_ADAPTER_HANDLE Handle)
{
    KepDebugPrint(kSivoModuleLog, "Entering %s.\n", "_KepSivoUpdateShadowRamSwChecksum");
    sivo_hw *hw = _KepSivoGetHw(Handle);
    if (hw == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    return _KepSivoUnderToolsQueueAndOwnership(Handle, true, [&] {
        int32_t shared = sivo_nvm_recalculate_checksum(hw);
        if (shared == SIVO_ERR_NVM_CHECKSUM) {
            KepDebugPrint(kSivoModuleLog, "ERROR: Failed to update checksum\n");
            return KEP_STATUS_FIRMWARE_CHECKSUM_FAILED;
        }
        if (shared != SIVO_SUCCESS) {
            KepDebugPrint(kSivoModuleLog, "ERROR: AdminQ command failed\n");
            return KEP_STATUS_ADMINQ_COMMAND_FAILED;
        }
        KEP_STATUS status = _KepSivoDumpShadowRam(Handle);
        if (status != KEP_SUCCESS) {
            KepDebugPrint(kSivoModuleLog, "ERROR: Failed to commit SR content fo flash\n");
        }
        return status;
    });
}

KEP_STATUS _KepSivoWriteActivate(KEP_ADAPTER_HANDLE Handle, uint32_t FlagWord)
{
    sivo_hw *hw = _KepSivoGetHw(Handle);
    if (hw == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (FlagWord & SIVO_ACTIVATE_FLAG_SKIP) {
        KepDebugPrint(kSivoModuleLog, "Activation intentionally skipped\n");
        return KEP_SUCCESS;
    }
    bool toolsQueue = false;
    bool taken = false;
    KEP_STATUS status = _KepSivoAcquireToolsAq(_KepSivoGetAdapter(Handle));
    if (status == KEP_SUCCESS) {
        toolsQueue = true;
        status = _KepSivoTakeFlashOwnership(Handle, true, &taken);
    }
    if (status != KEP_SUCCESS && status != KEP_STATUS_NOT_IMPLEMENTED) {
        KepDebugPrint(kSivoModuleLog, "ERROR: Activation failed\n");
        if (toolsQueue) {
            (void)_KepSivoReleaseToolsAq(_KepSivoGetAdapter(Handle));
        }
        return status;
    }
    if (status == KEP_SUCCESS) {
        hw->empr_accepted = 0;
        bool emprAccepted = false;
        bool clearEmprAvailable = false;
        const uint16_t flags = _KepSivoActivationFlags(FlagWord, &emprAccepted, &clearEmprAvailable);
        if (emprAccepted) {
            hw->empr_accepted = 1;
        }
        if (clearEmprAvailable) {
            hw->empr_available = 0;
        }
        int32_t shared = sivo_nvm_write_activate(hw, flags, nullptr);
        if (shared == SIVO_SUCCESS) {
            status = _KepSivoWaitForEventCompletion(Handle, SIVO_AQC_OPC_NVM_WRITE_ACTIVATE);
        } else {
            LogAdminFailure(hw, __FILE__, __LINE__, shared);
            const uint32_t code = hw->adminq.sq_last_status;
            status = code == SIVO_AQ_RC_ENOSYS || code == SIVO_AQ_RC_EBADOPCODE ? KEP_STATUS_NOT_IMPLEMENTED
                                                                                 : KEP_STATUS_ADMINQ_COMMAND_FAILED;
        }
    }
    _KepSivoGiveFlashOwnership(Handle, taken);
    if (toolsQueue) {
        (void)_KepSivoReleaseToolsAq(_KepSivoGetAdapter(Handle));
    }
    if (status == KEP_STATUS_NOT_IMPLEMENTED) {
        KepDebugPrint(kSivoModuleLog, "Write and activate function not supported\n");
        if (FlagWord != 0) {
            return KEP_SUCCESS;
        }
        KepDebugPrint(kSivoModuleLog, "ERROR: Activation failed\n");
        return status;
    }
    if (status != KEP_SUCCESS) {
        KepDebugPrint(kSivoModuleLog, "ERROR: Activation failed\n");
    }
    return status;
}

KEP_STATUS _KepSivoDumpShadowRam(KEP_ADAPTER_HANDLE Handle)
{
    KepDebugPrint(kSivoModuleLog, "Entering %s\n", "_KepSivoDumpShadowRam");
    sivo_hw *hw = _KepSivoGetHw(Handle);
    if (hw == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    bool taken = false;
    if (!hw->flash_owned) {
        KEP_STATUS status = KepAcquireFlashOwnership(Handle, true);
        if (status != KEP_SUCCESS) {
            return status;
        }
        taken = true;
    }
    KEP_STATUS status = _KepSivoWriteActivate(Handle, 0);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(kSivoModuleLog, "AQ 0x707 failed, trying to read and write Shadow RAM word\n");
        uint32_t offset = 0;
        status = KepFindPfaSubmoduleOffset(Handle, SIVO_PFA_TLV_LAN_MAC, nullptr, 0, &offset);
        if (status != KEP_SUCCESS) {
            KepDebugPrint(kSivoModuleLog, "ERROR 0x%X: Cannot get TLV offset\n", status);
        } else {
            uint16_t word = 0;
            status = KepReadFlash16(Handle, 2 * offset, &word);
            if (status == KEP_SUCCESS) {
                int32_t shared = sivo_aq_update_nvm(hw, SIVO_SR_MODULE_START, 2 * offset, sizeof(word), &word, true,
                                                    0, nullptr);
                if (shared != SIVO_SUCCESS) {
                    LogAdminFailure(hw, __FILE__, __LINE__, shared);
                    status = KEP_STATUS_ADMINQ_COMMAND_FAILED;
                }
            }
        }
    }
    _KepSivoGiveFlashOwnership(Handle, taken);
    return status;
}
