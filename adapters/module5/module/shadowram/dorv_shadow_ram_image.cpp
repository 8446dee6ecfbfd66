// Writing a whole Shadow RAM image to a 40-gigabit device: the device's own
// fields carried into it first, then pieces of 2048 words through the NVM
// update command (word by word when the firmware refuses a piece), and one
// checksum update at the end. The keep-configuration writer carries the
// device's protected blocks into the new image before it is written.
#include <algorithm>
#include <vector>

#include "dorv_aq_cmds.h"
#include "dorv_flash_update.h"
#include "dorv_i.h"
#include "dorv_image_write.h"
#include "dorv_nvm_fields.h"
#include "dorv_nvm.h"
#include "dorv_nvm_layout.h"
#include "dorv_nvm_update.h"
#include "kepdebugcategories.h"
#include "kepeeprom.h"
#include "kepflash.h"
#include "kepos_debug.h"

namespace {
constexpr uint8_t kShadowRamModule = 0;
constexpr uint8_t kNoPreservation = 0;
// The keep-configuration write keeps every kind of protected block.
constexpr uint32_t kAllProtectedKinds = 0xFFFFFFFFu;

// One piece through the firmware; false when the firmware refused it.
KEP_STATUS WritePiece(KEP_ADAPTER_HANDLE Handle, uint32_t Word, uint32_t Words, uint16_t *Staging, bool *Refused)
{
    struct dorv_hw *hw = _KepDorvHw(Handle);
    *Refused = false;
    if (KepAcquireFlashOwnership(Handle, true) != KEP_SUCCESS) {
        return KEP_STATUS_FLASH_WRITE_FAILED;
    }
    (void)_KepDorvWaitForAqEvent(Handle, 0, 0, nullptr, 0);
    std::vector<uint8_t> bytes(2u * Words);
    for (uint32_t i = 0; i < Words; i++) {
        bytes[2 * i] = static_cast<uint8_t>(Staging[i]);
        bytes[2 * i + 1] = static_cast<uint8_t>(Staging[i] >> 8);
    }
    dorv_status result = dorv_aq_update_nvm(hw, kShadowRamModule, 2u * Word, static_cast<uint16_t>(2u * Words),
                                            bytes.data(), false, kNoPreservation, nullptr);
    KEP_STATUS status = KEP_SUCCESS;
    if (result == DORV_SUCCESS) {
        status = _KepDorvWaitForNvmUpdateCompletion(Handle, DORV_MODULE_SHADOW_RAM, kShadowRamModule, 2u * Word,
                                                    2u * Words);
    } else {
        *Refused = true;
    }
    (void)KepReleaseFlashOwnership(Handle);
    return status;
}

KEP_STATUS WriteWordByWord(KEP_ADAPTER_HANDLE Handle, uint32_t Word, uint32_t Words, const uint16_t *Staging,
                           const uint16_t *DeviceCopy)
{
    for (uint32_t i = 0; i < Words; i++) {
        if (DeviceCopy != nullptr && DeviceCopy[Word + i] == Staging[i]) {
            continue;
        }
        KEP_STATUS status = KepWriteEeprom16(Handle, Word + i, Staging[i]);
        if (status != KEP_SUCCESS && status != KEP_STATUS_RO_WORD_WRITE_FAILED) {
            return status;
        }
    }
    return KEP_SUCCESS;
}

// Protected blocks with buffers of their own, as long as the list lives.
struct ProtectedBlocks {
    std::vector<struct dorv_protected_block> blocks;
    std::vector<std::vector<uint16_t>> buffers;

