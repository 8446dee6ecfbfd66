// The generic operations of every device: the filler that stores the
// defaults into the operation table before the family filler runs, the
// generic decider of the interface a device is driven through, and the
// generic implementations that the family fillers install or call.
//
// Each implementation takes the access-layer handle of the device's default
// function (or of the function it is given); without one it writes the
// "VudGetKepAdapterHandle error" line and gives 8 (false or 0 for queries).
// Access-layer failures are logged with their own names and give 8.
#pragma once

#include <cstdint>

#include "vud_device.h"
#include "vud_nvm_location.h"

[[nodiscard]] uint32_t _VudGenInitializeTdiFunctions(VUD_DEVICE *Device);
// The access layer (kind 1) for every device.
[[nodiscard]] uint32_t _VudGenDetermineDeviceInterface(uint32_t *Kind);

// ---- Word and flash access (slots 74-77) ------------------------------------------
[[nodiscard]] uint32_t _VudGenReadEeprom16(VUD_DEVICE *Device, uint32_t WordOffset, uint16_t *Value);
[[nodiscard]] uint32_t _VudGenReadEepromBuffer16(VUD_DEVICE *Device, uint32_t WordOffset, uint32_t WordCount, uint16_t *Buffer,
                                   uint32_t, uint32_t);
[[nodiscard]] uint32_t _VudGenReadFlash16(VUD_DEVICE *Device, uint32_t ByteOffset, uint16_t *Value);
[[nodiscard]] uint32_t _VudGenWriteEeprom16(VUD_DEVICE *Device, uint32_t WordOffset, uint16_t Value);

// ---- Inventories after an update (slots 4, 7, 12) ---------------------------------
[[nodiscard]] uint32_t _VudGenInventoryEepromPostUpdate(VUD_DEVICE *Device);
[[nodiscard]] uint32_t _VudGenInventoryOromPostUpdate(VUD_DEVICE *Device);
[[nodiscard]] uint32_t _VudGenInventoryVpdPostUpdate(VUD_DEVICE *Device);

// ---- NVM identity (slots 15, 16, 41, 52, 37) --------------------------------------
// The NVM version text "major.minor" (hexadecimal numbers) into the device's
// NVM version; 8 when it cannot be read or the minor number is missing.
[[nodiscard]] uint32_t _VudGenGetNvmVersion(VUD_DEVICE *Device);
// Major = bits 15-12, minor = bits 7-0 of the image word (the families'
// slot 16 calls it with their version word).
[[nodiscard]] uint32_t _VudGenGetNvmVersionFromImage(VUD_DEVICE *Device, uint32_t WordIndex, uint32_t *Version);
// Bank 0 only (1, the inactive bank, gives 102); from the secure area in
// recovery mode until the recovery update was written.
[[nodiscard]] uint32_t _VudGenReadETrackId(VUD_DEVICE *Device, uint32_t Bank);
[[nodiscard]] uint32_t _VudGenIsFlashSupported(VUD_DEVICE *Device, bool *Supported);
[[nodiscard]] uint32_t _VudGenReadMacAddress(VUD_FUNCTION *Function, uint32_t Kind, uint8_t *Address);

// ---- Offsets (slot 39) ---------------------------------------------------------------
// Byte offset of the option ROM: pointer word 5 of the image, or of the
// device when no image is given.
[[nodiscard]] uint32_t _VudGenGetOromOffset(VUD_DEVICE *Device, VUD_IMAGE_HANDLE *Image, uint32_t *Offset);

// ---- Option ROM (slots 5, 6, 25, 29, 50) ------------------------------------------
// The option-ROM decision: action in the low 32 bits, comment above, with
// its debug line. ApplyOptions: the keep, force and skip-verification
// options count (the inventory), or not (the availability check).
uint64_t _VudGenDetermineOromAction(VUD_DEVICE *Device, bool ApplyOptions);
[[nodiscard]] uint32_t _VudGenInventoryOrom(VUD_DEVICE *Device);
// Slot 6: the components of the whole option-ROM area, or walked image by
// image (devices with limited flash access).
[[nodiscard]] uint32_t _VudGenInventoryOromCombo(VUD_DEVICE *Device);
[[nodiscard]] uint32_t _VudGenInventoryOromOnDevice(VUD_DEVICE *Device);
// The device's CIVD record from flash. 0; 3 for a bad name length or an
// unknown area start; the scan's failure.
[[nodiscard]] uint32_t _VudGetCivd(VUD_DEVICE *Device);
// Scans the option-ROM area from Start in 512-byte steps for "$CIV" and
// reads the record there; without one the record is all zero. 0; 8; 101.
[[nodiscard]] uint32_t _VudReadCivdModuleFromDevice(KEP_ADAPTER_HANDLE Handle, uint32_t Start, WYX_CIVD *Record);
// The new option ROM into a new buffer of Capacity bytes that the caller
// frees (also after a failure): from the option-ROM file, else from the
// NVM image file.
[[nodiscard]] uint32_t _VudGenBuildOromImage(VUD_DEVICE *Device, uint32_t Capacity, uint8_t **Image, uint32_t *Size);
[[nodiscard]] uint32_t _VudGenUpdateOrom(VUD_DEVICE *Device);
// Versions: WYX_COMBO_VERSIONS; Info: the image's WYX_IMAGE_TYPE_LIST.
[[nodiscard]] uint32_t _VudGenOromPostUpdateActions(VUD_DEVICE *Device, void *Versions, const uint8_t *Image,
                                                    uint32_t Size, void *Info);
