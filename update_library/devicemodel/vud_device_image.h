// The image and identity services of one device: its NVM, RO and file
// images, the modules it has, and its vendor identity.
#pragma once

#include <cstdint>

#include "kepfunctiontable.h"
#include "vud_device.h"
#include "wyxdeviceid.h"

[[nodiscard]] uint32_t _VudGetNvmImage(VUD_DEVICE *Device, VUD_IMAGE_HANDLE *Image);
// Writes the device's NVM image (the one _VudGetNvmImage gives: the EEPROM
// image when an EEPROM path is set, else the NVM image) into the file and
// makes the file read-only. 101 for a null device or an empty name; the
// failure of _VudGetNvmImage (113 without an image path); 104 or the
// attribute status of _VudSaveImage.
[[nodiscard]] uint32_t _VudSaveNvmImage(VUD_DEVICE *Device, const char *FileName);
[[nodiscard]] uint32_t _VudCreateRoImage(VUD_DEVICE *Device, VUD_IMAGE_HANDLE *Image);
// Reads an image file of the kind into a new buffer set up in the handle.
[[nodiscard]] uint32_t _VudReadImageIntoHandle(VUD_DEVICE *Device, const char *Path, uint32_t Kind,
                                               VUD_IMAGE_HANDLE *Image);
// The same over the run's shared copy of the file's bytes when the binary
// reader reads the file (see _VudCreateSharedImage): the handle only reads
// them. Any other file is read into a buffer of the handle's own.
[[nodiscard]] uint32_t _VudReadSharedImageIntoHandle(VUD_DEVICE *Device, const char *Path, uint32_t Kind,
                                                     VUD_IMAGE_HANDLE *Image);
// Reads an NVM image file into a handle of the kind of the device's NVM
// (_VudGetImageType: banked shadow RAM or a plain flash image).
[[nodiscard]] uint32_t _VudReadNvmImageFile(VUD_DEVICE *Device, const char *Path, VUD_IMAGE_HANDLE *Image);
bool _VudIsShadowRamSupported(VUD_DEVICE *Device);
bool _VudIsPhysicalEepromSupported(VUD_DEVICE *Device);
bool _VudIsNvmModuleSupported(VUD_DEVICE *Device);
// A physical EEPROM or a Shadow RAM is present.
bool _VudIsEepromModuleSupported(VUD_DEVICE *Device);
// The MAC type, or the adapter's, is of the 40-gigabit family (0x50001 or
// 0x50003).
bool _VudIsDorvMacType(uint64_t MacType);
bool _VudIsDorvDevice(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] uint32_t VudGetFunctionsData(VUD_FUNCTION *Function);
[[nodiscard]] uint32_t _VudReadFamilyVersion(VUD_EEPROM_INFO *Eeprom);
[[nodiscard]] uint32_t _VudGetOromTypeFromSignature(const char *Signature);
void _VudGetPciVendorInformation(VUD_DEVICE *Device, KEP_VENDOR_INFORMATION *Information);
// The device's identity as the NVM image library reads it.
[[nodiscard]] uint32_t _VudGetWyxVendorInformation(VUD_DEVICE *Device, WYX_4PART_DEVICE_ID *Identity);
bool VudAreBitsSet16(uint16_t Value, uint16_t Mask);
[[nodiscard]] uint32_t _VudUpdateNvmImage(VUD_DEVICE *Device, KEP_PROGRESS_CALLBACK Progress, VUD_IMAGE_HANDLE *Image);
