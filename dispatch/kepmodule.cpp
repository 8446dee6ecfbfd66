// The module dispatcher: probes the family modules by number, asks the one
// that supports a device for its MAC type and names, and runs its adapter
// initializer once its validity signature has been checked.
#include "kepmodule.h"

#include "kepfamilies.h"

namespace {
// The signature expected of a number no family has: a value no module
// returns, the number in its low byte.
#define KEP_MODULE_ABSENT_SIGNATURE 0x4B4DFF00u

// The entry functions of module numbers 0-9 (the family table's); an absent
// number has none.
const KEP_MODULE_ENTRY_INTERFACE *Module(KEP_MODULE_ID ModuleId)
{
    // The range is tested first, so a number of KEP_MODULE_NUMBER_COUNT or above yields null
    // without a search of the list.
    const KEP_FAMILY_ROW *family = ModuleId < KEP_MODULE_NUMBER_COUNT ? KepFindFamily(ModuleId) : nullptr;
    return family != nullptr ? family->Entry : nullptr;
}
} // namespace

// An absent number gets a value that carries the number itself: 2, if no family has it, gives
// 0x4B4DFF02. KepGetModuleSignature answers 0 for the same number, so the two can't match and an
// absent module fails the signature check.
uint32_t _KepGetExpectedModuleSignature(KEP_MODULE_ID ModuleId)
{
    if (ModuleId >= KEP_MODULE_NUMBER_COUNT) {
        return 0;
    }
    const KEP_FAMILY_ROW *family = KepFindFamily(ModuleId);
    return family != nullptr ? family->Signature : KEP_MODULE_ABSENT_SIGNATURE | ModuleId;
}

// A null location, an absent module and a number out of range all answer false, so callers can
// probe any number without testing it first.
bool KepIsDeviceSupportedByModule(const KEP_DEVICE_LOCATION *Location, KEP_MODULE_ID ModuleId)
{
    const KEP_MODULE_ENTRY_INTERFACE *module = Module(ModuleId);
    return Location != nullptr && module != nullptr && module->IsDeviceSupported(Location);
}

// Asks the numbers from 0 upwards and stops at the first module that accepts the device. ModuleId
// is written only on success and may be null when just the yes or no matters.
bool KepFindModuleForDevice(const KEP_DEVICE_LOCATION *Location, KEP_MODULE_ID *ModuleId)
{
    for (KEP_MODULE_ID id = 0; id < KEP_MODULE_NUMBER_COUNT; id++) {
        if (KepIsDeviceSupportedByModule(Location, id)) {
            if (ModuleId != nullptr) {
                *ModuleId = id;
            }
            return true;
        }
    }
    return false;
}

KEP_MODULE_ID KepGetModuleIdFromDeviceLocation(const KEP_DEVICE_LOCATION *Location)
{
    KEP_MODULE_ID id = KEP_MODULE_ID_NONE;
    return KepFindModuleForDevice(Location, &id) ? id : KEP_MODULE_ID_NONE;
}

bool KepIsDeviceSupported(const KEP_DEVICE_LOCATION *Location)
{
    return Location != nullptr && KepFindModuleForDevice(Location, nullptr);
}

// Builds a temporary location from the PCI image; an image that can't be turned into one counts as
// unsupported.
bool KepIsPciDeviceSupported(const PCI_DEVICE *Image)
{
    if (Image == nullptr) {
        return false;
    }
    KEP_DEVICE_LOCATION location = {};
    return KepGetDeviceLocationFromPciDevice(Image, &location) == KEP_SUCCESS && KepIsDeviceSupported(&location);
}

// Decides from the vendor information alone, through a different module entry than the location
// test, so it needs no device location.
bool KepIsDeviceIdSupportedByModule(const KEP_VENDOR_INFORMATION *Identity, KEP_MODULE_ID ModuleId)
{
    const KEP_MODULE_ENTRY_INTERFACE *module = Module(ModuleId);
    return Identity != nullptr && module != nullptr && module->IsDeviceIdSupported(Identity);
}

bool KepFindModuleForDeviceIds(const KEP_VENDOR_INFORMATION *Identity, KEP_MODULE_ID *ModuleId)
{
    for (KEP_MODULE_ID id = 0; id < KEP_MODULE_NUMBER_COUNT; id++) {
        if (KepIsDeviceIdSupportedByModule(Identity, id)) {
            if (ModuleId != nullptr) {
                *ModuleId = id;
            }
            return true;
        }
    }
    return false;
}

uint64_t KepGetMacTypeFromDeviceLocation(const KEP_DEVICE_LOCATION *Location)
{
    // The starting value is never used as an answer: it is either replaced by the search or the
    // function returns early.
    KEP_MODULE_ID id = 0;
    if (!KepFindModuleForDevice(Location, &id)) {
        return KEP_MAC_TYPE_NONE;
    }
    uint64_t macType = KEP_MAC_TYPE_NONE;
    // Module(id) can't be null here, since the search succeeds only for a number that has an entry
    // interface. If the module reports a failure, whatever it wrote to macType is dropped.
    return Module(id)->GetMacType(Location, &macType) == KEP_SUCCESS ? macType : KEP_MAC_TYPE_NONE;
}

