// The whole-flash operations of global blank-flash mode on the bit-banged
// SPI road: read, verify, erase and write, each checking its arguments, then
// the flash mode, then the flash size, and moving 32-byte chunks.
#include <cstring>

#include "kepflash.h"
#include "kepos_debug.h"
#include "kepspibitbang.h"

namespace {

constexpr uint32_t kChunk = KEP_SPI_BIT_BANG_CHUNK;

bool InGlobalBlankMode(const KEP_SPI_BIT_BANG_ROAD *Road, KEP_ADAPTER_HANDLE Handle)
{
    if (!Road->InGlobalBlankMode(Handle)) {
        KepDebugPrint(Road->ErrorCategory, "ERROR: Not in global blank flash mode.%s", Road->LineEnd);
        return false;
    }
    return true;
}

KEP_STATUS FlashSize(const KEP_SPI_BIT_BANG_ROAD *Road, KEP_ADAPTER_HANDLE Handle, uint32_t *Size,
                     const char *Failure)
{
    KEP_STATUS status = KepGetFlashSize(Handle, Size);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(Road->ErrorCategory, "ERROR: %s%s", Failure, Road->LineEnd);
    }
    return status;
}

// The flash size for a whole-flash operation, which runs only in global
// blank-flash mode (else KEP_STATUS_FEATURE_NOT_ENABLED); Failure names a
// failed size query in the debug line.
KEP_STATUS BlankFlashSize(const KEP_SPI_BIT_BANG_ROAD *Road, KEP_ADAPTER_HANDLE Handle, const char *Failure,
                          uint32_t *Size)
{
    if (!InGlobalBlankMode(Road, Handle)) {
        return KEP_STATUS_FEATURE_NOT_ENABLED;
    }
    return FlashSize(Road, Handle, Size, Failure);
}

// One chunk read from the flash; a failed read is named in the debug line.
KEP_STATUS ReadChunk(const KEP_SPI_BIT_BANG_ROAD *Road, KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint8_t *Bytes,
                     uint32_t Length)
{
    const KEP_STATUS status = Road->Read(Handle, Offset, Bytes, Length);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(Road->ErrorCategory, "ERROR while reading the page at offset: 0x%X%s", Offset, Road->LineEnd);
    }
    return status;
}

uint32_t Percent(uint32_t Part, uint32_t Whole)
{
    return Whole == 0 ? 100 : static_cast<uint32_t>(static_cast<uint64_t>(Part) * 100 / Whole);
}

void Report(KEP_PROGRESS_CALLBACK Progress, uint32_t Percentage)
{
    if (Progress != nullptr) {
        Progress(Percentage);
    }
}

uint32_t ChunkAt(uint32_t Offset, uint32_t Total) { return Total - Offset < kChunk ? Total - Offset : kChunk; }

} // namespace

KEP_STATUS KepSpiBitBangReadFlashImage(const KEP_SPI_BIT_BANG_ROAD *Road, KEP_ADAPTER_HANDLE Handle, void *Buffer,
                                       uint32_t *Length, KEP_PROGRESS_CALLBACK Progress)
{
    if (Buffer == nullptr || Length == nullptr) {
        KepDebugPrint(Road->ErrorCategory, "ERROR: Invalid parameters%s", Road->LineEnd);
        return KEP_INVALID_PARAMETER;
    }
    uint32_t flashSize = 0;
    KEP_STATUS status = BlankFlashSize(Road, Handle, "Failed to getting Flash Size", &flashSize);
    if (status != KEP_SUCCESS) {
        return status;
    }
    if (*Length < flashSize) {
        *Length = flashSize;
        KepDebugPrint(Road->ErrorCategory, "ERROR: The buffer is smaller than the flash size%s", Road->LineEnd);
        return KEP_STATUS_NOT_ENOUGH_SPACE;
    }
    uint8_t *bytes = static_cast<uint8_t *>(Buffer);
    for (uint32_t offset = 0; offset < flashSize; offset += kChunk) {
        status = ReadChunk(Road, Handle, offset, bytes + offset, ChunkAt(offset, flashSize));
        if (status != KEP_SUCCESS) {
            return status;
        }
        Report(Progress, Percent(offset, flashSize));
    }
    *Length = flashSize;
    return KEP_SUCCESS;
}

