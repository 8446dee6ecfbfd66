// Devices whose firmware runs in recovery mode (a damaged or incomplete
// NVM): the generic recovery operations the 10- and 40-gigabit families put
// in the operation table, the recovery preservation table (where each item
// of manufacturing data lies on the damaged device and where it goes in the
// new image, with the areas whose CRCs are recomputed), and the secure-area
// readers the family operations call.
//
// A recovery image is the configured NVM image with the device's
// manufacturing data carried over; one whose preservation or CRC step
// failed is released at once and never handed out to be written.
#pragma once

#include <cstdint>

#include "kephandle.h"
#include "vud_device.h"
#include "vud_eepmap_file.h"
#include "vud_list.h"
#include "vud_preserve.h"

// NVM kinds of the recovery table: the damaged device, and the image.
#define VUD_RECOVERY_KIND_DEVICE 0u
#define VUD_RECOVERY_KIND_IMAGE 0xA000u

// The PBA storage of an image: a first word of 0xFAFA points to a block of
// at most six words.
#define VUD_RECOVERY_PBA_BLOCK_MARK 0xFAFAu
#define VUD_RECOVERY_PBA_MAX_WORDS 6u

// One row of the recovery table. The records are only read; they are not
// const because the preservation engine takes its lists as they are.
typedef struct VUD_RECOVERY_CONFIG_RECORD {
    uint64_t MacType;
    uint32_t Kind;
    VUD_PRESERVE_RECORD *Preserve;
    uint32_t PreserveCount;
    VUD_NVM_LOCATION *CrcAreas;  // null for the 10-gigabit rows
    uint32_t CrcCount;
} VUD_RECOVERY_CONFIG_RECORD;

// The mask of a recovery preserve record: whole words.
#define VUD_RECOVERY_WHOLE_WORDS 0xFFFFu

// A preserve record of a recovery row: whole words of the item Id, copied
// through the family's handler when it has one.
constexpr VUD_PRESERVE_RECORD VudRecoveryRecord(uint32_t Type, uint32_t First, uint32_t Second, uint32_t Third,
                                                uint32_t Size, uint32_t Id, VUD_PRESERVE_HANDLER Handler)
{
    return VUD_PRESERVE_RECORD{{Type, First, Second, Third, 0}, Size, 0, 0, VUD_RECOVERY_WHOLE_WORDS, Id, 0, Handler};
}

// The first row of the MAC type whose kind is Kind (any kind for 0) among
// the recovery rows of the families in use (their device rules). Row may be
// null to test only. 0 or 101.
[[nodiscard]] uint32_t _VudFindRecoveryDeviceConfigRecord(uint64_t MacType, uint32_t Kind,
                                                          const VUD_RECOVERY_CONFIG_RECORD **Row);
// The image list with its CRC areas and the device list of the adapter's MAC
// type; outputs that are null are not filled. 0 or the lookup's failure.
[[nodiscard]] uint32_t _VudGetRecoveryNvmArray(KEP_ADAPTER_HANDLE Handle, VUD_PRESERVE_RECORD **ImageList,
                                               uint32_t *ImageCount, VUD_PRESERVE_RECORD **DeviceList,
                                               uint32_t *DeviceCount, VUD_NVM_LOCATION **CrcAreas,
                                               uint32_t *CrcCount);

// ---- The operations of a device in recovery mode -------------------------------

// For a device in recovery mode (init flag VUD_INIT_RECOVERY_MODE), puts
// the recovery operations in its table (NVM inventory, NVM version 0.0 by
// _VudClearNvmVersion, option-ROM inventory, image signature, NVM image
// creation).
void _VudGenInstallRecoveryOperations(VUD_DEVICE *Device, uint32_t InitFlags);

// The NVM inventory (the slot's map list is not used): ETrack ID from the
// secure area, serial number, version 0.0, and the configured image to be
// written when its signature holds. 0; 8; 3 when the flash size or the
// ETrack ID cannot be read; 25 or another validation failure; or the
// version's failure.
[[nodiscard]] uint32_t _VudGenRecoveryInventoryNvm(VUD_DEVICE *Device, VUD_LIST *MapList);
[[nodiscard]] uint32_t _VudGenRecoveryInventoryOrom(VUD_DEVICE *Device);
// 0 valid, 25 a lower security revision, 113 invalid, 8 no access, 101 not
// applicable (null device, or an image already loaded).
[[nodiscard]] uint32_t _VudGenRecoveryValidateImageSignature(VUD_DEVICE *Device);
// Builds the recovery image into the (empty) handle. 0; the failure of the
// manufacturing-data check, of loading the image, of the preservation (the
// image is then released), 113 without a Shadow RAM module, 103, or 24 when
// the CRCs cannot be recomputed (the image is then released).
[[nodiscard]] uint32_t _VudGenRecoveryCreateNvmImage(VUD_DEVICE *Device, VUD_LIST *MapList, VUD_IMAGE_HANDLE *Image);
// Carries the device's whole VPD area into the image when an entry asks for
// all of it. 0, 101, 8 or the preservation's failure.
[[nodiscard]] uint32_t _VudGenRecoveryPreserveVpd(VUD_DEVICE *Device, VUD_IMAGE_HANDLE *Image,
                                                  const VUD_NVMMAP_VPD_BODY *Entries, uint32_t Count);

// ---- Secure-area readers ---------------------------------------------------------

// The function's LAN MAC address (three words, low byte first) and the
// device's ETrack ID (two words, low word first) from the secure area at the
// location. 0, 8, or the failure of the location's resolution.
[[nodiscard]] uint32_t _VudGenReadMacAddressFromSecureArea(VUD_FUNCTION *Function, VUD_NVM_LOCATION Location);
[[nodiscard]] uint32_t _VudGenReadETrackIdFromSecureArea(VUD_DEVICE *Device, VUD_NVM_LOCATION Location);

// Carries the device's PBA into a recovery image, following the image's PBA
// block when it has one (a block longer than six words is cut to six in the
// image). The caller's records are not changed. 0 or the copy's failure.
[[nodiscard]] uint32_t _VudRecoveryPba(KEP_ADAPTER_HANDLE Handle, VUD_IMAGE_HANDLE *Image,
                                       const VUD_PRESERVE_RECORD *PbaRecord, const VUD_PRESERVE_RECORD *SecondRecord);
