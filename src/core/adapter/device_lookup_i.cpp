// Look-ups of locations among the enumerated functions, the bus scan they
// use, and the device-ID override registry.
#include <cstring>
#include <vector>

#include "device_i.h"
#include "kepdebugcategories.h"
#include "kepos_debug.h"
#include "keposspec.h"
#include "kepvendorid.h"


namespace {
constexpr uint32_t kScanAttempts = 5;

struct OverrideEntry {
    uint16_t DeviceId; // 0: empty
    KEP_DEVICE_LOCATION Location;
};
OverrideEntry g_overrides[KEP_DEVICE_ID_OVERRIDE_ENTRIES];

bool SameFunction(const KEP_DEVICE_LOCATION &First, const KEP_DEVICE_LOCATION &Second)
{
    return First.Bus == Second.Bus && First.DeviceFunction == Second.DeviceFunction &&
           First.Segment == Second.Segment;
}

// Every enumerated location; false when there is none or no memory.
bool EnumerateAll(std::vector<KEP_DEVICE_LOCATION> *Locations)
{
    uint32_t count = KepGetDeviceCount();
    if (count == 0) {
        return false;
    }
    Locations->assign(count, KEP_DEVICE_LOCATION{});
    KEP_STATUS status = KepScanForDevices(Locations->data(), &count);
    if (status != KEP_SUCCESS) {
        return false;
    }
    Locations->resize(count < Locations->size() ? count : Locations->size());
    return true;
}
} // namespace

