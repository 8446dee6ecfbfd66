// The J63 flash command registers: the wait for the flash to be idle, reads
// of up to 64 bytes and the 8-, 16- and 32-bit reads built on them, writes
// of up to 64 bytes and 4 KB sector erases. Every operation waits for the
// previous one to end, starts, waits for its own end and reads its result;
// a failed result is tried again, up to four attempts in all.

#include "kepbytes.h"
#include "kepdebugcategories.h"
#include "kepos_debug.h"
#include "kepos_time.h"
#include "tesk_flash_regs.h"
#include "tesk_j63_flash_regs.h"

namespace {

constexpr uint32_t kAttempts = 4u;
constexpr uint32_t kDefaultTotalUs = 500000u;
constexpr uint32_t kDefaultStepUs = 10000u;
constexpr uint32_t kBusyTotalUs = 500000u;
constexpr uint32_t kShortStepUs = 50u;
constexpr uint32_t kLongStepUs = 100u;

// A transfer the registers can carry: 4 to 64 bytes in whole words, inside
// one 64-byte block, with a buffer.
bool TransferIsSound(uint32_t Offset, const void *Buffer, uint32_t Count)
{
    return Buffer != nullptr && Count != 0 && Count <= TESK_J63_FLASH_BLOCK_BYTES && Count % 4u == 0 &&
           (Offset % TESK_J63_FLASH_BLOCK_BYTES) + Count <= TESK_J63_FLASH_BLOCK_BYTES;
}

void SetUpOperation(KEP_ADAPTER_HANDLE Handle, uint32_t Command, uint32_t Offset, uint32_t Size)
{
    _KepTeskFlashWrite(Handle, TESK_J63_REG_FLASH_COMMAND, Command);
    _KepTeskFlashWrite(Handle, TESK_J63_REG_FLASH_ADDRESS, Offset);
    _KepTeskFlashWrite(Handle, TESK_J63_REG_FLASH_SIZE, Size);
}

uint32_t Result(KEP_ADAPTER_HANDLE Handle) { return _KepTeskFlashRead(Handle, TESK_J63_REG_FLASH_RESULT); }

} // namespace

bool _KepJ63WaitFlashIdle(KEP_ADAPTER_HANDLE Handle, uint32_t TotalUs, uint32_t StepUs)
{
    const uint32_t total = TotalUs == 0 ? kDefaultTotalUs : TotalUs;
    const uint32_t step = StepUs == 0 ? kDefaultStepUs : StepUs;
    for (uint32_t waited = 0;; waited += step) {
        if ((_KepTeskFlashRead(Handle, TESK_J63_REG_FLASH_CONTROL) & TESK_J63_FLASH_CONTROL_BUSY) == 0) {
            return false;
        }
        if (waited >= total) {
            return true;
        }
        KepDelayMicroseconds(step);
    }
}

KEP_STATUS _KepJ63ReadFlashDwords(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, void *Buffer, uint32_t Count)
{
    if (!TransferIsSound(Offset, Buffer, Count)) {
        return KEP_INVALID_PARAMETER;
    }
    const uint32_t words = Count / 4u;
    for (uint32_t attempt = 0; attempt < kAttempts; attempt++) {
        if (_KepJ63WaitFlashIdle(Handle, kBusyTotalUs, kShortStepUs)) {
            KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Flash is busy. Read did not succeed.\n");
            return KEP_STATUS_RESOURCE_UNAVAILABLE;
        }
        SetUpOperation(Handle, TESK_J63_FLASH_COMMAND_READ, Offset, Count);
        _KepTeskFlashWrite(Handle, TESK_J63_REG_FLASH_CONTROL,
                           TESK_J63_FLASH_START_READ + (words << TESK_J63_FLASH_START_READ_WORDS_SHIFT));
        if (_KepJ63WaitFlashIdle(Handle, kBusyTotalUs, kLongStepUs)) {
            KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Flash is busy. Read flash dword failed (Offset: 0x%X).\n", Offset);
            return KEP_STATUS_FLASH_READ_FAILED;
        }
        const uint32_t result = Result(Handle);
        if ((result & TESK_J63_FLASH_RESULT_SIZE_MISMATCH) != 0) {
            KepDebugPrint(KEP_DEBUG_FLASH,
                          "ERROR: Read flash dword failed, expected data size mismatch (Offset: 0x%X).\n", Offset);
            continue;
        }
        if ((result & TESK_J63_FLASH_RESULT_FAILED) != 0) {
            KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Read flash dword failed (Offset: 0x%X).\n", Offset);
            continue;
        }
        uint8_t *bytes = static_cast<uint8_t *>(Buffer);
        for (uint32_t i = 0; i < words; i++) {
            KepPutLe32(bytes + 4u * i, _KepTeskFlashRead(Handle, TESK_J63_REG_FLASH_READ_DATA));
        }
        return KEP_SUCCESS;
    }
    KepDebugPrint(KEP_DEBUG_FLASH, "Maximum read trials achieved\n");
    return KEP_STATUS_FLASH_READ_FAILED;
}

