// Whole EEPROM and shadow RAM image writes of the 10-gigabit family. Before
// an image reaches the device, the words that belong to this very device
// are carried over into it: the port MAC addresses, the SAN MAC block, the
// serial MAC address, the flash-module pointers and the flash-size field,
// and, for the keep-configuration write, the protected configuration blocks
// the shared code lists. After the write the manageability CRCs and the
// checksum word are recomputed.
#include <algorithm>
#include <cstring>

#include "kepdebugcategories.h"
#include "kepeeprom.h"
#include "kepflash.h"
#include "kepmactypes.h"
#include "kepos_debug.h"
#include "kepos_memory.h"
#include "tesk_api.h"
#include "tesk_i.h"
#include "tesk_i_eeprom.h"
#include "tesk_nvm_blocks.h"

namespace {


constexpr uint32_t kWordFlashSize = 0;
constexpr uint32_t kWordFlashModule4 = 4;
constexpr uint32_t kWordFlashModule5 = 5;
constexpr uint32_t kWordLanPort0Pointer = 9;
constexpr uint32_t kWordLanPort1Pointer = 10;
constexpr uint32_t kWordManageabilityPointer = 15;
constexpr uint32_t kWordSanPointer = 40;
constexpr uint32_t kWordAlternateSanPointer = 55;
constexpr uint32_t kWordJ47FreeProvisioningPointer = 64; // flash module 30
constexpr uint32_t kWordJ47FirmwarePointer = 58;         // flash module 21
constexpr uint32_t kWordJ46FlashPointer = 62;
constexpr uint16_t kFlashSizeFieldMask = 0x0700; // bits 8-10 of word 0

constexpr uint32_t kMacWords = 3;
constexpr uint32_t kSanBlockWords = 6;
constexpr uint32_t kAlternateSanBlockWords = 6;
constexpr uint16_t kErasedWord = 0xFFFF;
constexpr uint32_t kAllCategories = 0xFFFFFFFFu;
constexpr uint32_t kFlashModeNormal = 0;

bool IsValidPointer(uint16_t Value) { return Value != 0 && Value != 0xFFFF; }

KEP_ADAPTER_STRUCTURE *AdapterOf(KEP_ADAPTER_HANDLE Handle)
{
    return _KepTeskGetHw(Handle) != nullptr ? _KepTeskGetAdapter(Handle) : nullptr;
}

bool IsJ47FamilyOrJ63(uint64_t MacType)
{
    return MacType >= KEP_MAC_TYPE_10G_J47 && MacType <= KEP_MAC_TYPE_10G_J63;
}

// Copies Count device words from DeviceFirst on into the image from
// ImageFirst on, each only when inside the image and readable.
void CopyDeviceWords(KEP_ADAPTER_STRUCTURE *Adapter, uint32_t DeviceFirst, uint16_t *Image, uint32_t ImageWords,
                     uint32_t ImageFirst, uint32_t Count)
{
    for (uint32_t i = 0; i < Count; i++) {
        uint16_t value = 0;
        if (ImageFirst + i < ImageWords && KepReadEeprom16(Adapter, DeviceFirst + i, &value) == KEP_SUCCESS) {
            Image[ImageFirst + i] = value;
        }
    }
}

// Device word Word goes into the image when it is a valid pointer and the
// image holds that word.
void KeepPointer(KEP_ADAPTER_STRUCTURE *Adapter, uint16_t *Image, uint32_t ImageWords, uint32_t Word)
{
    uint16_t value = 0;
    if (ImageWords > Word && KepReadEeprom16(Adapter, Word, &value) == KEP_SUCCESS && IsValidPointer(value)) {
        Image[Word] = value;
    }
}

// A list of protected blocks with their data buffers, given back on every
// path.
struct BlockList {
    tesk_protected_block *Blocks = nullptr;
    uint32_t Count = 0;
    ~BlockList()
    {
        if (Blocks == nullptr) {
            return;
        }
        for (uint32_t i = 0; i < Count; i++) {
            if (Blocks[i].data != nullptr) {
                KEP_FREE(Blocks[i].data);
            }
        }
        KEP_FREE(Blocks);
    }
};

// The blocks of the categories in Filter that the content (Image, or the
// device when null) holds: 0, CountFailure when they cannot be counted,
// ListFailure when they cannot be listed.
KEP_STATUS FetchBlocks(tesk_hw *Hw, uint32_t Filter, uint16_t *Image, uint32_t ImageWords, BlockList *List,
                       KEP_STATUS CountFailure, KEP_STATUS ListFailure)
{
    uint32_t count = 0;
    if (tesk_get_protected_blocks(Hw, nullptr, &count, Filter, Image, ImageWords) != TESK_SUCCESS) {
        return CountFailure;
    }
    if (count == 0) {
        return KEP_SUCCESS;
    }
    List->Blocks = static_cast<tesk_protected_block *>(KEP_ALLOCATE(count * sizeof(tesk_protected_block)));
    if (List->Blocks == nullptr) {
        return KEP_STATUS_NOT_ENOUGH_SPACE;
    }
    std::memset(static_cast<void *>(List->Blocks), 0, count * sizeof(tesk_protected_block));
    List->Count = count;
    if (tesk_get_protected_blocks(Hw, List->Blocks, &List->Count, Filter, Image, ImageWords) != TESK_SUCCESS) {
        return ListFailure;
    }
    return KEP_SUCCESS;
}

// Two lists name the same block when it comes from the same table entry:
// several entries share an index word and differ by their offset and
// category, so the index alone does not tell them apart.
bool SameBlock(const tesk_protected_block &A, const tesk_protected_block &B)
{
    return A.index == B.index && A.pointer == B.pointer && A.offset == B.offset && A.category == B.category;
}

// Keeps the current blocks that the new image also has, in their order;
// a block whose size differs in the new image cannot be merged.
KEP_STATUS _KepTeskMergeProtectedBlocks(tesk_hw *Hw, BlockList *Current, uint16_t *Image, uint32_t ImageWords)
{
    BlockList incoming;
    KEP_STATUS status = FetchBlocks(Hw, kAllCategories, Image, ImageWords, &incoming, KEP_STATUS_EEPROM_READ_FAILED,
                                    KEP_STATUS_EEPROM_READ_FAILED);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FLASH, "Error: Cannot read new EEPROM blocks!\n");
        return status;
    }
    uint32_t kept = 0;
    for (uint32_t i = 0; i < Current->Count; i++) {
        const tesk_protected_block &block = Current->Blocks[i];
        const tesk_protected_block *match = nullptr;
        for (uint32_t j = 0; j < incoming.Count && match == nullptr; j++) {
            if (SameBlock(block, incoming.Blocks[j])) {
                match = &incoming.Blocks[j];
            }
        }
        if (match == nullptr) {
            continue; // the new image has no such block: it is dropped
        }
        if (match->size != block.size) {
            KepDebugPrint(KEP_DEBUG_FLASH, "Cannot merge config data with new EEPROM image!\n");
            return KEP_STATUS_CANNOT_MERGE_EEPROM_IMAGES;
        }
        Current->Blocks[kept++] = block;
    }
    Current->Count = kept;
    return KEP_SUCCESS;
}

} // namespace


