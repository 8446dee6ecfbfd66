// The NVM flows of the two-bank devices (the 100-gigabit family and the
// newest 10-gigabit generation), whose firmware keeps two copies of the
// NVM, the option ROM and the netlist: module banks in the device or an
// image, PBA, versions and minimum security revisions, the image checks,
// the NVM image built for the update (with the NVM settings written into
// the package's firmware-device package data), the NVM inventory, and the
// update handed to the firmware (pass-component table, acceptability of
// its answers, write into the inactive bank, PFA changes, activation, EMP
// reset, reset level, pending updates).
#pragma once

#include <cstdint>

#include "kepfunctiontable.h"
#include "pldm_package.h"
#include "pldm_package_data.h"
#include "vud_device.h"
#include "vud_nvm_layout.h"
#include "vud_settings_file.h"

// Two-bank modules by flash module id.
#define VUD_DBD_MODULE_OROM 7u
#define VUD_DBD_MODULE_NETLIST 13u
#define VUD_DBD_MODULE_NVM 14u

// The shadow-RAM control word that holds the modules' bank bits.
#define VUD_DBD_CONTROL_WORD 0u

// PLDM component identifiers of the package's components.
#define VUD_DBD_COMPONENT_NVM 6u
#define VUD_DBD_COMPONENT_OROM 5u
#define VUD_DBD_COMPONENT_NETLIST 8u

// ---- Bank layout ---------------------------------------------------------------------

// The pointer word at the index of an image (words in image order), or of
// the device's shadow RAM, decoded to a word offset.
[[nodiscard]] uint32_t _VudDoubleBankDeviceGetNvmPointerFromBuffer(const VUD_IMAGE_HANDLE *Image, uint32_t WordIndex,
                                                                   uint32_t *WordOffset);
[[nodiscard]] uint32_t _VudDoubleBankDeviceReadShadowRamPointer(VUD_DEVICE *Device, uint32_t WordIndex,
                                                                uint32_t *WordOffset);
// The pointer word, size word and second-bank bit of module 7, 13 or 14;
// VUD_INVALID_PARAMETER for any other module.
[[nodiscard]] uint32_t _VudDoubleBankDeviceGetModuleWords(uint32_t Module, VUD_NVM_MODULE_DESCRIPTOR *Words);
// Byte offsets of the active and the other bank of module 7, 13 or 14, read
// from the image when one is given, else from the device. Other may be null.
[[nodiscard]] uint32_t _VudDoubleBankDeviceGetModuleOffset(VUD_DEVICE *Device, const VUD_IMAGE_HANDLE *Image,
                                                           uint32_t Module, uint32_t *Active, uint32_t *Other);

// ---- Device identity -----------------------------------------------------------------

// Byte offset of the NVM version word inside an NVM bank.
#define VUD_DBD_BANK_NVM_VERSION_BYTE 48u

// The device's adapter handle; a missing one is logged under LogTag and
// Routine.
KEP_ADAPTER_HANDLE _VudDoubleBankDeviceGetAdapterHandle(VUD_DEVICE *Device, const char *LogTag, const char *Routine);
// A bank's NVM version word as Version[0] (major, top nibble) and
// Version[1] (minor, low byte).
void _VudDoubleBankDeviceDecodeNvmVersion(uint16_t Word, uint32_t *Version);
// VUD_SUCCESS for the port MAC address kind; any other kind is not served
// (VUD_NO_OPERATION_TABLE, with a debug line).
[[nodiscard]] uint32_t _VudDoubleBankDeviceCheckMacKind(uint32_t Kind);
// The VPD TLV of type TlvType in the PFA: between the words Start and End
// of Image when one is given, else in the device's PFA. Location[0] gets
// InPfa and Location[1] the TLV's word offset; VUD_POINTER_NOT_SET without
// the TLV, the search's own status on another failure (then logged under
// LogTag and Routine when both are given; the device search only).
[[nodiscard]] uint32_t _VudDoubleBankDeviceSearchVpd(VUD_DEVICE *Device, const VUD_IMAGE_HANDLE *Image, uint32_t Start,
                                                     uint32_t End, uint16_t TlvType, uint32_t InPfa,
                                                     uint32_t *Location, const char *LogTag,
                                                     const char *Routine);