KEP_STATUS _KepJ63ReadFlash8ByRegisters(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint8_t *Value)
{
    if (Value == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    uint8_t bytes[4] = {};
    const KEP_STATUS status = _KepJ63ReadFlashDwords(Handle, Offset & ~3u, bytes, sizeof(bytes));
    if (status == KEP_SUCCESS) {
        *Value = bytes[Offset & 3u];
    }
    return status;
}

KEP_STATUS _KepJ63ReadFlash16ByRegisters(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint16_t *Value)
{
    if (Value == nullptr || Offset % 2u != 0) {
        return KEP_INVALID_PARAMETER;
    }
    uint8_t bytes[4] = {};
    const KEP_STATUS status = _KepJ63ReadFlashDwords(Handle, Offset & ~3u, bytes, sizeof(bytes));
    if (status == KEP_SUCCESS) {
        *Value = KepGetLe16(bytes + (Offset & 2u));
    }
    return status;
}

KEP_STATUS _KepJ63ReadFlash32ByRegisters(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t *Value)
{
    if (Value == nullptr || Offset % 4u != 0) {
        return KEP_INVALID_PARAMETER;
    }
    uint8_t bytes[4] = {};
    const KEP_STATUS status = _KepJ63ReadFlashDwords(Handle, Offset, bytes, sizeof(bytes));
    if (status == KEP_SUCCESS) {
        *Value = KepGetLe32(bytes);
    }
    return status;
}

KEP_STATUS _KepJ63SpiWriteFlashDwords(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, const void *Data, uint32_t Count)
{
    if (!TransferIsSound(Offset, Data, Count)) {
        return KEP_INVALID_PARAMETER;
    }
    const uint8_t *bytes = static_cast<const uint8_t *>(Data);
    for (uint32_t attempt = 0; attempt < kAttempts; attempt++) {
        KepDebugPrint(KEP_DEBUG_FLASH, "Write flash: offset 0x%X, size %dB.\n", Offset, static_cast<int>(Count));
        if (_KepJ63WaitFlashIdle(Handle, kBusyTotalUs, kLongStepUs)) {
            KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Write flash not started - flash is busy.\n");
            return KEP_STATUS_RESOURCE_UNAVAILABLE;
        }
        SetUpOperation(Handle, TESK_J63_FLASH_COMMAND_WRITE, Offset, Count);
        for (uint32_t i = 0; i < Count; i += 4u) {
            _KepTeskFlashWrite(Handle, TESK_J63_REG_FLASH_WRITE_DATA, KepGetLe32(bytes + i));
        }
        _KepTeskFlashWrite(Handle, TESK_J63_REG_FLASH_CONTROL, TESK_J63_FLASH_START_WRITE);
        if (_KepJ63WaitFlashIdle(Handle, kBusyTotalUs, kShortStepUs)) {
            KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Write flash failed - flash is busy. Index = %u\n", attempt);
            return KEP_STATUS_FLASH_WRITE_FAILED;
        }
        const uint32_t result = Result(Handle);
        if ((result & TESK_J63_FLASH_RESULT_SIZE_MISMATCH) != 0) {
            KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Write flash failed - expected data size mismatch. Index = %u\n",
                          attempt);
            return KEP_STATUS_FLASH_WRITE_FAILED;
        }
        if ((result & TESK_J63_FLASH_RESULT_FAILED) == 0) {
            return KEP_SUCCESS;
        }
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Write flash failed - error on SPI. Index = %u\n", attempt);
    }
    KepDebugPrint(KEP_DEBUG_FLASH, "Maximum write trials achieved\n");
    return KEP_STATUS_FLASH_WRITE_FAILED;
}

KEP_STATUS _KepJ63SpiWriteFlash32(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, const void *Data)
{
    if (Data == nullptr) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Invalid parameter\n");
        return KEP_INVALID_PARAMETER;
    }
    return _KepJ63SpiWriteFlashDwords(Handle, Offset, Data, 4u);
}

KEP_STATUS _KepJ63SpiEraseFlashSector(KEP_ADAPTER_HANDLE Handle, uint32_t Sector)
{
    uint32_t size = 0;
    KEP_STATUS status = _KepJ63SpiGetFlashSize(Handle, &size);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Get flash size failed.\n");
        return status;
    }
    const uint64_t offset = static_cast<uint64_t>(Sector) * TESK_J63_FLASH_SECTOR_BYTES;
    if (offset >= size) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Offset out of flash size.\n");
        return KEP_INVALID_PARAMETER;
    }
    const uint32_t at = static_cast<uint32_t>(offset);
    for (uint32_t attempt = 0; attempt < kAttempts; attempt++) {
        if (_KepJ63WaitFlashIdle(Handle, kBusyTotalUs, kShortStepUs)) {
            KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Flash is busy. Erase did not succeed.\n");
            return KEP_STATUS_FLASH_NOT_ERASED;
        }
        SetUpOperation(Handle, TESK_J63_FLASH_COMMAND_ERASE, at, TESK_J63_FLASH_ERASE_SIZE);
        _KepTeskFlashWrite(Handle, TESK_J63_REG_FLASH_CONTROL, TESK_J63_FLASH_START_WRITE);
        if (_KepJ63WaitFlashIdle(Handle, kBusyTotalUs, kShortStepUs)) {
            KepDebugPrint(KEP_DEBUG_FLASH,
                          "ERROR: Flash is busy. Erase failed in the middle of operation (Offset: 0x%X).\n", at);
            return KEP_STATUS_FLASH_NOT_ERASED;
        }
        if ((Result(Handle) & TESK_J63_FLASH_RESULT_FAILED) == 0) {
            return KEP_SUCCESS;
        }
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Erase flash sector failed, try one more time (Offset: 0x%X).\n", at);
    }
    KepDebugPrint(KEP_DEBUG_FLASH, "Maximum erase trials achieved\n");
    return KEP_STATUS_FLASH_NOT_ERASED;
}
