// The 100-gigabit family module: its identity services and the ten module
// entry functions through which the access core reaches it.
#include "module7.h"

#include "kepmoduleglue.h"
#include "sivo_devids.h"

uint64_t _KepSivoMacTypeFromSharedMacType(uint32_t SharedMacType)
{
    static const uint64_t kMacTypes[] = {0,
                                         KEP_MAC_TYPE_100G_W26,
                                         KEP_MAC_TYPE_100G_W26_2,
                                         KEP_MAC_TYPE_100G_W27,
                                         KEP_MAC_TYPE_100G_W26,
                                         KEP_MAC_TYPE_100G_W26,
                                         KEP_MAC_TYPE_100G_W26};
    return SharedMacType < sizeof(kMacTypes) / sizeof(kMacTypes[0]) ? kMacTypes[SharedMacType] : 0;
}

uint64_t _KepSivoGetMacTypeFromPci(const PCI_DEVICE *Image)
{
    if (Image == nullptr) {
        return 0;
    }
    const KEP_FAMILY_DEVICE_ID_ROW *row = sivo_find_device_id(Image->VendorId, Image->DeviceId);
    return row != nullptr ? _KepSivoMacTypeFromSharedMacType(row->MacType) : 0;
}

bool _KepSivoIsDeviceIdSupported(const PCI_DEVICE *Image) { return _KepSivoGetMacTypeFromPci(Image) != 0; }

KEP_STATUS _KepSivoInitializeAdapter(const KEP_DEVICE_LOCATION *Location, KEP_DEVICE *Device,
                                     KEP_ADAPTER_HANDLE *Handle, uint32_t InitFlags)
{
    (void)InitFlags;
    return _KepModuleInitializeWithoutOperations("_KepSivoInitializeAdapter", Location, Device, Handle,
                                                 _KepSivoGetMacTypeFromPci);
}

namespace {
bool _KepModule7IsDeviceSupported(const KEP_DEVICE_LOCATION *Location)
{
    return _KepModuleIsDeviceSupported(Location, _KepSivoIsDeviceIdSupported);
}

bool _KepModule7IsDeviceIdSupported(const KEP_VENDOR_INFORMATION *Identity)
{
    return _KepModuleIsDeviceIdSupported(Identity, _KepSivoIsDeviceIdSupported);
}

KEP_STATUS _KepModule7GetMacType(const KEP_DEVICE_LOCATION *Location, uint64_t *MacType)
{
    return _KepModuleGetMacType(Location, MacType, _KepSivoGetMacTypeFromPci);
}

KEP_STATUS _KepModule7InitializeAdapter(KEP_DEVICE_LOCATION Location, KEP_DEVICE *Device, KEP_ADAPTER_HANDLE *Handle,
                                        uint32_t InitFlags)
{
    return _KepModuleInitializeAdapter(Location, Device, Handle, InitFlags, _KepModule7IsDeviceSupported,
                                       _KepSivoInitializeAdapter, nullptr);
}

KEP_STATUS _KepModule7GetBrandingString(const KEP_DEVICE_LOCATION *Location, char *Buffer, uint32_t *Length)
{
    return _KepModuleGetBrandingString(Location, Buffer, Length, _KepModule7IsDeviceSupported, _KepSivoBrandingTable,
                                       _KepSivoBrandingTableRowCount);
}

KEP_STATUS _KepModule7GetBrandingStringFromIds(const KEP_VENDOR_INFORMATION *Identity, char *Buffer, uint32_t *Length)
{
    return _KepGetBrandingStringFromIds(Identity, Buffer, Length, _KepSivoBrandingTable,
                                        _KepSivoBrandingTableRowCount);
}

uint32_t _KepModule7IsPresent(void) { return 1; }

uint32_t _KepModule7GetSignature(void) { return KEP_MODULE7_SIGNATURE; }

KEP_STATUS _KepModule7GetVfDeviceInformation(const KEP_DEVICE_LOCATION *Location, KEP_DEVICE *Device)
{
    (void)Location;
    (void)Device;
    return KEP_SUCCESS;
}

// Every 100-gigabit device is in the module's class.
bool _KepModule7IsClassDevice(const KEP_DEVICE_LOCATION *Location)
{
    (void)Location;
    return true;
}
} // namespace

const KEP_MODULE_ENTRY_INTERFACE _KepModule7EntryInterface = {
    _KepModule7IsDeviceSupported,   _KepModule7IsDeviceIdSupported,      _KepModule7GetMacType,
    _KepModule7InitializeAdapter,   _KepModule7GetBrandingString,        _KepModule7GetBrandingStringFromIds,
    _KepModule7IsPresent,           _KepModule7GetSignature,             _KepModule7GetVfDeviceInformation,
    _KepModule7IsClassDevice,
};
