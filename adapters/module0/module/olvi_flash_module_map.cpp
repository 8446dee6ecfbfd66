// The module map of the integrated-NVM generations: pointer words and their
// decoding, which modules each generation has and which are signed, the
// blank-NVM device IDs, and flash ownership.

#include "kepdebugcategories.h"
#include "kepflash.h"
#include "kepmactypes.h"
#include "kepos_debug.h"
#include "kepos_time.h"
#include "kepeeprom.h"
#include "olvi_flash.h"
#include "olvi_flash_module.h"
#include "olvi_i.h"

bool _KepOlviIsBlankNvmDeviceId(uint16_t DeviceId)
{
    return DeviceId == OLVI_BLANK_NVM_DEVICE_ID_Q70 || DeviceId == OLVI_BLANK_NVM_DEVICE_ID_Q71;
}

bool _KepOlviIsFlashModulePointerEmpty(uint16_t Pointer)
{
    return Pointer == OLVI_POINTER_EMPTY || Pointer == OLVI_POINTER_ERASED;
}

uint32_t _KepOlviDecodeFlashModulePointer(uint16_t Pointer)
{
    if ((Pointer & OLVI_POINTER_IN_SECTORS) != 0) {
        return static_cast<uint32_t>(Pointer & OLVI_POINTER_SECTOR_MASK) << OLVI_POINTER_SECTOR_SHIFT;
    }
    return Pointer;
}

bool _KepOlviImageWord(const void *Image, uint32_t Length, uint32_t Word, uint16_t *Value)
{
    const uint64_t byte = static_cast<uint64_t>(Word) * 2u;
    if (Image == nullptr || byte + 2u > Length) {
        return false;
    }
    const uint8_t *bytes = static_cast<const uint8_t *>(Image);
    *Value = static_cast<uint16_t>(bytes[byte] | bytes[byte + 1] << 8);
    return true;
}

bool _KepOlviFlashExceedsOneMegabyte(KEP_ADAPTER_HANDLE Handle)
{
    uint32_t size = 0;
    return KepGetFlashSize(Handle, &size) == KEP_SUCCESS && size > OLVI_FLASH_MODULE_LARGE_FLASH;
}

// ---- Pointer words -------------------------------------------------------------------------

KEP_STATUS _KepOlviGetFlashModulePointerOffset(KEP_ADAPTER_HANDLE, uint32_t Module, uint32_t *PointerWord)
{
    if (PointerWord == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    switch (Module) {
    case OLVI_MODULE_FIRMWARE:
        *PointerWord = OLVI_WORD_FIRMWARE_POINTER;
        return KEP_SUCCESS;
    case OLVI_MODULE_FREE_AREA:
        *PointerWord = OLVI_WORD_FREE_AREA_POINTER;
        return KEP_SUCCESS;
    default:
        return KEP_INVALID_PARAMETER;
    }
}

KEP_STATUS _KepQ71GetFlashModulePointer(KEP_ADAPTER_HANDLE Handle, uint32_t Module, uint16_t *PointerWord)
{
    if (PointerWord == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    switch (Module) {
    case OLVI_MODULE_FREE_AREA:
        *PointerWord = OLVI_WORD_FREE_AREA_POINTER;
        return KEP_SUCCESS;
    case OLVI_MODULE_FIRMWARE:
        *PointerWord = OLVI_WORD_FIRMWARE_POINTER;
        return KEP_SUCCESS;
    case OLVI_MODULE_SECURED: {
        uint16_t word = 0;
        if (KepReadEeprom16(Handle, OLVI_WORD_SECURED_POINTER, &word) != KEP_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_FAILURE, "Could not read correct OROM pointer!\n");
            return KEP_STATUS_SHADOW_RAM_POINTERS_CORRUPTED;
        }
        *PointerWord = _KepOlviIsFlashModulePointerEmpty(word) ? OLVI_WORD_SECURED_DEFAULT : OLVI_WORD_SECURED_POINTER;
        return KEP_SUCCESS;
    }
    default:
        return KEP_INVALID_PARAMETER;
    }
}

// ---- Supported and signed modules ----------------------------------------------------------

bool _KepQ70IsFlashModuleSupported(KEP_ADAPTER_HANDLE Handle, uint32_t Module)
{
    switch (Module) {
    case OLVI_MODULE_SHADOW_RAM:
    case OLVI_MODULE_FIRMWARE:
    case OLVI_MODULE_FREE_AREA:
        return true;
    case OLVI_MODULE_OPTION_ROM:
        if (_KepOlviFlashExceedsOneMegabyte(Handle)) {
            return true;
        }
        break;
    default:
        break;
    }
    KepDebugPrint(KEP_DEBUG_FAILURE, "Flash module not supported: %d\n", Module);
    return false;
}

bool _KepQ71IsFlashModuleSupported(KEP_ADAPTER_HANDLE, uint32_t Module)
{
    return Module == OLVI_MODULE_SHADOW_RAM || Module == OLVI_MODULE_FIRMWARE || Module == OLVI_MODULE_FREE_AREA ||
           Module == OLVI_MODULE_SECURED;
}

bool _KepQ70IsFlashModuleSigned(KEP_ADAPTER_HANDLE Handle, uint32_t Module)
{
    return Module == OLVI_MODULE_FIRMWARE && _KepQ70IsFlashModuleSupported(Handle, Module);
}

// ---- Flash ownership -----------------------------------------------------------------------

KEP_STATUS _KepOlviAcquireFlashOwnership(KEP_ADAPTER_HANDLE Handle, bool WriteAccess)
{
    if (!WriteAccess) {
        return KEP_SUCCESS;
    }
    KEP_OLVI_ADAPTER_INTERFACE *interface = _KepOlviInterface(_KepOlviValidAdapter(Handle));
    if (interface == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    fumo_hw *hw = &interface->Hw;
    if (hw->nvm.ops.acquire == nullptr) {
        // No NVM semaphore in the shared code: nothing to take.
        return KEP_SUCCESS;
    }
    for (uint32_t attempt = 1; attempt <= OLVI_FLASH_OWNERSHIP_TRIES; attempt++) {
        if (hw->nvm.ops.acquire(hw) == FUMO_SUCCESS) {
            return KEP_SUCCESS;
        }
        if (attempt < OLVI_FLASH_OWNERSHIP_TRIES) {
            KepDelayMilliseconds(OLVI_FLASH_OWNERSHIP_PAUSE_MS);
        }
    }
    KepDebugPrint(KEP_DEBUG_FAILURE, "Error: Unable to acquire SW semaphore\n");
    return KEP_STATUS_TIMEOUT;
}

KEP_STATUS _KepOlviReleaseFlashOwnership(KEP_ADAPTER_HANDLE Handle)
{
    KEP_OLVI_ADAPTER_INTERFACE *interface = _KepOlviInterface(_KepOlviValidAdapter(Handle));
    if (interface != nullptr && interface->Hw.nvm.ops.release != nullptr) {
        interface->Hw.nvm.ops.release(&interface->Hw);
    }
    return KEP_SUCCESS;
}
