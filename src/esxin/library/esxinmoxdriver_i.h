// The maker's own kernel access driver (the Mox driver, module revazoza64e):
// its management signature, the 4104-byte method record, loading, unloading,
// version check, connection and the thin wrappers of its methods.
#pragma once

#include <cstdint>

#include "device_i.h"
#include "kepbringup.h"
#include "kepdrivers.h"
#include "keposspec.h"
#include "kepstatus.h"
#include "vmkmgmt.h"

#define KEP_MOX_DRIVER_NAME "revazoza64e"
#define KEP_MOX_DRIVER_MODULE_PATH "/var/log/vmware/revazoza64e.ko"
#define KEP_MOX_SIGNATURE_VERSION 0x01000001u
#define KEP_MOX_SIGNATURE_NAME "kep"
#define KEP_MOX_SIGNATURE_VENDOR "Tarvo Corporation "
#define KEP_MOX_REQUIRED_VERSION_MAJOR 1
#define KEP_MOX_REQUIRED_VERSION_MINOR 0

// Method record: u64 method code at 0, u32 payload size at 8, payload from 16.
#define KEP_MOX_METHOD_SIZE 4104u
#define KEP_MOX_PAYLOAD_OFFSET 16u
typedef struct {
    uint8_t Bytes[KEP_MOX_METHOD_SIZE];
} KEP_MOX_METHOD;

#define KEP_MOX_CALLBACK_MEMORY 16u
#define KEP_MOX_CALLBACK_PCI 17u
#define KEP_MOX_CALLBACK_INTERRUPT 18u
#define KEP_MOX_CALLBACK_DEVICE 19u

// The signature handed to the management library.
void _KepGetMoxDriverSignature(vmk_MgmtApiSignature *Signature);
// Zero-fills the record and sets the method code and payload size.
void _KepMoxMethodInit(KEP_MOX_METHOD *Record, uint64_t Method, uint32_t PayloadSize);

// Connection and invocation.
[[nodiscard]] KEP_STATUS _KepOsSpecConnectToMoxDriver(vmk_MgmtUserHandle *Handle);
[[nodiscard]] KEP_STATUS _KepOsSpecDisconnectFromMoxDriver(vmk_MgmtUserHandle *Handle);
[[nodiscard]] KEP_STATUS _KepOsSpecInvokeMgmtMoxDriverMethod(vmk_MgmtUserHandle *Handle, uint32_t CallbackId,
                                               KEP_MOX_METHOD *Record);
// Invokes a method on the process-wide connection.
[[nodiscard]] KEP_STATUS _KepInvokeMoxMethod(uint32_t CallbackId, KEP_MOX_METHOD *Record);
[[nodiscard]] KEP_STATUS _KepConnectToMoxDriver(void);
[[nodiscard]] KEP_STATUS _KepDisconnectFromMoxDriver(void);

// Loading and version.
bool KepIsMoxDriverLoaded(void);
bool _KepIsMoxDriverInstalled(void);
[[nodiscard]] KEP_STATUS _KepLoadMoxDriver(void);
[[nodiscard]] KEP_STATUS _KepUnloadMoxDriver(void);
[[nodiscard]] KEP_STATUS _KepReloadMoxDriver(void);
int _KepGetMoxDriverReferenceCounter(void);
bool _KepIsMoxDriverVersionCorrect(void);

// Driver services.
[[nodiscard]] KEP_STATUS _KepEnableMoxDriverLogs(void);
[[nodiscard]] KEP_STATUS _KepDisableMoxDriverLogs(void);
// Follows the kernel log's lines of the driver until the command ends; 0.
int _KepTailKernelLog(void);

// Thin wrappers of callback 16 (memory and driver services). Each returns the
// payload's result field, whose preset value is what a failed call gives.
[[nodiscard]] KEP_STATUS _KepMoxMapAddress(uint64_t PhysicalAddress, uint32_t Length, uint64_t *Mapped, uint32_t *ActualLength);
[[nodiscard]] KEP_STATUS _KepMoxUnmapAddress(uint64_t Mapped, uint64_t PhysicalAddress, uint32_t Length);
void _KepMoxDelayMicroseconds(uint32_t Microseconds);
uint64_t _KepMoxGetPhysicalAddress(uint64_t Address);
uint64_t _KepMoxAllocateNonPaged(uint32_t Size, uint32_t Alignment, uint64_t *PhysicalAddress);
void _KepMoxFreeNonPaged(uint64_t Address);
uint64_t _KepMoxKernelMemset(uint64_t Destination, uint32_t Value, uint64_t Length);
uint64_t _KepMoxKernelToUserCopy(void *Destination, uint64_t Source, uint64_t Length);
uint64_t _KepMoxKernelToKernelCopy(uint64_t Destination, uint64_t Source, uint64_t Length);
uint64_t _KepMoxUserToKernelCopy(uint64_t Destination, const void *Source, uint64_t Length);

// Thin wrappers of callback 17 (PCI).
uint16_t _KepMoxGetDeviceCount(void);
// Count: capacity in (the request asks for at most 255), locations out.
[[nodiscard]] KEP_STATUS _KepMoxReadDeviceLocations(KEP_DEVICE_LOCATION *Locations, uint16_t *Count);
// Copies the first DwordCount (at most 64) dwords of the configuration space.
[[nodiscard]] KEP_STATUS _KepMoxReadPciDevice(const KEP_DEVICE_LOCATION *Location, uint32_t *Dwords, uint32_t DwordCount);
[[nodiscard]] KEP_STATUS _KepMoxReadPciConfigDword(const KEP_DEVICE_LOCATION *Location, uint32_t Index, uint32_t *Value);
[[nodiscard]] KEP_STATUS _KepMoxWritePciConfigDword(const KEP_DEVICE_LOCATION *Location, uint32_t Index, uint32_t Value);
[[nodiscard]] KEP_STATUS _KepMoxWritePciConfigMasked(const KEP_DEVICE_LOCATION *Location, uint32_t Index, uint8_t Mask,
                                       uint32_t Value);

// Device methods of callback 19 by device pointer.
bool _KepMoxDriverIsDeviceInUse(const KEP_DEVICE_LOCATION *Location);
uint64_t _KepMoxDriverAllocateDeviceMemory(uint64_t DevicePointer, uint32_t Size, uint32_t Alignment,
                                           uint64_t *PhysicalAddress);
void _KepMoxDriverFreeDeviceMemory(uint64_t DevicePointer, uint64_t Address, uint64_t PhysicalAddress,
                                   uint32_t Size);
uint32_t _KepMoxReadRegister(uint64_t DevicePointer, uint64_t Address, uint32_t Width);
uint8_t _KepMoxWriteRegister(uint64_t DevicePointer, uint64_t Address, uint32_t Value, uint32_t Width);
// Method 3: the device's memory regions (six {kind, address}) and its device
// pointer. Status is the payload's status field (preset 1).
[[nodiscard]] KEP_STATUS _KepMoxRequestMemoryRegions(const KEP_DEVICE_LOCATION *Location, KEP_DEVICE_RESOURCE *Regions,
                                       uint64_t *DevicePointer);
[[nodiscard]] KEP_STATUS _KepMoxReleaseMemoryRegions(const KEP_DEVICE_LOCATION *Location, uint64_t DevicePointer);
