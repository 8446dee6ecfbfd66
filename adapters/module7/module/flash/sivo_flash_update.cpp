// The NVM module update engine of a 100-gigabit adapter: the erase of a
// module's inactive bank, its page writes with their completion events, the
// required reset level the last completion announces, a module update in
// whole or in part, the rollback of a pending update and the pending and
// capability queries.
#include <vector>

#include "kepadminq.h"
#include "kepflash.h"
#include "kepoffload.h"
#include "kepos_debug.h"
#include "kepos_time.h"
#include "sivo_caps.h"
#include "sivo_common.h"
#include "sivo_eeprom.h"
#include "sivo_flash.h"
#include "sivo_nvm.h"
#include "sivo_status.h"
#include "sivo_svc_i.h"

namespace {

constexpr uint32_t kWriteBusyRetries = 3;
constexpr uint32_t kWriteBusyDelayUs = 50;
// Parameter byte of an NVM command's flags (descriptor byte 19).
constexpr uint32_t kParamFlags = 3;
constexpr uint32_t kParamModule = 4;
constexpr uint8_t kResetLevelMask = 0x3u;
constexpr uint8_t kResetLevelBitsEmpr = 0x2u; // reset-level bits of a completion that an EMP reset satisfies
constexpr uint8_t kEmprEnabledBit = 0x1u;
// Register whose bit 0 is set while a debug-mode write runs over the CSR mailbox.
constexpr uint32_t kRegDebugWrite = 0xB6138u;
constexpr uint32_t kDebugWriteBit = 0x1u;

// Preservation value of the flags: 0 none, 2 with EMPR, 4 selected, 6 all.
uint8_t PreservationOf(uint32_t Flags)
{
    if (Flags & SIVO_UPDATE_FLAG_NO_PRESERVE) {
        return 0;
    }
    if (Flags & SIVO_UPDATE_FLAG_EMPR) {
        return 2;
    }
    return (Flags & SIVO_UPDATE_FLAG_PRESERVE_SELECTED) ? 4 : 6;
}

// Older firmware takes the preservation value with every page; newer gets 0.
uint8_t PreservationSent(KEP_ADAPTER_HANDLE Handle, const sivo_hw *Hw, uint32_t Flags)
{
    bool older;
    if (KepGetAdapterVariantFlag(Handle) != 0) {
        older = Hw->fw_major == 0 || (Hw->fw_major == 1 && Hw->fw_minor <= 12);
    } else {
        older = Hw->fw_major == 0 || (Hw->fw_major == 1 && (Hw->fw_minor <= 11 || Hw->fw_patch <= 1));
    }
    return older ? PreservationOf(Flags) : 0;
}

void SetDebugWriteBit(sivo_hw *Hw, bool On)
{
    uint32_t value = 0;
    if (_KepSivoReadMacRegister32(Hw->adapter, kRegDebugWrite, &value) == KEP_SUCCESS) {
        value = On ? (value | kDebugWriteBit) : (value & ~kDebugWriteBit);
        (void)_KepSivoWriteMacRegister32(Hw->adapter, kRegDebugWrite, value);
    }
}

// Sends the pages of a module write; the caller holds the tools queue and
// write ownership (Taken tells whether it took it, and follows re-takes).
KEP_STATUS WritePages(KEP_ADAPTER_HANDLE Handle, sivo_hw *Hw, uint16_t PointerWord, uint8_t *Data, uint32_t Length,
                      uint8_t Preservation, bool *Taken)
{
    for (uint32_t offset = 0; offset < Length; offset += SIVO_FLASH_SECTOR_SIZE) {
        KepDebugPrint(kSivoModuleLog, "Updating page %d...", static_cast<int>(offset / SIVO_FLASH_SECTOR_SIZE));
        const bool last = Length - offset <= SIVO_FLASH_SECTOR_SIZE;
        const uint32_t page = last ? Length - offset : SIVO_FLASH_SECTOR_SIZE;
        uint32_t failures = 0;
        for (;;) {
            if (sivo_aq_update_nvm(Hw, PointerWord, offset, static_cast<uint16_t>(page), Data + offset, last,
                                   Preservation, nullptr) == SIVO_SUCCESS) {
                break;
            }
            KepDebugPrint(kSivoModuleLog, "ERROR: sivo_aq_update_nvm page %d failed",
                          static_cast<int>(offset / SIVO_FLASH_SECTOR_SIZE));
            failures++;
            if (Hw->adminq.sq_last_status != SIVO_AQ_RC_EBUSY || failures > kWriteBusyRetries) {
                return KEP_STATUS_ADMINQ_COMMAND_FAILED;
            }
            KepDebugPrint(kSivoModuleLog, "Reacquire NVM semaphore");
            _KepSivoGiveFlashOwnership(Handle, *Taken);
            KepDelayMicroseconds(kWriteBusyDelayUs);
            KEP_STATUS status = _KepSivoTakeFlashOwnership(Handle, true, Taken);
            if (status != KEP_SUCCESS) {
                return status;
            }
        }
        KEP_STATUS status = _KepSivoWaitForNvmUpdateCompletion(Handle, PointerWord, offset, page, last);
        if (status != KEP_SUCCESS) {
            return status;
        }
    }
    KepDebugPrint(kSivoModuleLog, "Flash module update complete.");
    return KEP_SUCCESS;
}

// The getters: a fact of the family record as last read, nothing sent.
template <typename Value, typename Fact>
KEP_STATUS CopyFact(KEP_ADAPTER_HANDLE Handle, Value *Out, Fact Read)
{
    sivo_hw *hw = _KepSivoGetHw(Handle);
    if (hw == nullptr || Out == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    *Out = Read(*hw);
    return KEP_SUCCESS;
}

KEP_STATUS ModuleUpdateFailed(uint32_t Module, KEP_STATUS Cause)
{
    KepDebugPrint(kSivoModuleLog, "ERROR: NVM Module (0x%X) update failed (0x%X).", Module, Cause);
    return KEP_STATUS_MODULE_UPDATE_FAILED_BASE + Module;
}

} // namespace

KEP_STATUS _KepSivoCheckResetLevel(KEP_ADAPTER_STRUCTURE *Adapter, const KEP_ADMINQ_DESCRIPTOR *Event)
{
    sivo_hw *hw = _KepSivoGetHw(Adapter);
    if (hw == nullptr || Event == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    const uint16_t opcode = KepAdminQGetOpcode(Event);
    const uint8_t flags = KepAdminQGetParameter8(Event, kParamFlags);
    if (opcode == SIVO_AQC_OPC_NVM_WRITE) {
        uint32_t nvmWord = 0;
        if (_KepSivoGetFlashModulePointerOffset(Adapter, SIVO_FLASH_MODULE_NVM, &nvmWord) != KEP_SUCCESS) {
            KepDebugPrint(kSivoModuleLog, "Error! Cannot get flash module pointer offset");
            return KEP_STATUS_ADMINQ_COMMAND_FAILED;
        }
        if (KepAdminQGetParameter16(Event, kParamModule) != nvmWord) {
            return KEP_SUCCESS;
        }
        // Kept whatever this write's flags were: a later write-activate that
        // asks for the EMP reset then takes the EMPR level the firmware named.
        hw->empr_announced = (flags & kResetLevelMask) == kResetLevelBitsEmpr;
        switch (flags & kResetLevelMask) {
        case 0:
            hw->required_reset_level = SIVO_RESET_LEVEL_POR;
            KepDebugPrint(kSivoModuleLog, "Required reset type from AQ 0x0703: POR");
            break;
        case 1:
            hw->required_reset_level = SIVO_RESET_LEVEL_PERST;
            KepDebugPrint(kSivoModuleLog, "Required reset type from AQ 0x0703: PERST");
            break;
        case kResetLevelBitsEmpr:
            if (hw->empr_accepted) {
                hw->required_reset_level = SIVO_RESET_LEVEL_EMPR;
                KepDebugPrint(kSivoModuleLog, "Required reset type from AQ 0x0703: EMPR");
            } else {
                hw->required_reset_level = SIVO_RESET_LEVEL_PERST;
                KepDebugPrint(kSivoModuleLog, "Required reset type from AQ 0x0703: PERST");
            }
            break;
        default:
            KepDebugPrint(kSivoModuleLog, "Obtained invalid reset level from AQ 0x0703");
            return KEP_STATUS_ADMINQ_COMMAND_FAILED;
        }
        return KEP_SUCCESS;
    }
    if (opcode == SIVO_AQC_OPC_NVM_WRITE_ACTIVATE) {
        // A whole-image write leaves the activation to its caller and so
        // records PERST for an image the firmware would start by an EMP
        // reset; the write-activate that asks for that reset (flag 0x80)
        // makes EMPR the level, which the EMP reset then completes.
        if (hw->empr_accepted && hw->empr_announced && hw->required_reset_level == SIVO_RESET_LEVEL_PERST) {
            hw->required_reset_level = SIVO_RESET_LEVEL_EMPR;
            KepDebugPrint(kSivoModuleLog, "Required reset type from AQ 0x0703: EMPR");
        }
        if (!hw->dev_caps.common_cap.reset_restrict_support) {
            KepDebugPrint(kSivoModuleLog, "Post update reset restriction is not supported");
            return KEP_SUCCESS;
        }
        if (hw->required_reset_level == SIVO_RESET_LEVEL_POR) {
            KepDebugPrint(kSivoModuleLog,
                          "Required reset type from AQ 0x0703 is POR: 0x0707 response ignored, EMPR disabled");
            hw->empr_available = 0;
            return KEP_SUCCESS;
        }
        hw->empr_available = (flags & kEmprEnabledBit) != 0;
        KepDebugPrint(kSivoModuleLog, hw->empr_available ? "Based on 0x0707 response EMPR is enabled"
                                                         : "Based on 0x0707 response EMPR is disabled");
        if (!hw->empr_available && hw->empr_accepted && hw->required_reset_level == SIVO_RESET_LEVEL_EMPR) {
            hw->required_reset_level = SIVO_RESET_LEVEL_PERST;
        }
    }
    return KEP_SUCCESS;
}

KEP_STATUS _KepSivoEraseFlashModuleFpa(KEP_ADAPTER_HANDLE Handle, uint32_t Module)
{
    sivo_hw *hw = nullptr;
    KEP_STATUS status = _KepSivoTakeToolsQueueOf(Handle, &hw);
    if (status != KEP_SUCCESS) {
        return status;
    }
    uint32_t pointerWord = 0;
    bool taken = false;
    if (Module != SIVO_FLASH_MODULE_SHADOW_RAM && _KepSivoIsFlashModuleSupported(Handle, Module)) {
        status = _KepSivoGetFlashModulePointerOffset(Handle, Module, &pointerWord);
        if (status == KEP_SUCCESS) {
            status = _KepSivoTakeFlashOwnership(Handle, true, &taken);
        }
        if (status == KEP_SUCCESS) {
            if (sivo_aq_erase_nvm(hw, static_cast<uint16_t>(pointerWord), nullptr) != SIVO_SUCCESS) {
                status = KEP_STATUS_FLASH_NOT_ERASED;
            } else if (!hw->tools_q_in_csr) {
                status = _KepSivoWaitForEventCompletion(Handle, SIVO_AQC_OPC_NVM_ERASE);
                if (status != KEP_SUCCESS) {
                    KepDebugPrint(kSivoModuleLog, "ERROR: %s %x", "_KepSivoEraseFlashModuleFpa", status);
                }
            }
        }
        _KepSivoGiveFlashOwnership(Handle, taken);
    }
    (void)_KepSivoReleaseToolsAq(hw->adapter);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(kSivoModuleLog, "ERROR: NVM module %d erase failed 0x%X", static_cast<int>(Module), status);
    }
    return status;
}

KEP_STATUS _KepSivoWriteFlashModule(KEP_ADAPTER_HANDLE Handle, uint32_t Module, void *Data, uint32_t *Length,
                                    uint32_t Flags)
{
    sivo_hw *hw = nullptr;
    KEP_STATUS status = _KepSivoTakeToolsQueueOf(Handle, &hw);
    if (status != KEP_SUCCESS) {
        return status;
    }
    uint32_t size = 0;
    if (!_KepSivoIsFlashModuleSupported(Handle, Module) || Data == nullptr || Length == nullptr || *Length == 0 ||
        _KepSivoGetFlashModuleSize(Handle, Module, &size) != KEP_SUCCESS || *Length > size) {
        (void)_KepSivoReleaseToolsAq(hw->adapter);
        return KEP_SUCCESS;
    }
    uint32_t pointerWord = SIVO_SR_MODULE_START;
    if (Module != SIVO_FLASH_MODULE_SHADOW_RAM) {
        status = _KepSivoGetFlashModulePointerOffset(Handle, Module, &pointerWord);
    }
    bool taken = false;
    if (status == KEP_SUCCESS) {
        status = _KepSivoTakeFlashOwnership(Handle, true, &taken);
    }
    if (status == KEP_SUCCESS && sivo_aq_get_fw_ver(hw, nullptr) != SIVO_SUCCESS) {
        KepDebugPrint(kSivoModuleLog, "ERROR: Could not get FW version");
        status = KEP_STATUS_ADMINQ_COMMAND_FAILED;
    }
    if (status == KEP_SUCCESS) {
        hw->empr_accepted = (Flags & SIVO_UPDATE_FLAG_EMPR) != 0;
        const uint8_t preservation = PreservationSent(Handle, hw, Flags);
        const bool debugWrite = _KepSivoGetFlashModeOfHw(hw) == SIVO_FLASH_MODE_DEBUG && hw->tools_q_in_csr;
        if (debugWrite) {
            SetDebugWriteBit(hw, true);
        }
        status = WritePages(Handle, hw, static_cast<uint16_t>(pointerWord), static_cast<uint8_t *>(Data), *Length,
                            preservation, &taken);
        if (debugWrite) {
            SetDebugWriteBit(hw, false);
        }
    }
    if (status == KEP_SUCCESS && (Flags & SIVO_UPDATE_FLAGS_ACTIVATE) != 0) {
        status = _KepSivoWriteActivate(Handle, Flags);
        if (status != KEP_SUCCESS) {
            KepDebugPrint(kSivoModuleLog, "Write activate function failed with error 0x%x", status);
        }
    }
    _KepSivoGiveFlashOwnership(Handle, taken);
    (void)_KepSivoReleaseToolsAq(hw->adapter);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(kSivoModuleLog, "ERROR: NVM module %d write failed 0x%X", static_cast<int>(Module), status);
    }
    return status;
}

