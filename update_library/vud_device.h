// The update library's device model: the device record (one per adapter),
// the function record (one per PCI function), the module action block, the
// function and device flags, the run flags the front end sets from its
// options, and the device flow that the front end drives (device list,
// filters, initialization, configuration matching, inventory, update loop,
// outcome queries, key revocation, opt-in and VPD update), with the image
// and identity services of one device.
#pragma once

#include <cstdint>

#include "broxapi.h"
#include "vud_list.h"
#include "vud_module.h"
#include "vud_preserve.h"
#include "vud_status.h"
#include "vud_tdi.h"
#include "wyxdeviceid.h"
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

// ---- Run flags ----------------------------------------------------------------

#define VUD_RUN_SKIP_BINARY_COMPARE 0x1u
#define VUD_RUN_KEEP_OROM 0x2u
#define VUD_RUN_BACKUP 0x4u
#define VUD_RUN_RESET_DEFAULTS 0x8u
#define VUD_RUN_SAVE_IMAGE 0x10u
#define VUD_RUN_SKIP_VERIFY 0x20u
#define VUD_RUN_ROLLBACK 0x40u
#define VUD_RUN_ALLOW_UPDATE 0x200u
#define VUD_RUN_SAVE_IMAGE_EXTRA 0x400u
#define VUD_RUN_OEM_FLOW1 0x800u
#define VUD_RUN_OEM_FLOW3 0x1000u
#define VUD_RUN_RECOVERY_DEVICES 0x2000u
#define VUD_RUN_UPDATE_DEVICES 0x4000u
#define VUD_RUN_SKIP_DEVICE_EXCLUDED 0x8000u
#define VUD_RUN_SKIP_ALL_EXCLUDED 0x10000u
#define VUD_RUN_FULL_VERIFY 0x20000u
#define VUD_RUN_OPTIN_MINSREV 0x40000u
#define VUD_RUN_LOCATION 0x80000u
#define VUD_RUN_IF_VENDOR 0x100000u
#define VUD_RUN_IF_DEVLINK 0x200000u

void VudSetFlag(uint32_t Mask);
void VudClearFlag(uint32_t Mask);
// True when every bit of the mask is set.
bool VudIsFlagSet(uint32_t Mask);

// The base-driver mode switch (1 at start).
void VudSetBaseDriverModeAllowed(uint8_t Allowed);
uint8_t VudIsBaseDriverModeAllowed(void);

// Test support: run flags clear, base-driver mode allowed.
void _VudResetRunFlagsForTest(void);
// Test support: the number of rows of the action comment table.
uint32_t _VudGetActionCommentCountForTest(void);

// ---- Records ------------------------------------------------------------------

#define VUD_PBA_SIZE 11u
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
    VUD_MODULE_ACTION Action;
} VUD_EEPROM_INFO;

// Region 4; copied as one block.
typedef struct {
    char ImagePath[VUD_PATH_SIZE];
    uint8_t DowngradeAllowed;  // OROM DOWNGRADE
    uint8_t Skip;              // SKIP OROM
    uint8_t UpdatePending;
    uint32_t Civd;
    uint32_t SecondVersion;
    VUD_LIST Components;       // 28-byte option-ROM component records
    VUD_MODULE_ACTION Action;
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
    uint32_t Type;                     // NETLIST TYPE
    VUD_MODULE_ACTION Action;
} VUD_NETLIST_INFO;

// Region 8: the opt-in action's action and comment come first, its result
// last, around the three arrays indexed by module number.
typedef struct {
    uint8_t ExtendedSupported;
    uint32_t OptInAction;
    uint32_t OptInActionComment;
    uint32_t HasMinSrev[VUD_SREV_MODULES];
    uint32_t MinSrev[VUD_SREV_MODULES];
    uint32_t CurrentSrev[VUD_SREV_MODULES];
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
} VUD_FUNCTION;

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
} VUD_DEVICE;

// ---- Device record services ------------------------------------------------------

bool _VudIsDevlinkDevice(VUD_DEVICE *Device);
const char *_VudGetActionComment(uint32_t Comment);
bool _VudIsModuleUpdated(VUD_DEVICE *Device, uint32_t ModuleBit);
bool _VudIsAnyModuleUpdated(VUD_DEVICE *Device);
void _VudLogModuleOperation(uint32_t Level, const char *Module, const char *Operation, const char *State,
                            bool ModuleSupported);
// The adapter handle of the device's default function; null when none.
KEP_ADAPTER_HANDLE _VudGetDeviceAdapterHandle(VUD_DEVICE *Device);
// The location of the device's default function; null when none.
KEP_DEVICE_LOCATION *_VudGetDeviceLocation(VUD_DEVICE *Device);

// ---- Device list ----------------------------------------------------------------

