// The generic image write (erase, then program by the flash's command set)
// and the generic region write of a serial flash.
#include "device_priv_i.h"
#include "kepdebugcategories.h"
#include "kepflashimage.h"
#include "kepflashlayer.h"
#include "kepflashspi.h"
#include "kepos_debug.h"
#include "kepos_time.h"


namespace {
const uint32_t kEraseTries = 10;

// Programs the image by the part's command set (parallel sets by flash ID,
// every other part as serial flash) between write enable and disable.
KEP_STATUS Program(KEP_ADAPTER_HANDLE Handle, const uint8_t *Image, uint32_t Length, uint32_t FlashOffset,
                   bool Parallel, KEP_PROGRESS_CALLBACK Progress)
{
    uint8_t dummy = 0;
    // A dummy read that puts the flash into read mode; its value is not used.
    (void)KepReadFlash8(Handle, 0, &dummy);
    KepEnableFlashWrite(Handle);
    uint16_t id = _KepGetAdapterStructure(Handle)->FlashInfo.FlashId;
    KEP_STATUS status;
    if (Parallel && _KepIsParallelVerifyCommandFlash(id)) {
        status = _KepParallelFlashProgramVerifyWriteImage(Handle, Image, Length, Progress);
    } else if (Parallel && _KepIsParallelJedecByteFlash(id)) {
        status = _KepParallelFlashJedecWriteImage(Handle, Image, Length, Progress);
    } else if (Parallel && _KepGetParallelFlashPageSize(id) != 0) {
        status = _KepParallelFlashPageWriteImage(Handle, Image, Length, Progress);
    } else {
        status = _KepSerialFlashWriteImage(Handle, Image, Length, FlashOffset, Progress);
    }
    KepDisableFlashWrite(Handle);
    return status;
}
} // namespace

KEP_STATUS KepGenericWriteFlashImageEx(KEP_ADAPTER_HANDLE Handle, void *Image, uint32_t Length, uint32_t Flags,
                                       KEP_PROGRESS_CALLBACK Progress)
{
    if (Image == nullptr || Length == 0 || Handle == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    if (!KepIsAdapterHandleValid(Handle)) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Invalid adapter handle.\n");
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if ((Flags & KEP_FLASH_WRITE_REQUIRED) == 0) {
        KepDebugPrint(KEP_DEBUG_FLASH, "MAC address preservation not supported in generic function.\n");
        return KEP_STATUS_NOT_IMPLEMENTED;
    }
    const KEP_FLASH_INFO &info = _KepGetAdapterStructure(Handle)->FlashInfo;
    uint32_t limit = info.FlashSize;
    if (info.SerialFlashIdentified == 0) {
        // A failure keeps the size the adapter record holds.
        (void)KepGetFlashSize(Handle, &limit);
    }
    if (Length > limit) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Bad flash image.\n");
        return KEP_STATUS_FLASH_IMAGE_BAD;
    }
    if ((Flags & KEP_FLASH_WRITE_NO_ERASE) == 0) {
        KEP_STATUS status = KEP_SUCCESS;
        for (uint32_t attempt = 0; attempt < kEraseTries; attempt++) {
            status = _KepSerialFlashEraseForImage(Handle, Length);
            if (status == KEP_SUCCESS) {
                break;
            }
        }
        if (status != KEP_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Flash erase failed\n");
            return status;
        }
        KepDelayMicroseconds(100);
    }
    return Program(Handle, static_cast<const uint8_t *>(Image), Length, 0, true, Progress);
}

KEP_STATUS KepGenericWriteFlashImage(KEP_ADAPTER_HANDLE Handle, void *Image, uint32_t Length,
                                     KEP_PROGRESS_CALLBACK Progress)
{
    return KepGenericWriteFlashImageEx(Handle, Image, Length, KEP_FLASH_WRITE_REQUIRED, Progress);
}

KEP_STATUS KepGenericWriteFlashRegion(KEP_ADAPTER_HANDLE Handle, void *Data, uint32_t Length, uint32_t FlashOffset,
                                      uint32_t Flags, KEP_PROGRESS_CALLBACK Progress)
{
    if (!KepIsAdapterHandleValid(Handle)) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    const KEP_FLASH_INFO &info = _KepGetAdapterStructure(Handle)->FlashInfo;
    if (info.SerialFlashIdentified == 0) {
        return KEP_STATUS_NOT_IMPLEMENTED;
    }
    if (FlashOffset > info.FlashSize) {
        KepDebugPrint(KEP_DEBUG_FLASH, "Incorrect Region Offset 0x%X\n", FlashOffset);
        return KEP_STATUS_FLASH_INDEX_OUT_OF_RANGE;
    }
    if (Data == nullptr || Length > info.FlashSize - FlashOffset) {
        return KEP_STATUS_FLASH_IMAGE_BAD;
    }
    uint32_t sector = info.SmallSectorSize != 0 ? info.SmallSectorSize : info.LargeSectorSize;
    if (sector != 0 && FlashOffset % sector != 0) {
        KepDebugPrint(KEP_DEBUG_FLASH,
                      "Flash region offset does not align to Flash sector size.  Sector size = 0x%X and requested "
                      "Region Offset = 0x%X\n",
                      sector, FlashOffset);
        return KEP_STATUS_FLASH_INDEX_OUT_OF_RANGE;
    }
    if (sector == 0 && FlashOffset != 0) {
        KepDebugPrint(KEP_DEBUG_FLASH,
                      "Flash sector erase not supported on this hardware.  Unable to program flash at region offset "
                      "0x%X\n",
                      FlashOffset);
        return KEP_STATUS_FLASH_INDEX_OUT_OF_RANGE;
    }
    if ((Flags & KEP_FLASH_WRITE_NO_ERASE) == 0) {
        KEP_STATUS status = KEP_SUCCESS;
        for (uint32_t attempt = 0; attempt < kEraseTries; attempt++) {
            status = KepEraseFlashRegion(Handle, FlashOffset, Length);
            if (status == KEP_SUCCESS) {
                break;
            }
        }
        if (status != KEP_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_FLASH, "Flash erase error\n");
            return status;
        }
        KepDelayMicroseconds(100);
    }
    return Program(Handle, static_cast<const uint8_t *>(Data), Length, FlashOffset, false, Progress);
}

KEP_STATUS _KepGenericWriteFlashRegionSlot(KEP_ADAPTER_HANDLE Handle, void *Data, uint32_t Length,
                                           uint32_t FlashOffset, KEP_PROGRESS_CALLBACK Progress)
{
    return KepGenericWriteFlashRegion(Handle, Data, Length, FlashOffset, 0, Progress);
}
