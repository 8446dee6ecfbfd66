// Validation of a matched configuration entry against its device and the
// image files it names, module by module; completes the entry where it
// leaves a version out (the ETrackId of the NVM or EEPROM image, the RO
// version).
#pragma once

#include <cstdint>

#include "vud_config_file.h"
#include "vud_device.h"

[[nodiscard]] uint32_t _VudValidateConfigDevice(VUD_DEVICE *Device, VUD_CONFIG_DEVICE *Entry, uint32_t KeepFlags);
[[nodiscard]] uint32_t _VudValidateNvmConfigDevice(VUD_DEVICE *Device, VUD_CONFIG_DEVICE *Entry);
[[nodiscard]] uint32_t _VudValidateRecoveryNvmConfigDevice(VUD_DEVICE *Device, VUD_CONFIG_DEVICE *Entry);
[[nodiscard]] uint32_t _VudValidateEepromConfigDevice(VUD_DEVICE *Device, VUD_CONFIG_DEVICE *Entry);
[[nodiscard]] uint32_t _VudValidateIdeepromConfigDevice(VUD_DEVICE *Device, VUD_CONFIG_DEVICE *Entry);
[[nodiscard]] uint32_t _VudValidateRoModuleDevice(VUD_DEVICE *Device, VUD_CONFIG_DEVICE *Entry);
[[nodiscard]] uint32_t _VudValidateEepLayout(VUD_DEVICE *Device, const VUD_CONFIG_DEVICE *Entry, uint32_t KeepFlags);
[[nodiscard]] uint32_t _VudValidateDeviceFeatures(VUD_DEVICE *Device, const VUD_CONFIG_DEVICE *Entry);
// Whether (MAC type, EEPLAYOUT) is an allowed pair.
bool _VudIsEepLayoutAllowed(uint64_t MacType, uint32_t Layout);