// ---- Preservation --------------------------------------------------------------------------

void _KepTeskPreserveMacAddressesInImage(KEP_ADAPTER_STRUCTURE *Adapter, uint16_t *Image, uint32_t Count)
{
    if (Adapter == nullptr || Image == nullptr) {
        return;
    }
    const uint64_t mac = Adapter->MacType;
    if (Count > kWordLanPort0Pointer) {
        for (uint32_t word : {kWordLanPort0Pointer, kWordLanPort1Pointer}) {
            if (word >= Count) {
                break;
            }
            uint16_t device = 0;
            const uint16_t image = Image[word];
            if (KepReadEeprom16(Adapter, word, &device) == KEP_SUCCESS && IsValidPointer(device) &&
                IsValidPointer(image)) {
                CopyDeviceWords(Adapter, device + 1u, Image, Count, image + 1u, kMacWords);
            }
        }
    }
    if (mac >= KEP_MAC_TYPE_10G_J23 && Count > kWordAlternateSanPointer &&
        IsValidPointer(Image[kWordAlternateSanPointer])) {
        const uint32_t first = Image[kWordAlternateSanPointer];
        for (uint32_t i = 0; i < kAlternateSanBlockWords && first + i < Count; i++) {
            Image[first + i] = kErasedWord;
        }
    }
    if (mac == KEP_MAC_TYPE_10G_J23 || mac == KEP_MAC_TYPE_10G_J46 || mac == KEP_MAC_TYPE_10G_J47) {
        uint16_t serial[kMacWords] = {};
        uint32_t location = 0;
        bool found = false;
        if (_KepITeskReadSerialMacAddress(Adapter, serial) == KEP_SUCCESS &&
            _KepTeskGetSerialMacAddressLocation(Adapter, Image, Count, &location, &found) == KEP_SUCCESS && found) {
            for (uint32_t i = 0; i < kMacWords && location + i < Count; i++) {
                Image[location + i] = serial[i];
            }
        }
    }
    if (mac >= KEP_MAC_TYPE_10G_J23 && Count > kWordSanPointer) {
        uint16_t device = 0;
        const uint16_t image = Image[kWordSanPointer];
        if (KepReadEeprom16(Adapter, kWordSanPointer, &device) == KEP_SUCCESS && IsValidPointer(device) &&
            IsValidPointer(image)) {
            CopyDeviceWords(Adapter, device, Image, Count, image, kSanBlockWords);
        }
    }
}

