// The 40-gigabit module update: checks, the partial-update merge, the
// update bracket around the erase of the module's free provision area and
// the module write; the required reset level and the OEM post-update step.
#include <cstring>

#include "dorv_aq_cmds.h"
#include "dorv_flash_update.h"
#include "dorv_i.h"
#include "dorv_nvm_layout.h"
#include "kepdebugcategories.h"
#include "kepflash.h"
#include "kepos_debug.h"
#include "kepos_memory.h"

namespace {
constexpr uint8_t kErasedByte = 0xFF;
constexpr uint16_t kWholeArea = 0xFFFF;

KEP_STATUS Failed(uint32_t ModuleId, KEP_STATUS Status)
{
    KepDebugPrint(KEP_DEBUG_BUS_SCAN, "%s: Error 0x%X - %s. NVM Module (%d) update failed.\n",
                  "_KepDorvUpdateFlashModuleEx", Status, KepGetStatusCodeText(Status), ModuleId);
    return Status;
}

void EndUpdateStep(KEP_ADAPTER_HANDLE Handle)
{
    if (_KepDorvEndNvmUpdate(Handle) != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Failed to end update step.\n");
    }
}

// Steps 3 to 8 with the Tools AQ held.
KEP_STATUS UpdateHeld(KEP_ADAPTER_HANDLE Handle, uint32_t ModuleId, uint32_t Preservation, uint32_t Offset,
                      void *Data, uint32_t Length)
{
    uint32_t moduleSize = 0;
    if (KepGetFlashModuleSize(Handle, ModuleId, &moduleSize) != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Error: Failed to get flash module size.\n");
        return KEP_STATUS_FLASH_DOES_NOT_EXIST;
    }
    const uint32_t flashSize = _KepDorvAdapter(Handle)->FlashInfo.FlashSize;
    if (moduleSize > flashSize) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "ERROR: Module size 0x%X exceeds flash size 0x%X\n", moduleSize, flashSize);
        return KEP_STATUS_FLASH_IMAGE_BAD;
    }
    if (Offset >= moduleSize || Length > moduleSize - Offset) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "%s: Error - Requested Offset 0x%u + BufferSize 0x%u overlaps module size 0x%u\n",
                      "_KepDorvUpdateFlashModuleEx", Offset, Length, moduleSize);
        return KEP_STATUS_FLASH_IMAGE_BAD;
    }
    if (ModuleId == DORV_MODULE_NVM_BANK) {
        _KepDorvHw(Handle)->required_reset_level = DORV_RESET_LEVEL_NONE;
    }
    uint8_t *merged = nullptr;
    if (Offset != 0) {
        merged = static_cast<uint8_t *>(KEP_ALLOCATE(moduleSize));
        if (merged == nullptr) {
            KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Error: Failed to allocate memory.\n");
            return KEP_STATUS_RESOURCE_ALLOCATION_FAILED;
        }
        std::memset(merged, kErasedByte, moduleSize);
        if (_KepDorvReadFlashModule(Handle, ModuleId, 0, merged, moduleSize) != KEP_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Error: Failed to read flash module.\n");
            KEP_FREE(merged);
            return KEP_STATUS_FLASH_READ_FAILED;
        }
        std::memcpy(merged + Offset, Data, Length);
        Data = merged;
        Length = moduleSize;
    }
    KEP_STATUS status = _KepDorvStartNvmUpdate(Handle);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Error: Failed to signal update in process.\n");
    } else if (_KepDorvEraseFlashModuleFpa(Handle, ModuleId) != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Error: Failed to erase flash module FPA.\n");
        EndUpdateStep(Handle);
        status = KEP_STATUS_FLASH_NOT_ERASED;
    } else if (_KepDorvWriteFlashModule(Handle, ModuleId, Preservation, Data, &Length) != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Error: Failed to write flash module.\n");
        EndUpdateStep(Handle);
        status = KEP_STATUS_FLASH_WRITE_FAILED;
    } else {
        status = _KepDorvEndNvmUpdate(Handle);
        if (status != KEP_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Failed to end update step.\n");
        }
    }
    if (merged != nullptr) {
        KEP_FREE(merged);
    }
    return status;
}
} // namespace

KEP_STATUS _KepDorvUpdateFlashModule(KEP_ADAPTER_HANDLE Handle, uint32_t ModuleId, uint32_t Offset, void *Data,
                                     uint32_t Length)
{
    return _KepDorvUpdateFlashModuleEx(Handle, ModuleId, DORV_PRESERVE_ALL, Offset, Data, Length);
}

