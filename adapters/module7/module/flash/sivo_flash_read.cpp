// Chunked NVM reads of a 100-gigabit adapter through the firmware's NVM
// read command: a flash range, a module range, the whole flash page by page,
// and the verify of every module against an image. No command crosses a
// 4 KB boundary of the flash; a busy firmware is retried after taking the
// NVM resource again.
#include <cstring>

#include "kepflash.h"
#include "kepos_debug.h"
#include "kepos_time.h"
#include "sivo_flash.h"
#include "sivo_nvm.h"
#include "sivo_status.h"
#include "sivo_svc_i.h"

namespace {

constexpr uint32_t kBusyRetries = 4;
constexpr uint32_t kBusyRetryDelayMs = 50;
constexpr uint32_t kProgressEvery = 10000;

// One read request: where, what module word, which texts.
struct ReadRequest {
    uint16_t Module;
    uint32_t Offset;
    uint8_t *Buffer;
    uint32_t Length;
    bool FlashOnly;
    const char *ChunkError;
};

// Reads the request chunk by chunk under read ownership unless held.
KEP_STATUS ReadChunks(KEP_ADAPTER_HANDLE Handle, sivo_hw *Hw, const ReadRequest &Request)
{
    bool taken = false;
    if (_KepSivoTakeFlashOwnership(Handle, false, &taken) != KEP_SUCCESS) {
        return KEP_STATUS_RESOURCE_UNAVAILABLE;
    }
    KEP_STATUS status = KEP_SUCCESS;
    uint32_t done = 0;
    uint32_t retries = 0;
    while (done < Request.Length) {
        const uint32_t offset = Request.Offset + done;
        const uint32_t toBoundary = SIVO_FLASH_SECTOR_SIZE - offset % SIVO_FLASH_SECTOR_SIZE;
        const uint32_t remaining = Request.Length - done;
        const uint32_t chunk = remaining < toBoundary ? remaining : toBoundary;
        const bool last = done + chunk == Request.Length;
        const int32_t shared = sivo_aq_read_nvm(Hw, Request.Module, offset, static_cast<uint16_t>(chunk),
                                                Request.Buffer + done, last, !Request.FlashOnly, nullptr);
        if (shared == SIVO_SUCCESS) {
            done += chunk;
            retries = 0;
            continue;
        }
        KepDebugPrint(kSivoModuleLog, "%s", Request.ChunkError);
        if (Hw->adminq.sq_last_status == SIVO_AQ_RC_EBUSY && retries < kBusyRetries) {
            retries++;
            KepDebugPrint(kSivoModuleLog, "Reacquire NVM semaphore");
            _KepSivoGiveFlashOwnership(Handle, taken);
            KepDelayMilliseconds(kBusyRetryDelayMs);
            status = _KepSivoTakeFlashOwnership(Handle, false, &taken);
            if (status != KEP_SUCCESS) {
                return status;
            }
            continue;
        }
        KepDebugPrint(kSivoModuleLog, "ERROR: AQ 0x0701 failed");
        status = KEP_STATUS_ADMINQ_COMMAND_FAILED;
        break;
    }
    _KepSivoGiveFlashOwnership(Handle, taken);
    return status;
}

// The start of a buffer or module read: the arguments, then the tools queue.
KEP_STATUS BeginRead(KEP_ADAPTER_HANDLE Handle, const void *Buffer, uint32_t Length, sivo_hw **Hw)
{
    if (Buffer == nullptr || Length == 0) {
        KepDebugPrint(kSivoModuleLog, "Improper parameters detected");
        return KEP_INVALID_PARAMETER;
    }
    *Hw = _KepSivoGetHw(Handle);
    if (*Hw == nullptr) {
        KepDebugPrint(kSivoModuleLog, "HW pointer is equal NULL");
        return KEP_INVALID_PARAMETER;
    }
    KEP_STATUS status = _KepSivoAcquireToolsAq((*Hw)->adapter);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(kSivoModuleLog, "Request for Tools AQ failed");
    }
    return status;
}

} // namespace

KEP_STATUS _KepSivoReadFlashBuffer(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, void *Buffer, uint32_t Length)
{
    KepDebugPrint(kSivoModuleLog, "Entering %s\n", "_KepSivoReadFlashBuffer");
    sivo_hw *hw = nullptr;
    KEP_STATUS status = BeginRead(Handle, Buffer, Length, &hw);
    if (status != KEP_SUCCESS) {
        return status;
    }
    uint32_t flashSize = 0;
    status = KepGetFlashSize(Handle, &flashSize);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(kSivoModuleLog, "Attempt to read Flash size failed");
    } else if (Offset > flashSize || Length > flashSize - Offset) {
        KepDebugPrint(kSivoModuleLog, "Flash too small");
        status = KEP_INVALID_PARAMETER;
    } else {
        std::memset(Buffer, 0xFF, Length);
        const ReadRequest request = {SIVO_SR_MODULE_START, Offset, static_cast<uint8_t *>(Buffer), Length,
                                     false, "ERROR: Read Buffer failed"};
        status = ReadChunks(Handle, hw, request);
    }
    (void)_KepSivoReleaseToolsAq(hw->adapter);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(kSivoModuleLog, "ERROR: NVM Buffer read failed (0x%X)", status);
    }
    return status;
}

