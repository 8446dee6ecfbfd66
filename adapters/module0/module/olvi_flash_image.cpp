// Whole flash images of the 1-gigabit module: MAC id 67 reads its flash
// through the memory window, MAC id 31 writes an image behind the Shadow
// RAM it keeps in the first 8 KB, and MAC ids 70-72 seal a 63-word block
// with its checksum word.
#include <cstring>

#include "kepdebugcategories.h"
#include "kepflash.h"
#include "kepflashimage.h"
#include "kepflashlayer.h"
#include "kepmemoryaccess.h"
#include "kepos_debug.h"
#include "kepos_memory.h"
#include "olvi_flash.h"
#include "olvi_i.h"

namespace {
constexpr uint32_t kProgressStep = 4096;
} // namespace

KEP_STATUS _KepQ73ReadFlashImageMemoryMappedIo(KEP_ADAPTER_HANDLE Handle, void *Buffer, uint32_t *Length,
                                               KEP_PROGRESS_CALLBACK Progress)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepOlviValidAdapter(Handle);
    KEP_OLVI_ADAPTER_INTERFACE *interface = _KepOlviInterface(adapter);
    if (interface == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    KepDebugPrint(KEP_DEBUG_FAILURE, "Entering _KepQ73ReadFlashImageMemoryMappedIo\n");
    if (Buffer == nullptr || Length == nullptr || *Length == 0) {
        return KEP_INVALID_PARAMETER;
    }
    KEP_FLASH_INFO &info = adapter->FlashInfo;
    const uint32_t length = *Length;
    if (length > info.FlashSize) {
        *Length = info.FlashSize;
        return KEP_INVALID_PARAMETER;
    }
    bool mappedHere = false;
    if (info.WindowBase == nullptr) {
        void *window = nullptr;
        uint32_t mapped = length;
        KEP_STATUS status = KepMmapAddress(&window, interface->FlashBarAddress, &mapped);
        if (status != KEP_SUCCESS) {
            return status;
        }
        info.WindowBase = static_cast<uint8_t *>(window);
        mappedHere = true;
    }
    auto *bytes = static_cast<uint8_t *>(Buffer);
    KEP_STATUS status = KEP_SUCCESS;
    const uint32_t aligned = length & ~3u;
    uint32_t offset = 0;
    for (; offset < length && status == KEP_SUCCESS;) {
        if (offset != 0 && offset % kProgressStep == 0 && Progress != nullptr) {
            Progress(offset * 100 / length);
        }
        if (offset < aligned) {
            uint32_t dword = 0;
            status = KepMemReadFlash32(Handle, offset, &dword);
            std::memcpy(bytes + offset, &dword, sizeof dword);
            if (status == KEP_SUCCESS) {
                offset += 4;
            }
        } else {
            status = KepMemReadFlash8(Handle, offset, bytes + offset);
            if (status == KEP_SUCCESS) {
                offset++;
            }
        }
        if (status != KEP_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_FAILURE, "Fail when reading Flash address 0x%x\n", offset);
        }
    }
    if (status == KEP_SUCCESS && Progress != nullptr) {
        Progress(100);
    }
    if (mappedHere) {
        (void)KepUnmapAddress(info.WindowBase, interface->FlashBarAddress, length);
        info.WindowBase = nullptr;
    }
    return status;
}

KEP_STATUS _KepOlviWriteQ39FlashImage(KEP_ADAPTER_HANDLE Handle, void *Image, uint32_t Length,
                                      KEP_PROGRESS_CALLBACK Progress)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepOlviValidAdapter(Handle);
    if (adapter == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (Image == nullptr || static_cast<uint64_t>(adapter->FlashInfo.WindowSize) <
                                static_cast<uint64_t>(Length) + OLVI_SHADOW_RAM_BYTES) {
        return KEP_STATUS_FLASH_IMAGE_BAD;
    }
    const uint32_t total = Length + OLVI_SHADOW_RAM_BYTES;
    auto *whole = static_cast<uint8_t *>(KEP_ALLOCATE(total));
    if (whole == nullptr) {
        return KEP_STATUS_RESOURCE_ALLOCATION_FAILED;
    }
    KEP_STATUS status = KEP_SUCCESS;
    for (uint32_t offset = 0; offset < OLVI_SHADOW_RAM_BYTES && status == KEP_SUCCESS; offset++) {
        status = KepReadFlash8(Handle, offset, whole + offset);
    }
    // A Shadow RAM that could not be read whole is not written back.
    if (status == KEP_SUCCESS) {
        std::memcpy(whole + OLVI_SHADOW_RAM_BYTES, Image, Length);
        status = KepGenericWriteFlashImage(Handle, whole, total, Progress);
    }
    KEP_FREE(whole);
    return status;
}

KEP_STATUS _KepOlviCalculateBlockChecksum(void *Block)
{
    if (Block == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    auto *words = static_cast<uint16_t *>(KEP_ALLOCATE(OLVI_BLOCK_CHECKSUM_WORDS * sizeof(uint16_t)));
    if (words == nullptr) {
        return KEP_STATUS_RESOURCE_ALLOCATION_FAILED;
    }
    auto *bytes = static_cast<uint8_t *>(Block);
    std::memcpy(words, bytes, OLVI_BLOCK_CHECKSUM_WORDS * sizeof(uint16_t));
    uint16_t sum = 0;
    for (uint32_t i = 0; i < OLVI_BLOCK_CHECKSUM_WORDS; i++) {
        sum = static_cast<uint16_t>(sum + words[i]);
    }
    const uint16_t result = static_cast<uint16_t>(OLVI_BLOCK_CHECKSUM_BASE - sum);
    std::memcpy(bytes + OLVI_BLOCK_CHECKSUM_WORDS * sizeof(uint16_t), &result, sizeof result);
    KEP_FREE(words);
    return KEP_SUCCESS;
}
