// The 40-gigabit back end's operation table, the base-driver and recovery
// checks, the firmware version and the per-port texts of the device view.
#include <cstdint>
#include <cstring>

#include "kepadminq.h"
#include "kepdrivers.h"
#include "kepfunctiontable.h"
#include "kepmactypes.h"
#include "kepmodule.h"
#include "kepos_string.h"
#include "kord_dorv_device.h"
#include "kord_log.h"

namespace {

constexpr uint32_t KORD_DRIVER_VERSION_SIZE = 32u;
constexpr uint32_t KORD_FIRMWARE_VERSION_SIZE = 64u;
constexpr uint32_t KORD_VERSION_PARTS = 4u;

// Recovery modes the 40-gigabit firmware reports that the tool treats as recovery.
constexpr uint32_t kRecoveryModes[] = {1u, 2u, 4u};

typedef struct {
    uint64_t MacType;
    const char *MinimumVersion;
} KORD_DORV_DRIVER_MINIMUM;

constexpr KORD_DORV_DRIVER_MINIMUM kDriverMinimums[] = {
    {KEP_MAC_TYPE_40G_GENERATION_1, "1.3.21"},
};

// "a.b.c" or "a.b.c.d" into four numbers (a missing fourth is 0).
bool ParseVersion(const char *Text, int Parts[KORD_VERSION_PARTS])
{
    for (uint32_t i = 0; i < KORD_VERSION_PARTS; i++) {
        Parts[i] = 0;
    }
    int numbers = KepScanFormattedString(Text, "%d.%d.%d.%d", &Parts[0], &Parts[1], &Parts[2], &Parts[3]);
    // A number too long for its field would be cut by the scan and could
    // pass the minimum as some other version: such a text is unparsable.
    return (numbers == 3 || numbers == 4) && _KordDecimalRunsFit(Text, KORD_VERSION_PARTS, INT32_MAX);
}

}  // namespace

KORD_STATUS _KordDorvInitializeTdiFunctions(KORD_DEVICE *Device)
{
    KORD_TRACE_ENTRY();
    if (Device == nullptr) {
        return KORD_INVALID_PARAMETER;
    }
    KORD_TDI_FUNCTIONS &operations = Device->Operations;
    operations.CheckDriverCapability = _KordDorvCheckBaseDriverCapability;
    operations.CheckFwRecoveryMode = _KordDorvCheckFwRecoveryMode;
    operations.GetOptions = _KordDorvGetOptions;
    operations.SetPortOption = _KordDorvSetPortOption;
    operations.PrintPortOptions = _KordDorvPrintPortOptions;
    operations.GetFirmwareVersion = _KordDorvGetFirmwareVersion;
    operations.GetConnectorType = _KordDorvGetConnectorType;
    operations.GetPortSpeed = _KordDorvGetPortSpeed;
    operations.GetQuadCount = _KordDorvGetQuadCount;
    operations.GetLanesPerPfCount = _KordDorvGetLanesPerPfCount;
    return KORD_SUCCESS;
}

KORD_STATUS _KordDorvCheckBaseDriverCapability(KORD_DEVICE *Device)
{
    KORD_TRACE_ENTRY();
    KEP_DEVICE_LOCATION location = {};
    KORD_STATUS status = _KordGetLoggedPciLocation(Device, &location);
    if (status != KORD_SUCCESS) {
        return status;
    }
    const uint64_t macType = KepGetMacTypeFromDeviceLocation(&location);
    const char *minimum = nullptr;
    for (const KORD_DORV_DRIVER_MINIMUM &row : kDriverMinimums) {
        if (row.MacType == macType) {
            minimum = row.MinimumVersion;
        }
    }
    if (minimum == nullptr) {
        return KORD_SUCCESS;
    }
    int wanted[KORD_VERSION_PARTS];
    (void)ParseVersion(minimum, wanted);
    char version[KORD_DRIVER_VERSION_SIZE] = {};
    bool known = false;
    status = _KordGetBaseDriverVersion(Device, &location, version, sizeof(version), &known);
    if (status != KORD_SUCCESS || !known) {
        return status;
    }
    if (KordIsNativeDriverLocation(&location)) {
        return KORD_SUCCESS;
    }
    int installed[KORD_VERSION_PARTS];
    if (!ParseVersion(version, installed)) {
        KORD_LOG_NOTE("KepScanFormattedString error\n");
        Device->Status = KORD_DEVICE_DRIVER_UNSUPPORTED;
        return KORD_BASE_DRIVER_TOO_OLD;
    }
    for (uint32_t i = 0; i < KORD_VERSION_PARTS; i++) {
        if (installed[i] != wanted[i]) {
            if (installed[i] > wanted[i]) {
                return KORD_SUCCESS;
            }
            KORD_LOG_NOTE("Base driver %s is older than %s.\n", version, minimum);
            Device->Status = KORD_DEVICE_DRIVER_UNSUPPORTED;
            return KORD_BASE_DRIVER_TOO_OLD;
        }
    }
    return KORD_SUCCESS;
}

