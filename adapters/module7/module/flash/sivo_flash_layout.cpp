// Where the flash modules of a 100-gigabit adapter lie: each module has a
// pointer word and a size word in the valid shadow-RAM bank and two banks of
// its size back to back; the control word (shadow-RAM word 0) has one bit per
// module that names the second bank active. The same rules are applied to
// the device (through its shadow RAM) and to a whole NVM image in a buffer.
#include "kepeeprom.h"
#include "kepflash.h"
#include "kepos_debug.h"
#include "sivo_flash.h"
#include "sivo_nvm.h"
#include "sivo_svc_i.h"

namespace {

constexpr uint16_t kPointerInSectors = 0x8000u;
constexpr uint16_t kPointerValueMask = 0x7FFFu;

// One two-bank module: pointer word, size word, control-word bank bit and
// the name used in messages.
struct ModuleRow {
    uint32_t Module;
    uint16_t PointerWord;
    uint16_t SizeWord;
    uint16_t BankBit;
    const char *Name;
};

constexpr ModuleRow kModules[] = {
    {SIVO_FLASH_MODULE_OROM, SIVO_SR_1ST_OROM_BANK_PTR, SIVO_SR_OROM_BANK_SIZE, SIVO_SR_CTRL_WORD_OROM_BANK, " (OROM)"},
    {SIVO_FLASH_MODULE_NETLIST, SIVO_SR_NETLIST_BANK_PTR, SIVO_SR_NETLIST_BANK_SIZE, SIVO_SR_CTRL_WORD_NETLIST_BANK,
     " (NETLIST)"},
    {SIVO_FLASH_MODULE_NVM, SIVO_SR_1ST_NVM_BANK_PTR, SIVO_SR_NVM_BANK_SIZE, SIVO_SR_CTRL_WORD_NVM_BANK, " (NVM)"},
};

const ModuleRow *RowOf(uint32_t Module)
{
    for (const ModuleRow &row : kModules) {
        if (row.Module == Module) {
            return &row;
        }
    }
    return nullptr;
}

// A little-endian word of an image; false beyond its end.
bool ImageWord(const void *Image, uint32_t ImageSize, uint32_t ByteOffset, uint16_t *Value)
{
    if (ByteOffset + 2 > ImageSize || ByteOffset + 2 < ByteOffset) {
        return false;
    }
    const uint8_t *bytes = static_cast<const uint8_t *>(Image);
    *Value = static_cast<uint16_t>(bytes[ByteOffset] | bytes[ByteOffset + 1] << 8);
    return true;
}

// A module's size: 64 KB for the shadow RAM, else its size word (read by
// ReadSizeWord) in 4 KB units; Unknown is the answer for other modules.
template <typename ReadSizeWord>
KEP_STATUS ModuleSize(uint32_t Module, uint32_t *Size, KEP_STATUS Unknown, ReadSizeWord Read)
{
    if (Size == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    if (Module == SIVO_FLASH_MODULE_SHADOW_RAM) {
        *Size = SIVO_SHADOW_RAM_BANK_SIZE;
        return KEP_SUCCESS;
    }
    const ModuleRow *row = RowOf(Module);
    if (row == nullptr) {
        return Unknown;
    }
    uint16_t word = 0;
    KEP_STATUS status = Read(*row, &word);
    if (status == KEP_SUCCESS) {
        *Size = static_cast<uint32_t>(word) * SIVO_FLASH_SECTOR_SIZE;
    }
    return status;
}

bool IsValidControl(uint16_t Word) { return (Word & SIVO_SR_CTRL_WORD_1_MASK) == SIVO_SR_CTRL_WORD_VALID; }

} // namespace

uint32_t _KepSivoDecodeModulePointer(uint16_t PointerWord)
{
    if ((PointerWord & kPointerInSectors) != 0) {
        return static_cast<uint32_t>(PointerWord & kPointerValueMask) * SIVO_FLASH_SECTOR_SIZE;
    }
    return static_cast<uint32_t>(PointerWord) * 2u;
}

bool _KepSivoIsFlashModuleSupported(KEP_ADAPTER_HANDLE Handle, uint32_t Module)
{
    if (Module == SIVO_FLASH_MODULE_SHADOW_RAM || Module == SIVO_FLASH_MODULE_NETLIST ||
        Module == SIVO_FLASH_MODULE_NVM) {
        return true;
    }
    if (Module == SIVO_FLASH_MODULE_OROM) {
        sivo_hw *hw = _KepSivoGetHw(Handle);
        return hw != nullptr && !(hw->switch_mode && !hw->bmsm_mode);
    }
    return false;
}

KEP_STATUS _KepSivoGetFlashModulePointerOffset(KEP_ADAPTER_HANDLE, uint32_t Module, uint32_t *PointerWord)
{
    if (PointerWord == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    if (Module == SIVO_FLASH_MODULE_SHADOW_RAM) {
        *PointerWord = SIVO_SR_MODULE_START;
        return KEP_SUCCESS;
    }
    const ModuleRow *row = RowOf(Module);
    if (row == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    *PointerWord = row->PointerWord;
    return KEP_SUCCESS;
}

KEP_STATUS _KepSivoGetFlashModuleSize(KEP_ADAPTER_HANDLE Handle, uint32_t Module, uint32_t *Size)
{
    return ModuleSize(Module, Size, KEP_INVALID_PARAMETER, [&](const ModuleRow &Row, uint16_t *Word) {
        return KepReadEeprom16(Handle, Row.SizeWord, Word);
    });
}

KEP_STATUS _KepSivoGetFlashModuleOffset(KEP_ADAPTER_HANDLE Handle, uint32_t Module, uint32_t *Offset)
{
    if (Offset == nullptr || !_KepSivoIsFlashModuleSupported(Handle, Module)) {
        return KEP_INVALID_PARAMETER;
    }
    if (Module == SIVO_FLASH_MODULE_SHADOW_RAM) {
        KEP_STATUS status = _KepSivoGetShadowRamValidBankOffset(Handle, Offset);
        if (status != KEP_SUCCESS) {
            KepDebugPrint(kSivoModuleLog, "ERROR: Failed to get Shadow Ram offset.");
        }
        return status;
    }
    const ModuleRow *row = RowOf(Module);
    uint16_t pointer = 0;
    KEP_STATUS status = KepReadEeprom16(Handle, row->PointerWord, &pointer);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(kSivoModuleLog, "ERROR: Failed to read module (%d) pointer", static_cast<int>(Module));
        return status;
    }
    uint16_t control = 0;
    status = KepReadEeprom16(Handle, SIVO_SR_NVM_CTRL_WORD, &control);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(kSivoModuleLog, "ERROR: Failed to read NVM Control Word.");
        return status;
    }
    uint32_t size = 0;
    status = _KepSivoGetFlashModuleSize(Handle, Module, &size);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(kSivoModuleLog, "ERROR: Failed to read Module size.");
        return status;
    }
    *Offset = _KepSivoDecodeModulePointer(pointer) + ((control & row->BankBit) != 0 ? size : 0);
    return KEP_SUCCESS;
}

