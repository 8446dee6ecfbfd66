// The shared body of the module entry functions, which kepmoduleentry.h runs
// over a module's descriptor (its identity check, MAC-type service,
// initializers and tables), and the shapes of a family's services.
#pragma once

#include <cstdint>

#include "kepbranding.h"
#include "kepmodule.h"

// The shapes of a family's services, written once: the family headers
// declare their services by them and the module descriptor points at them.
typedef bool KEP_FAMILY_IDENTITY_CHECK(const PCI_DEVICE *Image);
// The access layer's MAC type of a configuration image (0 when unknown).
typedef uint64_t KEP_FAMILY_MAC_TYPE_OF_IMAGE(const PCI_DEVICE *Image);
// The access layer's MAC type of one of the family's shared-code MAC types.
typedef uint64_t KEP_FAMILY_MAC_TYPE_OF_SHARED(uint32_t SharedMacType);
// The virtual function a location names, 0 for a physical function.
typedef uint8_t KEP_FAMILY_VIRTUAL_FUNCTION_OF(const KEP_DEVICE_LOCATION *Location);
typedef KEP_STATUS KEP_FAMILY_INITIALIZE(const KEP_DEVICE_LOCATION *Location, KEP_DEVICE *Device,
                                         KEP_ADAPTER_HANDLE *Handle, uint32_t InitFlags);
typedef KEP_STATUS KEP_FAMILY_VIRTUAL_DEVICE_INFORMATION(const KEP_DEVICE_LOCATION *Location, KEP_DEVICE *Device);

typedef KEP_FAMILY_MAC_TYPE_OF_IMAGE *KEP_MAC_TYPE_OF_IMAGE;
typedef KEP_FAMILY_INITIALIZE *KEP_FAMILY_INITIALIZER;

// The configuration image of a location: from its device record when it
// carries the kind tag, else its first 16 configuration dwords.
[[nodiscard]] KEP_STATUS _KepModuleReadImage(const KEP_DEVICE_LOCATION *Location, PCI_DEVICE *Image);
// Entry 1: the family's identity check on the location's image.
bool _KepModuleIsDeviceSupported(const KEP_DEVICE_LOCATION *Location, KEP_IDENTITY_CHECK Check);
// Entry 2: the identity check on an image built from the identity.
bool _KepModuleIsDeviceIdSupported(const KEP_VENDOR_INFORMATION *Identity, KEP_IDENTITY_CHECK Check);
// Entry 3: the family's MAC type of the location's first 16 dwords.
[[nodiscard]] KEP_STATUS _KepModuleGetMacType(const KEP_DEVICE_LOCATION *Location, uint64_t *MacType,
                                KEP_MAC_TYPE_OF_IMAGE MacTypeOf);
// Entry 4: KEP_STATUS_WRONG_MODULE_FOR_DEVICE unless entry 1 supports the
// location; the VF initializer (when given) for a virtual-function location,
// else the PF one.
[[nodiscard]] KEP_STATUS _KepModuleInitializeAdapter(KEP_DEVICE_LOCATION Location, KEP_DEVICE *Device, KEP_ADAPTER_HANDLE *Handle,
                                       uint32_t InitFlags, bool (*IsSupported)(const KEP_DEVICE_LOCATION *),
                                       KEP_FAMILY_INITIALIZER PfInitializer, KEP_FAMILY_INITIALIZER VfInitializer);
// Entry 5: KEP_STATUS_WRONG_MODULE_FOR_DEVICE unless entry 1 supports the
// location; else the branding lookup by location over the module's table.
[[nodiscard]] KEP_STATUS _KepModuleGetBrandingString(const KEP_DEVICE_LOCATION *Location, char *Buffer, uint32_t *Length,
                                       bool (*IsSupported)(const KEP_DEVICE_LOCATION *),
                                       const KEP_BRANDING_ROW *Table, uint32_t RowCount);
// Entry 10 of modules with a class list: the device ID of the location's
// record against the list.
bool _KepModuleIsClassDevice(const KEP_DEVICE_LOCATION *Location, const uint16_t *DeviceIds, uint32_t Count);
// The virtual function a location the access layer built names, 0 for any
// other location.
uint8_t _KepModuleVirtualFunctionOfLocation(const KEP_DEVICE_LOCATION *Location);
// True for a location the access layer built for a virtual function.
bool _KepModuleIsVirtualFunctionLocation(const KEP_DEVICE_LOCATION *Location);
// The mapped register window of an adapter record and its physical address
// (through PhysicalAddress when not null); null for a null record.
void *_KepModuleRegisterSetAddress(const KEP_ADAPTER_STRUCTURE *Adapter, uint64_t *PhysicalAddress);
// The identity fields of an image.
void _KepModuleGetImageIdentity(const PCI_DEVICE *Image, KEP_VENDOR_INFORMATION *Identity);

// A family initializer that has no operations yet: checks its arguments (1
// for a null location, device record or handle pointer, logged as "<Name>
// Error: Invalid parameters."; KEP_STATUS_ADAPTER_HANDLE_INVALID when the
// handle names no record), stores the MAC type of the device's identity and
// leaves every operation slot empty. It takes no initialization flags yet.
[[nodiscard]] KEP_STATUS _KepModuleInitializeWithoutOperations(const char *Name, const KEP_DEVICE_LOCATION *Location,
                                                 KEP_DEVICE *Device, KEP_ADAPTER_HANDLE *Handle,
                                                 uint32_t InitFlags, KEP_MAC_TYPE_OF_IMAGE MacTypeOf);
// The virtual-function record of a family whose virtual functions are not
// supported yet: KEP_STATUS_NOT_IMPLEMENTED, the record untouched.
[[nodiscard]] KEP_STATUS _KepModuleVirtualDeviceInformationNotBuilt(const KEP_DEVICE_LOCATION *Location,
                                                                    KEP_DEVICE *Device);
