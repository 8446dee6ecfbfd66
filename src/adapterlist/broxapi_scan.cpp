// Building the adapter list: the bus scan with its filters and the PCI-ID
// filter, list generation, and adding single locations to a list.
#include <cstring>

#include "broxapi.h"
#include "broxapi_i.h"
#include "kepdebugcategories.h"
#include "kepmodule.h"
#include "kepos_debug.h"
#include "kepos_memory.h"
#include "pci_i.h"

namespace {

// The process-wide PCI-ID filter: the caller's rows and their count.
const BROX_ADAPTER_ID_FILTER *g_idFilterRows = nullptr;
uint32_t g_idFilterCount = 0;

bool IsSupportedDevice(const KEP_DEVICE *Device)
{
    KEP_VENDOR_INFORMATION identity;
    std::memset(&identity, 0, sizeof(identity));
    KEP_STATUS status = KepGetVendorInformationFromKepDevice(Device, &identity);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "KepGetVendorInformationFromKepDevice failed (Error %X)!\n", status);
    }
    KEP_MODULE_ID module = KEP_MODULE_ID_NONE;
    return KepFindModuleForDeviceIds(&identity, &module);
}

bool IsAdmittedByFilter(uint32_t Filter, const KEP_DEVICE_LOCATION *Location, const KEP_DEVICE *Device)
{
    switch (Filter) {
    case BROX_FILTER_ALL_DEVICES:
        return true;
    case BROX_FILTER_NETWORK_CONTROLLERS:
        return Device->ClassCode == 2;
    case BROX_FILTER_SUPPORTED_DEVICES:
        return IsSupportedDevice(Device);
    case BROX_FILTER_MODULE_CLASS_DEVICES:
        return KepIsModuleClassDevice(Location);
    case BROX_FILTER_40G_AND_100G_DEVICES:
        return KepIsDeviceSupportedByModule(Location, KEP_MODULE_ID_40G) ||
               KepIsDeviceSupportedByModule(Location, KEP_MODULE_ID_100G);
    default:
        return false;
    }
}

bool FieldMatches(uint16_t Row, uint16_t Value) { return Row == BROX_ID_FILTER_ANY || Row == Value; }

}  // namespace

KEP_STATUS BroxSetAdapterIdFilter(const BROX_ADAPTER_ID_FILTER *Rows, uint32_t Count)
{
    if (Rows == g_idFilterRows || Count == g_idFilterCount) {
        return KEP_INVALID_PARAMETER;
    }
    g_idFilterRows = Rows;
    g_idFilterCount = Count;
    return KEP_SUCCESS;
}

KEP_STATUS BroxClearAdapterIdFilter(void)
{
    g_idFilterRows = nullptr;
    g_idFilterCount = 0;
    return KEP_SUCCESS;
}

bool _BroxIsAdmittedByIdFilter(const KEP_DEVICE *Device)
{
    if (g_idFilterRows == nullptr || g_idFilterCount == 0) {
        return true;
    }
    for (uint32_t i = 0; i < g_idFilterCount; i++) {
        const BROX_ADAPTER_ID_FILTER &row = g_idFilterRows[i];
        if (FieldMatches(row.VendorId, Device->VendorId) && FieldMatches(row.DeviceId, Device->DeviceId) &&
            FieldMatches(row.SubVendorId, Device->SubsystemVendorId) &&
            FieldMatches(row.SubDeviceId, Device->SubsystemId)) {
            return true;
        }
    }
    return false;
}

void _BroxScanForAdapters(uint32_t Filter, uint8_t Initialize, BROX_ADAPTER_LIST *List)
{
    const char *initializeText = Initialize ? "Initialize" : "Do not Initialize";
    if (List == nullptr) {
        KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s(%u, %s, %s)\n", "_BroxScanForAdapters", Filter, initializeText,
                      "Null");
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Empty adapter list provided\n");
        return;
    }
    KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s(%u, %s, %s)\n", "_BroxScanForAdapters", Filter, initializeText,
                  "Not Null");
    if (*List != nullptr) {
        BroxFreeAdapterList(List);
    }

    uint32_t capacity = KepGetDeviceCount();
    if (capacity == 0) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "No devices detected on the bus\n");
        return;
    }
    KEP_DEVICE_LOCATION *locations = _BroxAllocateLocations(capacity);
    if (locations == nullptr) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Unable to allocate memory for scanning the bus\n");
        return;
    }
    uint32_t found = capacity;
    KEP_STATUS status = KepScanForDevices(locations, &found);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Unable to scan the bus (Error 0x%X)\n", status);
        found = 0;
    } else if (found > capacity) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN,
                      "Device count returned by KepScanForDevices (%u) is bigger than the allowed maximum (%u)\n",
                      found, capacity);
        found = 0;
    }

    for (uint32_t i = 0; i < found; i++) {
        KEP_DEVICE device;
        status = KepGetDeviceInformation(locations[i], &device);
        if (status != KEP_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_BUS_SCAN, "KepGetDeviceInformation failed (Error %X)!\n", status);
            continue;
        }
        if (!IsAdmittedByFilter(Filter, &locations[i], &device) || !_BroxIsAdmittedByIdFilter(&device)) {
            continue;
        }
        BroxNodeImage image = _BroxAllocateNodeImage();
        if (image == nullptr) {
            continue;
        }
        // A node that cannot be opened is listed all the same, without a handle.
        (void)BroxInitializeAdapterNodeSafe(locations[i], &device, sizeof(device), Initialize, 0, image.get());
        _BroxListNodeImage(List, image.get());
    }
    KEP_FREE(locations);
    KepDebugPrint(KEP_DEBUG_ENTRY, "Exiting %s\n", "_BroxScanForAdapters");
}

