// J63 write activation (the translation of the access layer's activation
// flags into the write-activate command), the blank-flash shared image
// write, and the EMP reset that brings newly written firmware into use
// with its wait for the firmware to come back.
#include "device_priv_i.h"
#include "kepadminq.h"
#include "kepdebugcategories.h"
#include "kepflash.h"
#include "kepos_debug.h"
#include "kepos_time.h"
#include "devicegen_ops_i.h"
#include "kepregister.h"
#include "tesk_i.h"
#include "tesk_j63_aci.h"
#include "tesk_j63_flash.h"
#include "tesk_j63_nvm.h"
#include "tesk_j63_update.h"
#include "tesk_tools_aci.h"

namespace {


// Activation flags of the access layer (the update flags).
constexpr uint32_t kFlagEmprAllowed = TESK_J63_UPDATE_EMPR_ALLOWED;
constexpr uint32_t kFlagNoReset = TESK_J63_UPDATE_NO_RESET;
constexpr uint32_t kFlagPerst = TESK_J63_UPDATE_PERST;
constexpr uint32_t kFlagActivateNvm = TESK_J63_UPDATE_ACTIVATE_NVM;
constexpr uint32_t kFlagActivateOrom = TESK_J63_UPDATE_ACTIVATE_OROM;
constexpr uint32_t kFlagActivateNetlist = TESK_J63_UPDATE_ACTIVATE_NETLIST;
constexpr uint32_t kFlagSkip = TESK_J63_UPDATE_NO_ACTIVATION;
constexpr uint32_t kFlagRevert = TESK_J63_UPDATE_REVERT;
// Write-activate command flags.
constexpr uint16_t kCmdBaseNoReset = 0x0u;
constexpr uint16_t kCmdBaseEmpr = 0x2u;
constexpr uint16_t kCmdBasePerst = 0x4u;
constexpr uint16_t kCmdBaseDefault = 0x6u;
constexpr uint16_t kCmdNvm = 0x08u;
constexpr uint16_t kCmdOrom = 0x10u;
constexpr uint16_t kCmdNetlist = 0x20u;
constexpr uint16_t kCmdRevert = 0x40u;
constexpr uint16_t kCmdNoFlags = 0x100u;
// Command-interface statuses that make write-activate count as not supported.
constexpr uint32_t kAciNotImplemented = 17u;
constexpr uint32_t kAciBadOpcode = 3u;

// The EMP reset wait: rounds of 500 ms, then a settling pause.
constexpr uint32_t kResetRounds = 61u;
constexpr uint32_t kResetRoundMs = 500u;
constexpr uint32_t kResetSettleMs = 10000u;
constexpr uint32_t kInterfaceUpBit = 0x1u;
// The reset level of a page write's answer that an EMP reset satisfies.
constexpr uint8_t kAnswerLevelEmpr = 0x2u;

TESK_J63_FLASH_STATE *FlashState(KEP_ADAPTER_HANDLE Handle)
{
    TESK_ADAPTER_INTERFACE *interface = _KepTeskGetInterface(Handle);
    return interface != nullptr ? &interface->State.J63Flash : nullptr;
}

// Step 2's answer to a firmware without the command.
KEP_STATUS NotSupported(uint32_t Flags)
{
    KepDebugPrint(KEP_DEBUG_FLASH, "Write and activate function not supported\n");
    if (Flags != 0) {
        return KEP_SUCCESS;
    }
    KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Activation failed\n");
    return KEP_STATUS_NOT_IMPLEMENTED;
}

} // namespace

uint16_t _KepJ63ActivationCommandFlags(uint32_t Flags, bool *Skip, bool *EmprAllowed, bool *ClearEmprAvailable)
{
    *Skip = (Flags & kFlagSkip) != 0;
    *EmprAllowed = false;
    *ClearEmprAvailable = false;
    if (Flags == 0) {
        return kCmdNoFlags;
    }
    uint16_t command = kCmdBaseDefault;
    if ((Flags & kFlagNoReset) != 0) {
        command = kCmdBaseNoReset;
    } else if ((Flags & kFlagEmprAllowed) != 0) {
        command = kCmdBaseEmpr;
        *EmprAllowed = true;
    } else if ((Flags & kFlagPerst) != 0) {
        command = kCmdBasePerst;
    }
    if ((Flags & kFlagActivateNvm) != 0) {
        command |= kCmdNvm;
        *ClearEmprAvailable = true;
    }
    if ((Flags & kFlagActivateOrom) != 0) {
        command |= kCmdOrom;
    }
    if ((Flags & kFlagActivateNetlist) != 0) {
        command |= kCmdNetlist;
    }
    if ((Flags & kFlagRevert) != 0) {
        command |= kCmdRevert;
    }
    return command;
}

