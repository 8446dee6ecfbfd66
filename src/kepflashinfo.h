// KEP_FLASH_INFO: the flash description inside each adapter record. Only the
// leading fields are defined so far; the flash layer adds the rest in order.
#pragma once

#include <cstdint>

typedef struct {
    uint16_t FlashId;
    uint32_t WindowSize;  // length in bytes of the mapped flash window
    uint32_t FlashSize;
    uint8_t *WindowBase;  // mapped flash window; null when the flash is not mapped
} KEP_FLASH_INFO;
