// The 10-gigabit family's operations: its filler of the operation table,
// its decider of the interface a device is driven through, and the family
// entries the filler installs for the older generations (MAC types 0x30002
// to 0x30006), which use the generic NVM inventory and flash update (the
// oldest one through its EEPROM).
#pragma once

#include <cstdint>

#include "vud_device.h"
#include "vud_family_device_rules.h"
#include "vud_image_identity.h"

#define VUD_TESK_LOG_TAG "adapters/vud_tesk_device.c"
#define VUD_TESK_RECOVERY_LOG_TAG "adapters/vud_tesk_recovery.c"
#define VUD_TESK_LOG_ERROR(callee, status) KEP_LOG_FAILURE(VUD_TESK_LOG_TAG, callee, status, VudDebugPrint)
#define VUD_TESK_RECOVERY_LOG_ERROR(callee, status) \
    KEP_LOG_FAILURE(VUD_TESK_RECOVERY_LOG_TAG, callee, status, VudDebugPrint)

// InitFlags bit VUD_INIT_RECOVERY_MODE: the firmware runs in recovery mode;
// VUD_INIT_ALLOW_UPDATE: the tool was told to update devices in debug mode.
[[nodiscard]] uint32_t _VudTeskInitializeTdiFunctions(VUD_DEVICE *Device, uint32_t InitFlags);
// The access layer (kind 1); a run told to use the devlink interface is
// refused.
[[nodiscard]] uint32_t _VudTeskDetermineDeviceInterface(VUD_DEVICE *Device, uint32_t *Kind);

// ---- Image and device identity (slots 15, 16, 36, 42) ----------------------------
// Words 0x2D (A) and 0x2E (B): B << 16 | A when bits 15-12 of B are 0x8,
// 112 when bit 15 of B is otherwise set, else A << 16 | B.
[[nodiscard]] uint32_t _VudTeskGetETrackIdFromBuffer(VUD_IMAGE_HANDLE *Image, uint32_t *ETrackId);
// MAC type 0x30002: the version text "MMmm..." (hexadecimal), major from its
// first two characters, minor from its third on.
[[nodiscard]] uint32_t _VudTeskGetNvmVersion(VUD_DEVICE *Device);
// Image word 0x18: major = bits 15-12, minor = bits 7-0.
[[nodiscard]] uint32_t _VudTeskGetNvmVersionFromImage(VUD_DEVICE *Device, uint32_t, uint32_t *Version);
// The generic PBA reader at word 0x15.
[[nodiscard]] uint32_t _VudTeskReadPbaFromDevice(VUD_DEVICE *Device);

// ---- Option ROM, debug mode, resets, PHY, security (slots 23, 30, 45, 46, 53, 63, 86)
[[nodiscard]] uint32_t _VudTeskIsOromSupported(VUD_DEVICE *Device, bool *Supported);
// True when bit 6 of the flash access register (MAC register 0x1001C; 0x15F68
// on J47EM_a) is clear; false when it cannot be read.
bool _VudTeskIsDebugModeEnabled(VUD_DEVICE *Device);
// Always true: a device in debug mode is not updated.
bool _VudTeskIsSecureModeRequired(VUD_DEVICE *Device);
bool _VudTeskIsResetSupported(VUD_FUNCTION *Function, uint32_t ResetKinds);
[[nodiscard]] uint32_t _VudTeskGetRollbackRequiredReset(VUD_DEVICE *Device, uint32_t *ResetKinds);
[[nodiscard]] uint32_t _VudTeskIsSamePhy(VUD_FUNCTION *Function, VUD_FUNCTION *Previous, bool *NewPhy);
// MAC type 0x30004: 102 for a flash module without minimum-revision words.
[[nodiscard]] uint32_t _VudTeskReadMinSrev(VUD_DEVICE *Device, uint32_t Module, uint8_t *Supported, uint32_t *Value);

// ---- Recovery mode (slots 38, 43) ------------------------------------------------
[[nodiscard]] uint32_t _VudTeskReadETrackIdFromSecureArea(VUD_DEVICE *Device);
[[nodiscard]] uint32_t _VudTeskReadMacAddressFromSecureArea(VUD_FUNCTION *Function);

// Preservation handlers of the 10-gigabit recovery image (the recovery
// table names them): the SAN MAC addresses and a LAN MAC address.
[[nodiscard]] uint32_t VudTeskRecoverySanMacAddresses(KEP_ADAPTER_HANDLE Handle, VUD_IMAGE_HANDLE *Image,
                                                      VUD_PRESERVE_RECORD *ImageRecord,
                                                      VUD_PRESERVE_RECORD *DeviceRecord);
[[nodiscard]] uint32_t VudTeskRecoveryMacAddress(KEP_ADAPTER_HANDLE Handle, VUD_IMAGE_HANDLE *Image,
                                                 VUD_PRESERVE_RECORD *ImageRecord, VUD_PRESERVE_RECORD *DeviceRecord);
// The items of a 10-gigabit recovery image that those handlers carry over
// (the family's recovery rows point to them).
extern VUD_PRESERVE_RECORD VudTeskRecoveryRecords[];
extern const uint32_t VudTeskRecoveryRecordCount;
// The device a J46 or J47 flash image is made for: the PCI IDs of the
// option ROM it carries (their Shadow RAM keeps none); an image without an
// option ROM names none.
VUD_IMAGE_IDENTITY _VudTeskReadImageIdentity(VUD_DEVICE *Device, const VUD_IMAGE_HANDLE *Image);
// Slot 48 of J46 and the J47 family: an image longer than the flash, whose
// Shadow RAM checksum is wrong or whose module pointers place a module
// outside it is a damaged image (23); then the generic checks.
[[nodiscard]] uint32_t _VudTeskValidateImageForUpdate(VUD_DEVICE *Device, VUD_IMAGE_HANDLE *Image, uint32_t Mask);

// The family's device rules (vud_tesk_device_rules.cpp), reached through
// its row of the family table.
extern const VUD_FAMILY_DEVICE_RULES VudTeskDeviceRules;