KEP_STATUS BroxGenerateAdapterList(uint32_t Filter, uint8_t Initialize, BROX_ADAPTER_LIST *List)
{
    _BroxScanForAdapters(Filter, Initialize, List);
    if (List == nullptr || *List == nullptr) {
        return BROX_STATUS_ADAPTER_LIST_NOT_GENERATED;
    }
    _BroxSortAdapterList(List);
    return KEP_SUCCESS;
}

BROX_ADAPTER_NODE *BroxAddPciLocationToList(BROX_ADAPTER_LIST *List, KEP_DEVICE_LOCATION Location,
                                            const PCI_DEVICE *Image, uint8_t Initialize, uint32_t Flags)
{
    if (List == nullptr) {
        KepDebugPrint(KEP_DEBUG_FAILURE, "AdapterList is NULL (in %s)\n", "BroxAddPciLocationToList");
        return nullptr;
    }
    BroxNodeImage image = _BroxAllocateNodeImage();
    if (image == nullptr) {
        KepDebugPrint(KEP_DEBUG_FAILURE, "Failed to allocate memory for Adapter Node (in %s)\n",
                      "BroxAddPciLocationToList");
        return nullptr;
    }
    PCI_DEVICE configuration;
    if (Image != nullptr) {
        std::memcpy(&configuration, Image, sizeof(configuration));
    } else {
        uint32_t dwords[sizeof(PCI_DEVICE) / 4] = {};
        // A location whose configuration space cannot be read is listed with
        // a zeroed image, the same way a node that cannot be opened is listed.
        (void)KepReadPciConfigSpace(Location, dwords, sizeof(dwords) / 4);
        KepPciDeviceFromDwords(dwords, sizeof(dwords) / 4, &configuration);
    }
    // A node that cannot be opened is listed all the same, without a handle.
    (void)BroxInitializeAdapterNodeSafe(Location, &configuration, sizeof(configuration), Initialize, Flags, image.get());
    std::memcpy(&image->PciDevice, &configuration, sizeof(configuration));
    return _BroxListNodeImage(List, image.get());
}

BROX_ADAPTER_NODE *BroxAddDeviceLocationToList(BROX_ADAPTER_LIST *List, KEP_DEVICE_LOCATION Location,
                                               const KEP_DEVICE *Device, uint8_t Initialize, uint32_t Flags)
{
    const char *name = "BroxAddDeviceLocationToList";
    if (List == nullptr) {
        KepDebugPrint(KEP_DEBUG_FAILURE, "AdapterList is NULL (in %s)\n", name);
        return nullptr;
    }
    BroxNodeImage image = _BroxAllocateNodeImage();
    if (image == nullptr) {
        KepDebugPrint(KEP_DEBUG_FAILURE, "Failed to allocate memory for Adapter Node (in %s)\n", name);
        return nullptr;
    }
    KEP_DEVICE record;
    if (Device != nullptr) {
        std::memcpy(&record, Device, sizeof(record));
    } else {
        KEP_STATUS status = KepGetDeviceInformation(Location, &record);
        if (status != KEP_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_FAILURE, "KepGetDeviceInformation returned error 0x%X (in %s)\n", status, name);
            return nullptr;
        }
    }
    KEP_STATUS status =
        BroxInitializeAdapterNodeSafe(Location, &record, sizeof(record), Initialize, Flags, image.get());
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FAILURE, "BroxInitializeAdapterNodeSafe returned error 0x%X (in %s)\n", status, name);
        _BroxReleaseImageIfOpen(image.get());
        return nullptr;
    }
    status = KepGetPciDeviceFromKepDevice(&record, &image->PciDevice);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FAILURE, "KepGetPciDeviceFromKepDevice returned error 0x%X (in %s)\n", status, name);
        _BroxReleaseImageIfOpen(image.get());
        return nullptr;
    }
    std::memcpy(&image->KepDevice, &record, sizeof(record));
    return _BroxListNodeImage(List, image.get());
}

void BroxResetLayerStateForTest(void)
{
    (void)BroxClearAdapterIdFilter();
    (void)BroxClearMultipleAdapterTable();
}
