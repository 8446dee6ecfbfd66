// The 40-gigabit family's operations: its filler of the operation table and
// the family entries it installs. MAC type 0x50003 has its own inventory,
// flash update, security-module mask and PHY grouping; the other MAC types
// use the generic inventory and flash update, bracket the update with the
// family's prepare and complete steps and write the NVM image through the
// family's safe sequence.
#pragma once

#include <cstdint>

#include "vud_device.h"
#include "vud_family_device_rules.h"
#include "vud_image_identity.h"

#define VUD_DORV_LOG_TAG "adapters/vud_dorv_device.c"
#define VUD_DORV_LOG_ERROR(callee, status) KEP_LOG_FAILURE(VUD_DORV_LOG_TAG, callee, status, VudDebugPrint)

// InitFlags bit VUD_INIT_RECOVERY_MODE: the firmware runs in recovery mode.
[[nodiscard]] uint32_t _VudDorvInitializeTdiFunctions(VUD_DEVICE *Device, uint32_t InitFlags);

// ---- Inventory, verification and NVM write (slots 2, 14, 17, 24, 35) ----------
[[nodiscard]] uint32_t _VudDorvVerifyNvm(VUD_DEVICE *Device, VUD_LIST *MapList);
// The generic NVM inventory; the map list may be absent.
[[nodiscard]] uint32_t _VudYthInventoryNvm(VUD_DEVICE *Device, VUD_LIST *MapList);
[[nodiscard]] uint32_t _VudYthUpdateFlash(VUD_DEVICE *Device);
// The image with the device's read-only words, written after the safe
// module configuration; 10 s of settling after a good write.
[[nodiscard]] uint32_t _VudDorvUpdateNvmImage(VUD_DEVICE *Device, KEP_PROGRESS_CALLBACK Progress, VUD_IMAGE_HANDLE *Image);
// PCI device 0x158A only: rewrites flash modules 9 and 12 as the module
// pointers in the shadow RAM require. 0, 8, 103 or 6.
[[nodiscard]] uint32_t _VudDorvPrepareSafeModuleConfiguration(VUD_DEVICE *Device);
[[nodiscard]] uint32_t _VudDorvValidateDeviceUpdateReadiness(VUD_DEVICE *Device);
// The image's own consistency, checked before anything is written: a size
// in whole words no longer than the device's flash, the Shadow RAM
// checksum, and a usable place for the VPD area and PBA block the device
// keeps. VUD_FLASH_BAD_IMAGE when the image fails.
[[nodiscard]] uint32_t _VudDorvCheckImageConsistency(VUD_DEVICE *Device, const VUD_IMAGE_HANDLE *Image);
[[nodiscard]] uint32_t _VudDorvValidateBaseDriverVersion(VUD_DEVICE *Device, uint64_t);

// ---- Update bracket (slots 69, 70) ----------------------------------------------
[[nodiscard]] uint32_t _VudDorvPrepareUpdateSequence(VUD_DEVICE *Device);
[[nodiscard]] uint32_t _VudDorvCompleteUpdateSequence(VUD_DEVICE *Device);

// ---- Image and device identity (slots 16, 36, 42) --------------------------------
[[nodiscard]] uint32_t _VudDorvGetNvmVersionFromImage(VUD_DEVICE *Device, uint32_t, uint32_t *Version);
[[nodiscard]] uint32_t _VudDorvReadPbaFromDevice(VUD_DEVICE *Device);
// Words 0x2D (low) and 0x2E (high); 112 unless bits 15-12 of the high word are 0x8.
[[nodiscard]] uint32_t _VudDorvGetETrackIdFromBuffer(VUD_IMAGE_HANDLE *Image, uint32_t *ETrackId);

// ---- Security (slots 63, 65) ------------------------------------------------------
// 102 for a flash module without minimum-revision words.
[[nodiscard]] uint32_t _VudDorvReadMinSrev(VUD_DEVICE *Device, uint32_t Module, uint8_t *Supported, uint32_t *Value);
uint64_t _VudDorvGetMaskForExtendedSecurityModule(VUD_DEVICE *Device, uint32_t Module);
uint64_t _VudYthGetMaskForExtendedSecurityModule(VUD_DEVICE *Device, uint32_t Module);

// ---- PHY (slots 22, 60, 68, 72, 86) -----------------------------------------------
[[nodiscard]] uint32_t _VudDorvReadPhyRegister(VUD_FUNCTION *Function, uint32_t Page, uint32_t Register, uint16_t *Value);
bool _VudDorvCheckPhyAccessPossibility(VUD_DEVICE *Device);
[[nodiscard]] uint32_t _VudDorvCheckFwApiVersion(VUD_DEVICE *Device, bool *Newer);
[[nodiscard]] uint32_t _VudDorvSetUpdateActionForLimitedPhy(VUD_FUNCTION *Function);
[[nodiscard]] uint32_t _VudYthIsSamePhy(VUD_FUNCTION *Function, VUD_FUNCTION *Previous, bool *NewPhy);

// ---- Resets, option ROM, NPar, RO module (slots 21, 45, 46, 53, 73) ---------------
bool _VudDorvIsResetSupported(VUD_FUNCTION *Function, uint32_t ResetKinds);
[[nodiscard]] uint32_t _VudDorvGetRollbackRequiredReset(VUD_DEVICE *Device, uint32_t *ResetKinds);
[[nodiscard]] uint32_t _VudDorvIsOromSupported(VUD_DEVICE *Device, bool *Supported);
[[nodiscard]] uint32_t _VudDorvGetNParStatus(VUD_FUNCTION *Function, uint8_t *Status);
bool _VudDorvIsRoModuleSupported(VUD_DEVICE *Device);

// ---- Outside the table ---------------------------------------------------------------
// The device list's support test of a 40-gigabit function.
bool _VudDorvIsFunctionSupported(BROX_ADAPTER_NODE *Node);
// 0xFC800 when bit 5 of shadow-RAM word 0 is set, else 0x10000.
[[nodiscard]] uint32_t _VudDorvGetValidNvmBankOffset(KEP_ADAPTER_HANDLE Adapter, uint32_t *Offset);

// The adapter handle of the device's default function; without one the
// "VudGetKepAdapterHandle error" line of the routine is written.
KEP_ADAPTER_HANDLE _VudDorvDeviceHandle(VUD_DEVICE *Device, const char *Routine);
// The API version of the device's firmware version text
// ("FW:%*d.%*d API:%hu.%hu"); false when it cannot be read.
bool _VudDorvReadFirmwareApiVersion(KEP_ADAPTER_HANDLE Handle, unsigned short *Major, unsigned short *Minor);
// The device a flash image is made for: the device ID in the signature
// header of its EMP module (the format carries no vendor ID).
VUD_IMAGE_IDENTITY _VudDorvReadImageIdentity(VUD_DEVICE *Device, const VUD_IMAGE_HANDLE *Image);

// The family's device rules (vud_dorv_device_rules.cpp), reached through
// its row of the family table.
extern const VUD_FAMILY_DEVICE_RULES VudDorvDeviceRules;
