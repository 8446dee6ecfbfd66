// Image writes byte by byte with read-back (through the mapped window, or
// through the adapter's flash byte operations) and the serial image writer,
// which programs over the bit-banged lines what the window does not cover.
#include "device_priv_i.h"
#include "kepdebugcategories.h"
#include "kepflashimage.h"
#include "kepflashspi.h"
#include "kepmemoryaccess.h"
#include "kepos_debug.h"
#include "kepos_time.h"

#define KEP_FLASH_ERROR_DEBUG (KEP_DEBUG_FLASH | KEP_DEBUG_FAILURE)

namespace {
const uint32_t kTries = 25;
const uint32_t kOwnershipSpan = 4096;

// Writes one byte and reads it back, up to 25 times.
bool WriteByteChecked(KEP_ADAPTER_HANDLE Handle, bool Window, uint32_t Offset, uint8_t Value)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepGetAdapterStructure(Handle);
    for (uint32_t attempt = 0; attempt < kTries; attempt++) {
        uint8_t back = static_cast<uint8_t>(~Value);
        KepEnableFlashWrite(Handle);
        if (Window) {
            KepWriteRegister8Ex(adapter, adapter->FlashInfo.WindowBase + Offset, Value);
            KepDelayMicroseconds(20);
            KepDisableFlashWrite(Handle);
            back = KepReadRegister8Ex(adapter, adapter->FlashInfo.WindowBase + Offset);
        } else {
            KepWriteFlash8(Handle, Offset, Value);
            KepDelayMicroseconds(15);
            KepDisableFlashWrite(Handle);
            // A failed read leaves a value that the comparison below rejects.
            (void)KepReadFlash8(Handle, Offset, &back);
        }
        if (back == Value) {
            return true;
        }
        if (Window) {
            KepDelayMicroseconds(100);
        }
    }
    return false;
}

// The bytes of the data that lie below the window end (the flash size the
// adapter reports), written one by one; through the window they are written
// under write ownership, given back every 4096 bytes.
KEP_STATUS WriteBytes(KEP_ADAPTER_HANDLE Handle, bool Window, const uint8_t *Data, uint32_t Length,
                      uint32_t FlashOffset, KEP_PROGRESS_CALLBACK Progress, const char *Name)
{
    uint32_t windowEnd = 0;
    KEP_STATUS status = KepGetFlashSize(Handle, &windowEnd);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FLASH, "KepGetFlashSize failed");
        return status;
    }
    uint32_t count = FlashOffset < windowEnd ? windowEnd - FlashOffset : 0;
    count = count < Length ? count : Length;
    if (count == 0) {
        return KEP_SUCCESS;
    }
    if (Window && (status = KepAcquireFlashOwnership(Handle, true)) != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FLASH, "KepAcquireFlashOwnership failed");
        return status;
    }
    for (uint32_t i = 0; i < count; i++) {
        if (Progress != nullptr && i % 1024 == 0) {
            Progress(static_cast<uint32_t>(static_cast<uint64_t>(i) * 100 / Length));
        }
        if (Window && i != 0 && i % kOwnershipSpan == 0) {
            (void)KepReleaseFlashOwnership(Handle);
            KepDelayMilliseconds(5);
            if ((status = KepAcquireFlashOwnership(Handle, true)) != KEP_SUCCESS) {
                KepDebugPrint(KEP_FLASH_ERROR_DEBUG, "Lost flash access!\n");
                return status;
            }
        }
        if (!WriteByteChecked(Handle, Window, FlashOffset + i, Data[i])) {
            KepDebugPrint(KEP_DEBUG_FLASH, "%s: Flash write failed for offset 0x%x\n", Name, FlashOffset + i);
            if (Window) {
                (void)KepReleaseFlashOwnership(Handle);
            }
            return KEP_STATUS_FLASH_WRITE_FAILED;
        }
    }
    if (Window) {
        (void)KepReleaseFlashOwnership(Handle);
    }
    return KEP_SUCCESS;
}

KEP_STATUS StrategyWrite(KEP_ADAPTER_HANDLE Handle, const uint8_t *Data, uint32_t Length, uint32_t FlashOffset,
                         KEP_PROGRESS_CALLBACK Progress)
{
    switch (_KepGetAdapterStructure(Handle)->FlashInfo.WriteStrategy) {
    case KEP_FLASH_STRATEGY_PAGE_PROGRAM:
        return _KepAtmelSerialFlashWriteImage(Handle, Data, Length, FlashOffset, Progress);
    case KEP_FLASH_STRATEGY_WORD_PROGRAM:
        return _KepSstSerialFlashWriteImage(Handle, Data, Length, FlashOffset, Progress);
    default:
        return KEP_STATUS_FLASH_ID_UNKNOWN;
    }
}
} // namespace

KEP_STATUS _KepSerialFlashUsingBarsWriteImage(KEP_ADAPTER_HANDLE Handle, const uint8_t *Data, uint32_t Length,
                                              uint32_t FlashOffset, KEP_PROGRESS_CALLBACK Progress)
{
    if (!KepIsAdapterHandleValid(Handle)) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (_KepGetAdapterStructure(Handle)->FlashInfo.WindowBase == nullptr) {
        KepDebugPrint(KEP_DEBUG_FLASH, "Flash not mapped!");
        return KEP_INVALID_PARAMETER;
    }
    return WriteBytes(Handle, true, Data, Length, FlashOffset, Progress,
                      "_KepSerialFlashUsingBarsWriteImage");
}

KEP_STATUS _KepSerialFlashUsingByteOpsWriteImage(KEP_ADAPTER_HANDLE Handle, const uint8_t *Data, uint32_t Length,
                                                 uint32_t FlashOffset, KEP_PROGRESS_CALLBACK Progress)
{
    if (!KepIsAdapterHandleValid(Handle)) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    return WriteBytes(Handle, false, Data, Length, FlashOffset, Progress,
                      "_KepSerialFlashUsingByteOpsWriteImage");
}

// What lies past the window's end (all of it when the flash offset is at or
// beyond the end) is programmed over the bit-banged lines at its own flash
// offset.
KEP_STATUS _KepSerialFlashWriteImage(KEP_ADAPTER_HANDLE Handle, const uint8_t *Data, uint32_t Length,
                                     uint32_t FlashOffset, KEP_PROGRESS_CALLBACK Progress)
{
    if (!KepIsAdapterHandleValid(Handle)) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    const KEP_FLASH_INFO &info = _KepGetAdapterStructure(Handle)->FlashInfo;
    if (info.SerialFlashIdentified == 0) {
        return KEP_STATUS_FLASH_ID_UNKNOWN;
    }
    KEP_STATUS status = _KepSerialFlashUsingBarsWriteImage(Handle, Data, Length, FlashOffset, Progress);
    if (status == KEP_STATUS_NOT_IMPLEMENTED) {
        status = _KepSerialFlashUsingByteOpsWriteImage(Handle, Data, Length, FlashOffset, Progress);
    }
    if (status != KEP_SUCCESS) {
        status = StrategyWrite(Handle, Data, Length, FlashOffset, Progress);
    } else if (static_cast<uint64_t>(FlashOffset) + Length > info.WindowSize) {
        uint32_t start = FlashOffset > info.WindowSize ? FlashOffset : info.WindowSize;
        uint32_t skipped = start - FlashOffset;
        status = StrategyWrite(Handle, Data + skipped, Length - skipped, start, Progress);
    }
    if (status == KEP_SUCCESS && Progress != nullptr) {
        Progress(100);
    }
    return status;
}
