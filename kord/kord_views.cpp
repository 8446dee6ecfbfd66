// The -devices views (default, branding, transmit balancing, S-IOV) and the
// -get views (option table, features, cage power) as fixed-column tables.
#include <cstdio>
#include <cstring>

#include "kepbranding.h"
#include "kord_log.h"
#include "kord_views.h"

namespace {

constexpr uint32_t KORD_NAME_SIZE = 79u;
constexpr char kUnitGbps[] = "Gbps";
constexpr char kNoUnit[] = "    ";

// The rows of the default view: first row of a device or a further one,
// one port or several.
constexpr const char kFirstRowOnePort[] = "%2d) %03d:%03d:%02d%!02d    %04x-%04X %-9s %-5d %-3s %-4s %-6s %s\n";
constexpr const char kFirstRowPorts[] = "%2d) %03d:%03d:%02d-%02d %04x-%04X %-9s %-5d %-3s %-4s %-6s %s\n";
constexpr const char kFurtherRowOnePort[] = "%!2d    %03d:%03d:%02d%!02d    %04x-%04X %-9s %-5d %-3s %-4s %-6s %s\n";
constexpr const char kFurtherRowPorts[] = "%!2d    %03d:%03d:%02d-%02d %04x-%04X %-9s %-5d %-3s %-4s %-6s %s\n";

typedef struct {
    const char *Header;
    const char *Rule;
    const char *Row;
} KORD_FEATURE_VIEW;

// [feature][without NIC column]
constexpr KORD_FEATURE_VIEW kFeatureViews[2][2] = {
    {{"NIC Seg:Bus:Fun   Ven-Dev   tx_balancing", "=== ============= ========= ==============",
      "%2d) %03d:%03d:%02d-%02d %04x-%04X %s\n"},
     {"Seg:Bus:Fun   Ven-Dev   tx_balancing", "============= ========= ==============",
      "%!2d%03d:%03d:%02d-%02d %04x-%04X %s\n"}},
    {{"NIC Seg:Bus:Fun   Ven-Dev   S-IOV", "=== ============= ========= ========",
      "%2d) %03d:%03d:%02d-%02d %04x-%04X %s\n"},
     {"Seg:Bus:Fun   Ven-Dev   S-IOV", "============= ========= ========", "%!2d%03d:%03d:%02d-%02d %04x-%04X %s\n"}},
};

// The location of a device and the PCI IDs of one of its ports, as a row
// shows them.
typedef struct {
    KEP_DEVICE_LOCATION Location;
    uint16_t VendorId;
    uint16_t DeviceId;
} KORD_ROW_IDENTITY;

KORD_STATUS GetRowIdentity(const KORD_DEVICE *Device, uint32_t Port, KORD_ROW_IDENTITY *Identity)
{
    *Identity = {};
    KORD_STATUS status = KordGetPciLocation(Device, &Identity->Location);
    if (status != KORD_SUCCESS) {
        return status;
    }
    return KordGetDeviceId(Device, Port, &Identity->VendorId, &Identity->DeviceId, nullptr, nullptr);
}

void PrintRow(bool FirstRow, uint32_t First, uint32_t Last, int32_t Number, const KEP_DEVICE_LOCATION &Location,
              uint16_t Vendor, uint16_t Device, const char *Connector, uint32_t Ports, const char *Speed,
              const char *Unit, const char *Quads, const char *Lanes)
{
    const char *format = FirstRow ? (First == Last ? kFirstRowOnePort : kFirstRowPorts)
                                  : (First == Last ? kFurtherRowOnePort : kFurtherRowPorts);
    KordFprintf(stdout, format, Number, Location.Segment, Location.Bus, First, Last, Vendor, Device, Connector,
                Ports, Speed, Unit, Quads, Lanes);
}

void GetBranding(const KEP_DEVICE_LOCATION &Location, char *Name)
{
    uint32_t length = KORD_NAME_SIZE;
    (void)KepGetDeviceBrandingString(&Location, Name, &length);
}

KORD_STATUS PrintDevicesWith(KORD_LIST *Devices, KORD_STATUS (*Print)(KORD_DEVICE *Device), const char *Name)
{
    for (KORD_LIST_NODE *walk = KordListGetHead(Devices); walk != nullptr; walk = KordListGetNext(walk)) {
        KORD_STATUS status = Print(static_cast<KORD_DEVICE *>(KordListGetItemData(walk)));
        if (status != KORD_SUCCESS) {
            KORD_LOG_FAILURE(Name, status);
            return status;
        }
    }
    return KORD_SUCCESS;
}

}  // namespace

