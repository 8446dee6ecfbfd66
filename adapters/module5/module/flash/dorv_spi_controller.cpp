// The SPI flash controller of the second-generation 40-gigabit adapters: a
// command block (command, flash offset, byte count, start) that moves at
// most 64 bytes per command, and the reads, writes, sector and whole-flash
// erases and the size search built on it.
#include <cstring>

#include "dorv_flash.h"
#include "dorv_flash_program.h"
#include "dorv_services.h"
#include "kepdebugcategories.h"
#include "kepflashlayer.h"
#include "kepmemoryaccess.h"
#include "kepos_debug.h"

namespace {
constexpr uint32_t kCommandRead = 0x11000;
constexpr uint32_t kCommandProgram = 0x21000;
constexpr uint32_t kCommandErase = 0x41000;
constexpr uint32_t kStartWrite = 0xC0000003u;
constexpr uint32_t kStartRead = 0x80000003u;
constexpr uint32_t kStatusSpiError = 0x80000000u;
constexpr uint32_t kStatusSizeMismatch = 0x40000000u;
constexpr uint32_t kEraseCount = 16;
constexpr uint32_t kMaxBytes = 64;
constexpr uint32_t kIdleMs = 500;
constexpr uint32_t kReadStepMs = 1;
constexpr uint32_t kEraseStepMs = 10;
constexpr uint32_t kSearchStart = 0x400000;
constexpr uint32_t kSearchStep = 0x200000;
constexpr uint32_t kSearchProbes = 11;

bool CountValid(uint32_t Count) { return Count != 0 && Count % 4 == 0 && Count <= kMaxBytes; }

void Start(KEP_ADAPTER_HANDLE Handle, uint32_t Command, uint32_t Offset, uint32_t Count)
{
    (void)_KepDorvWriteRegister32(Handle, DORV_SPI_COMMAND, Command);
    (void)_KepDorvWriteRegister32(Handle, DORV_SPI_OFFSET, Offset);
    (void)_KepDorvWriteRegister32(Handle, DORV_SPI_COUNT, Count);
}

template <typename T>
KEP_STATUS ReadLow(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, T *Value)
{
    uint32_t dword = 0;
    KEP_STATUS status = _KepYthReadFlash(Handle, Offset, &dword, 4);
    if (status == KEP_SUCCESS) {
        *Value = static_cast<T>(dword);
    }
    return status;
}

// A 4-byte controller read as the size search's probe.
bool ControllerAnswers(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, void *)
{
    uint32_t dword = 0;
    return _KepYthReadFlash(Handle, Offset, &dword, 4) == KEP_SUCCESS;
}
} // namespace

KEP_STATUS _KepYthReadFlash(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t *Dwords, uint32_t Count)
{
    if (Dwords == nullptr || !CountValid(Count)) {
        return KEP_INVALID_PARAMETER;
    }
    if (_KepDorvWaitForFlashIdle(Handle, kIdleMs, kReadStepMs)) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "ERROR: Flash is busy. Read did not succeed.\n");
        return KEP_STATUS_RESOURCE_UNAVAILABLE;
    }
    Start(Handle, kCommandRead, Offset, Count);
    (void)_KepDorvWriteRegister32(Handle, DORV_GLNVM_SPI_CONTROL, (Count / 4) << 8 | kStartRead);
    if (_KepDorvWaitForFlashIdle(Handle, kIdleMs, kReadStepMs)) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "ERROR: Flash is busy. Read flash dword failed (Offset: 0x%X).\n", Offset);
        return KEP_STATUS_FLASH_READ_FAILED;
    }
    const uint32_t status = _KepDorvReadRegisterOrZero(Handle, DORV_SPI_STATUS);
    if ((status & kStatusSizeMismatch) != 0) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN,
                      "ERROR: Read flash dword failed, expected data size mismatch (Offset: 0x%X).\n", Offset);
        return KEP_STATUS_FLASH_READ_FAILED;
    }
    if ((status & kStatusSpiError) != 0) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "ERROR: Read flash dword failed (Offset: 0x%X).\n", Offset);
        return KEP_STATUS_FLASH_READ_FAILED;
    }
    for (uint32_t i = 0; i < Count / 4; i++) {
        Dwords[i] = _KepDorvReadRegisterOrZero(Handle, DORV_SPI_READ_DATA + 4 * i);
    }
    return KEP_SUCCESS;
}

