// PCI enumeration of the ESXi OS layer: the Mox driver's device list in
// own-driver mode; in driverless mode the /proc/bus/pci tree merged with the
// native base drivers' device lists.
#include <cstring>
#include <dirent.h>
#include <string>
#include <vector>

#include "esxinbasedriver_i.h"
#include "esxindevice_i.h"
#include "esxinmoxdriver_i.h"
#include "esxinosstate_i.h"
#include "kep_platform.h"
#include "kepdebugcategories.h"
#include "kepos_debug.h"
#include "kepos_string.h"


namespace {

const char kProcBusPci[] = "/proc/bus/pci";

// Capacity that holds every device of every native driver.
constexpr uint16_t kAllNativeDevices = KEP_BASE_DRIVER_INTERFACE_COUNT * KEP_BASE_DRIVER_MAX_DEVICES;

// Reads a two-digit hexadecimal name part; false unless the whole text is used.
bool ParseBusName(const char *Text, unsigned *Bus)
{
    int used = 0;
    return std::sscanf(Text, "%02x%n", Bus, &used) == 1 && Text[used] == '\0' && *Bus <= 0xFF;
}

// Reads "DD.F" (two hexadecimal digits, a dot, the function in hexadecimal);
// the function is read with at most eight digits, so it cannot overflow, and
// a longer name leaves text unread and is refused.
bool ParseFunctionName(const char *Text, unsigned *Device, unsigned *Function)
{
    int used = 0;
    return std::sscanf(Text, "%02x.%8x%n", Device, Function, &used) == 2 && Text[used] == '\0' && *Device < 32 &&
           *Function < 8;
}

// Walks /proc/bus/pci: one entry per function file of each bus directory.
KEP_STATUS WalkProcFs(std::vector<KEP_DEVICE_LOCATION> *Found, uint32_t *Seen)
{
    *Seen = 0;
    std::string root = KepPlatHostPath(kProcBusPci);
    DIR *top = opendir(root.c_str());
    if (top == nullptr) {
        return KEP_STATUS_INITIALIZATION_FAILED;
    }
    while (struct dirent *busEntry = readdir(top)) {
        if (busEntry->d_name[0] == '.' || std::strcmp(busEntry->d_name, "devices") == 0) {
            continue;
        }
        unsigned bus = 0;
        if (!ParseBusName(busEntry->d_name, &bus)) {
            continue;
        }
        char busPath[64];
        KepPrintStringFormattedSafe(busPath, sizeof(busPath), "%s/%02x", kProcBusPci, bus);
        DIR *busDirectory = opendir(KepPlatHostPath(busPath).c_str());
        if (busDirectory == nullptr) {
            continue;
        }
        while (struct dirent *functionEntry = readdir(busDirectory)) {
            if (functionEntry->d_name[0] == '.') {
                continue;
            }
            (*Seen)++;
            unsigned device = 0;
            unsigned function = 0;
            if (ParseFunctionName(functionEntry->d_name, &device, &function)) {
                KEP_DEVICE_LOCATION location = {};
                location.Bus = static_cast<uint8_t>(bus);
                location.DeviceFunction = KepMakeDeviceFunction(device, function);
                location.AccessRoute = KEP_ACCESS_ROUTE_PCI_FILE_SYSTEM;
                Found->push_back(location);
            }
        }
        closedir(busDirectory);
    }
    closedir(top);
    return KEP_SUCCESS;
}

// Writes the fields the enumeration owns; the caller's other bytes stay.
void StoreFunction(const KEP_DEVICE_LOCATION &Function, KEP_DEVICE_LOCATION *Location)
{
    Location->Bus = Function.Bus;
    Location->DeviceFunction = Function.DeviceFunction;
    Location->Segment = 0;
    Location->AccessRoute = Function.AccessRoute;
    Location->NativeFlag = Function.NativeFlag;
}

KEP_STATUS ReadDriverlessLocations(KEP_DEVICE_LOCATION *Locations, uint16_t *Count)
{
    const uint32_t capacity = Locations == nullptr ? 0 : *Count;
    std::vector<KEP_DEVICE_LOCATION> found;
    uint32_t seen = 0;
    KEP_STATUS procStatus = WalkProcFs(&found, &seen);
    if (procStatus != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_OS, "Cannot read Device Locations from SysFs: %s\n",
                      KepGetStatusCodeTextOrEmpty(procStatus));
        found.clear();
    }
    std::vector<KEP_DEVICE_LOCATION> native(kAllNativeDevices);
    uint16_t nativeCount = kAllNativeDevices;
    KEP_STATUS nativeStatus = _KepOsSpecReadDeviceLocationsFromBaseDrivers(native.data(), &nativeCount);
    KEP_STATUS status = KEP_SUCCESS;
    if (nativeStatus != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_OS, "Cannot read Device Locations from Native Base Drivers: %s\n",
                      KepGetStatusCodeTextOrEmpty(nativeStatus));
        status = procStatus == KEP_SUCCESS ? KEP_SUCCESS : nativeStatus;
        nativeCount = 0;
    }
    uint32_t merged = nativeCount < kAllNativeDevices ? nativeCount : kAllNativeDevices;
    _KepMergeNativeDeviceLocations(&found, native.data(), merged);
    for (uint32_t i = 0; i < found.size() && i < capacity; i++) {
        StoreFunction(found[i], &Locations[i]);
    }
    *Count = static_cast<uint16_t>(found.size() < 0xFFFF ? found.size() : 0xFFFF);
    return status;
}

} // namespace

