// The 10-gigabit family module: its identity services and its
// descriptor, over which the ten entry functions the access core reaches it
// through are built; the initializer is tesk_i.cpp's.
#include "module3.h"

#include "kepmoduleentry.h"
#include "kepos_debug.h"
#include "tesk_devids.h"
#include "tesk_i.h"

uint64_t _KepTeskMacTypeFromSharedMacType(uint32_t SharedMacType)
{
    // Indexed by the shared-code MAC type (tesk_mac_type).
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

bool _KepTeskIsDeviceIdSupported(const PCI_DEVICE *Image) { return _KepTeskGetMacTypeFromPci(Image) != 0; }

// The virtual-function entry operations are in vf/.

namespace {
// The device IDs of the module's device class.
constexpr uint16_t kClassDeviceIds[] = {0x1306, 0x1307};
constexpr uint32_t kClassDeviceIdCount = sizeof(kClassDeviceIds) / sizeof(kClassDeviceIds[0]);

constexpr KEP_MODULE_FAMILY kTeskModule = {
    .Signature = KEP_MODULE3_SIGNATURE,
    .IsDeviceIdSupported = _KepTeskIsDeviceIdSupported,
    .GetMacTypeFromPci = _KepTeskGetMacTypeFromPci,
    .PfInitializer = _KepTeskInitializeAdapter,
    .VfInitializer = _KepTeskVirtInitializeAdapter,
    .GetVirtualDeviceInformation = _KepTeskGetVirtualDeviceInformation,
    .BrandingTable = _KepTeskBrandingTable,
    .BrandingTableRowCount = &_KepTeskBrandingTableRowCount,
    .ClassDeviceIds = kClassDeviceIds,
    .ClassDeviceIdCount = kClassDeviceIdCount,
};

KEP_STATUS _KepModule3GetMacType(const KEP_DEVICE_LOCATION *Location, uint64_t *MacType)
{
    return KepModuleGetMacType<&kTeskModule>(Location, MacType);
}
} // namespace

constexpr KEP_MODULE_ENTRY_INTERFACE _KepModule3EntryInterface = [] {
    KEP_MODULE_ENTRY_INTERFACE entry = KepModuleEntryInterfaceOf<&kTeskModule>();
    entry.GetMacType = _KepModule3GetMacType;
    return entry;
}();