KEP_STATUS KepScanPciBus(KEP_DEVICE_LOCATION *Locations, uint32_t *Count)
{
    if (Count == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    KEP_STATUS status = KEP_SUCCESS;
    const uint32_t capacity = *Count;
    for (uint32_t attempt = 0; attempt < kScanAttempts; attempt++) {
        if (attempt > 0) {
            KepDebugPrint(KEP_DEBUG_BUS_SCAN, "%s: Reattempting scan of PCI bus - no devices were located.\n",
                          "KepScanPciBus");
        }
        if (Locations == nullptr) {
            *Count = _KepOsSpecGetDeviceLocationsCount();
            status = KEP_STATUS_NOT_ENOUGH_SPACE;
        } else {
            uint16_t count = static_cast<uint16_t>(capacity < 0xFFFF ? capacity : 0xFFFF);
            status = _KepOsSpecReadDeviceLocations(Locations, &count);
            *Count = count;
        }
        if (*Count != 0) {
            break;
        }
    }
    return status;
}

KEP_STATUS KepScanForDevices(KEP_DEVICE_LOCATION *Locations, uint32_t *Count)
{
    if (Count == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    KEP_STATUS status = KepScanPciBus(Locations, Count);
    return status == KEP_SUCCESS || *Count != 0 ? KEP_SUCCESS : status;
}

uint32_t KepGetDeviceCount(void)
{
    uint32_t count = 0;
    return KepScanPciBus(nullptr, &count) == KEP_STATUS_NOT_ENOUGH_SPACE ? count : 0;
}

KEP_STATUS _KepOsSpecGetDeviceLocations(KEP_DEVICE_LOCATION *Locations, uint32_t *Count)
{
    return KepScanPciBus(Locations, Count);
}

KEP_STATUS _KepCompleteDeviceLocation(const KEP_DEVICE_LOCATION *Location, KEP_DEVICE_LOCATION *Completed)
{
    if (Location == nullptr || Completed == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    if (KepIsKepDeviceLocation(Location)) {
        // A location the access layer built itself (its kind tag is set) is
        // not among the enumerated ones: kept as it is.
        *Completed = *Location;
        return KEP_SUCCESS;
    }
    std::vector<KEP_DEVICE_LOCATION> all;
    if (!EnumerateAll(&all)) {
        return KEP_STATUS_DEVICE_NOT_FOUND;
    }
    for (const auto &candidate : all) {
        if (SameFunction(candidate, *Location)) {
            *Completed = candidate;
            return KEP_SUCCESS;
        }
    }
    return KEP_STATUS_DEVICE_NOT_FOUND;
}

KEP_STATUS KepGetDeviceLocationFromPciDevice(const PCI_DEVICE *Image, KEP_DEVICE_LOCATION *Location)
{
    if (Image == nullptr || Location == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    uint32_t count = KepGetDeviceCount();
    if (count == 0) {
        return KEP_STATUS_DEVICE_NOT_FOUND;
    }
    std::vector<KEP_DEVICE_LOCATION> all(count);
    if (KepScanForDevices(all.data(), &count) != KEP_SUCCESS) {
        return KEP_STATUS_DEVICE_NOT_FOUND;
    }
    all.resize(count < all.size() ? count : all.size());
    for (const auto &candidate : all) {
        KEP_DEVICE device;
        if (KepGetDeviceInformation(candidate, &device) != KEP_SUCCESS) {
            return KEP_STATUS_DEVICE_NOT_FOUND;
        }
        if (device.VendorId == Image->VendorId && device.DeviceId == Image->DeviceId &&
            device.SubsystemVendorId == Image->SubsystemVendorId && device.SubsystemId == Image->SubsystemId &&
            device.RevisionId == Image->RevisionId) {
            *Location = candidate;
            return KEP_SUCCESS;
        }
    }
    return KEP_STATUS_DEVICE_NOT_FOUND;
}

KEP_STATUS KepGetDeviceLocationFromPciExpressSlot(uint32_t Slot, KEP_DEVICE_LOCATION *Location)
{
    if (Location == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    std::vector<KEP_DEVICE_LOCATION> all;
    if (!EnumerateAll(&all)) {
        return KEP_STATUS_DEVICE_NOT_FOUND;
    }
    for (const auto &candidate : all) {
        if (candidate.Bus == (Slot & 0xFF) && candidate.DeviceFunction == ((Slot >> 8) & 0xFF)) {
            *Location = candidate;
            return KEP_SUCCESS;
        }
    }
    return KEP_STATUS_DEVICE_NOT_FOUND;
}

KEP_STATUS KepSetDeviceIdOverride(const KEP_DEVICE_LOCATION *Location, uint16_t DeviceId, void *Record)
{
    if (Location == nullptr || DeviceId == 0) {
        return KEP_INVALID_PARAMETER;
    }
    OverrideEntry *entry = nullptr;
    for (auto &candidate : g_overrides) {
        if (candidate.DeviceId == 0 || SameFunction(candidate.Location, *Location)) {
            entry = &candidate;
            break;
        }
    }
    if (entry == nullptr) {
        return KEP_STATUS_NOT_ENOUGH_SPACE;
    }
    entry->DeviceId = DeviceId;
    entry->Location = *Location;
    if (Record != nullptr) {
        if (KepIsKepDevice(Record)) {
            KEP_DEVICE *device = static_cast<KEP_DEVICE *>(Record);
            device->DeviceId = DeviceId;
            if (device->VendorId != KEP_OVERRIDE_KEPT_VENDOR_ID) {
                device->VendorId = KEP_VENDOR_ID;
            }
        } else {
            PCI_DEVICE *image = static_cast<PCI_DEVICE *>(Record);
            image->DeviceId = DeviceId;
            image->VendorId = KEP_VENDOR_ID;
        }
    }
    return KEP_SUCCESS;
}

KEP_STATUS _KepGetDeviceIdOverride(const KEP_DEVICE_LOCATION *Location, uint16_t *DeviceId)
{
    if (Location == nullptr || DeviceId == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    for (const auto &entry : g_overrides) {
        if (entry.DeviceId != 0 && std::memcmp(&entry.Location, Location, 8) == 0) {
            *DeviceId = entry.DeviceId;
            return KEP_SUCCESS;
        }
    }
    return KEP_STATUS_DEVICE_NOT_FOUND;
}

void _KepClearDeviceIdOverrides(void) { std::memset(g_overrides, 0, sizeof(g_overrides)); }
