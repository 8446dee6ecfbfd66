// The update library's device records: the device record (one per adapter),
// the function record (one per PCI function), the function and device
// flags, and the services of one record. The device flow that works on them
// has one header per step: vud_device_runflags.h, vud_device_list.h,
// vud_device_filter.h, vud_device_init.h, vud_device_match.h,
// vud_device_image.h, vud_device_inventory.h, vud_device_update.h and
// vud_device_optin.h.
#pragma once

#include <cstdint>

#include "broxapi.h"
#include "vud_list.h"
#include "vud_module.h"
#include "vud_preserve_record.h"
#include "vud_status.h"
#include "vud_tdi.h"
#include "wyxcivd.h"
#include "wyxvpd.h"

// ---- Function and device flags ------------------------------------------------

#define VUD_FLAG_UNSUPPORTED 0x1u
#define VUD_FLAG_INIT_FAILED 0x2u
#define VUD_FLAG_INITIALIZED 0x4u
#define VUD_FLAG_NORMAL_MODE 0x8u
#define VUD_FLAG_RECOVERY_MODE 0x10u
#define VUD_FLAG_ROLLBACK_MODE 0x20u
#define VUD_FLAG_SEE_OEM 0x40u
#define VUD_FLAG_MATCHED 0x80u
#define VUD_FLAG_NOT_LISTED 0x100u
#define VUD_FLAG_SELECTED 0x80000000u

// ---- Records ------------------------------------------------------------------

#define VUD_PBA_SIZE 11u
#define VUD_SERIAL_NUMBER_SIZE 17u
#define VUD_SREV_MODULES 40u

// Bits of the initialization flags given to the family filler.
#define VUD_INIT_RECOVERY_MODE 0x1u
#define VUD_INIT_ALLOW_UPDATE 0x200u

// Interface kinds of a device.
#define VUD_INTERFACE_SDK 1u
#define VUD_INTERFACE_SYSTEM 2u

// The ETrackId and NVM version block of the EEPROM information.
typedef struct {
    uint8_t ImageDowngradeAllowed;  // IMAGE DOWNGRADE
    uint8_t HasReplaces;            // the entry lists REPLACES ETrackIds
    uint8_t ComparePending;         // compare with the second bank's versions
    uint32_t ImageETrackId;
    uint32_t DeviceETrackId;
    uint32_t FamilyETrackId;        // kept for the families
    uint32_t PendingETrackId;
    uint32_t ImageNvmVersion[VUD_VERSION_PARTS];
    uint32_t DeviceNvmVersion[VUD_VERSION_PARTS];
    uint32_t PendingNvmVersion[VUD_VERSION_PARTS];
} VUD_NVM_VERSION_BLOCK;

// Region 3 of the device record; copied as one block.
typedef struct {
    char ImagePath[VUD_PATH_SIZE];
    char UserSettingsPath[VUD_PATH_SIZE];  // EEP SETTINGS
    VUD_IMAGE_HANDLE Image;
    VUD_NVM_VERSION_BLOCK Versions;
    uint32_t CurrentFamily;                // CURRENT FAMILY
    uint8_t FamilyVersion[3];              // major, minor, build (VPD "V0")
    VPD_IMAGE Vpd;
    uint32_t PfaOffset;
    uint32_t VpdOffset;
    uint32_t ChecksumState;                // 1 valid, 2 not valid (0 not read)
    uint32_t VpdState;                     // 0 none or blank, 1 valid, 2 not valid
    char SerialNumber[VUD_SERIAL_NUMBER_SIZE];
    VUD_MODULE_ACTION Action;
} VUD_EEPROM_INFO;

// Region 4; copied as one block.
typedef struct {
    char ImagePath[VUD_PATH_SIZE];
    uint8_t DowngradeAllowed;  // OROM DOWNGRADE
    uint8_t Skip;              // SKIP OROM
    uint8_t UpdatePending;
    uint32_t Civd;             // of the new image (entry or FLB file)
    uint32_t SecondVersion;    // the device's CIVD
    VUD_LIST Components;       // 28-byte option-ROM component records
    VUD_MODULE_ACTION Action;
    uint32_t PendingCivd;      // of an option ROM that waits for activation
    WYX_CIVD CivdRecord;       // the CIVD record in the device's option ROM
} VUD_OROM_INFO;

