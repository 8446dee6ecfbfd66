// Flash access through the host's base driver in driverless mode: byte,
// word and dword reads of the flash as a whole, the flash size found by
// probing (on SPI-controller devices in debug flash mode by the halving
// search of 1-byte reads), the whole-image read, module reads in pieces
// that stay inside a 4 KB page, and the end of an open write transaction.
// Flash ownership is the driver's business on this road.
#include <cstring>

#include "dorv_basedriver.h"
#include "dorv_flash_program.h"
#include "dorv_i.h"
#include "dorv_nvm_layout.h"
#include "kepadapter.h"
#include "kepbytes.h"
#include "kepdrivers.h"
#include "kepdebugcategories.h"
#include "kepflash.h"
#include "kepos_debug.h"
#include "kepos_time.h"

namespace {
constexpr uint32_t kProbeSizes[] = {0x800000u, 0x400000u, 0x200000u};
constexpr uint32_t kPercent = 100;

KEP_ADAPTER_STRUCTURE *Adapter(KEP_ADAPTER_HANDLE Handle) { return static_cast<KEP_ADAPTER_STRUCTURE *>(Handle); }

KEP_STATUS ReadPiece(KEP_ADAPTER_HANDLE Handle, uint32_t Pointer, uint32_t Offset, uint8_t *Data, uint32_t Length)
{
    return _KepDorvBaseDriverRetryBusy([&] {
        return _KepOsSpecReadNvmViaBaseDriver(Adapter(Handle), DORV_BD_TRANSACTION_SINGLE, Pointer, Offset, Data,
                                              Length);
    });
}

// A read of Length bytes at Offset that the flash size must cover.
KEP_STATUS ReadFlashBytes(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint8_t *Data, uint32_t Length)
{
    uint32_t size = 0;
    if (Data == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    if (_KepDorvBaseDriverGetFlashSize(Handle, &size) != KEP_SUCCESS || Offset >= size || Length > size - Offset) {
        return KEP_STATUS_FLASH_INDEX_OUT_OF_RANGE;
    }
    if (Offset / DORV_BD_PAGE_BYTES != (Offset + Length - 1) / DORV_BD_PAGE_BYTES) {
        for (uint32_t i = 0; i < Length; i++) {
            KEP_STATUS status = ReadPiece(Handle, 0, Offset + i, Data + i, 1);
            if (status != KEP_SUCCESS) {
                return status;
            }
        }
        return KEP_SUCCESS;
    }
    return ReadPiece(Handle, 0, Offset, Data, Length);
}

// The size search's probe: a 1-byte read of the flash as a whole. Busy
// answers are waited out from one budget for the whole search (the busy
// retry rule's 180 seconds); once it is spent a busy probe counts as no
// answer.
bool DriverAnswers(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, void *Context)
{
    auto *retriesLeft = static_cast<uint32_t *>(Context);
    uint8_t byte = 0;
    KEP_STATUS status = _KepOsSpecReadNvmViaBaseDriver(Adapter(Handle), DORV_BD_TRANSACTION_SINGLE, 0, Offset, &byte, 1);
    while (status == KEP_STATUS_FLASH_BUSY && *retriesLeft > 0) {
        (*retriesLeft)--;
        KepDelayMicroseconds(DORV_BD_BUSY_WAIT_US);
        status = _KepOsSpecReadNvmViaBaseDriver(Adapter(Handle), DORV_BD_TRANSACTION_SINGLE, 0, Offset, &byte, 1);
    }
    return status == KEP_SUCCESS;
}
} // namespace

KEP_STATUS _KepDorvBaseDriverReadFlash8(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint8_t *Value)
{
    return ReadFlashBytes(Handle, Offset, Value, 1);
}

KEP_STATUS _KepDorvBaseDriverReadFlash16(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint16_t *Value)
{
    uint8_t bytes[2] = {};
    KEP_STATUS status = Value == nullptr ? KEP_INVALID_PARAMETER : ReadFlashBytes(Handle, Offset, bytes, 2);
    if (status == KEP_SUCCESS) {
        *Value = KepGetLe16(bytes);
    }
    return status;
}

KEP_STATUS _KepDorvBaseDriverReadFlash32(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t *Value)
{
    uint8_t bytes[4] = {};
    KEP_STATUS status = Value == nullptr ? KEP_INVALID_PARAMETER : ReadFlashBytes(Handle, Offset, bytes, 4);
    if (status == KEP_SUCCESS) {
        *Value = KepGetLe32(bytes);
    }
    return status;
}

KEP_STATUS _KepDorvBaseDriverGetFlashSize(KEP_ADAPTER_HANDLE Handle, uint32_t *Size)
{
    if (Size == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    KEP_FLASH_INFO &info = Adapter(Handle)->FlashInfo;
    if (info.FlashSize != 0) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Flash size read from structure %u.\n", info.FlashSize);
        *Size = info.FlashSize;
        return KEP_SUCCESS;
    }
    for (uint32_t probe : kProbeSizes) {
        uint8_t byte = 0;
        if (ReadPiece(Handle, 0, probe - 1, &byte, 1) == KEP_SUCCESS) {
            info.FlashSize = probe;
            KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Read flash size is %d.\n", probe);
            *Size = probe;
            return KEP_SUCCESS;
        }
    }
    KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Error. Flash doesn't exist.\n");
    *Size = 0;
    return KEP_STATUS_FLASH_DOES_NOT_EXIST;
}

KEP_STATUS _KepYthBaseDriverDiscoverFlashSize(KEP_ADAPTER_HANDLE Handle, uint32_t *Size)
{
    uint32_t retriesLeft = DORV_BD_BUSY_RETRIES;
    *Size = _KepYthSearchFlashSize(Handle, DriverAnswers, &retriesLeft);
    return KEP_SUCCESS;
}

KEP_STATUS _KepYthBaseDriverGetFlashSize(KEP_ADAPTER_HANDLE Handle, uint32_t *Size)
{
    return _KepYthAnswerFlashSize(Handle, Size, _KepYthBaseDriverDiscoverFlashSize, "_KepYthBaseDriverGetFlashSize");
}

KEP_STATUS _KepDorvBaseDriverReadFlashImage(KEP_ADAPTER_HANDLE Handle, void *Buffer, uint32_t *Length,
                                            KEP_PROGRESS_CALLBACK Progress)
{
    if (!KEP_IS_ADAPTER_VALID(Adapter(Handle))) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Error: Invalid adapter handle.\n");
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (Buffer == nullptr || Length == nullptr) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Error: Invalid parameter.\n");
        return KEP_INVALID_PARAMETER;
    }
    uint32_t size = 0;
    KEP_STATUS status = _KepDorvBaseDriverGetFlashSize(Handle, &size);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Error: Can not retrieve flash size.\n");
        return status;
    }
    if (*Length < size) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Error: Buffer is too small.\n");
        *Length = size;
        return KEP_STATUS_NOT_ENOUGH_SPACE;
    }
    auto *bytes = static_cast<uint8_t *>(Buffer);
    const uint32_t pages = size / DORV_BD_PAGE_BYTES;
    for (uint32_t page = 0; page < pages; page++) {
        status = ReadPiece(Handle, 0, page * DORV_BD_PAGE_BYTES, bytes + page * DORV_BD_PAGE_BYTES, DORV_BD_PAGE_BYTES);
        if (status != KEP_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Error: Can not read Flash page %d (offset: %d).\n", page,
                          page * DORV_BD_PAGE_BYTES);
            return status;
        }
        if (Progress != nullptr) {
            Progress(page * kPercent / pages);
        }
    }
    return KEP_SUCCESS;
}

