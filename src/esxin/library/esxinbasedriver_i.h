// The channel to the maker's ESXi network drivers (base drivers) that own the
// adapters in driverless mode: native drivers through the kernel management
// library (callbacks 16 register access and PCI data, 17 PCI device and
// driver information, 18 device locations, 19 NVM access), legacy drivers
// through ioctls on the interface's character device.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kepadapter.h"
#include "kepdevicelocation.h"
#include "kepdrivers.h"
#include "kepstatus.h"
#include "vmkmgmt.h"

// ---- Interface table ------------------------------------------------------------

#define KEP_BASE_DRIVER_INTERFACE_COUNT 6
#define KEP_BASE_DRIVER_NAME_SIZE 256
#define KEP_BASE_DRIVER_MAX_DEVICES 256
// Saved device list: count (u8) and 256 entries {u8 bus, u8 device/function, u64 handle}.
#define KEP_BASE_DRIVER_DEVICE_ENTRY_SIZE 10
#define KEP_BASE_DRIVER_DEVICE_LIST_SIZE (1 + KEP_BASE_DRIVER_MAX_DEVICES * KEP_BASE_DRIVER_DEVICE_ENTRY_SIZE)

// Management callbacks of the native drivers.
#define KEP_BD_CALLBACK_REGISTER 16u
#define KEP_BD_CALLBACK_PCI_DEVICE 17u
#define KEP_BD_CALLBACK_DEVICE_LOCATIONS 18u
#define KEP_BD_CALLBACK_NVM 19u

// Sizes of their in/out records.
#define KEP_BD_REGISTER_RECORD_SIZE 108u
#define KEP_BD_PCI_DEVICE_RECORD_SIZE 508u
#define KEP_BD_DEVICE_LIST_RECORD_SIZE 3008u
#define KEP_BD_NVM_RECORD_SIZE 5008u

// Value every record's status word holds before the driver answers.
#define KEP_BD_STATUS_PRESET 0xFFFFFF00u

// Largest NVM chunk of one callback-19 invocation.
#define KEP_BD_NVM_CHUNK_SIZE 4096u
// Callback-19 status: the driver is still reconfiguring after a reset.
#define KEP_BD_NVM_STATUS_RECONFIGURING 4096
#define KEP_BD_NVM_RECONFIGURATION_ATTEMPTS 120u
#define KEP_BD_NVM_RECONFIGURATION_WAIT_MS 500u

// NVM request commands, legacy ioctls and the legacy device directory.
#define KEP_BD_NVM_COMMAND_READ 11u
#define KEP_BD_NVM_COMMAND_WRITE 12u
#define KEP_BD_NVM_REQUEST_HEADER_SIZE 20u
#define KEP_BD_REGISTER_COMMAND 3u
#define KEP_BD_REGISTER_READ 9u
#define KEP_BD_REGISTER_WRITE 10u
#define KEP_BD_PCI_DATA_COMMAND 15u
#define KEP_BD_PCI_DATA_MAX_DWORDS 24u
#define KEP_BD_LEGACY_REGISTER_IOCTL 0x89F8ul
#define KEP_BD_LEGACY_NVM_IOCTL 0x8946ul
#define KEP_BD_LEGACY_IFREQ_SIZE 40u
#define KEP_BD_LEGACY_DEVICE_DIRECTORY "/dev/char/vmkdriver"

// Result of _KepGetNvmTransactionCommandBits for a type refused in the current state.
#define KEP_NVM_TRANSACTION_REFUSED 0xFFFFFFFFu

struct _KEP_BASE_DRIVER_INTERFACE {
    char Name[KEP_BASE_DRIVER_NAME_SIZE];  // empty: the slot's interface is not open
    vmk_MgmtUserHandle Handle;             // 0: not open
    uint64_t Cookie;                       // handed to the library when opening (0)
    vmk_MgmtApiSignature Signature;
    uint8_t DeviceList[KEP_BASE_DRIVER_DEVICE_LIST_SIZE];  // last callback-18 reply
};

// The six slots (0 dorvn, 1 xoln, 2 teskn, 3 sivon, 4 teskn_ens, 5 dorvn_ens).
KEP_BASE_DRIVER_INTERFACE *_KepOsSpecGetBaseDriverInterfaceTable(void);
// Fixed driver name of a slot ("dorvn" ... "dorvn_ens"), null past slot 5.
const char *_KepOsSpecGetBaseDriverSlotName(uint32_t Slot);
// Zero-fills the interface table (part of the OS-layer state of bring-up).
void _KepOsSpecResetBaseDriverInterfaces(void);

// A failed native register read stores KEP_STATUS_CANNOT_ACCESS_REGISTERS here.
extern uint32_t _KepOsSpecRegisterAccessStatus;

// ---- Interfaces and device lists --------------------------------------------

[[nodiscard]] KEP_STATUS _KepOsSpecOpenBaseDriverInterfaces(void);
[[nodiscard]] KEP_STATUS _KepOsSpecCloseBaseDriverInterfaces(void);
KEP_BASE_DRIVER_INTERFACE *_KepOsSpecFindBaseDriverInterface(const char *Name);
// Count: the array's capacity in, the number of devices out.
[[nodiscard]] KEP_STATUS _KepOsSpecReadDeviceLocationsFromBaseDrivers(KEP_DEVICE_LOCATION *Locations, uint16_t *Count);
[[nodiscard]] KEP_STATUS _KepOsSpecFindNativeBaseDriverDeviceHandle(const KEP_DEVICE_LOCATION *Location,
                                                      KEP_BASE_DRIVER_INTERFACE **Entry, uint64_t *Handle);

