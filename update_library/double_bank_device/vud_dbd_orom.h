// The option ROM of a two-bank device.
#pragma once

#include "vud_device.h"

// Whether the option ROM can be updated: always outside firmware recovery
// mode; in recovery mode for every MAC type but the 100-gigabit ones,
// which need the device capability that allows it.
bool _VudDoubleBankDeviceIsOromUpdateSupported(VUD_DEVICE *Device);
// Slot 39: the active option-ROM bank's byte offset in the image or, with
// none, in the device.
[[nodiscard]] uint32_t _VudDoubleBankDeviceGetOromOffset(VUD_DEVICE *Device, VUD_IMAGE_HANDLE *Image, uint32_t *Offset);
// Size bytes of the active (0) or the other (1) option-ROM bank.
[[nodiscard]] uint32_t _VudDoubleBankDeviceReadOromImage(VUD_DEVICE *Device, uint32_t Bank, uint8_t *Buffer,
                                                         uint32_t Size);
// Slot 29: the option-ROM TLVs of the PFA brought in line with the option
// ROM just written (Versions: WYX_COMBO_VERSIONS of the flash; Types:
// WYX_IMAGE_TYPE_LIST of the option ROM).
[[nodiscard]] uint32_t _VudDoubleBankDeviceOromPostUpdateActions(VUD_DEVICE *Device, void *Versions,
                                                                 const uint8_t *Orom, uint32_t Size, void *Types);
