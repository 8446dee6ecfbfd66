// Shared body of the module entry functions. The scratch records are
// allocated per call and freed before returning; allocation failures answer
// "not supported" (or KEP_STATUS_INVALID_PCI_SLOT for the MAC type) without
// logging.
#include "kepmoduleglue.h"

#include <cstring>

#include "kepos_debug.h"
#include "kepos_memory.h"
#include "pci_i.h"

namespace {
constexpr uint32_t kHeaderDwords = 16;
}

KEP_STATUS _KepModuleReadImage(const KEP_DEVICE_LOCATION *Location, PCI_DEVICE *Image)
{
    if (KepIsKepDeviceLocation(Location)) {
        auto *device = static_cast<KEP_DEVICE *>(KEP_ALLOCATE(sizeof(KEP_DEVICE)));
        if (device == nullptr) {
            return KEP_STATUS_RESOURCE_ALLOCATION_FAILED;
        }
        KEP_STATUS status = KepGetDeviceInformation(*Location, device);
        if (status == KEP_SUCCESS) {
            status = KepGetPciDeviceFromKepDevice(device, Image);
        }
        KEP_FREE(device);
        return status;
    }
    uint32_t dwords[kHeaderDwords] = {};
    KEP_STATUS status = KepReadPciConfigSpace(*Location, dwords, kHeaderDwords);
    if (status == KEP_SUCCESS) {
        KepPciDeviceFromDwords(dwords, kHeaderDwords, Image);
    }
    return status;
}

bool _KepModuleIsDeviceSupported(const KEP_DEVICE_LOCATION *Location, KEP_IDENTITY_CHECK Check)
{
    if (Location == nullptr) {
        return false;
    }
    auto *image = static_cast<PCI_DEVICE *>(KEP_ALLOCATE(sizeof(PCI_DEVICE)));
    if (image == nullptr) {
        return false;
    }
    const bool supported = _KepModuleReadImage(Location, image) == KEP_SUCCESS && Check(image);
    KEP_FREE(image);
    return supported;
}

bool _KepModuleIsDeviceIdSupported(const KEP_VENDOR_INFORMATION *Identity, KEP_IDENTITY_CHECK Check)
{
    if (Identity == nullptr) {
        return false;
    }
    auto *image = static_cast<PCI_DEVICE *>(KEP_ALLOCATE(sizeof(PCI_DEVICE)));
    if (image == nullptr) {
        return false;
    }
    image->VendorId = Identity->VendorId;
    image->DeviceId = Identity->DeviceId;
    image->RevisionId = Identity->RevisionId;
    image->SubsystemVendorId = Identity->SubsystemVendorId;
    image->SubsystemId = Identity->SubsystemId;
    const bool supported = Check(image);
    KEP_FREE(image);
    return supported;
}