KEP_STATUS _KepJ63WriteActivate(KEP_ADAPTER_HANDLE Handle, uint32_t Flags)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s\n", "_KepJ63WriteActivate");
    TESK_J63_FLASH_STATE *state = FlashState(Handle);
    tesk_hw *hw = _KepTeskGetHw(Handle);
    if (state == nullptr || hw == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    bool skip = false;
    bool emprAllowed = false;
    bool clearEmprAvailable = false;
    const uint16_t command = _KepJ63ActivationCommandFlags(Flags, &skip, &emprAllowed, &clearEmprAvailable);
    // Step 1.
    if (skip) {
        KepDebugPrint(KEP_DEBUG_FLASH, "Activation intentionally skipped\n");
        return KEP_SUCCESS;
    }
    state->EmprAllowed = false;
    // Step 2.
    KEP_STATUS status = _KepTeskAcquireToolsAci(Handle);
    bool taken = false;
    if (status == KEP_SUCCESS) {
        status = _KepJ63TakeFlashOwnershipUnlessHeld(Handle, true, &taken);
        if (status != KEP_SUCCESS) {
            (void)_KepTeskReleaseToolsAci(Handle);
        }
    }
    if (status == KEP_STATUS_NOT_IMPLEMENTED) {
        return NotSupported(Flags);
    }
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Activation failed\n");
        return status;
    }
    // Step 3.
    state->EmprAllowed = emprAllowed;
    if (clearEmprAvailable) {
        state->EmprAvailable = false;
    }
    // The Shadow RAM writes the activation commits (the PFA's TLVs an
    // update writes word by word) leave its checksum word as it was: the
    // firmware is asked to recalculate it first, so that what is committed
    // adds up; a revert drops those writes and needs none. A firmware that
    // cannot recalculate still activates.
    if ((command & kCmdRevert) == 0 && tesk_nvm_recalculate_checksum(hw) != 0) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Failed to update checksum\n");
    }
    if (tesk_nvm_write_activate(hw, command, nullptr) != 0) {
        KepDebugPrint(KEP_DEBUG_FLASH, "Admin Queue command failed: %d (%s)\n", static_cast<int>(hw->aci_last_status),
                      _KepTeskAciStatusText(hw->aci_last_status));
        if (hw->aci_last_status == kAciNotImplemented || hw->aci_last_status == kAciBadOpcode) {
            status = NotSupported(Flags);
        } else {
            KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Activation failed\n");
            status = KEP_STATUS_ADMINQ_COMMAND_FAILED;
        }
    }
    // Step 4.
    _KepJ63GiveBackFlashOwnership(Handle, taken);
    (void)_KepTeskReleaseToolsAci(Handle);
    return status;
}