KEP_STATUS _KepSivoUpdateFlashModuleEx(KEP_ADAPTER_HANDLE Handle, uint32_t Module, uint32_t Offset, void *Data,
                                       uint32_t Length, uint32_t Flags)
{
    KepDebugPrint(kSivoModuleLog, "Entering %s\n", "_KepSivoUpdateFlashModuleEx");
    sivo_hw *hw = _KepSivoGetHw(Handle);
    if (hw == nullptr || Length == 0 || Data == nullptr) {
        KepDebugPrint(kSivoModuleLog, "ERROR: NVM Module (0x%X) update failed (0x%X).", Module, KEP_INVALID_PARAMETER);
        return KEP_INVALID_PARAMETER;
    }
    if (Module == SIVO_FLASH_MODULE_SHADOW_RAM || !_KepSivoIsFlashModuleSupported(Handle, Module)) {
        KepDebugPrint(kSivoModuleLog, "Flash module %u unsupported or module == SHADOW RAM", Module);
        KepDebugPrint(kSivoModuleLog, "ERROR: NVM Module (0x%X) update failed (0x%X).", Module, KEP_INVALID_PARAMETER);
        return KEP_INVALID_PARAMETER;
    }
    KEP_STATUS status = _KepSivoAcquireToolsAq(hw->adapter);
    if (status != KEP_SUCCESS) {
        return ModuleUpdateFailed(Module, status);
    }
    // Write ownership for the whole update, so that the layout reads, the
    // erase and the pages do not each take and give back the NVM resource.
    bool taken = false;
    status = _KepSivoTakeFlashOwnership(Handle, true, &taken);
    if (status != KEP_SUCCESS) {
        (void)_KepSivoReleaseToolsAq(hw->adapter);
        return ModuleUpdateFailed(Module, status);
    }
    uint32_t size = 0;
    status = _KepSivoGetFlashModuleSize(Handle, Module, &size);
    const uint32_t flashSize = hw->adapter->FlashInfo.WindowSize;
    if (status == KEP_SUCCESS && size > flashSize) {
        KepDebugPrint(kSivoModuleLog, "ERROR: Module size 0x%X exceeds flash size 0x%X", size, flashSize);
        status = KEP_STATUS_FLASH_IMAGE_BAD;
    } else if (status == KEP_SUCCESS && (Offset >= size || Length > size - Offset)) {
        KepDebugPrint(kSivoModuleLog, "ERROR: Requested Offset + BufferSize overlaps module size 0x%X", size);
        status = KEP_STATUS_FLASH_IMAGE_BAD;
    }
    if (status == KEP_SUCCESS && Module == SIVO_FLASH_MODULE_NVM) {
        hw->required_reset_level = SIVO_RESET_LEVEL_NONE;
        hw->empr_announced = 0;
    }
    std::vector<uint8_t> whole;
    uint8_t *data = static_cast<uint8_t *>(Data);
    uint32_t length = Length;
    if (status == KEP_SUCCESS && Offset != 0) {
        // A partial update rewrites the whole module: the current contents
        // with the new bytes put in at the offset.
        whole.assign(size, 0xFF);
        status = KepReadFlashModule(Handle, Module, 0, whole.data(), size);
        if (status == KEP_SUCCESS) {
            std::copy(data, data + Length, whole.begin() + Offset);
            data = whole.data();
            length = size;
        }
    }
    if (status == KEP_SUCCESS) {
        status = _KepSivoCheckAndPerformRollback(Handle, Flags);
    }
    if (status == KEP_SUCCESS) {
        status = _KepSivoEraseFlashModuleFpa(Handle, Module);
    }
    if (status == KEP_SUCCESS) {
        status = _KepSivoWriteFlashModule(Handle, Module, data, &length, Flags);
    }
    _KepSivoGiveFlashOwnership(Handle, taken);
    (void)_KepSivoReleaseToolsAq(hw->adapter);
    return status == KEP_SUCCESS ? KEP_SUCCESS : ModuleUpdateFailed(Module, status);
}

