// The 1-gigabit family module: its identity services and its
// descriptor, over which the ten entry functions the access core reaches it
// through are built.
#include "module0.h"

#include "kepmoduleentry.h"
#include "kepos_debug.h"
#include "olvi_devids.h"

namespace {
// Module MAC id of each shared-code MAC type 1..40 (index 0 unused).
const uint8_t kMacIds[41] = {
    KEP_MAC_TYPE_NONE, KEP_MAC_TYPE_1G_1, KEP_MAC_TYPE_1G_3, KEP_MAC_TYPE_1G_6,
    KEP_MAC_TYPE_1G_7, KEP_MAC_TYPE_1G_8, KEP_MAC_TYPE_1G_8, KEP_MAC_TYPE_1G_8,
    KEP_MAC_TYPE_1G_8, KEP_MAC_TYPE_1G_11, KEP_MAC_TYPE_1G_11, KEP_MAC_TYPE_1G_13,
    KEP_MAC_TYPE_1G_13, KEP_MAC_TYPE_1G_20, KEP_MAC_TYPE_1G_20, KEP_MAC_TYPE_1G_30,
    KEP_MAC_TYPE_1G_31, KEP_MAC_TYPE_1G_31, KEP_MAC_TYPE_1G_40, KEP_MAC_TYPE_1G_50,
    KEP_MAC_TYPE_1G_51, KEP_MAC_TYPE_1G_52, KEP_MAC_TYPE_1G_53, KEP_MAC_TYPE_1G_54,
    KEP_MAC_TYPE_1G_55, KEP_MAC_TYPE_1G_57, KEP_MAC_TYPE_1G_58, KEP_MAC_TYPE_1G_59,
    KEP_MAC_TYPE_1G_60, KEP_MAC_TYPE_1G_61, KEP_MAC_TYPE_1G_62, KEP_MAC_TYPE_1G_63,
    KEP_MAC_TYPE_1G_64, KEP_MAC_TYPE_1G_66, KEP_MAC_TYPE_1G_67, KEP_MAC_TYPE_1G_69,
    KEP_MAC_TYPE_1G_70, KEP_MAC_TYPE_1G_71, KEP_MAC_TYPE_1G_72, KEP_MAC_TYPE_1G_65,
    KEP_MAC_TYPE_1G_68,
};

uint64_t MacIdOfImage(const PCI_DEVICE *Image) { return _KepOlviGetMacIdFromPci(Image, nullptr); }
} // namespace

uint8_t _KepOlviMacIdFromSharedMacType(uint32_t SharedMacType)
{
    return SharedMacType >= 1 && SharedMacType <= 40 ? kMacIds[SharedMacType] : 0;
}

uint8_t _KepOlviGetMacIdFromPci(const PCI_DEVICE *Image, void *Hardware)
{
    (void)Hardware;
    KepDebugPrint(0x10000, "Entering _KepOlviGetMacIdFromPci\n");
    if (Image == nullptr) {
        return 0;
    }
    const uint16_t deviceId = olvi_identify_device_id(Image->DeviceId);
    return _KepOlviMacIdFromSharedMacType(olvi_mac_type_for_device_id(deviceId));
}

bool _KepOlviIsDeviceIdSupported(const PCI_DEVICE *Image)
{
    return Image != nullptr && Image->VendorId == OLVI_VENDOR_ID && _KepOlviGetMacIdFromPci(Image, nullptr) != 0;
}

uint8_t _KepOlviIsVirtualDevice(const KEP_DEVICE_LOCATION *Location)
{
    return _KepModuleVirtualFunctionOfLocation(Location);
}

KEP_STATUS _KepOlviInitializeAdapter(const KEP_DEVICE_LOCATION *Location, KEP_DEVICE *Device,
                                     KEP_ADAPTER_HANDLE *Handle, uint32_t InitFlags)
{
    return _KepModuleInitializeWithoutOperations("_KepOlviInitializeAdapter", Location, Device, Handle, InitFlags,
                                                 MacIdOfImage);
}

KEP_STATUS _KepOlviVirtInitializeAdapter(const KEP_DEVICE_LOCATION *Location, KEP_DEVICE *Device,
                                         KEP_ADAPTER_HANDLE *Handle, uint32_t InitFlags)
{
    return _KepModuleInitializeWithoutOperations("_KepOlviVirtInitializeAdapter", Location, Device, Handle, InitFlags,
                                                 MacIdOfImage);
}

KEP_STATUS _KepOlviGetVirtualDeviceInformation(const KEP_DEVICE_LOCATION *Location, KEP_DEVICE *Device)
{
    return _KepModuleVirtualDeviceInformationNotBuilt(Location, Device);
}

namespace {
// A virtual function is the module's when its location names module 0.
bool _KepModule0IsDeviceSupported(const KEP_DEVICE_LOCATION *Location)
{
    if (Location != nullptr && Location->VirtualFunction != 0) {
        return Location->NativeFlag == 0;
    }
    return _KepModuleIsDeviceSupported(Location, _KepOlviIsDeviceIdSupported);
}

// The module's class list is empty.
constexpr KEP_MODULE_FAMILY kOlviModule = {
    .Signature = KEP_MODULE0_SIGNATURE,
    .IsDeviceIdSupported = _KepOlviIsDeviceIdSupported,
    .IsDeviceSupported = _KepModule0IsDeviceSupported,
    .GetMacTypeFromPci = MacIdOfImage,
    .PfInitializer = _KepOlviInitializeAdapter,
    .VfInitializer = _KepOlviVirtInitializeAdapter,
    .GetVirtualDeviceInformation = _KepOlviGetVirtualDeviceInformation,
    .BrandingTable = _KepOlviBrandingTable,
    .BrandingTableRowCount = &_KepOlviBrandingTableRowCount,
};
} // namespace

constexpr KEP_MODULE_ENTRY_INTERFACE _KepModule0EntryInterface = KepModuleEntryInterfaceOf<&kOlviModule>();
