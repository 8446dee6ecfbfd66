// Flash reads, writes, region erases and region writes of the J47 family
// through the management firmware's host interface, in commands of at most
// 1024 bytes (reads and writes) and of 12 KB or 4 KB (erases), each under
// flash ownership unless the caller already holds it.
#include <algorithm>

#include "kepdebugcategories.h"
#include "kepflash.h"
#include "kepos_debug.h"
#include "kepos_time.h"
#include "tesk_flash.h"
#include "tesk_flash_hostif.h"
#include "tesk_i.h"

namespace {


constexpr uint32_t kReadAlignment = 4;
constexpr uint32_t kScaleLowest = 1;
constexpr uint32_t kScaleHighest = 100;
constexpr uint32_t kPercent = 100;

// A pause after every tenth write command sent under the routine's own
// ownership, and between two erase commands.
constexpr uint32_t kWritesBeforePause = 10;
constexpr uint32_t kWritePauseMs = 8;
constexpr uint32_t kErasePauseMs = 10;

constexpr uint64_t kSectorMask = TESK_HI_SECTOR_BYTES - 1u;

bool PassesFlash(uint32_t Offset, uint32_t Count, uint32_t FlashSize)
{
    return static_cast<uint64_t>(Offset) + Count > FlashSize;
}

uint32_t ChunkAt(uint32_t Done, uint32_t Count) { return std::min(TESK_HI_FLASH_CHUNK_BYTES, Count - Done); }

uint32_t Share(uint64_t Part, uint64_t Scale, uint64_t Whole) { return static_cast<uint32_t>(Part * Scale / Whole); }

} // namespace

