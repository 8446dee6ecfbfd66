// The integrity data of an EEPROM image as built (vud_eeprom_integrity.cpp).
#pragma once

#include <cstdint>

#include "kephandle.h"
#include "vud_device.h"
#include "vud_image.h"

// VUD_SUCCESS when the image's checksum word and manageability CRCs are the
// ones its words give (or the family keeps none); VUD_UPDATE_ERROR, with the
// error line naming the fault, when they are not.
[[nodiscard]] uint32_t _VudCheckEepromImageIntegrity(KEP_ADAPTER_HANDLE Handle, const VUD_IMAGE_HANDLE *Image);

// The same check of the device's EEPROM image file as built; nothing to
// check in a rollback, which writes back the device's own backup.
[[nodiscard]] uint32_t _VudCheckEepromImageFileIntegrity(VUD_DEVICE *Device, KEP_ADAPTER_HANDLE Handle);
