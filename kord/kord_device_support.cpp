// Small services of the port tool's devices: locations and PCI IDs, the
// device status fold, the supported-device tables, the option checks and
// the mode texts.
#include <cstdio>

#include "kepadminq.h"
#include "kepdrivers.h"
#include "kepmactypefacts.h"
#include "kepmodule.h"
#include "kepvendorid.h"
#include "kord_devices.h"
#include "kord_log.h"

namespace {

// One supported device ID entry; only vendor and device ID are compared.
typedef struct {
    uint16_t VendorId;
    uint16_t DeviceId;
    uint16_t SubsystemVendorId;
    uint16_t SubsystemId;
} KORD_DEVICE_ID;

constexpr uint16_t KORD_ANY_ID = 0xFFFFu;

// The devices of the MAC types the tool takes only by device ID
// (KEP_MAC_TRAIT_PORT_OPTIONS_LISTED): the 40-gigabit adapters it configures.
constexpr KORD_DEVICE_ID kListedDeviceIds[] = {
    {KEP_VENDOR_ID, 0x1583u, KORD_ANY_ID, KORD_ANY_ID},
    {KEP_VENDOR_ID, 0x1584u, KORD_ANY_ID, KORD_ANY_ID},
    {KEP_VENDOR_ID, 0x1585u, KORD_ANY_ID, KORD_ANY_ID},
    {KEP_VENDOR_ID, 0x0D58u, KORD_ANY_ID, KORD_ANY_ID},
};

// Whether the tool configures the device: its MAC type's facts row says
// so, for every device of the MAC type or for the listed ones alone.
bool IsSupportedDevice(uint64_t MacType, const PCI_DEVICE *Image)
{
    if (!KepMacTypeHasTraits(MacType, KEP_MAC_TRAIT_PORT_OPTIONS)) {
        return false;
    }
    if (!KepMacTypeHasTraits(MacType, KEP_MAC_TRAIT_PORT_OPTIONS_LISTED)) {
        return true;
    }
    for (const KORD_DEVICE_ID &id : kListedDeviceIds) {
        if (id.VendorId == Image->VendorId && id.DeviceId == Image->DeviceId) {
            return true;
        }
    }
    return false;
}

}  // namespace

KORD_DEVICE *_KordGetDevice(const KORD_LIST *Devices, uint32_t Index)
{
    return static_cast<KORD_DEVICE *>(KordListGetItemData(KordListGetNthItem(Devices, Index)));
}

KORD_PORT *_KordGetPort(const KORD_DEVICE *Device, uint32_t Index)
{
    return Device == nullptr ? nullptr : static_cast<KORD_PORT *>(KordListGetItemData(KordListGetNthItem(&Device->Ports, Index)));
}

KEP_ADAPTER_HANDLE _KordGetMainHandle(const KORD_DEVICE *Device)
{
    return Device == nullptr ? nullptr : VudGetKepAdapterHandle(Device->MainAdapter);
}

KORD_STATUS KordGetPciLocation(const KORD_DEVICE *Device, KEP_DEVICE_LOCATION *Location)
{
    if (Device == nullptr || Location == nullptr) {
        return KORD_INVALID_PARAMETER;
    }
    const BROX_ADAPTER_NODE *node = Device->MainAdapter;
    if (node == nullptr) {
        const KORD_PORT *port = _KordGetPort(Device, 0);
        node = port == nullptr ? nullptr : port->Node;
    }
    if (node == nullptr) {
        return KORD_INVALID_PARAMETER;
    }
    *Location = node->DeviceLocation;
    return KORD_SUCCESS;
}

KORD_STATUS KordGetDeviceId(const KORD_DEVICE *Device, uint32_t PortIndex, uint16_t *VendorId, uint16_t *DeviceId,
                            uint16_t *SubsystemVendorId, uint16_t *SubsystemId)
{
    const KORD_PORT *port = _KordGetPort(Device, PortIndex);
    if (port == nullptr || port->Node == nullptr) {
        return KORD_INVALID_PARAMETER;
    }
    const PCI_DEVICE &image = port->Node->PciDevice;
    if (VendorId != nullptr) {
        *VendorId = image.VendorId;
    }
    if (DeviceId != nullptr) {
        *DeviceId = image.DeviceId;
    }
    if (SubsystemVendorId != nullptr) {
        *SubsystemVendorId = image.SubsystemVendorId;
    }
    if (SubsystemId != nullptr) {
        *SubsystemId = image.SubsystemId;
    }
    return KORD_SUCCESS;
}

uint32_t KordSetDeviceStatus(uint32_t DeviceStatus, uint32_t PortOutcome)
{
    bool opened = PortOutcome == KORD_PORT_OPENED;
    bool failed = PortOutcome == KORD_PORT_FAILED;
    switch (DeviceStatus) {
    case KORD_DEVICE_UNTOUCHED:
        return opened ? KORD_DEVICE_OPENED : failed ? KORD_DEVICE_NOT_OPENED : PortOutcome;
    case KORD_DEVICE_OPENED:
        return opened ? KORD_DEVICE_OPENED : failed ? KORD_DEVICE_PARTLY_OPENED : PortOutcome;
    case KORD_DEVICE_PARTLY_OPENED:
        return opened || failed ? KORD_DEVICE_PARTLY_OPENED : PortOutcome;
    case KORD_DEVICE_NOT_OPENED:
        return opened ? KORD_DEVICE_PARTLY_OPENED : failed ? KORD_DEVICE_NOT_OPENED : PortOutcome;
    default:
        return PortOutcome;
    }
}

