// Writing one J63 module into its inactive bank: the erase of the bank,
// the page writer (4 KB pages through the firmware's write command, the
// busy page retried with the NVM resource dropped and retaken) and the
// module update that merges a partial write with what the module holds.
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "device_priv_i.h"
#include "kepdebugcategories.h"
#include "kepflash.h"
#include "kepos_debug.h"
#include "kepos_time.h"
#include "tesk_i.h"
#include "tesk_j63_aci.h"
#include "tesk_j63_flash.h"
#include "tesk_j63_fw.h"
#include "tesk_j63_nvm.h"
#include "tesk_j63_update.h"
#include "tesk_tools_aci.h"

namespace {

// A busy page is tried again at most this many times.
constexpr uint32_t kPageRetries = 3u;
constexpr uint32_t kReacquireDelayUs = 50u;

// The status of a failed module update: the base plus the module's low byte.
KEP_STATUS ModuleFailed(uint32_t Module)
{
    return KEP_STATUS_MODULE_UPDATE_FAILED_BASE + (Module & 0xFFu);
}

// The module type ID of the NVM commands: the pointer-word offset, 0 for
// the Shadow RAM.
KEP_STATUS ModuleTypeId(KEP_ADAPTER_HANDLE Handle, uint32_t Module, uint16_t *TypeId)
{
    *TypeId = 0;
    if (Module == TESK_J63_MODULE_SHADOW_RAM) {
        return KEP_SUCCESS;
    }
    uint32_t word = 0;
    const KEP_STATUS status = KepGetFlashModulePointerOffset(Handle, Module, &word);
    *TypeId = static_cast<uint16_t>(word);
    return status;
}

KEP_STATUS EraseUnderToolsAci(KEP_ADAPTER_HANDLE Handle, tesk_hw *hw, uint32_t Module)
{
    if (Module == TESK_J63_MODULE_SHADOW_RAM || !KepIsFlashModuleSupported(Handle, Module)) {
        return KEP_SUCCESS;
    }
    uint16_t typeId = 0;
    KEP_STATUS status = ModuleTypeId(Handle, Module, &typeId);
    if (status != KEP_SUCCESS) {
        return status;
    }
    bool taken = false;
    status = _KepJ63TakeFlashOwnershipUnlessHeld(Handle, true, &taken);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Failed to acquire flash ownership\n");
        return status;
    }
    if (tesk_aci_erase_nvm(hw, typeId) != TESK_SUCCESS) {
        status = KEP_STATUS_FLASH_NOT_ERASED;
    }
    _KepJ63GiveBackFlashOwnership(Handle, taken);
    return status;
}

// The pages of one module write (steps 5 and 6 of the page writer), with
// the flash ownership held.
KEP_STATUS WritePages(KEP_ADAPTER_HANDLE Handle, tesk_hw *hw, uint16_t TypeId, const uint8_t *Data,
                      uint32_t Length)
{
    // A page goes out from a copy: the command's answer comes back into
    // its buffer, and the caller's image must stay as it was.
    std::vector<uint8_t> page(TESK_J63_NVM_PAGE_BYTES);
    uint32_t retries = 0;
    for (uint32_t offset = 0; offset < Length;) {
        const uint32_t index = offset / TESK_J63_NVM_PAGE_BYTES;
        KepDebugPrint(KEP_DEBUG_FLASH, "Updating page %d...\n", static_cast<int>(index));
        const uint32_t bytes = Length - offset < TESK_J63_NVM_PAGE_BYTES ? Length - offset : TESK_J63_NVM_PAGE_BYTES;
        const bool last = offset + bytes == Length;
        std::memcpy(page.data(), Data + offset, bytes);
        if (tesk_aci_update_nvm(hw, TypeId, offset, static_cast<uint16_t>(bytes), page.data(), last, 0) ==
            TESK_SUCCESS) {
            if (last) {
                KepDebugPrint(KEP_DEBUG_FLASH, "Flash module update complete.\n");
            }
            offset += bytes;
            retries = 0;
            continue;
        }
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: tesk_aci_update_nvm page %d failed\n", static_cast<int>(index));
        if (++retries > kPageRetries || hw->aci_last_status != TESK_ACI_RC_EBUSY) {
            return KEP_STATUS_ADMINQ_COMMAND_FAILED;
        }
        KepDebugPrint(KEP_DEBUG_FLASH, "Reacquire NVM semaphore\n");
        (void)_KepJ63ReleaseFlashOwnership(Handle);
        KepDelayMicroseconds(kReacquireDelayUs);
        const KEP_STATUS status = _KepJ63AcquireFlashOwnership(Handle, true);
        if (status != KEP_SUCCESS) {
            return status;
        }
    }
    return KEP_SUCCESS;
}

} // namespace

