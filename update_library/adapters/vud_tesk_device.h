// The 10-gigabit family's operations: its filler of the operation table and
// its decider of the interface a device is driven through.
#pragma once

#include <cstdint>

#include "vud_device.h"

[[nodiscard]] uint32_t _VudTeskInitializeTdiFunctions(VUD_DEVICE *Device, uint32_t InitFlags);
// The access layer (kind 1); a run told to use the devlink interface is
// refused.
[[nodiscard]] uint32_t _VudTeskDetermineDeviceInterface(VUD_DEVICE *Device, uint32_t *Kind);

// Preservation handlers of the 10-gigabit recovery image (the recovery
// table names them): the SAN MAC addresses and a LAN MAC address.
[[nodiscard]] uint32_t VudTeskRecoverySanMacAddresses(KEP_ADAPTER_HANDLE Handle, VUD_IMAGE_HANDLE *Image,
                                                      VUD_PRESERVE_RECORD *ImageRecord,
                                                      VUD_PRESERVE_RECORD *DeviceRecord);
[[nodiscard]] uint32_t VudTeskRecoveryMacAddress(KEP_ADAPTER_HANDLE Handle, VUD_IMAGE_HANDLE *Image,
                                                 VUD_PRESERVE_RECORD *ImageRecord, VUD_PRESERVE_RECORD *DeviceRecord);
