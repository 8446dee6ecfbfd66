// KEP_ADAPTER_STRUCTURE (the per-adapter record) and KEP_OS_CONTEXT (its OS
// state). The fields are listed in the record's order; layers that own
// further fields add them in place.
#pragma once

#include <cstdint>

#include "kepdevicelocation.h"
#include "kepeepromrecord.h"
#include "kepflashinfo.h"
#include "kepfunctiontable.h"
#include "kepadapterrecords.h"
#include "kepos_thread.h"

typedef struct _KEP_BASE_DRIVER_INTERFACE KEP_BASE_DRIVER_INTERFACE;
// The private operation table (29 slots), allocated with each record.
typedef struct _KEP_PRIVATE_FUNCTION_TABLE KEP_PRIVATE_FUNCTION_TABLE;
#define KEP_PRIVATE_FUNCTION_SLOT_COUNT 29u

// The OS layer's per-adapter state (zero-filled at creation).
typedef struct {
    uint32_t InUse;                                  // own-driver mode: in-use word
    KEP_BASE_DRIVER_INTERFACE *BaseDriverInterface;  // bound native interface, or null
    uint64_t NativeDeviceHandle;                     // handle in the native driver's device list
    uint64_t KernelModeContextAddress;               // own-driver mode
    uint64_t OwnDriverDevicePointer;                 // own-driver mode
} KEP_OS_CONTEXT;

// Link settings the record keeps and the families fill (36 bytes).
typedef struct {
    uint32_t Size;
    uint32_t AutoNegEnabled;
    uint32_t AutoNegAdvertisedSpeedDuplex;
    uint32_t AutoNegAdvertisedFlowControl;
    uint32_t ForcedSpeedDuplex;
    uint32_t LoopbackMode;
    uint32_t Reserved0;
    uint32_t Reserved1;
    uint32_t FecMode;
} KEP_LINK_SETTINGS;
static_assert(sizeof(KEP_LINK_SETTINGS) == 36, "KEP_LINK_SETTINGS is 36 bytes");
// LoopbackMode values.
#define KEP_LOOPBACK_NONE 0u
#define KEP_LOOPBACK_MAC 1u
#define KEP_LOOPBACK_PHY 2u
#define KEP_LOOPBACK_TRANSCEIVER 3u
#define KEP_LOOPBACK_EXTERNAL 4u

#define KEP_PACKET_CONTEXT_SIZE 36u

// User function called after a successful reset.
typedef void (*KEP_RESET_CALLBACK)(void *Context);

typedef struct {
    uint64_t MacType;
    uint32_t DriverlessConnection;  // 1 base driver, 0 own driver
    uint64_t Marker;                // record address OR the marker pattern
    uint32_t InitFlags;
    uint8_t *MappedRegisterBase;
    uint64_t RegisterPhysicalAddress;  // physical address of the mapped register window
    uint64_t IoBase;
    void *MsixTableMapping;
    // Family state: the two fields the record's creation clears.
    uint64_t FamilyState0;
    uint64_t FamilyState1;
    KEP_EEPROM_INFO EepromInfo;     // filled by the family's GetEepromSize operation
    uint32_t OffloadParameter;      // test-packet builder's value (offload-mode bit 0x20000 clear)
    // The OTP geometry is ApiState.OtpInfo, filled by the family's OTP detection.
    // Register window in configuration space (set with _KepSetConfigSpaceRegisterWindow).
    uint32_t ConfigWindowAddressIndex;  // configuration dword of the address register
    uint32_t ConfigWindowDataIndex;     // configuration dword of the data register
    uint32_t ConfigWindowEnableBit;     // opens the window
    KEP_MUTEX ConfigWindowMutex;        // serialises the address/data pair
    KEP_FLASH_INFO FlashInfo;
    void *AdapterInterface;         // the family's KEP_ADAPTER_INTERFACE
    KEP_DEVICE_LOCATION DeviceLocation;
    uint16_t VendorId;
    uint16_t DeviceId;
    uint16_t SubsystemVendorId;
    uint16_t SubsystemId;
    uint8_t RevisionId;
    KEP_LINK_SETTINGS LinkSettings;
    KEP_OS_CONTEXT *OsContext;
    KEP_ADAPTER_FUNCTION_TABLE FunctionTable;
    uint32_t PostResetWait;         // milliseconds after every reset
    KEP_RESET_CALLBACK ResetCallback;
    void *ResetContext;
    // Transmit-buffer pool.
    void *TransmitPoolList;
    uint32_t TransmitPoolCount;
    uint32_t TransmitPoolNext;
    uint32_t TransmitPoolBufferSize;
    void *TransmitPoolMemory;
    KEP_MUTEX AdapterMutex;         // guards the transmit-buffer pool
    int32_t BaseDriverDescriptor;   // 1 native connection, > 0 legacy descriptor, -1 none
    uint8_t PacketContext[KEP_PACKET_CONTEXT_SIZE];
    KEP_IPSEC_SA_TABLE IpsecSaTable;  // header with the current SA index; its entry array is the record's own
    KEP_PRIVATE_FUNCTION_TABLE *PrivateFunctionTable;
    uint8_t MemoryBarExclusive;
    uint8_t BaseDriverConnected;
    void *UserContext;              // the caller's pointer (the adapter list's node)
    KEP_ADAPTER_API_STATE ApiState;   // words and records the public entry points keep
} KEP_ADAPTER_STRUCTURE;

// The record's marker: its address OR a fixed pattern; 0 for null.
inline constexpr uint64_t KEP_ADAPTER_MARKER_PATTERN = 0x4B455041u;
uint64_t _KepGetAdapterMarker(const KEP_ADAPTER_STRUCTURE *Adapter);

// True when the record is non-null and carries its marker; otherwise logs
// "<file>:<line> ERROR - Adapter handle is not valid" with the caller's place.
bool KepIsAdapterStructureValid(const KEP_ADAPTER_STRUCTURE *Adapter, const char *File, int Line);

// The check of KEP_IS_ADAPTER_VALID, asked on every register access: a
// record that carries its marker is answered here, any other goes to
// KepIsAdapterStructureValid, which logs it.
inline bool _KepIsAdapterValidAt(const KEP_ADAPTER_STRUCTURE *Adapter, const char *File, int Line)
{
    if (Adapter != nullptr &&
        Adapter->Marker == (static_cast<uint64_t>(reinterpret_cast<uintptr_t>(Adapter)) | KEP_ADAPTER_MARKER_PATTERN)) {
        return true;
    }
    return KepIsAdapterStructureValid(Adapter, File, Line);
}

#define KEP_IS_ADAPTER_VALID(adapter) _KepIsAdapterValidAt((adapter), __FILE__, __LINE__)
