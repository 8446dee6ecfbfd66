// Generic flash image reads and writes: range reads through the mapped
// window and over the bit-banged lines past its end, byte-by-byte image
// writes with read-back, the serial image writer, the generic image write
// and the region write.
#pragma once

#include <cstdint>

#include "kepflash.h"
#include "kephandle.h"
#include "kepstatus.h"

// Flags of the image writers.
#define KEP_FLASH_WRITE_NO_ERASE 0x1u
#define KEP_FLASH_WRITE_REQUIRED 0x2u

[[nodiscard]] KEP_STATUS KepMemReadFlashData(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t Count, uint8_t *Buffer,
                               KEP_PROGRESS_CALLBACK Progress);
[[nodiscard]] KEP_STATUS KepMemReadFlashImageWithSemaphore(KEP_ADAPTER_HANDLE Handle, void *Buffer, uint32_t *Length,
                                             KEP_PROGRESS_CALLBACK Progress);

[[nodiscard]] KEP_STATUS _KepSerialFlashUsingBarsWriteImage(KEP_ADAPTER_HANDLE Handle, const uint8_t *Data, uint32_t Length,
                                              uint32_t FlashOffset, KEP_PROGRESS_CALLBACK Progress);
[[nodiscard]] KEP_STATUS _KepSerialFlashUsingByteOpsWriteImage(KEP_ADAPTER_HANDLE Handle, const uint8_t *Data, uint32_t Length,
                                                 uint32_t FlashOffset, KEP_PROGRESS_CALLBACK Progress);
[[nodiscard]] KEP_STATUS _KepSerialFlashWriteImage(KEP_ADAPTER_HANDLE Handle, const uint8_t *Data, uint32_t Length,
                                     uint32_t FlashOffset, KEP_PROGRESS_CALLBACK Progress);

[[nodiscard]] KEP_STATUS KepGenericWriteFlashImageEx(KEP_ADAPTER_HANDLE Handle, void *Image, uint32_t Length, uint32_t Flags,
                                       KEP_PROGRESS_CALLBACK Progress);
[[nodiscard]] KEP_STATUS KepGenericWriteFlashImage(KEP_ADAPTER_HANDLE Handle, void *Image, uint32_t Length,
                                     KEP_PROGRESS_CALLBACK Progress);
[[nodiscard]] KEP_STATUS KepGenericWriteFlashRegion(KEP_ADAPTER_HANDLE Handle, void *Data, uint32_t Length, uint32_t FlashOffset,
                                      uint32_t Flags, KEP_PROGRESS_CALLBACK Progress);
// The WriteFlashRegion slot form: flags 0.
[[nodiscard]] KEP_STATUS _KepGenericWriteFlashRegionSlot(KEP_ADAPTER_HANDLE Handle, void *Data, uint32_t Length,
                                           uint32_t FlashOffset, KEP_PROGRESS_CALLBACK Progress);
