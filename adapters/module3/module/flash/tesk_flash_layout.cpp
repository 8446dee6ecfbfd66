// The flash layout of the J46 and J47 generations: which modules exist and
// which are signed, the shadow RAM word that points at each module, where a
// module starts on the device and how large it is, on the device and in a
// combined image; and the register access the flash routines share.
#include <cstring>

#include "kepbytes.h"
#include "kepeeprom.h"
#include "kepflash.h"
#include "kepos_debug.h"
#include "tesk_flash.h"
#include "tesk_flash_regs.h"

namespace {

// A pointer value with bit 15 set counts 4 KB units.
constexpr uint16_t kPointerInUnits = 0x8000u;
constexpr uint16_t kPointerUnitMask = 0x7FFFu;
constexpr uint16_t kPointerErased = 0xFFFFu;
// Shadow RAM word holding the FPA size in 4 KB units (J47).
constexpr uint32_t kJ47FpaSizeWord = 65;
// The top two bits of a valid bank's first byte.
constexpr uint8_t kBankSignatureMask = 0xC0u;
constexpr uint8_t kBankSignature = 0x40u;

constexpr uint32_t kJ46OptionRomBytes = 0x80000u;
constexpr uint32_t kJ46ModuleBytes = 0x40000u;
constexpr uint32_t kJ47Module12Bytes = 2048u;
constexpr uint32_t kJ47Module22Bytes = 8192u;

struct POINTER_ROW {
    uint32_t Module;
    uint32_t Word;
};

const POINTER_ROW kJ46Pointers[] = {
    {TESK_FLASH_MODULE_OPTION_ROM, 5},
    {TESK_FLASH_MODULE_PHY, 4},
    {TESK_FLASH_MODULE_FIRMWARE, 15},
    {TESK_FLASH_MODULE_FPA, 62},
};

const POINTER_ROW kJ47Pointers[] = {
    {TESK_FLASH_MODULE_OPTION_ROM, 5},   {TESK_FLASH_MODULE_PHY, 4},
    {TESK_FLASH_MODULE_J47_SMALL_12, 77}, {TESK_FLASH_MODULE_FIRMWARE, 58},
    {TESK_FLASH_MODULE_J47_SMALL_22, 64}, {TESK_FLASH_MODULE_FPA, 64},
};

template <size_t N>
KEP_STATUS PointerWord(const POINTER_ROW (&Rows)[N], uint32_t Module, uint32_t *Word)
{
    if (Word == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    for (const POINTER_ROW &row : Rows) {
        if (row.Module == Module) {
            *Word = row.Word;
            return KEP_SUCCESS;
        }
    }
    return KEP_INVALID_PARAMETER;
}

bool SecondBankActive(KEP_ADAPTER_HANDLE Handle)
{
    const tesk_reg_values *regs = _KepTeskFlashRegisters(Handle);
    return regs != nullptr && (_KepTeskFlashRead(Handle, regs->eec) & TESK_EEC_SECOND_BANK) != 0;
}

uint32_t PointerToBytes(uint16_t Value)
{
    if ((Value & kPointerInUnits) != 0) {
        return static_cast<uint32_t>(Value & kPointerUnitMask) * TESK_FLASH_SECTOR_BYTES;
    }
    return Value;
}

// The offset of a module behind a pointer word; J46 also takes 0 as corrupted.
KEP_STATUS ModuleOffset(KEP_ADAPTER_HANDLE Handle, uint32_t Word, bool ZeroCorrupted, uint32_t *Offset)
{
    uint16_t value = 0;
    KEP_STATUS status = KepReadEeprom16(Handle, Word, &value);
    if (status != KEP_SUCCESS) {
        return status;
    }
    if (value == kPointerErased || (ZeroCorrupted && value == 0)) {
        KepDebugPrint(TESK_FLASH_DEBUG, "Shadow RAM pointer corrupted!\n");
        return KEP_STATUS_SHADOW_RAM_POINTERS_CORRUPTED;
    }
    *Offset = PointerToBytes(value);
    return KEP_SUCCESS;
}

// Module 7 of J46 runs up to 0x80000 bytes, but not past the end of what
// holds it (the flash or an image).
uint32_t CutOptionRom(uint32_t Offset, uint32_t End)
{
    uint32_t size = kJ46OptionRomBytes;
    if (End != 0 && static_cast<uint64_t>(Offset) + size > End) {
        size = Offset < End ? End - Offset : 0;
        KepDebugPrint(TESK_FLASH_DEBUG, "Warning! OROM size decreased to 0x%x", size);
    }
    return size;
}

// Modules whose J47 size is the FPA size.
bool J47FpaSized(uint32_t Module)
{
    return Module == TESK_FLASH_MODULE_OPTION_ROM || Module == TESK_FLASH_MODULE_PHY ||
           Module == TESK_FLASH_MODULE_FIRMWARE || Module == TESK_FLASH_MODULE_FPA;
}

bool J47OptionRomReadable(KEP_ADAPTER_HANDLE Handle)
{
    uint32_t offset = 0;
    return _KepJ47GetFlashModuleOffset(Handle, TESK_FLASH_MODULE_OPTION_ROM, &offset) == KEP_SUCCESS;
}

bool SupportedByGeneration(KEP_ADAPTER_HANDLE Handle, uint32_t Module)
{
    const KEP_ADAPTER_STRUCTURE *adapter = _KepTeskGetAdapter(Handle);
    if (adapter == nullptr) {
        return false;
    }
    switch (adapter->MacType) {
    case KEP_MAC_TYPE_10G_J46:
        return _KepJ46IsFlashModuleSupported(Handle, Module);
    case KEP_MAC_TYPE_10G_J47:
        return _KepJ47IsFlashModuleSupported(Handle, Module);
    case KEP_MAC_TYPE_10G_J47EM_X:
    case KEP_MAC_TYPE_10G_J47EM_A:
        return _KepJ47emIsFlashModuleSupported(Handle, Module);
    default:
        return false;
    }
}
} // namespace

// ---- Register access ---------------------------------------------------------------------

const tesk_reg_values *_KepTeskFlashRegisters(KEP_ADAPTER_HANDLE Handle)
{
    const tesk_hw *hw = _KepTeskGetHw(Handle);
    return hw != nullptr ? hw->reg_values : nullptr;
}

uint32_t _KepTeskFlashRead(KEP_ADAPTER_HANDLE Handle, uint32_t Offset)
{
    uint32_t value = 0;
    if (KepReadMacRegister32(Handle, Offset, &value) != KEP_SUCCESS) {
        return 0;
    }
    return value;
}

void _KepTeskFlashWrite(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t Value)
{
    (void)KepWriteMacRegister32(Handle, Offset, Value);
}

// ---- Modules ---------------------------------------------------------------------------

bool _KepJ46IsFlashModuleSupported(KEP_ADAPTER_HANDLE, uint32_t Module)
{
    return Module == TESK_FLASH_MODULE_SHADOW_RAM || Module == TESK_FLASH_MODULE_OPTION_ROM ||
           Module == TESK_FLASH_MODULE_PHY || Module == TESK_FLASH_MODULE_FIRMWARE ||
           Module == TESK_FLASH_MODULE_FPA;
}

bool _KepJ47IsFlashModuleSupported(KEP_ADAPTER_HANDLE Handle, uint32_t Module)
{
    if (Module == TESK_FLASH_MODULE_OPTION_ROM) {
        return J47OptionRomReadable(Handle);
    }
    return Module == TESK_FLASH_MODULE_SHADOW_RAM || Module == TESK_FLASH_MODULE_PHY ||
           Module == TESK_FLASH_MODULE_J47_SMALL_12 || Module == TESK_FLASH_MODULE_FIRMWARE ||
           Module == TESK_FLASH_MODULE_FPA;
}

bool _KepJ47emIsFlashModuleSupported(KEP_ADAPTER_HANDLE Handle, uint32_t Module)
{
    if (Module == TESK_FLASH_MODULE_OPTION_ROM) {
        return J47OptionRomReadable(Handle);
    }
    return Module == TESK_FLASH_MODULE_SHADOW_RAM || Module == TESK_FLASH_MODULE_FIRMWARE ||
           Module == TESK_FLASH_MODULE_J47_SMALL_22 || Module == TESK_FLASH_MODULE_FPA;
}

bool _KepTeskIsFlashModuleSigned(KEP_ADAPTER_HANDLE Handle, uint32_t Module)
{
    KepDebugPrint(TESK_FLASH_DEBUG, "Entering function %s", "_KepTeskIsFlashModuleSigned");
    if (!SupportedByGeneration(Handle, Module)) {
        return false;
    }
    const uint64_t mac = _KepTeskGetAdapter(Handle)->MacType;
    switch (Module) {
    case TESK_FLASH_MODULE_OPTION_ROM:
        return _KepTeskIsJ47Family(mac);
    case TESK_FLASH_MODULE_PHY:
        return mac == KEP_MAC_TYPE_10G_J47;
    case TESK_FLASH_MODULE_FIRMWARE:
        return mac != KEP_MAC_TYPE_10G_J46;
    default:
        return false;
    }
}

KEP_STATUS _KepJ46GetFlashModulePointerOffset(KEP_ADAPTER_HANDLE, uint32_t Module, uint32_t *Word)
{
    return PointerWord(kJ46Pointers, Module, Word);
}

KEP_STATUS _KepJ47GetFlashModulePointerOffset(KEP_ADAPTER_HANDLE, uint32_t Module, uint32_t *Word)
{
    return PointerWord(kJ47Pointers, Module, Word);
}

KEP_STATUS _KepJ46GetFlashModuleOffset(KEP_ADAPTER_HANDLE Handle, uint32_t Module, uint32_t *Offset)
{
    if (Offset == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    if (Module == TESK_FLASH_MODULE_SHADOW_RAM) {
        *Offset = SecondBankActive(Handle) ? TESK_J46_SHADOW_RAM_BANK_BYTES : 0;
        return KEP_SUCCESS;
    }
    uint32_t word = 0;
    KEP_STATUS status = _KepJ46GetFlashModulePointerOffset(Handle, Module, &word);
    if (status != KEP_SUCCESS) {
        return status;
    }
    return ModuleOffset(Handle, word, true, Offset);
}

KEP_STATUS _KepJ47GetFlashModuleOffset(KEP_ADAPTER_HANDLE Handle, uint32_t Module, uint32_t *Offset)
{
    if (Offset == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    if (Module == TESK_FLASH_MODULE_SHADOW_RAM) {
        *Offset = SecondBankActive(Handle) ? TESK_J47_SHADOW_RAM_BANK_BYTES : 0;
        return KEP_SUCCESS;
    }
    uint32_t word = 0;
    KEP_STATUS status = _KepJ47GetFlashModulePointerOffset(Handle, Module, &word);
    if (status != KEP_SUCCESS) {
        return status;
    }
    return ModuleOffset(Handle, word, false, Offset);
}

KEP_STATUS _KepJ46GetFlashModuleSize(KEP_ADAPTER_HANDLE Handle, uint32_t Module, uint32_t *Size)
{
    if (Size == nullptr || !_KepJ46IsFlashModuleSupported(Handle, Module)) {
        return KEP_INVALID_PARAMETER;
    }
    if (Module == TESK_FLASH_MODULE_SHADOW_RAM) {
        *Size = TESK_J46_SHADOW_RAM_BANK_BYTES;
        return KEP_SUCCESS;
    }
    if (Module != TESK_FLASH_MODULE_OPTION_ROM) {
        *Size = kJ46ModuleBytes;
        return KEP_SUCCESS;
    }
    uint32_t offset = 0;
    KEP_STATUS status = _KepJ46GetFlashModuleOffset(Handle, Module, &offset);
    uint32_t flashSize = 0;
    if (KepGetFlashSize(Handle, &flashSize) != KEP_SUCCESS) {
        flashSize = 0;
    }
    *Size = CutOptionRom(offset, flashSize);
    return status;
}

KEP_STATUS _KepJ46GetFlashModuleSizeFromBuffer(KEP_ADAPTER_HANDLE Handle, uint32_t Module, void *Image,
                                               uint32_t ImageSize, uint32_t *Size)
{
    if (Image == nullptr || Size == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    if (Module != TESK_FLASH_MODULE_OPTION_ROM) {
        return _KepJ46GetFlashModuleSize(Handle, Module, Size);
    }
    uint32_t offset = 0;
    KEP_STATUS status = _KepJ46GetFlashModuleOffset(Handle, Module, &offset);
    *Size = CutOptionRom(offset, ImageSize);
    return status;
}

KEP_STATUS _KepJ47GetFlashModuleSize(KEP_ADAPTER_HANDLE Handle, uint32_t Module, uint32_t *Size)
{
    if (Size == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    switch (Module) {
    case TESK_FLASH_MODULE_SHADOW_RAM:
        *Size = TESK_J47_SHADOW_RAM_BANK_BYTES;
        return KEP_SUCCESS;
    case TESK_FLASH_MODULE_J47_SMALL_12:
        *Size = kJ47Module12Bytes;
        return KEP_SUCCESS;
    case TESK_FLASH_MODULE_J47_SMALL_22:
        *Size = kJ47Module22Bytes;
        return KEP_SUCCESS;
    default:
        break;
    }
    if (!J47FpaSized(Module)) {
        return KEP_INVALID_PARAMETER;
    }
    uint16_t units = 0;
    KEP_STATUS status = KepReadEeprom16(Handle, kJ47FpaSizeWord, &units);
    if (status != KEP_SUCCESS) {
        return status;
    }
    if (units == 0 || units == kPointerErased) {
        KepDebugPrint(TESK_FLASH_DEBUG, "Shadow RAM FPA size corrupted!\n");
        return KEP_STATUS_SHADOW_RAM_POINTERS_CORRUPTED;
    }
    *Size = static_cast<uint32_t>(units) * TESK_FLASH_SECTOR_BYTES;
    return KEP_SUCCESS;
}

KEP_STATUS _KepJ47GetFlashModuleSizeFromBuffer(KEP_ADAPTER_HANDLE, uint32_t Module, void *Image, uint32_t ImageSize,
                                               uint32_t *Size)
{
    if (Image == nullptr || Size == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    if (Module == TESK_FLASH_MODULE_SHADOW_RAM) {
        *Size = TESK_J47_SHADOW_RAM_BANK_BYTES;
        return KEP_SUCCESS;
    }
    if (Module == TESK_FLASH_MODULE_J47_SMALL_22) {
        *Size = kJ47Module22Bytes;
        return KEP_SUCCESS;
    }
    if (!J47FpaSized(Module) && Module != TESK_FLASH_MODULE_J47_SMALL_12) {
        return KEP_INVALID_PARAMETER;
    }
    const auto *image = static_cast<const uint8_t *>(Image);
    uint32_t bank = 0;
    if (!_KepTeskFindValidShadowRamBank(image, ImageSize, TESK_J47_SHADOW_RAM_BANK_BYTES, &bank)) {
        return KEP_STATUS_FLASH_IMAGE_BAD;
    }
    const uint16_t units = KepGetLe16(image + bank + 2 * kJ47FpaSizeWord);
    if (units == 0 || units == kPointerErased) {
        KepDebugPrint(TESK_FLASH_DEBUG, "Shadow RAM FPA size offset corrupted!\n");
        return KEP_STATUS_SHADOW_RAM_POINTERS_CORRUPTED;
    }
    *Size = static_cast<uint32_t>(units) * TESK_FLASH_SECTOR_BYTES;
    return KEP_SUCCESS;
}

bool _KepTeskFindValidShadowRamBank(const uint8_t *Image, uint32_t ImageSize, uint32_t BankBytes,
                                    uint32_t *BankOffset)
{
    if (Image == nullptr || BankOffset == nullptr || BankBytes == 0 ||
        static_cast<uint64_t>(ImageSize) < 2ull * BankBytes) {
        return false;
    }
    for (uint32_t bank = 0; bank < 2; bank++) {
        if ((Image[bank * BankBytes] & kBankSignatureMask) == kBankSignature) {
            *BankOffset = bank * BankBytes;
            return true;
        }
    }
    return false;
}