void _KepTeskPreserveFlashPointersInImage(KEP_ADAPTER_STRUCTURE *Adapter, uint16_t *Image, uint32_t Count)
{
    if (Adapter == nullptr || Image == nullptr || Adapter->EepromInfo.Kind != KEP_EEPROM_KIND_SHADOW_RAM) {
        return;
    }
    const uint64_t mac = Adapter->MacType;
    if (mac == KEP_MAC_TYPE_10G_J46) {
        for (uint32_t word : {kWordJ46FlashPointer, kWordManageabilityPointer, kWordFlashModule4, kWordFlashModule5}) {
            KeepPointer(Adapter, Image, Count, word);
        }
    } else if (IsJ47FamilyOrJ63(mac)) {
        KeepPointer(Adapter, Image, Count, kWordJ47FreeProvisioningPointer);
        KeepPointer(Adapter, Image, Count, kWordJ47FirmwarePointer);
        if (mac == KEP_MAC_TYPE_10G_J47) {
            KeepPointer(Adapter, Image, Count, kWordFlashModule4);
        }
        KeepPointer(Adapter, Image, Count, kWordFlashModule5);
    }
    uint16_t device = 0;
    if (Count > 0 && KepReadEeprom16(Adapter, kWordFlashSize, &device) == KEP_SUCCESS) {
        Image[kWordFlashSize] =
            static_cast<uint16_t>((Image[kWordFlashSize] & ~kFlashSizeFieldMask) | (device & kFlashSizeFieldMask));
    }
}

// ---- Image writes ----------------------------------------------------------------------------

KEP_STATUS _KepTeskWriteSharedEepromImage(KEP_ADAPTER_HANDLE Handle, uint16_t *Image, uint32_t Count,
                                          uint8_t SkipAddressPreservation, uint8_t SkipPointerPreservation,
                                          uint16_t *Current)
{
    KEP_ADAPTER_STRUCTURE *adapter = AdapterOf(Handle);
    if (adapter == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (Image == nullptr || Count == 0) {
        return KEP_STATUS_EEPROM_IMAGE_BAD;
    }
    uint32_t size = 0;
    KEP_STATUS status = KepGetEepromSize(Handle, &size);
    if (status != KEP_SUCCESS) {
        return status;
    }
    // Without an EEPROM to write, nothing may pass for written.
    if (size == 0) {
        return KEP_STATUS_EEPROM_WRITE_FAILED;
    }
    const uint32_t flashMode = KepGetFlashMode(Handle);
    if (SkipAddressPreservation == 0) {
        _KepTeskPreserveMacAddressesInImage(adapter, Image, Count);
    }
    const uint32_t words = std::min(Count, size);
    if (adapter->MacType <= KEP_MAC_TYPE_10G_J47 || flashMode != kFlashModeNormal) {
        if (SkipPointerPreservation == 0) {
            _KepTeskPreserveFlashPointersInImage(adapter, Image, Count);
        }
        (void)KepUpdateEepromSizeWord(Handle, Image, 1, nullptr);
        if (KepWriteEepromBuffer16(Handle, 0, words, Image) == KEP_SUCCESS) {
            return KepUpdateEepromChecksumAndCrc(Handle);
        }
    }
    KepDebugPrint(KEP_DEBUG_FLASH, "Writing EEPOM buffer did ont succeed, trying write by word");
    for (uint32_t word = 0; word < words; word++) {
        if (Current != nullptr && Current[word] == Image[word]) {
            continue;
        }
        status = KepWriteEeprom16(Handle, word, Image[word]);
        if (status != KEP_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_FLASH, "Writing EEPOM word failed, terminating the loop.");
            // A partly written image keeps the checksum it had, so that it
            // does not pass for a whole one.
            return status;
        }
    }
    return KepUpdateEepromChecksumAndCrc(Handle);
}