// 0; 25 for a lower security revision; 113 when the check fails; 101.
[[nodiscard]] uint32_t _VudGenValidateOromSignature(VUD_DEVICE *Device);

// ---- PHY (slots 20, 22, 55, 79, 85, 86) -------------------------------------------
bool _VudGenIsPhyNvmSupported(VUD_DEVICE *Device);
[[nodiscard]] uint32_t _VudGenCheckNumberOfPhys(VUD_FUNCTION *Function);
[[nodiscard]] uint32_t _VudGenCheckNumberOfPhysOne(VUD_FUNCTION *Function);
[[nodiscard]] uint32_t _VudGenReadPhyRegister(VUD_FUNCTION *Function, uint32_t Address, uint32_t Register, uint16_t *Value);
[[nodiscard]] uint32_t _VudGenReadPhyNvmVersion(VUD_FUNCTION *Function, uint32_t *Version);
char *_VudGenFormatPhyNvmVersion(VUD_FUNCTION *Function, const uint32_t *Version, char *Buffer, uint32_t Size);
[[nodiscard]] uint32_t _VudGenIsSamePhy(VUD_FUNCTION *Function, VUD_FUNCTION *Other, bool *Differs);

// ---- PHY NVM inventory and update (slots 10, 27) ----------------------------------
// The PHY's utility firmware when it needs one: 0 written; 102 not needed;
// 2 needed but not configured; 6 the write failed; 101.
[[nodiscard]] uint32_t _VudWritePhyUtilityFw(VUD_FUNCTION *Function);
[[nodiscard]] uint32_t _VudGenUpdatePhyNvm(VUD_FUNCTION *Function);
[[nodiscard]] uint32_t _VudGenInventoryPhyNvm(VUD_FUNCTION *Function);

// ---- Security, opt-in and constant defaults (slots 21, 65, 66, 71, 87) -------------
bool _VudGenIsOptInSupported(VUD_DEVICE *Device, uint64_t *);
uint64_t _VudGenGetMaskForExtendedSecurityModule(VUD_DEVICE *Device, uint32_t Module);
[[nodiscard]] uint32_t _VudGenGetCssHeaderSize(VUD_DEVICE *Device, uint32_t *Size);
bool _VudGenFalse(VUD_DEVICE *Device);
bool _VudGenTrue(VUD_DEVICE *Device);

// ---- VPD area (slots 18, 19) -------------------------------------------------------
// The word offset of the VPD preservation record (id 12) on the device or
// in the image; 103 when the device's tables hold no such record.
[[nodiscard]] uint32_t _VudGenGetVpdOffset(VUD_DEVICE *Device, void *, uint32_t *Offset);
[[nodiscard]] uint32_t _VudGenGetVpdOffsetFromBuffer(VUD_DEVICE *Device, VUD_IMAGE_HANDLE *Image, uint32_t *Offset);

// ---- PBA (board part number) readers ------------------------------------------------
// Into the device's PBA text: the legacy two-word form, or the block that
// the word after the 0xFAFA mark points to. 102 when the device has no PBA.
[[nodiscard]] uint32_t _VudGenReadPbaFromDevice(VUD_DEVICE *Device, VUD_NVM_LOCATION Location);
[[nodiscard]] uint32_t _VudGenReadLegacyPbaFromDevice(VUD_DEVICE *Device, uint32_t WordOffset, char *Text);
[[nodiscard]] uint32_t _VudGenReadNewPbaFromDevice(VUD_DEVICE *Device, uint32_t WordOffset, uint32_t Count, char *Text);
// Whether a read or check failed because the NVM could not be reached: held
// or refused by another agent (the driver's EBUSY/EAGAIN and EPERM/EACCES
// answers), or not answering in time.
[[nodiscard]] bool _VudGenIsNvmUnreachable(KEP_STATUS Status);