// A function that a native driver reports is listed once, on the driver's
// route, in the place where /proc/bus/pci listed it; when two drivers list
// it, the later slot wins (as the device-handle look-up does).
void _KepMergeNativeDeviceLocations(std::vector<KEP_DEVICE_LOCATION> *Found, const KEP_DEVICE_LOCATION *Native,
                                    uint32_t Count)
{
    for (uint32_t i = 0; i < Count; i++) {
        KEP_DEVICE_LOCATION function = {};
        function.Bus = Native[i].Bus;
        function.DeviceFunction = Native[i].DeviceFunction;
        function.AccessRoute = Native[i].AccessRoute;
        function.NativeFlag = 1;
        bool merged = false;
        for (auto &known : *Found) {
            if (known.Bus == function.Bus && known.DeviceFunction == function.DeviceFunction) {
                known.AccessRoute = function.AccessRoute;
                known.NativeFlag = 1;
                merged = true;
                break;
            }
        }
        if (!merged) {
            Found->push_back(function);
        }
    }
}

KEP_STATUS _KepOsSpecReadDeviceLocationsFromProcFs(KEP_DEVICE_LOCATION *Locations, uint16_t *Count)
{
    if (Count == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    const uint32_t capacity = Locations == nullptr ? 0 : *Count;
    std::vector<KEP_DEVICE_LOCATION> found;
    uint32_t seen = 0;
    KEP_STATUS status = WalkProcFs(&found, &seen);
    for (uint32_t i = 0; i < found.size() && i < capacity; i++) {
        StoreFunction(found[i], &Locations[i]);
    }
    *Count = static_cast<uint16_t>(status == KEP_SUCCESS ? seen : 0);
    return status;
}

KEP_STATUS _KepOsSpecReadDeviceLocations(KEP_DEVICE_LOCATION *Locations, uint16_t *Count)
{
    if (Count == nullptr) {
        KepDebugPrint(KEP_DEBUG_OS, "Parameter is invalid: %p, %p (%d)\n", static_cast<void *>(Locations),
                      static_cast<void *>(Count), 0);
        return KEP_INVALID_PARAMETER;
    }
    if (!_KepOsSpecIsDriverlessMode()) {
        return _KepMoxReadDeviceLocations(Locations, Count);
    }
    return ReadDriverlessLocations(Locations, Count);
}

uint16_t _KepOsSpecGetDeviceLocationsCount(void)
{
    if (!_KepOsSpecIsDriverlessMode()) {
        return _KepMoxGetDeviceCount();
    }
    uint16_t count = 0;
    KEP_STATUS status = _KepOsSpecReadDeviceLocations(nullptr, &count);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_OS, "_KepOsSpecGetDeviceLocationsCount: Cannot read PCI devices. KepStatus = 0x%x\n",
                      status);
        return 0;
    }
    return count;
}
