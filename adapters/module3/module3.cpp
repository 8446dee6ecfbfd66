// The 10-gigabit family module: its identity services and the ten module
// entry functions through which the access core reaches it.
#include "module3.h"

#include "kepmoduleglue.h"
#include "kepos.h"
#include "tesk_devids.h"

const uint16_t _KepTeskClassDeviceIds[] = {0x1306, 0x1307};
const uint32_t _KepTeskClassDeviceIdCount = sizeof(_KepTeskClassDeviceIds) / sizeof(_KepTeskClassDeviceIds[0]);

uint64_t _KepTeskMacTypeFromSharedMacType(uint32_t SharedMacType)
{
    // Indexed by the shared-code MAC type (TESK_MAC_*).
    static const uint64_t kMacTypes[] = {
        KEP_MAC_TYPE_NONE,        // unknown
        KEP_MAC_TYPE_10G_J21,     // J21
        KEP_MAC_TYPE_10G_J23,     // J23
        KEP_MAC_TYPE_10G_VF,      // J23 virtual function
        KEP_MAC_TYPE_10G_J46,     // J46
        KEP_MAC_TYPE_10G_VF,      // J46 virtual function
        KEP_MAC_TYPE_10G_J47,     // J47
        KEP_MAC_TYPE_10G_J47EM_X, // J47EM_X
        KEP_MAC_TYPE_10G_J47EM_A, // J47EM_A
        KEP_MAC_TYPE_10G_VF,      // J47 virtual function
        KEP_MAC_TYPE_10G_VF,      // J47EM_X virtual function
        KEP_MAC_TYPE_10G_VF,      // J47EM_A virtual function
        KEP_MAC_TYPE_10G_J63,     // J63
        KEP_MAC_TYPE_10G_VF,      // J63 virtual function
    };
    return SharedMacType < sizeof(kMacTypes) / sizeof(kMacTypes[0]) ? kMacTypes[SharedMacType] : 0;
}

uint64_t _KepTeskGetMacTypeFromPci(const PCI_DEVICE *Image)
{
    KepDebugPrint(0x10000, "Entering _KepTeskGetMacTypeFromPci\n");
    if (Image == nullptr) {
        return 0;
    }
    return _KepTeskMacTypeFromSharedMacType(tesk_mac_type_for_device_id(Image->VendorId, Image->DeviceId));
}

bool _KepTeskIsDeviceIdSupported(const PCI_DEVICE *Image) { return _KepTeskGetMacTypeFromPci(Image) != 0; }

uint8_t _KepTeskIsVirtualDevice(const KEP_DEVICE_LOCATION *Location)
{
    return Location != nullptr && KepIsKepDeviceLocation(Location) ? Location->VirtualFunction : 0;
}

KEP_STATUS _KepTeskInitializeAdapter(const KEP_DEVICE_LOCATION *Location, KEP_DEVICE *Device,
                                     KEP_ADAPTER_HANDLE *Handle, uint32_t InitFlags)
{
    (void)InitFlags;
    return _KepModuleInitializeWithoutOperations("_KepTeskInitializeAdapter", Location, Device, Handle,
                                                 _KepTeskGetMacTypeFromPci);
}

KEP_STATUS _KepTeskVirtInitializeAdapter(const KEP_DEVICE_LOCATION *Location, KEP_DEVICE *Device,
                                         KEP_ADAPTER_HANDLE *Handle, uint32_t InitFlags)
{
    (void)InitFlags;
    return _KepModuleInitializeWithoutOperations("_KepTeskVirtInitializeAdapter", Location, Device, Handle,
                                                 _KepTeskGetMacTypeFromPci);
}

// Virtual-function records are built once the family's virtual functions
// are supported.
KEP_STATUS _KepTeskGetVirtualDeviceInformation(const KEP_DEVICE_LOCATION *Location, KEP_DEVICE *Device)
{
    (void)Location;
    (void)Device;
    return KEP_STATUS_NOT_IMPLEMENTED;
}

namespace {
bool _KepModule3IsDeviceSupported(const KEP_DEVICE_LOCATION *Location)
{
    return _KepModuleIsDeviceSupported(Location, _KepTeskIsDeviceIdSupported);
}

bool _KepModule3IsDeviceIdSupported(const KEP_VENDOR_INFORMATION *Identity)
{
    return _KepModuleIsDeviceIdSupported(Identity, _KepTeskIsDeviceIdSupported);
}

KEP_STATUS _KepModule3GetMacType(const KEP_DEVICE_LOCATION *Location, uint64_t *MacType)
{
    return _KepModuleGetMacType(Location, MacType, _KepTeskGetMacTypeFromPci);
}

KEP_STATUS _KepModule3InitializeAdapter(KEP_DEVICE_LOCATION Location, KEP_DEVICE *Device, KEP_ADAPTER_HANDLE *Handle,
                                        uint32_t InitFlags)
{
    return _KepModuleInitializeAdapter(Location, Device, Handle, InitFlags, _KepModule3IsDeviceSupported,
                                       _KepTeskInitializeAdapter, _KepTeskVirtInitializeAdapter);
}

KEP_STATUS _KepModule3GetBrandingString(const KEP_DEVICE_LOCATION *Location, char *Buffer, uint32_t *Length)
{
    return _KepModuleGetBrandingString(Location, Buffer, Length, _KepModule3IsDeviceSupported, _KepTeskBrandingTable,
                                       _KepTeskBrandingTableRowCount);
}

KEP_STATUS _KepModule3GetBrandingStringFromIds(const KEP_VENDOR_INFORMATION *Identity, char *Buffer, uint32_t *Length)
{
    return _KepGetBrandingStringFromIds(Identity, Buffer, Length, _KepTeskBrandingTable,
                                        _KepTeskBrandingTableRowCount);
}

uint32_t _KepModule3IsPresent(void) { return 1; }

uint32_t _KepModule3GetSignature(void) { return KEP_MODULE3_SIGNATURE; }

KEP_STATUS _KepModule3GetVfDeviceInformation(const KEP_DEVICE_LOCATION *Location, KEP_DEVICE *Device)
{
    return _KepTeskGetVirtualDeviceInformation(Location, Device);
}

bool _KepModule3IsClassDevice(const KEP_DEVICE_LOCATION *Location)
{
    return _KepModuleIsClassDevice(Location, _KepTeskClassDeviceIds, _KepTeskClassDeviceIdCount);
}
} // namespace

const KEP_MODULE_ENTRY_INTERFACE _KepModule3EntryInterface = {
    _KepModule3IsDeviceSupported,   _KepModule3IsDeviceIdSupported,      _KepModule3GetMacType,
    _KepModule3InitializeAdapter,   _KepModule3GetBrandingString,        _KepModule3GetBrandingStringFromIds,
    _KepModule3IsPresent,           _KepModule3GetSignature,             _KepModule3GetVfDeviceInformation,
    _KepModule3IsClassDevice,
};
