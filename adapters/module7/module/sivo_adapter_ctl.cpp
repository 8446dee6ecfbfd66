// Adapter control of the 100-gigabit module: start and stop, resets,
// update preparation, serial number, backplane detection, the DPLL
// firmware upgrade check and the alternate RAM.
#include "sivo_adapter_ctl.h"

#include "devicegen_i.h"
#include "devicegen_ops_i.h"
#include "keptxrx.h"
#include "kepadminq.h"
#include "kepbringup.h"
#include "kepflash.h"
#include "kepmactypes.h"
#include "kepos_debug.h"
#include "kepos_time.h"
#include "kepregister.h"
#include "keposspec.h"
#include "sivo_common.h"
#include "sivo_flash.h"
#include "sivo_i.h"
#include "sivo_nvm.h"
#include "sivo_sched.h"
#include "sivo_status.h"
#include "sivo_svc_i.h"
#include "sivo_service_cmds.h"
#include "sivo_altram_cmd.h"
#include "sivo_update_check.h"

namespace {

constexpr uint32_t kControlQ4 = 4;
constexpr uint32_t kImageSizeMin = 0x7FF000u;
constexpr uint32_t kImageSizeMax = 0x1000000u;
constexpr uint32_t kImageCheckAll = 0xFFFFFFFFu;
constexpr uint32_t kImageCheckNoNetlist = 0xFFFFFFBFu;
constexpr uint32_t kSerialCapIndex = 84;
constexpr uint32_t kSerialCapIndexW27 = 82;
constexpr uint16_t kSerialCapId = 3;
constexpr uint32_t kPhyFwLoadRegister = 0xB6134u;
constexpr uint32_t kPhyFwLoadBusy = 0x40000000u;
constexpr uint32_t kPhyFwLoadDone = 0x80000000u;
constexpr uint32_t kDpllStartPolls = 10;
constexpr uint32_t kDpllBusyPolls = 240;
constexpr uint32_t kDpllPollMs = 1000;

constexpr uint16_t kBackplaneDevices[] = {0x124C, 0x12D1, 0x12D5, 0x12DC, 0x1591,
                                          0x1599, 0x188A, 0x1890, 0x1897, 0x579C};


// The shared code's reset request of a reset kind (0 for any other kind,
// which the shared code rejects).
uint32_t ResetRequestOf(uint32_t Kind)
{
    switch (Kind) {
    case SIVO_RESET_KIND_EMPR:
        return SIVO_RESET_EMPR;
    case SIVO_RESET_KIND_GLOBR:
        return SIVO_RESET_GLOBR;
    case SIVO_RESET_KIND_CORER:
        return SIVO_RESET_CORER;
    case SIVO_RESET_KIND_PFR:
        return SIVO_RESET_PFR;
    default:
        return 0;
    }
}

KEP_STATUS SharedReset(sivo_hw *hw, uint32_t Kind)
{
    const int32_t status = sivo_reset(hw, ResetRequestOf(Kind));
    if (status == SIVO_ERR_RESET_FAILED) {
        return KEP_STATUS_ADAPTER_RESET_FAILED;
    }
    return status == SIVO_SUCCESS ? KEP_SUCCESS : KEP_INVALID_PARAMETER;
}

// Kind 9: the new firmware through an EMP reset, then on MAC type 0x70002
// the DPLL upgrade state. Sets Pending to a failure the reset goes on with.
KEP_STATUS ActivateFirmware(KEP_ADAPTER_HANDLE Handle, KEP_ADAPTER_STRUCTURE *Adapter, sivo_hw *hw,
                            KEP_STATUS *Pending)
{
    KEP_STATUS status = _KepSivoActivateNewFirmware(Handle);
    if (status != KEP_SUCCESS) {
        SIVO_MODULE_LOG("EMP Reset was not successfull - new FW was not activated.\n");
        return status;
    }
    if (Adapter->MacType != KEP_MAC_TYPE_100G_W26_2) {
        return KEP_SUCCESS;
    }
    bool inProgress = false;
    bool completed = false;
    status = KepCheckDpllFwUpgrade(Handle, &inProgress, &completed);
    if (status == KEP_SUCCESS) {
        if (inProgress && completed) {
            SIVO_MODULE_LOG("DPLL FW upgrade complete.\n");
            hw->dpll_fw_upgrade_done = 1;
        } else if (inProgress) {
            SIVO_MODULE_LOG("Tool checked if DPLL FW upgrade was in process, but it was not.\n");
        }
    } else {
        if (status != KEP_STATUS_NOT_IMPLEMENTED) {
            SIVO_MODULE_LOG("ERROR: DPLL FW upgrade check failed.\n");
        }
        *Pending = status;
    }
    return KEP_SUCCESS;
}

// Stops the admin queue and control queue 4 where they run, resets, and
// restarts what ran before.
KEP_STATUS ResetWithQueues(KEP_ADAPTER_HANDLE Handle, KEP_ADAPTER_STRUCTURE *Adapter, sivo_hw *hw, uint32_t Kind)
{
    const bool adminRan = hw->adminq_running != 0;
    const bool q4Ran = _KepSivoIsControlQRunning(Adapter, kControlQ4);
    const uint32_t adminEntries = hw->adminq.num_sq_entries;
    sivo_ctrlq *q4 = _KepSivoGetControlQInfo(Adapter, kControlQ4);
    const uint32_t q4Entries = q4 != nullptr ? q4->num_sq_entries : 0;
    KEP_STATUS status = KEP_SUCCESS;
    if (adminRan && (status = KepShutdownControlQ(Handle, KEP_CONTROLQ_TYPE_ADMIN)) != KEP_SUCCESS) {
        return status;
    }
    if (q4Ran && (status = KepShutdownControlQ(Handle, kControlQ4)) != KEP_SUCCESS) {
        return status;
    }
    if (Kind != SIVO_RESET_KIND_ACTIVATE_FW && (status = SharedReset(hw, Kind)) != KEP_SUCCESS) {
        return status;
    }
    if (adminRan && (status = KepInitializeControlQ(Handle, KEP_CONTROLQ_TYPE_ADMIN, adminEntries)) != KEP_SUCCESS) {
        return status;
    }
    if (q4Ran && (status = KepInitializeControlQ(Handle, kControlQ4, q4Entries)) != KEP_SUCCESS) {
        return status;
    }
    return KEP_SUCCESS;
}

// Sends the package data and the selected component entries.
KEP_STATUS SendPackage(sivo_hw *hw, SIVO_PREPARE_PACKAGE *Package, uint32_t Flags)
{
    bool send[SIVO_PREPARE_COMPONENT_COUNT] = {};
    uint32_t selected = 0;
    for (uint32_t i = 0; i < SIVO_PREPARE_COMPONENT_COUNT; i++) {
        const SIVO_PREPARE_COMPONENT &entry = Package->Components[i];
        if (entry.Selected == 0) {
            continue;
        }
        if (entry.Data == nullptr || entry.Length == 0) {
            SIVO_MODULE_LOG("Buffer is NULL or empty for 0x070B module: %d.\n", i);
            return KEP_INVALID_PARAMETER;
        }
        selected++;
    }
    if (selected == 0) {
        SIVO_MODULE_LOG("No modules for update, while there should be.\n");
        return KEP_INVALID_PARAMETER;
    }
    uint32_t toSend = 0;
    for (uint32_t i = 0; i < SIVO_PREPARE_COMPONENT_COUNT; i++) {
        const bool skipped = (i == 0 && (Flags & SIVO_PREPARE_SKIP_FIRST_ENTRY) != 0) ||
                             (i == 1 && (Flags & SIVO_PREPARE_SKIP_SECOND_ENTRY) != 0);
        send[i] = Package->Components[i].Selected != 0 && !skipped;
        toSend += send[i] ? 1 : 0;
    }
    if (sivo_nvm_set_pkg_data(hw, false, Package->PackageData, Package->PackageDataLength, nullptr) != SIVO_SUCCESS) {
        SIVO_MODULE_LOG("Command 0x070A failed!\n");
        return KEP_STATUS_ADMINQ_COMMAND_FAILED;
    }
    const bool single = toSend == 1;
    uint32_t remaining = toSend;
    bool first = true;
    for (uint32_t i = 0; i < SIVO_PREPARE_COMPONENT_COUNT; i++) {
        if (!send[i]) {
            continue;
        }
        uint8_t transfer = SIVO_TRANSFER_MIDDLE;
        if (single) {
            transfer = SIVO_TRANSFER_START_AND_END;
        } else if (first) {
            transfer = SIVO_TRANSFER_START;
        } else if (remaining == 1) {
            transfer = SIVO_TRANSFER_END;
        }
        SIVO_PREPARE_COMPONENT &entry = Package->Components[i];
        if (sivo_nvm_pass_component_tbl(hw, entry.Data, entry.Length, transfer, &Package->Response[i][0],
                                        &Package->Response[i][1], nullptr) != SIVO_SUCCESS) {
            SIVO_MODULE_LOG("Command 0x070B failed!\n");
            return KEP_STATUS_ADMINQ_COMMAND_FAILED;
        }
        first = false;
        remaining--;
    }
    return KEP_SUCCESS;
}

// Whether an alternate-RAM access at Address goes on; when not, Result is
// what the operation answers (SizeFailure when the size is unknown, 0 for
// an address beyond it).
bool AltRamAddressOk(KEP_ADAPTER_HANDLE Handle, uint32_t Address, KEP_STATUS SizeFailure, const char *Name,
                     KEP_STATUS *Result)
{
    uint32_t size = 0;
    if (KepGetAltRamSize(Handle, &size) != KEP_SUCCESS) {
        SIVO_MODULE_LOG("Failed to get AltRam size\n");
        *Result = SizeFailure;
        return false;
    }
    if (Address >= size) {
        SIVO_MODULE_LOG("%s: address: %x is beyond AltRAM size\n", Name, Address);
        *Result = KEP_SUCCESS;
        return false;
    }
    return true;
}

} // namespace