KEP_STATUS _KepDorvUpdateFlashModuleEx(KEP_ADAPTER_HANDLE Handle, uint32_t ModuleId, uint32_t Preservation,
                                       uint32_t Offset, void *Data, uint32_t Length)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s\n", __func__);
    if (!KEP_IS_ADAPTER_VALID(_KepDorvAdapter(Handle))) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "ERROR: Invalid handle.\n");
        return Failed(ModuleId, KEP_STATUS_ADAPTER_HANDLE_INVALID);
    }
    if (Data == nullptr || Length == 0) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Error: Invalid parameters.\n");
        return Failed(ModuleId, KEP_INVALID_PARAMETER);
    }
    if (ModuleId == DORV_MODULE_SHADOW_RAM) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Error: Invalid module.\n");
        return Failed(ModuleId, KEP_INVALID_PARAMETER);
    }
    if (!_KepDorvIsFlashModuleSupported(Handle, ModuleId)) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Error: Module is not supported by adapter.\n");
        return Failed(ModuleId, KEP_STATUS_WRONG_MODULE_FOR_DEVICE);
    }
    if (ModuleId == DORV_MODULE_RO_UPDATE && Offset != 0) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "%s: Error - Partial update of RO Update Module not supported\n", __func__);
        return Failed(ModuleId, KEP_STATUS_NOT_SUPPORTED_IN_MODE);
    }
    if (_KepDorvAcquireToolsAq(Handle, true) != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Error: Failed to aqcuire ToolsQ.\n");
        return Failed(ModuleId, KEP_STATUS_RESOURCE_UNAVAILABLE);
    }
    KEP_STATUS status = UpdateHeld(Handle, ModuleId, Preservation, Offset, Data, Length);
    (void)_KepDorvReleaseToolsAq(Handle);
    return status == KEP_SUCCESS ? status : Failed(ModuleId, status);
}

KEP_STATUS _KepDorvEraseFlashModuleFpa(KEP_ADAPTER_HANDLE Handle, uint32_t ModuleId)
{
    if (!KEP_IS_ADAPTER_VALID(_KepDorvAdapter(Handle))) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Error: Invalid adapter handle.\n");
        return KEP_STATUS_FLASH_NOT_ERASED;
    }
    if (ModuleId == DORV_MODULE_SHADOW_RAM || !_KepDorvIsFlashModuleSupported(Handle, ModuleId)) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Error: Not supported module.\n");
        return KEP_STATUS_FLASH_NOT_ERASED;
    }
    uint32_t fpa = 0;
    uint32_t pointer = 0;
    KEP_STATUS status = _KepDorvGetFlashModuleFpa(Handle, ModuleId, &fpa);
    const char *step = "_KepDorvGetFlashModuleFpa";
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Error: Failed to get flash module FPA.\n");
    } else if ((status = _KepDorvGetFlashModulePointerOffset(Handle, fpa, &pointer)) != KEP_SUCCESS) {
        step = "_KepDorvGetFlashModulePointerOffset";
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Error: Failed to get flash module pointer offset.\n");
    } else if ((status = KepAcquireFlashOwnership(Handle, true)) != KEP_SUCCESS) {
        step = "KepAcquireFlashOwnership";
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Error: Failed to acquire flash ownership.\n");
    } else {
        (void)_KepDorvWaitForAqEvent(Handle, 0, 0, nullptr, 0);
        step = "dorv_aq_erase_nvm";
        dorv_status shared =
            dorv_aq_erase_nvm(_KepDorvHw(Handle), static_cast<uint8_t>(pointer), 0, kWholeArea, true, nullptr);
        status = shared == DORV_SUCCESS ? KEP_SUCCESS : static_cast<KEP_STATUS>(shared);
        if (status == KEP_SUCCESS) {
            step = "_KepDorvWaitForAqEvent";
            KEP_ADMINQ_DESCRIPTOR event = {};
            status = _KepDorvWaitForAqEvent(Handle, DORV_AQC_OPC_NVM_ERASE, DORV_NVM_ERASE_TIMEOUT_MS, &event,
                                            sizeof(event));
        }
        (void)KepReleaseFlashOwnership(Handle);
    }
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Error: %s returned %x\n", step, status);
        return KEP_STATUS_FLASH_NOT_ERASED;
    }
    return KEP_SUCCESS;
}

KEP_STATUS _KepDorvGetRequiredResetLevel(KEP_ADAPTER_HANDLE Handle, uint32_t *Level)
{
    if (Level == nullptr || !KEP_IS_ADAPTER_VALID(_KepDorvAdapter(Handle))) {
        return KEP_INVALID_PARAMETER;
    }
    *Level = _KepDorvHw(Handle)->required_reset_level;
    return KEP_SUCCESS;
}

KEP_STATUS _KepDorvRunOemPostUpdate(KEP_ADAPTER_HANDLE Handle)
{
    KEP_STATUS status = _KepDorvAcquireToolsAq(Handle, true);
    if (status != KEP_SUCCESS) {
        return status;
    }
    dorv_status shared = dorv_aq_oem_post_update(_KepDorvHw(Handle), nullptr);
    (void)_KepDorvReleaseToolsAq(Handle);
    return shared == DORV_SUCCESS || shared == DORV_ERR_NOT_IMPLEMENTED ? KEP_SUCCESS : KEP_STATUS_ADMINQ_COMMAND_FAILED;
}