// Region 5.
typedef struct {
    char ImagePath[VUD_PATH_SIZE];
    uint8_t DowngradeAllowed;  // NETLIST DOWNGRADE
    uint8_t Skip;              // SKIP NETLIST
    uint8_t Kind;
    uint8_t UpdatePending;
    VUD_NETLIST_VERSION DeviceVersion;
    VUD_NETLIST_VERSION EntryVersion;  // NETLIST VERSION
    uint8_t ImageVersionPresent;       // ImageVersion was read from the netlist image
    VUD_NETLIST_VERSION ImageVersion;
    VUD_NETLIST_VERSION PendingVersion;  // of a netlist that waits for activation
    uint32_t Type;                     // NETLIST TYPE
    VUD_MODULE_ACTION Action;
} VUD_NETLIST_INFO;

// Region 8: the opt-in action's action and comment come first, its result
// last, around the arrays indexed by module number. PreviousMinSrev keeps
// the minimum revisions as they were before the opt-in raised them.
typedef struct {
    uint8_t ExtendedSupported;
    uint32_t OptInAction;
    uint32_t OptInActionComment;
    uint32_t HasMinSrev[VUD_SREV_MODULES];
    uint32_t MinSrev[VUD_SREV_MODULES];
    uint32_t CurrentSrev[VUD_SREV_MODULES];
    uint32_t PreviousMinSrev[VUD_SREV_MODULES];
    uint32_t OptInResult;
} VUD_SECURITY_INFO;

// The preserve and exclude arrays of the NVM structure, with their counts.
typedef struct {
    VUD_PRESERVE_ARRAY Array;
    uint32_t Count;
} VUD_NVM_PRESERVE_ARRAY;

// The CRC-covered areas (the configuration record's array, not owned).
typedef struct {
    VUD_NVM_LOCATION *Items;
    uint32_t Count;
} VUD_NVM_CRC_ARRAY;

// The PFA description of a device whose shadow RAM keeps board data as TLV
// records (filled by the family's device settings).
typedef struct {
    uint16_t VpdTlvType;
    uint16_t FeatureTlvTypes[2];
    uint32_t PointerWord;  // the shadow-RAM word holding the PFA's word offset
    uint8_t Present;
    uint32_t Offset;  // word offset of the PFA (its length word)
    uint32_t Length;  // words, the length word included
} VUD_PFA_INFO;

typedef struct VUD_FUNCTION {
    BROX_ADAPTER_NODE *AdapterNode;
    void *DevlinkHandle;  // never set on this platform
    uint8_t LanMacAddress[6];
    uint8_t AltMacAddress[6];
    uint8_t SanMacAddress[6];
    VUD_PHY *Phy;
    struct VUD_DEVICE *Device;
    uint32_t Status;
    uint32_t InventoryResult;
    uint32_t Flags;
    uint8_t SeeOem;  // SEE OEM FOR NVM UPDATE
    uint32_t ResetError;  // the failed reset after this function's update
    uint32_t ResetFlags;  // VUD_RESET_FLAG_PHY: a PHY reset of this port is due
} VUD_FUNCTION;

// The device's versions as they were before the post-update inventory read
// them again: the previous versions of the XML report.
typedef struct {
    uint8_t Kept;  // set once the post-update inventory has kept them
    uint32_t ETrackId;
    VUD_NETLIST_VERSION Netlist;
    uint32_t Ideeprom[VUD_VERSION_PARTS];
} VUD_PREVIOUS_VERSIONS;