KEP_STATUS _KepYthWriteFlash(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, const uint32_t *Dwords, uint32_t Count)
{
    if (Dwords == nullptr || !CountValid(Count)) {
        return KEP_INVALID_PARAMETER;
    }
    KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Write flash: offset 0x%X, size %dB.\n", Offset, static_cast<int>(Count));
    if (_KepDorvWaitForFlashIdle(Handle, kIdleMs, kReadStepMs)) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "ERROR: Write flash not started - flash is busy.\n");
        return KEP_STATUS_RESOURCE_UNAVAILABLE;
    }
    Start(Handle, kCommandProgram, Offset, Count);
    for (uint32_t i = 0; i < Count / 4; i++) {
        (void)_KepDorvWriteRegister32(Handle, DORV_SPI_WRITE_DATA + 4 * i, Dwords[i]);
    }
    (void)_KepDorvWriteRegister32(Handle, DORV_GLNVM_SPI_CONTROL, kStartWrite);
    if (_KepDorvWaitForFlashIdle(Handle, kIdleMs, kReadStepMs)) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "ERROR: Write flash failed - flash is busy.\n");
        return KEP_STATUS_FLASH_READ_FAILED;
    }
    const uint32_t status = _KepDorvReadRegisterOrZero(Handle, DORV_SPI_STATUS);
    if ((status & kStatusSizeMismatch) != 0) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "ERROR: Write flash failed - expected data size mismatch.\n");
        return KEP_STATUS_FLASH_READ_FAILED;
    }
    if ((status & kStatusSpiError) != 0) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "ERROR: Write flash failed - error on SPI.\n");
        return KEP_STATUS_FLASH_READ_FAILED;
    }
    return KEP_SUCCESS;
}

KEP_STATUS _KepYthReadFlash8(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint8_t *Value)
{
    return ReadLow(Handle, Offset, Value);
}

KEP_STATUS _KepYthReadFlash16(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint16_t *Value)
{
    return ReadLow(Handle, Offset, Value);
}

KEP_STATUS _KepYthReadFlash32(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t *Value)
{
    return ReadLow(Handle, Offset, Value);
}

KEP_STATUS _KepYthWriteFlash32(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t Value)
{
    return _KepYthWriteFlash(Handle, Offset, &Value, 4);
}

KEP_STATUS _KepYthEraseFlashSector(KEP_ADAPTER_HANDLE Handle, uint32_t Sector)
{
    uint32_t size = 0;
    if (_KepYthGetFlashSize(Handle, &size) != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "ERROR: Get flash size failed.\n");
        return KEP_STATUS_FLASH_NOT_ERASED;
    }
    const uint64_t offset = static_cast<uint64_t>(Sector) * DORV_FLASH_SECTOR;
    if (offset >= size) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "ERROR: Offset out of flash size.\n");
        return KEP_INVALID_PARAMETER;
    }
    if (_KepDorvWaitForFlashIdle(Handle, kIdleMs, kEraseStepMs)) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "ERROR: Flash is busy. Erase did not succeed.\n");
        return KEP_STATUS_FLASH_NOT_ERASED;
    }
    Start(Handle, kCommandErase, static_cast<uint32_t>(offset), kEraseCount);
    (void)_KepDorvWriteRegister32(Handle, DORV_GLNVM_SPI_CONTROL, kStartWrite);
    if (_KepDorvWaitForFlashIdle(Handle, kIdleMs, kEraseStepMs)) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN,
                      "ERROR: Flash is busy. Erase failed in the middle of operation (Offset: 0x%X).\n",
                      static_cast<uint32_t>(offset));
        return KEP_STATUS_FLASH_NOT_ERASED;
    }
    if ((_KepDorvReadRegisterOrZero(Handle, DORV_SPI_STATUS) & kStatusSpiError) != 0) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "ERROR: Erase flash sector failed, try one more time (Offset: 0x%X).\n",
                      static_cast<uint32_t>(offset));
        return KEP_STATUS_FLASH_NOT_ERASED;
    }
    return KEP_SUCCESS;
}

