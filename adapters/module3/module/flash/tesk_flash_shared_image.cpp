// The J47 whole-image writes: the shared image (validation, the shadow RAM
// with the device's free-area words, every module, the shadow RAM again),
// the plain image write of every module, and the fixed-flash image write
// and verification that first mend the shadow RAM inside the image (the
// device's addresses and a checksum over them).
#include "kepeeprom.h"
#include "kepflash.h"
#include "kepflashimage.h"
#include "kepflashlayer.h"
#include "kepos_debug.h"
#include "tesk_J47_eeprom.h"
#include "tesk_flash_road.h"
#include "tesk_i.h"
#include "tesk_i_eeprom.h"

namespace {

KEP_STATUS SharedFailed(KEP_STATUS Status)
{
    KepDebugPrint(kTeskFlashLog, "Error: Problem updating module %x\n", TESK_FLASH_MODULE_SHADOW_RAM);
    KepDebugPrint(kTeskFlashLog, "Error: _KepJ47WriteSharedFlashImageEx returned %x\n", Status);
    return Status;
}

// The device's free-area pointer and size put into the words, and the
// words written as the shadow RAM.
KEP_STATUS WriteShadowRam(KEP_ADAPTER_HANDLE Handle, std::vector<uint16_t> &Words, uint32_t Flags)
{
    for (uint32_t word : {TESK_J47_WORD_FPA_POINTER, TESK_J47_WORD_FPA_SIZE}) {
        if (word >= Words.size()) {
            return KEP_STATUS_FLASH_IMAGE_BAD;
        }
        const KEP_STATUS status = KepReadEeprom16(Handle, word, &Words[word]);
        if (status != KEP_SUCCESS) {
            return status;
        }
    }
    KepDebugPrint(kTeskFlashLog, "Writing EEPROM portion of shared flash image.\n");
    const uint8_t skipAddresses = (Flags & TESK_IMAGE_FLAG_SKIP_ADDRESS_PRESERVATION) != 0 ? 1 : 0;
    return KepWriteSharedEepromImage(Handle, Words.data(), static_cast<uint32_t>(Words.size()), skipAddresses, 0,
                                     nullptr);
}

} // namespace

KEP_STATUS _KepJ47WriteSharedFlashImageEx(KEP_ADAPTER_HANDLE Handle, void *Image, uint32_t Size, uint32_t Flags,
                                          KEP_PROGRESS_CALLBACK Progress)
{
    if (_KepTeskGetAdapter(Handle) == nullptr || Image == nullptr) {
        return SharedFailed(KEP_INVALID_PARAMETER);
    }
    KEP_STATUS status = KEP_SUCCESS;
    if ((Flags & TESK_IMAGE_FLAG_SKIP_VALIDATION) == 0 && KepGetFlashMode(Handle) == TESK_J47_FLASH_MODE_NORMAL) {
        status = KepValidateImageForUpdate(Handle, TESK_VALIDATE_ALL, Image, Size);
        if (status != KEP_SUCCESS) {
            return SharedFailed(status);
        }
    }
    void *bank = nullptr;
    uint32_t bankSize = 0;
    status = _KepJ47GetModuleFromComboImage(Handle, TESK_FLASH_MODULE_SHADOW_RAM, Image, Size, &bank, &bankSize);
    if (status != KEP_SUCCESS) {
        return SharedFailed(status);
    }
    // Every module is cut out before the shadow RAM is written, so that an
    // image that cannot be taken apart leaves the device as it was.
    status = _KepTeskCheckComboImage(kTeskJ47FlashRoad, Handle, Image, Size, Flags);
    if (status != KEP_SUCCESS) {
        return SharedFailed(status);
    }
    std::vector<uint16_t> words = _KepTeskBytesToWords(static_cast<const uint8_t *>(bank), bankSize);
    status = WriteShadowRam(Handle, words, Flags);
    if (status == KEP_SUCCESS) {
        status = _KepJ47WriteProtectedFlashImageEx(Handle, Image, Size, Flags, Progress);
    }
    if (status == KEP_SUCCESS) {
        status = WriteShadowRam(Handle, words, Flags);
    }
    return status == KEP_SUCCESS ? status : SharedFailed(status);
}

KEP_STATUS _KepJ47FixShadowRamInImage(KEP_ADAPTER_HANDLE Handle, void *Image, uint32_t Size)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepTeskGetAdapter(Handle);
    if (adapter == nullptr || Image == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    void *bank = nullptr;
    uint32_t bankSize = 0;
    KEP_STATUS status = _KepJ47GetModuleFromComboImage(Handle, TESK_FLASH_MODULE_SHADOW_RAM, Image, Size, &bank, &bankSize);
    if (status != KEP_SUCCESS) {
        return status;
    }
    std::vector<uint16_t> words = _KepTeskBytesToWords(static_cast<const uint8_t *>(bank), bankSize);
    if (words.size() <= TESK_J47_WORD_CHECKSUM) {
        return KEP_STATUS_FLASH_IMAGE_BAD;
    }
    _KepTeskPreserveMacAddressesInImage(adapter, words.data(), static_cast<uint32_t>(words.size()));
    const int32_t checksum =
        tesk_calc_checksum_J47(_KepTeskGetHw(Handle), words.data(), static_cast<uint32_t>(words.size()));
    if (checksum < 0) {
        return KEP_STATUS_EEPROM_CRC_COMPUTATION_FAILED;
    }
    words[TESK_J47_WORD_CHECKSUM] = static_cast<uint16_t>(checksum);
    _KepTeskWordsToBytes(words, static_cast<uint8_t *>(bank));
    return KEP_SUCCESS;
}

KEP_STATUS _KepJ47WriteFlashImage(KEP_ADAPTER_HANDLE Handle, void *Image, uint32_t Size,
                                  KEP_PROGRESS_CALLBACK Progress)
{
    return _KepJ47WriteProtectedFlashImageEx(Handle, Image, Size, 0, Progress);
}

KEP_STATUS _KepJ47WriteFixedFlashImage(KEP_ADAPTER_HANDLE Handle, void *Image, uint32_t Size,
                                       KEP_PROGRESS_CALLBACK Progress)
{
    const KEP_STATUS status = _KepJ47FixShadowRamInImage(Handle, Image, Size);
    return status != KEP_SUCCESS ? status : KepGenericWriteFlashImage(Handle, Image, Size, Progress);
}

KEP_STATUS _KepJ47VerifyFixedFlashImage(KEP_ADAPTER_HANDLE Handle, uint32_t Flags, void *Image, uint32_t Size,
                                        uint32_t *MismatchOffset, KEP_PROGRESS_CALLBACK Progress)
{
    const KEP_STATUS status = _KepJ47FixShadowRamInImage(Handle, Image, Size);
    return status != KEP_SUCCESS ? status
                                 : KepGenericVerifyFlash(Handle, Flags, Image, Size, MismatchOffset, Progress);
}