typedef struct VUD_DEVICE {
    VUD_TDI_FUNCTIONS Tdi;          // 1 operation table
    VUD_MODULE Nvm;                 // 2 NVM module
    VUD_EEPROM_INFO Eeprom;         // 3
    VUD_OROM_INFO Orom;             // 4
    VUD_NETLIST_INFO Netlist;       // 5
    VUD_MODULE PhyNvm;              // 6 summary of the device's PHY NVM
    VUD_MODULE Ideeprom;            // 7
    VUD_SECURITY_INFO Security;     // 8
    VUD_MODULE Ro;                  // 9 (version word: RO VERSION)
    VUD_MODULE Vpd;                 // 10 VPD from the FLB file
    VUD_MODULE_ACTION Activation;   // 11
    char Pba[VUD_PBA_SIZE];         // 12 board data
    uint32_t FlashSize;             // bytes, as the adapter reports it
    char NvmMapPath[VUD_PATH_SIZE];
    // 13 settings
    uint32_t ResetType;
    uint32_t Features;
    VUD_NVM_PRESERVE_ARRAY PreserveArray;
    VUD_NVM_PRESERVE_ARRAY ExcludeArray;
    VUD_NVM_CRC_ARRAY CrcArray;
    uint32_t InitFlags;
    uint32_t BaseDriverModeUsed;
    uint32_t Preservation;
    uint8_t ForceUpdate;
    uint8_t RaiseMinSrev;
    uint8_t UpdateLoopState;
    char NvmSettingsFilePath[VUD_PATH_SIZE];  // -nvmsettings
    // 14 function part
    VUD_FUNCTION *DefaultFunction;
    uint32_t DefaultFunctionStatus;
    uint32_t InventoryResult;
    uint32_t ModuleStepsWord;
    VUD_LIST FunctionList;  // of VUD_FUNCTION
    VUD_LIST PhyList;       // of VUD_PHY
    // 15 state
    uint32_t Flags;  // the OR of the functions' flags
    uint32_t InterfaceKind;
    uint32_t VersionCompareMode;
    uint8_t UpdateAvailable;
    uint8_t SigRotRevocationRequested;
    uint8_t FirmwareLockdown;  // NVM/firmware lockdown is on: nothing may be written
    uint8_t NvmHeldElsewhere;  // a read found the NVM kept by another agent past its wait
    uint32_t ResetError;       // the failed reset after the update
    uint32_t UpdateError;      // the error code of a failed RO module write
    uint8_t ModuleStepFailed;  // a module update step of this run failed
    uint8_t BackupKept;        // -b kept the backup of an earlier update that did not finish
    VUD_PFA_INFO Pfa;
    uint32_t VpdLoadState;     // VPD kept in the PFA: 0 not found, 1 loaded, 2 invalid
    uint8_t NvmUpdatePending;  // an NVM update waits in the inactive bank
    VUD_PREVIOUS_VERSIONS Previous;
} VUD_DEVICE;

// Internal: no EMP reset was requested or performed.
#define VUD_DBD_NO_EMPR 127u

// ---- Device record services ------------------------------------------------------

bool _VudIsDevlinkDevice(VUD_DEVICE *Device);
const char *_VudGetActionComment(uint32_t Comment);
bool _VudIsModuleUpdated(VUD_DEVICE *Device, uint32_t ModuleBit);
bool _VudIsAnyModuleUpdated(VUD_DEVICE *Device);
// Whether the device's two-bank activation finished with a failure, leaving
// the old image running.
bool _VudIsActivationFailed(const VUD_DEVICE *Device);
// A copy of the action block of one module bit; false for a bit without one.
bool _VudGetModuleAction(const VUD_DEVICE *Device, uint32_t ModuleBit, VUD_MODULE_ACTION *Action);
// Writes action and comment into the blocks of the modules named in the
// mask: NVM, EEPROM, option ROM, the device's PHY NVM, RO module and
// MinSREV; other bits are ignored.
void _VudSetModuleAction(VUD_DEVICE *Device, uint32_t Modules, uint32_t Action, uint32_t Comment);
void _VudLogModuleOperation(uint32_t Level, const char *Module, const char *Operation, const char *State,
                            bool ModuleSupported);
// The adapter handle of the device's default function; null when none.
KEP_ADAPTER_HANDLE _VudGetDeviceAdapterHandle(VUD_DEVICE *Device);
// The adapter handle of one function; null when none.
KEP_ADAPTER_HANDLE _VudGetFunctionAdapterHandle(VUD_FUNCTION *Function);
// The location of the device's default function; null when none.
KEP_DEVICE_LOCATION *_VudGetDeviceLocation(VUD_DEVICE *Device);
// Test support: the number of rows of the action comment table.
uint32_t _VudGetActionCommentCountForTest(void);