uint32_t VudGetDevicesList(VUD_LIST *DeviceList);
uint32_t _VudAddNewAdapter(VUD_LIST *DeviceList);
uint32_t _VudAddNewFunction(VUD_DEVICE *Device, BROX_ADAPTER_NODE *Node);
// The node's device (or function) when its flags share a bit with the mask,
// else null; 0, 101 for a null node, 3 for a node without data.
uint32_t VudGetDeviceStruct(VUD_LIST_NODE *Node, uint32_t FlagMask, VUD_DEVICE **Device);
uint32_t VudGetFunctionStruct(VUD_LIST_NODE *Node, uint32_t FlagMask, VUD_FUNCTION **Function);
// Calls Each for every selected device of the list, in list order; a node
// that cannot be read ends the walk with LookupFailure, else 0.
template <typename Visit>
uint32_t VudForEachSelectedDevice(VUD_LIST *DeviceList, uint32_t LookupFailure, Visit Each)
{
    for (VUD_LIST_NODE *node = VudListGetHead(DeviceList); node != nullptr; node = VudListGetNext(node)) {
        VUD_DEVICE *device = nullptr;
        if (VudGetDeviceStruct(node, VUD_FLAG_SELECTED, &device) != VUD_SUCCESS) {
            return LookupFailure;
        }
        if (device != nullptr) {
            Each(device);
        }
    }
    return VUD_SUCCESS;
}
void _VudPropagateDeviceState(VUD_DEVICE *Device);
uint32_t _VudSetDefaultFunction(VUD_DEVICE *Device);
VUD_LIST_NODE *_VudFindSupportedFunction(VUD_DEVICE *Device);
bool _VudIsDeviceSupported(BROX_ADAPTER_NODE *Node);
// True when the library holds a device configuration record for the MAC type.
bool _VudHasDeviceConfigurationRecord(uint64_t MacType);
void _VudFreeDevice(VUD_DEVICE *Device, bool ReleaseAdapters);
uint32_t VudFreeDevicesList(VUD_LIST *DeviceList, bool ReleaseAdapters);
void VudFreeAdapterList(void);
uint32_t VudGetNextSystemDevice(BROX_ADAPTER_NODE **Node);
VUD_DEVICE *VudIterateThroughDeviceList(VUD_LIST *DeviceList);
uint32_t _VudCopyDeviceInformation(VUD_DEVICE *Target, VUD_DEVICE *Source, bool CopyImages);
uint32_t _VudCopyFlashTypeImages(VUD_DEVICE *Device, VUD_IMAGE_HANDLE *Target, const VUD_IMAGE_HANDLE *Source,
                                 bool CopyImages);
uint32_t _VudAddDeviceList(VUD_LIST *Target, VUD_LIST *Source);
// Action and comment in one word: action in the low 32 bits, comment above.
void VudSetActionByMode(VUD_LIST *DeviceList, uint32_t ModeMask, uint64_t ActionAndComment);
// Test support: forgets the adapter list (the caller frees it) and resets
// the cursors.
void _VudResetDeviceListStateForTest(void);

// ---- Filters ------------------------------------------------------------------

uint32_t VudFilterDevicesByPciSegmentBus(VUD_LIST *DeviceList, const char *Location);
uint32_t VudFilterDevicesByPci(VUD_LIST *DeviceList, uint32_t Segment, uint32_t Bus, uint32_t Device,
                               uint32_t Function);
uint32_t VudCheckAvailabilityForParallelModeForDevicesOnList(VUD_LIST *DeviceList);
uint32_t VudCheckIfDeviceSupportParallelUpdate(VUD_DEVICE *Device);
// True when the text is exactly 12 hexadecimal digits; then fills the six
// bytes (Bytes may be null).
bool _VudParseMacAddressText(const char *Text, uint8_t *Bytes);
uint32_t VudFilterDevicesByMac(VUD_LIST *DeviceList, const char *MacAddress);
uint32_t VudFilterDevicesByMode(VUD_LIST *DeviceList, uint32_t ModeMask);
uint32_t VudFilterDevicesUnsupportedByRsb(VUD_LIST *DeviceList);

// ---- Initialization and configuration matching ----------------------------------