KEP_STATUS _KepJ63CheckResetLevel(KEP_ADAPTER_HANDLE Handle, const KEP_ADMINQ_DESCRIPTOR *Descriptor)
{
    TESK_J63_FLASH_STATE *state = FlashState(Handle);
    tesk_hw *hw = _KepTeskGetHw(Handle);
    if (state == nullptr || hw == nullptr || Descriptor == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    // Step 1: the page write tells the reset the NVM module needs.
    if (KepAdminQGetOpcode(Descriptor) == TESK_ACI_OPC_NVM_WRITE) {
        uint32_t nvmType = 0;
        const KEP_STATUS status = KepGetFlashModulePointerOffset(Handle, TESK_J63_MODULE_NVM, &nvmType);
        if (status != KEP_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_FLASH, "Error! Cannot get flash module pointer offset\n");
            return status;
        }
        const uint16_t moduleType = KepAdminQGetParameter16(Descriptor, TESK_NVM_PARAM_MODULE_TYPE);
        if (moduleType != nvmType) {
            return KEP_SUCCESS;
        }
        const uint8_t level = KepAdminQGetParameter8(Descriptor, TESK_NVM_PARAM_CMD_FLAGS) & TESK_NVM_RESET_LEVEL_MASK;
        // Kept whatever this write's flags were: a later write-activate that
        // asks for the EMP reset then takes the EMPR level the firmware named.
        state->EmprAnnounced = level == kAnswerLevelEmpr;
        switch (level) {
        case 0:
            state->RequiredResetLevel = TESK_J63_RESET_LEVEL_POR;
            KepDebugPrint(KEP_DEBUG_FLASH, "Required reset type from Admin Command 0x0703: POR\n");
            break;
        case 1:
            state->RequiredResetLevel = TESK_J63_RESET_LEVEL_PERST;
            KepDebugPrint(KEP_DEBUG_FLASH, "Required reset type from Admin Command 0x0703: PERST\n");
            break;
        case kAnswerLevelEmpr:
            if (state->EmprAllowed) {
                state->RequiredResetLevel = TESK_J63_RESET_LEVEL_EMPR;
                KepDebugPrint(KEP_DEBUG_FLASH, "Required reset type from Admin Command 0x0703: EMPR\n");
            } else {
                state->RequiredResetLevel = TESK_J63_RESET_LEVEL_PERST;
                KepDebugPrint(KEP_DEBUG_FLASH, "Required reset type from Admin Command 0x0703: PERST\n");
            }
            break;
        default:
            KepDebugPrint(KEP_DEBUG_FLASH, "Obtained invalid reset level from Admin Command 0x0703\n");
            return KEP_STATUS_ADMINQ_COMMAND_FAILED;
        }
        return KEP_SUCCESS;
    }
    // Step 2: write-activate tells whether an EMP reset can apply it.
    if (KepAdminQGetOpcode(Descriptor) == TESK_ACI_OPC_NVM_WRITE_ACTIVATE) {
        // The module writes of an update leave the activation to the
        // write-activate and so record PERST for an image the firmware would
        // start by an EMP reset; the write-activate that asks for that reset
        // (flag 0x80) makes EMPR the level, which the EMP reset then completes.
        if (state->EmprAllowed && state->EmprAnnounced && state->RequiredResetLevel == TESK_J63_RESET_LEVEL_PERST) {
            state->RequiredResetLevel = TESK_J63_RESET_LEVEL_EMPR;
            KepDebugPrint(KEP_DEBUG_FLASH, "Required reset type from Admin Command 0x0703: EMPR\n");
        }
        if (hw->dev_caps.common_cap.reset_restrict_support == 0) {
            KepDebugPrint(KEP_DEBUG_FLASH, "Post update reset restriction is not supported\n");
            return KEP_SUCCESS;
        }
        if (state->RequiredResetLevel == TESK_J63_RESET_LEVEL_POR) {
            KepDebugPrint(KEP_DEBUG_FLASH, "Required reset type from Admin Command 0x0703 is POR: 0x0707 response "
                                       "ignored, EMPR disabled\n");
            state->EmprAvailable = false;
            return KEP_SUCCESS;
        }
        state->EmprAvailable = (KepAdminQGetParameter8(Descriptor, TESK_NVM_ACTIVATE_PARAM_RESPONSE) & TESK_NVM_ACTIVATE_EMPR_AVAILABLE) != 0;
        if (state->EmprAvailable) {
            KepDebugPrint(KEP_DEBUG_FLASH, "Based on 0x0707 response EMPR is enabled\n");
        } else {
            KepDebugPrint(KEP_DEBUG_FLASH, "Based on 0x0707 response EMPR is disabled\n");
            if (state->EmprAllowed && state->RequiredResetLevel == TESK_J63_RESET_LEVEL_EMPR) {
                state->RequiredResetLevel = TESK_J63_RESET_LEVEL_PERST;
            }
        }
    }
    // Step 3.
    return KEP_SUCCESS;
}

