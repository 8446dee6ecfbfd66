// The module dispatcher: the four adapter family modules (0 the 1-gigabit,
// 3 the 10-gigabit, 5 the 40-gigabit and 7 the 100-gigabit family), each
// reached through the same ten entry functions, probed by number 0-9. The
// families are registered in the family table (kepfamilies.h); the module ids
// are named in kepmactypes.h. The access layer calls these; the dispatcher
// that answers them builds above the modules (dispatch/kepmodule.cpp).
#pragma once

#include <cstdint>

#include "device_i.h"
#include "kepadapter.h"
#include "kepmactypes.h"
#include "kepstatus.h"

// The signature each present module returns.
#define KEP_MODULE0_SIGNATURE 0x4B4D3030u
#define KEP_MODULE3_SIGNATURE 0x4B4D3033u
#define KEP_MODULE5_SIGNATURE 0x4B4D3035u
#define KEP_MODULE7_SIGNATURE 0x4B4D3037u

// Identity check of a family on a 256-byte configuration image.
typedef bool (*KEP_IDENTITY_CHECK)(const PCI_DEVICE *Image);

// The ten entry functions of a module, in their order.
typedef struct {
    bool (*IsDeviceSupported)(const KEP_DEVICE_LOCATION *Location);
    bool (*IsDeviceIdSupported)(const KEP_VENDOR_INFORMATION *Identity);
    KEP_STATUS (*GetMacType)(const KEP_DEVICE_LOCATION *Location, uint64_t *MacType);
    KEP_STATUS (*InitializeAdapter)(KEP_DEVICE_LOCATION Location, KEP_DEVICE *Device, KEP_ADAPTER_HANDLE *Handle,
                                    uint32_t InitFlags);
    KEP_STATUS (*GetBrandingString)(const KEP_DEVICE_LOCATION *Location, char *Buffer, uint32_t *Length);
    KEP_STATUS (*GetBrandingStringFromIds)(const KEP_VENDOR_INFORMATION *Identity, char *Buffer, uint32_t *Length);
    uint32_t (*IsPresent)(void);
    uint32_t (*GetSignature)(void);
    KEP_STATUS (*GetVfDeviceInformation)(const KEP_DEVICE_LOCATION *Location, KEP_DEVICE *Device);
    bool (*IsClassDevice)(const KEP_DEVICE_LOCATION *Location);
} KEP_MODULE_ENTRY_INTERFACE;

// The entry functions of each present module (adapters/moduleN).
extern const KEP_MODULE_ENTRY_INTERFACE _KepModule0EntryInterface;
extern const KEP_MODULE_ENTRY_INTERFACE _KepModule3EntryInterface;
extern const KEP_MODULE_ENTRY_INTERFACE _KepModule5EntryInterface;
extern const KEP_MODULE_ENTRY_INTERFACE _KepModule7EntryInterface;

// The signature the core expects of each module number 0-9.
uint32_t _KepGetExpectedModuleSignature(KEP_MODULE_ID ModuleId);

bool KepIsDeviceSupportedByModule(const KEP_DEVICE_LOCATION *Location, KEP_MODULE_ID ModuleId);
bool KepFindModuleForDevice(const KEP_DEVICE_LOCATION *Location, KEP_MODULE_ID *ModuleId);
KEP_MODULE_ID KepGetModuleIdFromDeviceLocation(const KEP_DEVICE_LOCATION *Location);
bool KepIsDeviceSupported(const KEP_DEVICE_LOCATION *Location);
bool KepIsPciDeviceSupported(const PCI_DEVICE *Image);
bool KepIsDeviceIdSupportedByModule(const KEP_VENDOR_INFORMATION *Identity, KEP_MODULE_ID ModuleId);
bool KepFindModuleForDeviceIds(const KEP_VENDOR_INFORMATION *Identity, KEP_MODULE_ID *ModuleId);
uint64_t KepGetMacTypeFromDeviceLocation(const KEP_DEVICE_LOCATION *Location);
[[nodiscard]] KEP_STATUS KepGetBrandingStringByModule(const KEP_DEVICE_LOCATION *Location, char *Buffer, uint32_t *Length,
                                        KEP_MODULE_ID ModuleId);
[[nodiscard]] KEP_STATUS KepGetBrandingStringFromIdsByModule(const KEP_VENDOR_INFORMATION *Identity, char *Buffer,
                                               uint32_t *Length, KEP_MODULE_ID ModuleId);
uint32_t KepIsModulePresent(KEP_MODULE_ID ModuleId);
uint32_t KepGetModuleSignature(KEP_MODULE_ID ModuleId);
[[nodiscard]] KEP_STATUS KepInitializeAdapterByModule(KEP_DEVICE_LOCATION Location, KEP_DEVICE *Device,
                                        KEP_ADAPTER_HANDLE *Handle, uint32_t InitFlags, KEP_MODULE_ID ModuleId);
bool KepIsModuleSignatureValidForDevice(const KEP_DEVICE_LOCATION *Location);
[[nodiscard]] KEP_STATUS KepGetVfDeviceInformation(const KEP_DEVICE_LOCATION *Location, KEP_DEVICE *Device);
bool KepIsModuleClassDevice(const KEP_DEVICE_LOCATION *Location);
// A virtual function's record from the module its location names (0 or 3);
// 1 for any other module number.
[[nodiscard]] KEP_STATUS _KepGetVfDeviceInformationOfModule(KEP_MODULE_ID ModuleId, const KEP_DEVICE_LOCATION *Location,
                                              KEP_DEVICE *Device);
