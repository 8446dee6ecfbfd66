// The generic flash layer that the families install in their flash slots or
// call directly: window access (plain and inside flash ownership), parallel
// JEDEC flash (identification, erase, three programmers), the shared image
// write and the generic NVM verification.
#pragma once

#include <cstdint>

#include "kepfunctiontable.h"
#include "kephandle.h"
#include "kepstatus.h"

// ---- Window access ----------------------------------------------------------------

[[nodiscard]] KEP_STATUS KepMemReadFlash32(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t *Value);
[[nodiscard]] KEP_STATUS KepMemReadFlash16(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint16_t *Value);
[[nodiscard]] KEP_STATUS KepMemReadFlash8(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint8_t *Value);
[[nodiscard]] KEP_STATUS KepMemWriteFlash32(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t Value);
[[nodiscard]] KEP_STATUS KepMemWriteFlash16(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint16_t Value);
[[nodiscard]] KEP_STATUS KepMemWriteFlash8(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint8_t Value);
[[nodiscard]] KEP_STATUS KepMemReadFlash32Owned(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t *Value);
[[nodiscard]] KEP_STATUS KepMemReadFlash16Owned(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint16_t *Value);
[[nodiscard]] KEP_STATUS KepMemReadFlash8Owned(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint8_t *Value);
[[nodiscard]] KEP_STATUS KepMemWriteFlash32Owned(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t Value);
[[nodiscard]] KEP_STATUS KepMemWriteFlash16Owned(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint16_t Value);
[[nodiscard]] KEP_STATUS KepMemWriteFlash8Owned(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint8_t Value);

[[nodiscard]] KEP_STATUS _KepEnableFlashWriteNoOp(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] KEP_STATUS _KepDisableFlashWriteNoOp(KEP_ADAPTER_HANDLE Handle);

// ---- Parallel flash -----------------------------------------------------------------

// The part's size in bytes by its ID (0 for an unknown ID).
uint32_t _KepGetParallelFlashSize(uint16_t FlashId);
// Parts of the verify-command set.
bool _KepIsParallelVerifyCommandFlash(uint16_t FlashId);
// Parts programmed with the JEDEC byte program.
bool _KepIsParallelJedecByteFlash(uint16_t FlashId);
// The page of a JEDEC page-program part, 0 for any other part.
uint32_t _KepGetParallelFlashPageSize(uint16_t FlashId);

[[nodiscard]] KEP_STATUS _KepGetFlashIdAndSize(KEP_ADAPTER_HANDLE Handle, uint32_t *Size, uint16_t *FlashId);
[[nodiscard]] KEP_STATUS _KepParallelFlashPollToggle(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] KEP_STATUS KepParallelEraseFlashImage(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] KEP_STATUS KepParallelEraseFlashRegion(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t Size);
[[nodiscard]] KEP_STATUS _KepParallelFlashProgramVerifyWriteImage(KEP_ADAPTER_HANDLE Handle, const uint8_t *Image,
                                                    uint32_t Length, KEP_PROGRESS_CALLBACK Progress);
[[nodiscard]] KEP_STATUS _KepParallelFlashJedecWriteImage(KEP_ADAPTER_HANDLE Handle, const uint8_t *Image, uint32_t Length,
                                            KEP_PROGRESS_CALLBACK Progress);
[[nodiscard]] KEP_STATUS _KepParallelFlashPageWriteImage(KEP_ADAPTER_HANDLE Handle, const uint8_t *Image, uint32_t Length,
                                           KEP_PROGRESS_CALLBACK Progress);

// ---- Images -----------------------------------------------------------------------------

[[nodiscard]] KEP_STATUS KepGenericWriteSharedFlashImageEx(KEP_ADAPTER_HANDLE Handle, uint8_t *Image, uint32_t ImageSize,
                                             uint32_t Flags, KEP_PROGRESS_CALLBACK Progress);
[[nodiscard]] KEP_STATUS KepGenericWriteSharedFlashImage(KEP_ADAPTER_HANDLE Handle, uint8_t *Image, uint32_t ImageSize,
                                           KEP_PROGRESS_CALLBACK Progress);
// The flash from StartOffset compared with the image (installed in
// VerifyFlash); the first differing position goes to MismatchOffset.
[[nodiscard]] KEP_STATUS KepGenericVerifyFlash(KEP_ADAPTER_HANDLE Handle, uint32_t StartOffset, void *Image, uint32_t Length,
                                 uint32_t *MismatchOffset, KEP_PROGRESS_CALLBACK Progress);
[[nodiscard]] KEP_STATUS KepGenericVerifyNvm(KEP_ADAPTER_HANDLE Handle, void *Image, uint32_t ImageSize, uint32_t *FailedModule,
                               uint32_t *MismatchOffset, KEP_PROGRESS_CALLBACK Progress);