KEP_STATUS KepSpiBitBangVerifyFlash(const KEP_SPI_BIT_BANG_ROAD *Road, KEP_ADAPTER_HANDLE Handle, const void *Image,
                                    uint32_t Length, uint32_t *MismatchOffset, KEP_PROGRESS_CALLBACK Progress)
{
    if (Image == nullptr || MismatchOffset == nullptr) {
        KepDebugPrint(Road->ErrorCategory, "ERROR: Invalid parameters%s", Road->LineEnd);
        return KEP_INVALID_PARAMETER;
    }
    uint32_t flashSize = 0;
    KEP_STATUS status = BlankFlashSize(Road, Handle, "Failed to getting Flash Size", &flashSize);
    if (status != KEP_SUCCESS) {
        return status;
    }
    if (Length < flashSize) {
        KepDebugPrint(Road->ErrorCategory, "ERROR: The buffer is smaller than the flash size%s", Road->LineEnd);
        return KEP_STATUS_FLASH_IMAGE_BAD;
    }
    const uint8_t *image = static_cast<const uint8_t *>(Image);
    for (uint32_t offset = 0; offset < flashSize; offset += kChunk) {
        const uint32_t chunk = ChunkAt(offset, flashSize);
        uint8_t flash[kChunk] = {};
        if (ReadChunk(Road, Handle, offset, flash, chunk) != KEP_SUCCESS) {
            return KEP_STATUS_FLASH_READ_FAILED;
        }
        for (uint32_t at = 0; at < chunk; at++) {
            if (flash[at] != image[offset + at]) {
                *MismatchOffset = offset + at;
                return KEP_STATUS_FLASH_IMAGE_BAD;
            }
        }
        Report(Progress, Percent(offset, flashSize));
    }
    return KEP_SUCCESS;
}

KEP_STATUS KepSpiBitBangEraseFlashImage(const KEP_SPI_BIT_BANG_ROAD *Road, KEP_ADAPTER_HANDLE Handle)
{
    uint32_t flashSize = 0;
    KEP_STATUS status = BlankFlashSize(Road, Handle, "Get flash size failed.", &flashSize);
    if (status != KEP_SUCCESS) {
        return status;
    }
    status = Road->Erase(Handle, 0, flashSize);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(Road->ErrorCategory, "ERROR: Could not erase the flash%s", Road->LineEnd);
    } else {
        KepDebugPrint(Road->ErrorCategory, "Flash erase done.%s", Road->LineEnd);
    }
    return status;
}

KEP_STATUS KepSpiBitBangWriteFlashImage(const KEP_SPI_BIT_BANG_ROAD *Road, KEP_ADAPTER_HANDLE Handle,
                                        const void *Image, uint32_t Length, KEP_PROGRESS_CALLBACK Progress)
{
    if (Image == nullptr) {
        KepDebugPrint(Road->ErrorCategory, "ERROR: Invalid parameter%s", Road->LineEnd);
        return KEP_INVALID_PARAMETER;
    }
    uint32_t flashSize = 0;
    KEP_STATUS status = BlankFlashSize(Road, Handle, "Failed to getting Flash Size", &flashSize);
    if (status != KEP_SUCCESS) {
        return status;
    }
    if (Length > flashSize) {
        KepDebugPrint(Road->ErrorCategory, "ERROR: Flash size is too small to fit image.%s", Road->LineEnd);
        return KEP_STATUS_FLASH_TOO_SMALL;
    }
    status = KepEraseFlashImage(Handle);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(Road->ErrorCategory, "ERROR: Could not erase the flash%s", Road->LineEnd);
        return status;
    }
    Report(Progress, 0);
    const uint8_t *bytes = static_cast<const uint8_t *>(Image);
    for (uint32_t offset = 0; offset < Length; offset += kChunk) {
        status = Road->ProgramBlank(Handle, offset, bytes + offset, ChunkAt(offset, Length));
        if (status != KEP_SUCCESS) {
            KepDebugPrint(Road->ErrorCategory, "ERROR while programming the page at offset: 0x%X%s", offset,
                          Road->LineEnd);
            return status;
        }
        Report(Progress, Percent(offset, Length));
    }
    return KEP_SUCCESS;
}