KEP_STATUS _KepJ63EraseFlashModuleFpa(KEP_ADAPTER_HANDLE Handle, uint32_t Module)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s\n", "_KepJ63EraseFlashModuleFpa");
    tesk_hw *hw = _KepTeskGetHw(Handle);
    if (hw == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    KEP_STATUS status = _KepTeskAcquireToolsAci(Handle);
    if (status == KEP_SUCCESS) {
        status = EraseUnderToolsAci(Handle, hw, Module);
        (void)_KepTeskReleaseToolsAci(Handle);
    }
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: NVM module %d erase failed 0x%X\n", static_cast<int>(Module), status);
    }
    return status;
}

KEP_STATUS _KepJ63WriteFlashModule(KEP_ADAPTER_HANDLE Handle, uint32_t Module, const uint8_t *Data,
                                   uint32_t *Length, uint32_t Flags)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s\n", __func__);
    TESK_ADAPTER_INTERFACE *interface = _KepTeskGetInterface(Handle);
    tesk_hw *hw = _KepTeskGetHw(Handle);
    if (interface == nullptr || hw == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    // Step 1.
    KEP_STATUS status = _KepTeskAcquireToolsAci(Handle);
    if (status != KEP_SUCCESS) {
        return status;
    }
    if (!KepIsFlashModuleSupported(Handle, Module) || Data == nullptr || Length == nullptr) {
        (void)_KepTeskReleaseToolsAci(Handle);
        return KEP_SUCCESS;
    }
    // Step 2.
    uint32_t moduleSize = 0;
    status = KepGetFlashModuleSize(Handle, Module, &moduleSize);
    if (status != KEP_SUCCESS || *Length > moduleSize) {
        (void)_KepTeskReleaseToolsAci(Handle);
        if (status != KEP_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: NVM module %d write failed 0x%X\n", static_cast<int>(Module), status);
        }
        return status;
    }
    // Step 3.
    uint16_t typeId = 0;
    status = ModuleTypeId(Handle, Module, &typeId);
    bool taken = false;
    // Step 4.
    if (status == KEP_SUCCESS) {
        status = _KepJ63TakeFlashOwnershipUnlessHeld(Handle, true, &taken);
        if (status != KEP_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Failed to acquire flash ownership\n");
        } else if (tesk_aci_get_fw_ver(hw) != TESK_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Could not get FW version\n");
            status = KEP_STATUS_ADMINQ_COMMAND_FAILED;
        }
    }
    if (status == KEP_SUCCESS) {
        // Step 5.
        interface->State.J63Flash.EmprAllowed = (Flags & TESK_J63_UPDATE_EMPR_ALLOWED) != 0;
        // Step 6.
        status = WritePages(Handle, hw, typeId, Data, *Length);
    }
    // Step 7.
    if (status == KEP_SUCCESS && (Flags & TESK_J63_UPDATE_ACTIVATE_ANY) != 0) {
        status = _KepJ63WriteActivate(Handle, Flags);
        if (status != KEP_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_FLASH, "Write activate function failed with error 0x%x\n", status);
        }
    }
    // Step 8.
    if (taken) {
        KepDebugPrint(KEP_DEBUG_FLASH, "Releasing FLASH ownership\n");
    }
    _KepJ63GiveBackFlashOwnership(Handle, taken);
    (void)_KepTeskReleaseToolsAci(Handle);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: NVM module %d write failed 0x%X\n", static_cast<int>(Module), status);
    }
    return status;
}