KEP_STATUS _KepModuleGetMacType(const KEP_DEVICE_LOCATION *Location, uint64_t *MacType,
                                KEP_MAC_TYPE_OF_IMAGE MacTypeOf)
{
    if (Location == nullptr || MacType == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    *MacType = 0;
    auto *image = static_cast<PCI_DEVICE *>(KEP_ALLOCATE(sizeof(PCI_DEVICE)));
    if (image == nullptr) {
        return KEP_STATUS_INVALID_PCI_SLOT;
    }
    uint32_t dwords[kHeaderDwords] = {};
    KEP_STATUS status = KepReadPciConfigSpace(*Location, dwords, kHeaderDwords);
    if (status == KEP_SUCCESS) {
        KepPciDeviceFromDwords(dwords, kHeaderDwords, image);
        *MacType = MacTypeOf(image);
    }
    KEP_FREE(image);
    return status;
}

uint8_t _KepModuleVirtualFunctionOfLocation(const KEP_DEVICE_LOCATION *Location)
{
    return Location != nullptr && KepIsKepDeviceLocation(Location) ? Location->VirtualFunction : 0;
}

bool _KepModuleIsVirtualFunctionLocation(const KEP_DEVICE_LOCATION *Location)
{
    return _KepModuleVirtualFunctionOfLocation(Location) != 0;
}

void *_KepModuleRegisterSetAddress(const KEP_ADAPTER_STRUCTURE *Adapter, uint64_t *PhysicalAddress)
{
    if (Adapter == nullptr) {
        return nullptr;
    }
    if (PhysicalAddress != nullptr) {
        *PhysicalAddress = Adapter->RegisterPhysicalAddress;
    }
    return Adapter->MappedRegisterBase;
}

KEP_STATUS _KepModuleInitializeAdapter(KEP_DEVICE_LOCATION Location, KEP_DEVICE *Device, KEP_ADAPTER_HANDLE *Handle,
                                       uint32_t InitFlags, bool (*IsSupported)(const KEP_DEVICE_LOCATION *),
                                       KEP_FAMILY_INITIALIZER PfInitializer, KEP_FAMILY_INITIALIZER VfInitializer)
{
    if (!IsSupported(&Location)) {
        return KEP_STATUS_WRONG_MODULE_FOR_DEVICE;
    }
    if (VfInitializer != nullptr && _KepModuleIsVirtualFunctionLocation(&Location)) {
        return VfInitializer(&Location, Device, Handle, InitFlags);
    }
    return PfInitializer(&Location, Device, Handle, InitFlags);
}

KEP_STATUS _KepModuleGetBrandingString(const KEP_DEVICE_LOCATION *Location, char *Buffer, uint32_t *Length,
                                       bool (*IsSupported)(const KEP_DEVICE_LOCATION *),
                                       const KEP_BRANDING_ROW *Table, uint32_t RowCount)
{
    if (!IsSupported(Location)) {
        return KEP_STATUS_WRONG_MODULE_FOR_DEVICE;
    }
    return _KepGetBrandingStringByLocation(Location, Buffer, Length, Table, RowCount);
}

bool _KepModuleIsClassDevice(const KEP_DEVICE_LOCATION *Location, const uint16_t *DeviceIds, uint32_t Count)
{
    if (Location == nullptr) {
        return false;
    }
    auto *device = static_cast<KEP_DEVICE *>(KEP_ALLOCATE(sizeof(KEP_DEVICE)));
    if (device == nullptr) {
        return false;
    }
    bool listed = false;
    if (KepGetDeviceInformation(*Location, device) == KEP_SUCCESS) {
        for (uint32_t i = 0; i < Count && !listed; i++) {
            listed = device->DeviceId == DeviceIds[i];
        }
    }
    KEP_FREE(device);
    return listed;
}

void _KepModuleGetImageIdentity(const PCI_DEVICE *Image, KEP_VENDOR_INFORMATION *Identity)
{
    std::memset(Identity, 0, sizeof(*Identity));
    Identity->VendorId = Image->VendorId;
    Identity->DeviceId = Image->DeviceId;
    Identity->SubsystemVendorId = Image->SubsystemVendorId;
    Identity->SubsystemId = Image->SubsystemId;
    Identity->RevisionId = Image->RevisionId;
}

KEP_STATUS _KepModuleInitializeWithoutOperations(const char *Name, const KEP_DEVICE_LOCATION *Location,
                                                 KEP_DEVICE *Device, KEP_ADAPTER_HANDLE *Handle,
                                                 uint32_t InitFlags, KEP_MAC_TYPE_OF_IMAGE MacTypeOf)
{
    (void)InitFlags;
    if (Location == nullptr || Device == nullptr || Handle == nullptr) {
        KepDebugPrint(0x200, "%s Error: Invalid parameters.\n", Name);
        return KEP_INVALID_PARAMETER;
    }
    auto *adapter = static_cast<KEP_ADAPTER_STRUCTURE *>(*Handle);
    if (adapter == nullptr) {
        KepDebugPrint(0x200, "Invalid adapter handle\n");
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    KEP_VENDOR_INFORMATION identity = {};
    (void)KepGetVendorInformationFromKepDevice(Device, &identity);
    PCI_DEVICE image = {};
    (void)KepApplyVendorInformationToPciDevice(&image, &identity);
    adapter->MacType = MacTypeOf(&image);
    return KEP_SUCCESS;
}

KEP_STATUS _KepModuleVirtualDeviceInformationNotBuilt(const KEP_DEVICE_LOCATION *Location, KEP_DEVICE *Device)
{
    (void)Location;
    (void)Device;
    return KEP_STATUS_NOT_IMPLEMENTED;
}