    uint16_t Count() const { return static_cast<uint16_t>(blocks.size()); }
    struct dorv_protected_block *Data() { return blocks.data(); }
    // A buffer for each block's size (one word at least, so that an empty
    // block still has one).
    void GiveBuffers()
    {
        buffers.resize(blocks.size());
        for (size_t i = 0; i < blocks.size(); i++) {
            buffers[i].assign(std::max<uint32_t>(blocks[i].size, 1u), 0);
            blocks[i].data = buffers[i].data();
        }
    }
};

// The protected blocks of the kinds in Kinds, sized in the given words (the
// device when none): false when they cannot be listed.
bool ListBlocks(struct dorv_hw *hw, uint32_t Kinds, const uint16_t *Words, uint32_t WordCount,
                ProtectedBlocks *List)
{
    uint16_t count = 0;
    if (dorv_get_protected_blocks(hw, nullptr, &count, Kinds, Words, WordCount) != DORV_SUCCESS) {
        return false;
    }
    List->blocks.assign(count, {});
    return count == 0 ||
           dorv_get_protected_blocks(hw, List->Data(), &count, Kinds, Words, WordCount) == DORV_SUCCESS;
}

// A caller's list of blocks, sized in the given words where the caller left
// the size to be computed; Fresh: the sizes of pointer blocks are computed
// anew.
bool CopyBlocks(struct dorv_hw *hw, const struct dorv_protected_block *Given, uint16_t Count, bool Fresh,
                const uint16_t *Words, uint32_t WordCount, ProtectedBlocks *List)
{
    List->blocks.assign(Given, Given + Count);
    for (struct dorv_protected_block &block : List->blocks) {
        block.data = nullptr;
        if (Fresh && block.is_pointer) {
            block.size = 0;
        }
        if (dorv_get_protected_block_size(hw, &block, Words, WordCount) != DORV_SUCCESS) {
            return false;
        }
    }
    return true;
}

// Carries the device's protected blocks into the new image; flash ownership
// is held by the caller.
KEP_STATUS KeepProtectedBlocks(KEP_ADAPTER_HANDLE Handle, uint16_t *ImageWords, uint32_t WordCount,
                               const uint16_t *DeviceCopy, uint32_t DeviceWords, uint32_t Kinds,
                               const struct dorv_protected_block *Given, uint16_t GivenCount)
{
    struct dorv_hw *hw = _KepDorvHw(Handle);
    ProtectedBlocks current;
    ProtectedBlocks fresh;
    if (Given != nullptr) {
        if (!CopyBlocks(hw, Given, GivenCount, false, DeviceCopy, DeviceWords, &current)) {
            KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Error: Cannot read current EEPROM blocks content!\n");
            return KEP_STATUS_EEPROM_READ_FAILED;
        }
        if (!CopyBlocks(hw, Given, GivenCount, true, ImageWords, WordCount, &fresh)) {
            KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Error: Cannot read new EEPROM blocks!\n");
            return KEP_STATUS_EEPROM_READ_FAILED;
        }
    } else {
        if (!ListBlocks(hw, Kinds, ImageWords, WordCount, &fresh)) {
            KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Error: Cannot read new EEPROM blocks!\n");
            return KEP_STATUS_EEPROM_READ_FAILED;
        }
        if (!ListBlocks(hw, Kinds, DeviceCopy, DeviceWords, &current)) {
            KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Error: Cannot read current EEPROM blocks!\n");
            return KEP_STATUS_EEPROM_READ_FAILED;
        }
        if (current.Count() != fresh.Count()) {
            KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Cannot merge config data with new EEPROM image!\n");
            return KEP_STATUS_CANNOT_MERGE_EEPROM_IMAGES;
        }
        if (current.Count() == 0) {
            return KEP_STATUS_NOT_IMPLEMENTED;
        }
    }
    // A block the new image holds at another size cannot take the device's
    // words without overwriting what follows it.
    for (uint16_t i = 0; i < current.Count(); i++) {
        if (current.blocks[i].size != fresh.blocks[i].size) {
            KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Block size mismatch at block %d!\n", static_cast<int>(i));
            return KEP_STATUS_CANNOT_MERGE_EEPROM_IMAGES;
        }
    }
    current.GiveBuffers();
    if (dorv_read_protected_blocks(hw, current.Data(), current.Count(), DeviceCopy, DeviceWords) != DORV_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Error: Cannot read current EEPROM blocks content!\n");
        return KEP_STATUS_EEPROM_READ_FAILED;
    }
    if (dorv_write_protected_blocks(hw, current.Data(), current.Count(), ImageWords, WordCount) != DORV_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Error: Cannot write current EEPROM blocks content!\n");
        return KEP_STATUS_EEPROM_WRITE_FAILED;
    }
    return KEP_SUCCESS;
}
} // namespace

KEP_STATUS _KepDorvWriteSharedShadowRamImage(KEP_ADAPTER_HANDLE Handle, uint16_t *ImageWords, uint32_t WordCount,
                                             uint8_t DoNotCarryMacs, uint8_t DoNotCarryPointers,
                                             uint16_t *DeviceCopy)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s\n", __func__);
    std::vector<uint16_t> staging(DORV_SR_WRITE_PIECE_WORDS);
    if ((_KepDorvAdapter(Handle)->InitFlags & DORV_INIT_SHADOW_RAM) == 0) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN,
                      "%s: Access to the Shadow RAM (aka EEPROM) was not initialized. Use the proper init level.\n",
                      __func__);
        return KEP_STATUS_RESOURCE_UNAVAILABLE;
    }
    if (DoNotCarryMacs == 0) {
        KEP_STATUS status = _KepDorvWriteMacAddressToImage(Handle, ImageWords, WordCount);
        if (status != KEP_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_BUS_SCAN, "%s: Can not update image to write\n", __func__);
            return status;
        }
    }
    if (DoNotCarryPointers == 0) {
        _KepDorvWritePointersToImage(Handle, ImageWords, WordCount);
    }
    uint32_t size = 0;
    KEP_STATUS status = KepGetEepromSize(Handle, &size);
    if (status != KEP_SUCCESS) {
        return status;
    }
    uint32_t total = std::min(WordCount, size);
    for (uint32_t word = 0; word < total; word += DORV_SR_WRITE_PIECE_WORDS) {
        uint32_t words = std::min(DORV_SR_WRITE_PIECE_WORDS, total - word);
        std::copy(ImageWords + word, ImageWords + word + words, staging.begin());
        bool refused = false;
        status = WritePiece(Handle, word, words, staging.data(), &refused);
        if (status == KEP_SUCCESS && refused) {
            status = WriteWordByWord(Handle, word, words, staging.data(), DeviceCopy);
        }
        if (status != KEP_SUCCESS) {
            return status;
        }
    }
    status = KepUpdateEepromChecksum(Handle);
    KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Update EEPROM Checksum - status: 0x%x\n", status);
    return status;
}

