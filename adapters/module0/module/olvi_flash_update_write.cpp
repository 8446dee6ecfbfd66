// Raw image writes and region writes of the integrated-NVM generations. The
// raw writer puts a whole image at flash offset 0 (after a whole erase); the
// region writers refuse every region that reaches into the Shadow RAM banks
// or the running firmware module, or whose firmware module cannot be
// located.
#include <cstring>

#include "kepdebugcategories.h"
#include "kepflash.h"
#include "kepflashsw.h"
#include "kepos_debug.h"
#include "olvi_flash_update.h"
#include "olvi_flash_update_i.h"
#include "olvi_i.h"

namespace {

// Whether a region write would touch protected flash (logged as it is found).
bool IsRegionProtected(KEP_ADAPTER_HANDLE Handle, uint32_t Length, uint32_t FlashOffset)
{
    if (FlashOffset < OLVI_PROTECTED_REGION_END) {
        return true;
    }
    uint32_t moduleOffset = 0;
    if (KepGetFlashModuleOffset(Handle, OLVI_MODULE_FIRMWARE, &moduleOffset) != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FAILURE, "Error reading FLASH module offset");
        return true;
    }
    uint32_t moduleSize = 0;
    if (KepGetFlashModuleSize(Handle, OLVI_MODULE_FIRMWARE, &moduleSize) != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FAILURE, "Error reading FLASH module size");
        return true;
    }
    // Inclusive ends; an empty module or region covers nothing.
    const uint64_t moduleEnd = static_cast<uint64_t>(moduleOffset) + moduleSize;
    const uint64_t regionEnd = static_cast<uint64_t>(FlashOffset) + Length;
    KepDebugPrint(KEP_DEBUG_FAILURE, "Protected module Start 0x%x, End 0x%x\n", moduleOffset,
                  static_cast<uint32_t>(moduleEnd - 1));
    KepDebugPrint(KEP_DEBUG_FAILURE, "Tried to write from 0x%x to 0x%x\n", FlashOffset,
                  static_cast<uint32_t>(regionEnd - 1));
    if (moduleSize != 0 && Length != 0 && FlashOffset < moduleEnd && moduleOffset < regionEnd) {
        KepDebugPrint(KEP_DEBUG_FAILURE, "Tried to write to protected region!\n");
        return true;
    }
    return false;
}

KEP_STATUS WriteRegionProtected(KEP_ADAPTER_HANDLE Handle, void *Image, uint32_t Length, uint32_t FlashOffset,
                                KEP_PROGRESS_CALLBACK Progress)
{
    if (_KepOlviValidAdapter(Handle) == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (IsRegionProtected(Handle, Length, FlashOffset)) {
        KepDebugPrint(KEP_DEBUG_FAILURE, "ERROR: Trying to write to protected region\n");
        return KEP_STATUS_FLASH_REGION_PROTECTED;
    }
    if (Image == nullptr || Length == 0) {
        return _KepFlswWriteFlashRegion(Handle, Image, Length, FlashOffset, Progress);
    }
    // The FLSW writer takes the data as dwords: a copy rounded up to whole
    // dwords keeps its reads inside the buffer.
    OlviFlashUpdateBuffer copy(Length);
    if (!copy.Ok()) {
        return KEP_STATUS_RESOURCE_ALLOCATION_FAILED;
    }
    std::memcpy(copy.Data(), Image, Length);
    return _KepFlswWriteFlashRegion(Handle, copy.Data(), Length, FlashOffset, Progress);
}

} // namespace

KEP_STATUS OlviCheckImageFitsFlash(KEP_ADAPTER_HANDLE Handle, const void *Image, uint32_t Length)
{
    uint32_t flashSize = 0;
    KEP_STATUS status = KepGetFlashSize(Handle, &flashSize);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FAILURE, "Flash size cannot be defined\n");
        return status;
    }
    if (Image == nullptr || Length == 0 || Length > flashSize) {
        KepDebugPrint(KEP_DEBUG_FAILURE, "Flash image doesn't fit flash device\n");
        return KEP_STATUS_FLASH_IMAGE_BAD;
    }
    return KEP_SUCCESS;
}

KEP_STATUS _KepQ70WriteFlashImage(KEP_ADAPTER_HANDLE Handle, void *Image, uint32_t Length, uint32_t Flags,
                                  KEP_PROGRESS_CALLBACK Progress)
{
    KepDebugPrint(KEP_DEBUG_FAILURE, "Entering _KepQ70WriteFlashImage\n");
    if (_KepOlviValidAdapter(Handle) == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    KEP_STATUS status = OlviCheckImageFitsFlash(Handle, Image, Length);
    if (status != KEP_SUCCESS) {
        return status;
    }
    if ((Flags & OLVI_IMAGE_WRITE_MAC_ADDRESSES) == 0) {
        KepDebugPrint(KEP_DEBUG_FAILURE, "MAC address preservation not supported.\n");
        return KEP_STATUS_NOT_IMPLEMENTED;
    }
    OlviFlashUpdateBuffer copy(Length);
    if (!copy.Ok()) {
        return KEP_STATUS_RESOURCE_ALLOCATION_FAILED;
    }
    std::memcpy(copy.Data(), Image, Length);
    if ((Flags & OLVI_IMAGE_WRITE_ERASED) == 0) {
        status = KepEraseFlashImage(Handle);
        if (status != KEP_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_FAILURE, "Flash region cannot be erased\n");
            return status;
        }
    }
    status = _KepFlswWriteFlashData(Handle, 0, Length, reinterpret_cast<const uint32_t *>(copy.Data()), Progress);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FAILURE, "Flash region cannot be written\n");
    }
    return status;
}

KEP_STATUS _KepQ70WriteFlashImageDefault(KEP_ADAPTER_HANDLE Handle, void *Image, uint32_t Length,
                                         KEP_PROGRESS_CALLBACK Progress)
{
    return _KepQ70WriteFlashImage(Handle, Image, Length, OLVI_IMAGE_WRITE_MAC_ADDRESSES, Progress);
}

KEP_STATUS _KepQ70WriteFlashRegionProtected(KEP_ADAPTER_HANDLE Handle, void *Image, uint32_t Length,
                                            uint32_t FlashOffset, KEP_PROGRESS_CALLBACK Progress)
{
    return WriteRegionProtected(Handle, Image, Length, FlashOffset, Progress);
}

KEP_STATUS _KepQ71WriteFlashRegionProtected(KEP_ADAPTER_HANDLE Handle, void *Image, uint32_t Length,
                                            uint32_t FlashOffset, KEP_PROGRESS_CALLBACK Progress)
{
    return WriteRegionProtected(Handle, Image, Length, FlashOffset, Progress);
}
