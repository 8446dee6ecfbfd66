// The steps of the update loop: the module mask, the module update steps
// the family update sequences call, the preparation of a flash write, the
// verification after a write and the module-state queries of the outcome.
#pragma once

#include <cstdint>

#include "kepfunctiontable.h"
#include "vud_device.h"
#include "vud_nvm_excluded.h"

// ---- The loop -------------------------------------------------------------------

// The modules of the device (and the function's PHY NVM) still to be
// written; pending modules are marked skipped after a failure (comment 8,
// the PHY NVM excepted) or under firmware lockdown (comment 21).
[[nodiscard]] uint32_t _VudGetUpdateModuleMask(VUD_DEVICE *Device, VUD_FUNCTION *Function, bool Failed);
// Whether the function's PHY NVM is supported and its update not finished.
void _VudIsPhyUpdatePending(VUD_FUNCTION *Function, bool *Pending);
// The line that opens a function's pass: "[location]: branding".
void _VudLogFunctionLine(VUD_DEVICE *Device, VUD_FUNCTION *Function);
// Clears the directory, then backs the device up when the run asks for it.
[[nodiscard]] uint32_t _VudBackupSequence(VUD_DEVICE *Device, uint32_t Mask, char BackupDirectory[VUD_PATH_SIZE]);

// ---- Outcome queries ------------------------------------------------------------

// True when a module of the mask was updated and none of them failed; a
// finished firmware activation alone decides.
bool _VudAreModulesUpdated(VUD_DEVICE *Device, uint32_t Mask);
bool _VudIsUpdateRequired(VUD_DEVICE *Device);
bool _VudIsNextUpdateRequired(VUD_DEVICE *Device);

// ---- Module update steps --------------------------------------------------------
// Each logs the start, runs the module's write, reports the outcome on the
// console, the system log and the debug log and, on failure, rewrites the
// sequence's mask so that the modules still pending are skipped.

[[nodiscard]] uint32_t _VudUpdateFlashModule(VUD_DEVICE *Device, uint32_t *Mask);
[[nodiscard]] uint32_t _VudUpdateEepromModule(VUD_DEVICE *Device, uint32_t *Mask);
[[nodiscard]] uint32_t _VudUpdatePhyNvmModule(VUD_FUNCTION *Function, uint32_t *Mask);
[[nodiscard]] uint32_t _VudUpdateNetlistModule(VUD_DEVICE *Device, uint32_t *Mask);
[[nodiscard]] uint32_t _VudUpdateIdeepromModule(VUD_DEVICE *Device, uint32_t *Mask);
[[nodiscard]] uint32_t _VudUpdateRoModule(VUD_DEVICE *Device, uint32_t *Mask);
// The ID EEPROM write with its verification, and the RO module write; both
// record the module's final state.
[[nodiscard]] uint32_t _VudUpdateIdeeprom(VUD_DEVICE *Device);
[[nodiscard]] uint32_t _VudUpdateRoTrailer(VUD_DEVICE *Device);

// ---- Before a flash write -------------------------------------------------------

// On a device whose entry asks for a double reboot through a GPIO: when the
// image's security headers differ from the device's, arms the GPIO and adds
// the double-reboot request.
[[nodiscard]] uint32_t _VudPrepareFlashUpdate(VUD_DEVICE *Device, VUD_IMAGE_HANDLE *Image);
// 0 when the image's header at the location equals the device's, 117 when
// it differs, else an error.
[[nodiscard]] uint32_t _VudCompareModuleCss(KEP_ADAPTER_HANDLE Handle, VUD_IMAGE_HANDLE *Image,
                                            VUD_NVM_LOCATION Location);

// ---- Verification after a write ----------------------------------------------
// 0 equal, 115 a difference, else an error; device content is never changed.

[[nodiscard]] uint32_t _VudVerifyFlash(VUD_DEVICE *Device, VUD_PRESERVE_RECORD *Exclusions, uint32_t Count,
                                       KEP_PROGRESS_CALLBACK Progress, VUD_IMAGE_HANDLE Image);
[[nodiscard]] uint32_t _VudVerifyShadowRam(VUD_DEVICE *Device, VUD_LIST *MapList, VUD_IMAGE_HANDLE Image);
[[nodiscard]] uint32_t _VudVerifyIdeeprom(VUD_DEVICE *Device, VUD_IMAGE_HANDLE Image);
// The comparison of _VudVerifyIdeeprom once the device's PHY ID NVM size is
// known: 116 when the image has another size.
[[nodiscard]] uint32_t _VudCompareIdeeprom(KEP_ADAPTER_HANDLE Handle, const VUD_IMAGE_HANDLE &Image,
                                           uint32_t DeviceSize);
[[nodiscard]] uint32_t _VudVerifyModule(KEP_ADAPTER_HANDLE Handle, const uint8_t *Bytes, uint32_t Size,
                                        uint32_t Module, uint32_t *MismatchOffset, KEP_PROGRESS_CALLBACK Progress);

// ---- Services of other parts of the library ------------------------------------
// Reached from the steps above; vud_update_call_points.cpp names the ones
// that are not built yet.

// Writes all backups of the device into <archive path><MAC> and hands the
// directory back. 0; 3 when the MAC address cannot be read through the
// adapter; 8 without an adapter handle; 22 for any other failure.
[[nodiscard]] uint32_t _VudBackupDeviceContent(VUD_DEVICE *Device, char BackupDirectory[VUD_PATH_SIZE]);
[[nodiscard]] uint32_t _VudExecuteReset(VUD_DEVICE *Device, VUD_FUNCTION *Function);
[[nodiscard]] uint32_t _VudUpdateEeprom(VUD_DEVICE *Device);
[[nodiscard]] uint32_t _VudVerifyEeprom(VUD_DEVICE *Device, VUD_LIST *MapList, VUD_IMAGE_HANDLE *Image);
[[nodiscard]] uint32_t _VudGetPhyIdNvmSize(KEP_ADAPTER_HANDLE Handle, uint32_t *Size);
