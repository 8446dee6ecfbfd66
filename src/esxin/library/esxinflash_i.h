// Register and flash access through the adapter's base driver (driverless
// mode): stand-alone NVM requests of the base-driver channel. Flash offsets
// are shifted by the family's flash window size, where the flash starts in
// the driver's NVM space.
#pragma once

#include <cstdint>

#include "kepflash.h"
#include "kephandle.h"
#include "kepstatus.h"

[[nodiscard]] KEP_STATUS _KepBaseDriverReadMacRegister32(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t *Value);
[[nodiscard]] KEP_STATUS _KepBaseDriverWriteMacRegister32(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t Value);

[[nodiscard]] KEP_STATUS _KepBaseDriverReadFlash8(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint8_t *Value);
[[nodiscard]] KEP_STATUS _KepBaseDriverReadFlash16(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint16_t *Value);
[[nodiscard]] KEP_STATUS _KepBaseDriverReadFlash32(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t *Value);
[[nodiscard]] KEP_STATUS _KepBaseDriverWriteFlash8(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint8_t Value);
[[nodiscard]] KEP_STATUS _KepBaseDriverWriteFlash16(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint16_t Value);
[[nodiscard]] KEP_STATUS _KepBaseDriverWriteFlash32(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t Value);

[[nodiscard]] KEP_STATUS _KepTeskBaseDriverReadFlashData(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t Count,
                                           uint32_t *Buffer, KEP_PROGRESS_CALLBACK Progress);
[[nodiscard]] KEP_STATUS _KepTeskBaseDriverReadFlashImage(KEP_ADAPTER_HANDLE Handle, void *Buffer, uint32_t *Length,
                                            KEP_PROGRESS_CALLBACK Progress);
[[nodiscard]] KEP_STATUS _KepBaseDriverVerifyFlash(KEP_ADAPTER_HANDLE Handle, uint32_t StartOffset, void *Image, uint32_t Count,
                                     uint32_t *MismatchOffset, KEP_PROGRESS_CALLBACK Progress);
