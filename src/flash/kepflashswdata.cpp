// Region erase, data reads and writes and region writes through the
// flash-software registers. Write ownership is taken per 16 KiB of erase and
// per burst of writes and is never left taken by a failure.
#include "device_priv_i.h"
#include "kepdebugcategories.h"
#include "kepregister.h"
#include "kepflashsw.h"
#include "kepos_debug.h"
#include "kepos_time.h"

#define KEP_FLASH_ERROR_DEBUG (KEP_DEBUG_FLASH | KEP_DEBUG_FAILURE)

namespace {
const uint32_t kSectorSize = 0x1000;
const uint32_t kEraseChunk = 0x4000;
const uint32_t kReadBurstDwords = 1023;
const uint32_t kWriteBurstDwords = 64;

uint32_t DataRegister(KEP_ADAPTER_HANDLE Handle)
{
    return _KepGetAdapterStructure(Handle)->FlashInfo.FlashSoftwareDataRegister;
}

KEP_STATUS EraseChunk(KEP_ADAPTER_HANDLE Handle, uint32_t Chunk, uint32_t End)
{
    KEP_STATUS status = KepAcquireFlashOwnership(Handle, true);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FLASH, "Failed to acquire flash ownership - %08x\n", status);
        return status;
    }
    for (uint32_t sector = Chunk; sector < Chunk + kEraseChunk && sector < End; sector += kSectorSize) {
        status = _KepFlswSendCommand(Handle, KEP_FLSW_SECTOR_ERASE, sector);
        if (status != KEP_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_FLASH, "Cannot erase sector %08x\n", sector);
            break;
        }
        status = _KepFlswWaitForDone(Handle, nullptr);
        if (status != KEP_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_FLASH, "Sector erase timed out for sector %08x\n", sector);
            break;
        }
    }
    (void)KepReleaseFlashOwnership(Handle);
    return status;
}

// One write burst: count, command, wait, then the dwords under ownership.
KEP_STATUS WriteBurst(KEP_ADAPTER_HANDLE Handle, uint32_t Address, const uint32_t *Dwords, uint32_t Count)
{
    KEP_STATUS status = _KepFlswSetBurstCount(Handle, Count * 4);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FLASH, "Failed to set flash Burst Counter to value %u - returned %08x\n", Count * 4,
                      status);
        return status;
    }
    status = _KepFlswSendCommand(Handle, KEP_FLSW_WRITE, Address);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FLASH, "Failed Write Fls command %08x at %08x - returns %08x\n", KEP_FLSW_WRITE,
                      Address, status);
        return status;
    }
    status = _KepFlswWaitForDone(Handle, nullptr);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FLASH, "Failed FLS operation - returns %08x\n", status);
        return status;
    }
    status = KepAcquireFlashOwnership(Handle, true);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FLASH, "Failed to acquire flash ownership - %08x\n", status);
        return status;
    }
    uint32_t data = DataRegister(Handle);
    for (uint32_t i = 0; i < Count && status == KEP_SUCCESS; i++) {
        status = KepWriteMacRegister32(Handle, data, Dwords[i]);
        if (status != KEP_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_FLASH, "Failed to write FLSWDATA register %08x returns %08x\n", data, status);
        } else if ((status = _KepFlswWaitForDone(Handle, nullptr)) != KEP_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_FLASH, "Timeout in write MAC register %08x returns %08x\n", data, status);
        }
    }
    KEP_STATUS released = KepReleaseFlashOwnership(Handle);
    if (status == KEP_SUCCESS && released != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FLASH, "Could not release flash ownership - %08x\n", released);
        status = released;
    }
    return status;
}
} // namespace

// The region's first and last bytes decide the sectors: an unaligned region
// erases every sector it touches, its tail included.
KEP_STATUS KepFlswEraseFlashRegion(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t Size)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Entering KepFlswEraseFlashRegion\n");
    if (!KepIsAdapterHandleValid(Handle)) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    uint64_t start = Offset & ~static_cast<uint64_t>(kSectorSize - 1);
    uint64_t end = Size == 0 ? start : (static_cast<uint64_t>(Offset) + Size + kSectorSize - 1) & ~(kSectorSize - 1ull);
    uint32_t flashSize = 0;
    (void)KepGetFlashSize(Handle, &flashSize);
    if (end > flashSize) {
        KepDebugPrint(KEP_DEBUG_FLASH, "Region offset: %08x + Region Size: %08x exceeded FlashSize: %08x\n", Offset,
                      Size, flashSize);
        return KEP_INVALID_PARAMETER;
    }
    KEP_STATUS status = _KepFlswWaitForDone(Handle, nullptr);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FLASH, "Flash not ready!\n");
        return status;
    }
    for (uint64_t chunk = start; chunk < end; chunk += kEraseChunk) {
        status = EraseChunk(Handle, static_cast<uint32_t>(chunk), static_cast<uint32_t>(end));
        if (status != KEP_SUCCESS) {
            return status;
        }
        if (chunk + kEraseChunk < end) {
            KepDelayMilliseconds(10);
        }
    }
    return KEP_SUCCESS;
}

