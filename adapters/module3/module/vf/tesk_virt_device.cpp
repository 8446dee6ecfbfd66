// The module entry operations of a VF location: whether a location is a VF,
// and the VF's device record built from its parent's.
#include <cstring>

#include "device_i.h"
#include "kepdebugcategories.h"
#include "kepmoduleglue.h"
#include "kepos_debug.h"
#include "kepos_memory.h"
#include "tesk_virt.h"

namespace {
constexpr uint16_t kVfDeviceIdJ23 = 0x10ED;
constexpr uint16_t kVfDeviceIdJ46 = 0x1515;
constexpr uint32_t kNetworkClass = 2;

// The VF device ID of a parent's MAC type, or 0 for a generation without VFs.
uint16_t VfDeviceIdOf(const KEP_DEVICE *Parent)
{
    KEP_VENDOR_INFORMATION identity = {};
    (void)KepGetVendorInformationFromKepDevice(Parent, &identity);
    PCI_DEVICE image = {};
    (void)KepApplyVendorInformationToPciDevice(&image, &identity);
    switch (_KepTeskGetMacTypeFromPci(&image)) {
    case KEP_MAC_TYPE_10G_J23:
        return kVfDeviceIdJ23;
    case KEP_MAC_TYPE_10G_J46:
        return kVfDeviceIdJ46;
    default:
        return 0;
    }
}

KEP_STATUS BuildRecord(const KEP_DEVICE_LOCATION *Location, KEP_DEVICE *Device, KEP_DEVICE *Parent,
                       KEP_DEVICE_LOCATION *ParentLocation)
{
    KEP_STATUS status = KepGetDeviceLocationFromPciExpressSlot(Location->AccessRoute, ParentLocation);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_INIT, "KepGetDeviceLocationFromPciExpressSlot failed 0x%08x\n", status);
        return status;
    }
    status = KepGetDeviceInformation(*ParentLocation, Parent);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_INIT, "KepGetDeviceInformation for parent device failed 0x%08x\n", status);
        return status;
    }
    const uint16_t vfDeviceId = VfDeviceIdOf(Parent);
    if (vfDeviceId == 0) {
        KepDebugPrint(KEP_DEBUG_INIT, "Couldn't find a matching MAC type for the parent device: 0x%04x\n",
                      static_cast<unsigned>(Parent->DeviceId));
        return KEP_STATUS_INVALID_PCI_SLOT;
    }
    std::memset(Device, 0, sizeof(*Device));
    Device->KindTag = KEP_DEVICE_TAG;
    Device->ClassCode = kNetworkClass;
    Device->SubClass = kNetworkClass;
    std::memcpy(&Device->Location, Location, sizeof(*Location));
    Device->ResourceCount = Parent->ResourceCount;
    std::memcpy(Device->Resources, Parent->Resources, sizeof(Device->Resources));
    Device->VendorId = Parent->VendorId;
    Device->SubsystemVendorId = Parent->SubsystemVendorId;
    Device->SubsystemId = Parent->SubsystemId;
    Device->RevisionId = Parent->RevisionId;
    Device->DeviceId = vfDeviceId;
    return KEP_SUCCESS;
}
} // namespace

uint8_t _KepTeskIsVirtualDevice(const KEP_DEVICE_LOCATION *Location)
{
    return _KepModuleVirtualFunctionOfLocation(Location);
}

KEP_STATUS _KepTeskGetVirtualDeviceInformation(const KEP_DEVICE_LOCATION *Location, KEP_DEVICE *Device)
{
    if (Location == nullptr || Device == nullptr || Location->VirtualFunction == 0) {
        return KEP_STATUS_INVALID_PCI_SLOT;
    }
    auto *parent = static_cast<KEP_DEVICE *>(KEP_ALLOCATE(sizeof(KEP_DEVICE)));
    auto *parentLocation = static_cast<KEP_DEVICE_LOCATION *>(KEP_ALLOCATE(sizeof(KEP_DEVICE_LOCATION)));
    KEP_STATUS status = KEP_STATUS_RESOURCE_ALLOCATION_FAILED;
    if (parent != nullptr && parentLocation != nullptr) {
        std::memset(parent, 0, sizeof(*parent));
        std::memset(parentLocation, 0, sizeof(*parentLocation));
        status = BuildRecord(Location, Device, parent, parentLocation);
    }
    if (parent != nullptr) {
        KEP_FREE(parent);
    }
    if (parentLocation != nullptr) {
        KEP_FREE(parentLocation);
    }
    return status;
}
