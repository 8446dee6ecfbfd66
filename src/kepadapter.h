// KEP_ADAPTER_STRUCTURE (the per-adapter record) and KEP_OS_CONTEXT (its OS
// state). The fields are listed in the record's order; those that no code
// uses yet are left for the layers that own them to add in place.
#pragma once

#include <cstdint>

#include "kepdevicelocation.h"
#include "kepeepromrecord.h"
#include "kepflashinfo.h"
#include "kepfunctiontable.h"

typedef struct _KEP_BASE_DRIVER_INTERFACE KEP_BASE_DRIVER_INTERFACE;
// The record's private operation table (device_priv_i.h).
typedef struct _KEP_PRIVATE_FUNCTION_TABLE KEP_PRIVATE_FUNCTION_TABLE;

// The OS layer's per-adapter state (zero-filled at creation).
typedef struct {
    uint32_t InUse;                                  // own-driver mode: in-use word
    KEP_BASE_DRIVER_INTERFACE *BaseDriverInterface;  // bound native interface, or null
    uint64_t NativeDeviceHandle;                     // handle in the native driver's device list
    uint64_t KernelModeContextAddress;               // own-driver mode
    uint64_t OwnDriverDevicePointer;                 // own-driver mode
} KEP_OS_CONTEXT;

typedef struct {
    uint64_t MacType;
    uint32_t DriverlessConnection;  // 1 base driver, 0 own driver
    uint64_t Marker;                // record address OR the marker pattern
    uint32_t InitFlags;
    uint8_t *MappedRegisterBase;
    uint64_t IoBase;
    void *MsixTableMapping;
    KEP_EEPROM_INFO EepromInfo;     // filled by the family's GetEepromSize operation
    KEP_FLASH_INFO FlashInfo;
    void *AdapterInterface;
    KEP_DEVICE_LOCATION DeviceLocation;
    uint16_t VendorId;
    uint16_t DeviceId;
    uint16_t SubsystemVendorId;
    uint16_t SubsystemId;
    uint8_t RevisionId;
    KEP_OS_CONTEXT *OsContext;
    KEP_ADAPTER_FUNCTION_TABLE FunctionTable;         // empty after creation; the family fills it
    int32_t BaseDriverDescriptor;   // 1 native connection, > 0 legacy descriptor, -1 none
    KEP_PRIVATE_FUNCTION_TABLE *PrivateFunctionTable;  // allocated and zero-filled with the record
    uint8_t BaseDriverConnected;
} KEP_ADAPTER_STRUCTURE;

// Opaque handle of an adapter: the address of its record.
typedef void *KEP_ADAPTER_HANDLE;

// True when the handle is non-null and one of the registered handles.
bool KepIsAdapterHandleValid(KEP_ADAPTER_HANDLE Handle);
// The record of a handle (the handle itself).
KEP_ADAPTER_STRUCTURE *_KepGetAdapterStructure(KEP_ADAPTER_HANDLE Handle);

// The record's marker: its address OR a fixed pattern; 0 for null.
uint64_t _KepGetAdapterMarker(const KEP_ADAPTER_STRUCTURE *Adapter);

// True when the record is non-null and carries its marker; otherwise logs
// "<file>:<line> ERROR - Adapter handle is not valid" with the caller's place.
bool KepIsAdapterStructureValid(const KEP_ADAPTER_STRUCTURE *Adapter, const char *File, int Line);

#define KEP_IS_ADAPTER_VALID(adapter) KepIsAdapterStructureValid((adapter), __FILE__, __LINE__)