KEP_STATUS _KepDorvWriteShadowRamImage(KEP_ADAPTER_HANDLE Handle, uint16_t *ImageWords, uint32_t WordCount,
                                       uint8_t DoNotCarryMacs, void *DeviceCopy)
{
    return KepWriteSharedEepromImage(Handle, ImageWords, WordCount, DoNotCarryMacs, 0,
                                     static_cast<uint16_t *>(DeviceCopy));
}

KEP_STATUS _KepDorvWriteShadowRamImageToBuffer(KEP_ADAPTER_HANDLE Handle, uint16_t *ImageWords, uint32_t WordCount,
                                               uint8_t DoNotCarryMacs, uint16_t *Destination,
                                               uint32_t DestinationCount)
{
    if (ImageWords == nullptr || Destination == nullptr) {
        return KEP_STATUS_EEPROM_IMAGE_BAD;
    }
    if (DoNotCarryMacs == 0 && _KepDorvWriteMacAddressToImage(Handle, ImageWords, WordCount) != KEP_SUCCESS) {
        return KEP_STATUS_EEPROM_PRESERVATION_FAILED;
    }
    std::copy(ImageWords, ImageWords + std::min(DestinationCount, WordCount), Destination);
    return KEP_SUCCESS;
}

KEP_STATUS _KepDorvWriteShadowRamImageKeepConfig(KEP_ADAPTER_HANDLE Handle, uint16_t *ImageWords, uint32_t WordCount,
                                                 uint8_t WriteAfterwards, uint16_t *DeviceCopy, uint32_t Flags,
                                                 void *Blocks, uint16_t BlockCount)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s\n", __func__);
    // The update type is read from the image's bytes as a file holds them.
    std::vector<uint8_t> bytes(2u * static_cast<size_t>(WordCount));
    for (uint32_t i = 0; i < WordCount; i++) {
        bytes[2 * i] = static_cast<uint8_t>(ImageWords[i]);
        bytes[2 * i + 1] = static_cast<uint8_t>(ImageWords[i] >> 8);
    }
    uint32_t type = 0;
    KEP_STATUS status = _KepDorvGetRequiredUpdateType(Handle, &type, bytes.data(), static_cast<uint32_t>(bytes.size()));
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Can't retrieve required update type.\n");
        return status;
    }
    if (type == DORV_UPDATE_FLAT_TO_FLAT) {
        return KEP_SUCCESS;
    }
    // A device copy is the device's whole Shadow RAM.
    uint32_t deviceWords = 0;
    if (DeviceCopy != nullptr && (status = KepGetEepromSize(Handle, &deviceWords)) != KEP_SUCCESS) {
        return status;
    }
    if ((status = KepAcquireFlashOwnership(Handle, true)) != KEP_SUCCESS) {
        return status;
    }
    status = KeepProtectedBlocks(Handle, ImageWords, WordCount, DeviceCopy, deviceWords, kAllProtectedKinds,
                                 static_cast<const struct dorv_protected_block *>(Blocks), BlockCount);
    (void)KepReleaseFlashOwnership(Handle);
    if (status != KEP_SUCCESS) {
        return status;
    }
    if (type == DORV_UPDATE_STRUCTURED_TO_FLAT) {
        status = _KepDorvKeepConfigInTransitionToFlat(Handle, Flags, ImageWords, WordCount, DeviceCopy);
        if (status != KEP_SUCCESS) {
            return status;
        }
    }
    if (WriteAfterwards == 0 || type == DORV_UPDATE_STRUCTURED_TO_FLAT || type == DORV_UPDATE_FLAT_TO_STRUCTURED) {
        return KEP_SUCCESS;
    }
    return KepWriteSharedEepromImage(Handle, ImageWords, WordCount, 0, 1, DeviceCopy);
}
