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
// Slot 6: the CIVD record and component versions of the active bank (and
// of the other bank when an option-ROM update is pending).
[[nodiscard]] uint32_t _VudDoubleBankDeviceInventoryOromCombo(VUD_DEVICE *Device);
// Slot 5: the generic option-ROM inventory when the module is present and
// enabled.
[[nodiscard]] uint32_t _VudDoubleBankDeviceInventoryOrom(VUD_DEVICE *Device);
// Slot 25: the option ROM built from the configured FLB file, written as
// one flash image, and the PFA brought in line with it.
[[nodiscard]] uint32_t _VudDoubleBankDeviceUpdateOrom(VUD_DEVICE *Device);