KEP_STATUS _KepSivoGetShadowRamValidBankOffsetFromImage(const void *Image, uint32_t ImageSize, uint32_t *Offset)
{
    if (Image == nullptr || ImageSize == 0 || Offset == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    uint16_t first = 0;
    uint16_t second = 0;
    const bool firstValid = ImageWord(Image, ImageSize, 0, &first) && IsValidControl(first);
    const bool secondValid =
        ImageWord(Image, ImageSize, SIVO_SHADOW_RAM_SECOND_BANK, &second) && IsValidControl(second);
    if (firstValid == secondValid) {
        KepDebugPrint(kSivoModuleLog, "ERROR: both banks marked %s", firstValid ? "valid" : "not valid");
        return KEP_STATUS_FLASH_INDEX_OUT_OF_RANGE;
    }
    *Offset = firstValid ? 0 : SIVO_SHADOW_RAM_SECOND_BANK;
    return KEP_SUCCESS;
}

KEP_STATUS _KepSivoGetFlashModuleSizeFromBuffer(KEP_ADAPTER_HANDLE, uint32_t Module, void *Image, uint32_t ImageSize,
                                               uint32_t *Size)
{
    // Other modules leave the output as it was.
    return ModuleSize(Module, Size, KEP_SUCCESS, [&](const ModuleRow &Row, uint16_t *Word) {
        uint32_t bank = 0;
        KEP_STATUS status = _KepSivoGetShadowRamValidBankOffsetFromImage(Image, ImageSize, &bank);
        if (status == KEP_SUCCESS && !ImageWord(Image, ImageSize, bank + 2u * Row.SizeWord, Word)) {
            status = KEP_STATUS_FLASH_IMAGE_BAD;
        }
        return status;
    });
}

KEP_STATUS _KepSivoGetFlashModuleOffsetFromImage(KEP_ADAPTER_HANDLE Handle, const void *Image, uint32_t ImageSize,
                                                uint32_t Module, uint32_t *Offset)
{
    uint32_t bank = 0;
    KEP_STATUS status = _KepSivoGetShadowRamValidBankOffsetFromImage(Image, ImageSize, &bank);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(kSivoModuleLog, "ERROR: Failed to get Shadow Ram offset from image.");
        return status;
    }
    if (Module == SIVO_FLASH_MODULE_SHADOW_RAM) {
        *Offset = bank;
        return KEP_SUCCESS;
    }
    const ModuleRow *row = RowOf(Module);
    uint16_t pointer = 0;
    uint16_t control = 0;
    if (row == nullptr || !ImageWord(Image, ImageSize, bank + 2u * row->PointerWord, &pointer) ||
        !ImageWord(Image, ImageSize, bank + 2u * SIVO_SR_NVM_CTRL_WORD, &control)) {
        return KEP_STATUS_FLASH_IMAGE_BAD;
    }
    uint32_t offset = _KepSivoDecodeModulePointer(pointer);
    KepDebugPrint(kSivoModuleLog, "Module 0x%X%s offset in image: 0x%X", Module, row->Name, offset);
    if ((control & row->BankBit) != 0) {
        uint32_t size = 0;
        status = _KepSivoGetFlashModuleSizeFromBuffer(Handle, Module, const_cast<void *>(Image), ImageSize, &size);
        if (status != KEP_SUCCESS) {
            KepDebugPrint(kSivoModuleLog, "ERROR: Failed to read Module size from image.");
            return status;
        }
        offset += size;
    }
    *Offset = offset;
    return KEP_SUCCESS;
}