// ---- Device facts (slots 36, 15, 63) ----------------------------------------------------

[[nodiscard]] uint32_t _VudDoubleBankDeviceReadPbaFromDevice(VUD_DEVICE *Device);
[[nodiscard]] uint32_t _VudDoubleBankDeviceGetNvmVersion(VUD_DEVICE *Device);
[[nodiscard]] uint32_t _VudDoubleBankDeviceReadMinSrev(VUD_DEVICE *Device, uint32_t Module, uint8_t *Valid,
                                                       uint32_t *Value);

// ---- Image checks and the image written (slots 49, 48, 1, 2) ------------------------------

[[nodiscard]] uint32_t _VudDoubleBankDeviceValidateImageSignature(VUD_DEVICE *Device);
[[nodiscard]] uint32_t _VudDoubleBankDeviceValidateImageForUpdate(VUD_DEVICE *Device, VUD_IMAGE_HANDLE *Image,
                                                                  uint32_t Flags);
[[nodiscard]] uint32_t _VudDoubleBankDeviceCreateNvmImage(VUD_DEVICE *Device, VUD_LIST *List, VUD_IMAGE_HANDLE *Image);
[[nodiscard]] uint32_t _VudDoubleBankDeviceCreateNvmImageWithoutModification(VUD_DEVICE *Device, VUD_LIST *List,
                                                                             VUD_IMAGE_HANDLE *Image);
[[nodiscard]] uint32_t _VudDoubleBankDeviceInventoryNvm(VUD_DEVICE *Device, VUD_LIST *List);
// The inventory's check of the image that would be written: it must load
// (else action 3, comment 19) and pass its signature check (25: comment
// 17; another failure: comment 13).
[[nodiscard]] uint32_t _VudDoubleBankDeviceCheckNvmImage(VUD_DEVICE *Device);
// Recovery mode: the device facts (ETrack ID, serial number, NVM version)
// and the NVM inventory (slot 2).
[[nodiscard]] uint32_t _VudDoubleBankDeviceRecoveryGetInfoFromEeprom(VUD_DEVICE *Device);
[[nodiscard]] uint32_t _VudDoubleBankDeviceRecoveryInventoryNvm(VUD_DEVICE *Device, VUD_LIST *List);

// ---- NVM settings in the package -----------------------------------------------------------

// Writes the NVM settings file's changes into the package data of the
// image's package header; nothing without a settings file.
[[nodiscard]] uint32_t _VudDoubleBankDeviceModifyNvmImage(VUD_DEVICE *Device, VUD_IMAGE_HANDLE *Image);
[[nodiscard]] uint32_t _VudDeserializePldmPackageData(const uint8_t *Header, uint32_t Size, PldmHandle *Package,
                                                      PldmPackageData *Data);
[[nodiscard]] uint32_t _VudAddPackageDataTlv(VUD_DEVICE *Device, PldmPackageData *Data,
                                             const VUD_NVM_SETTINGS_ITEM *Record);
// Component offsets relative to the end of the package header.
[[nodiscard]] uint32_t _VudGetModulesOffset(const PldmHandle *Package, uint32_t *Nvm, uint32_t *Orom,
                                            uint32_t *Netlist);
[[nodiscard]] uint32_t _VudSetModulesOffset(PldmHandle *Package, uint32_t Nvm, uint32_t Orom, uint32_t Netlist);
// The header with the new package data; *Buffer is freed by the caller.
[[nodiscard]] uint32_t _VudGetSerializedPldmHeaderBuffer(PldmHandle *Package, const PldmPackageData *Data,
                                                         uint8_t **Buffer, uint32_t *Size);