KEP_STATUS _KepDorvBaseDriverReadFlashModule(KEP_ADAPTER_HANDLE Handle, uint32_t ModuleId, uint32_t Offset,
                                             void *Buffer, uint32_t Length)
{
    if (!KEP_IS_ADAPTER_VALID(Adapter(Handle))) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (Buffer == nullptr || Length == 0) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Error: Invalid parameter.\n");
        return KEP_INVALID_PARAMETER;
    }
    uint32_t pointer = 0;
    uint32_t size = 0;
    KEP_STATUS status = KEP_SUCCESS;
    if (ModuleId != 0 && (status = _KepDorvGetFlashModulePointerOffset(Handle, ModuleId, &pointer)) != KEP_SUCCESS) {
        return status;
    }
    if (_KepDorvGetFlashModuleSize(Handle, ModuleId, &size) != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Error: Can not retrieve module size.\n");
        return KEP_STATUS_FLASH_DOES_NOT_EXIST;
    }
    if (Offset >= size) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Error: Invalid offset.\n");
        return KEP_INVALID_PARAMETER;
    }
    if (Length > size - Offset) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Error: Requested Offset+BufferSize overlaps module size.\n");
        return KEP_INVALID_PARAMETER;
    }
    auto *bytes = static_cast<uint8_t *>(Buffer);
    std::memset(bytes, 0xFF, Length);
    for (uint32_t done = 0; done < Length;) {
        const uint32_t at = Offset + done;
        uint32_t piece = DORV_BD_PAGE_BYTES - at % DORV_BD_PAGE_BYTES;
        piece = piece < Length - done ? piece : Length - done;
        status = ReadPiece(Handle, pointer, at, bytes + done, piece);
        if (status != KEP_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Error: Can not read Flash Module %d, page %d (offset: %d).\n", ModuleId,
                          at / DORV_BD_PAGE_BYTES, at);
            return status;
        }
        done += piece;
    }
    return KEP_SUCCESS;
}

KEP_STATUS _KepDorvBaseDriverStopTransaction(KEP_ADAPTER_HANDLE Handle, uint32_t ModuleId)
{
    uint32_t pointer = 0;
    if (ModuleId != 0) {
        KEP_STATUS status = _KepDorvGetFlashModulePointerOffset(Handle, ModuleId, &pointer);
        if (status != KEP_SUCCESS) {
            return status;
        }
    }
    uint8_t end = 0;
    return _KepDorvBaseDriverRetryBusy([&] {
        return _KepOsSpecWriteNvmViaBaseDriver(Adapter(Handle), DORV_BD_TRANSACTION_END, 0, pointer, 0, &end,
                                               sizeof end);
    });
}

KEP_STATUS _KepDorvBaseDriverAcquireFlashOwnership(KEP_ADAPTER_HANDLE, bool) { return KEP_SUCCESS; }

KEP_STATUS _KepDorvBaseDriverReleaseFlashOwnership(KEP_ADAPTER_HANDLE) { return KEP_SUCCESS; }
