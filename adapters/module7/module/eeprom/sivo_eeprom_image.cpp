// Shadow-RAM image writes of the 100-gigabit family: the image goes to the
// firmware in 2048-word chunks (one flash sector each), a chunk the
// firmware refuses is rewritten word by word, and the checksum update
// commits the result to flash.
#include "kepbytes.h"
#include "kepeeprom.h"
#include "kepflash.h"
#include "kepos_debug.h"
#include "kepos_memory.h"
#include "sivo_eeprom.h"
#include "sivo_i.h"
#include "sivo_nvm.h"
#include "sivo_svc_i.h"

namespace {

constexpr uint32_t kShadowRamInitFlag = 0x20000000u;
constexpr uint32_t kChunkWords = 2048;
constexpr uint32_t kChunkBytes = 2 * kChunkWords;

// Rewrites one chunk word by word, skipping the words the previous image
// already holds; read-only words are passed over.
KEP_STATUS WriteChunkByWords(KEP_ADAPTER_HANDLE Handle, const uint16_t *Image, const uint16_t *Previous,
                             uint32_t Start, uint32_t Count)
{
    for (uint32_t offset = Start; offset < Start + Count; offset++) {
        if (Previous != nullptr && Previous[offset] == Image[offset]) {
            continue;
        }
        KEP_STATUS status = _KepSivoWriteShadowRam16(Handle, offset, Image[offset]);
        if (status != KEP_SUCCESS && status != KEP_STATUS_RO_WORD_WRITE_FAILED) {
            return status;
        }
    }
    return KEP_SUCCESS;
}

// The checks before the first write, and the device's MAC addresses copied
// into the image unless it keeps its own.
KEP_STATUS PrepareImage(KEP_ADAPTER_HANDLE Handle, const KEP_ADAPTER_STRUCTURE *Adapter, uint16_t *Image,
                        uint32_t WordCount, uint8_t KeepImageMacs)
{
    if (!(Adapter->InitFlags & kShadowRamInitFlag)) {
        KepDebugPrint(kSivoModuleLog,
                      "ERROR: Access to the Shadow RAM (aka EEPROM) was not initialized. Use the proper init level.\n");
        return KEP_STATUS_RESOURCE_UNAVAILABLE;
    }
    if (KeepImageMacs == 0) {
        KEP_STATUS status = _KepSivoWriteMacAddressToImage(Handle, Image, WordCount);
        if (status != KEP_SUCCESS) {
            KepDebugPrint(kSivoModuleLog, "ERROR: Can not update image to write");
            return status;
        }
    }
    return KEP_SUCCESS;
}

// Writes the image in chunks under the tools queue, then updates the
// checksum, which also commits the shadow RAM to flash.
KEP_STATUS WriteChunks(KEP_ADAPTER_HANDLE Handle, sivo_hw *Hw, const uint16_t *Image, uint32_t WordCount,
                       const uint16_t *PreviousImage, uint8_t *Chunk)
{
    uint32_t size = 0;
    KEP_STATUS status = KepGetEepromSize(Handle, &size);
    if (status != KEP_SUCCESS) {
        return status;
    }
    const uint32_t words = size < WordCount ? size : WordCount;
    const uint32_t chunkWords = WordCount < kChunkWords && WordCount <= size ? WordCount : kChunkWords;
    status = _KepSivoAcquireToolsAq(_KepSivoGetAdapter(Handle));
    if (status != KEP_SUCCESS) {
        return status;
    }
    bool taken = false;
    for (uint32_t start = 0; start < words && status == KEP_SUCCESS; start += chunkWords) {
        // The last chunk is cut to the words left.
        const uint32_t count = words - start < chunkWords ? words - start : chunkWords;
        for (uint32_t i = 0; i < count; i++) {
            KepPutLe16(Chunk + 2 * i, Image[start + i]);
        }
        if (!Hw->flash_owned) {
            if (KepAcquireFlashOwnership(Handle, true) != KEP_SUCCESS) {
                KepDebugPrint(kSivoModuleLog, "ERROR: Failed to acquire flash ownership\n");
                status = KEP_STATUS_FLASH_WRITE_FAILED;
                break;
            }
            taken = true;
        }
        if (sivo_aq_update_nvm(Hw, SIVO_SR_MODULE_START, 2 * start, static_cast<uint16_t>(2 * count), Chunk,
                               false, 0, nullptr) == SIVO_SUCCESS) {
            status = _KepSivoWaitForNvmUpdateCompletion(Handle, SIVO_SR_MODULE_START, 2 * start, kChunkBytes, false);
            continue;
        }
        if (taken) {
            KepDebugPrint(kSivoModuleLog, "Releasing FLASH ownership\n");
            (void)KepReleaseFlashOwnership(Handle);
            taken = false;
        }
        status = WriteChunkByWords(Handle, Image, PreviousImage, start, count);
    }
    if (status == KEP_SUCCESS) {
        status = KepUpdateEepromChecksum(Handle);
    }
    if (taken) {
        KepDebugPrint(kSivoModuleLog, "Releasing FLASH ownership\n");
        (void)KepReleaseFlashOwnership(Handle);
    }
    (void)_KepSivoReleaseToolsAq(_KepSivoGetAdapter(Handle));
    return status;
}

} // namespace

KEP_STATUS _KepSivoWriteSharedShadowRamImage(KEP_ADAPTER_HANDLE Handle, uint16_t *Image, uint32_t WordCount,
                                            uint8_t KeepImageMacs, uint8_t Ignored, uint16_t *PreviousImage)
{
    (void)Ignored;
    KepDebugPrint(kSivoModuleLog, "Entering %s.\n", "_KepSivoWriteSharedShadowRamImage");
    KEP_ADAPTER_STRUCTURE *adapter = _KepSivoGetAdapter(Handle);
    sivo_hw *hw = _KepSivoGetHw(Handle);
    if (adapter == nullptr || hw == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (Image == nullptr || WordCount == 0) {
        return KEP_INVALID_PARAMETER;
    }
    uint8_t *chunk = static_cast<uint8_t *>(KEP_ALLOCATE(kChunkBytes));
    if (chunk == nullptr) {
        return KEP_STATUS_NOT_ENOUGH_SPACE;
    }
    KEP_STATUS status = PrepareImage(Handle, adapter, Image, WordCount, KeepImageMacs);
    if (status == KEP_SUCCESS) {
        status = WriteChunks(Handle, hw, Image, WordCount, PreviousImage, chunk);
    }
    KEP_FREE(chunk);
    return status;
}

KEP_STATUS _KepSivoWriteShadowRamImage(KEP_ADAPTER_HANDLE Handle, uint16_t *Image, uint32_t WordCount,
                                      uint8_t KeepImageMacs, void *PreviousImage)
{
    return _KepSivoWriteSharedShadowRamImage(Handle, Image, WordCount, KeepImageMacs, 0,
                                             static_cast<uint16_t *>(PreviousImage));
}