// Tells two cases apart: a number out of range is the wrong module, while a number in range
// without a family is not implemented. Otherwise the module's own status is returned; whether the
// module supports the device isn't tested here.
KEP_STATUS KepGetBrandingStringByModule(const KEP_DEVICE_LOCATION *Location, char *Buffer, uint32_t *Length,
                                        KEP_MODULE_ID ModuleId)
{
    if (ModuleId >= KEP_MODULE_NUMBER_COUNT) {
        return KEP_STATUS_WRONG_MODULE_FOR_DEVICE;
    }
    const KEP_MODULE_ENTRY_INTERFACE *module = Module(ModuleId);
    if (module == nullptr) {
        return KEP_STATUS_NOT_IMPLEMENTED;
    }
    return module->GetBrandingString(Location, Buffer, Length);
}

// Follows the same order of checks as KepGetBrandingStringByModule, but names the device by its
// IDs.
KEP_STATUS KepGetBrandingStringFromIdsByModule(const KEP_VENDOR_INFORMATION *Identity, char *Buffer,
                                               uint32_t *Length, KEP_MODULE_ID ModuleId)
{
    if (ModuleId >= KEP_MODULE_NUMBER_COUNT) {
        return KEP_STATUS_WRONG_MODULE_FOR_DEVICE;
    }
    const KEP_MODULE_ENTRY_INTERFACE *module = Module(ModuleId);
    if (module == nullptr) {
        return KEP_STATUS_NOT_IMPLEMENTED;
    }
    return module->GetBrandingStringFromIds(Identity, Buffer, Length);
}

uint32_t KepIsModulePresent(KEP_MODULE_ID ModuleId)
{
    const KEP_MODULE_ENTRY_INTERFACE *module = Module(ModuleId);
    return module != nullptr ? module->IsPresent() : 0;
}

// Returns 0 when there is no module to ask.
uint32_t KepGetModuleSignature(KEP_MODULE_ID ModuleId)
{
    const KEP_MODULE_ENTRY_INTERFACE *module = Module(ModuleId);
    return module != nullptr ? module->GetSignature() : 0;
}

KEP_STATUS KepInitializeAdapterByModule(KEP_DEVICE_LOCATION Location, KEP_DEVICE *Device,
                                        KEP_ADAPTER_HANDLE *Handle, uint32_t InitFlags, KEP_MODULE_ID ModuleId)
{
    // The range test must come first. For a number out of range both signature functions return 0,
    // so the comparison alone would match and the call below would go through a null entry. Within
    // the range, a match proves that the module exists.
    if (ModuleId >= KEP_MODULE_NUMBER_COUNT ||
        KepGetModuleSignature(ModuleId) != _KepGetExpectedModuleSignature(ModuleId)) {
        return KEP_STATUS_MODULE_SIGNATURE_INVALID;
    }
    return Module(ModuleId)->InitializeAdapter(Location, Device, Handle, InitFlags);
}

// Doesn't stop at the first module that supports the device: if that one's signature is wrong, a
// later supporting module with the right signature still gives true.
bool KepIsModuleSignatureValidForDevice(const KEP_DEVICE_LOCATION *Location)
{
    for (KEP_MODULE_ID id = 0; id < KEP_MODULE_NUMBER_COUNT; id++) {
        if (KepIsDeviceSupportedByModule(Location, id) &&
            KepGetModuleSignature(id) == _KepGetExpectedModuleSignature(id)) {
            return true;
        }
    }
    return false;
}

// Passes the request to the lowest-numbered module that supports the device and returns that
// module's status unchanged.
KEP_STATUS KepGetVfDeviceInformation(const KEP_DEVICE_LOCATION *Location, KEP_DEVICE *Device)
{
    KEP_MODULE_ID id = 0;
    if (!KepFindModuleForDevice(Location, &id)) {
        return KEP_STATUS_WRONG_MODULE_FOR_DEVICE;
    }
    return Module(id)->GetVfDeviceInformation(Location, Device);
}

bool KepIsModuleClassDevice(const KEP_DEVICE_LOCATION *Location)
{
    if (Location == nullptr) {
        return false;
    }
    // A fixed order of its own, not the ascending one of KepFindModuleForDevice. It matters only
    // when more than one module supports a device: the first one found gives the final answer,
    // even if that is false.
    static const KEP_MODULE_ID order[] = {KEP_MODULE_ID_40G, KEP_MODULE_ID_10G, KEP_MODULE_ID_1G,
                                          KEP_MODULE_ID_100G};
    for (KEP_MODULE_ID id : order) {
        if (KepIsDeviceSupportedByModule(Location, id)) {
            return Module(id)->IsClassDevice(Location);
        }
    }
    return false;
}

KEP_STATUS _KepGetVfDeviceInformationOfModule(KEP_MODULE_ID ModuleId, const KEP_DEVICE_LOCATION *Location,
                                              KEP_DEVICE *Device)
{
    // Only the 1G and 10G modules are served through this call; any other number is refused before
    // a module is looked up.
    if (ModuleId != KEP_MODULE_ID_1G && ModuleId != KEP_MODULE_ID_10G) {
        return KEP_INVALID_PARAMETER;
    }
    return Module(ModuleId)->GetVfDeviceInformation(Location, Device);
}
