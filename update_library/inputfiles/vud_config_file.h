// The configuration file of the update tool (romsmith.cfg by default): its
// BEGIN DEVICE sections read through the markup engine into a list of
// configuration entries (VUD_CONFIG_DEVICE), the release of that list, and
// the rollback configuration (.rollback.cfg) written for one device after a
// backup, in the same format.
//
// Format (one keyword per line, ";" starts a comment):
//   CONFIG VERSION: 1.26.0          (CURRENT VERSION in files of 1.0.0)
//   CURRENT FAMILY: 1.2.3           (optional, copied into later sections)
//   BEGIN DEVICE
//     VENDOR: 8086
//     DEVICE: 1572
//     REPLACES: 80000A5B
//     NVM IMAGE: image.bin
//     BEGIN PHY: ID=1, FAMILY=2
//       IMAGE: phy.bin
//     END PHY
//   END DEVICE
#pragma once

#include <cstdint>
#include <cstdio>

#include "vud_list.h"

#define VUD_CONFIG_TEXT_SIZE 1024u
#define VUD_CONFIG_PATH_SIZE 4096u
#define VUD_CONFIG_MAX_REPLACES 128u
#define VUD_CONFIG_MAX_IDS 256u
#define VUD_CONFIG_GFID_GROUPS 18u
#define VUD_CONFIG_OROM_COMPONENTS 9u
#define VUD_CONFIG_PHY_VERSION_PARTS 5u

// Order of the option-ROM component versions in a configuration entry.
#define VUD_CONFIG_OROM_PXE 0u
#define VUD_CONFIG_OROM_EFI 1u
#define VUD_CONFIG_OROM_EFI_AARCH64 2u
#define VUD_CONFIG_OROM_ISCSI 3u
#define VUD_CONFIG_OROM_FCOE 4u
#define VUD_CONFIG_OROM_SMCLP 5u
#define VUD_CONFIG_OROM_OCD 6u
#define VUD_CONFIG_OROM_EFI_FCOE 7u
#define VUD_CONFIG_OROM_FCODE 8u

// Bits of the MODE keyword.
#define VUD_CONFIG_MODE_UPDATE 0x1u
#define VUD_CONFIG_MODE_RECOVERY 0x2u

// Bits of the RESET TYPE keyword.
#define VUD_CONFIG_RESET_PHY 0x01u
#define VUD_CONFIG_RESET_HICR 0x02u
#define VUD_CONFIG_RESET_BMC 0x04u
#define VUD_CONFIG_RESET_REBOOT 0x08u
#define VUD_CONFIG_RESET_POWER 0x20u
#define VUD_CONFIG_RESET_DELAYED_REBOOT 0x40u

// Values of PRESERVATION and VERSION COMPARE.
#define VUD_CONFIG_PRESERVE_FULL 0u
#define VUD_CONFIG_PRESERVE_SELECTIVE 1u
#define VUD_CONFIG_PRESERVE_MANUFACTURING 2u
#define VUD_CONFIG_PRESERVE_NONE 3u
#define VUD_CONFIG_VERSION_COMPARE_FW 2u

// One PHY or ID EEPROM entry of a configuration entry.
typedef struct {
    uint32_t Id;        // FFFFFFFF: any PHY (ID EEPROM: 0 by default)
    uint16_t Family;    // FFFF: any family
    char ImagePath[VUD_CONFIG_PATH_SIZE];
    char UtilityImagePath[VUD_CONFIG_PATH_SIZE];
    uint8_t Defined;    // set by PHY IMAGE or the end of a PHY or ID EEPROM section
    uint8_t Downgrade;
    uint32_t Version[VUD_CONFIG_PHY_VERSION_PARTS];
} VUD_CONFIG_PHY;

typedef struct {
    uint8_t Set;
    uint16_t Groups[VUD_CONFIG_GFID_GROUPS];
} VUD_CONFIG_GFID;