KORD_STATUS KordReportInvalidActivePortOption(KORD_LIST *Devices)
{
    KORD_TRACE_ENTRY();
    bool printed = false;
    for (KORD_LIST_NODE *walk = KordListGetHead(Devices); walk != nullptr; walk = KordListGetNext(walk)) {
        KORD_DEVICE *device = static_cast<KORD_DEVICE *>(KordListGetItemData(walk));
        if (KordIsActiveOptionValid(device)) {
            continue;
        }
        KEP_DEVICE_LOCATION location = {};
        KORD_STATUS status = KordGetPciLocation(device, &location);
        if (status != KORD_SUCCESS) {
            return status;
        }
        char name[KORD_NAME_SIZE + 1] = {};
        GetBranding(location, name);
        uint32_t ports = KordListGetSize(&device->Ports);
        KordFprintf(stdout, "An invalid port option is set for [%02u.%03u.%03u.%02u-%02u] %s.\n", location.Segment,
                    location.Bus, KepLocationDevice(&location), KepLocationFunction(&location),
                    ports == 0 ? 0u : ports - 1, name);
        printed = true;
    }
    if (printed) {
        std::printf("\n");
    }
    return KORD_SUCCESS;
}

KORD_STATUS _KordPrintInitializedDeviceDefaultViewInfo(KORD_DEVICE *Device, int32_t Number)
{
    bool invalid = !KordIsActiveOptionValid(Device);
    KORD_STATUS result = invalid ? KORD_CORRUPTED_PORT_CONFIGURATION : KORD_SUCCESS;
    uint32_t count = KordListGetSize(&Device->Ports);
    const char *quads = invalid ? KORD_UNKNOWN_TEXT : KordGetQuadCount(Device);
    bool firstRow = true;
    uint32_t first = 0;
    while (first < count) {
        const char *connector = KordGetConnectorType(Device, first);
        const char *speed = KordGetPortSpeed(Device, first);
        uint32_t last = first;
        while (last + 1 < count && std::strcmp(KordGetConnectorType(Device, last + 1), connector) == 0 &&
               std::strcmp(KordGetPortSpeed(Device, last + 1), speed) == 0) {
            last++;
        }
        KORD_ROW_IDENTITY identity;
        KORD_STATUS status = GetRowIdentity(Device, first, &identity);
        if (status != KORD_SUCCESS) {
            return status;
        }
        const char *lanes = invalid ? KORD_UNKNOWN_TEXT : KordGetLanesPerPfCount(Device, last);
        const char *shownSpeed = invalid ? KORD_UNKNOWN_TEXT : speed;
        const char *unit = std::strcmp(shownSpeed, KORD_UNKNOWN_TEXT) == 0 ? kNoUnit : kUnitGbps;
        PrintRow(firstRow, first, last, Number, identity.Location, identity.VendorId, identity.DeviceId, connector, last - first + 1, shownSpeed,
                 unit, quads, lanes);
        firstRow = false;
        first = last + 1;
    }
    return result;
}

KORD_STATUS _KordPrintUninitializedDeviceDefaultViewInfo(KORD_DEVICE *Device, int32_t Number)
{
    uint32_t count = Device == nullptr ? 0 : KordListGetSize(&Device->Ports);
    if (count == 0) {
        KORD_LOG_NOTE("KordListGetSize error\n");
        return KORD_CORRUPTED_PORT_CONFIGURATION;
    }
    KORD_ROW_IDENTITY identity;
    KORD_STATUS status = GetRowIdentity(Device, 0, &identity);
    if (status != KORD_SUCCESS) {
        return status;
    }
    PrintRow(true, 0, count - 1, Number, identity.Location, identity.VendorId, identity.DeviceId, KORD_UNKNOWN_TEXT, count, KORD_UNKNOWN_TEXT,
             kNoUnit, KORD_UNKNOWN_TEXT, KORD_UNKNOWN_TEXT);
    return KORD_SUCCESS;
}

