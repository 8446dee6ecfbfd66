// Security revisions of a W27 adapter: the read of a module's current and
// minimal revision, the raise of the minimal ones and their move into fuses,
// all through the revision control command. The firmware answers that
// command with an event on the admin receive queue (through the CSR mailbox
// the answer descriptor is the completion).
#include "sivo_srev.h"

#include <initializer_list>

#include "kepadminq.h"
#include "kepos_debug.h"
#include "kepos_time.h"
#include "sivo_aq_desc.h"
#include "sivo_controlq.h"
#include "sivo_i.h"
#include "sivo_service_cmds.h"
#include "sivo_status.h"
#include "sivo_svc_i.h"

namespace {

constexpr uint32_t kPollDelayUs = 100;
constexpr uint32_t kBudgetPerEvent = 100;
constexpr uint32_t kBudgetPerEmptyPoll = 200;
constexpr uint32_t kBudgetLimit = 9999999;

// Answer fields of the revision control command (descriptor offsets).
constexpr uint32_t kAnswerFlags = 16;
constexpr uint32_t kAnswerMinimal = 20;
constexpr uint32_t kAnswerCurrent = 24;
// Bit 2 of the first parameter byte: the minimal revision is kept in the NVM.
constexpr uint8_t kLocationBit = 0x04;

// The flags of one module: its read and its raise of the minimal revision
// to the current one.
struct SrevModule {
    uint32_t Module;
    uint32_t MaskBit;
    const char *Name;
    uint8_t ReadFlags;
    uint8_t RaiseFlags;
};
constexpr SrevModule kOrom = {kSivoSrevModuleOrom, kSivoSrevMaskOrom, "OROM", 16, 19};
constexpr SrevModule kNetlist = {kSivoSrevModuleNetlist, kSivoSrevMaskNetlist, "Netlist", 24, 27};
constexpr SrevModule kNvm = {kSivoSrevModuleNvm, kSivoSrevMaskNvm, "NVM", 8, 11};

const SrevModule *FindModule(uint32_t Module)
{
    for (const SrevModule *m : {&kOrom, &kNetlist, &kNvm}) {
        if (m->Module == Module) {
            return m;
        }
    }
    return nullptr;
}

// What one revision command and its completion gave.
struct SrevAnswer {
    uint8_t Location = 0; // 1: kept in the NVM, 0: in fuses
    uint32_t Minimal = 0;
    uint32_t Current = 0;
};

// Sends the command with the flags (Minimal as the value) and takes the
// direct answer; the caller waits for the completion.
sivo_status SendSrev(sivo_hw *hw, uint8_t Flags, SrevAnswer *Answer)
{
    bool locationBit = false;
    sivo_status status = sivo_aq_ctrl_srev(hw, Flags, Answer->Minimal, &locationBit, &Answer->Minimal,
                                           &Answer->Current);
    if (status == SIVO_SUCCESS) {
        Answer->Location = locationBit ? 1 : 0;
    }
    return status;
}

KEP_STATUS WaitFor(KEP_ADAPTER_HANDLE Handle, SrevAnswer *Answer)
{
    return _KepSivoWaitForCtrlSrevCompletion(Handle, &Answer->Location, &Answer->Minimal, &Answer->Current);
}

// The revision read of one module under the tools queue already taken.
KEP_STATUS ReadRevisions(KEP_ADAPTER_HANDLE Handle, sivo_hw *hw, const SrevModule &Module, SrevAnswer *Answer)
{
    sivo_status sc = SendSrev(hw, Module.ReadFlags, Answer);
    if (sc != SIVO_SUCCESS) {
        KepDebugPrint(kSivoModuleLog, "ERROR: Failed to read SREV info for %s (shared status: %s)\n", Module.Name,
                      _KepSivoGetSharedCodeStatusText(sc));
        return KEP_STATUS_ADMINQ_COMMAND_FAILED;
    }
    KEP_STATUS status = WaitFor(Handle, Answer);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(kSivoModuleLog, "ERROR: Failed to complete SREV read for %s\n", Module.Name);
        return status;
    }
    KepDebugPrint(kSivoModuleLog, "%s - Current SREV value: 0x%08X, Minimal SREV value: 0x%08X (location: %s)\n",
                  Module.Name, Answer->Current, Answer->Minimal, Answer->Location == 1 ? "NVM" : "Fuses");
    return KEP_SUCCESS;
}

