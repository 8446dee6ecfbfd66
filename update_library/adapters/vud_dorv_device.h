// The 40-gigabit family's operations: its filler of the operation table.
#pragma once

#include <cstdint>

#include "vud_device.h"

[[nodiscard]] uint32_t _VudDorvInitializeTdiFunctions(VUD_DEVICE *Device, uint32_t InitFlags);

// Preservation handlers of the 40-gigabit recovery image (the recovery
// table names them): the subsystem vendor and subsystem IDs, the PBA, the
// manageability and the LAN MAC addresses.
[[nodiscard]] uint32_t VudDorvRecoverySubIds(KEP_ADAPTER_HANDLE Handle, VUD_IMAGE_HANDLE *Image,
                                             VUD_PRESERVE_RECORD *ImageRecord, VUD_PRESERVE_RECORD *DeviceRecord);
[[nodiscard]] uint32_t VudDorvRecoveryPba(KEP_ADAPTER_HANDLE Handle, VUD_IMAGE_HANDLE *Image,
                                          VUD_PRESERVE_RECORD *ImageRecord, VUD_PRESERVE_RECORD *DeviceRecord);
[[nodiscard]] uint32_t VudDorvRecoveryMngMacAddresses(KEP_ADAPTER_HANDLE Handle, VUD_IMAGE_HANDLE *Image,
                                                      VUD_PRESERVE_RECORD *ImageRecord,
                                                      VUD_PRESERVE_RECORD *DeviceRecord);
[[nodiscard]] uint32_t VudDorvRecoveryMacAddresses(KEP_ADAPTER_HANDLE Handle, VUD_IMAGE_HANDLE *Image,
                                                   VUD_PRESERVE_RECORD *ImageRecord, VUD_PRESERVE_RECORD *DeviceRecord);