KEP_STATUS _KepJ63UpdateFlashModuleEx(KEP_ADAPTER_HANDLE Handle, uint32_t Module, uint32_t Offset, void *Data,
                                      uint32_t Length, uint32_t Flags)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s\n", __func__);
    // Step 1.
    TESK_ADAPTER_INTERFACE *interface = _KepTeskGetInterface(Handle);
    if (!KepIsAdapterHandleValid(Handle) || interface == nullptr || Length == 0 || Data == nullptr) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Invalid parameters.\n");
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: NVM Module (0x%X) update failed (0x%X).\n", Module, ModuleFailed(Module));
        return ModuleFailed(Module);
    }
    if (Module == TESK_J63_MODULE_SHADOW_RAM || !KepIsFlashModuleSupported(Handle, Module)) {
        KepDebugPrint(KEP_DEBUG_FLASH, "Flash module unsupported or module == SHADOW RAM\n");
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: NVM Module (0x%X) update failed (0x%X).\n", Module, ModuleFailed(Module));
        return ModuleFailed(Module);
    }
    // Step 2.
    KEP_STATUS status = _KepTeskAcquireToolsAci(Handle);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: NVM Module (0x%X) update failed (0x%X).\n", Module, status);
        return ModuleFailed(Module);
    }
    uint32_t moduleSize = 0;
    uint32_t flashSize = 0;
    status = KepGetFlashModuleSize(Handle, Module, &moduleSize);
    if (status != KEP_SUCCESS || moduleSize == 0) {
        KepDebugPrint(KEP_DEBUG_FLASH, "Error reading module size.\n");
        status = KEP_STATUS_FLASH_DOES_NOT_EXIST;
    } else if (KepGetFlashSize(Handle, &flashSize) == KEP_SUCCESS && moduleSize > flashSize) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Module size 0x%X exceeds flash size 0x%X\n", moduleSize, flashSize);
        status = KEP_STATUS_FLASH_IMAGE_BAD;
    } else if (Offset >= moduleSize || moduleSize - Offset < Length) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Requested Offset + BufferSize overlaps module size 0x%X\n", moduleSize);
        status = KEP_STATUS_FLASH_IMAGE_BAD;
    }
    // Step 3.
    if (status == KEP_SUCCESS && Module == TESK_J63_MODULE_NVM) {
        interface->State.J63Flash.RequiredResetLevel = TESK_J63_RESET_LEVEL_NONE;
        interface->State.J63Flash.EmprAnnounced = false;
    }
    // Step 4: a write inside the module goes out as the whole module with
    // the new bytes merged in.
    std::unique_ptr<uint8_t[]> merged;
    const uint8_t *source = static_cast<const uint8_t *>(Data);
    uint32_t length = Length;
    if (status == KEP_SUCCESS && Offset > 0) {
        merged.reset(new (std::nothrow) uint8_t[moduleSize]);
        if (!merged) {
            status = KEP_STATUS_RESOURCE_ALLOCATION_FAILED;
        } else {
            std::memset(merged.get(), 0xFF, moduleSize);
            status = KepReadFlashModule(Handle, Module, 0, merged.get(), moduleSize);
        }
        if (status == KEP_SUCCESS) {
            std::memcpy(merged.get() + Offset, source, Length);
            source = merged.get();
            length = moduleSize;
        }
    }
    // Step 5.
    if (status == KEP_SUCCESS) {
        status = _KepJ63CheckAndPerformRollback(Handle, Flags);
    }
    if (status == KEP_SUCCESS) {
        status = _KepJ63EraseFlashModuleFpa(Handle, Module);
    }
    if (status == KEP_SUCCESS) {
        status = _KepJ63WriteFlashModule(Handle, Module, source, &length, Flags);
    }
    // Step 6.
    (void)_KepTeskReleaseToolsAci(Handle);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: NVM Module (0x%X) update failed (0x%X).\n", Module, status);
        return ModuleFailed(Module);
    }
    return KEP_SUCCESS;
}
