// What a flash image of the generations with flash modules (MAC types 70
// and 72) must hold before the update reads anything else from it: a
// Shadow RAM bank that word 0x12's signature bits mark valid, whose checksum
// word is the one its own words give, and module pointer words (and the
// free area's size) that place their modules within the image. Each fault means a damaged image (a bank
// the chip would not load, a module the write would take from beyond the
// file), refused here before anything is written; the generic checks follow.
#include "kepbytes.h"
#include "kepflash.h"
#include "kepmactypes.h"
#include "kepoffload.h"
#include "vud_device_runflags.h"
#include "vud_eeprom_integrity.h"
#include "vud_family_image_rules.h"
#include "vud_gen_device.h"
#include "vud_log.h"
#include "vud_update_steps.h"
#include "vud_xol_device.h"

namespace {

// The modules an image of these generations may carry: the option ROM, the
// firmware, the free provisioning area and the secured module.
constexpr uint32_t kModules[] = {7, 21, 30, 37};
// The pointer words whose modules the image locates itself: the firmware's
// and the free area's, and on MAC type 72 the secured module's (word 0x4A,
// or word 0x7F0 when 0x4A is empty).
constexpr uint32_t kFirmwarePointerWord = 0x10;
constexpr uint32_t kFreeAreaPointerWord = 0x40;
constexpr uint32_t kFreeAreaSizeWord = 0x41;
constexpr uint32_t kSecuredPointerWord = 0x4A;
constexpr uint32_t kSecuredFallbackPointerWord = 0x7F0;
constexpr uint16_t kPointerEmptyLow = 0x0000;
constexpr uint16_t kPointerEmptyHigh = 0xFFFF;
// A pointer with bit 15 set counts 4 KB sectors, otherwise bytes.
constexpr uint16_t kSectorUnitsBit = 0x8000;
constexpr uint32_t kSectorShift = 12;

bool HasFlashModules(uint64_t MacType) { return MacType == KEP_MAC_TYPE_1G_70 || MacType == KEP_MAC_TYPE_1G_72; }

bool PointerEmpty(uint16_t Pointer) { return Pointer == kPointerEmptyLow || Pointer == kPointerEmptyHigh; }

uint32_t PointedByte(uint16_t Pointer)
{
    return (Pointer & kSectorUnitsBit) != 0 ? static_cast<uint32_t>(Pointer & ~kSectorUnitsBit) << kSectorShift
                                            : Pointer;
}

// The first module pointer word of the bank that points at or past the
// image's end, or 0.
uint32_t PointerOutsideImage(uint64_t MacType, const uint8_t *Bank, uint32_t BankWords, uint32_t ImageSize)
{
    uint32_t words[] = {kFirmwarePointerWord, kFreeAreaPointerWord, 0};
    if (MacType == KEP_MAC_TYPE_1G_72) {
        const bool secured = kSecuredPointerWord < BankWords && !PointerEmpty(KepGetLe16(Bank + 2 * kSecuredPointerWord));
        words[2] = secured ? kSecuredPointerWord : kSecuredFallbackPointerWord;
    }
    for (uint32_t word : words) {
        if (word == 0 || word >= BankWords) {
            continue;
        }
        const uint16_t pointer = KepGetLe16(Bank + 2 * word);
        if (!PointerEmpty(pointer) && PointedByte(pointer) >= ImageSize) {
            return word;
        }
    }
    return 0;
}

// Whether the free area the bank names (word 0x40, word 0x41 sectors) ends
// past the image: the firmware's new image is staged there.
bool FreeAreaOutsideImage(const uint8_t *Bank, uint32_t BankWords, uint32_t ImageSize)
{
    if (kFreeAreaSizeWord >= BankWords) {
        return false;
    }
    const uint16_t pointer = KepGetLe16(Bank + 2 * kFreeAreaPointerWord);
    const uint16_t sectors = KepGetLe16(Bank + 2 * kFreeAreaSizeWord);
    if (PointerEmpty(pointer) || PointerEmpty(sectors)) {
        return false;
    }
    return static_cast<uint64_t>(PointedByte(pointer)) + (static_cast<uint64_t>(sectors) << kSectorShift) > ImageSize;
}

}  // namespace

uint32_t _VudXolValidateImageForUpdate(VUD_DEVICE *Device, VUD_IMAGE_HANDLE *Image, uint32_t Mask)
{
    KEP_ADAPTER_HANDLE handle = _VudGetDeviceAdapterHandle(Device);
    const uint64_t macType = handle != nullptr ? KepGetMacType(handle) : 0;
    const VUD_FAMILY_IMAGE_RULES *rules = handle != nullptr ? _VudFindImageRules(handle) : nullptr;
    // A rollback writes back the device's own flash as it was backed up.
    if (!HasFlashModules(macType) || rules == nullptr || rules->EepromChecksum == nullptr || Image == nullptr ||
        Image->Data == nullptr || VudIsFlagSet(VUD_RUN_ROLLBACK)) {
        return _VudGenValidateImageForUpdate(Device, Image, Mask);
    }
    // The bank the chip would load: the first whose word 0x12 carries the
    // valid signature.
    void *bank = nullptr;
    uint32_t bankSize = 0;
    if (KepGetModuleFromComboImage(handle, VUD_FLASH_MODULE_SHADOW_RAM, Image->Data, Image->DataSize, &bank,
                                   &bankSize) != KEP_SUCCESS ||
        bank == nullptr || bankSize / 2 <= rules->EepromChecksum->ChecksumWord) {
        VudDebugPrint("The image has no Shadow RAM bank whose word 0x12 marks it valid.\n");
        return VUD_FLASH_BAD_IMAGE;
    }
    const auto *bytes = static_cast<const uint8_t *>(bank);
    const uint32_t words = bankSize / 2;
    const uint32_t checksumWord = rules->EepromChecksum->ChecksumWord;
    const uint16_t expected = _VudEepromChecksumFor(rules->EepromChecksum, bytes);
    if (KepGetLe16(bytes + 2 * checksumWord) != expected) {
        VudDebugPrint("Image Shadow RAM checksum 0x%04X is wrong (0x%04X expected).\n",
                      KepGetLe16(bytes + 2 * checksumWord), expected);
        return VUD_FLASH_BAD_IMAGE;
    }
    const uint32_t pointer = PointerOutsideImage(macType, bytes, words, Image->DataSize);
    if (pointer != 0) {
        VudDebugPrint("Pointer word 0x%X of the image points outside the image.\n", pointer);
        return VUD_FLASH_BAD_IMAGE;
    }
    if (FreeAreaOutsideImage(bytes, words, Image->DataSize)) {
        VudDebugPrint("The free area the image names does not lie within the image.\n");
        return VUD_FLASH_BAD_IMAGE;
    }
    for (uint32_t module : kModules) {
        const uint32_t within = _VudGenCheckModulesWithinImage(handle, Image, module, module);
        if (within != VUD_SUCCESS) {
            return within;
        }
    }
    return _VudGenValidateImageForUpdate(Device, Image, Mask);
}
