// The two image writers of the 1-gigabit module and the Shadow RAM image
// built into a buffer. An image is written word by word; words the device
// already holds (the optional current content) are skipped; the first
// failing word ends the write, and only a complete write has the
// manageability CRCs and the software checksum recomputed. Unless the
// caller asks for the image's MAC addresses, the device's are copied into
// the image first, so that an image made on one adapter keeps the identity
// of the adapter it is written to.
#include "kepdebugcategories.h"
#include "olvi_image.h"

#include "kepeeprom.h"
#include "kepfunctiontable.h"
#include "kepmactypes.h"
#include "kepos_debug.h"
#include "kepregister.h"
#include "olvi_eeprom.h"
#include "olvi_i.h"
#include "olvi_flash.h"

namespace {

constexpr uint8_t kWriteImageMacAddresses = 0x01;
constexpr uint32_t kFirstWordAfterMac = OLVI_IMAGE_MAC_BLOCK_WORDS;

// Word 0x12 of MAC ids 30 and 31 with a flash-backed NVM: these bits come
// from the image, bit 2 marks a part with 4,096-byte sectors, and the rest
// is fixed per MAC id.
constexpr uint16_t kSizeWordKeptBits = 0x0053;  // bits 0, 1, 4, 6
constexpr uint16_t kSizeWord4kSectors = 0x0004;
constexpr uint16_t kSizeWordFixedQ39 = 0x7E90;  // MAC id 31
constexpr uint16_t kSizeWordFixedQ38 = 0x7E00;  // MAC id 30
constexpr uint32_t kFourKSector = 4096;
constexpr uint32_t kFlashSizeUnitShift = 7;
constexpr uint32_t kNoFlashSizeBit = 32;
constexpr uint16_t kFlashSizeFieldKeep = 0xF0FF;
constexpr uint32_t kFlashSizeCodeMax = 15; // bits 11-8
constexpr uint32_t kMinWordsForFlashSize = 16;
constexpr uint32_t kMinWordsForFirstOpcode = 75;  // more than 74 words

constexpr uint32_t kBlocks[OLVI_IMAGE_MAC_BLOCKS_MAX] = {0x000, 0x080, 0x0C0, 0x100};

// MAC id 72's firmware-owned words: the firmware, free-area and option-ROM
// module pointers and the two words at 0x7F0.
constexpr uint32_t kFirmwareOwnedQ71[] = {0x10, 0x40, 0x4A, 0x7F0, 0x7F1};

// Which words the loop leaves out, besides those equal to the current content.
struct SKIP_RULES {
    const uint16_t *Current;
    bool SkipWord12;       // written already through the firmware patch
    bool FirmwareOwned;    // MAC id 72
};

bool Skipped(const SKIP_RULES &Rules, const uint16_t *Image, uint32_t Word)
{
    if (Rules.Current != nullptr && Rules.Current[Word] == Image[Word]) {
        return true;
    }
    if (Rules.SkipWord12 && Word == OLVI_EEPROM_SIZE_WORD) {
        return true;
    }
    return Rules.FirmwareOwned && _KepOlviIsQ71FirmwareOwnedWord(Word);
}

// Words First..WordCount-1 one by one; the first failure is the result.
KEP_STATUS WriteWords(KEP_ADAPTER_HANDLE Handle, const uint16_t *Image, uint32_t First, uint32_t WordCount,
                      const SKIP_RULES &Rules)
{
    for (uint32_t word = First; word < WordCount; word++) {
        if (Skipped(Rules, Image, word)) {
            continue;
        }
        const KEP_STATUS status = _KepOlviWriteEeprom16(Handle, word, Image[word]);
        if (status != KEP_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_EEPROM, "Writing EEPROM word 0x%X failed: 0x%X\n", word, status);
            return status;
        }
    }
    return KEP_SUCCESS;
}

// Position of the lowest set bit, or 32 when none is set.
uint32_t LowestSetBit(uint32_t Value)
{
    for (uint32_t bit = 0; bit < 32; bit++) {
        if ((Value & (1u << bit)) != 0) {
            return bit;
        }
    }
    return kNoFlashSizeBit;
}

