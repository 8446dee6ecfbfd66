// Flash access through the flash-software (FLSW) registers: a control
// register taking an opcode and a 24-bit flash address and reporting
// completion, a burst-count register and a data register through which the
// burst's dwords flow.
#pragma once

#include <cstdint>

#include "kepflash.h"
#include "kephandle.h"
#include "kepstatus.h"

// Opcodes, already in bits 27-24 of the control register.
#define KEP_FLSW_READ 0x0000000u
#define KEP_FLSW_WRITE 0x1000000u
#define KEP_FLSW_SECTOR_ERASE 0x2000000u
#define KEP_FLSW_DEVICE_ERASE 0x3000000u

[[nodiscard]] KEP_STATUS _KepFlswWaitForDone(KEP_ADAPTER_HANDLE Handle, bool *Flag);
[[nodiscard]] KEP_STATUS _KepFlswSendCommand(KEP_ADAPTER_HANDLE Handle, uint32_t Opcode, uint32_t Address);
[[nodiscard]] KEP_STATUS _KepFlswSetBurstCount(KEP_ADAPTER_HANDLE Handle, uint32_t Bytes);
[[nodiscard]] KEP_STATUS _KepFlswWrite(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t Width, uint32_t Value);
[[nodiscard]] KEP_STATUS _KepFlswRead(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t Width, uint32_t *Value);

[[nodiscard]] KEP_STATUS KepFlswWriteFlash8(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint8_t Value);
[[nodiscard]] KEP_STATUS KepFlswWriteFlash16(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint16_t Value);
[[nodiscard]] KEP_STATUS KepFlswWriteFlash32(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t Value);
[[nodiscard]] KEP_STATUS KepFlswReadFlash8(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint8_t *Value);
[[nodiscard]] KEP_STATUS KepFlswReadFlash16(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint16_t *Value);
[[nodiscard]] KEP_STATUS KepFlswReadFlash32(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t *Value);

// Erases the 4 KiB sectors that hold any byte of the region.
[[nodiscard]] KEP_STATUS KepFlswEraseFlashRegion(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t Size);

[[nodiscard]] KEP_STATUS _KepFlswReadFlashData(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t Count, uint32_t *Buffer,
                                 KEP_PROGRESS_CALLBACK Progress);
[[nodiscard]] KEP_STATUS _KepFlswReadFlashImage(KEP_ADAPTER_HANDLE Handle, void *Buffer, uint32_t *Length,
                                  KEP_PROGRESS_CALLBACK Progress);
[[nodiscard]] KEP_STATUS _KepFlswWriteFlashData(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t Count, const uint32_t *Data,
                                  KEP_PROGRESS_CALLBACK Progress);
[[nodiscard]] KEP_STATUS _KepFlswWriteFlashRegion(KEP_ADAPTER_HANDLE Handle, void *Data, uint32_t Size, uint32_t Offset,
                                    KEP_PROGRESS_CALLBACK Progress);