KEP_STATUS _KepJ63BitBangWriteSharedFlashImageEx(KEP_ADAPTER_HANDLE Handle, void *Image, uint32_t Size, uint32_t,
                                                 KEP_PROGRESS_CALLBACK Progress)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s\n", __func__);
    if (Image == nullptr) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Invalid parameter\n");
        return KEP_INVALID_PARAMETER;
    }
    return KepWriteFlashImage(Handle, Image, Size, Progress);
}

KEP_STATUS _KepJ63WaitForResetCompletion(KEP_ADAPTER_HANDLE Handle, uint32_t Previous)
{
    tesk_hw *hw = _KepTeskGetHw(Handle);
    if (hw == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    const uint32_t interfaceRegister = hw->tools_aci_mode ? TESK_J63_REG_TOOLS_ACI_ENABLE : TESK_J63_REG_HICR;
    bool done = false;
    for (uint32_t round = 0; round < kResetRounds && !done; ++round) {
        KepDelayMilliseconds(kResetRoundMs);
        const uint32_t counter = KepReadMacRegister32Value(Handle, TESK_J63_REG_EMPR_COUNTER);
        const uint32_t interfaceState = KepReadMacRegister32Value(Handle, interfaceRegister);
        if (counter > Previous && (interfaceState & kInterfaceUpBit) != 0) {
            KepDebugPrint(KEP_DEBUG_FLASH, "Reset completed\n");
            done = true;
        }
    }
    KepDelayMilliseconds(kResetSettleMs);
    return done ? KEP_SUCCESS : KEP_STATUS_ADAPTER_RESET_FAILED;
}

KEP_STATUS _KepJ63ActivateNewFirmware(KEP_ADAPTER_HANDLE Handle)
{
    // Step 1.
    TESK_J63_FLASH_STATE *state = FlashState(Handle);
    tesk_hw *hw = _KepTeskGetHw(Handle);
    if (!KepIsAdapterHandleValid(Handle) || state == nullptr || hw == nullptr) {
        KepDebugPrint(KEP_DEBUG_FLASH, "Invalid adapter handle!");
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (hw->dev_caps.common_cap.reset_restrict_support != 0 && !state->EmprAvailable) {
        KepDebugPrint(KEP_DEBUG_FLASH, "Cannot perform EMPR as it's not available\n");
        return KEP_STATUS_EMPR_NOT_POSSIBLE;
    }
    // Step 2.
    KEP_STATUS status = _KepTeskAcquireToolsAci(Handle);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Could not acquire Tools ACI\n");
        return status;
    }
    bool taken = false;
    status = _KepJ63TakeFlashOwnershipUnlessHeld(Handle, true, &taken);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FLASH, "Releasing Tools ACI\n");
        (void)_KepTeskReleaseToolsAci(Handle);
        return status;
    }
    // Step 3.
    bool recovery = false;
    if (_KepTeskIsRecoveryMode(Handle, &recovery) == KEP_SUCCESS && recovery) {
        KepDebugPrint(KEP_DEBUG_FLASH, "%s\n", KepGetStatusCodeTextOrEmpty(KEP_STATUS_FW_NOT_ACTIVATED_RECOVERY_MODE));
        status = KEP_STATUS_FW_NOT_ACTIVATED_RECOVERY_MODE;
    } else {
        // Step 4.
        const uint32_t previous = KepReadMacRegister32Value(Handle, TESK_J63_REG_EMPR_COUNTER);
        if (tesk_aci_nvm_update_empr(hw) != 0) {
            KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: EMP reset failed\n");
            status = KEP_STATUS_ADMINQ_COMMAND_FAILED;
        } else {
            status = _KepJ63WaitForResetCompletion(Handle, previous);
            if (status != KEP_SUCCESS) {
                KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: EMP reset was not finished\n");
            } else {
                state->EmprAvailable = false;
            }
        }
    }
    // Step 5.
    _KepJ63GiveBackFlashOwnership(Handle, taken);
    KepDebugPrint(KEP_DEBUG_FLASH, "Releasing Tools ACI\n");
    (void)_KepTeskReleaseToolsAci(Handle);
    return status;
}