// MAC ids 30 and 31 with a flash-backed NVM: the image's flash words are
// made to describe the identified part.
KEP_STATUS AdjustFlashWords(KEP_ADAPTER_HANDLE Handle, KEP_ADAPTER_STRUCTURE *Adapter, uint16_t *Image,
                            uint32_t WordCount)
{
    const KEP_STATUS status = _KepOlviMapAndIdFlash(Handle);
    if (status != KEP_SUCCESS) {
        // Without the part's facts the image's flash words would be guesses.
        KepDebugPrint(KEP_DEBUG_EEPROM, "Cannot identify the flash for the image: 0x%X\n", status);
        return status;
    }
    const KEP_FLASH_INFO &flash = Adapter->FlashInfo;
    const bool q39 = Adapter->MacType == KEP_MAC_TYPE_1G_31;
    if (WordCount > OLVI_IMAGE_FLASH_OPCODE_WORD) {
        Image[OLVI_IMAGE_FLASH_OPCODE_WORD] = static_cast<uint16_t>((Image[OLVI_IMAGE_FLASH_OPCODE_WORD] & 0x00FF) |
                                                                    (flash.SmallSectorEraseOpcode << 8));
    }
    if (WordCount > OLVI_EEPROM_SIZE_WORD) {
        uint16_t bits = static_cast<uint16_t>(Image[OLVI_EEPROM_SIZE_WORD] & kSizeWordKeptBits);
        if (flash.SmallSectorSize == kFourKSector) {
            bits |= kSizeWord4kSectors;
        }
        Image[OLVI_EEPROM_SIZE_WORD] = static_cast<uint16_t>(bits | (q39 ? kSizeWordFixedQ39 : kSizeWordFixedQ38));
    }
    if (q39 && WordCount >= kMinWordsForFlashSize) {
        // The size code has bits 11-8 of the word: a code that does not fit
        // (no size bit, or a part too large to name) leaves the image's word
        // as it is instead of spilling into the bits above the field.
        const uint32_t n = LowestSetBit(flash.FlashSize >> kFlashSizeUnitShift);
        if (n <= kFlashSizeCodeMax) {
            Image[OLVI_IMAGE_FLASH_SIZE_WORD] =
                static_cast<uint16_t>((Image[OLVI_IMAGE_FLASH_SIZE_WORD] & kFlashSizeFieldKeep) | (n << 8));
        }
    }
    if (WordCount >= kMinWordsForFirstOpcode) {
        Image[OLVI_IMAGE_FLASH_FIRST_OPCODE_WORD] = static_cast<uint16_t>(flash.ChipEraseOpcode << 8);
    }
    return KEP_SUCCESS;
}

void ClearEecdEmulationBit(KEP_ADAPTER_HANDLE Handle)
{
    uint32_t eecd = 0;
    if (KepReadMacRegister32(Handle, OLVI_REGISTER_EECD, &eecd) == KEP_SUCCESS) {
        (void)KepWriteMacRegister32(Handle, OLVI_REGISTER_EECD, eecd & ~OLVI_EECD_EMULATION_BIT);
    }
}

// The common first steps of both writers: the adapter and image checked, the EEPROM size, the device's
// MAC addresses kept unless asked otherwise, the count clipped.
KEP_STATUS Prepare(KEP_ADAPTER_HANDLE Handle, uint16_t *Image, uint32_t *WordCount, uint8_t Flags, uint32_t *Size,
                   KEP_ADAPTER_STRUCTURE **Adapter)
{
    KEP_STATUS status = _KepOlviImageAdapter(Handle, Image, Adapter);
    if (status != KEP_SUCCESS) {
        return status;
    }
    status = _KepOlviGetEepromSize(Handle, Size);
    if (status != KEP_SUCCESS) {
        return status;
    }
    if ((Flags & kWriteImageMacAddresses) == 0) {
        status = _KepOlviKeepDeviceMacAddressesInImage(Handle, Image, *WordCount);
        if (status != KEP_SUCCESS) {
            return status;
        }
    }
    if (*WordCount > *Size) {
        *WordCount = *Size;
    }
    return KEP_SUCCESS;
}

} // namespace

bool _KepOlviIsQ71FirmwareOwnedWord(uint32_t Word)
{
    for (uint32_t owned : kFirmwareOwnedQ71) {
        if (owned == Word) {
            return true;
        }
    }
    return false;
}

