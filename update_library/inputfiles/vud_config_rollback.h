// The rollback configuration of one device: a configuration file in the
// usual format, written into the device's backup directory (the LAN MAC
// address as twelve upper-case hexadecimal digits) as ".rollback.cfg", that
// puts the backed-up images back with a later run of option -r.
//
// The writer works on the facts a device gives about itself (identity,
// module outcomes, option-ROM components, PHY images); the device model
// gathers them into a VUD_ROLLBACK_FACTS record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "vud_device.h"

#define VUD_ROLLBACK_CONFIG_NAME ".rollback.cfg"
#define VUD_ROLLBACK_MAX_OROM_COMPONENTS 32u
#define VUD_ROLLBACK_MAX_PHYS 8u
#define VUD_ROLLBACK_PHY_NAME_SIZE 4160u
#define VUD_ROLLBACK_NAME_SIZE 1024u

typedef struct {
    uint32_t Type;  // option-ROM component type
    uint8_t Present;
} VUD_ROLLBACK_OROM_COMPONENT;

// One PHY of the walk over the device's selected functions whose PHY record
// differs from the previous function's and whose PHY NVM can be updated.
typedef struct {
    uint32_t Status;      // of the PHY image name: 0, 128 (no identifier), 101 (function lookup failed)
    uint32_t Identifier;  // the PHY identifier the name builder reported
    char ImageName[VUD_ROLLBACK_PHY_NAME_SIZE];
} VUD_ROLLBACK_PHY;

typedef struct {
    uint32_t BrandingStatus;  // of KepGetDeviceBrandingString
    char BrandingName[VUD_ROLLBACK_NAME_SIZE];
    uint32_t ResetStatus;     // of the device's rollback-reset query
    uint32_t ResetFlags;      // reset flags a rollback requires (0x01 PHY, 0x08 reboot, 0x20 power cycle)
    uint16_t VendorId;        // PCI IDs of the default function
    uint16_t DeviceId;
    uint16_t SubVendorId;
    uint16_t SubDeviceId;
    VUD_MODULE_ACTION NvmAction;     // of the NVM and EEPROM modules
    VUD_MODULE_ACTION EepromAction;
    uint32_t ImageETrackId;   // what the device runs now
    uint32_t DeviceETrackId;  // what it ran before the update (what the backup holds)
    uint8_t HasAdapterHandle;
    uint8_t PhysicalEeprom;
    uint8_t OromSupported;
    uint8_t SinglePhy;
    uint8_t BeforeUpdate;     // written before the device is written: a run cut short may leave it running anything
    uint8_t MacAddress[6];    // the LAN MAC address
    uint32_t OromComponentCount;
    VUD_ROLLBACK_OROM_COMPONENT OromComponents[VUD_ROLLBACK_MAX_OROM_COMPONENTS];
    uint32_t PhyCount;
    VUD_ROLLBACK_PHY Phys[VUD_ROLLBACK_MAX_PHYS];
} VUD_ROLLBACK_FACTS;

// Writes the rollback configuration of the device to an open file, naming
// the backup images after ImageName. 0; 101 for a null argument or a failed
// function lookup; 22 when the branding name or the reset flags cannot be
// had (nothing written); 8 without an adapter handle (partly written); the
// status of the last PHY image name when that one failed.
[[nodiscard]] uint32_t _VudWriteRollbackConfig(const VUD_ROLLBACK_FACTS *Facts, FILE *File, const char *ImageName);

// Writes the rollback configuration as <working directory><MAC>/<Name> and
// makes it read-only. 0, 101 for an empty name, 4 when the file cannot be
// created, else the writer's or the attribute status.
[[nodiscard]] uint32_t _VudSaveRollbackConfigFile(const VUD_ROLLBACK_FACTS *Facts, const char *Name);

// The backup directory name of a LAN MAC address: twelve upper-case
// hexadecimal digits.
void _VudFormatBackupDirectoryName(const uint8_t *MacAddress, char *Name, size_t Size);

// Gathers the facts the writer needs from a device; ImageName is the base of
// the PHY image names. 0; 101 for a null argument.
[[nodiscard]] uint32_t _VudGetRollbackFacts(VUD_DEVICE *Device, const char *ImageName, VUD_ROLLBACK_FACTS *Facts);

// Writes the rollback configuration of a device to an open file (the facts
// of the device through _VudWriteRollbackConfig). The same results; 103
// when the facts cannot be held.
[[nodiscard]] uint32_t _VudCreateConfigFile(VUD_DEVICE *Device, FILE *File, const char *ImageName);

// Writes the device's rollback configuration as <working directory><MAC>/<Name>
// (MAC: the device's LAN MAC address) and makes it read-only; the results
// of _VudSaveRollbackConfigFile.
[[nodiscard]] uint32_t _VudSaveConfigFile(VUD_DEVICE *Device, const char *Name);

// Writes the device's rollback configuration like _VudSaveConfigFile, before
// the device is written: the device is matched by its subsystem IDs, as
// after a failed update, so that the configuration still finds it when the
// run is cut short part way through the write. The same results.
[[nodiscard]] uint32_t _VudSaveConfigFileBeforeUpdate(VUD_DEVICE *Device, const char *Name);

// The name of the option-ROM component type in a configuration file, or null.
const char *_VudOromComponentKeyword(uint32_t Type);