[[nodiscard]] uint32_t _VudReplacePldmHeaderInNvmImage(VUD_DEVICE *Device, VUD_IMAGE_HANDLE *Image,
                                                       const uint8_t *Header, uint32_t HeaderSize);

// ---- Update through the firmware (slots 24, 14) ----------------------------------------------

// One component slot of the pass-component table.
typedef struct {
    uint8_t *Entry;
    uint16_t EntrySize;
    uint8_t Present;
} VUD_DBD_COMPONENT_SLOT;

// A firmware response to one component.
typedef struct {
    uint8_t Response;
    uint8_t Code;
} VUD_DBD_COMPONENT_RESPONSE;

#define VUD_DBD_COMPONENT_SLOTS 3u
#define VUD_DBD_PASS_COMPONENT_TABLE_SIZE 72u
#define VUD_DBD_PASS_COMPONENT_ENTRY_FIXED_SIZE 11u

// The table handed to KepPrepareUpdate: slots in the order NVM, option
// ROM, netlist, the firmware's responses in the same order, and the
// firmware-device package data.
typedef struct {
    VUD_DBD_COMPONENT_SLOT Slots[VUD_DBD_COMPONENT_SLOTS];
    VUD_DBD_COMPONENT_RESPONSE Responses[VUD_DBD_COMPONENT_SLOTS];
    uint8_t *PackageData;
    uint16_t PackageDataLength;
} VUD_DBD_PASS_COMPONENT_TABLE;

static_assert(sizeof(VUD_DBD_PASS_COMPONENT_TABLE) == VUD_DBD_PASS_COMPONENT_TABLE_SIZE,
              "the firmware reads the table as 72 bytes");

// ComponentResponse values.
#define VUD_DBD_RESPONSE_CAN_UPDATE 0u
#define VUD_DBD_RESPONSE_NOT_NEWER 1u
#define VUD_DBD_RESPONSE_CANNOT_UPDATE 2u
#define VUD_DBD_RESPONSE_NO_REASON 3u

// Update flags of the image write.
#define VUD_DBD_UPDATE_FLAGS_BASE 0x28000u
#define VUD_DBD_UPDATE_SKIP_OROM 0x4u
#define VUD_DBD_UPDATE_SKIP_NETLIST 0x800u
#define VUD_DBD_UPDATE_FORCE 0x40000u

// KepIsPendingUpdate's bits.
#define VUD_DBD_PENDING_NVM 0x200000u
#define VUD_DBD_PENDING_OROM 0x80000u
#define VUD_DBD_PENDING_NETLIST 0x100000u

// Internal: no EMP reset was requested or performed: VUD_DBD_NO_EMPR
// (vud_device.h, where the activation block reads it).

[[nodiscard]] uint32_t _VudDoubleBankDeviceUpdateFlash(VUD_DEVICE *Device);
[[nodiscard]] uint32_t _VudDoubleBankDeviceUpdateNvmImage(VUD_DEVICE *Device, KEP_PROGRESS_CALLBACK Progress,
                                                          VUD_IMAGE_HANDLE *Image);
[[nodiscard]] uint32_t _VudDoubleBankDevicePrepareNvmUpdate(VUD_DEVICE *Device);
[[nodiscard]] uint32_t _VudDoubleBankDeviceCreatePassComponentTableEntry(const VUD_IMAGE_HANDLE *Package,
                                                                         uint16_t Identifier,
                                                                         VUD_DBD_PASS_COMPONENT_TABLE *Table);
// Without an entry, only its size; with one, the entry filled.
[[nodiscard]] uint32_t _VudDoubleBankDeviceSetPassComponentTable(const VUD_IMAGE_HANDLE *Package, uint16_t Identifier,
                                                                 uint8_t *Entry, uint16_t *EntrySize);
[[nodiscard]] uint32_t _VudDoubleBankDeviceCheckNvmUpdateAcceptability(VUD_DEVICE *Device,
                                                                       VUD_DBD_COMPONENT_RESPONSE Nvm,
                                                                       VUD_DBD_COMPONENT_RESPONSE Orom,
                                                                       VUD_DBD_COMPONENT_RESPONSE Netlist);
