// Flash module updates through the host's base driver in driverless mode:
// the erase of the module's free provision area, the whole-module write as
// a transaction of 4 KB pages with the driver's readiness waits, the
// firmware restart after an EMP image, the reset level the NVM bank's
// completion event asks for, and the update bracket around both.
#include "dorv_aq_cmds.h"
#include "dorv_basedriver.h"
#include "dorv_common.h"
#include "dorv_flash_update.h"
#include "dorv_i.h"
#include "dorv_nvm_layout.h"
#include "dorv_nvm_update.h"
#include "kepadapter.h"
#include "kepdrivers.h"
#include "kepdebugcategories.h"
#include "kepos_debug.h"
#include "kepos_time.h"

namespace {
constexpr uint32_t kEmpResetFallbackMs = 5000;
constexpr uint32_t kEventFlagsByte = 16;
constexpr uint8_t kResetFlagPowerOn = 0;
constexpr uint8_t kResetFlagPciExpress = 1;

KEP_ADAPTER_STRUCTURE *Adapter(KEP_ADAPTER_HANDLE Handle) { return static_cast<KEP_ADAPTER_STRUCTURE *>(Handle); }

KEP_STATUS Failed(const char *Function, KEP_STATUS Status)
{
    KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Function %s returned error 0x%X - %s\n", Function, Status,
                  KepGetStatusCodeText(Status));
    return Status;
}

// The driver carries the module's preservation mode when it asks for some.
uint32_t PreservationBits(uint32_t Preservation)
{
    return Preservation == DORV_PRESERVE_SELECTED || Preservation == DORV_PRESERVE_ALL ? Preservation : 0u;
}

uint32_t PageType(uint32_t Offset, uint32_t Size)
{
    if (Offset + DORV_BD_PAGE_BYTES >= Size) {
        return DORV_BD_TRANSACTION_END;
    }
    return Offset == 0 ? DORV_BD_TRANSACTION_START : DORV_BD_TRANSACTION_CONTINUE;
}

// The reset level the NVM bank's completion event asks for.
void ReadRequiredResetLevel(KEP_ADAPTER_HANDLE Handle)
{
    uint8_t event[KEP_ADMINQ_DESCRIPTOR_SIZE] = {};
    uint32_t length = sizeof event;
    if (_KepDorvBaseDriverGetDescriptor(Handle, DORV_AQC_OPC_NVM_UPDATE, DORV_BD_DESCRIPTOR_EVENT, event, &length) !=
        KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Can't read required reset level.\n");
        return;
    }
    const uint8_t flags = event[kEventFlagsByte];
    if (flags == kResetFlagPowerOn) {
        _KepDorvHw(Handle)->required_reset_level = DORV_RESET_LEVEL_POWER_ON;
    } else if (flags == kResetFlagPciExpress) {
        _KepDorvHw(Handle)->required_reset_level = DORV_RESET_LEVEL_PCI_EXPRESS;
    }
}

// After the last page of an EMP image: the firmware restarts, its version
// and the feature flags that follow from it are read again.
KEP_STATUS FinishEmpImage(KEP_ADAPTER_HANDLE Handle, uint32_t ModuleId)
{
    struct dorv_hw *hw = _KepDorvHw(Handle);
    if (_KepDorvWaitForEmpReset(Handle) != KEP_SUCCESS) {
        KepDelayMilliseconds(kEmpResetFallbackMs);
    } else {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "EMP reset is finished.\n");
    }
    KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Waiting for update module %d completion.\n", ModuleId);
    KEP_STATUS status = _KepDorvBaseDriverWaitForDriverReadiness(Handle, DORV_BD_LONG_WAIT_MS, DORV_BD_LONG_STEP_US);
    if (dorv_aq_get_fw_ver(hw, &hw->aq.fw_maj_ver, &hw->aq.fw_min_ver, &hw->aq.fw_build, &hw->aq.api_maj_ver,
                           &hw->aq.api_min_ver, nullptr) != DORV_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Failed to fetch firmware version in base driver mode\n");
    }
    dorv_set_hw_flags(hw);
    if (status == KEP_STATUS_TIMEOUT) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Error: Waiting for completion timeout.\n");
        return KEP_STATUS_ADAPTER_RESET_FAILED;
    }
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Error: Can't finish waiting for completion - error 0x%X occus.\n", status);
        return KEP_STATUS_ADAPTER_RESET_FAILED;
    }
    if (_KepDorvDiscoverCapabilities(Handle, false) != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Could not re-discover device capabilities after EMPR.\n");
    }
    return KEP_SUCCESS;
}

