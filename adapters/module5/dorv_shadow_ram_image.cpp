// Writing a whole Shadow RAM image to a 40-gigabit device: the device's own
// fields carried into it first, then pieces of 2048 words through the NVM
// update command (word by word when the firmware refuses a piece), and one
// checksum update at the end.
#include <algorithm>
#include <vector>

#include "dorv_aq_cmds.h"
#include "dorv_flash_update.h"
#include "dorv_i.h"
#include "dorv_image_write.h"
#include "dorv_nvm_fields.h"
#include "dorv_nvm_layout.h"
#include "kepeeprom.h"
#include "kepflash.h"
#include "kepos.h"

namespace {
constexpr uint8_t kShadowRamModule = 0;
constexpr uint8_t kNoPreservation = 0;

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
} // namespace

KEP_STATUS _KepDorvWriteSharedShadowRamImage(KEP_ADAPTER_HANDLE Handle, uint16_t *ImageWords, uint32_t WordCount,
                                             uint8_t DoNotCarryMacs, uint8_t DoNotCarryPointers,
                                             uint16_t *DeviceCopy)
{
    KepDebugPrint(DORV_MODULE_DEBUG_ENTRY, "Entering %s\n", __func__);
    std::vector<uint16_t> staging(DORV_SR_WRITE_PIECE_WORDS);
    if ((_KepDorvAdapter(Handle)->InitFlags & DORV_INIT_SHADOW_RAM) == 0) {
        KepDebugPrint(DORV_MODULE_DEBUG,
                      "%s: Access to the Shadow RAM (aka EEPROM) was not initialized. Use the proper init level.\n",
                      __func__);
        return KEP_STATUS_RESOURCE_UNAVAILABLE;
    }
    if (DoNotCarryMacs == 0) {
        KEP_STATUS status = _KepDorvWriteMacAddressToImage(Handle, ImageWords, WordCount);
        if (status != KEP_SUCCESS) {
            KepDebugPrint(DORV_MODULE_DEBUG, "%s: Can not update image to write\n", __func__);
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
    KepDebugPrint(DORV_MODULE_DEBUG, "Update EEPROM Checksum - status: 0x%x\n", status);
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
