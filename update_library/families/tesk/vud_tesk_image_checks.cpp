// What a J46 or J47 flash image must hold before the update reads anything
// else from it: no more bytes than the device's flash, a Shadow RAM bank
// whose checksum word is the one its own words give, and modules that lie
// within the image where its pointer words place them. Each fault means a
// damaged image (a bank the firmware would refuse, bytes beyond the part, a
// module the write would stop at), refused here before anything is
// written; the generic checks follow.
#include "kepflash.h"
#include "kepmactypes.h"
#include "kepoffload.h"
#include "vud_device_runflags.h"
#include "vud_gen_device.h"
#include "vud_log.h"
#include "vud_tesk_device.h"
#include "vud_update_steps.h"

namespace {

constexpr uint16_t kChecksumTarget = 0xBABA;
constexpr uint32_t kChecksumWord = 0x3F;
constexpr uint32_t kPhyPointer = 0x04;
constexpr uint32_t kOptionRomPointer = 0x05;
constexpr uint16_t kNoPointer = 0xFFFF;

struct FixedSection {
    uint32_t Pointer; // 0: no more
    uint32_t Words;   // summed from the pointed-to word on
};

// The words a generation's checksum covers: words 0 to CoveredWords - 1
// but the checksum word, and the sections of the pointer words from
// FirstPointer to LastPointer but the PHY's and the option ROM's: a fixed
// section its words, any other the words after its length word.
struct ChecksumLayout {
    uint64_t FirstMacType;
    uint64_t LastMacType;
    uint32_t CoveredWords;
    uint32_t FirstPointer;
    uint32_t LastPointer;
    FixedSection Fixed[3];
};

const ChecksumLayout kLayouts[] = {
    {KEP_MAC_TYPE_10G_J46, KEP_MAC_TYPE_10G_J46, 0x3F, 0x03, 0x0E, {}},
    {KEP_MAC_TYPE_10G_J47, KEP_MAC_TYPE_10G_J47EM_A, 0x42, 0x02, 0x0E, {{0x06, 0x24}, {0x07, 8}, {0x08, 8}}},
};

const ChecksumLayout *LayoutOf(uint64_t MacType)
{
    for (const ChecksumLayout &layout : kLayouts) {
        if (MacType >= layout.FirstMacType && MacType <= layout.LastMacType) {
            return &layout;
        }
    }
    return nullptr;
}

uint16_t WordAt(const uint8_t *Bank, uint32_t Words, uint32_t Index)
{
    return Index < Words ? static_cast<uint16_t>(Bank[2 * Index] | Bank[2 * Index + 1] << 8) : kNoPointer;
}

uint16_t SumRange(const uint8_t *Bank, uint32_t Words, uint32_t First, uint32_t Count)
{
    uint16_t sum = 0;
    for (uint32_t i = 0; i < Count && First + i < Words; i++) {
        sum = static_cast<uint16_t>(sum + WordAt(Bank, Words, First + i));
    }
    return sum;
}

uint32_t FixedWords(const ChecksumLayout &Layout, uint32_t Pointer)
{
    for (const FixedSection &fixed : Layout.Fixed) {
        if (fixed.Pointer == Pointer && fixed.Words != 0) {
            return fixed.Words;
        }
    }
    return 0;
}

// The checksum word the bank's covered words call for.
uint16_t ChecksumOf(const ChecksumLayout &Layout, const uint8_t *Bank, uint32_t Words)
{
    uint16_t sum = 0;
    for (uint32_t i = 0; i < Layout.CoveredWords; i++) {
        if (i != kChecksumWord) {
            sum = static_cast<uint16_t>(sum + WordAt(Bank, Words, i));
        }
    }
    for (uint32_t pointerWord = Layout.FirstPointer; pointerWord <= Layout.LastPointer; pointerWord++) {
        const uint16_t pointer = WordAt(Bank, Words, pointerWord);
        if (pointerWord == kPhyPointer || pointerWord == kOptionRomPointer || pointer == 0 || pointer == kNoPointer ||
            pointer >= Words) {
            continue;
        }
        const uint32_t fixed = FixedWords(Layout, pointerWord);
        if (fixed != 0) {
            sum = static_cast<uint16_t>(sum + SumRange(Bank, Words, pointer, fixed));
            continue;
        }
        const uint16_t length = WordAt(Bank, Words, pointer);
        if (length != 0 && length != kNoPointer && static_cast<uint32_t>(pointer) + length < Words) {
            sum = static_cast<uint16_t>(sum + SumRange(Bank, Words, pointer + 1u, length));
        }
    }
    return static_cast<uint16_t>(kChecksumTarget - sum);
}

}  // namespace

uint32_t _VudTeskValidateImageForUpdate(VUD_DEVICE *Device, VUD_IMAGE_HANDLE *Image, uint32_t Mask)
{
    KEP_ADAPTER_HANDLE handle = _VudGetDeviceAdapterHandle(Device);
    const ChecksumLayout *layout = handle != nullptr ? LayoutOf(KepGetMacType(handle)) : nullptr;
    if (layout == nullptr || Image == nullptr || Image->Data == nullptr) {
        return _VudGenValidateImageForUpdate(Device, Image, Mask);
    }
    uint32_t flashSize = 0;
    if (KepGetFlashSize(handle, &flashSize) == KEP_SUCCESS && flashSize != 0 && Image->DataSize > flashSize) {
        VudDebugPrint("Image size 0x%X exceeds the flash size 0x%X.\n", Image->DataSize, flashSize);
        return VUD_FLASH_BAD_IMAGE;
    }
    // A rollback writes back the device's own flash as it was backed up.
    void *bank = nullptr;
    uint32_t bankSize = 0;
    if (!VudIsFlagSet(VUD_RUN_ROLLBACK) &&
        KepGetModuleFromComboImage(handle, VUD_FLASH_MODULE_SHADOW_RAM, Image->Data, Image->DataSize, &bank,
                                   &bankSize) == KEP_SUCCESS &&
        bank != nullptr && bankSize / 2 > kChecksumWord) {
        const auto *bytes = static_cast<const uint8_t *>(bank);
        const uint32_t words = bankSize / 2;
        const uint16_t expected = ChecksumOf(*layout, bytes, words);
        if (WordAt(bytes, words, kChecksumWord) != expected) {
            VudDebugPrint("Image Shadow RAM checksum 0x%04X is wrong (0x%04X expected).\n",
                          WordAt(bytes, words, kChecksumWord), expected);
            return VUD_FLASH_BAD_IMAGE;
        }
    }
    const uint32_t within = _VudGenCheckModulesWithinImage(handle, Image, VUD_FIRST_IMAGE_MODULE, VUD_LAST_IMAGE_MODULE);
    if (within != VUD_SUCCESS) {
        return within;
    }
    return _VudGenValidateImageForUpdate(Device, Image, Mask);
}
