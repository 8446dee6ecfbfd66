// Flash regions of a 40-gigabit adapter while no firmware writes the flash
// (the access layer's serial-flash sector erase and region writer, after the
// first generation's write preparation), and the whole flash read through
// the BAR0 window.
#include "dorv_flash.h"
#include "dorv_flash_program.h"
#include "dorv_services.h"
#include "kepdebugcategories.h"
#include "kepflash.h"
#include "kepflashimage.h"
#include "kepflashspi.h"
#include "kepmactypes.h"
#include "kepos_debug.h"

namespace {
constexpr uint32_t kProgressStep = 10000;

void PrepareFirstGeneration(KEP_ADAPTER_HANDLE Handle)
{
    if (_KepDorvAdapter(Handle)->MacType == KEP_MAC_TYPE_40G_GENERATION_1) {
        _KepDorvPrepareFlashWrite(Handle);
    }
}
} // namespace

KEP_STATUS _KepDorvEraseFlashRegion(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t Size)
{
    PrepareFirstGeneration(Handle);
    return KepSerialEraseFlashSectors(Handle, Offset, Size);
}

KEP_STATUS _KepDorvWriteFlashRegionEx(KEP_ADAPTER_HANDLE Handle, void *Data, uint32_t Length, uint32_t Offset,
                                      uint32_t Flags, KEP_PROGRESS_CALLBACK Progress)
{
    PrepareFirstGeneration(Handle);
    return KepGenericWriteFlashRegion(Handle, Data, Length, Offset, Flags, Progress);
}

KEP_STATUS _KepDorvWriteFlashRegion(KEP_ADAPTER_HANDLE Handle, void *Data, uint32_t Length, uint32_t Offset,
                                    KEP_PROGRESS_CALLBACK Progress)
{
    return _KepDorvWriteFlashRegionEx(Handle, Data, Length, Offset, 0, Progress);
}

KEP_STATUS _KepDorvReadFlashImage(KEP_ADAPTER_HANDLE Handle, void *Buffer, uint32_t *Length,
                                  KEP_PROGRESS_CALLBACK Progress)
{
    if (Length == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    uint32_t size = 0;
    KEP_STATUS status = KepGetFlashSize(Handle, &size);
    if (status != KEP_SUCCESS) {
        return status;
    }
    if (Buffer == nullptr || *Length < size) {
        *Length = size;
        return KEP_STATUS_NOT_ENOUGH_SPACE;
    }
    uint8_t *window = nullptr;
    if (_KepDorvGetFlashWindow(Handle, &window, nullptr) != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "FLASH mem-mapped read failed - it seems the FLASH in not MM.\n");
        return KEP_STATUS_FLASH_READ_FAILED;
    }
    if (_KepDorvWaitForFlashIdle(Handle, 0, 0)) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "FLASH mem-mapped read failed - it seems the FLASH is busy.\n");
        return KEP_STATUS_FLASH_READ_FAILED;
    }
    if (size == 0) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    uint8_t *bytes = static_cast<uint8_t *>(Buffer);
    for (uint32_t offset = 0; offset < size; offset += 4) {
        uint32_t value = 0;
        status = KepReadFlash32(Handle, offset, &value);
        if (status != KEP_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_BUS_SCAN, "ERROR 0x%X: Read flash failed.\n", status);
            return status;
        }
        for (uint32_t i = 0; i < 4 && offset + i < size; i++) {
            bytes[offset + i] = static_cast<uint8_t>(value >> (8 * i));
        }
        if (Progress != nullptr && offset % kProgressStep == 0) {
            Progress(static_cast<uint32_t>(static_cast<uint64_t>(offset) * 100 / size));
        }
    }
    return KEP_SUCCESS;
}