// After the last page of any other module.
KEP_STATUS FinishModule(KEP_ADAPTER_HANDLE Handle, uint32_t ModuleId)
{
    KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Waiting for update module %d completion.\n", ModuleId);
    KEP_STATUS status = _KepDorvBaseDriverWaitForDriverReadiness(Handle, DORV_BD_LONG_WAIT_MS, DORV_BD_LONG_STEP_US);
    if (status == KEP_STATUS_TIMEOUT) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Error: Waiting for completion timeout.\n");
        return KEP_STATUS_TIMEOUT;
    }
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Error: Can't finish waiting for completion - error 0x%X occus.\n", status);
        return KEP_STATUS_FLASH_WRITE_FAILED;
    }
    if (ModuleId == DORV_MODULE_NVM_BANK) {
        _KepDorvHw(Handle)->required_reset_level = DORV_RESET_LEVEL_NONE;
        ReadRequiredResetLevel(Handle);
    }
    return KEP_SUCCESS;
}

void UpdateFailed(uint32_t ModuleId, KEP_STATUS Status)
{
    KepDebugPrint(KEP_DEBUG_BUS_SCAN, "%s: Error 0x%X - %s. NVM Module (%d) update failed.\n",
                  "_KepDorvBaseDriverUpdateFlashModuleEx", Status, KepGetStatusCodeText(Status), ModuleId);
}
} // namespace

KEP_STATUS _KepDorvBaseDriverEraseFlashModuleFpa(KEP_ADAPTER_HANDLE Handle, uint32_t ModuleId)
{
    uint32_t size = 0;
    uint32_t fpa = 0;
    uint32_t pointer = 0;
    KEP_STATUS status = KEP_SUCCESS;
    if (!_KepDorvIsFlashModuleSupported(Handle, ModuleId)) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Error: Flash Module %d is not supported by this device.\n", ModuleId);
        status = KEP_STATUS_WRONG_MODULE_FOR_DEVICE;
    } else if ((status = _KepDorvGetFlashModuleSize(Handle, ModuleId, &size)) != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Error: Can not retrieve module size.\n");
    } else if ((status = _KepDorvGetFlashModuleFpa(Handle, ModuleId, &fpa)) != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Error: Can not retrieve FPA type for specified module.\n");
    } else if ((status = _KepDorvGetFlashModulePointerOffset(Handle, fpa, &pointer)) != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Error: Can not retrieve module pointer for specified FPA.\n");
    } else {
        const uint32_t pages = (size + DORV_BD_PAGE_BYTES - 1) / DORV_BD_PAGE_BYTES;
        status =
            _KepDorvBaseDriverRetryBusy([&] { return _KepBaseDriverEraseNvmModule(Adapter(Handle), pointer, pages); });
        if (status == KEP_SUCCESS) {
            status = _KepDorvBaseDriverWaitForDriverReadiness(Handle, DORV_BD_LONG_WAIT_MS, DORV_BD_LONG_STEP_US);
            if (status != KEP_SUCCESS) {
                KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Error: Timeout waiting for erase completion.\n");
            }
        }
    }
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Error: Can not erase FPA.\n");
        return KEP_STATUS_FLASH_NOT_ERASED;
    }
    return KEP_SUCCESS;
}

KEP_STATUS _KepDorvBaseDriverWriteFlashModule(KEP_ADAPTER_HANDLE Handle, uint32_t ModuleId, uint32_t Preservation,
                                              uint32_t Offset, void *Data, uint32_t Size)
{
    if (!KEP_IS_ADAPTER_VALID(Adapter(Handle))) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Error: Invalid adapter handle.\n");
        return Failed(__func__, KEP_STATUS_ADAPTER_HANDLE_INVALID);
    }
    if (Data == nullptr || Size == 0 || ModuleId == DORV_MODULE_SHADOW_RAM) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Error: Invalid parameter.\n");
        return Failed(__func__, KEP_INVALID_PARAMETER);
    }
    if (!_KepDorvIsFlashModuleSupported(Handle, ModuleId)) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Error: Flash Module %d is not supported by this device.\n", ModuleId);
        return Failed(__func__, KEP_STATUS_WRONG_MODULE_FOR_DEVICE);
    }
    if (ModuleId == DORV_MODULE_RO_UPDATE && Offset != 0) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Error: Partial write of RO Update Module to Flash not supported.\n");
        return Failed(__func__, KEP_STATUS_NOT_SUPPORTED_IN_MODE);
    }
    uint32_t moduleSize = 0;
    if (_KepDorvGetFlashModuleSize(Handle, ModuleId, &moduleSize) != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Error: Can not retrieve module size.\n");
        return Failed(__func__, KEP_STATUS_FLASH_DOES_NOT_EXIST);
    }
    if (Size != moduleSize) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN,
                      "Error: Data buffer wrong size or buffer doesn't exist, "
                      "buffer address %p buffer size: %X, "
                      "module size %X.\n",
                      Data, Size, moduleSize);
        return Failed(__func__, KEP_STATUS_FLASH_IMAGE_BAD);
    }
    uint32_t pointer = DORV_RO_UPDATE_POINTER_BYTE;
    if (ModuleId != DORV_MODULE_RO_UPDATE &&
        _KepDorvGetFlashModulePointerOffset(Handle, ModuleId, &pointer) != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Error: Can not get module pointer.\n");
        return Failed(__func__, KEP_STATUS_RESOURCE_UNAVAILABLE);
    }
    const auto *bytes = static_cast<const uint8_t *>(Data);
    for (uint32_t at = 0; at < Size; at += DORV_BD_PAGE_BYTES) {
        const uint32_t piece = Size - at < DORV_BD_PAGE_BYTES ? Size - at : DORV_BD_PAGE_BYTES;
        const uint32_t type = PageType(at, Size);
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Write offset: 0x%X, data size %d.\n", at, piece);
        KEP_STATUS status = _KepDorvBaseDriverRetryBusy([&] {
            return _KepOsSpecWriteNvmViaBaseDriver(Adapter(Handle), type, PreservationBits(Preservation), pointer, at,
                                                   bytes + at, piece);
        });
        if (status != KEP_SUCCESS) {
            (void)_KepDorvBaseDriverStopTransaction(Handle, ModuleId);
            KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Error: Can not write Flash module %d, offset: %d.\n", ModuleId, at);
            return Failed(__func__, KEP_STATUS_FLASH_WRITE_FAILED);
        }
        if (type == DORV_BD_TRANSACTION_END) {
            break;
        }
        status = _KepDorvBaseDriverWaitForDriverReadiness(Handle, DORV_BD_PAGE_WAIT_MS, DORV_BD_PAGE_STEP_US);
        if (status != KEP_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Error: Base driver is not ready, status %X.\n", status);
            return Failed(__func__, KEP_STATUS_FLASH_WRITE_FAILED);
        }
    }
    KEP_STATUS status =
        ModuleId == DORV_MODULE_EMP_IMAGE ? FinishEmpImage(Handle, ModuleId) : FinishModule(Handle, ModuleId);
    return status == KEP_SUCCESS ? status : Failed(__func__, status);
}