// Raises the minimal revision of one module to its current one when it is lower.
KEP_STATUS RaiseModule(KEP_ADAPTER_HANDLE Handle, sivo_hw *hw, const SrevModule &Module)
{
    SrevAnswer answer;
    KEP_STATUS status = ReadRevisions(Handle, hw, Module, &answer);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(kSivoModuleLog, "ERROR: Failed to get SREV info for %s\n", Module.Name);
        return status;
    }
    if (answer.Minimal >= answer.Current) {
        KepDebugPrint(kSivoModuleLog, "MinSREV for %s does not require update\n", Module.Name);
        return KEP_SUCCESS;
    }
    KepDebugPrint(kSivoModuleLog, "MinSREV for %s requires update\n", Module.Name);
    answer.Minimal = 0;
    sivo_status sc = SendSrev(hw, Module.RaiseFlags, &answer);
    if (sc != SIVO_SUCCESS) {
        KepDebugPrint(kSivoModuleLog, "ERROR: Failed to update MinSREV for %s (shared status: %s)\n", Module.Name,
                      _KepSivoGetSharedCodeStatusText(sc));
        return KEP_STATUS_ADMINQ_COMMAND_FAILED;
    }
    status = WaitFor(Handle, &answer);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(kSivoModuleLog, "ERROR: Failed to complete SREV write for %s\n", Module.Name);
        return status;
    }
    KepDebugPrint(kSivoModuleLog, "Updated %s MinSREV value to 0x%08X\n", Module.Name, answer.Minimal);
    return KEP_SUCCESS;
}

// One step of the move into fuses: the command, its completion, the
// failure texts of the step.
KEP_STATUS FuseStep(KEP_ADAPTER_HANDLE Handle, sivo_hw *hw, uint8_t Flags, const char *SendError,
                    const char *WaitError, SrevAnswer *Answer)
{
    if (SendSrev(hw, Flags, Answer) != SIVO_SUCCESS) {
        KepDebugPrint(kSivoModuleLog, "%s", SendError);
        return KEP_STATUS_ADMINQ_COMMAND_FAILED;
    }
    KEP_STATUS status = WaitFor(Handle, Answer);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(kSivoModuleLog, "%s", WaitError);
    }
    return status;
}

// Reads a module's revisions before the move; its minimal one must be in fuses.
KEP_STATUS ReadBeforeFuses(KEP_ADAPTER_HANDLE Handle, sivo_hw *hw, const SrevModule &Module, const char *SendError,
                           const char *WaitError)
{
    SrevAnswer answer;
    KEP_STATUS status = FuseStep(Handle, hw, Module.ReadFlags, SendError, WaitError, &answer);
    if (status != KEP_SUCCESS) {
        return status;
    }
    if (answer.Location == 1) {
        KepDebugPrint(kSivoModuleLog, "ERROR: MinSREV is not stored in fuses\n");
        return KEP_STATUS_NOT_SUPPORTED_IN_MODE;
    }
    KepDebugPrint(kSivoModuleLog, "%s - initial MinSREV: 0x%08X, Current SREV: 0x%08X\n", Module.Name, answer.Minimal,
                  answer.Current);
    return KEP_SUCCESS;
}

KEP_STATUS RaiseInFuses(KEP_ADAPTER_HANDLE Handle, sivo_hw *hw, const SrevModule &Module, const char *SendError,
                        const char *WaitError)
{
    SrevAnswer answer;
    KEP_STATUS status = FuseStep(Handle, hw, Module.RaiseFlags, SendError, WaitError, &answer);
    if (status == KEP_SUCCESS) {
        KepDebugPrint(kSivoModuleLog, "%s - updated MinSREV: 0x%08X\n", Module.Name, answer.Minimal);
    }
    return status;
}

void PutOptional(void *Out, uint32_t Value)
{
    if (Out != nullptr) {
        *static_cast<uint32_t *>(Out) = Value;
    }
}

} // namespace