uint32_t _KepOlviMacAddressBlockCount(uint64_t MacId)
{
    if (MacId == KEP_MAC_TYPE_1G_20) {
        return 2;
    }
    const bool single = MacId == KEP_MAC_TYPE_1G_31 || (MacId >= KEP_MAC_TYPE_1G_50 && MacId <= KEP_MAC_TYPE_1G_55) ||
                        (MacId >= KEP_MAC_TYPE_1G_57 && MacId <= KEP_MAC_TYPE_1G_64) ||
                        (MacId >= KEP_MAC_TYPE_1G_70 && MacId <= KEP_MAC_TYPE_1G_72);
    return single ? 1u : OLVI_IMAGE_MAC_BLOCKS_MAX;
}

KEP_STATUS _KepOlviImageAdapter(KEP_ADAPTER_HANDLE Handle, const uint16_t *Image, KEP_ADAPTER_STRUCTURE **Adapter)
{
    *Adapter = _KepOlviValidAdapter(Handle);
    if (*Adapter == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    return Image == nullptr ? KEP_STATUS_EEPROM_IMAGE_BAD : KEP_SUCCESS;
}

uint32_t _KepOlviMacAddressBlockWord(uint32_t Block) { return Block < OLVI_IMAGE_MAC_BLOCKS_MAX ? kBlocks[Block] : 0; }

KEP_STATUS _KepOlviKeepDeviceMacAddressesInImage(KEP_ADAPTER_HANDLE Handle, uint16_t *Image, uint32_t WordCount)
{
    KEP_ADAPTER_STRUCTURE *adapter = nullptr;
    const KEP_STATUS checked = _KepOlviImageAdapter(Handle, Image, &adapter);
    if (checked != KEP_SUCCESS) {
        return checked;
    }
    const uint32_t blocks = _KepOlviMacAddressBlockCount(adapter->MacType);
    for (uint32_t block = 0; block < blocks; block++) {
        for (uint32_t i = 0; i < OLVI_IMAGE_MAC_BLOCK_WORDS; i++) {
            const uint32_t word = kBlocks[block] + i;
            if (word >= WordCount) {
                continue;
            }
            uint16_t value = 0;
            const KEP_STATUS status = KepReadEeprom16(Handle, word, &value);
            if (status != KEP_SUCCESS) {
                // Writing the image's address instead would lose the device's.
                KepDebugPrint(KEP_DEBUG_EEPROM, "Cannot read the device's MAC address word 0x%X: 0x%X\n", word,
                              status);
                return status;
            }
            Image[word] = value;
        }
    }
    if (adapter->MacType >= KEP_MAC_TYPE_1G_67 && WordCount >= OLVI_IMAGE_ALT_MAC_MIN_WORDS) {
        const uint16_t pointer = Image[OLVI_IMAGE_ALT_MAC_POINTER];
        if (pointer != 0x0000 && pointer != 0xFFFF) {
            _KepOlviBlankAltMacTable(Image, WordCount, pointer, blocks);
        }
    }
    return KEP_SUCCESS;
}

KEP_STATUS _KepOlviWriteEepromImage(KEP_ADAPTER_HANDLE Handle, uint16_t *Image, uint32_t WordCount, uint8_t Flags,
                                    void *Current)
{
    KEP_ADAPTER_STRUCTURE *adapter = nullptr;
    uint32_t size = 0;
    KEP_STATUS status = Prepare(Handle, Image, &WordCount, Flags, &size, &adapter);
    if (status != KEP_SUCCESS) {
        return status;
    }
    SKIP_RULES rules = {static_cast<const uint16_t *>(Current), false, false};
    const uint64_t macId = adapter->MacType;
    if (macId == KEP_MAC_TYPE_1G_30 || macId == KEP_MAC_TYPE_1G_31) {
        if (_KepOlviIsFlashNvmDevice(Handle)) {
            status = AdjustFlashWords(Handle, adapter, Image, WordCount);
            if (status != KEP_SUCCESS) {
                return status;
            }
        } else {
            (void)_KepOlviUpdateEepromSizeWord(Handle, Image, WordCount, nullptr);
        }
        if (adapter->EepromInfo.Kind == KEP_EEPROM_KIND_SHADOW_RAM) {
            ClearEecdEmulationBit(Handle);
        }
    } else {
        (void)_KepOlviUpdateEepromSizeWord(Handle, Image, WordCount, nullptr);
        uint16_t deviceWord12 = 0;
        const KEP_STATUS read = KepReadEeprom16(Handle, OLVI_EEPROM_SIZE_WORD, &deviceWord12);
        if (macId == KEP_MAC_TYPE_1G_20 && read == KEP_SUCCESS && WordCount > OLVI_EEPROM_SIZE_WORD &&
            deviceWord12 != Image[OLVI_EEPROM_SIZE_WORD] && deviceWord12 != 0xFFFF &&
            _KepOlviIsEepromWord12Locked(Handle)) {
            status = _KepOlviWriteWord12WithFirmwarePatch(Handle, Image[OLVI_EEPROM_SIZE_WORD], size);
            if (status != KEP_SUCCESS) {
                // The patch is this write's word 0x12: its failure ends the write.
                KepDebugPrint(KEP_DEBUG_EEPROM, "Writing the locked word 0x12 failed: 0x%X\n", status);
                return status;
            }
            rules.SkipWord12 = true;
        }
    }
    status = WriteWords(Handle, Image, 0, WordCount, rules);
    if (status == KEP_SUCCESS) {
        status = KepUpdateEepromChecksumAndCrc(Handle);
    }
    uint16_t word0 = 0;
    (void)KepReadEeprom16(Handle, 0, &word0);
    if (adapter->EepromInfo.Kind == KEP_EEPROM_KIND_SPI) {
        (void)_KepOlviRequestEepromReread(Handle);
    }
    return status;
}

KEP_STATUS _KepOlviWriteEepromImage2(KEP_ADAPTER_HANDLE Handle, uint16_t *Image, uint32_t WordCount, uint8_t Flags,
                                     void *Current)
{
    KEP_ADAPTER_STRUCTURE *adapter = nullptr;
    uint32_t size = 0;
    KEP_STATUS status = Prepare(Handle, Image, &WordCount, Flags, &size, &adapter);
    if (status != KEP_SUCCESS) {
        return status;
    }
    const uint32_t first = (Flags & kWriteImageMacAddresses) == 0 ? kFirstWordAfterMac : 0;
    (void)_KepOlviUpdateEepromSizeWord(Handle, Image, WordCount, nullptr);
    const SKIP_RULES rules = {static_cast<const uint16_t *>(Current), false,
                              adapter->MacType == KEP_MAC_TYPE_1G_72};
    status = WriteWords(Handle, Image, first, WordCount, rules);
    if (status == KEP_SUCCESS) {
        status = KepUpdateEepromChecksumAndCrc(Handle);
    }
    if (adapter->EepromInfo.Kind == KEP_EEPROM_KIND_SPI) {
        (void)_KepOlviRequestEepromReread(Handle);
    }
    return status;
}

KEP_STATUS _KepOlviWriteShadowRamImageToBuffer(KEP_ADAPTER_HANDLE Handle, uint16_t *Source, uint32_t SourceWords,
                                               uint8_t Flags, uint16_t *Destination, uint32_t DestinationWords)
{
    if (Handle == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    if (_KepOlviValidAdapter(Handle) == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (Source == nullptr || Destination == nullptr) {
        return KEP_STATUS_EEPROM_IMAGE_BAD;
    }
    uint32_t first = 0;
    if (Flags == 0) {
        const KEP_STATUS status = _KepOlviKeepDeviceMacAddressesInImage(Handle, Source, SourceWords);
        if (status != KEP_SUCCESS) {
            return status;
        }
        first = kFirstWordAfterMac;
    }
    if (DestinationWords > SourceWords) {
        DestinationWords = SourceWords;
    }
    (void)KepUpdateEepromSizeWord(Handle, Source, SourceWords, nullptr);
    const bool copyPortBlocks = (Flags & kWriteImageMacAddresses) != 0;
    for (uint32_t word = first; word < DestinationWords; word++) {
        bool portBlock = false;
        for (uint32_t block = 1; block < OLVI_IMAGE_MAC_BLOCKS_MAX; block++) {
            if (word >= kBlocks[block] && word < kBlocks[block] + OLVI_IMAGE_MAC_BLOCK_WORDS) {
                portBlock = true;
            }
        }
        if (portBlock && !copyPortBlocks) {
            continue;
        }
        Destination[word] = Source[word];
    }
    return KEP_SUCCESS;
}