// ---- Connection of an adapter -----------------------------------------------

[[nodiscard]] KEP_STATUS _KepConnectToBaseDriver(KEP_ADAPTER_STRUCTURE *Adapter);
[[nodiscard]] KEP_STATUS _KepDisconnectFromBaseDriver(KEP_ADAPTER_STRUCTURE *Adapter);
[[nodiscard]] KEP_STATUS _KepOsSpecConnectToNativeBaseDriver(KEP_ADAPTER_STRUCTURE *Adapter);
[[nodiscard]] KEP_STATUS _KepOsSpecConnectToLegacyBaseDriver(KEP_ADAPTER_STRUCTURE *Adapter);
[[nodiscard]] KEP_STATUS _KepOsSpecDisconnectFromNativeBaseDriver(KEP_ADAPTER_STRUCTURE *Adapter);
[[nodiscard]] KEP_STATUS _KepOsSpecDisconnectFromLegacyBaseDriver(KEP_ADAPTER_STRUCTURE *Adapter);
bool _KepIsBaseDriverAvailable(const KEP_DEVICE_LOCATION *Location);

// ---- Register access (0 / false on failure) -----------------------------------

[[nodiscard]] uint32_t _KepOsSpecReadRegisterViaBaseDriver(KEP_ADAPTER_STRUCTURE *Adapter, uint8_t *Address, uint32_t Width);
bool _KepOsSpecWriteRegisterViaBaseDriver(KEP_ADAPTER_STRUCTURE *Adapter, uint8_t *Address, uint32_t Value,
                                          uint32_t Width);
uint32_t _KepOsSpecReadRegisterViaNativeBaseDriver(KEP_ADAPTER_STRUCTURE *Adapter, uint8_t *Address);
bool _KepOsSpecWriteRegisterViaNativeBaseDriver(KEP_ADAPTER_STRUCTURE *Adapter, uint8_t *Address, uint32_t Value);
// Command KEP_BD_REGISTER_READ (Value out) or KEP_BD_REGISTER_WRITE (Value in).
bool _KepOsSpecAccessRegisterViaLegacyBaseDriver(KEP_ADAPTER_STRUCTURE *Adapter, uint8_t *Address, uint32_t Width,
                                                 uint32_t Command, uint32_t *Value);

// ---- PCI ------------------------------------------------------------------------

[[nodiscard]] KEP_STATUS _KepOsSpecReadPciDeviceFromBaseDriver(const KEP_DEVICE_LOCATION *Location, uint32_t *Dwords,
                                                 uint32_t Count);
[[nodiscard]] KEP_STATUS _KepOsSpecReadPciDataFromNativeBaseDriver(const KEP_DEVICE_LOCATION *Location, uint16_t Offset,
                                                     uint8_t Count, uint32_t *Dwords);
[[nodiscard]] KEP_STATUS _KepOsSpecReadPciConfigFromNativeBaseDriver(const KEP_DEVICE_LOCATION *Location, uint32_t Index,
                                                       uint32_t *Dword);
[[nodiscard]] KEP_STATUS _KepOsSpecInvokeBaseDriverInfoMethod(KEP_BASE_DRIVER_INTERFACE *Interface, char *Text, uint32_t Size);

// ---- NVM requests ---------------------------------------------------------------
// (The NVM and admin-queue requests a family module sends are public, in
// kepdrivers.h.)

uint32_t _KepGetNvmTransactionCommandBits(uint32_t Type, uint8_t *OpenFlag);
// Request: the NVM request record (command, configuration word, offset, length, data).
[[nodiscard]] KEP_STATUS _KepOsSpecInvokeNvmAccessBaseDriverMethod(KEP_BASE_DRIVER_INTERFACE *Interface, uint64_t DeviceHandle,
                                                     uint8_t *Request);
[[nodiscard]] KEP_STATUS _KepOsSpecMapErrnoToStatus(int Errno, KEP_STATUS Default);

[[nodiscard]] KEP_STATUS _KepBaseDriverReadNvm(KEP_ADAPTER_STRUCTURE *Adapter, uint32_t Module, uint32_t Offset, void *Data,
                                 uint32_t Length);
[[nodiscard]] KEP_STATUS _KepBaseDriverReadEeprom16(KEP_ADAPTER_STRUCTURE *Adapter, uint32_t Word, uint16_t *Data);
[[nodiscard]] KEP_STATUS _KepBaseDriverWriteEeprom16(KEP_ADAPTER_STRUCTURE *Adapter, uint32_t Type, uint32_t Word,
                                       const uint16_t *Data);

// The per-direction open flags of NVM transactions (process-wide; bring-up
// leaves them alone).
uint8_t *_KepOsSpecGetNvmOpenFlag(bool Write);

// Test support: empties the interface table and clears the open flags and
// the register access status.
void _KepResetBaseDriverChannelStateForTest(void);