uint32_t _VudDoubleBankDeviceGetUpdateFlags(VUD_DEVICE *Device);
[[nodiscard]] uint32_t _VudDoubleBankDeviceUpdatePreservationLevel(VUD_DEVICE *Device);
[[nodiscard]] uint32_t _VudDoubleBankDeviceUpdatePfa(VUD_DEVICE *Device, uint32_t UpdateFlags, VUD_IMAGE_HANDLE *Image);
[[nodiscard]] uint32_t _VudPldmUpdateComponentVersionString(VUD_DEVICE *Device);
// Whether the package's component image set version string can go into
// the PFA after the write (only where the firmware does not take the
// package as a unified update): 23 when it is longer than the PFA's
// 32 bytes, so that the image is refused before the first write.
[[nodiscard]] uint32_t _VudPldmCheckComponentVersionString(KEP_ADAPTER_HANDLE Handle, const VUD_IMAGE_HANDLE *Image);
[[nodiscard]] uint32_t _VudDoubleBankDeviceUpdateOromVersions(VUD_DEVICE *Device);

// ---- Update sequence -------------------------------------------------------------------

// The steps the families' update sequences share: NVM (0x2 in the mask;
// without it the skip is reported, and a rollback-blocked skip gives 25),
// option ROM (0x4), netlist (0x40), then the activation when a write asked
// for it. A failure never stops the later steps; the last one is returned.
// NVM failures other than 23, 25 and 121, and a netlist failure 23, set
// *Restore. Failures are logged under LogTag and Routine.
[[nodiscard]] uint32_t _VudDoubleBankDeviceUpdateModules(VUD_DEVICE *Device, uint32_t *Mask, bool *Restore,
                                                         const char *LogTag, const char *Routine);

// ---- Activation (slots 28, 88) ---------------------------------------------------------------

[[nodiscard]] uint32_t _VudDoubleBankDeviceActivateDevice(VUD_DEVICE *Device);
[[nodiscard]] uint32_t _VudDoubleBankDeviceActivateNvmModules(VUD_DEVICE *Device);
// The activation word KepWriteActivate receives.
uint32_t _VudDoubleBankDeviceGetActivationWord(VUD_DEVICE *Device);
[[nodiscard]] uint32_t _VudDoubleBankDeviceRequestEmpr(VUD_DEVICE *Device);
[[nodiscard]] uint32_t _VudDoubleBankDeviceSetResetLevel(VUD_DEVICE *Device, bool EmprDone, bool DpllUpgraded,
                                                         bool PowerCycleRequired);
[[nodiscard]] uint32_t _VudDoubleBankDeviceGetPendingUpdateCapabilities(VUD_DEVICE *Device, uint32_t *Unused);
// Whether the device's NVM image carries the clock synchronizer's
// configuration (false, and success, without an image file).
[[nodiscard]] uint32_t _VudSivoIsCcuConfigSupported(VUD_DEVICE *Device, bool *Supported);

// The library status of a failed signature check (image or netlist): 25
// for a lower or missing security revision, and for a netlist signature the
// firmware could not check when the device's own netlist is signed (0 when
// it is not); 23 otherwise.
uint32_t _VudDoubleBankDeviceSignatureResult(KEP_ADAPTER_HANDLE Handle, KEP_STATUS Status);
// An NVM, option-ROM or netlist update waits for activation on the device.
bool _VudDoubleBankDeviceIsUpdatePending(VUD_DEVICE *Device);

// Statuses of 100 and above are reported to the sequence as 6.
uint32_t _VudDoubleBankDeviceModuleResult(uint32_t Status);
// In firmware recovery mode every failure but 25 is reported as 24.
uint32_t _VudDoubleBankDeviceRecoveryResult(VUD_DEVICE *Device, uint32_t Status);
bool _VudDoubleBankDeviceIsInRecoveryMode(const VUD_DEVICE *Device);