KEP_STATUS _KepTeskWriteEepromImage(KEP_ADAPTER_HANDLE Handle, uint16_t *Image, uint32_t Count,
                                    uint8_t SkipAddressPreservation, void *Current)
{
    return _KepTeskWriteSharedEepromImage(Handle, Image, Count, SkipAddressPreservation, 0,
                                          static_cast<uint16_t *>(Current));
}

KEP_STATUS KepTeskWriteEepromImageKeepConfig(KEP_ADAPTER_HANDLE Handle, uint16_t *Image, uint32_t Count,
                                             uint8_t WriteToDevice, uint16_t *Current, uint32_t ClassMask,
                                             void *Blocks, uint16_t BlockCount)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Entering KepTeskWriteEepromImageKeepConfig\n");
    BlockList current;
    current.Blocks = static_cast<tesk_protected_block *>(Blocks);
    current.Count = Blocks != nullptr ? BlockCount : 0;
    tesk_hw *hw = _KepTeskGetHw(Handle);
    if (hw == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (Image == nullptr || Count == 0) {
        return KEP_STATUS_EEPROM_IMAGE_BAD;
    }
    KEP_STATUS status = KEP_SUCCESS;
    if (current.Blocks == nullptr) {
        status = FetchBlocks(hw, ClassMask, Current, Count, &current, KEP_STATUS_NOT_IMPLEMENTED,
                             KEP_STATUS_EEPROM_READ_FAILED);
        if (status != KEP_SUCCESS) {
            if (status == KEP_STATUS_EEPROM_READ_FAILED) {
                KepDebugPrint(KEP_DEBUG_FLASH, "Error: Cannot read current EEPROM blocks!\n");
            }
            return status;
        }
    }
    if ((status = _KepTeskMergeProtectedBlocks(hw, &current, Image, Count)) != KEP_SUCCESS) {
        return status;
    }
    for (uint32_t i = 0; i < current.Count; i++) {
        current.Blocks[i].data = nullptr;
    }
    for (uint32_t i = 0; i < current.Count; i++) {
        const uint32_t words = std::max<uint32_t>(current.Blocks[i].size, 1u);
        current.Blocks[i].data = static_cast<uint16_t *>(KEP_ALLOCATE(words * sizeof(uint16_t)));
        if (current.Blocks[i].data == nullptr) {
            return KEP_STATUS_NOT_ENOUGH_SPACE;
        }
    }
    if (current.Count != 0) {
        if (tesk_read_protected_blocks(hw, current.Blocks, current.Count, Current, Count) != TESK_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_FLASH, "Error: Cannot read current EEPROM blocks content!\n");
            return KEP_STATUS_EEPROM_READ_FAILED;
        }
        if (tesk_write_protected_blocks(hw, current.Blocks, current.Count, Image, Count) != TESK_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_FLASH, "Error: Cannot write current EEPROM blocks content!\n");
            return KEP_STATUS_EEPROM_WRITE_FAILED;
        }
    }
    if (WriteToDevice != 0) {
        return KepWriteEepromImage(Handle, Image, Count, 1, Current);
    }
    return KEP_SUCCESS;
}

KEP_STATUS _KepTeskWriteShadowRamImageToBuffer(KEP_ADAPTER_HANDLE Handle, uint16_t *Source, uint32_t SourceWords,
                                               uint8_t SkipAddressPreservation, uint16_t *Destination,
                                               uint32_t DestinationWords)
{
    KEP_ADAPTER_STRUCTURE *adapter = AdapterOf(Handle);
    if (adapter == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    if (Source == nullptr || Destination == nullptr) {
        return KEP_STATUS_EEPROM_IMAGE_BAD;
    }
    if (SkipAddressPreservation == 0) {
        _KepTeskPreserveMacAddressesInImage(adapter, Source, SourceWords);
    }
    const uint32_t words = std::min(SourceWords, DestinationWords);
    (void)KepUpdateEepromSizeWord(Handle, Source, 1, nullptr);
    std::memcpy(Destination, Source, words * sizeof(uint16_t));
    return KEP_SUCCESS;
}
