// The operation installer of the 100-gigabit module: the slots every
// adapter gets and the groups that depend on its InitFlags and mode.
#include "kepbringup.h"
#include "kepmodule.h"
#include "sivo_adapter_ctl.h"
#include "sivo_flash.h"
#include "sivo_i.h"
#include "sivo_phy.h"
#include "sivo_topology.h"
#include "sivo_phyfw.h"
#include "sivo_srev.h"

namespace {
// Operations every adapter of the family gets.
void FillBase(KEP_ADAPTER_FUNCTION_TABLE *t)
{
    t->InitializeAdapter = _KepModule7EntryInterface.InitializeAdapter;
    t->ReleaseAdapter = _KepSivoReleaseAdapter;
    t->FillOperationTable = _KepSivoSetFunctionTable;
    t->GetAdapterModuleId = _KepSivoGetAdapterModuleId;
    t->GetFirmwareStatus = _KepSivoGetFirmwareStatus;
    t->GetFirmwareRecoveryMode = _KepSivoGetFirmwareRecoveryMode;
    t->GetRegisterSetAddress = _KepSivoGetRegisterSetAddress;
    t->IsCguConfigSupported = _KepSivoIsCguConfigSupported;
    t->GetLinkSettings = _KepSivoGetLinkSettings;
    t->InitOffloadCapabilities = _KepSivoInitOffloadCapabilities;
    t->ReadMacRegister32 = _KepSivoReadMacRegister32;
    t->WriteMacRegister32 = _KepSivoWriteMacRegister32;
}

// The admin and control queues, for adapters opened with any of bits 28-31.
void FillQueues(KEP_ADAPTER_FUNCTION_TABLE *t)
{
    t->InitializeAdminQ = _KepSivoInitializeAdminQ;
    t->ShutdownAdminQ = _KepSivoShutdownAdminQ;
    t->SendAdminQCmd = _KepSivoSendAdminQCmd;
    t->ServiceAdminQ = _KepSivoCleanAdminQ;
    t->ReceiveAdminQEvent = _KepSivoReceiveAdminQEvent;
    t->InitializeControlQ = _KepSivoInitializeControlQ;
    t->ShutdownControlQ = _KepSivoShutdownControlQ;
    t->SendControlQCmd = _KepSivoSendControlQCmd;
    t->ServiceControlQ = _KepSivoCleanControlQ;
    t->ReceiveControlQEvent = _KepSivoReceiveControlQEvent;
    t->IsControlQSupported = _KepSivoIsControlQSupported;
}
} // namespace

KEP_STATUS _KepSivoSetFunctionTable(KEP_ADAPTER_HANDLE Handle, uint32_t InitFlags)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepSivoGetAdapter(Handle);
    sivo_hw *hw = _KepSivoGetHw(Handle);
    if (adapter == nullptr || hw == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    KEP_ADAPTER_FUNCTION_TABLE *t = &adapter->FunctionTable;
    FillBase(t);
    if ((InitFlags & SIVO_INIT_FLAGS_FIRMWARE_QUEUES) != 0) {
        FillQueues(t);
    }
    const bool altRam = InitFlags != 0 && (!KepIsDriverlessMode() || hw->tools_q_in_csr != 0);
    if (altRam) {
        t->GetAltRamSize = _KepSivoGetAltRamSize;
    }
    _KepSivoFillServiceOperations(t, InitFlags, _KepSivoGetFlashModeOfHw(hw));
    _KepSivoFillControlOperations(t, InitFlags, _KepSivoGetFlashModeOfHw(hw), altRam);
    _KepSivoFillFlashOperations(t, InitFlags, _KepSivoGetFlashModeOfHw(hw), adapter->FlashInfo.WindowBase != nullptr);
    _KepSivoFillPhyOperations(t);
    if ((InitFlags & SIVO_INIT_FLAG_TXRX) != 0) {
        t->HasLinkChanged = _KepSivoHasLinkChanged;
    }
    _KepSivoFillTopologyOperations(adapter, hw->phy_node_part_number, InitFlags, _KepSivoGetFlashModeOfHw(hw));
    _KepSivoFillSecurityOperations(t, adapter->MacType);
    if (hw->phy_node_part_number == kSivoMtdPhyPartNumber) {
        _KepSivoFillMrvlPhyOperations(adapter);
    }
    return KEP_SUCCESS;
}
