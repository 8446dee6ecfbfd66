// The -set changes, device by device, with their console messages: a port
// option, transmit balancing, S-IOV or the maximum power of one cage.
#include <cstdio>
#include <cstring>

#include "kord_log.h"
#include "kord_views.h"

namespace {

// Cages are numbered from 1 on the command line and from 0 in the device record: cage 1 is
// Cages[0] and cage 8 is Cages[7].
constexpr uint32_t KORD_FIRST_CAGE = 1u;
constexpr uint32_t KORD_LAST_CAGE = 8u;

// The shape shared by KordSetTxbalancing and KordSetSiovMode, which lets SetModes walk the devices
// for both.
typedef KORD_STATUS (*KORD_SET_MODE)(KORD_DEVICE *Device, uint32_t Mode);

// Format must take four numbers in the order segment, bus, device, function. If the location
// cannot be read, no line is logged at all.
void LogDevice(const char *Format, const KORD_DEVICE *Device)
{
    KEP_DEVICE_LOCATION location = {};
    if (KordGetPciLocation(Device, &location) == KORD_SUCCESS) {
        KORD_LOG_NOTE(Format, location.Segment, location.Bus, KepLocationDevice(&location),
                      KepLocationFunction(&location));
    }
}

// Sets a mode of transmit balancing or S-IOV on every device.
KORD_STATUS SetModes(KORD_LIST *Devices, const char *Word, KORD_SET_MODE Set, const char *Name, const char *SameLine,
                     bool Siov)
{
    // The word is read once, before the walk, so a wrong word is refused before any device is
    // changed.
    uint32_t mode = 0;
    KORD_STATUS status = KordGetRequestedMode(Word, &mode);
    if (status != KORD_SUCCESS) {
        KORD_LOG_FAILURE("KordGetRequestedMode status", status);
        return status;
    }
    // A failing device does not stop the walk. A success leaves result alone and any other status
    // overwrites it, so the last device that did not succeed decides: not implemented, then
    // already set, then success gives KORD_SETTING_ALREADY_SET.
    KORD_STATUS result = KORD_SUCCESS;
    for (KORD_LIST_NODE *walk = KordListGetHead(Devices); walk != nullptr; walk = KordListGetNext(walk)) {
        KORD_DEVICE *device = static_cast<KORD_DEVICE *>(KordListGetItemData(walk));
        status = Set(device, mode);
        if (status == KORD_SUCCESS) {
            continue;
        }
        if (status == KORD_SETTING_ALREADY_SET) {
            KordFprintf(stdout, "%s", SameLine);
            result = KORD_SETTING_ALREADY_SET;
        } else if (status == KORD_NOT_IMPLEMENTED) {
            // Only S-IOV names the device in the log; for transmit balancing the returned status
            // alone tells of missing support.
            if (Siov) {
                LogDevice("S-IOV not supported on the device [%02u:%03u:%03u:%02u]\n", device);
            }
            result = KORD_FEATURE_NOT_SUPPORTED;
        } else {
            KORD_LOG_FAILURE(Name, status);
            if (Siov) {
                LogDevice("Failed on device [%02u:%03u:%03u:%02u]\n", device);
            }
            result = status;
        }
    }
    return result;
}

}  // namespace

// Accepts exactly "enable" and "disable", in lower case. Any other word gives
// KORD_FEATURE_NOT_SUPPORTED and leaves *Mode untouched, so callers must test the status before
// they use the mode.
KORD_STATUS KordGetRequestedMode(const char *Word, uint32_t *Mode)
{
    if (Word == nullptr || Mode == nullptr) {
        return KORD_INVALID_PARAMETER;
    }
    if (std::strcmp(Word, "enable") == 0) {
        *Mode = KORD_MODE_ENABLED;
        return KORD_SUCCESS;
    }
    if (std::strcmp(Word, "disable") == 0) {
        *Mode = KORD_MODE_DISABLED;
        return KORD_SUCCESS;
    }
    return KORD_FEATURE_NOT_SUPPORTED;
}

// Word is not tested here: a null or unknown one is refused by KordGetRequestedMode before the
// walk begins.
KORD_STATUS KordSetDevicesTxbalancing(KORD_LIST *Devices, const char *Word)
{
    KORD_TRACE_ENTRY();
    return SetModes(Devices, Word, KordSetTxbalancing, "KordSetTxbalancing status",
                    "The same Tx balancing setting has been selected - no change is needed.\n", false);
}

KORD_STATUS KordSetDevicesSiovMode(KORD_LIST *Devices, const char *Word)
{
    KORD_TRACE_ENTRY();
    return SetModes(Devices, Word, KordSetSiovMode, "KordSetSiovMode status",
                    "The same SIOV setting has been selected - no change is needed.\n", true);
}

