// J63 NVM layout on the device and inside an image: the valid Shadow RAM
// bank of the two 64 KB banks, the offset and size of each module (the
// active copy is the second bank when the control word says so), one module
// cut out of a combined image, and the classification of an image buffer.
#include <cstring>

#include "device_priv_i.h"
#include "kepdebugcategories.h"
#include "kepeeprom.h"
#include "kepflash.h"
#include "kepos_debug.h"
#include "tesk_i.h"
#include "tesk_j63_flash.h"
#include "tesk_j63_nvm.h"

namespace {

// Bits 7-6 of a bank's first word read 01 in a valid bank.
constexpr uint16_t kBankValidMask = 0xC0u;
constexpr uint16_t kBankValid = 0x40u;
// The image-type rules.
constexpr uint32_t kImageMarkerOffset = 16u;
constexpr uint32_t kImageMarker = 0x0FF0A55Au;
constexpr uint32_t kImageMinimumSize = 20u;
constexpr uint8_t kPldmPackageId[16] = {0xF0, 0x18, 0x87, 0x8C, 0xCB, 0x7D, 0x49, 0x43,
                                        0x98, 0x00, 0xA0, 0x2F, 0x05, 0x9A, 0xCA, 0x02};

// A module's pointer and size words and its bank bit of the control word;
// false for a module J63 does not have (or the Shadow RAM).
struct BankedModule {
    uint32_t Module;
    uint32_t PointerWord;
    uint32_t SizeWord;
    uint16_t SecondBankBit;
    const char *Name;
};
constexpr BankedModule kBankedModules[] = {
    {TESK_J63_MODULE_OPTION_ROM, TESK_J63_POINTER_WORD_OPTION_ROM, TESK_J63_SIZE_WORD_OPTION_ROM,
     TESK_SR_CTRL_WORD_OROM_BANK, " (OROM)"},
    {TESK_J63_MODULE_NETLIST, TESK_J63_POINTER_WORD_NETLIST, TESK_J63_SIZE_WORD_NETLIST,
     TESK_SR_CTRL_WORD_NETLIST_BANK, " (NETLIST)"},
    {TESK_J63_MODULE_NVM, TESK_J63_POINTER_WORD_NVM, TESK_J63_SIZE_WORD_NVM, TESK_SR_CTRL_WORD_NVM_BANK, " (NVM)"},
};

const BankedModule *FindBanked(uint32_t Module)
{
    for (const BankedModule &row : kBankedModules) {
        if (row.Module == Module) {
            return &row;
        }
    }
    return nullptr;
}

// A pointer word as a byte offset: bit 15 counts 4 KB units, else words.
uint32_t PointerToBytes(uint16_t Word)
{
    if ((Word & TESK_SR_PTR_4K_UNITS) != 0) {
        return static_cast<uint32_t>(Word & TESK_SR_PTR_VALUE_MASK) * TESK_SR_4K_UNIT;
    }
    return static_cast<uint32_t>(Word) * 2u;
}

bool BankIsValid(uint16_t FirstWord) { return (FirstWord & kBankValidMask) == kBankValid; }

// The rule both bank lookups share: exactly one valid bank.
KEP_STATUS PickBank(bool FirstValid, bool SecondValid, uint32_t *Offset)
{
    if (FirstValid && SecondValid) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: both banks marked %s\n", "valid");
        return KEP_STATUS_FLASH_INDEX_OUT_OF_RANGE;
    }
    if (!FirstValid && !SecondValid) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: both banks marked %s\n", "not valid");
        return KEP_STATUS_FLASH_INDEX_OUT_OF_RANGE;
    }
    *Offset = FirstValid ? 0u : TESK_J63_SHADOW_RAM_BANK_BYTES;
    return KEP_SUCCESS;
}

// The 16-bit image word at a word index; false past the end.
bool ImageWord(const void *Image, uint32_t ImageSize, uint32_t Word, uint16_t *Value)
{
    const uint64_t byte = static_cast<uint64_t>(Word) * 2u;
    if (byte + 2u > ImageSize) {
        return false;
    }
    const uint8_t *bytes = static_cast<const uint8_t *>(Image) + byte;
    *Value = static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
    return true;
}

} // namespace

