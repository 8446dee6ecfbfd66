// The port tool's devices: one KORD_DEVICE per adapter, holding the adapter
// nodes of its PCI functions (its ports) and the table of sixteen
// operations its family back end fills. The device list is built from the
// diagnostics library's adapter list, opened, and released at the end of
// the run; every view and action reaches the hardware through a device's
// operations only.
#pragma once

#include <cstdint>

#include "broxapi.h"
#include "kepdevicelocation.h"
#include "kord_list.h"
#include "kord_status.h"

constexpr uint32_t KORD_DESCRIPTION_SIZE = 80u;
constexpr uint32_t KORD_CAGE_COUNT = 8u;
constexpr uint32_t KORD_LANE_COUNT = 8u;
// Text of an operation whose slot is empty.
constexpr const char KORD_NOT_IMPLEMENTED_TEXT[] = "Function not implemented";
constexpr const char KORD_UNKNOWN_TEXT[] = "N/A";

// Device status.
constexpr uint32_t KORD_DEVICE_UNTOUCHED = 0u;
constexpr uint32_t KORD_DEVICE_OPENED = 1u;            // every port opened
constexpr uint32_t KORD_DEVICE_PARTLY_OPENED = 2u;     // some ports opened
constexpr uint32_t KORD_DEVICE_NOT_OPENED = 3u;        // no port opened
constexpr uint32_t KORD_DEVICE_NO_DRIVER = 4u;         // no base driver
constexpr uint32_t KORD_DEVICE_DRIVER_UNSUPPORTED = 5u; // base driver not supported

// Port status.
constexpr uint32_t KORD_PORT_NOT_OPENED = 0u;
constexpr uint32_t KORD_PORT_OPENED = 1u;
constexpr uint32_t KORD_PORT_FAILED = 3u;

// Option kind: 2 when the port options come from the 100-gigabit firmware.
constexpr uint32_t KORD_OPTION_KIND_NONE = 0u;
constexpr uint32_t KORD_OPTION_KIND_FIRMWARE = 2u;

// Feature modes (transmit balancing, S-IOV).
constexpr uint32_t KORD_MODE_UNKNOWN = 0u;
constexpr uint32_t KORD_MODE_ENABLED = 1u;
constexpr uint32_t KORD_MODE_DISABLED = 2u;

// The adapter-opening flags word and its variants.
constexpr uint32_t KORD_OPEN_FLAGS_DEFAULT = 0x60000800u;
constexpr uint32_t KORD_OPEN_FLAGS_MOX_DRIVER = 0x60000000u;
constexpr uint32_t KORD_OPEN_FLAGS_40G = 0x10001000u;
constexpr uint32_t KORD_OPEN_FLAGS_40G_FIRST_TRY = 0x1000u;
constexpr uint32_t KORD_OPEN_FLAGS_100G = 0x2000u;

// One 100-gigabit port option (owned by the device's option array).
typedef struct {
    char Description[KORD_DESCRIPTION_SIZE];
    uint8_t PmdCount;
    uint32_t Speed[KORD_LANE_COUNT];  // speed code per logical port, 0 unused
    uint8_t Invalid;
} KORD_PORT_OPTION;

// Power data of one module cage, in half-watts.
typedef struct {
    uint16_t MinimumPower;
    uint16_t MaximumPower;
    uint16_t SetPower;
    uint8_t PartNumber;
    uint8_t Available;
} KORD_CAGE_POWER;

// One offered 40-gigabit link mode (its back end's record).
typedef struct KORD_LINK_MODE KORD_LINK_MODE;

// One PCI function of a device.
typedef struct {
    BROX_ADAPTER_NODE *Node;        // owned: freed at release
    BROX_ADAPTER_NODE *AccessNode;  // the same node, used for access
    uint32_t Status;                // KORD_PORT_...
} KORD_PORT;

typedef struct KORD_DEVICE KORD_DEVICE;

#define KORD_TDI_EXPAND(...) __VA_ARGS__

// The sixteen operations, in slot order; empty slots stay null.
typedef struct {
#define KORD_TDI_SLOT(Slot, Member, Dispatcher, Result, Empty, Parameters, Names) \
    Result (*Member)(KORD_DEVICE * Device KORD_TDI_EXPAND Parameters);
#include "kord_tdi_slots.inc"
#undef KORD_TDI_SLOT
} KORD_TDI_FUNCTIONS;