KEP_STATUS _KepSivoReadFlashModule(KEP_ADAPTER_HANDLE Handle, uint32_t Module, uint32_t Offset, void *Buffer,
                                   uint32_t Length)
{
    KepDebugPrint(kSivoModuleLog, "Entering %s\n", "_KepSivoReadFlashModule");
    sivo_hw *hw = nullptr;
    KEP_STATUS status = BeginRead(Handle, Buffer, Length, &hw);
    if (status != KEP_SUCCESS) {
        return status;
    }
    uint32_t size = 0;
    uint32_t pointerWord = 0;
    uint32_t start = 0;
    if (!_KepSivoIsFlashModuleSupported(Handle, Module)) {
        status = KEP_INVALID_PARAMETER;
    } else {
        status = _KepSivoGetFlashModuleSize(Handle, Module, &size);
    }
    if (status == KEP_SUCCESS && Offset >= size) {
        (void)_KepSivoReleaseToolsAq(hw->adapter);
        return KEP_SUCCESS;
    }
    if (status == KEP_SUCCESS && Length > size - Offset) {
        KepDebugPrint(kSivoModuleLog, "ERROR: Requested Offset+BufferSize overlaps module size.");
        status = KEP_INVALID_PARAMETER;
    }
    if (status == KEP_SUCCESS) {
        if (Module == SIVO_FLASH_MODULE_SHADOW_RAM) {
            status = KepGetFlashModuleOffset(Handle, Module, &start);
        } else {
            status = _KepSivoGetFlashModulePointerOffset(Handle, Module, &pointerWord);
        }
    }
    if (status == KEP_SUCCESS) {
        std::memset(Buffer, 0xFF, Length);
        const ReadRequest request = {static_cast<uint16_t>(pointerWord), start + Offset,
                                     static_cast<uint8_t *>(Buffer), Length, false,
                                     "ERROR: Read module failed"};
        status = ReadChunks(Handle, hw, request);
    }
    (void)_KepSivoReleaseToolsAq(hw->adapter);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(kSivoModuleLog, "ERROR: NVM Module read failed (0x%X)", status);
    }
    return status;
}

KEP_STATUS _KepSivoReadFlashImageByPages(KEP_ADAPTER_HANDLE Handle, void *Buffer, uint32_t *Length,
                                         KEP_PROGRESS_CALLBACK Progress)
{
    sivo_hw *hw = _KepSivoGetHw(Handle);
    if (hw == nullptr || Buffer == nullptr || Length == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    uint32_t flashSize = 0;
    KEP_STATUS status = KepGetFlashSize(Handle, &flashSize);
    if (status != KEP_SUCCESS) {
        return status;
    }
    if (*Length < flashSize) {
        *Length = flashSize;
        return KEP_STATUS_NOT_ENOUGH_SPACE;
    }
    status = _KepSivoAcquireToolsAq(hw->adapter);
    if (status != KEP_SUCCESS) {
        return status;
    }
    bool taken = false;
    status = _KepSivoTakeFlashOwnership(Handle, false, &taken);
    uint8_t *bytes = static_cast<uint8_t *>(Buffer);
    uint32_t retries = 0;
    for (uint32_t offset = 0; status == KEP_SUCCESS && offset < flashSize;) {
        if (Progress != nullptr && offset % kProgressEvery == 0) {
            Progress(static_cast<uint32_t>(static_cast<uint64_t>(offset) * 100 / flashSize));
        }
        const uint32_t page = flashSize - offset < SIVO_FLASH_SECTOR_SIZE ? flashSize - offset : SIVO_FLASH_SECTOR_SIZE;
        if (sivo_aq_read_nvm(hw, SIVO_SR_MODULE_START, offset, static_cast<uint16_t>(page), bytes + offset, true, false,
                             nullptr) == SIVO_SUCCESS) {
            offset += page;
            retries = 0;
        } else if (hw->adminq.sq_last_status == SIVO_AQ_RC_EBUSY && retries < kBusyRetries) {
            retries++;
            KepDebugPrint(kSivoModuleLog, "Reacquire NVM semaphore");
            _KepSivoGiveFlashOwnership(Handle, taken);
            KepDelayMilliseconds(kBusyRetryDelayMs);
            status = _KepSivoTakeFlashOwnership(Handle, false, &taken);
        } else {
            status = KEP_STATUS_ADMINQ_COMMAND_FAILED;
        }
    }
    _KepSivoGiveFlashOwnership(Handle, taken);
    (void)_KepSivoReleaseToolsAq(hw->adapter);
    return status;
}

KEP_STATUS _KepSivoVerifyNvm(KEP_ADAPTER_HANDLE Handle, void *Image, uint32_t Size, uint32_t *Module,
                             uint32_t *MismatchOffset, KEP_PROGRESS_CALLBACK Progress)
{
    sivo_hw *hw = nullptr;
    KEP_STATUS status = _KepSivoTakeToolsQueueOf(Handle, &hw);
    if (status != KEP_SUCCESS) {
        return status;
    }
    uint32_t listed[SIVO_FLASH_MODULE_LAST_LISTED] = {};
    uint32_t count = 0;
    for (uint32_t m = SIVO_FLASH_MODULE_FIRST_LISTED; m <= SIVO_FLASH_MODULE_LAST_LISTED; m++) {
        if (_KepSivoIsFlashModuleSupported(Handle, m)) {
            listed[count++] = m;
        }
    }
    for (uint32_t i = 0; i < count && status == KEP_SUCCESS; i++) {
        uint32_t mismatch = 0;
        status = _KepGenericVerifyNvmModule(Handle, Image, Size, listed[i], &mismatch, nullptr);
        if (status != KEP_SUCCESS) {
            if (Module != nullptr) {
                *Module = listed[i];
            }
            if (MismatchOffset != nullptr) {
                *MismatchOffset = mismatch;
            }
            KepDebugPrint(kSivoModuleLog, "ERROR: module %d verification failed 0x%X", static_cast<int>(listed[i]),
                          status);
        } else if (Progress != nullptr) {
            Progress((i + 1) * 100 / count);
        }
    }
    (void)_KepSivoReleaseToolsAq(hw->adapter);
    return status;
}
