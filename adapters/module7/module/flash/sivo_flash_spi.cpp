// The register-level road to the flash of a 100-gigabit adapter, for the
// modes in which the firmware cannot serve it (debug mode, blank flash):
// transfers of the adapter's SPI flash controller (at most 64 bytes in
// whole dwords, never across 64 bytes), the 8/16/32-bit reads built on
// them, 4 KB sector erase, read and write, the flash size and the valid
// shadow-RAM bank as this road sees them.
#include "kepflash.h"
#include "kepmemoryaccess.h"
#include "kepos_debug.h"
#include "kepos_time.h"
#include "kepregister.h"
#include "sivo_flash.h"
#include "sivo_nvm.h"
#include "sivo_svc_i.h"

namespace {

constexpr uint32_t kRegSpiControl = 0xB7020u;
constexpr uint32_t kRegSpiResult = 0xB7024u;
constexpr uint32_t kRegSpiCommand = 0xB70F4u;
constexpr uint32_t kRegSpiAddress = 0xB70F8u;
constexpr uint32_t kRegSpiCount = 0xB70FCu;
constexpr uint32_t kRegSpiWriteData = 0xB7100u;
constexpr uint32_t kRegSpiReadData = 0xB7300u;

constexpr uint32_t kSpiBusy = 0x80000000u;
constexpr uint32_t kSpiError = 0x80000000u;
constexpr uint32_t kSpiSizeMismatch = 0x40000000u;
constexpr uint32_t kSpiStartRead = 0x80000003u;
constexpr uint32_t kSpiStartWrite = 0xC0000003u;
constexpr uint32_t kSpiCommandRead = 0x11000u;
constexpr uint32_t kSpiCommandWrite = 0x21000u;
constexpr uint32_t kSpiCommandErase = 0x41000u;
constexpr uint32_t kSpiEraseCount = 16u;

constexpr uint32_t kDefaultTimeoutUs = 500000u;
constexpr uint32_t kDefaultStepUs = 10000u;
constexpr uint32_t kShortStepUs = 50u;
constexpr uint32_t kLongStepUs = 100u;
constexpr uint32_t kTrials = 4u;

bool TransferShapeGood(uint32_t Offset, uint32_t Count)
{
    return Count > 0 && Count <= SIVO_SPI_MAX_TRANSFER && Count % 4 == 0 &&
           Offset % SIVO_SPI_MAX_TRANSFER + Count <= SIVO_SPI_MAX_TRANSFER;
}

// Writes the command, address and count of a transfer.
KEP_STATUS SetUp(KEP_ADAPTER_HANDLE Handle, uint32_t Command, uint32_t Offset, uint32_t Count)
{
    KEP_STATUS status = KepWriteMacRegister32(Handle, kRegSpiCommand, Command);
    if (status == KEP_SUCCESS) {
        status = KepWriteMacRegister32(Handle, kRegSpiAddress, Offset);
    }
    if (status == KEP_SUCCESS) {
        status = KepWriteMacRegister32(Handle, kRegSpiCount, Count);
    }
    return status;
}

// One read transfer. Retry tells whether the controller reported an error
// that may be tried again.
KEP_STATUS ReadTrial(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint8_t *Buffer, uint32_t Count, bool *Retry)
{
    *Retry = false;
    if (_KepSivoSpiWaitWhileBusy(Handle, kDefaultTimeoutUs, kShortStepUs) != 0) {
        KepDebugPrint(kSivoModuleLog, "ERROR: Flash is busy. Read did not succeed.");
        return KEP_STATUS_RESOURCE_UNAVAILABLE;
    }
    KEP_STATUS status = SetUp(Handle, kSpiCommandRead, Offset, Count);
    if (status == KEP_SUCCESS) {
        status = KepWriteMacRegister32(Handle, kRegSpiControl, kSpiStartRead | (Count / 4) << 8);
    }
    if (status != KEP_SUCCESS) {
        return status;
    }
    if (_KepSivoSpiWaitWhileBusy(Handle, kDefaultTimeoutUs, kLongStepUs) != 0) {
        KepDebugPrint(kSivoModuleLog, "ERROR: Flash is busy. Read flash dword failed (Offset: 0x%X).", Offset);
        return KEP_STATUS_FLASH_READ_FAILED;
    }
    uint32_t result = 0;
    status = KepReadMacRegister32(Handle, kRegSpiResult, &result);
    if (status != KEP_SUCCESS) {
        return status;
    }
    if ((result & kSpiSizeMismatch) != 0) {
        KepDebugPrint(kSivoModuleLog,
                      "ERROR: Read flash dword failed, expected data size mismatch (Offset: 0x%X).", Offset);
    }
    if ((result & kSpiError) != 0) {
        KepDebugPrint(kSivoModuleLog, "ERROR: Read flash dword failed (Offset: 0x%X).", Offset);
    }
    if ((result & (kSpiError | kSpiSizeMismatch)) != 0) {
        *Retry = true;
        return KEP_STATUS_FLASH_READ_FAILED;
    }
    for (uint32_t i = 0; i < Count / 4 && status == KEP_SUCCESS; i++) {
        uint32_t dword = 0;
        status = KepReadMacRegister32(Handle, kRegSpiReadData, &dword);
        for (uint32_t b = 0; b < 4; b++) {
            Buffer[4 * i + b] = static_cast<uint8_t>(dword >> (8 * b));
        }
    }
    return status;
}

// One write transfer. Retry tells whether an SPI error may be tried again.
KEP_STATUS WriteTrial(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, const uint8_t *Buffer, uint32_t Count,
                      uint32_t Index, bool *Retry)
{
    *Retry = false;
    if (_KepSivoSpiWaitWhileBusy(Handle, kDefaultTimeoutUs, kLongStepUs) != 0) {
        KepDebugPrint(kSivoModuleLog, "ERROR: Write flash not started - flash is busy.");
        return KEP_STATUS_RESOURCE_UNAVAILABLE;
    }
    KEP_STATUS status = SetUp(Handle, kSpiCommandWrite, Offset, Count);
    for (uint32_t i = 0; i < Count / 4 && status == KEP_SUCCESS; i++) {
        const uint32_t dword = static_cast<uint32_t>(Buffer[4 * i]) | static_cast<uint32_t>(Buffer[4 * i + 1]) << 8 |
                               static_cast<uint32_t>(Buffer[4 * i + 2]) << 16 |
                               static_cast<uint32_t>(Buffer[4 * i + 3]) << 24;
        status = KepWriteMacRegister32(Handle, kRegSpiWriteData, dword);
    }
    if (status == KEP_SUCCESS) {
        status = KepWriteMacRegister32(Handle, kRegSpiControl, kSpiStartWrite);
    }
    if (status != KEP_SUCCESS) {
        return status;
    }
    if (_KepSivoSpiWaitWhileBusy(Handle, kDefaultTimeoutUs, kShortStepUs) != 0) {
        KepDebugPrint(kSivoModuleLog, "ERROR: Write flash failed - flash is busy. Index = %u", Index);
        return KEP_STATUS_FLASH_WRITE_FAILED;
    }
    uint32_t result = 0;
    status = KepReadMacRegister32(Handle, kRegSpiResult, &result);
    if (status != KEP_SUCCESS) {
        return status;
    }
    if ((result & kSpiSizeMismatch) != 0) {
        KepDebugPrint(kSivoModuleLog, "ERROR: Write flash failed - expected data size mismatch. Index = %u", Index);
        return KEP_STATUS_FLASH_WRITE_FAILED;
    }
    if ((result & kSpiError) != 0) {
        KepDebugPrint(kSivoModuleLog, "ERROR: Write flash failed - error on SPI. Index = %u", Index);
        *Retry = true;
        return KEP_STATUS_FLASH_WRITE_FAILED;
    }
    return KEP_SUCCESS;
}

// The little-endian value of Width bytes at Offset (a multiple of Width),
// picked from the aligned dword that holds it; nothing is read otherwise.
KEP_STATUS ReadWithinDword(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t Width, uint32_t *Value)
{
    if (Offset % Width != 0) {
        return KEP_INVALID_PARAMETER;
    }
    uint8_t bytes[4] = {};
    KEP_STATUS status = _KepSivoSpiReadFlashDwords(Handle, Offset & ~3u, bytes, sizeof(bytes));
    if (status == KEP_SUCCESS) {
        *Value = 0;
        for (uint32_t i = 0; i < Width; i++) {
            *Value |= static_cast<uint32_t>(bytes[Offset % 4 + i]) << (8 * i);
        }
    }
    return status;
}

// A byte or word read through ReadWithinDword.
template <typename T> KEP_STATUS ReadNarrow(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, T *Value)
{
    if (Value == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    uint32_t value = 0;
    KEP_STATUS status = ReadWithinDword(Handle, Offset, sizeof(T), &value);
    if (status == KEP_SUCCESS) {
        *Value = static_cast<T>(value);
    }
    return status;
}

} // namespace

uint32_t _KepSivoSpiWaitWhileBusy(KEP_ADAPTER_HANDLE Handle, uint32_t TimeoutUs, uint32_t StepUs)
{
    if (TimeoutUs == 0) {
        TimeoutUs = kDefaultTimeoutUs;
    }
    if (StepUs == 0) {
        StepUs = kDefaultStepUs;
    }
    uint32_t elapsed = 0;
    for (;;) {
        uint32_t control = 0;
        if (KepReadMacRegister32(Handle, kRegSpiControl, &control) != KEP_SUCCESS) {
            return 1;
        }
        if ((control & kSpiBusy) == 0) {
            return 0;
        }
        if (elapsed >= TimeoutUs) {
            return 1;
        }
        KepDelayMicroseconds(StepUs);
        elapsed += StepUs;
    }
}

KEP_STATUS _KepSivoSpiReadFlashDwords(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, void *Buffer, uint32_t Count)
{
    if (Buffer == nullptr || !TransferShapeGood(Offset, Count)) {
        return KEP_INVALID_PARAMETER;
    }
    for (uint32_t trial = 0; trial < kTrials; trial++) {
        bool retry = false;
        KEP_STATUS status = ReadTrial(Handle, Offset, static_cast<uint8_t *>(Buffer), Count, &retry);
        if (!retry) {
            return status;
        }
    }
    KepDebugPrint(kSivoModuleLog, "Maximum read trials achieved");
    return KEP_STATUS_FLASH_READ_FAILED;
}

KEP_STATUS _KepSivoSpiWriteFlashDwords(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, const void *Buffer,
                                       uint32_t Count)
{
    if (Buffer == nullptr || !TransferShapeGood(Offset, Count)) {
        return KEP_INVALID_PARAMETER;
    }
    KepDebugPrint(kSivoModuleLog, "Write flash: offset 0x%X, size %dB.", Offset, static_cast<int>(Count));
    for (uint32_t trial = 0; trial < kTrials; trial++) {
        bool retry = false;
        KEP_STATUS status = WriteTrial(Handle, Offset, static_cast<const uint8_t *>(Buffer), Count, trial, &retry);
        if (!retry) {
            return status;
        }
    }
    KepDebugPrint(kSivoModuleLog, "Maximum write trials achieved");
    return KEP_STATUS_FLASH_WRITE_FAILED;
}

KEP_STATUS _KepSivoSpiReadFlash8(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint8_t *Value)
{
    return ReadNarrow(Handle, Offset, Value);
}

KEP_STATUS _KepSivoSpiReadFlash16(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint16_t *Value)
{
    return ReadNarrow(Handle, Offset, Value);
}

KEP_STATUS _KepSivoSpiReadFlash32(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t *Value)
{
    return Value != nullptr ? ReadWithinDword(Handle, Offset, sizeof(*Value), Value) : KEP_INVALID_PARAMETER;
}

KEP_STATUS _KepSivoSpiEraseFlashSector(KEP_ADAPTER_HANDLE Handle, uint32_t Sector)
{
    const uint32_t offset = Sector * SIVO_FLASH_SECTOR_SIZE;
    for (uint32_t trial = 0; trial < kTrials; trial++) {
        uint32_t size = 0;
        KEP_STATUS status = _KepSivoSpiGetFlashSize(Handle, &size);
        if (status != KEP_SUCCESS) {
            KepDebugPrint(kSivoModuleLog, "ERROR: Get flash size failed.");
            return status;
        }
        if (offset >= size) {
            KepDebugPrint(kSivoModuleLog, "ERROR: Offset out of flash size.");
            return KEP_INVALID_PARAMETER;
        }
        if (_KepSivoSpiWaitWhileBusy(Handle, kDefaultTimeoutUs, kShortStepUs) != 0) {
            KepDebugPrint(kSivoModuleLog, "ERROR: Flash is busy. Erase did not succeed.");
            return KEP_STATUS_FLASH_NOT_ERASED;
        }
        status = SetUp(Handle, kSpiCommandErase, offset, kSpiEraseCount);
        if (status == KEP_SUCCESS) {
            status = KepWriteMacRegister32(Handle, kRegSpiControl, kSpiStartWrite);
        }
        if (status != KEP_SUCCESS) {
            return status;
        }
        if (_KepSivoSpiWaitWhileBusy(Handle, kDefaultTimeoutUs, kShortStepUs) != 0) {
            KepDebugPrint(kSivoModuleLog,
                          "ERROR: Flash is busy. Erase failed in the middle of operation (Offset: 0x%X).", offset);
            return KEP_STATUS_FLASH_NOT_ERASED;
        }
        uint32_t result = 0;
        status = KepReadMacRegister32(Handle, kRegSpiResult, &result);
        if (status != KEP_SUCCESS) {
            return status;
        }
        if ((result & kSpiError) == 0) {
            return KEP_SUCCESS;
        }
        KepDebugPrint(kSivoModuleLog, "ERROR: Erase flash sector failed, try one more time (Offset: 0x%X).", offset);
    }
    KepDebugPrint(kSivoModuleLog, "Maximum erase trials achieved");
    return KEP_STATUS_FLASH_NOT_ERASED;
}

KEP_STATUS _KepSivoSpiReadFlashSector(KEP_ADAPTER_HANDLE Handle, uint32_t Sector, uint8_t *Buffer, uint32_t *Length)
{
    if (Buffer == nullptr || Length == nullptr) {
        KepDebugPrint(kSivoModuleLog, "ERROR: Invalid argument");
        return KEP_INVALID_PARAMETER;
    }
    if (*Length < SIVO_FLASH_SECTOR_SIZE) {
        KepDebugPrint(kSivoModuleLog, "ERROR: buf too small");
        return KEP_STATUS_FLASH_READ_FAILED;
    }
    KEP_STATUS status = KEP_SUCCESS;
    for (uint32_t i = 0; i < SIVO_FLASH_SECTOR_SIZE; i++) {
        status = KepReadFlash8(Handle, Sector * SIVO_FLASH_SECTOR_SIZE + i, &Buffer[i]);
        if (status != KEP_SUCCESS) {
            KepDebugPrint(kSivoModuleLog, "ERROR: flash read failed");
            break;
        }
    }
    *Length = SIVO_FLASH_SECTOR_SIZE;
    return status;
}

KEP_STATUS _KepSivoSpiWriteFlashSector(KEP_ADAPTER_HANDLE Handle, uint32_t Sector, const uint8_t *Buffer,
                                       uint32_t Length)
{
    if (Buffer == nullptr || Length < SIVO_FLASH_SECTOR_SIZE) {
        KepDebugPrint(kSivoModuleLog, "ERROR: InvalidParameter");
        return KEP_INVALID_PARAMETER;
    }
    const uint32_t base = Sector * SIVO_FLASH_SECTOR_SIZE;
    KEP_STATUS status = _KepSivoSpiEraseFlashSector(Handle, Sector);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(kSivoModuleLog, "ERROR: failed to erase sector: 0x%X", base);
        return status;
    }
    for (uint32_t k = 0; k < SIVO_FLASH_SECTOR_SIZE; k += SIVO_SPI_MAX_TRANSFER) {
        status = _KepSivoSpiWriteFlashDwords(Handle, base + k, Buffer + k, SIVO_SPI_MAX_TRANSFER);
        if (status != KEP_SUCCESS) {
            KepDebugPrint(kSivoModuleLog, "ERROR: failed to write sector: 0x%X, byte: 0x%X", base, base + k);
            return status;
        }
    }
    return KEP_SUCCESS;
}

