// The 40-gigabit family module: its identity services and its
// descriptor, over which the ten entry functions the access core reaches it
// through are built; the initializer is dorv_i.cpp's.
#include "module5.h"

#include "dorv_devids.h"
#include "dorv_i.h"
#include "kepmoduleentry.h"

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

namespace {
// The device IDs of the module's device class.
constexpr uint16_t kClassDeviceIds[] = {0x1583, 0x1584, 0x1585, 0x374C, 0x37CC,
                                     0x37CE, 0x37CF, 0x37D0, 0x37D1, 0x37D2};
constexpr uint32_t kClassDeviceIdCount = sizeof(kClassDeviceIds) / sizeof(kClassDeviceIds[0]);

// The module builds no virtual-function record.
constexpr KEP_MODULE_FAMILY kDorvModule = {
    .Signature = KEP_MODULE5_SIGNATURE,
    .IsDeviceIdSupported = _KepDorvIsDeviceIdSupported,
    .GetMacTypeFromPci = _KepDorvGetMacTypeFromPci,
    .PfInitializer = _KepDorvInitializeAdapter,
    .BrandingTable = _KepDorvBrandingTable,
    .BrandingTableRowCount = &_KepDorvBrandingTableRowCount,
    .ClassDeviceIds = kClassDeviceIds,
    .ClassDeviceIdCount = kClassDeviceIdCount,
};
} // namespace

constexpr KEP_MODULE_ENTRY_INTERFACE _KepModule5EntryInterface = KepModuleEntryInterfaceOf<&kDorvModule>();
