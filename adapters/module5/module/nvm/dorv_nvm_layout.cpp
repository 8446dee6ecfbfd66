// The 40-gigabit module lookups: flat or structured NVM, support, signing,
// size, pointer word, free provision area and flash offset of a module id.
#include "dorv_nvm_layout.h"

#include "dorv_i.h"
#include "dorv_nvm_map.h"
#include "dorv_services.h"
#include "kepbytes.h"
#include "kepdebugcategories.h"
#include "kepeeprom.h"
#include "kepflash.h"
#include "kepmactypes.h"
#include "kepos_debug.h"

namespace {
constexpr uint32_t kControlWord = 0;

// The module resolved for the adapter, when it has an entry.
bool Resolve(KEP_ADAPTER_HANDLE Handle, uint32_t ModuleId, DORV_NVM_MODULE *Module, DORV_NVM_MAP_FACTS *Facts)
{
    _KepDorvGatherNvmMapFacts(Handle, Facts);
    return _KepDorvResolveModule(Facts, ModuleId, Module);
}

bool ResolveSupported(KEP_ADAPTER_HANDLE Handle, uint32_t ModuleId, DORV_NVM_MODULE *Module)
{
    DORV_NVM_MAP_FACTS facts;
    return Resolve(Handle, ModuleId, Module, &facts) && _KepDorvIsModuleSupportedFor(Handle, &facts, ModuleId);
}
} // namespace

KEP_STATUS _KepDorvIsFlatNvm(KEP_ADAPTER_HANDLE Handle, bool *Flat, void *Image, uint32_t ImageSize)
{
    *Flat = false;
    KEP_STATUS status = KEP_SUCCESS;
    if (_KepDorvAdapter(Handle)->MacType != KEP_MAC_TYPE_40G_GENERATION_1) {
        uint16_t control = 0;
        if (Image != nullptr) {
            void *bank = nullptr;
            uint32_t length = 0;
            status = KepGetModuleFromComboImage(Handle, DORV_MODULE_SHADOW_RAM, Image, ImageSize, &bank, &length);
            if (status != KEP_SUCCESS) {
                KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Error: Both SR basic banks are invalid.\n");
                return status;
            }
            control = KepGetLe16(static_cast<const uint8_t *>(bank));
        } else {
            status = KepReadEeprom16(Handle, kControlWord, &control);
            if (status != KEP_SUCCESS) {
                KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Error: Can't read NVM control word from device.\n");
            }
        }
        *Flat = status == KEP_SUCCESS && (control & DORV_NVM_CONTROL_FLAT) != 0;
    }
    KepDebugPrint(KEP_DEBUG_BUS_SCAN, *Flat ? "Discovered Flat NVM.\n" : "Discovered Structured NVM.\n");
    return status;
}

bool _KepDorvIsFlashModuleSupported(KEP_ADAPTER_HANDLE Handle, uint32_t ModuleId)
{
    DORV_NVM_MAP_FACTS facts;
    _KepDorvGatherNvmMapFacts(Handle, &facts);
    return _KepDorvIsModuleSupportedFor(Handle, &facts, ModuleId);
}

bool _KepDorvIsFlashModuleSigned(KEP_ADAPTER_HANDLE Handle, uint32_t ModuleId)
{
    DORV_NVM_MODULE module;
    return ResolveSupported(Handle, ModuleId, &module) && module.Signed;
}

KEP_STATUS _KepDorvGetFlashModuleSize(KEP_ADAPTER_HANDLE Handle, uint32_t ModuleId, uint32_t *Size)
{
    DORV_NVM_MODULE module;
    DORV_NVM_MAP_FACTS facts;
    if (Size == nullptr || !Resolve(Handle, ModuleId, &module, &facts)) {
        return KEP_INVALID_PARAMETER;
    }
    if (module.SizeKind == DORV_MODULE_SIZE_FIXED) {
        *Size = module.Size;
    } else if (module.SizeKind == DORV_MODULE_SIZE_WORD) {
        uint16_t word = 0;
        KEP_STATUS status = KepReadEeprom16(Handle, module.SizeWord, &word);
        if (status != KEP_SUCCESS) {
            return status;
        }
        *Size = word * DORV_NVM_SECTOR_SIZE;
    }
    return KEP_SUCCESS;
}