KEP_STATUS _KepTeskHostIfReadFlashData(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t Count, void *Buffer,
                                       KEP_PROGRESS_CALLBACK Progress, uint32_t Scale)
{
    if (_KepTeskHostIfAdapter(Handle) == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    uint32_t flashSize = 0;
    KEP_STATUS status = KepGetFlashSize(Handle, &flashSize);
    if (status != KEP_SUCCESS) {
        return status;
    }
    if (Buffer == nullptr || Count % kReadAlignment != 0 || PassesFlash(Offset, Count, flashSize) ||
        Scale < kScaleLowest || Scale > kScaleHighest) {
        return KEP_INVALID_PARAMETER;
    }
    TeskHostIfBuffer command;
    if (!command.Ok()) {
        return KEP_STATUS_NOT_ENOUGH_SPACE;
    }
    tesk_hw *hw = _KepTeskGetHw(Handle);
    uint8_t *bytes = static_cast<uint8_t *>(Buffer);
    for (uint32_t done = 0; done < Count;) {
        const uint32_t chunk = ChunkAt(done, Count);
        bool read = false;
        {
            TeskFlashOwnershipScope ownership(Handle, false);
            if (ownership.Status() != KEP_SUCCESS) {
                KepDebugPrint(KEP_DEBUG_FLASH, "Failed to obtain flash ownership!\n");
                return ownership.Status();
            }
            read = _KepTeskHostIfReadChunk(hw, command, Offset + done, chunk, bytes + done);
        }
        if (!read) {
            KepDebugPrint(KEP_DEBUG_FLASH, "Failed to read offset 0x%X, breaking!\n", Offset);
            return KEP_STATUS_FLASH_READ_FAILED;
        }
        if (Progress != nullptr) {
            Progress(Share(done, Scale, Count));
        }
        done += chunk;
    }
    return KEP_SUCCESS;
}

KEP_STATUS _KepTeskHostIfWriteFlashData(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t Count, const void *Data,
                                        KEP_PROGRESS_CALLBACK Progress)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Entering _KepTeskHostIfWriteFlashData\n");
    KEP_ADAPTER_STRUCTURE *adapter = _KepTeskHostIfAdapter(Handle);
    if (adapter == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    uint32_t flashSize = 0;
    KEP_STATUS status = KepGetFlashSize(Handle, &flashSize);
    if (status != KEP_SUCCESS) {
        return status;
    }
    if (Data == nullptr || PassesFlash(Offset, Count, flashSize)) {
        return KEP_INVALID_PARAMETER;
    }
    TeskHostIfBuffer command;
    if (!command.Ok()) {
        return KEP_STATUS_NOT_ENOUGH_SPACE;
    }
    tesk_hw *hw = _KepTeskGetHw(Handle);
    const uint8_t *bytes = static_cast<const uint8_t *>(Data);
    uint32_t sentOwned = 0;
    for (uint32_t done = 0; done < Count;) {
        const uint32_t chunk = ChunkAt(done, Count);
        if (Progress != nullptr) {
            Progress(Share(Count - done, kPercent, Count));
        }
        bool written = false;
        if (adapter->FlashInfo.WriteOwnershipHeld != 0) {
            written = _KepTeskHostIfWriteChunk(hw, command, Offset + done, chunk, bytes + done);
        } else {
            {
                TeskFlashOwnershipScope ownership(Handle, true);
                if (ownership.Status() != KEP_SUCCESS) {
                    return ownership.Status();
                }
                written = _KepTeskHostIfWriteChunk(hw, command, Offset + done, chunk, bytes + done);
            }
            if (++sentOwned % kWritesBeforePause == 0) {
                KepDelayMilliseconds(kWritePauseMs);
            }
        }
        if (!written) {
            KepDebugPrint(KEP_DEBUG_FLASH, "Failed to write sector 0x%X, breaking!\n", Offset + done);
            return KEP_STATUS_FLASH_WRITE_FAILED;
        }
        done += chunk;
    }
    return KEP_SUCCESS;
}

KEP_STATUS _KepTeskHostIfEraseFlashRegion(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t Size)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Entering _KepTeskHostIfEraseFlashRegion\n");
    if (_KepTeskHostIfAdapter(Handle) == nullptr) {
        KepDebugPrint(KEP_DEBUG_FLASH, "Invalid handle\n");
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    uint32_t flashSize = 0;
    KEP_STATUS status = KepGetFlashSize(Handle, &flashSize);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FLASH, "Flash size cannot be defined - returned %08x\n", status);
        return status;
    }
    // Whole sectors from the one holding the offset to the one holding the
    // last byte asked for, so that a request inside a sector leaves
    // nothing of it unerased.
    uint64_t start = Offset & ~kSectorMask;
    const uint64_t end =
        Size == 0 ? start : (static_cast<uint64_t>(Offset) + Size + kSectorMask) & ~kSectorMask;
    if (end > flashSize) {
        KepDebugPrint(KEP_DEBUG_FLASH, "Region offset: %08x + Region Size: %08x exceeded FlashSize: %08x\n", Offset, Size,
                      flashSize);
        return KEP_INVALID_PARAMETER;
    }
    TeskHostIfBuffer command;
    if (!command.Ok()) {
        return KEP_STATUS_NOT_ENOUGH_SPACE;
    }
    tesk_hw *hw = _KepTeskGetHw(Handle);
    for (bool first = true; start < end; first = false) {
        if (!first) {
            KepDelayMilliseconds(kErasePauseMs);
        }
        const uint64_t large = static_cast<uint64_t>(TESK_HI_ERASE_SECTORS_LARGE) * TESK_HI_SECTOR_BYTES;
        const uint8_t sectors = start + large < end ? TESK_HI_ERASE_SECTORS_LARGE : TESK_HI_ERASE_SECTORS_SMALL;
        TeskFlashOwnershipScope ownership(Handle, true);
        if (ownership.Status() != KEP_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_FLASH, "Issue with taking ownership of the Flash - returned %08X\n",
                          ownership.Status());
            return ownership.Status();
        }
        const bool erased = _KepTeskHostIfEraseSectors(hw, command, static_cast<uint32_t>(start), sectors);
        status = ownership.Release();
        if (status != KEP_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_FLASH, "Failed to release flash ownership - returned %08X\n", status);
        }
        if (!erased) {
            KepDebugPrint(KEP_DEBUG_FLASH, "Failed to erase region 0x%X, breaking!\n", static_cast<uint32_t>(start));
            return KEP_STATUS_FLASH_WRITE_FAILED;
        }
        if (status != KEP_SUCCESS) {
            return status;
        }
        start += static_cast<uint64_t>(sectors) * TESK_HI_SECTOR_BYTES;
    }
    return KEP_SUCCESS;
}

KEP_STATUS _KepTeskHostIfWriteFlashRegion(KEP_ADAPTER_HANDLE Handle, void *Data, uint32_t Size, uint32_t Offset,
                                          KEP_PROGRESS_CALLBACK Progress)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Entering _KepTeskHostIfWriteFlashRegion\n");
    uint32_t flashSize = 0;
    KEP_STATUS status = KepGetFlashSize(Handle, &flashSize);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FLASH, "Flash size cannot be defined\n");
        return status;
    }
    if (Data == nullptr || Size == 0 || PassesFlash(Offset, Size, flashSize)) {
        KepDebugPrint(KEP_DEBUG_FLASH, "Flash image doesn't fit flash device\n");
        return KEP_STATUS_FLASH_IMAGE_BAD;
    }
    status = KepEraseFlashRegion(Handle, Offset, Size);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FLASH, "Flash region cannot be erased\n");
        return status;
    }
    status = _KepTeskHostIfWriteFlashData(Handle, Offset, Size, Data, Progress);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FLASH, "Flash region cannot be written\n");
    }
    return status;
}