KEP_STATUS _KepJ63FindShadowRamValidBank(KEP_ADAPTER_HANDLE Handle, TESK_J63_READ_FLASH16 Read, uint32_t *Offset)
{
    if (Offset == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    uint16_t first = 0;
    KEP_STATUS status = Read(Handle, 0, &first);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Flash read failed\n");
        return status;
    }
    uint16_t second = 0;
    status = Read(Handle, TESK_J63_SHADOW_RAM_BANK_BYTES, &second);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: flash read failed\n");
        return status;
    }
    return PickBank(BankIsValid(first), BankIsValid(second), Offset);
}

KEP_STATUS _KepJ63GetShadowRamValidBankOffset(KEP_ADAPTER_HANDLE Handle, uint32_t *Offset)
{
    return _KepJ63FindShadowRamValidBank(Handle, KepReadFlash16, Offset);
}

KEP_STATUS _KepJ63GetShadowRamValidBankOffsetFromImage(KEP_ADAPTER_HANDLE, const void *Image, uint32_t ImageSize,
                                                       uint32_t *Offset)
{
    if (Image == nullptr || Offset == nullptr || ImageSize <= TESK_J63_SHADOW_RAM_BANK_BYTES) {
        return KEP_INVALID_PARAMETER;
    }
    const uint8_t *bytes = static_cast<const uint8_t *>(Image);
    return PickBank(BankIsValid(bytes[0]), BankIsValid(bytes[TESK_J63_SHADOW_RAM_BANK_BYTES]), Offset);
}

KEP_STATUS _KepJ63GetFlashModuleOffset(KEP_ADAPTER_HANDLE Handle, uint32_t Module, uint32_t *Offset)
{
    // Step 1.
    if (Offset == nullptr || !_KepJ63IsFlashModuleSupported(Handle, Module)) {
        return KEP_INVALID_PARAMETER;
    }
    if (Module == TESK_J63_MODULE_SHADOW_RAM) {
        const KEP_STATUS status = _KepJ63GetShadowRamValidBankOffset(Handle, Offset);
        if (status != KEP_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Failed to get Shadow Ram offset.\n");
        }
        return status;
    }
    const BankedModule *row = FindBanked(Module);
    if (row == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    // Step 2.
    uint32_t pointerWord = 0;
    KEP_STATUS status = KepGetFlashModulePointerOffset(Handle, Module, &pointerWord);
    uint16_t pointer = 0;
    if (status == KEP_SUCCESS) {
        status = KepReadEeprom16(Handle, pointerWord, &pointer);
    }
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Failed to read module (%d) pointer\n", static_cast<int>(Module));
        return status;
    }
    uint32_t offset = PointerToBytes(pointer);
    // Step 3.
    uint16_t control = 0;
    status = KepReadEeprom16(Handle, TESK_SR_CONTROL_WORD, &control);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Failed to read NVM Control Word.\n");
        return status;
    }
    uint32_t size = 0;
    status = _KepJ63GetFlashModuleSize(Handle, Module, &size);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Failed to read Module size.\n");
        return status;
    }
    // Step 4.
    if ((control & row->SecondBankBit) != 0) {
        offset += size;
    }
    *Offset = offset;
    return KEP_SUCCESS;
}