KEP_STATUS _KepSivoSpiGetFlashSize(KEP_ADAPTER_HANDLE Handle, uint32_t *Size)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepSivoGetAdapter(Handle);
    sivo_hw *hw = _KepSivoGetHw(Handle);
    if (adapter == nullptr || hw == nullptr || Size == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    KEP_STATUS status = KEP_SUCCESS;
    KEP_FLASH_INFO &info = adapter->FlashInfo;
    if (hw->flash_size_refreshed == 0 && hw->flash_mode_bit != 0) {
        uint32_t size = 0;
        status = _KepSivoDiscoverFlashSize(Handle, &size);
        if (status == KEP_SUCCESS) {
            KepDebugPrint(kSivoModuleLog, "Flash size updated to: 0x%X (debug mode ON).", size);
            hw->flash_size_refreshed = 1;
            const uint32_t oldSize = info.WindowSize;
            info.WindowSize = size;
            if (info.WindowBase != nullptr) {
                (void)KepUnmapAddress(info.WindowBase, hw->flash_pa, oldSize);
                info.WindowBase = nullptr;
                void *window = nullptr;
                uint32_t length = info.WindowSize;
                if (KepMmapAddress(&window, hw->flash_pa, &length) == KEP_SUCCESS) {
                    info.WindowBase = static_cast<uint8_t *>(window);
                    KepDebugPrint(kSivoModuleLog, "%s: Flash was re-mapped.", "_KepSivoSpiGetFlashSize");
                }
            }
        }
    }
    *Size = info.WindowSize;
    KepDebugPrint(kSivoModuleLog, "Usable flash size: 0x%X", *Size);
    return status;
}

KEP_STATUS _KepSivoSpiGetShadowRamValidBankOffset(KEP_ADAPTER_HANDLE Handle, uint32_t *Offset)
{
    return _KepSivoFindValidShadowRamBank(Handle, _KepSivoSpiReadFlash16, Offset);
}
