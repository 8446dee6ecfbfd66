// A family module as data: one descriptor record per module (its
// signature, identity check, MAC type of a configuration image, initializers,
// virtual-function record, branding table and class list), and the ten module
// entry functions written once over it. A module defines its descriptor as a
// constexpr object and takes its entry interface from
// KepModuleEntryInterfaceOf<&Descriptor>(), so it supplies only its data and
// the services that are its own.
#pragma once

#include <cstdint>

#include "kepbranding.h"
#include "kepmodule.h"
#include "kepmoduleglue.h"

// The optional members default to "the family has none".
typedef struct KEP_MODULE_FAMILY {
    uint32_t Signature;
    KEP_IDENTITY_CHECK IsDeviceIdSupported;
    // Entry 1 when the family decides it itself; null: the identity check on
    // the location's image.
    bool (*IsDeviceSupported)(const KEP_DEVICE_LOCATION *Location) = nullptr;
    KEP_MAC_TYPE_OF_IMAGE GetMacTypeFromPci;
    KEP_FAMILY_INITIALIZER PfInitializer;
    // Null: the PF initializer serves virtual-function locations too.
    KEP_FAMILY_INITIALIZER VfInitializer = nullptr;
    // Null: the module builds no virtual-function record and answers
    // KEP_SUCCESS, the record untouched.
    KEP_FAMILY_VIRTUAL_DEVICE_INFORMATION *GetVirtualDeviceInformation = nullptr;
    const KEP_BRANDING_ROW *BrandingTable;
    // The table's row count lives beside the table, in another unit.
    const uint32_t *BrandingTableRowCount;
    // The class list: every device, or the device IDs listed (none: no device).
    bool EveryDeviceInClass = false;
    const uint16_t *ClassDeviceIds = nullptr;
    uint32_t ClassDeviceIdCount = 0;
} KEP_MODULE_FAMILY;

// Entry 1.
template <const KEP_MODULE_FAMILY *F>
bool KepModuleIsDeviceSupported(const KEP_DEVICE_LOCATION *Location)
{
    return F->IsDeviceSupported != nullptr ? F->IsDeviceSupported(Location)
                                           : _KepModuleIsDeviceSupported(Location, F->IsDeviceIdSupported);
}

// Entry 2.
template <const KEP_MODULE_FAMILY *F>
bool KepModuleIsDeviceIdSupported(const KEP_VENDOR_INFORMATION *Identity)
{
    return _KepModuleIsDeviceIdSupported(Identity, F->IsDeviceIdSupported);
}

// Entry 3.
template <const KEP_MODULE_FAMILY *F>
KEP_STATUS KepModuleGetMacType(const KEP_DEVICE_LOCATION *Location, uint64_t *MacType)
{
    return _KepModuleGetMacType(Location, MacType, F->GetMacTypeFromPci);
}

// Entry 4.
template <const KEP_MODULE_FAMILY *F>
KEP_STATUS KepModuleInitializeAdapter(KEP_DEVICE_LOCATION Location, KEP_DEVICE *Device, KEP_ADAPTER_HANDLE *Handle,
                                      uint32_t InitFlags)
{
    return _KepModuleInitializeAdapter(Location, Device, Handle, InitFlags, KepModuleIsDeviceSupported<F>,
                                       F->PfInitializer, F->VfInitializer);
}

// Entry 5.
template <const KEP_MODULE_FAMILY *F>
KEP_STATUS KepModuleGetBrandingString(const KEP_DEVICE_LOCATION *Location, char *Buffer, uint32_t *Length)
{
    return _KepModuleGetBrandingString(Location, Buffer, Length, KepModuleIsDeviceSupported<F>, F->BrandingTable,
                                       *F->BrandingTableRowCount);
}

// Entry 6.
template <const KEP_MODULE_FAMILY *F>
KEP_STATUS KepModuleGetBrandingStringFromIds(const KEP_VENDOR_INFORMATION *Identity, char *Buffer, uint32_t *Length)
{
    return _KepGetBrandingStringFromIds(Identity, Buffer, Length, F->BrandingTable, *F->BrandingTableRowCount);
}

// Entry 7: a module that is linked is present.
inline uint32_t KepModuleIsPresent(void) { return 1; }

// Entry 8.
template <const KEP_MODULE_FAMILY *F>
uint32_t KepModuleGetSignature(void)
{
    return F->Signature;
}

// Entry 9.
template <const KEP_MODULE_FAMILY *F>
KEP_STATUS KepModuleGetVfDeviceInformation(const KEP_DEVICE_LOCATION *Location, KEP_DEVICE *Device)
{
    return F->GetVirtualDeviceInformation != nullptr ? F->GetVirtualDeviceInformation(Location, Device) : KEP_SUCCESS;
}

// Entry 10.
template <const KEP_MODULE_FAMILY *F>
bool KepModuleIsClassDevice(const KEP_DEVICE_LOCATION *Location)
{
    if (F->EveryDeviceInClass) {
        return true;
    }
    return F->ClassDeviceIdCount != 0 && _KepModuleIsClassDevice(Location, F->ClassDeviceIds, F->ClassDeviceIdCount);
}

// The ten entry functions of the module the descriptor describes; a module
// may put an entry under its own name in the copy it publishes.
template <const KEP_MODULE_FAMILY *F>
constexpr KEP_MODULE_ENTRY_INTERFACE KepModuleEntryInterfaceOf()
{
    return {
        KepModuleIsDeviceSupported<F>,   KepModuleIsDeviceIdSupported<F>,      KepModuleGetMacType<F>,
        KepModuleInitializeAdapter<F>,   KepModuleGetBrandingString<F>,        KepModuleGetBrandingStringFromIds<F>,
        KepModuleIsPresent,              KepModuleGetSignature<F>,             KepModuleGetVfDeviceInformation<F>,
        KepModuleIsClassDevice<F>,
    };
}
