// Preservation handlers of the 1-gigabit and 10-gigabit families: the setup
// words under OEM flow 3, the LESM words of one OEM's 10-gigabit adapters,
// and the 10-gigabit placement of an NVM CRC.
#pragma once

#include <cstdint>

#include "kephandle.h"
#include "vud_image.h"
#include "vud_preserve.h"

uint32_t _VudQ73PreserveSetup(KEP_ADAPTER_HANDLE Adapter, VUD_IMAGE_HANDLE *Image, VUD_PRESERVE_RECORD *ImageRecord,
                              VUD_PRESERVE_RECORD *DeviceRecord);
uint32_t _VudTeskPreserveLesm(KEP_ADAPTER_HANDLE Adapter, VUD_IMAGE_HANDLE *Image, VUD_PRESERVE_RECORD *ImageRecord,
                              VUD_PRESERVE_RECORD *DeviceRecord);
// The CRC in the high byte, the old word's low byte kept.
[[nodiscard]] uint32_t _VudTeskPrepareCalculatedNvmCrc(uint8_t Crc, uint16_t OldWord, uint16_t *NewWord);