// ---- Update sequence and NVM module flows of single-bank devices ----------------
// Slots 13, 1, 2, 3, 17, 14, 24, 31, 33, 48, 49 and 64.
// _VudGenValidateImageForUpdate gives VUD_IMAGE_NOT_USABLE when the
// LAN-on-motherboard bit of the image is set and an option ROM stands at its
// option-ROM offset.

[[nodiscard]] uint32_t _VudGenUpdateSequence(VUD_DEVICE *Device, VUD_FUNCTION *Function, uint32_t *Mask, bool *Failed);
// A module the inventory skipped and whose bit is clear in an update
// sequence: its reason is written once (Format holds one %s) and the skip is
// marked as reported. A rollback that is blocked gives 25, else 0.
uint32_t _VudGenReportSkippedModule(VUD_MODULE_ACTION &Action, const char *Format);
[[nodiscard]] uint32_t _VudGenCreateNvmImage(VUD_DEVICE *Device, VUD_LIST *MapList, VUD_IMAGE_HANDLE *Image);
[[nodiscard]] uint32_t _VudGenInventoryNvm(VUD_DEVICE *Device, VUD_LIST *MapList);
[[nodiscard]] uint32_t _VudGenInventoryEeprom(VUD_DEVICE *Device, VUD_LIST *MapList);
[[nodiscard]] uint32_t _VudGenVerifyNvm(VUD_DEVICE *Device, VUD_LIST *MapList);
// The flash part of the verification: the flash compared with the image
// outside the excluded words; a difference makes the NVM update required
// (and is no failure), an equal flash skips it with comment 2. Failures
// are logged under the caller's source tag and routine name.
[[nodiscard]] uint32_t _VudGenCompareFlashWithImage(VUD_DEVICE *Device, KEP_ADAPTER_HANDLE Handle, VUD_LIST *MapList,
                                                    VUD_IMAGE_HANDLE *Image, const char *Tag, const char *Routine);
// The shadow-RAM part of the verification only, for limited flash access.
[[nodiscard]] uint32_t _VudGenLimitedVerifyNvm(VUD_DEVICE *Device, VUD_LIST *MapList);
[[nodiscard]] uint32_t _VudGenUpdateNvmImage(VUD_DEVICE *Device, KEP_PROGRESS_CALLBACK Progress, VUD_IMAGE_HANDLE *Image);
[[nodiscard]] uint32_t _VudGenUpdateFlash(VUD_DEVICE *Device);
// The frame of a flash update: the readiness check (an empty slot passes
// unless ReadinessRequired), the NVM map file, the NVM action 4 before and
// 5 after Write with its result and the device's last error. Failures are
// logged under the caller's source tag and routine name.
typedef uint32_t (*VUD_GEN_FLASH_WRITE)(VUD_DEVICE *Device, VUD_LIST *MapList, VUD_PRESERVE_RECORD **Excluded);
[[nodiscard]] uint32_t _VudGenRunFlashUpdate(VUD_DEVICE *Device, bool ReadinessRequired, VUD_GEN_FLASH_WRITE Write,
                                             const char *Tag, const char *Routine);
// Rollback of a device from the backup images in the directory.
[[nodiscard]] uint32_t _VudGenRestoreDevice(VUD_DEVICE *Device, VUD_FUNCTION *Function, const char *BackupDirectory);
[[nodiscard]] uint32_t _VudGenCheckVpdIntegrity(VUD_DEVICE *Device, VUD_IMAGE_HANDLE *Image);
[[nodiscard]] uint32_t _VudGenValidateImageForUpdate(VUD_DEVICE *Device, VUD_IMAGE_HANDLE *Image, uint32_t Mask);
// VUD_FLASH_BAD_IMAGE, with a debug line naming it, when a module from First
// to Last that the device supports is placed by its pointer words (in part)
// outside the image; else VUD_SUCCESS.
[[nodiscard]] uint32_t _VudGenCheckModulesWithinImage(KEP_ADAPTER_HANDLE Handle, const VUD_IMAGE_HANDLE *Image,
                                                      uint32_t First, uint32_t Last);
// The modules a flash image may carry beside its Shadow RAM (module 0).
constexpr uint32_t VUD_FIRST_IMAGE_MODULE = 1;
constexpr uint32_t VUD_LAST_IMAGE_MODULE = 27;
[[nodiscard]] uint32_t _VudGenValidateImageSignature(VUD_DEVICE *Device);
[[nodiscard]] uint32_t _VudGenReadModuleSecRev(VUD_DEVICE *Device, uint32_t Module, uint32_t *Revision);