KEP_STATUS _KepJ63GetFlashModuleSizeFromBuffer(KEP_ADAPTER_HANDLE Handle, uint32_t Module, void *Image,
                                               uint32_t ImageSize, uint32_t *Size)
{
    if (Size == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    uint32_t bank = 0;
    const KEP_STATUS status = _KepJ63GetShadowRamValidBankOffsetFromImage(Handle, Image, ImageSize, &bank);
    if (status != KEP_SUCCESS) {
        return status;
    }
    if (Module == TESK_J63_MODULE_SHADOW_RAM) {
        *Size = TESK_J63_SHADOW_RAM_BANK_BYTES;
        return KEP_SUCCESS;
    }
    const BankedModule *row = FindBanked(Module);
    if (row == nullptr) {
        return KEP_SUCCESS;
    }
    uint16_t units = 0;
    if (!ImageWord(Image, ImageSize, bank / 2u + row->SizeWord, &units)) {
        return KEP_STATUS_FLASH_IMAGE_BAD;
    }
    *Size = static_cast<uint32_t>(units) * TESK_SR_4K_UNIT;
    return KEP_SUCCESS;
}

KEP_STATUS _KepJ63GetFlashModuleOffsetFromImage(KEP_ADAPTER_HANDLE Handle, void *Image, uint32_t ImageSize,
                                                uint32_t Module, uint32_t *Offset)
{
    if (Offset == nullptr || !_KepJ63IsFlashModuleSupported(Handle, Module)) {
        return KEP_INVALID_PARAMETER;
    }
    uint32_t bank = 0;
    KEP_STATUS status = _KepJ63GetShadowRamValidBankOffsetFromImage(Handle, Image, ImageSize, &bank);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Failed to get Shadow Ram offset from image.\n");
        return status;
    }
    if (Module == TESK_J63_MODULE_SHADOW_RAM) {
        *Offset = bank;
        return KEP_SUCCESS;
    }
    const BankedModule *row = FindBanked(Module);
    uint16_t pointer = 0;
    uint16_t control = 0;
    if (row == nullptr || !ImageWord(Image, ImageSize, bank / 2u + row->PointerWord, &pointer) ||
        !ImageWord(Image, ImageSize, bank / 2u, &control)) {
        return KEP_STATUS_FLASH_IMAGE_BAD;
    }
    uint32_t offset = PointerToBytes(pointer);
    KepDebugPrint(KEP_DEBUG_FLASH, "Module 0x%X%s offset in image: 0x%X\n", Module, row->Name, offset);
    if ((control & row->SecondBankBit) != 0) {
        uint32_t size = 0;
        status = _KepJ63GetFlashModuleSizeFromBuffer(Handle, Module, Image, ImageSize, &size);
        if (status != KEP_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Failed to read Module size from image.\n");
            return status;
        }
        offset += size;
    }
    *Offset = offset;
    return KEP_SUCCESS;
}

KEP_STATUS _KepJ63GetModuleFromComboImage(KEP_ADAPTER_HANDLE Handle, uint32_t Module, void *Image,
                                          uint32_t ImageSize, void **ModuleStart, uint32_t *ModuleSize)
{
    if (!_KepJ63IsFlashModuleSupported(Handle, Module) || Image == nullptr || ModuleStart == nullptr ||
        ModuleSize == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    uint32_t size = 0;
    if (_KepJ63GetFlashModuleSizeFromBuffer(Handle, Module, Image, ImageSize, &size) != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Failed to read Module size from image.\n");
        return KEP_STATUS_FLASH_IMAGE_BAD;
    }
    uint32_t offset = 0;
    if (_KepJ63GetFlashModuleOffsetFromImage(Handle, Image, ImageSize, Module, &offset) != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Failed to read Module offset from image.\n");
        return KEP_STATUS_FLASH_IMAGE_BAD;
    }
    // A module that does not lie wholly inside the image is refused too, so
    // that no caller reads past its end.
    if (offset > ImageSize || static_cast<uint64_t>(offset) + size > ImageSize) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Module offset = %x exceeds buf size = %x\n", offset, ImageSize);
        return KEP_INVALID_PARAMETER;
    }
    *ModuleStart = static_cast<uint8_t *>(Image) + offset;
    *ModuleSize = size;
    return KEP_SUCCESS;
}

KEP_STATUS _KepJ63GetFlashImageType(void *Buffer, uint32_t Size, uint32_t *Type)
{
    if (Buffer == nullptr || Type == nullptr || Size < kImageMinimumSize) {
        return KEP_INVALID_PARAMETER;
    }
    const uint8_t *bytes = static_cast<const uint8_t *>(Buffer);
    const uint32_t marker = static_cast<uint32_t>(bytes[kImageMarkerOffset]) |
                            (static_cast<uint32_t>(bytes[kImageMarkerOffset + 1]) << 8) |
                            (static_cast<uint32_t>(bytes[kImageMarkerOffset + 2]) << 16) |
                            (static_cast<uint32_t>(bytes[kImageMarkerOffset + 3]) << 24);
    bool zeroHead = true;
    for (uint32_t i = 0; i < kImageMarkerOffset; ++i) {
        zeroHead = zeroHead && bytes[i] == 0;
    }
    if (zeroHead && marker == kImageMarker) {
        *Type = TESK_J63_IMAGE_TYPE_HEADERED;
    } else if (std::memcmp(bytes, kPldmPackageId, sizeof(kPldmPackageId)) == 0) {
        *Type = TESK_J63_IMAGE_TYPE_PLDM;
    } else if (marker == kImageMarker) {
        *Type = TESK_J63_IMAGE_TYPE_MARKED;
    } else {
        *Type = TESK_J63_IMAGE_TYPE_PLAIN;
    }
    return KEP_SUCCESS;
}