KORD_STATUS KordSetDevicesMaxPower(KORD_LIST *Devices, const char *Power, uint32_t CageIndex)
{
    KORD_TRACE_ENTRY();
    // Guards the CageIndex - 1 below: the type is unsigned, so 0 would wrap to 0xFFFFFFFF and
    // index far outside the cages. A missing -cage arrives as 0 and ends here.
    if (CageIndex < KORD_FIRST_CAGE || CageIndex > KORD_LAST_CAGE) {
        return KORD_VALUE_OUT_OF_RANGE;
    }
    KORD_STATUS result = KORD_SUCCESS;
    for (KORD_LIST_NODE *walk = KordListGetHead(Devices); walk != nullptr; walk = KordListGetNext(walk)) {
        KORD_DEVICE *device = static_cast<KORD_DEVICE *>(KordListGetItemData(walk));
        // Relies on the cage data already in the record; KordSetDevicesFeature calls
        // KordGetDevicesMaxPowerData right before this function. A device without the cage is
        // passed over and the rest are still tried.
        if (device->Cages[CageIndex - 1].Available == 0) {
            // Zeroed because the status of the lookup is ignored: the note is logged in any case.
            KEP_DEVICE_LOCATION location = {};
            (void)KordGetPciLocation(device, &location);
            KORD_LOG_NOTE("Selected cage %d is not available for [%02u:%03u].\n", CageIndex, location.Segment,
                          location.Bus);
            result = KORD_CONFIGURATION_NOT_SUPPORTED;
            continue;
        }
        // The power goes on as the text that was typed, and the cage as an index from 0. As in
        // SetModes, the last device that did not succeed decides the result.
        KORD_STATUS status = KordSetMaxPower(device, Power, CageIndex - 1);
        if (status == KORD_SUCCESS) {
            continue;
        }
        if (status == KORD_NOT_IMPLEMENTED) {
            LogDevice("Max power settings in the device [%02u:%03u:%03u:%02u] are not supported\n", device);
            result = KORD_FEATURE_NOT_SUPPORTED;
        } else if (status == KORD_SETTING_ALREADY_SET) {
            KordFprintf(stdout, "The same max power setting has been selected - no change is needed.\n");
            result = KORD_SETTING_ALREADY_SET;
        } else {
            KORD_LOG_FAILURE("KordSetMaxPower status", status);
            result = status;
        }
    }
    return result;
}

// Unlike the other walks, this one stops at the first unexpected failure of the change itself.
// Devices with a driver problem or out of reach are skipped, and their status becomes the result
// unless a later device overwrites it.
KORD_STATUS KordSetDevicesOption(KORD_LIST *Devices, const char *Option)
{
    KORD_TRACE_ENTRY();
    KORD_STATUS result = KORD_SUCCESS;
    for (KORD_LIST_NODE *walk = KordListGetHead(Devices); walk != nullptr; walk = KordListGetNext(walk)) {
        KORD_DEVICE *device = static_cast<KORD_DEVICE *>(KordListGetItemData(walk));
        // Both driver states are sorted out before the reachability check, so that the result
        // names the driver as the cause.
        if (device->Status == KORD_DEVICE_DRIVER_UNSUPPORTED) {
            KORD_LOG_NOTE("Device does not have a supported driver present.\n");
            result = KORD_BASE_DRIVER_TOO_OLD;
            continue;
        }
        if (device->Status == KORD_DEVICE_NO_DRIVER) {
            KORD_LOG_NOTE("Device does not have a driver present.\n");
            result = KORD_BASE_DRIVER_MISSING;
            continue;
        }
        KORD_STATUS status = _KordCheckDeviceReachable(device);
        if (status != KORD_SUCCESS) {
            result = status;
            continue;
        }
        status = KordSetPortOption(device, Option);
        if (status == KORD_SUCCESS) {
            KordFprintf(stdout, "New configuration was set: %s\n", Option);
            KordFprintf(stdout, "Restart the system to apply the changes.\n");
        } else if (status == KORD_SAME_SETTING_ACTIVE) {
            KordFprintf(stdout, "The same port option has been selected - no change is needed.\n");
            result = KORD_SAME_SETTING_ACTIVE;
        } else if (status == KORD_ALREADY_PENDING) {
            KordFprintf(stdout, "Specified port option is already pending.\n");
            // A pending option is folded into the same status as an active one, so RunOnDevices
            // treats both as nothing to change.
            result = KORD_SAME_SETTING_ACTIVE;
        } else {
            KORD_LOG_FAILURE("KordSetPortOption status", status);
            // Devices earlier in the list keep the option they were just given; the later ones are
            // not tried.
            return status;
        }
    }
    return result;
}

// Picks the change by the first word. For the three named features the second word holds the
// value; any other first word is itself the port option, and the second word and the cage are then
// unused.
KORD_STATUS KordSetDevicesFeature(KORD_LIST *Devices, const char *FirstWord, const char *SecondWord, uint32_t CageIndex)
{
    KORD_TRACE_ENTRY();
    if (FirstWord == nullptr || FirstWord[0] == '\0') {
        return KORD_INVALID_PARAMETER;
    }
    KORD_STATUS status = KORD_SUCCESS;
    // Serves the log line at the end alone, so each branch must set it along with its call.
    const char *name = "KordSetDevicesOption";
    if (std::strcmp(FirstWord, "tx_balancing") == 0) {
        name = "KordSetDevicesTxbalancing";
        status = KordSetDevicesTxbalancing(Devices, SecondWord);
    } else if (std::strcmp(FirstWord, "siov") == 0) {
        name = "KordSetDevicesSiovMode";
        status = KordSetDevicesSiovMode(Devices, SecondWord);
    } else if (std::strcmp(FirstWord, "max_pwr") == 0) {
        name = "KordSetDevicesMaxPower";
        // The maximum power data is read for all devices first; if that fails, no cage is changed.
        status = KordGetDevicesMaxPowerData(Devices);
        if (status == KORD_SUCCESS) {
            status = KordSetDevicesMaxPower(Devices, SecondWord, CageIndex);
        }
    } else {
        status = KordSetDevicesOption(Devices, FirstWord);
    }
    // Already-set statuses are logged here too, and pass unchanged to RunOnDevices, which tells
    // them from real failures.
    if (status != KORD_SUCCESS) {
        KORD_LOG_FAILURE(name, status);
    }
    return status;
}