KEP_STATUS _KepSivoUpdateFlashModule(KEP_ADAPTER_HANDLE Handle, uint32_t Module, uint32_t Offset, void *Data,
                                     uint32_t Length)
{
    uint32_t flags = SIVO_UPDATE_FLAG_EMPR;
    if (Module == SIVO_FLASH_MODULE_NVM) {
        flags |= SIVO_UPDATE_FLAG_ACTIVATE_NVM;
    } else if (Module == SIVO_FLASH_MODULE_OROM) {
        flags |= SIVO_UPDATE_FLAG_ACTIVATE_OROM;
    } else if (Module == SIVO_FLASH_MODULE_NETLIST) {
        flags |= SIVO_UPDATE_FLAG_ACTIVATE_NETLIST;
    }
    return _KepSivoUpdateFlashModuleEx(Handle, Module, Offset, Data, Length, flags);
}

KEP_STATUS _KepSivoCheckAndPerformRollback(KEP_ADAPTER_HANDLE Handle, uint32_t Flags)
{
    if (_KepSivoGetHw(Handle) == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    if (_KepSivoIsFwRecoveryMode(Handle)) {
        KepDebugPrint(kSivoModuleLog, "Recovery mode detected, skiping checks for rollback.");
        return KEP_SUCCESS;
    }
    if ((Flags & SIVO_UPDATE_FLAG_ROLLBACK_FIRST) == 0) {
        return KEP_SUCCESS;
    }
    uint32_t pending = 0;
    KEP_STATUS status = _KepSivoIsPendingUpdate(Handle, &pending);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(kSivoModuleLog, "Pending Update function is failed with error 0x%x", status);
        return status;
    }
    if (pending == 0) {
        return KEP_SUCCESS;
    }
    KepDebugPrint(kSivoModuleLog, "Revert is required to update a new image");
    status = _KepSivoWriteActivate(Handle, SIVO_UPDATE_FLAG_REVERT);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(kSivoModuleLog, "Write activate function failed with error 0x%x", status);
    }
    return status;
}