// One parsed BEGIN DEVICE section (also filled by the OEM flow 1 input).
typedef struct {
    char Name[VUD_CONFIG_TEXT_SIZE];
    char ConnectionName[VUD_CONFIG_TEXT_SIZE];
    uint8_t Revision;  // FF: any
    uint32_t SlotNumber;
    uint32_t Segment;
    uint32_t Bus;
    uint32_t Device;
    uint32_t Function;
    uint8_t MacAddress[6];
    uint32_t Replaces[VUD_CONFIG_MAX_REPLACES];
    uint32_t ReplacesCount;
    uint32_t ETrackId;
    uint32_t ActiveETrackId;
    uint32_t Civd;
    uint32_t DeviceCivd;
    uint32_t VendorCount;
    uint32_t DeviceCount;
    uint32_t SubVendorCount;
    uint32_t SubDeviceCount;
    uint32_t NetlistType;
    uint8_t NetlistTypeSet;
    uint32_t NetlistVersionMajor;
    uint32_t NetlistVersionMinor;
    uint32_t NetlistVersionBuild;
    uint16_t NetlistVersionRevision;
    uint16_t VendorIds[VUD_CONFIG_MAX_IDS];
    uint16_t DeviceIds[VUD_CONFIG_MAX_IDS];
    uint16_t SubVendorIds[VUD_CONFIG_MAX_IDS];
    uint16_t SubDeviceIds[VUD_CONFIG_MAX_IDS];
    uint16_t RoVersion;
    uint8_t CurrentFamily[4];
    uint8_t OromVersions[VUD_CONFIG_OROM_COMPONENTS][4];
    char NvmImagePath[VUD_CONFIG_PATH_SIZE];
    char EepImagePath[VUD_CONFIG_PATH_SIZE];
    char OromImagePath[VUD_CONFIG_PATH_SIZE];
    char NetlistImagePath[VUD_CONFIG_PATH_SIZE];
    char RoImagePath[VUD_CONFIG_PATH_SIZE];
    VUD_LIST PhyList;       // of VUD_CONFIG_PHY
    VUD_LIST IdEepromList;  // of VUD_CONFIG_PHY
    char EepSettingsPath[VUD_CONFIG_PATH_SIZE];
    char EepromMapPath[VUD_CONFIG_PATH_SIZE];
    char Pba[VUD_CONFIG_TEXT_SIZE];
    VUD_CONFIG_GFID CurrentGfid;
    VUD_CONFIG_GFID OriginalGfid;
    uint8_t ImageDowngrade;
    uint8_t OromDowngrade;
    uint8_t NetlistDowngrade;
    uint8_t PhyDowngrade;
    uint8_t Mode;  // VUD_CONFIG_MODE_* bits, 3 when absent
    uint32_t Features;
    uint32_t EepromLayout;
    uint32_t ResetType;
    uint8_t SkipOrom;
    uint8_t SkipNetlist;
    uint8_t SkipPhy;
    uint32_t NvmAction;
    uint32_t EepromAction;
    uint32_t OromAction;
    uint32_t PhyAction;
    uint32_t Preservation;
    uint8_t SeeOem;
    uint8_t ForceUpdate;
    uint8_t MinSrevOptIn;
    uint8_t GfidExact;
    uint32_t VersionCompare;
    uint8_t RevokeSigRot;
} VUD_CONFIG_DEVICE;

// Reads the configuration file into the caller's empty list of
// VUD_CONFIG_DEVICE records. 0, or 2 (configuration file error) after the
// failing line's own message; the list stays empty on failure.
[[nodiscard]] uint32_t _VudReadConfigFileText(const char *Path, VUD_LIST *ConfigList);
// The same reading over an open stream (left open), which the file reader
// uses after opening the file; the fuzz target feeds it from memory.
[[nodiscard]] uint32_t _VudReadConfigStream(FILE *File, VUD_LIST *ConfigList);

// The version pass over an open configuration file; leaves it rewound. 0 or
// the failing status.
[[nodiscard]] uint32_t _VudGetConfigVersion(FILE *File);

// Frees the PHY and ID EEPROM lists of every entry, then the list itself.
void VudFreeConfigList(VUD_LIST *ConfigList);

// Initializes a staging entry as BEGIN DEVICE does (revision FF, slot
// FFFFFFFF, bus and device FF, mode 3, empty PHY lists).
void _VudInitConfigDevice(VUD_CONFIG_DEVICE *Entry);

// Test support: forgets the process-wide state of the reader.
void _VudResetConfigFileStateForTest(void);
