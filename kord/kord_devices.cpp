// The port tool's device list: built from the adapter list (one device per
// segment and bus), opened port by port with the family's flags, and
// released at the end of the run.
#include <cstdio>

#include "kepbranding.h"
#include "kepmodule.h"
#include "kepos_memory.h"
#include "kord_cmdline.h"
#include "kord_devices.h"
#include "kord_log.h"

namespace {

constexpr uint32_t KORD_ADAPTER_LIST_FILTER = 3u;  // functions some access-layer module supports
constexpr uint32_t KORD_BRANDING_SIZE = 50u;

uint32_t gKordOpeningFlags = KORD_OPEN_FLAGS_DEFAULT;

bool IsMoxDriverRequested(void)
{
    return KordIsCommandOptionPresent("debug_mox_driver");
}

// Whether the node shares segment and bus with the last port of the device.
bool IsSameDevice(const KORD_DEVICE *Device, const BROX_ADAPTER_NODE *Node)
{
    const KORD_PORT *last = static_cast<const KORD_PORT *>(KordListGetItemData(KordListGetTail(&Device->Ports)));
    return last != nullptr && last->Node != nullptr && last->Node->DeviceLocation.Segment == Node->DeviceLocation.Segment &&
           last->Node->DeviceLocation.Bus == Node->DeviceLocation.Bus;
}

KORD_STATUS AddPort(KORD_DEVICE *Device, BROX_ADAPTER_NODE *Node)
{
    KORD_PORT port = {Node, Node, KORD_PORT_NOT_OPENED};
    return KordListAddItemData(&Device->Ports, &port, sizeof(port));
}

// Opens one port: the family's flags, one retry of a 40-gigabit port whose
// memory resources are exclusive; the outcome folds into the device.
KORD_STATUS OpenPort(KORD_DEVICE *Device, KORD_PORT *Port, const char *Branding)
{
    const KEP_DEVICE_LOCATION *location = &Port->Node->DeviceLocation;
    KepDebugPrint(KORD_TRACE_CATEGORY, "Initialization for [%02d:%03d:%02d:%02d].\n", location->Segment,
                  location->Bus, KepLocationDevice(location), KepLocationFunction(location));
    bool dorv = KepIsDeviceSupportedByModule(location, KEP_MODULE_ID_40G);
    uint32_t flags = gKordOpeningFlags;
    if (dorv) {
        flags |= KORD_OPEN_FLAGS_40G;
    } else if (KepIsDeviceSupportedByModule(location, KEP_MODULE_ID_100G) && !IsMoxDriverRequested()) {
        flags |= KORD_OPEN_FLAGS_100G;
    }
    KepDebugPrint(KORD_TRACE_CATEGORY, "First initialization attempt. InitFlags: 0x%X\n", flags);
    KEP_STATUS status = BroxInitializeAdapter(flags, Port->Node);
    if (status == KEP_STATUS_PCI_MEMORY_EXCLUSIVE) {
        if (dorv && !IsMoxDriverRequested()) {
            flags = (flags & ~KORD_OPEN_FLAGS_40G_FIRST_TRY) | KORD_OPEN_FLAGS_100G;
        }
        KepDebugPrint(KORD_TRACE_CATEGORY, "Second initialization attempt. InitFlags: 0x%X\n", flags);
        status = BroxInitializeAdapter(flags, Port->Node);
    }
    if (status == KEP_SUCCESS) {
        KepDebugPrint(KORD_TRACE_CATEGORY, "Initialization flow passed successfully. InitFlags: 0x%X\n", flags);
        Port->Status = KORD_PORT_OPENED;
        Device->Status = KordSetDeviceStatus(Device->Status, KORD_PORT_OPENED);
        if (Device->MainAdapter == nullptr) {
            Device->MainAdapter = Port->Node;
        }
        return KORD_SUCCESS;
    }
    KORD_LOG_FAILURE("BroxInitializeAdapter returned", status);
    KordFprintf(stdout, "Cannot initialize port: [%02u:%03u:%02u:%02u] %s\n", location->Segment, location->Bus,
                KepLocationDevice(location), KepLocationFunction(location), Branding);
    Port->Status = KORD_PORT_FAILED;
    Device->Status = KordSetDeviceStatus(Device->Status, KORD_PORT_FAILED);
    return status == KEP_STATUS_ADAPTER_IN_USE ? KORD_ADAPTER_IN_USE : KORD_ADAPTER_INITIALIZATION_FAILED;
}

// Steps 3 to 8 of the initialization of one device; *Stop tells that the
// walk ends with the result.
KORD_STATUS InitializeDevice(KORD_DEVICE *Device, KORD_STATUS Running, bool *Stop)
{
    *Stop = true;
    KORD_STATUS status = KordInitializeTdiFunctions(Device);
    if (status != KORD_SUCCESS) {
        return status;
    }
    KEP_DEVICE_LOCATION location = {};
    status = KordGetPciLocation(Device, &location);
    if (status != KORD_SUCCESS) {
        return status;
    }
    char branding[KORD_BRANDING_SIZE + 1] = {};
    uint32_t length = KORD_BRANDING_SIZE;
    (void)KepGetDeviceBrandingString(&location, branding, &length);
    *Stop = false;
    if (!IsMoxDriverRequested()) {
        status = KordCheckDriverCapability(Device);
        if (status != KORD_SUCCESS && status != KORD_NOT_IMPLEMENTED) {
            KordFprintf(stdout, "Base driver not supported or not present: [%02u:%03u:%02u:%02u] %s\n",
                        location.Segment, location.Bus, KepLocationDevice(&location), KepLocationFunction(&location),
                        branding);
            return status;
        }
    }
    for (KORD_LIST_NODE *walk = KordListGetHead(&Device->Ports); walk != nullptr; walk = KordListGetNext(walk)) {
        KORD_PORT *port = static_cast<KORD_PORT *>(KordListGetItemData(walk));
        if (port == nullptr || port->Node == nullptr) {
            KORD_LOG_NOTE("VudListGetItemData returned NULL\n");
            *Stop = true;
            return KORD_INVALID_PARAMETER;
        }
        status = OpenPort(Device, port, branding);
        if (status != KORD_SUCCESS) {
            Running = status;
        }
    }
    if (Device->MainAdapter != nullptr) {
        status = KordCheckFwRecoveryMode(Device);
        if (status == KORD_RECOVERY_MODE) {
            KordFprintf(stdout, "Device in recovery: [%02d:%03d:%02d:%02d] %s\n", location.Segment, location.Bus,
                        KepLocationDevice(&location), KepLocationFunction(&location), branding);
        } else if (status != KORD_SUCCESS && status != KORD_NOT_IMPLEMENTED) {
            KORD_LOG_FAILURE("KordGetFwRecoveryMode returned status", status);
            *Stop = true;
            return status;
        }
        status = KordGetFirmwareVersion(Device);
        if (status != KORD_SUCCESS) {
            KORD_LOG_FAILURE("KordGetFirmwareVersion returned status", status);
            Running = status;
        }
    }
    return Running;
}

}  // namespace

