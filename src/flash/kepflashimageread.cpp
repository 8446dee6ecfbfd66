// Flash range reads: through the mapped window under read ownership, given
// back every 4096 bytes, and over the bit-banged lines past the window's end
// (or for the whole range when there is no window).
#include "device_priv_i.h"
#include "kepdebugcategories.h"
#include "kepflashimage.h"
#include "kepflashlayer.h"
#include "kepflashspi.h"
#include "kepos_debug.h"
#include "kepos_time.h"

#define KEP_FLASH_ERROR_DEBUG (KEP_DEBUG_FLASH | KEP_DEBUG_FAILURE)

namespace {
const uint32_t kOwnershipSpan = 4096;
} // namespace

KEP_STATUS KepMemReadFlashData(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t Count, uint8_t *Buffer,
                               KEP_PROGRESS_CALLBACK Progress)
{
    KepDebugPrint(KEP_DEBUG_FLASH, "Entering KepMemReadFlashData\n");
    if (!KepIsAdapterHandleValid(Handle)) {
        KepDebugPrint(KEP_DEBUG_FLASH, "Invalid adapter handle!");
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    const KEP_FLASH_INFO &info = _KepGetAdapterStructure(Handle)->FlashInfo;
    if (Buffer == nullptr || static_cast<uint64_t>(Offset) + Count > info.FlashSize) {
        KepDebugPrint(KEP_DEBUG_FLASH, "Trying to read beyond flash size!");
        return KEP_INVALID_PARAMETER;
    }
    uint32_t windowEnd = 0;
    KEP_STATUS status = KepGetFlashSize(Handle, &windowEnd);
    if (status != KEP_SUCCESS) {
        return status;
    }
    if (info.WindowBase == nullptr) {
        KepDebugPrint(KEP_DEBUG_FLASH, "Flash not mapped! Using bit-banging.");
        return KepSerialReadFlashImageFromOffset(Handle, Count, Buffer, Offset, Progress, 0);
    }
    status = KepAcquireFlashOwnership(Handle, false);
    if (status != KEP_SUCCESS) {
        return status;
    }
    uint32_t end = Offset + Count < windowEnd ? Offset + Count : windowEnd;
    uint32_t read = 0;
    for (uint32_t position = Offset; position < end; position++) {
        status = KepMemReadFlash8(Handle, position, &Buffer[read]);
        if (status != KEP_SUCCESS) {
            (void)KepReleaseFlashOwnership(Handle);
            return status;
        }
        read++;
        if (read % kOwnershipSpan == 0) {
            if (Progress != nullptr) {
                Progress(static_cast<uint32_t>(static_cast<uint64_t>(read) * 100 / Count));
            }
            (void)KepReleaseFlashOwnership(Handle);
            KepDelayMilliseconds(5);
            status = KepAcquireFlashOwnership(Handle, false);
            if (status != KEP_SUCCESS) {
                KepDebugPrint(KEP_FLASH_ERROR_DEBUG, "Lost flash access!\n");
                (void)KepReleaseFlashOwnership(Handle);
                return status;
            }
        }
    }
    (void)KepReleaseFlashOwnership(Handle);
    if (static_cast<uint64_t>(Offset) + Count <= windowEnd) {
        return KEP_SUCCESS;
    }
    uint32_t start = Offset > windowEnd ? Offset : windowEnd;
    uint32_t done = start - Offset;
    return KepSerialReadFlashImageFromOffset(Handle, Count - done, Buffer + done, start, Progress,
                                             static_cast<uint32_t>(static_cast<uint64_t>(done) * 100 / Count));
}

KEP_STATUS KepMemReadFlashImageWithSemaphore(KEP_ADAPTER_HANDLE Handle, void *Buffer, uint32_t *Length,
                                             KEP_PROGRESS_CALLBACK Progress)
{
    KepDebugPrint(KEP_DEBUG_FLASH, "Entering KepMemReadFlashImageWithSemaphore\n");
    if (!KepIsAdapterHandleValid(Handle) || _KepGetAdapterStructure(Handle)->FlashInfo.WindowBase == nullptr) {
        KepDebugPrint(KEP_DEBUG_FLASH, "Flash not mapped!");
        return KEP_INVALID_PARAMETER;
    }
    if (Length == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    uint32_t windowEnd = 0;
    KEP_STATUS status = KepGetFlashSize(Handle, &windowEnd);
    if (status != KEP_SUCCESS) {
        return status;
    }
    if (Buffer == nullptr || *Length < windowEnd) {
        *Length = windowEnd;
        return KEP_STATUS_NOT_ENOUGH_SPACE;
    }
    uint32_t flashSize = _KepGetAdapterStructure(Handle)->FlashInfo.FlashSize;
    if (*Length > flashSize) {
        *Length = flashSize;
        return KEP_INVALID_PARAMETER;
    }
    return KepMemReadFlashData(Handle, 0, *Length, static_cast<uint8_t *>(Buffer), Progress);
}