KEP_STATUS _KepSivoIsPendingUpdate(KEP_ADAPTER_HANDLE Handle, void *Flags)
{
    sivo_hw *hw = _KepSivoGetHw(Handle);
    if (hw == nullptr || Flags == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    KEP_STATUS status = _KepSivoAcquireToolsAq(hw->adapter);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(kSivoModuleLog, "ERROR: Could not acquire Tools Q ");
        return status;
    }
    sivo_hw_common_caps &caps = hw->dev_caps.common_cap;
    caps.update_pending_nvm = 0;
    caps.update_pending_orom = 0;
    caps.update_pending_netlist = 0;
    if (sivo_get_caps(hw) != SIVO_SUCCESS) {
        KepDebugPrint(kSivoModuleLog, "Can't get device capabilities ");
        status = KEP_STATUS_ADMINQ_COMMAND_FAILED;
    } else {
        uint32_t *word = static_cast<uint32_t *>(Flags);
        *word |= caps.update_pending_nvm ? SIVO_PENDING_NVM : 0;
        *word |= caps.update_pending_orom ? SIVO_PENDING_OROM : 0;
        *word |= caps.update_pending_netlist ? SIVO_PENDING_NETLIST : 0;
    }
    (void)_KepSivoReleaseToolsAq(hw->adapter);
    return status;
}

KEP_STATUS _KepSivoGetRequiredResetLevel(KEP_ADAPTER_HANDLE Handle, uint32_t *Level)
{
    return CopyFact(Handle, Level, [](const sivo_hw &Hw) { return Hw.required_reset_level; });
}

KEP_STATUS _KepSivoIsResetRestrictionSupported(KEP_ADAPTER_HANDLE Handle, bool *Supported)
{
    return CopyFact(Handle, Supported,
                    [](const sivo_hw &Hw) { return Hw.dev_caps.common_cap.reset_restrict_support != 0; });
}

KEP_STATUS _KepSivoIsNvmUnifiedUpdateSupported(KEP_ADAPTER_HANDLE Handle, bool *Supported)
{
    return CopyFact(Handle, Supported, [](const sivo_hw &Hw) { return Hw.dev_caps.common_cap.nvm_unified_update != 0; });
}