KEP_STATUS _KepDorvBaseDriverUpdateFlashModule(KEP_ADAPTER_HANDLE Handle, uint32_t ModuleId, uint32_t Offset,
                                               void *Data, uint32_t Length)
{
    return _KepDorvBaseDriverUpdateFlashModuleEx(Handle, ModuleId, DORV_PRESERVE_ALL, Offset, Data, Length);
}

KEP_STATUS _KepDorvUpdateFlashModuleOfRoad(KEP_ADAPTER_HANDLE Handle, uint32_t ModuleId, uint32_t Offset, void *Data,
                                           uint32_t Length)
{
    return _KepDorvIsBaseDriverMode(Handle)
               ? _KepDorvBaseDriverUpdateFlashModule(Handle, ModuleId, Offset, Data, Length)
               : _KepDorvUpdateFlashModule(Handle, ModuleId, Offset, Data, Length);
}

KEP_STATUS _KepDorvBaseDriverUpdateFlashModuleEx(KEP_ADAPTER_HANDLE Handle, uint32_t ModuleId, uint32_t Preservation,
                                                 uint32_t Offset, void *Data, uint32_t Length)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s\n", __func__);
    if (!KEP_IS_ADAPTER_VALID(Adapter(Handle))) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Error: Invalid adapter handle.\n");
        UpdateFailed(ModuleId, KEP_STATUS_ADAPTER_HANDLE_INVALID);
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (Data == nullptr || Length == 0) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Error: Invalid parameters.\n");
        UpdateFailed(ModuleId, KEP_INVALID_PARAMETER);
        return KEP_INVALID_PARAMETER;
    }
    KEP_STATUS status = _KepDorvBaseDriverWaitForDriverReadiness(Handle, DORV_BD_PAGE_WAIT_MS, DORV_BD_PAGE_STEP_US);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Waiting for driver readiness failed, "
                                         "probably driver is not supporting "
                                         "extended communication.\n");
        UpdateFailed(ModuleId, status);
        return status;
    }
    if (ModuleId == DORV_MODULE_NVM_BANK) {
        _KepDorvHw(Handle)->required_reset_level = DORV_RESET_LEVEL_NONE;
    }
    status = _KepDorvStartNvmUpdate(Handle);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Error: Failed to signal update in process.\n");
        UpdateFailed(ModuleId, status);
        return status;
    }
    if (ModuleId != DORV_MODULE_SHADOW_RAM) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Erasing FPA for module %d.\n", ModuleId);
        if (_KepDorvBaseDriverEraseFlashModuleFpa(Handle, ModuleId) != KEP_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Error: Failed to erase FPA for module %d.\n", ModuleId);
            status = KEP_STATUS_FLASH_NOT_ERASED;
        }
    }
    if (status == KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Writing module %d.\n", ModuleId);
        if (_KepDorvBaseDriverWriteFlashModule(Handle, ModuleId, Preservation, Offset, Data, Length) != KEP_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Error: Failed to write module %d.\n", ModuleId);
            status = KEP_STATUS_FLASH_WRITE_FAILED;
        }
    }
    const KEP_STATUS ended = _KepDorvEndNvmUpdate(Handle);
    if (ended != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Failed to end update step.\n");
        status = status == KEP_SUCCESS ? ended : status;
    }
    if (status != KEP_SUCCESS) {
        UpdateFailed(ModuleId, status);
    }
    return status;
}
