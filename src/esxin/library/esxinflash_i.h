// Register and flash access through the adapter's base driver (driverless
// mode): stand-alone NVM requests of the base-driver channel. Flash offsets
// are shifted by the family's flash window size, where the flash starts in
// the driver's NVM space. The routines the family modules call are public,
// in kepdrivers.h; this header adds the OS layer's own.
#pragma once

#include <cstdint>

#include "kepdrivers.h"
#include "kepflash.h"
#include "kephandle.h"
#include "kepstatus.h"

[[nodiscard]] KEP_STATUS _KepTeskBaseDriverReadFlashData(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t Count,
                                           uint32_t *Buffer, KEP_PROGRESS_CALLBACK Progress);