KEP_STATUS _KepSivoWaitForCtrlSrevCompletion(KEP_ADAPTER_HANDLE Handle, uint8_t *Location, uint32_t *MinSrev,
                                             uint32_t *CurrentSrev)
{
    sivo_hw *hw = _KepSivoGetHw(Handle);
    if (hw == nullptr) {
        KepDebugPrint(kSivoModuleLog, "ERROR: Invalid adapter handle\n");
        KepDebugPrint(kSivoModuleLog, "ERROR: Failed to detect CTRL STRV command completion\n");
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (hw->tools_q_in_csr != 0) {
        KepDebugPrint(kSivoModuleLog, "Tools Q is in CSR, there's no need to wait for completion\n");
        return KEP_SUCCESS;
    }
    uint32_t budget = 0;
    for (;;) {
        KepDelayMicroseconds(kPollDelayUs);
        sivo_ctrlq_event event = {};
        uint16_t pending = 0;
        sivo_status status = sivo_receive_rq_event(hw, &hw->adminq, &event, &pending);
        if (status == SIVO_ERR_AQ_NO_WORK) {
            KepDelayMicroseconds(kPollDelayUs);
            budget += kBudgetPerEmptyPoll;
        } else if (status != SIVO_SUCCESS) {
            KepDebugPrint(kSivoModuleLog, "Failed to receive event - SC error: %d\n", status);
            budget += kBudgetPerEvent;
        } else if (KepAdminQGetOpcode(&event.desc) == SIVO_AQC_OPC_CTRL_SREV) {
            if (Location != nullptr) {
                *Location = (sivo_desc_get8(&event.desc, kAnswerFlags) & kLocationBit) != 0 ? 1 : 0;
            }
            if (MinSrev != nullptr) {
                *MinSrev = sivo_desc_get32(&event.desc, kAnswerMinimal);
            }
            if (CurrentSrev != nullptr) {
                *CurrentSrev = sivo_desc_get32(&event.desc, kAnswerCurrent);
            }
            return KEP_SUCCESS;
        } else {
            budget += kBudgetPerEvent;
        }
        if (pending == 0 && budget > kBudgetLimit) {
            KepDebugPrint(kSivoModuleLog, "ERROR: Failed to detect CTRL STRV command completion\n");
            return KEP_STATUS_ADMINQ_COMMAND_FAILED;
        }
    }
}

KEP_STATUS _KepSivoGetSecurityRevisionInfo(KEP_ADAPTER_HANDLE Handle, uint32_t Module, void *Current, void *Minimal,
                                           void *InNvm)
{
    sivo_hw *hw = _KepSivoGetHw(Handle);
    if (hw == nullptr) {
        KepDebugPrint(kSivoModuleLog, "ERROR: Invalid adapter handle\n");
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    KepDebugPrint(kSivoModuleLog, "Entering %s\n", "_KepSivoGetSecurityRevisionInfo");
    const SrevModule *module = FindModule(Module);
    if (module == nullptr) {
        KepDebugPrint(kSivoModuleLog, "ERROR: Invalid flash module\n");
        return KEP_INVALID_PARAMETER;
    }
    KEP_STATUS status = _KepSivoAcquireToolsAq(_KepSivoGetAdapter(Handle));
    if (status != KEP_SUCCESS) {
        KepDebugPrint(kSivoModuleLog, "ERROR: Could not acquire Tools Q\n");
        return status;
    }
    SrevAnswer answer;
    status = ReadRevisions(Handle, hw, *module, &answer);
    if (status == KEP_SUCCESS) {
        PutOptional(Current, answer.Current);
        PutOptional(Minimal, answer.Minimal);
        PutOptional(InNvm, answer.Location == 1 ? 1 : 0);
    }
    KepDebugPrint(kSivoModuleLog, "Releasing Tools Q\n");
    (void)_KepSivoReleaseToolsAq(_KepSivoGetAdapter(Handle));
    return status;
}

KEP_STATUS _KepSivoUpdateMinimalSecurityRevisionAq(KEP_ADAPTER_HANDLE Handle, void *Modules)
{
    sivo_hw *hw = _KepSivoGetHw(Handle);
    if (hw == nullptr) {
        KepDebugPrint(kSivoModuleLog, "ERROR: Invalid adapter handle\n");
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    KepDebugPrint(kSivoModuleLog, "Entering %s\n", "_KepSivoUpdateMinimalSecurityRevisionAq");
    const uint32_t mask = Modules != nullptr ? *static_cast<const uint32_t *>(Modules) : 0;
    constexpr uint32_t kKnown = kSivoSrevMaskOrom | kSivoSrevMaskNetlist | kSivoSrevMaskNvm;
    if ((mask & ~kKnown) != 0) {
        KepDebugPrint(kSivoModuleLog, "Modules passed to function as an argument are not supported\n");
        return KEP_INVALID_PARAMETER;
    }
    if (mask == 0) {
        KepDebugPrint(kSivoModuleLog, "None of supported modules was passed to function as an argument\n");
        return KEP_INVALID_PARAMETER;
    }
    KEP_STATUS status = _KepSivoAcquireToolsAq(_KepSivoGetAdapter(Handle));
    if (status != KEP_SUCCESS) {
        KepDebugPrint(kSivoModuleLog, "ERROR: Could not acquire Tools Q\n");
        return status;
    }
    // The option ROM and the NVM first: a failure there ends the raise.
    for (const SrevModule *module : {&kOrom, &kNvm}) {
        if ((mask & module->MaskBit) != 0 && status == KEP_SUCCESS) {
            status = RaiseModule(Handle, hw, *module);
        }
    }
    if (status == KEP_SUCCESS && (mask & kSivoSrevMaskNetlist) != 0) {
        if (hw->dev_caps.common_cap.netlist_auth == 0) {
            KepDebugPrint(kSivoModuleLog, "ERROR: Netlist authentication is not supported\n");
            status = KEP_STATUS_NVM_MINSECREV_NOT_UPDATED;
        } else {
            status = RaiseModule(Handle, hw, kNetlist);
        }
    }
    KepDebugPrint(kSivoModuleLog, "Releasing Tools Q\n");
    (void)_KepSivoReleaseToolsAq(_KepSivoGetAdapter(Handle));
    return status;
}

KEP_STATUS _KepSivoSetSrevFuses(KEP_ADAPTER_HANDLE Handle)
{
    sivo_hw *hw = _KepSivoGetHw(Handle);
    if (hw == nullptr) {
        KepDebugPrint(kSivoModuleLog, "ERROR: Invalid adapter handle\n");
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    KepDebugPrint(kSivoModuleLog, "Entering %s\n", "_KepSivoSetSrevFuses");
    KEP_STATUS status = _KepSivoAcquireToolsAq(_KepSivoGetAdapter(Handle));
    if (status != KEP_SUCCESS) {
        KepDebugPrint(kSivoModuleLog, "ERROR: Could not acquire Tools Q\n");
        return status;
    }
    status = ReadBeforeFuses(Handle, hw, kOrom, "ERROR: Failed to read OROM SREV values\n",
                             "ERROR: Failed to complete CTRL SREV READ for OROM\n");
    if (status == KEP_SUCCESS) {
        status = ReadBeforeFuses(Handle, hw, kNvm, "ERROR: Failed to read NVM SREV values\n",
                                 "ERROR: Failed to complete CTRL SREV READ for NVM\n");
    }
    if (status == KEP_SUCCESS) {
        status = RaiseInFuses(Handle, hw, kOrom, "ERROR: Failed to update OROM MinSREV in fuses\n",
                              "ERROR: Failed to complete CTRL SREV WRITE for OROM\n");
    }
    if (status == KEP_SUCCESS) {
        status = RaiseInFuses(Handle, hw, kNvm, "ERROR: Failed to update NVM MinSREV in fuses\n",
                              "ERROR: Failed to complete CTRL SREV WRITE for NVM\n");
    }
    KepDebugPrint(kSivoModuleLog, "Releasing Tools Q\n");
    (void)_KepSivoReleaseToolsAq(_KepSivoGetAdapter(Handle));
    return status;
}