KEP_STATUS _KepDorvGetFlashModuleSizeFromBuffer(KEP_ADAPTER_HANDLE Handle, uint32_t ModuleId, void *Image,
                                                uint32_t ImageSize, uint32_t *Size)
{
    DORV_NVM_MODULE module;
    DORV_NVM_MAP_FACTS facts;
    if (Size == nullptr || Image == nullptr || !Resolve(Handle, ModuleId, &module, &facts)) {
        return KEP_INVALID_PARAMETER;
    }
    const bool fromImage = ModuleId == DORV_MODULE_NVM_BANK ||
                           (ModuleId >= DORV_MODULE_FPA_FIRST && ModuleId <= DORV_MODULE_FPA_LAST);
    if (!fromImage) {
        return _KepDorvGetFlashModuleSize(Handle, ModuleId, Size);
    }
    const uint32_t word = ModuleId == DORV_MODULE_NVM_BANK ? 0x43u : module.SizeWord;
    if ((word + 1u) * 2u > ImageSize) {
        return KEP_INVALID_PARAMETER;
    }
    *Size = KepGetLe16(static_cast<const uint8_t *>(Image) + 2u * word) * DORV_NVM_SECTOR_SIZE;
    return KEP_SUCCESS;
}

KEP_STATUS _KepDorvGetFlashModulePointerOffset(KEP_ADAPTER_HANDLE Handle, uint32_t ModuleId, uint32_t *Pointer)
{
    DORV_NVM_MODULE module;
    if (Pointer == nullptr || !ResolveSupported(Handle, ModuleId, &module) ||
        module.Pointer == DORV_MODULE_NO_POINTER) {
        return KEP_INVALID_PARAMETER;
    }
    *Pointer = module.Pointer;
    return KEP_SUCCESS;
}

KEP_STATUS _KepDorvGetFlashModuleFpa(KEP_ADAPTER_HANDLE Handle, uint32_t ModuleId, uint32_t *Fpa)
{
    DORV_NVM_MODULE module;
    if (Fpa == nullptr || !ResolveSupported(Handle, ModuleId, &module)) {
        return KEP_INVALID_PARAMETER;
    }
    if (module.Fpa != DORV_MODULE_NO_FPA) {
        *Fpa = module.Fpa;
    }
    return KEP_SUCCESS;
}

KEP_STATUS _KepDorvGetFlashModuleOffset(KEP_ADAPTER_HANDLE Handle, uint32_t ModuleId, uint32_t *Offset)
{
    DORV_NVM_MODULE module;
    if (Offset == nullptr || !ResolveSupported(Handle, ModuleId, &module)) {
        return KEP_INVALID_PARAMETER;
    }
    if (ModuleId == DORV_MODULE_SHADOW_RAM) {
        uint16_t first = 0;
        uint16_t second = 0;
        KEP_STATUS status = KepReadFlash16(Handle, 0, &first);
        if (status != KEP_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_BUS_SCAN, "%s: ERROR - failed to read first basic bank control word\n", __func__);
            return status;
        }
        status = KepReadFlash16(Handle, DORV_SR_SECOND_BANK_OFFSET, &second);
        if (status != KEP_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_BUS_SCAN, "%s: ERROR - failed to read second basic bank control word\n", __func__);
            return status;
        }
        if (_KepDorvIsBankControlValid(first)) {
            *Offset = 0;
        } else if (_KepDorvIsBankControlValid(second)) {
            *Offset = DORV_SR_SECOND_BANK_OFFSET;
        }
        return KEP_SUCCESS;
    }
    if (module.Pointer == DORV_MODULE_NO_POINTER) {
        return KEP_INVALID_PARAMETER;
    }
    uint16_t word = 0;
    KEP_STATUS status = KepReadEeprom16(Handle, module.Pointer, &word);
    if (status != KEP_SUCCESS) {
        return status;
    }
    if ((word & DORV_POINTER_IN_SECTORS) != 0) {
        *Offset = (word & DORV_POINTER_VALUE_MASK) * DORV_NVM_SECTOR_SIZE;
    }
    return KEP_SUCCESS;
}