KORD_STATUS _KordDorvCheckFwRecoveryMode(KORD_DEVICE *Device)
{
    KORD_TRACE_ENTRY();
    uint32_t mode = 0;
    KORD_STATUS status = _KordGetFwRecoveryMode(Device, &mode);
    if (status != KORD_SUCCESS) {
        return status;
    }
    for (uint32_t recovery : kRecoveryModes) {
        if (mode == recovery) {
            return KORD_RECOVERY_MODE;
        }
    }
    return KORD_SUCCESS;
}

KORD_STATUS _KordDorvGetFirmwareVersion(KORD_DEVICE *Device)
{
    KORD_TRACE_ENTRY();
    KEP_ADAPTER_HANDLE handle = _KordGetMainHandle(Device);
    if (handle == nullptr) {
        return KORD_INVALID_PARAMETER;
    }
    char text[KORD_FIRMWARE_VERSION_SIZE] = {};
    KEP_STATUS kep = KepGetFirmwareVersion(handle, text);
    if (kep != KEP_SUCCESS) {
        KORD_LOG_FAILURE("KepGetFirmwareVersion status", kep);
        return KORD_ADAPTER_ACCESS_FAILED;
    }
    text[sizeof(text) - 1] = '\0';
    unsigned short parts[4] = {};
    if (KepScanFormattedString(text, "FW:%hu.%hu API:%hu.%hu", &parts[0], &parts[1], &parts[2], &parts[3]) < 4) {
        KORD_LOG_FAILURE("KepScanFormattedString status", KORD_ADAPTER_ACCESS_FAILED);
        return KORD_ADAPTER_ACCESS_FAILED;
    }
    Device->FirmwareMajor = parts[0];
    Device->FirmwareMinor = parts[1];
    Device->FirmwarePatch = 0;
    Device->ApiMajor = parts[2];
    Device->ApiMinor = parts[3];
    Device->ApiPatch = 0;
    const KEP_DEVICE_LOCATION &location = Device->MainAdapter->DeviceLocation;
    KORD_LOG_NOTE("[%02u:%03u:%03u:%02u] FW: %d.%d API: %d.%d.%d\n", location.Segment, location.Bus,
                  KepLocationDevice(&location), KepLocationFunction(&location), Device->FirmwareMajor,
                  Device->FirmwareMinor, Device->ApiMajor, Device->ApiMinor, Device->ApiPatch);
    return KORD_SUCCESS;
}

const char *_KordDorvGetConnectorType(KORD_DEVICE *Device, uint32_t PortIndex)
{
    return Device != nullptr && PortIndex < KordListGetSize(&Device->Ports) ? "QSFP" : KORD_UNKNOWN_TEXT;
}

const char *_KordDorvGetPortSpeed(KORD_DEVICE *Device, uint32_t PortIndex)
{
    if (Device == nullptr || PortIndex >= KordListGetSize(&Device->Ports)) {
        return KORD_UNKNOWN_TEXT;
    }
    if (std::strstr(Device->Description, "40") != nullptr) {
        return "40";
    }
    if (std::strstr(Device->Description, "10") != nullptr) {
        return "10";
    }
    return KORD_UNKNOWN_TEXT;
}

const char *_KordDorvGetQuadCount(KORD_DEVICE *) { return "-"; }

const char *_KordDorvGetLanesPerPfCount(KORD_DEVICE *, uint32_t) { return "-"; }