bool KordIsDeviceSupported(BROX_ADAPTER_NODE *Node)
{
    KORD_TRACE_ENTRY();
    if (Node == nullptr) {
        return false;
    }
    uint64_t macType = KepGetMacTypeFromDeviceLocation(&Node->DeviceLocation);
    return IsSupportedDevice(macType, &Node->PciDevice);
}

bool KordIsActiveOptionValid(const KORD_DEVICE *Device)
{
    if (Device == nullptr) {
        return false;
    }
    if (Device->OptionKind != KORD_OPTION_KIND_FIRMWARE) {
        return true;
    }
    const KORD_SIVO_OPTION_STATE &state = Device->OptionState.Sivo;
    if (state.Options == nullptr) {
        return false;
    }
    return state.ActiveIndex >= state.OptionCount || state.Options[state.ActiveIndex].Invalid == 0;
}

const char *KordFeatureModeToString(uint32_t Mode)
{
    switch (Mode) {
    case KORD_MODE_ENABLED:
        return "Enabled";
    case KORD_MODE_DISABLED:
        return "Disabled";
    default:
        return KORD_UNKNOWN_TEXT;
    }
}

bool KordIsNativeDriverLocation(const KEP_DEVICE_LOCATION *Location)
{
    return Location != nullptr && KepLocationIsNative(Location);
}

uint32_t KordGetDeviceIndex(const KORD_LIST *Devices, const char *Location)
{
    KORD_TRACE_ENTRY();
    if (Devices == nullptr || Location == nullptr || Location[0] == '\0') {
        KORD_LOG_NOTE("Invalid input parameters error\n");
        return 0;
    }
    int segment = 0;
    int bus = 0;
    char extra = '\0';
    if (std::sscanf(Location, "%03d:%03d%c", &segment, &bus, &extra) != 2) {
        KORD_LOG_NOTE("Incorrect command line parameter\n");
        return 0;
    }
    uint32_t count = KordListGetSize(Devices);
    for (uint32_t index = 1; index <= count; index++) {
        KEP_DEVICE_LOCATION location = {};
        if (KordGetPciLocation(_KordGetDevice(Devices, index - 1), &location) != KORD_SUCCESS) {
            continue;
        }
        if (location.Segment == segment && location.Bus == bus) {
            return index;
        }
    }
    return 0;
}

KORD_STATUS _KordGetLoggedPciLocation(const KORD_DEVICE *Device, KEP_DEVICE_LOCATION *Location)
{
    KORD_STATUS status = KordGetPciLocation(Device, Location);
    if (status != KORD_SUCCESS) {
        KORD_LOG_FAILURE("KordGetPciLocation status", status);
    }
    return status;
}

KORD_STATUS _KordCheckDeviceReachable(KORD_DEVICE *Device)
{
    if (Device->MainAdapter == nullptr) {
        KORD_LOG_NOTE("Device cannot be accessed.\n");
        return KORD_ADAPTER_ACCESS_FAILED;
    }
    KORD_STATUS status = KordCheckFwRecoveryMode(Device);
    if (status != KORD_SUCCESS) {
        KORD_LOG_FAILURE("KordCheckFwRecoveryMode status", status);
    }
    return status;
}

KORD_STATUS _KordGetFwRecoveryMode(KORD_DEVICE *Device, uint32_t *Mode)
{
    KEP_ADAPTER_HANDLE handle = _KordGetMainHandle(Device);
    if (handle == nullptr) {
        return KORD_INVALID_PARAMETER;
    }
    KEP_STATUS kep = KepGetFirmwareRecoveryMode(handle, Mode);
    if (kep != KEP_SUCCESS) {
        KORD_LOG_FAILURE("KepGetFirmwareRecoveryMode status", kep);
        return KORD_ADAPTER_ACCESS_FAILED;
    }
    return KORD_SUCCESS;
}

KORD_STATUS _KordGetBaseDriverVersion(KORD_DEVICE *Device, const KEP_DEVICE_LOCATION *Location, char *Version,
                                      uint32_t Size, bool *Known)
{
    *Known = false;
    KEP_STATUS kep = KepGetBaseDriverVersionByLocation(Location, Version, Size);
    if (kep == KEP_SUCCESS) {
        *Known = true;
        return KORD_SUCCESS;
    }
    if (kep == KEP_STATUS_NOT_IMPLEMENTED) {
        KORD_LOG_FAILURE("Base driver version is not available", kep);
        return KORD_SUCCESS;
    }
    KORD_LOG_FAILURE("KepGetBaseDriverVersionByLocation status", kep);
    if (kep == KEP_STATUS_BASE_DRIVER_NOT_FOUND) {
        Device->Status = KORD_DEVICE_NO_DRIVER;
        return KORD_BASE_DRIVER_MISSING;
    }
    Device->Status = KORD_DEVICE_DRIVER_UNSUPPORTED;
    return KORD_BASE_DRIVER_TOO_OLD;
}
