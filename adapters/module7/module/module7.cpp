// The 100-gigabit family module: the MAC-type table and the descriptor
// over which the ten entry functions the access core reaches it through are
// built.
#include "module7.h"

#include "kepmoduleentry.h"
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

namespace {
// The module builds no virtual-function record, and every 100-gigabit device
// is in its class.
constexpr KEP_MODULE_FAMILY kSivoModule = {
    .Signature = KEP_MODULE7_SIGNATURE,
    .IsDeviceIdSupported = _KepSivoIsDeviceIdSupported,
    .GetMacTypeFromPci = _KepSivoGetMacTypeFromPci,
    .PfInitializer = _KepSivoInitializeAdapter,
    .BrandingTable = _KepSivoBrandingTable,
    .BrandingTableRowCount = &_KepSivoBrandingTableRowCount,
    .EveryDeviceInClass = true,
};

bool _KepModule7IsClassDevice(const KEP_DEVICE_LOCATION *Location)
{
    return KepModuleIsClassDevice<&kSivoModule>(Location);
}
} // namespace

constexpr KEP_MODULE_ENTRY_INTERFACE _KepModule7EntryInterface = [] {
    KEP_MODULE_ENTRY_INTERFACE entry = KepModuleEntryInterfaceOf<&kSivoModule>();
    entry.IsClassDevice = _KepModule7IsClassDevice;
    return entry;
}();
