// Cutting one module out of a J46 or J47 combined NVM image: the valid
// shadow RAM bank, the module's pointer word in it, empty pointers, and a
// module that would run past the end of the image.
#include <cstring>

#include "kepflash.h"
#include "kepos_debug.h"
#include "tesk_flash_road.h"

namespace {

constexpr uint16_t kPointerInSectors = 0x8000;
constexpr uint16_t kPointerValueMask = 0x7FFF;
constexpr uint32_t kSectorBytes = 4096;
constexpr uint16_t kEmptyPointerLow = 0x0000;
constexpr uint16_t kEmptyPointerHigh = 0xFFFF;
constexpr uint8_t kErasedByte = 0xFF;

uint16_t WordAt(const uint8_t *Bytes, uint32_t Word)
{
    return static_cast<uint16_t>(Bytes[2 * Word] | (Bytes[2 * Word + 1] << 8));
}

KEP_STATUS Failed(const TESK_FLASH_ROAD &Road, KEP_STATUS Status)
{
    KepDebugPrint(kTeskFlashLog, "Error: %s returned %x\n", Road.GetModuleName, Status);
    return Status;
}

KEP_STATUS Empty(const TESK_FLASH_ROAD &Road, uint32_t Module, uint32_t *ModuleSize)
{
    KepDebugPrint(kTeskFlashLog, "Pointer for module %d is empty\n", Module);
    *ModuleSize = 0;
    return Failed(Road, KEP_STATUS_FLASH_REGION_EMPTY);
}

} // namespace

KEP_STATUS _KepTeskGetModuleFromComboImage(const TESK_FLASH_ROAD &Road, KEP_ADAPTER_HANDLE Handle, uint32_t Module,
                                           void *Image, uint32_t ImageSize, void **ModuleStart, uint32_t *ModuleSize)
{
    if (Image == nullptr || ModuleStart == nullptr || ModuleSize == nullptr ||
        !KepIsFlashModuleSupported(Handle, Module)) {
        return Failed(Road, KEP_INVALID_PARAMETER);
    }
    uint32_t size = 0;
    KEP_STATUS status = KepGetFlashModuleSizeFromBuffer(Handle, Module, Image, ImageSize, &size);
    if (status != KEP_SUCCESS) {
        return Failed(Road, status);
    }
    *ModuleSize = size;
    const auto *bytes = static_cast<const uint8_t *>(Image);
    if (ImageSize < 2 * Road.BankBytes) {
        KepDebugPrint(kTeskFlashLog, "Given image is too small!\n");
        return Failed(Road, KEP_STATUS_FLASH_IMAGE_BAD);
    }
    uint32_t bank = 0;
    if (!_KepTeskFindValidShadowRamBank(bytes, ImageSize, Road.BankBytes, &bank)) {
        KepDebugPrint(kTeskFlashLog, "No valid Shadow RAM bank found in image!\n");
        return Failed(Road, KEP_STATUS_FLASH_IMAGE_BAD);
    }
    if (Module == TESK_FLASH_MODULE_SHADOW_RAM) {
        *ModuleStart = static_cast<uint8_t *>(Image) + bank;
        return KEP_SUCCESS;
    }
    if (Road.J47Layout && Module == TESK_FLASH_MODULE_OPTION_ROM &&
        (WordAt(bytes + bank, TESK_J47_WORD_FLAGS) & TESK_J47_FLAGS_NO_OPTION_ROM) != 0) {
        return Failed(Road, KEP_STATUS_FLASH_REGION_EMPTY);
    }
    uint32_t word = 0;
    status = KepGetFlashModulePointerOffset(Handle, Module, &word);
    if (status != KEP_SUCCESS) {
        return Failed(Road, status);
    }
    // The J47 module 22 pointer counts from the start of the image, not of
    // the valid bank.
    const bool fromImageStart = Road.J47Layout && Module == TESK_FLASH_MODULE_J47_SMALL_22;
    const uint16_t pointer = WordAt(fromImageStart ? bytes : bytes + bank, word);
    if (pointer == kEmptyPointerLow || pointer == kEmptyPointerHigh) {
        return Empty(Road, Module, ModuleSize);
    }
    const uint32_t offset =
        (pointer & kPointerInSectors) != 0 ? (pointer & kPointerValueMask) * kSectorBytes : pointer;
    if (offset >= ImageSize || size > ImageSize - offset) {
        *ModuleSize = 0;
        KepDebugPrint(kTeskFlashLog, "Corrupted image detected!\nModuleOffset + ModuleSize exceeds buffer size\n");
        return Failed(Road, KEP_STATUS_FLASH_IMAGE_BAD);
    }
    if (fromImageStart && bytes[offset] == kErasedByte) {
        return Empty(Road, Module, ModuleSize);
    }
    *ModuleStart = static_cast<uint8_t *>(Image) + offset;
    return KEP_SUCCESS;
}

KEP_STATUS _KepJ46GetModuleFromComboImage(KEP_ADAPTER_HANDLE Handle, uint32_t Module, void *Image,
                                          uint32_t ImageSize, void **ModuleStart, uint32_t *ModuleSize)
{
    return _KepTeskGetModuleFromComboImage(kTeskJ46FlashRoad, Handle, Module, Image, ImageSize, ModuleStart,
                                           ModuleSize);
}

KEP_STATUS _KepJ47GetModuleFromComboImage(KEP_ADAPTER_HANDLE Handle, uint32_t Module, void *Image,
                                          uint32_t ImageSize, void **ModuleStart, uint32_t *ModuleSize)
{
    return _KepTeskGetModuleFromComboImage(kTeskJ47FlashRoad, Handle, Module, Image, ImageSize, ModuleStart,
                                           ModuleSize);
}

std::vector<uint16_t> _KepTeskBytesToWords(const uint8_t *Bytes, uint32_t Count)
{
    std::vector<uint16_t> words(Count / 2);
    for (uint32_t i = 0; i < words.size(); i++) {
        words[i] = WordAt(Bytes, i);
    }
    return words;
}

void _KepTeskWordsToBytes(const std::vector<uint16_t> &Words, uint8_t *Bytes)
{
    for (size_t i = 0; i < Words.size(); i++) {
        Bytes[2 * i] = static_cast<uint8_t>(Words[i] & 0xFF);
        Bytes[2 * i + 1] = static_cast<uint8_t>(Words[i] >> 8);
    }
}