KORD_STATUS KordPrintDevicesListDefaultView(KORD_LIST *Devices)
{
    KORD_TRACE_ENTRY();
    std::puts("NIC Seg:Bus:Fun   Ven-Dev   Connector Ports Speed    Quads  Lanes per PF");
    std::puts("=== ============= ========= ========= ===== ======== ====== ============");
    int32_t number = 0;
    for (KORD_LIST_NODE *walk = KordListGetHead(Devices); walk != nullptr; walk = KordListGetNext(walk)) {
        KORD_DEVICE *device = static_cast<KORD_DEVICE *>(KordListGetItemData(walk));
        number++;
        KORD_STATUS status = device != nullptr && device->Status == KORD_DEVICE_OPENED
                                 ? _KordPrintInitializedDeviceDefaultViewInfo(device, number)
                                 : _KordPrintUninitializedDeviceDefaultViewInfo(device, number);
        if (status != KORD_SUCCESS) {
            return status;
        }
    }
    return KORD_SUCCESS;
}

KORD_STATUS KordPrintDevicesListBrandingView(KORD_LIST *Devices)
{
    KORD_TRACE_ENTRY();
    std::puts("NIC Seg:Bus Ven-Dev   Mode        Adapter Name");
    std::puts("=== ======= ========= =========== =============================================");
    KORD_STATUS result = KORD_SUCCESS;
    int32_t number = 0;
    for (KORD_LIST_NODE *walk = KordListGetHead(Devices); walk != nullptr; walk = KordListGetNext(walk)) {
        KORD_DEVICE *device = static_cast<KORD_DEVICE *>(KordListGetItemData(walk));
        number++;
        KORD_ROW_IDENTITY identity;
        KORD_STATUS status = GetRowIdentity(device, 0, &identity);
        if (status != KORD_SUCCESS) {
            return status;
        }
        const KEP_DEVICE_LOCATION &location = identity.Location;
        char name[KORD_NAME_SIZE + 1] = {};
        GetBranding(location, name);
        const char *description = device->Description;
        if (!KordIsActiveOptionValid(device)) {
            description = KORD_UNKNOWN_TEXT;
            result = KORD_CORRUPTED_PORT_CONFIGURATION;
        }
        KordFprintf(stdout, "%2d) %03d:%03d %04x-%04X %#11@-,@s %#45@ @s\n", number, location.Segment, location.Bus,
                    identity.VendorId, identity.DeviceId, description, name);
    }
    return result;
}

KORD_STATUS KordPrintDeviceFeatureStatus(KORD_LIST *Devices, bool WithoutNicColumn, uint32_t Feature)
{
    KORD_TRACE_ENTRY();
    uint32_t count = KordListGetSize(Devices);
    if (Devices == nullptr || Feature > KORD_FEATURE_SIOV || (WithoutNicColumn ? count != 1 : count == 0)) {
        return KORD_INVALID_PARAMETER;
    }
    const KORD_FEATURE_VIEW &view = kFeatureViews[Feature][WithoutNicColumn ? 1 : 0];
    std::puts(view.Header);
    std::puts(view.Rule);
    int32_t number = 0;
    for (KORD_LIST_NODE *walk = KordListGetHead(Devices); walk != nullptr; walk = KordListGetNext(walk)) {
        KORD_DEVICE *device = static_cast<KORD_DEVICE *>(KordListGetItemData(walk));
        number++;
        uint32_t ports = KordListGetSize(&device->Ports);
        KORD_ROW_IDENTITY identity;
        KORD_STATUS status = ports == 0 ? KORD_INVALID_PARAMETER : GetRowIdentity(device, 0, &identity);
        if (status != KORD_SUCCESS) {
            return status;
        }
        const KEP_DEVICE_LOCATION &location = identity.Location;
        uint32_t mode = Feature == KORD_FEATURE_SIOV ? device->SiovMode : device->TxBalancingMode;
        KordFprintf(stdout, view.Row, number, location.Segment, location.Bus, 0, ports - 1, identity.VendorId, identity.DeviceId,
                    KordFeatureModeToString(mode));
    }
    return KORD_SUCCESS;
}

KORD_STATUS _KordTranslateMaxPowerDataToWatts(const KORD_DEVICE *Device, uint32_t Cage, char *Minimum, char *Maximum,
                                              char *Set)
{
    if (Device == nullptr || Cage >= KORD_CAGE_COUNT || Minimum == nullptr || Maximum == nullptr || Set == nullptr) {
        return KORD_INVALID_PARAMETER;
    }
    const KORD_CAGE_POWER &cage = Device->Cages[Cage];
    const uint16_t values[] = {cage.MinimumPower, cage.MaximumPower, cage.SetPower};
    char *texts[] = {Minimum, Maximum, Set};
    for (uint32_t i = 0; i < 3; i++) {
        std::snprintf(texts[i], KORD_POWER_TEXT_SIZE, "%d%s", values[i] >> 1, (values[i] & 1u) != 0 ? ".5" : "");
    }
    return KORD_SUCCESS;
}