KEP_STATUS _KepSivoStartAdapter(KEP_ADAPTER_HANDLE Handle)
{
    SIVO_MODULE_LOG("Entering %s\n", __func__);
    KEP_ADAPTER_STRUCTURE *adapter = _KepSivoGetAdapter(Handle);
    sivo_hw *hw = _KepSivoGetHw(Handle);
    if (adapter == nullptr || hw == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (hw->adapter_started != 0) {
        return KEP_SUCCESS;
    }
    if ((adapter->InitFlags & SIVO_INIT_FLAG_TXRX) == 0 || hw->blank_flash_init != 0) {
        hw->adapter_started = 1;
        return KEP_SUCCESS;
    }
    // The transmit/receive start belongs to the diagnostic transmit and
    // receive operations.
    return _KepSivoStartAdapterTxRx(Handle);
}

KEP_STATUS _KepSivoStopAdapter(KEP_ADAPTER_HANDLE Handle)
{
    SIVO_MODULE_LOG("Entering %s\n", __func__);
    KEP_ADAPTER_STRUCTURE *adapter = _KepSivoGetAdapter(Handle);
    sivo_hw *hw = _KepSivoGetHw(Handle);
    if (adapter == nullptr || hw == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    KEP_STATUS result = KEP_SUCCESS;
    if (hw->adapter_started != 0 && (adapter->InitFlags & SIVO_INIT_FLAG_TXRX) != 0) {
        result = _KepSivoStopAdapterTxRx(Handle);
    }
    hw->adapter_started = 0;
    return result;
}

KEP_STATUS _KepSivoResetAdapter(KEP_ADAPTER_HANDLE Handle)
{
    SIVO_MODULE_LOG("Entering %s\n", __func__);
    sivo_hw *hw = _KepSivoGetHw(Handle);
    if (hw == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    const uint32_t mode = _KepSivoGetFlashModeOfHw(hw);
    if (mode == SIVO_FLASH_MODE_BLANK) {
        return KepResetAdapterEx(Handle, SIVO_RESET_KIND_GLOBR);
    }
    if (mode == SIVO_FLASH_MODE_GLOBAL_BLANK) {
        return KEP_SUCCESS;
    }
    return KepResetAdapterEx(Handle, hw->switch_mode != 0 ? SIVO_RESET_KIND_CORER : SIVO_RESET_KIND_PFR);
}

KEP_STATUS _KepSivoResetAdapterEx(KEP_ADAPTER_HANDLE Handle, uint32_t Kind)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepSivoGetAdapter(Handle);
    if (adapter == nullptr) {
        SIVO_MODULE_LOG("ERROR: Invalid handle.\n");
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    sivo_hw *hw = _KepSivoGetHw(Handle);
    if (adapter->AdapterInterface == nullptr || hw == nullptr) {
        SIVO_MODULE_LOG(adapter->AdapterInterface == nullptr ? "ERROR: Invalid adapter interface.\n"
                                                 : "ERROR: Invalid hardware pointer.\n");
        return KEP_INVALID_PARAMETER;
    }
    if (Kind == SIVO_RESET_KIND_PFR && hw->switch_mode != 0) {
        SIVO_MODULE_LOG("PFR reset requested for JOD in Switch Mode. No reset performed.\n");
        return KEP_STATUS_NOT_SUPPORTED_IN_MODE;
    }
    if (adapter->InitFlags == 0) {
        return SharedReset(hw, Kind);
    }
    (void)KepStopAdapter(Handle);
    KEP_STATUS pending = KEP_SUCCESS;
    KEP_STATUS status = KEP_SUCCESS;
    if (Kind == SIVO_RESET_KIND_ACTIVATE_FW) {
        if (hw->adminq_running == 0) {
            SIVO_MODULE_LOG("Admin Q is not enabled \n");
            return KEP_SUCCESS;
        }
        status = ActivateFirmware(Handle, adapter, hw, &pending);
        if (status != KEP_SUCCESS) {
            return status;
        }
        if (hw->tools_q_in_csr != 0) {
            return pending;
        }
    }
    if (!KepIsDriverlessMode()) {
        status = ResetWithQueues(Handle, adapter, hw, Kind);
    } else if (Kind != SIVO_RESET_KIND_ACTIVATE_FW) {
        status = SharedReset(hw, Kind);
    }
    if (status != KEP_SUCCESS) {
        return status;
    }
    if ((adapter->InitFlags & SIVO_INIT_FLAG_TXRX) == 0) {
        return pending;
    }
    if (Kind == SIVO_RESET_KIND_ACTIVATE_FW && sivo_sched_init_port(hw->port_info) != SIVO_SUCCESS) {
        SIVO_MODULE_LOG("Re-initializing port scheduler failed\n");
        return KEP_STATUS_ADAPTER_RESET_FAILED;
    }
    (void)KepResetTransmitBuffers(Handle);
    status = KepStartAdapter(Handle);
    (void)KepSetCurrentTxQueue(Handle, 0);
    (void)KepSetCurrentRxQueue(Handle, 0);
    return status == KEP_SUCCESS ? pending : status;
}

KEP_STATUS _KepSivoPrepareUpdate(KEP_ADAPTER_HANDLE Handle, void *Package, uint32_t PackageSize, void *Image,
                                 uint32_t ImageSize, uint8_t CheckImage, uint32_t Flags)
{
    SIVO_MODULE_LOG("Entering %s.\n", __func__);
    sivo_hw *hw = _KepSivoGetHw(Handle);
    if (hw == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    const uint32_t mode = _KepSivoGetFlashModeOfHw(hw);
    if (mode == SIVO_FLASH_MODE_BLANK || mode == SIVO_FLASH_MODE_GLOBAL_BLANK) {
        SIVO_MODULE_LOG("Blank mode detected - skipping preupdate image checks.\n");
        return KEP_SUCCESS;
    }
    KEP_STATUS status = KEP_SUCCESS;
    if (CheckImage != 0) {
        if (ImageSize < kImageSizeMin || ImageSize > kImageSizeMax) {
            SIVO_MODULE_LOG("Incorrect image size.\n");
            return KEP_STATUS_FLASH_IMAGE_BAD;
        }
        if ((Flags & SIVO_PREPARE_SKIP_IMAGE_CHECK) == 0) {
            const uint32_t mask = (Flags & SIVO_PREPARE_SKIP_FIRST_ENTRY) != 0 ? kImageCheckNoNetlist : kImageCheckAll;
            status = KepValidateImageForUpdate(Handle, mask, Image, ImageSize);
            if (status == KEP_STATUS_NETLIST_SIGNATURE_UNKNOWN) {
                SIVO_MODULE_LOG("Cannot determine whether Netlist is signed\n");
            } else if (status != KEP_SUCCESS) {
                SIVO_MODULE_LOG("Image check has failed.\n");
                return status;
            }
        }
    }
    status = _KepSivoCheckAndPerformRollback(Handle, Flags);
    if (status != KEP_SUCCESS) {
        return status;
    }
    const bool taken = hw->flash_owned == 0;
    if (taken) {
        status = KepAcquireFlashOwnership(Handle, true);
        if (status != KEP_SUCCESS) {
            SIVO_MODULE_LOG("ERROR: Failed to acquire flash ownership\n");
            return status;
        }
    }
    KEP_STATUS result = KEP_SUCCESS;
    if ((Flags & SIVO_PREPARE_UNIFIED_FLOW) == 0) {
        SIVO_MODULE_LOG("Flags indicated that uniform flow (pDCR153) should not be called.\n");
    } else if (hw->dev_caps.common_cap.nvm_unified_update == 0) {
        SIVO_MODULE_LOG("Device caps indicated that uniform flow (pDCR153) should not be called.\n");
    } else if (Package == nullptr || PackageSize < SIVO_PREPARE_PACKAGE_MIN_SIZE) {
        SIVO_MODULE_LOG("Buffer is NULL.\n");
        result = KEP_INVALID_PARAMETER;
    } else if (static_cast<SIVO_PREPARE_PACKAGE *>(Package)->PackageData == nullptr) {
        SIVO_MODULE_LOG("Buffer PackageData is NULL.\n");
        result = KEP_INVALID_PARAMETER;
    } else {
        result = SendPackage(hw, static_cast<SIVO_PREPARE_PACKAGE *>(Package), Flags);
    }
    if (taken) {
        (void)KepReleaseFlashOwnership(Handle);
        SIVO_MODULE_LOG("Releasing FLASH ownership\n");
    }
    return result;
}

KEP_STATUS _KepSivoReadSerialNumber(KEP_ADAPTER_HANDLE Handle, void *Serial)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepSivoGetAdapter(Handle);
    if (adapter == nullptr) {
        SIVO_MODULE_LOG("ERROR: Invalid handle\n");
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (adapter->AdapterInterface == nullptr) {
        SIVO_MODULE_LOG("ERROR: Invalid adapter structure\n");
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (Serial == nullptr) {
        SIVO_MODULE_LOG("ERROR: Invalid parameter\n");
        return KEP_INVALID_PARAMETER;
    }
    const uint32_t index = adapter->MacType == KEP_MAC_TYPE_100G_W27 ? kSerialCapIndexW27 : kSerialCapIndex;
    uint32_t header = 0;
    KEP_STATUS status = _KepOsSpecReadPciExConfigDword(adapter->DeviceLocation, index, &header);
    if (status != KEP_SUCCESS) {
        return status;
    }
    if ((header & 0xFFFFu) != kSerialCapId) {
        SIVO_MODULE_LOG("Incorrect capability ID for Serial Number [%u]%04X!=%04X\n", index, header & 0xFFFFu, kSerialCapId);
        return KEP_STATUS_CAPABILITY_NOT_FOUND;
    }
    uint32_t low = 0;
    uint32_t high = 0;
    if ((status = _KepOsSpecReadPciExConfigDword(adapter->DeviceLocation, index + 1, &low)) != KEP_SUCCESS ||
        (status = _KepOsSpecReadPciExConfigDword(adapter->DeviceLocation, index + 2, &high)) != KEP_SUCCESS) {
        return status;
    }
    const uint64_t serial = (static_cast<uint64_t>(high) << 32) | low;
    *static_cast<uint64_t *>(Serial) = serial;
    SIVO_MODULE_LOG("SerialNumber=%016llX\n", static_cast<unsigned long long>(serial));
    return KEP_SUCCESS;
}

KEP_STATUS _KepSivoIsBackplaneDevice(KEP_ADAPTER_HANDLE Handle, bool *Backplane)
{
    SIVO_MODULE_LOG("Entering %s\n", __func__);
    KEP_ADAPTER_STRUCTURE *adapter = _KepSivoGetAdapter(Handle);
    if (adapter == nullptr) {
        SIVO_MODULE_LOG("ERROR: Invalid handle\n");
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (Backplane == nullptr) {
        SIVO_MODULE_LOG("ERROR: Invalid parameter\n");
        return KEP_INVALID_PARAMETER;
    }
    *Backplane = false;
    for (uint16_t device : kBackplaneDevices) {
        if (adapter->DeviceId == device) {
            *Backplane = true;
        }
    }
    return KEP_SUCCESS;
}

KEP_STATUS _KepSivoCheckDpllFwUpgrade(KEP_ADAPTER_HANDLE Handle, void *InProgress, void *Completed)
{
    SIVO_MODULE_LOG("Entering %s\n", __func__);
    if (_KepSivoGetAdapter(Handle) == nullptr) {
        SIVO_MODULE_LOG("ERROR: Invalid handle\n");
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (InProgress == nullptr || Completed == nullptr) {
        SIVO_MODULE_LOG("ERROR: Invalid parameter\n");
        return KEP_INVALID_PARAMETER;
    }
    bool *inProgress = static_cast<bool *>(InProgress);
    bool *completed = static_cast<bool *>(Completed);
    *inProgress = false;
    *completed = false;
    uint32_t value = 0;
    bool busy = false;
    for (uint32_t i = 0; i < kDpllStartPolls && !busy; i++) {
        if (i != 0) {
            KepDelayMilliseconds(kDpllPollMs);
        }
        busy = _KepSivoReadMacRegister32(Handle, kPhyFwLoadRegister, &value) == KEP_SUCCESS &&
               (value & kPhyFwLoadBusy) != 0;
    }
    if (!busy) {
        SIVO_MODULE_LOG("PHY_FW_LOAD_BUSY bit not set, can continue with normal flow\n");
        return KEP_SUCCESS;
    }
    *inProgress = true;
    for (uint32_t i = 0; i < kDpllBusyPolls; i++) {
        KepDelayMilliseconds(kDpllPollMs);
        if (_KepSivoReadMacRegister32(Handle, kPhyFwLoadRegister, &value) == KEP_SUCCESS &&
            (value & kPhyFwLoadBusy) == 0) {
            (void)_KepSivoReadMacRegister32(Handle, kPhyFwLoadRegister, &value);
            *completed = (value & kPhyFwLoadDone) != 0;
            return KEP_SUCCESS;
        }
    }
    SIVO_MODULE_LOG("ERROR: DPLL FW upgrade failed\n");
    return KEP_STATUS_DPLL_UPGRADE_FAILED;
}

KEP_STATUS _KepSivoReadAltRam32(KEP_ADAPTER_HANDLE Handle, uint32_t Address, uint32_t *Value)
{
    KEP_STATUS result = KEP_SUCCESS;
    if (!AltRamAddressOk(Handle, Address, KEP_STATUS_ALTRAM_READ_FAILED, __func__, &result)) {
        return result;
    }
    uint32_t second = 0;
    if (Value == nullptr ||
        sivo_aq_alternate_read(_KepSivoGetHw(Handle), Address, Value, Address + 1, &second) != SIVO_SUCCESS) {
        SIVO_MODULE_LOG("_KepSivoReadAltRam32: read failed at address: %x\n", Address);
    }
    return KEP_SUCCESS;
}

KEP_STATUS _KepSivoWriteAltRam32(KEP_ADAPTER_HANDLE Handle, uint32_t Address, uint32_t Value)
{
    KEP_STATUS result = KEP_SUCCESS;
    if (!AltRamAddressOk(Handle, Address, KEP_STATUS_ALTRAM_WRITE_FAILED, __func__, &result)) {
        return result;
    }
    // The second address of the command carries the same dword again.
    if (sivo_aq_alternate_write(_KepSivoGetHw(Handle), Address, Value, Address, Value) != SIVO_SUCCESS) {
        SIVO_MODULE_LOG("_KepSivoWriteAltRam32: write failed at address: %x\n", Address);
    }
    return KEP_SUCCESS;
}