KEP_STATUS _KepYthEraseFlashImage(KEP_ADAPTER_HANDLE Handle)
{
    uint32_t size = 0;
    if (_KepYthGetFlashSize(Handle, &size) != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "ERROR: Get flash size failed.\n");
        return KEP_STATUS_FLASH_NOT_ERASED;
    }
    KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Flash erase started.\n");
    KEP_STATUS status = KEP_SUCCESS;
    for (uint32_t sector = 0; sector < size / DORV_FLASH_SECTOR && status == KEP_SUCCESS; sector++) {
        status = _KepYthEraseFlashSector(Handle, sector);
    }
    KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Flash erase done.\n");
    return status;
}

KEP_STATUS _KepYthWriteFlashSector(KEP_ADAPTER_HANDLE Handle, uint32_t Sector, const uint8_t *Data, uint32_t Length)
{
    if (Data == nullptr || Length < DORV_FLASH_SECTOR) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "ERROR: InvalidParameter\n");
        return KEP_INVALID_PARAMETER;
    }
    KEP_STATUS status = _KepYthEraseFlashSector(Handle, Sector);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "ERROR: failed to erase sector: 0x%X\n", Sector);
        return status;
    }
    for (uint32_t at = 0; at < DORV_FLASH_SECTOR; at += kMaxBytes) {
        uint32_t dwords[kMaxBytes / 4];
        std::memcpy(dwords, Data + at, kMaxBytes);
        status = _KepYthWriteFlash(Handle, Sector * DORV_FLASH_SECTOR + at, dwords, kMaxBytes);
        if (status != KEP_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_BUS_SCAN, "ERROR: failed to write sector: 0x%X, byte: 0x%X\n", Sector, at);
            return status;
        }
    }
    return KEP_SUCCESS;
}

uint32_t _KepYthSearchFlashSize(KEP_ADAPTER_HANDLE Handle, DORV_FLASH_SIZE_PROBE Probe, void *Context)
{
    uint32_t probe = kSearchStart;
    uint32_t step = kSearchStep;
    bool found = false;
    for (uint32_t i = 0; i < kSearchProbes; i++) {
        found = Probe(Handle, probe, Context);
        if (i + 1 == kSearchProbes) {
            break;
        }
        probe = found ? probe + step : probe - step;
        step /= 2;
    }
    return found ? probe + DORV_FLASH_SECTOR : (probe == DORV_FLASH_SECTOR ? 0 : probe);
}

KEP_STATUS _KepYthAnswerFlashSize(KEP_ADAPTER_HANDLE Handle, uint32_t *Size, DORV_FLASH_SIZE_DISCOVERY Discover,
                                  const char *Caller)
{
    if (Size == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    KEP_ADAPTER_STRUCTURE *adapter = _KepDorvAdapter(Handle);
    struct dorv_hw *hw = _KepDorvHw(Handle);
    if (_KepDorvGetFlashMode(Handle) != DORV_FLASH_MODE_NORMAL && !hw->debug_flash_size_discovered) {
        uint32_t size = 0;
        (void)Discover(Handle, &size);
        adapter->FlashInfo.FlashSize = size;
        hw->debug_flash_size_discovered = true;
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Flash size updated to: 0x%X (debug mode ON).\n", size);
        if (adapter->FlashInfo.WindowBase != nullptr) {
            (void)KepUnmapAddress(adapter->FlashInfo.WindowBase, 0, adapter->FlashInfo.WindowSize);
            adapter->FlashInfo.WindowBase = nullptr;
            (void)_KepDorvMapAndIdFlash(Handle);
            KepDebugPrint(KEP_DEBUG_BUS_SCAN, "%s: Flash was re-mapped.\n", Caller);
        }
    }
    *Size = adapter->FlashInfo.FlashSize;
    return KEP_SUCCESS;
}

KEP_STATUS _KepYthDiscoverFlashSize(KEP_ADAPTER_HANDLE Handle, uint32_t *Size)
{
    *Size = _KepYthSearchFlashSize(Handle, ControllerAnswers, nullptr);
    return KEP_SUCCESS;
}

KEP_STATUS _KepYthGetFlashSize(KEP_ADAPTER_HANDLE Handle, uint32_t *Size)
{
    return _KepYthAnswerFlashSize(Handle, Size, _KepYthDiscoverFlashSize, "_KepYthGetFlashSize");
}