uint32_t KordGetAdapterOpeningFlags(void)
{
    return gKordOpeningFlags;
}

void KordSetAdapterOpeningFlags(uint32_t Flags)
{
    gKordOpeningFlags = Flags;
}

KORD_STATUS KordGetDevicesList(KORD_LIST *Devices)
{
    KORD_TRACE_ENTRY();
    if (Devices == nullptr) {
        return KORD_INVALID_PARAMETER;
    }
    BROX_ADAPTER_LIST adapters = nullptr;
    KEP_STATUS listed = BroxGenerateAdapterList(KORD_ADAPTER_LIST_FILTER, 0, &adapters);
    if (listed == BROX_STATUS_ADAPTER_LIST_NOT_GENERATED) {
        return KORD_NO_SUPPORTED_ADAPTERS;
    }
    if (listed != KEP_SUCCESS) {
        KORD_LOG_FAILURE("BroxGenerateAdapterList error", listed);
        return KORD_ADAPTER_ACCESS_FAILED;
    }
    KORD_STATUS result = KORD_SUCCESS;
    BROX_ADAPTER_NODE *node = adapters;
    while (node != nullptr) {
        BROX_ADAPTER_NODE *next = node->Next;
        node->Next = nullptr;
        // The nodes of supported functions belong to their devices from now
        // on; the others are of no use to the tool and go at once.
        if (result != KORD_SUCCESS || !KordIsDeviceSupported(node)) {
            KEP_FREE(node);
            node = next;
            continue;
        }
        KORD_DEVICE *last = static_cast<KORD_DEVICE *>(KordListGetItemData(KordListGetTail(Devices)));
        if (last == nullptr || !IsSameDevice(last, node)) {
            KORD_DEVICE device = {};
            result = KordListAddItemData(Devices, &device, sizeof(device));
            last = static_cast<KORD_DEVICE *>(KordListGetItemData(KordListGetTail(Devices)));
        }
        if (result == KORD_SUCCESS) {
            result = AddPort(last, node);
        }
        if (result != KORD_SUCCESS) {
            KORD_LOG_FAILURE("KordListAddItemData error", result);
            KEP_FREE(node);
        }
        node = next;
    }
    return result;
}

