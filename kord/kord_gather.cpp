// Gathering the data of the views through the devices' operations: the
// port options of every accessible device, and the transmit balancing,
// S-IOV and cage power data.
#include <cstring>

#include "kord_log.h"
#include "kord_views.h"

namespace {

typedef KORD_STATUS (*KORD_DEVICE_GATHER)(KORD_DEVICE *Device);

// The not-supported line of a feature (null: none) and whether failures
// name the device.
typedef struct {
    const char *Name;
    KORD_DEVICE_GATHER Gather;
    const char *NotSupportedLine;
    bool NamesFailedDevice;
} KORD_FEATURE_GATHERER;

constexpr KORD_FEATURE_GATHERER kTxBalancing = {"KordGetTxbalancingData", KordGetTxbalancingData, nullptr, false};
constexpr KORD_FEATURE_GATHERER kSiov = {"KordGetSiovMode", KordGetSiovMode,
                                         "S-IOV not supported on the device [%02u:%03u:%03u:%02u]\n", true};
constexpr KORD_FEATURE_GATHERER kMaxPower = {
    "KordGetMaxPowerData", KordGetMaxPowerData,
    "Max power settings in the device [%02u:%03u:%03u:%02u] are not supported\n", true};

void LogDeviceLine(const char *Format, const KORD_DEVICE *Device)
{
    KEP_DEVICE_LOCATION location = {};
    if (KordGetPciLocation(Device, &location) == KORD_SUCCESS) {
        KORD_LOG_NOTE(Format, location.Segment, location.Bus, KepLocationDevice(&location),
                      KepLocationFunction(&location));
    }
}

KORD_STATUS GatherFeature(KORD_LIST *Devices, const KORD_FEATURE_GATHERER &Gatherer)
{
    if (Devices == nullptr) {
        return KORD_INVALID_PARAMETER;
    }
    KORD_STATUS result = KORD_SUCCESS;
    for (KORD_LIST_NODE *walk = KordListGetHead(Devices); walk != nullptr; walk = KordListGetNext(walk)) {
        KORD_DEVICE *device = static_cast<KORD_DEVICE *>(KordListGetItemData(walk));
        KORD_STATUS status = Gatherer.Gather(device);
        if (status == KORD_SUCCESS) {
            continue;
        }
        if (status == KORD_NOT_IMPLEMENTED) {
            if (Gatherer.NotSupportedLine != nullptr) {
                LogDeviceLine(Gatherer.NotSupportedLine, device);
            }
            result = KORD_FEATURE_NOT_SUPPORTED;
            continue;
        }
        KORD_LOG_FAILURE(Gatherer.Name, status);
        if (Gatherer.NamesFailedDevice) {
            LogDeviceLine("Failed on device [%02u:%03u:%03u:%02u]\n", device);
        }
        result = status;
    }
    return result;
}

}  // namespace

KORD_STATUS KordGetDevicesOptions(KORD_LIST *Devices)
{
    KORD_TRACE_ENTRY();
    KORD_STATUS result = KORD_SUCCESS;
    for (KORD_LIST_NODE *walk = KordListGetHead(Devices); walk != nullptr; walk = KordListGetNext(walk)) {
        KORD_DEVICE *device = static_cast<KORD_DEVICE *>(KordListGetItemData(walk));
        if (device == nullptr) {
            KORD_LOG_NOTE("KordListGetItemData error\n");
            return KORD_INVALID_PARAMETER;
        }
        if (device->Status != KORD_DEVICE_OPENED) {
            KORD_LOG_NOTE("Skipping unaccesible device.\n");
            continue;
        }
        device->OptionKind = KORD_OPTION_KIND_NONE;
        std::memset(device->Description, 0, sizeof(device->Description));
        std::strcpy(device->Description, KORD_UNKNOWN_TEXT);
        KORD_STATUS status = _KordCheckDeviceReachable(device);
        if (status != KORD_SUCCESS) {
            result = status;
            continue;
        }
        status = KordGetOptions(device);
        if (status != KORD_SUCCESS) {
            KORD_LOG_FAILURE("KordGetOptions status", status);
            result = status;
        }
    }
    return result;
}

KORD_STATUS KordGetDevicesTxbalancingData(KORD_LIST *Devices)
{
    KORD_TRACE_ENTRY();
    return GatherFeature(Devices, kTxBalancing);
}

KORD_STATUS KordGetDevicesSiovMode(KORD_LIST *Devices)
{
    KORD_TRACE_ENTRY();
    return GatherFeature(Devices, kSiov);
}

KORD_STATUS KordGetDevicesMaxPowerData(KORD_LIST *Devices)
{
    KORD_TRACE_ENTRY();
    return GatherFeature(Devices, kMaxPower);
}

KORD_STATUS KordGetDevicesData(KORD_LIST *Devices, const char *Argument)
{
    KORD_TRACE_ENTRY();
    const char *argument = Argument == nullptr ? "" : Argument;
    if (argument[0] == '\0' || std::strcmp(argument, "branding") == 0) {
        return KordGetDevicesOptions(Devices);
    }
    if (std::strcmp(argument, "tx_balancing") == 0) {
        return KordGetDevicesTxbalancingData(Devices);
    }
    if (std::strcmp(argument, "siov") == 0) {
        return KordGetDevicesSiovMode(Devices);
    }
    if (std::strcmp(argument, "max_pwr") == 0) {
        return KordGetDevicesMaxPowerData(Devices);
    }
    return KORD_INVALID_PARAMETER;
}
