// The external PHY flash of the 10-gigabit adapters with an Aquantia copper
// PHY (device IDs 0x15AD and 0x15C8), reached through the PHY's NVR
// registers: the image reader, the page writer the access core's PHY-flash
// image write calls through the private table, and the flash-ownership pair
// that arbitrates the PHY flash against the NVM.
#pragma once

#include <cstdint>

#include "kepfunctiontable.h"

// Detail lines of the module's operations.

// The image reader gives the PHY semaphore back for this long after every
// this many bytes, so that the firmware can reach the PHY meanwhile.
#define TESK_PHY_FLASH_SEMAPHORE_BREAK_BYTES 1024u
#define TESK_PHY_FLASH_SEMAPHORE_BREAK_MS 50u
// Progress is reported at every this many bytes.
#define TESK_PHY_FLASH_PROGRESS_STEP 256u

[[nodiscard]] KEP_STATUS _KepTeskAcquirePhyFlashOwnership(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] KEP_STATUS _KepTeskReleasePhyFlashOwnership(KEP_ADAPTER_HANDLE Handle);
// Length bytes (a multiple of 4) from flash address 0; Progress may be null.
[[nodiscard]] KEP_STATUS _KepTeskReadAquantiaPhyFlashImage(KEP_ADAPTER_HANDLE Handle, void *Buffer, uint32_t Length,
                                                           KEP_PROGRESS_CALLBACK Progress);
// One 256-byte page of Data from byte Page on; bytes at or beyond Length go
// out as 0xFF. The caller set the flash address.
[[nodiscard]] KEP_STATUS _KepTeskWriteAquantiaPhyFlashPage(KEP_ADAPTER_HANDLE Handle, uint8_t *Data, uint32_t Page,
                                                           uint32_t Length);