KORD_STATUS KordInitializeDevicesList(KORD_LIST *Devices, uint32_t SelectedIndex)
{
    KORD_TRACE_ENTRY();
    if (Devices == nullptr) {
        return KORD_INVALID_PARAMETER;
    }
    if (SelectedIndex > KordListGetSize(Devices)) {
        return KORD_INVALID_ADAPTER;
    }
    KORD_STATUS running = KORD_SUCCESS;
    uint32_t index = 0;
    KORD_LIST_NODE *walk = KordListGetHead(Devices);
    while (walk != nullptr) {
        KORD_LIST_NODE *next = KordListGetNext(walk);
        index++;
        KORD_DEVICE *device = static_cast<KORD_DEVICE *>(KordListGetItemData(walk));
        if (SelectedIndex != 0 && index != SelectedIndex) {
            (void)KordReleaseDevice(device);
            (void)KordListRemoveItem(Devices, walk);
            walk = next;
            continue;
        }
        bool stop = false;
        running = InitializeDevice(device, running, &stop);
        if (stop || running == KORD_INVALID_PARAMETER) {
            return running;
        }
        walk = next;
    }
    return running;
}

KORD_STATUS KordInitializeTdiFunctions(KORD_DEVICE *Device)
{
    KORD_TRACE_ENTRY();
    KEP_DEVICE_LOCATION location = {};
    KORD_STATUS status = _KordGetLoggedPciLocation(Device, &location);
    if (status != KORD_SUCCESS) {
        return status;
    }
    KEP_MODULE_ID module = KEP_MODULE_ID_NONE;
    if (!KepFindModuleForDevice(&location, &module)) {
        return KORD_NOT_IMPLEMENTED;
    }
    switch (module) {
    case KEP_MODULE_ID_40G:
        return _KordDorvInitializeTdiFunctions(Device);
    case KEP_MODULE_ID_100G:
        return _KordSivoInitializeTdiFunctions(Device);
    default:
        return KORD_NOT_IMPLEMENTED;
    }
}

KORD_STATUS KordReleaseDevice(KORD_DEVICE *Device)
{
    KORD_TRACE_ENTRY();
    if (Device == nullptr) {
        return KORD_INVALID_PARAMETER;
    }
    if (Device->OptionKind == KORD_OPTION_KIND_FIRMWARE) {
        KEP_FREE(Device->OptionState.Sivo.Options);
        Device->OptionState.Sivo.Options = nullptr;
        Device->OptionState.Sivo.OptionCount = 0;
    }
    KORD_STATUS result = KORD_SUCCESS;
    for (KORD_LIST_NODE *walk = KordListGetHead(&Device->Ports); walk != nullptr; walk = KordListGetNext(walk)) {
        KORD_PORT *port = static_cast<KORD_PORT *>(KordListGetItemData(walk));
        if (port == nullptr || port->Node == nullptr) {
            continue;
        }
        if (VudGetKepAdapterHandle(port->Node) != nullptr && BroxReleaseAdapter(port->Node) != KEP_SUCCESS) {
            result = KORD_ADAPTER_RELEASE_FAILED;
        }
        KEP_FREE(port->Node);
        port->Node = nullptr;
        port->AccessNode = nullptr;
    }
    Device->MainAdapter = nullptr;
    (void)KordListClear(&Device->Ports);
    return result;
}

KORD_STATUS KordReleaseDevicesList(KORD_LIST *Devices)
{
    KORD_TRACE_ENTRY();
    if (Devices == nullptr) {
        return KORD_INVALID_PARAMETER;
    }
    KORD_STATUS result = KORD_SUCCESS;
    for (KORD_LIST_NODE *walk = KordListGetHead(Devices); walk != nullptr; walk = KordListGetNext(walk)) {
        KORD_STATUS status = KordReleaseDevice(static_cast<KORD_DEVICE *>(KordListGetItemData(walk)));
        if (status != KORD_SUCCESS) {
            result = status;
        }
    }
    (void)KordListClear(Devices);
    return result;
}
