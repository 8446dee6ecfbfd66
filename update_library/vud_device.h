// The update library's device model: the device record (one per adapter),
// the function record (one per PCI function), the module action block, the
// function and device flags, the run flags the front end sets from its
// options, and the device flow that the front end drives (device list,
// filters, initialization, configuration matching, inventory, update loop,
// outcome queries, key revocation, opt-in and VPD update).
//
// The records hold the fields the flow reads so far; the device-family work
// adds its regions here.
#pragma once

#include <cstdint>

#include "vud_list.h"
#include "vud_status.h"

// ---- Module action ----------------------------------------------------------

typedef struct {
    uint32_t Action;
    uint32_t ActionComment;
    uint32_t Result;
} VUD_MODULE_ACTION;

#define VUD_ACTION_NONE 0u
#define VUD_ACTION_SAME_VERSION 1u
#define VUD_ACTION_UPDATE_REQUIRED 2u
#define VUD_ACTION_SKIP 3u
#define VUD_ACTION_IN_PROGRESS 4u
#define VUD_ACTION_DONE 5u
#define VUD_ACTION_SKIP_REPORTED 8u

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

// ---- Records ------------------------------------------------------------------

#define VUD_PATH_SIZE 4096u

struct VUD_DEVICE;

typedef struct VUD_FUNCTION {
    void *AdapterNode;  // the adapter list's node of this function
    struct VUD_DEVICE *Device;
    uint32_t Status;
    uint32_t InventoryResult;
    uint32_t Flags;
} VUD_FUNCTION;

typedef struct VUD_DEVICE {
    char NvmSettingsFilePath[VUD_PATH_SIZE];
    VUD_FUNCTION *DefaultFunction;
    uint32_t DefaultFunctionStatus;
    VUD_LIST FunctionList;
    uint32_t Flags;  // the OR of the functions' flags
} VUD_DEVICE;

// ---- Device list ----------------------------------------------------------------

uint32_t VudGetDevicesList(VUD_LIST *DeviceList);
uint32_t VudFreeDevicesList(VUD_LIST *DeviceList, bool ReleaseAdapters);
void VudFreeAdapterList(void);
// Action and comment in one word: action in the low 32 bits, comment above.
void VudSetActionByMode(VUD_LIST *DeviceList, uint32_t ModeMask, uint64_t ActionAndComment);

// ---- Filters ------------------------------------------------------------------

uint32_t VudFilterDevicesByPciSegmentBus(VUD_LIST *DeviceList, const char *Location);
uint32_t VudCheckAvailabilityForParallelModeForDevicesOnList(VUD_LIST *DeviceList);
uint32_t VudFilterDevicesByMac(VUD_LIST *DeviceList, const char *MacAddress);
uint32_t VudFilterDevicesByMode(VUD_LIST *DeviceList, uint32_t ModeMask);
uint32_t VudFilterDevicesUnsupportedByRsb(VUD_LIST *DeviceList);

// ---- Initialization and configuration matching ----------------------------------

uint32_t VudInitializeDevices(VUD_LIST *DeviceList);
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