uint32_t VudInitializeDevices(VUD_LIST *DeviceList);
uint32_t _VudInitializeDevice(VUD_DEVICE *Device);
bool _VudIsVfDeviceId(uint16_t DeviceId);
uint32_t _VudInitializeDeviceWithInterface(VUD_DEVICE *Device);
uint32_t _VudDetermineDeviceInterface(VUD_DEVICE *Device, uint32_t *Kind);
uint32_t _VudInitializeSdkDevice(VUD_DEVICE *Device);
uint32_t _VudInitializeAdapter(VUD_DEVICE *Device);
uint32_t _VudInitializeSysDevice(VUD_DEVICE *Device);
uint32_t _VudCheckFirmwareMode(VUD_DEVICE *Device, uint32_t *InitFlags, uint32_t *FunctionFlags);
uint32_t _VudInitializeTdiFunctions(VUD_DEVICE *Device, uint32_t InitFlags);
uint32_t _VudValidateBaseDriverVersion(VUD_DEVICE *Device);
uint32_t _VudReadPbaFromDevice(VUD_DEVICE *Device);
uint32_t _VudGetBaseDriverStatus(VUD_DEVICE *Device);
uint32_t _VudInitializeDeviceStruct(VUD_DEVICE *Device);
uint32_t _VudInitializeDeviceNvmArrays(VUD_DEVICE *Device, VUD_IMAGE_HANDLE *Image);
// The base driver's 16-byte capability record of the default function.
uint32_t _VudGetBaseDriverCapabilities(VUD_DEVICE *Device, uint8_t *Capabilities);

// ---- Image and identity services ---------------------------------------------------

uint32_t _VudGetNvmImage(VUD_DEVICE *Device, VUD_IMAGE_HANDLE *Image);
uint32_t _VudCreateRoImage(VUD_DEVICE *Device, VUD_IMAGE_HANDLE *Image);
// Reads an image file of the kind into a new buffer set up in the handle.
uint32_t _VudReadImageIntoHandle(VUD_DEVICE *Device, const char *Path, uint32_t Kind, VUD_IMAGE_HANDLE *Image);
bool _VudIsShadowRamSupported(VUD_DEVICE *Device);
bool _VudIsPhysicalEepromSupported(VUD_DEVICE *Device);
bool _VudIsNvmModuleSupported(VUD_DEVICE *Device);
uint32_t VudGetFunctionsData(VUD_FUNCTION *Function);
uint32_t _VudReadFamilyVersion(VUD_EEPROM_INFO *Eeprom);
uint32_t _VudGetOromTypeFromSignature(const char *Signature);
void _VudGetPciVendorInformation(VUD_DEVICE *Device, KEP_VENDOR_INFORMATION *Information);
// The device's identity as the NVM image library reads it.
uint32_t _VudGetWyxVendorInformation(VUD_DEVICE *Device, WYX_4PART_DEVICE_ID *Identity);
bool VudAreBitsSet16(uint16_t Value, uint16_t Mask);
uint32_t _VudUpdateNvmImage(VUD_DEVICE *Device, KEP_PROGRESS_CALLBACK Progress, VUD_IMAGE_HANDLE *Image);
uint32_t VudMarkFunctionsShouldNotBeInitialized(VUD_LIST *DeviceList, VUD_LIST *ConfigList);
uint32_t VudUpdateDevicesList(VUD_LIST *DeviceList, VUD_LIST *ConfigList, uint32_t KeepFlags);

// ---- Inventory ------------------------------------------------------------------

#define VUD_INVENTORY_PRE_UPDATE 0u
#define VUD_INVENTORY_POST_UPDATE 1u

uint32_t VudInventoryDevices(VUD_LIST *DeviceList, uint32_t Mode);
uint32_t VudCheckUpdateAvailability(VUD_LIST *DeviceList, VUD_LIST *ConfigList);

// Reports of the device list: kind 0 the text inventory into the log, 1 the
// inventory and update XML file, 2 the OEM flow 1 discovery report, 3 the OEM
// flow 3 XML file.
#define VUD_REPORT_TEXT 0u
#define VUD_REPORT_XML 1u
#define VUD_REPORT_OEM_FLOW1 2u
#define VUD_REPORT_OEM_FLOW3 3u
uint32_t VudLogInventory(VUD_LIST *DeviceList, const char *FileName, uint32_t Kind);

// ---- Update loop and outcome queries --------------------------------------------

uint32_t VudUpdateDevices(VUD_LIST *DeviceList);
uint32_t VudCountDeviceNumberByState(VUD_LIST *DeviceList, uint32_t Mask, uint32_t *Count);
uint32_t VudStatusToErrorCode(uint32_t Status, uint32_t Fallback);
const char *VudGetExitResetAction(VUD_LIST *DeviceList);
uint32_t VudIsNextUpdateAvailable(VUD_LIST *DeviceList, bool *Next);
uint32_t VudNextUpdateAvailable(VUD_LIST *DeviceList, bool *Available);

// ---- Key revocation, opt-in and VPD update ---------------------------------------

uint32_t VudSetFusesRevokeSigRot(VUD_LIST *DeviceList);
uint32_t VudUpdateSigRotKeys(VUD_LIST *DeviceList);
uint32_t VudOptIn(VUD_LIST *DeviceList);
uint32_t VudUpdateVpd(VUD_LIST *DeviceList);
