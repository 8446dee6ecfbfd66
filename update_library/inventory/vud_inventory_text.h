// The text inventory of the log file: one fixed-layout block per selected
// PCI function (identity, MAC addresses, versions, VPD state, per-module
// update state, the versions an update would write), the short texts its
// lines use and the names of the NVM module types.
#pragma once

#include <cstdint>

#include "vud_device.h"
#include "vud_list.h"

// Logs at the information level as many spaces as make the module's type
// name 12 characters wide; nothing for a longer name.
void _VudLogModuleNamePadding(uint32_t ModuleId);

// Module kinds of _VudGetModuleUpdateText.
#define VUD_TEXT_MODULE_EEPROM 0u
#define VUD_TEXT_MODULE_NVM 1u
#define VUD_TEXT_MODULE_PHY_NVM 2u
#define VUD_TEXT_MODULE_OROM 3u
#define VUD_TEXT_MODULE_NETLIST 4u
#define VUD_TEXT_MODULE_ID_EEPROM 5u
#define VUD_TEXT_MODULE_MINSREV 6u

// Name of an NVM module type by NVM module id; "Invalid" for an id without
// a slot. Never null.
const char *VudGetModuleTypeName(uint32_t ModuleId);

// Update state of a module: "Update Required" for action 2, else "Update Not
// Available"; "No config file entry" when no image file is named for the
// module (not tested for the MinSREV module); "Unrecognized module" for a
// kind outside the list.
const char *_VudGetModuleUpdateText(uint32_t ModuleKind, uint32_t Action, bool ImageNamed);
// 1 "Valid", 2 "Invalid", 3 "Not Relevant", 4 "None", else "N/A".
const char *_VudGetChecksumStatusText(uint32_t State);
// 0 "Not set", 1 "Valid", else "Corrupted".
const char *_VudGetVpdStatusText(uint32_t State);

// Option-ROM checksum states of the report.
#define VUD_CHECKSUM_VALID 1u
#define VUD_CHECKSUM_INVALID 2u
#define VUD_CHECKSUM_NOT_RELEVANT 3u
#define VUD_CHECKSUM_NONE 4u

// One option-ROM component as the report shows it.
typedef struct {
    uint32_t Type;  // image type of the FLB numbering
    const char *Name;
    uint8_t DeviceVersion[3];
    uint8_t ImageVersion[3];
    uint8_t Presence;  // bit 0 on the device, bit 1 in the image
    uint32_t ChecksumState;
} VUD_TEXT_OROM_COMPONENT;

#define VUD_TEXT_MAX_OROM_COMPONENTS 24u
#define VUD_TEXT_SECURITY_MODULES 40u

// Everything one function's block shows, read from the device and function
// records beforehand so that the layout does not depend on how they are
// read. Texts are zero-terminated.
typedef struct {
    uint32_t Segment, Bus, DeviceNumber, FunctionNumber;
    const char *BrandingName;
    bool RecoveryMode;
    uint16_t VendorId, DeviceId, SubVendorId, SubDeviceId;
    uint8_t Revision;
    uint8_t LanMac[6], AltMac[6], SanMac[6];
    uint32_t ETrackId;
    const char *SerialNumber;
    uint32_t NvmVersionMajor, NvmVersionMinor;
    bool PhysicalEeprom;
    const char *Pba;  // empty or null: "N/A"
    uint32_t VpdStatus;
    int32_t VpdSize;
    const char *NvmUpdateText;  // EEPROM state on a physical EEPROM, else NVM
    uint32_t ChecksumState;
    bool PhyNvmSupported;
    const char *PhyUpdateText;
    const char *PhyVersionText;
    bool OromSupported;
    const char *OromUpdateText;
    uint32_t DeviceCivd;
    uint32_t OromComponentCount;
    VUD_TEXT_OROM_COMPONENT OromComponents[VUD_TEXT_MAX_OROM_COMPONENTS];
    bool NetlistSupported;
    const char *NetlistUpdateText;
    uint32_t NetlistMajor, NetlistMinor, NetlistBuild, NetlistCustomer;
    bool IdEepromSupported;
    const char *IdEepromUpdateText;
    uint32_t IdEepromVersion[5];
    bool PendingUpdate;
    uint32_t PendingETrackId;
    bool MinSrevSupported;
    const char *MinSrevUpdateText;
    uint32_t SecurityModuleCount;  // indexes the mask operation answered for
    uint32_t SecurityMask[VUD_TEXT_SECURITY_MODULES];
    bool MinSrevValid[VUD_TEXT_SECURITY_MODULES];
    uint32_t MinSrev[VUD_TEXT_SECURITY_MODULES];
    uint32_t Srev[VUD_TEXT_SECURITY_MODULES];
    // What the update would write.
    bool NvmUpdate;  // EEPROM or NVM action 2 with an image
    uint32_t ImageETrackId;
    bool PhyUpdate;
    const char *ImagePhyVersionText;
    bool OromUpdate;  // option-ROM action 2 with an image
    uint32_t ImageCivd;
    bool NetlistUpdate;
    uint32_t ImageNetlistMajor, ImageNetlistMinor, ImageNetlistBuild, ImageNetlistCustomer;
    bool IdEepromUpdate;
    uint32_t ImageIdEepromVersion[5];
    bool RoUpdate;
    uint32_t RoValue;
    bool MinSrevUpdate;
} VUD_TEXT_INVENTORY_BLOCK;

// Completes the option-ROM components' checksum states as the report shows
// them: UEFI drivers and FCode have none; PXE, iSCSI, FCoE and the shared
// images are not relevant beside a CLP setup image (or, without one, a CLP
// loader).
void _VudApplyOromChecksumRules(VUD_TEXT_INVENTORY_BLOCK *Block);

// Writes one function's block at the information level of the log.
void _VudLogInventoryBlock(const VUD_TEXT_INVENTORY_BLOCK *Block);

// The text inventory of every selected device; 101 for a null list or an
// unreadable device, else 0 or the last failure of a device block.
[[nodiscard]] uint32_t _VudLogInventoryText(VUD_LIST *DeviceList);
// The blocks of the device's selected functions; 101 for a null device or
// an unreadable function, 8 when the branding name cannot be read.
[[nodiscard]] uint32_t _VudLogInventoryDeviceText(VUD_DEVICE *Device);
// Whether the device supports extended security revisions and the
// minimum revisions are to be raised (option or the entry's MINSREV).
bool _VudIsMinSrevUpdateSupported(VUD_DEVICE *Device);