constexpr uint32_t KORD_TDI_SLOT_COUNT = 16u;
static_assert(sizeof(KORD_TDI_FUNCTIONS) == KORD_TDI_SLOT_COUNT * sizeof(void *), "sixteen operation slots");
#define KORD_TDI_SLOT(Slot, Member, Dispatcher, Result, Empty, Parameters, Names) \
    static_assert(offsetof(KORD_TDI_FUNCTIONS, Member) == (Slot) * sizeof(void *), #Member " is not at its slot");
#include "kord_tdi_slots.inc"
#undef KORD_TDI_SLOT

// The 100-gigabit option state.
typedef struct {
    uint8_t ActiveIndex;
    uint8_t Forced;
    uint8_t ActiveValid;
    uint8_t PendingIndex;
    uint8_t PendingValid;
    KORD_PORT_OPTION *Options;
    uint32_t OptionCount;
} KORD_SIVO_OPTION_STATE;

// The 40-gigabit link-mode state.
typedef struct {
    KORD_LINK_MODE *Modes;
    uint16_t ModeCount;
    uint16_t CurrentMode;
    uint16_t FeatureEntryPosition;
} KORD_DORV_OPTION_STATE;

// One adapter. Created zero-filled and owned by the device list.
struct KORD_DEVICE {
    KORD_TDI_FUNCTIONS Operations;
    KORD_LIST Ports;                     // KORD_PORT items in adapter-list order
    KORD_CAGE_POWER Cages[KORD_CAGE_COUNT];
    BROX_ADAPTER_NODE *MainAdapter;      // the first port that opened
    uint32_t Status;                     // KORD_DEVICE_...
    uint32_t OptionKind;                 // KORD_OPTION_KIND_...
    char Description[KORD_DESCRIPTION_SIZE];
    union {
        KORD_SIVO_OPTION_STATE Sivo;
        KORD_DORV_OPTION_STATE Dorv;
    } OptionState;
    uint16_t FirmwareMajor;
    uint16_t FirmwareMinor;
    uint16_t FirmwarePatch;
    uint16_t ApiMajor;
    uint16_t ApiMinor;
    uint16_t ApiPatch;
    uint32_t TxBalancingMode;
    uint32_t SiovMode;
    uint16_t BoardPowerLimit;            // half-watts
};

// The sixteen dispatchers: each checks the device and the slot and calls
// through; a null device or an empty slot gives 2 or "Function not
// implemented".
#define KORD_TDI_SLOT(Slot, Member, Dispatcher, Result, Empty, Parameters, Names) \
    Result Dispatcher(KORD_DEVICE *Device KORD_TDI_EXPAND Parameters);
#include "kord_tdi_slots.inc"
#undef KORD_TDI_SLOT

// ---- The device list -----------------------------------------------------------

// The process-wide adapter-opening flags word.
uint32_t KordGetAdapterOpeningFlags(void);
void KordSetAdapterOpeningFlags(uint32_t Flags);

KORD_STATUS KordGetDevicesList(KORD_LIST *Devices);
KORD_STATUS KordInitializeDevicesList(KORD_LIST *Devices, uint32_t SelectedIndex);
uint32_t KordGetDeviceIndex(const KORD_LIST *Devices, const char *Location);
KORD_STATUS KordReleaseDevicesList(KORD_LIST *Devices);
KORD_STATUS KordReleaseDevice(KORD_DEVICE *Device);
KORD_STATUS KordGetPciLocation(const KORD_DEVICE *Device, KEP_DEVICE_LOCATION *Location);
KORD_STATUS KordGetDeviceId(const KORD_DEVICE *Device, uint32_t PortIndex, uint16_t *VendorId, uint16_t *DeviceId,
                            uint16_t *SubsystemVendorId, uint16_t *SubsystemId);
KORD_STATUS KordInitializeTdiFunctions(KORD_DEVICE *Device);
uint32_t KordSetDeviceStatus(uint32_t DeviceStatus, uint32_t PortOutcome);
bool KordIsDeviceSupported(BROX_ADAPTER_NODE *Node);
bool KordIsActiveOptionValid(const KORD_DEVICE *Device);
const char *KordFeatureModeToString(uint32_t Mode);
bool KordIsNativeDriverLocation(const KEP_DEVICE_LOCATION *Location);

// The n-th device of the list (0-based), or null.
KORD_DEVICE *_KordGetDevice(const KORD_LIST *Devices, uint32_t Index);
// The n-th port of a device (0-based), or null.
KORD_PORT *_KordGetPort(const KORD_DEVICE *Device, uint32_t Index);
// KordGetPciLocation with its failure logged.
KORD_STATUS _KordGetLoggedPciLocation(const KORD_DEVICE *Device, KEP_DEVICE_LOCATION *Location);
// 3 for a device without main adapter, else its recovery check (0 when it
// is not in recovery).
KORD_STATUS _KordCheckDeviceReachable(KORD_DEVICE *Device);
// The access-layer handle of the device's main adapter, or null.
KEP_ADAPTER_HANDLE _KordGetMainHandle(const KORD_DEVICE *Device);
// The firmware recovery mode of the device's main adapter: 1 without an
// adapter handle, 3 when it cannot be read.
KORD_STATUS _KordGetFwRecoveryMode(KORD_DEVICE *Device, uint32_t *Mode);
// The version text of the base driver that serves Location (Size
// characters). *Known is false when the access layer cannot tell (0 is
// returned then); without a base driver the device status becomes 4 and the
// result 14, after another failure 5 and 15.
KORD_STATUS _KordGetBaseDriverVersion(KORD_DEVICE *Device, const KEP_DEVICE_LOCATION *Location, char *Version,
                                      uint32_t Size, bool *Known);

// The family back ends' table fillers.
KORD_STATUS _KordDorvInitializeTdiFunctions(KORD_DEVICE *Device);
KORD_STATUS _KordSivoInitializeTdiFunctions(KORD_DEVICE *Device);