KEP_STATUS _KepFlswReadFlashData(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t Count, uint32_t *Buffer,
                                 KEP_PROGRESS_CALLBACK Progress)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Entering _KepFlswReadFlashData\n");
    uint32_t flashSize = 0;
    KEP_STATUS status = KepGetFlashSize(Handle, &flashSize);
    if (status != KEP_SUCCESS) {
        return status;
    }
    if (Buffer == nullptr || Count % 4 != 0 || static_cast<uint64_t>(Offset) + Count > flashSize) {
        return KEP_INVALID_PARAMETER;
    }
    status = _KepFlswWaitForDone(Handle, nullptr);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FLASH, "Flash not ready!\n");
        return status;
    }
    const uint32_t total = Count / 4;
    uint32_t done = 0;
    while (done < total) {
        uint32_t burst = total - done < kReadBurstDwords ? total - done : kReadBurstDwords;
        status = _KepFlswSetBurstCount(Handle, burst * 4);
        if (status == KEP_SUCCESS) {
            status = _KepFlswSendCommand(Handle, KEP_FLSW_READ, Offset + done * 4);
        }
        for (uint32_t i = 0; i < burst && status == KEP_SUCCESS; i++) {
            status = _KepFlswWaitForDone(Handle, nullptr);
            if (status == KEP_SUCCESS) {
                status = KepReadMacRegister32(Handle, DataRegister(Handle), &Buffer[done + i]);
            }
        }
        if (status != KEP_SUCCESS) {
            return status;
        }
        done += burst;
        if (Progress != nullptr) {
            Progress(static_cast<uint32_t>(static_cast<uint64_t>(done) * 100 / total));
        }
    }
    return KEP_SUCCESS;
}

KEP_STATUS _KepFlswReadFlashImage(KEP_ADAPTER_HANDLE Handle, void *Buffer, uint32_t *Length,
                                  KEP_PROGRESS_CALLBACK Progress)
{
    KepDebugPrint(KEP_DEBUG_FLASH, "Entering _KepFlswReadFlashImage\n");
    if (Length == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    uint32_t flashSize = 0;
    KEP_STATUS status = KepGetFlashSize(Handle, &flashSize);
    if (status != KEP_SUCCESS) {
        return status;
    }
    if (Buffer == nullptr || *Length < flashSize) {
        *Length = flashSize;
        return KEP_STATUS_NOT_ENOUGH_SPACE;
    }
    return _KepFlswReadFlashData(Handle, 0, *Length, static_cast<uint32_t *>(Buffer), Progress);
}

KEP_STATUS _KepFlswWriteFlashData(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t Count, const uint32_t *Data,
                                  KEP_PROGRESS_CALLBACK Progress)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Entering _KepFlswWriteFlashData\n");
    uint32_t flashSize = 0;
    KEP_STATUS status = KepGetFlashSize(Handle, &flashSize);
    if (status != KEP_SUCCESS) {
        return status;
    }
    if (Data == nullptr || static_cast<uint64_t>(Offset) + Count > flashSize) {
        return KEP_INVALID_PARAMETER;
    }
    status = _KepFlswWaitForDone(Handle, nullptr);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FLASH, "Flash not ready!\n");
        return status;
    }
    const uint32_t total = Count / 4;
    for (uint32_t done = 0; done < total;) {
        uint32_t burst = total - done < kWriteBurstDwords ? total - done : kWriteBurstDwords;
        status = WriteBurst(Handle, Offset + done * 4, Data + done, burst);
        if (status != KEP_SUCCESS) {
            return status;
        }
        done += burst;
        if (Progress != nullptr) {
            Progress(static_cast<uint32_t>(static_cast<uint64_t>(done) * 100 / total));
        }
    }
    // The last one to three bytes, lowest byte of the last dword first.
    for (uint32_t i = total * 4; i < Count; i++) {
        uint8_t byte = static_cast<uint8_t>(Data[i / 4] >> (8 * (i % 4)));
        status = KepWriteFlash8(Handle, Offset + i, byte);
        if (status != KEP_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_FLASH, "Failed to write Flash at %08x returns %08x\n", Offset + i, status);
            return status;
        }
    }
    if (Progress != nullptr) {
        Progress(100);
    }
    return KEP_SUCCESS;
}

KEP_STATUS _KepFlswWriteFlashRegion(KEP_ADAPTER_HANDLE Handle, void *Data, uint32_t Size, uint32_t Offset,
                                    KEP_PROGRESS_CALLBACK Progress)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Entering _KepFlswWriteFlashRegion\n");
    uint32_t flashSize = 0;
    KEP_STATUS status = KepGetFlashSize(Handle, &flashSize);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_FLASH_ERROR_DEBUG, "Flash size cannot be defined\n");
        return status;
    }
    if (Data == nullptr || Size == 0 || static_cast<uint64_t>(Offset) + Size > flashSize) {
        KepDebugPrint(KEP_FLASH_ERROR_DEBUG, "Flash image doesn't fit flash device\n");
        return KEP_STATUS_FLASH_IMAGE_BAD;
    }
    status = KepEraseFlashRegion(Handle, Offset, Size);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_FLASH_ERROR_DEBUG, "Flash region cannot be erased\n");
        return status;
    }
    status = _KepFlswWriteFlashData(Handle, Offset, Size, static_cast<const uint32_t *>(Data), Progress);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_FLASH_ERROR_DEBUG, "Flash region cannot be written\n");
    }
    return status;
}