KEP_STATUS _KepSivoGetModuleFromComboImage(KEP_ADAPTER_HANDLE Handle, uint32_t Module, void *Image, uint32_t ImageSize,
                                          void **ModuleStart, uint32_t *ModuleSize)
{
    if (Module != SIVO_FLASH_MODULE_SHADOW_RAM && RowOf(Module) == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    if (Image == nullptr || ModuleStart == nullptr || ModuleSize == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    uint32_t size = 0;
    if (_KepSivoGetFlashModuleSizeFromBuffer(Handle, Module, Image, ImageSize, &size) != KEP_SUCCESS) {
        KepDebugPrint(kSivoModuleLog, "ERROR: Failed to read Module size from image.");
        return KEP_STATUS_FLASH_IMAGE_BAD;
    }
    uint32_t offset = 0;
    if (_KepSivoGetFlashModuleOffsetFromImage(Handle, Image, ImageSize, Module, &offset) != KEP_SUCCESS) {
        KepDebugPrint(kSivoModuleLog, "ERROR: Failed to read Module offset from image.");
        return KEP_STATUS_FLASH_IMAGE_BAD;
    }
    // A module must lie whole inside the image: a short buffer is refused
    // rather than read beyond its end.
    if (offset > ImageSize || size > ImageSize - offset) {
        KepDebugPrint(kSivoModuleLog, "ERROR: Module offset = %x exceeds buf size = %x", offset, ImageSize);
        return KEP_INVALID_PARAMETER;
    }
    *ModuleStart = static_cast<uint8_t *>(Image) + offset;
    *ModuleSize = size;
    return KEP_SUCCESS;
}
