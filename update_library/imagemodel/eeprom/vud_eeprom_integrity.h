// The integrity data of an EEPROM image as built (vud_eeprom_integrity.cpp).
#pragma once

#include <cstdint>

#include "kephandle.h"
#include "vud_device.h"
#include "vud_family_image_rules.h"
#include "vud_image.h"

// The checksum word Rule calls for over the little-endian words at Bytes,
// which hold at least Rule->ChecksumWord + 1 words: Rule->Target less the
// sum of the words before the checksum word. An EEPROM image and the Shadow
// RAM bank of a flash image of the same layout share it.
uint16_t _VudEepromChecksumFor(const VUD_EEPROM_CHECKSUM_RULE *Rule, const uint8_t *Bytes);

// VUD_SUCCESS when the image's checksum word and manageability CRCs are the
// ones its words give (or the family keeps none); VUD_UPDATE_ERROR, with the
// error line naming the fault, when they are not.
[[nodiscard]] uint32_t _VudCheckEepromImageIntegrity(KEP_ADAPTER_HANDLE Handle, const VUD_IMAGE_HANDLE *Image);

// The same check of the device's EEPROM image file as built; nothing to
// check in a rollback, which writes back the device's own backup.
[[nodiscard]] uint32_t _VudCheckEepromImageFileIntegrity(VUD_DEVICE *Device, KEP_ADAPTER_HANDLE Handle);
