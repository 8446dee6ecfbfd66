// The 40-gigabit family module: its identity services and the ten module
// entry functions through which the access core reaches it.
#include "module5.h"

#include "dorv_devids.h"
#include "kepmoduleglue.h"

const uint16_t _KepDorvClassDeviceIds[] = {0x1583, 0x1584, 0x1585, 0x374C, 0x37CC,
                                           0x37CE, 0x37CF, 0x37D0, 0x37D1, 0x37D2};
const uint32_t _KepDorvClassDeviceIdCount = sizeof(_KepDorvClassDeviceIds) / sizeof(_KepDorvClassDeviceIds[0]);

uint64_t _KepDorvMacTypeFromSharedMacType(uint32_t SharedMacType)
{
    switch (SharedMacType) {
    case DORV_MAC_GENERATION_1:
        return KEP_MAC_TYPE_40G_GENERATION_1;
    case DORV_MAC_GENERATION_1_VF:
    case DORV_MAC_GENERATION_2_VF:
        return KEP_MAC_TYPE_40G_VF;
    case DORV_MAC_GENERATION_2:
        return KEP_MAC_TYPE_40G_GENERATION_2;
    default:
        return 0;
    }
}

uint64_t _KepDorvGetMacTypeFromPci(const PCI_DEVICE *Image)
{
    if (Image == nullptr) {
        return 0;
    }
    return _KepDorvMacTypeFromSharedMacType(dorv_mac_type_for_device_id(Image->VendorId, Image->DeviceId));
}

bool _KepDorvIsDeviceIdSupported(const PCI_DEVICE *Image) { return _KepDorvGetMacTypeFromPci(Image) != 0; }

KEP_STATUS _KepDorvInitializeAdapter(const KEP_DEVICE_LOCATION *Location, KEP_DEVICE *Device,
                                     KEP_ADAPTER_HANDLE *Handle, uint32_t InitFlags)
{
    (void)InitFlags;
    return _KepModuleInitializeWithoutOperations("_KepDorvInitializeAdapter", Location, Device, Handle,
                                                 _KepDorvGetMacTypeFromPci);
}

namespace {
bool _KepModule5IsDeviceSupported(const KEP_DEVICE_LOCATION *Location)
{
    return _KepModuleIsDeviceSupported(Location, _KepDorvIsDeviceIdSupported);
}

bool _KepModule5IsDeviceIdSupported(const KEP_VENDOR_INFORMATION *Identity)
{
    return _KepModuleIsDeviceIdSupported(Identity, _KepDorvIsDeviceIdSupported);
}

KEP_STATUS _KepModule5GetMacType(const KEP_DEVICE_LOCATION *Location, uint64_t *MacType)
{
    return _KepModuleGetMacType(Location, MacType, _KepDorvGetMacTypeFromPci);
}

KEP_STATUS _KepModule5InitializeAdapter(KEP_DEVICE_LOCATION Location, KEP_DEVICE *Device, KEP_ADAPTER_HANDLE *Handle,
                                        uint32_t InitFlags)
{
    return _KepModuleInitializeAdapter(Location, Device, Handle, InitFlags, _KepModule5IsDeviceSupported,
                                       _KepDorvInitializeAdapter, nullptr);
}

KEP_STATUS _KepModule5GetBrandingString(const KEP_DEVICE_LOCATION *Location, char *Buffer, uint32_t *Length)
{
    return _KepModuleGetBrandingString(Location, Buffer, Length, _KepModule5IsDeviceSupported, _KepDorvBrandingTable,
                                       _KepDorvBrandingTableRowCount);
}

KEP_STATUS _KepModule5GetBrandingStringFromIds(const KEP_VENDOR_INFORMATION *Identity, char *Buffer, uint32_t *Length)
{
    return _KepGetBrandingStringFromIds(Identity, Buffer, Length, _KepDorvBrandingTable,
                                        _KepDorvBrandingTableRowCount);
}

uint32_t _KepModule5IsPresent(void) { return 1; }

uint32_t _KepModule5GetSignature(void) { return KEP_MODULE5_SIGNATURE; }

KEP_STATUS _KepModule5GetVfDeviceInformation(const KEP_DEVICE_LOCATION *Location, KEP_DEVICE *Device)
{
    (void)Location;
    (void)Device;
    return KEP_SUCCESS;
}

bool _KepModule5IsClassDevice(const KEP_DEVICE_LOCATION *Location)
{
    return _KepModuleIsClassDevice(Location, _KepDorvClassDeviceIds, _KepDorvClassDeviceIdCount);
}
} // namespace

const KEP_MODULE_ENTRY_INTERFACE _KepModule5EntryInterface = {
    _KepModule5IsDeviceSupported,   _KepModule5IsDeviceIdSupported,      _KepModule5GetMacType,
    _KepModule5InitializeAdapter,   _KepModule5GetBrandingString,        _KepModule5GetBrandingStringFromIds,
    _KepModule5IsPresent,           _KepModule5GetSignature,             _KepModule5GetVfDeviceInformation,
    _KepModule5IsClassDevice,
};