KORD_STATUS KordPrintDevicesListMaxPowerStatus(KORD_LIST *Devices, bool WithoutNicColumn)
{
    KORD_TRACE_ENTRY();
    (void)WithoutNicColumn;
    std::puts("Seg:Bus Ven-Dev   Cage MIN PWR ALLOWED [W] MAX PWR ALLOWED [W] MAX PWR SET [W]");
    std::puts("======= ========= ==== =================== =================== ===============");
    KORD_STATUS result = KORD_SUCCESS;
    for (KORD_LIST_NODE *walk = KordListGetHead(Devices); walk != nullptr; walk = KordListGetNext(walk)) {
        KORD_DEVICE *device = static_cast<KORD_DEVICE *>(KordListGetItemData(walk));
        KORD_ROW_IDENTITY identity;
        KORD_STATUS status = GetRowIdentity(device, 0, &identity);
        if (status != KORD_SUCCESS) {
            return status;
        }
        const KEP_DEVICE_LOCATION &location = identity.Location;
        bool firstRow = true;
        for (uint32_t cage = 0; cage < KORD_CAGE_COUNT; cage++) {
            if (device->Cages[cage].Available == 0) {
                continue;
            }
            char minimum[KORD_POWER_TEXT_SIZE];
            char maximum[KORD_POWER_TEXT_SIZE];
            char set[KORD_POWER_TEXT_SIZE];
            status = _KordTranslateMaxPowerDataToWatts(device, cage, minimum, maximum, set);
            if (status != KORD_SUCCESS) {
                KORD_LOG_FAILURE("_KordTranslateMaxPowerDataToWatts status", status);
                result = KORD_INVALID_PARAMETER;
                break;
            }
            if (firstRow) {
                KordFprintf(stdout, "%03d:%03d %04x-%04X %3d) %19s %19s %15s\n", location.Segment, location.Bus,
                            identity.VendorId, identity.DeviceId, cage + 1, minimum, maximum, set);
            } else {
                KordFprintf(stdout, "%s %3d) %19s %19s %15s\n", "                 ", cage + 1, minimum, maximum, set);
            }
            firstRow = false;
        }
    }
    return result;
}

KORD_STATUS KordPrintDevicesOptions(KORD_LIST *Devices)
{
    KORD_TRACE_ENTRY();
    return PrintDevicesWith(Devices, KordPrintPortOptions, "KordPrintPortOptions status");
}

KORD_STATUS KordPrintDevicesListView(KORD_LIST *Devices, const char *Argument)
{
    KORD_TRACE_ENTRY();
    KORD_STATUS status = KordReportInvalidActivePortOption(Devices);
    if (status != KORD_SUCCESS) {
        return status;
    }
    const char *argument = Argument == nullptr ? "" : Argument;
    if (argument[0] == '\0') {
        return KordPrintDevicesListDefaultView(Devices);
    }
    if (std::strcmp(argument, "branding") == 0) {
        return KordPrintDevicesListBrandingView(Devices);
    }
    if (std::strcmp(argument, "tx_balancing") == 0) {
        return KordPrintDeviceFeatureStatus(Devices, false, KORD_FEATURE_TX_BALANCING);
    }
    if (std::strcmp(argument, "siov") == 0) {
        return KordPrintDeviceFeatureStatus(Devices, false, KORD_FEATURE_SIOV);
    }
    return KORD_INVALID_PARAMETER;
}

KORD_STATUS KordPrintDevicesData(KORD_LIST *Devices, const char *Argument)
{
    KORD_TRACE_ENTRY();
    if (Devices == nullptr) {
        return KORD_INVALID_PARAMETER;
    }
    const char *argument = Argument == nullptr ? "" : Argument;
    if (argument[0] == '\0') {
        return KordPrintDevicesOptions(Devices);
    }
    if (std::strcmp(argument, "tx_balancing") == 0) {
        return KordPrintDeviceFeatureStatus(Devices, true, KORD_FEATURE_TX_BALANCING);
    }
    if (std::strcmp(argument, "siov") == 0) {
        return KordPrintDeviceFeatureStatus(Devices, true, KORD_FEATURE_SIOV);
    }
    if (std::strcmp(argument, "max_pwr") == 0) {
        return KordPrintDevicesListMaxPowerStatus(Devices, true);
    }
    return KORD_INVALID_PARAMETER;
}
