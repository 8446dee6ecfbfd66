// Initialization of the devices of the list: the interface a device is
// driven through, the adapter's opening, the firmware mode, the operation
// table and the device record's first contents.
#pragma once

#include <cstdint>

#include "vud_device.h"
#include "vud_list.h"

[[nodiscard]] uint32_t VudInitializeDevices(VUD_LIST *DeviceList);
[[nodiscard]] uint32_t _VudInitializeDevice(VUD_DEVICE *Device);
bool _VudIsVfDeviceId(uint16_t DeviceId);
[[nodiscard]] uint32_t _VudInitializeDeviceWithInterface(VUD_DEVICE *Device);
[[nodiscard]] uint32_t _VudDetermineDeviceInterface(VUD_DEVICE *Device, uint32_t *Kind);
[[nodiscard]] uint32_t _VudInitializeSdkDevice(VUD_DEVICE *Device);
[[nodiscard]] uint32_t _VudInitializeAdapter(VUD_DEVICE *Device);
[[nodiscard]] uint32_t _VudInitializeSysDevice(VUD_DEVICE *Device);
[[nodiscard]] uint32_t _VudCheckFirmwareMode(VUD_DEVICE *Device, uint32_t *InitFlags, uint32_t *FunctionFlags);
[[nodiscard]] uint32_t _VudInitializeTdiFunctions(VUD_DEVICE *Device, uint32_t InitFlags);
[[nodiscard]] uint32_t _VudValidateBaseDriverVersion(VUD_DEVICE *Device);
// Switches the flash access of a 1- or 10-gigabit adapter to registers: the
// base driver is unloaded, the access layer told, and the operation table
// filled again with the device's stored init flags. 0 (also for the other
// families, and when the adapter has no flash); 101 for a null device; 8
// without an adapter handle or when the switch fails; 1 when the table
// cannot be filled again.
[[nodiscard]] uint32_t _VudForceAccessToFlashByRegisters(VUD_DEVICE *Device);
[[nodiscard]] uint32_t _VudReadPbaFromDevice(VUD_DEVICE *Device);
[[nodiscard]] uint32_t _VudGetBaseDriverStatus(VUD_DEVICE *Device);
[[nodiscard]] uint32_t _VudInitializeDeviceStruct(VUD_DEVICE *Device);
[[nodiscard]] uint32_t _VudInitializeDeviceNvmArrays(VUD_DEVICE *Device, VUD_IMAGE_HANDLE *Image);
// The base driver's 16-byte capability record of the default function.
[[nodiscard]] uint32_t _VudGetBaseDriverCapabilities(VUD_DEVICE *Device, uint8_t *Capabilities);
