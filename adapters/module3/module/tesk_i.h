// The 10-gigabit module's adapter interface (the family's
// KEP_ADAPTER_INTERFACE: the shared code's hardware record first, then the
// module's own state), its initializer and release, and register access
// through the CSR window and the I/O ports.
#pragma once

#include <cstdint>

#include "kepadapter.h"
#include "kepadminq.h"
#include "kepdevicelocation.h"
#include "kephandle.h"
#include "kepmactypes.h"
#include "kepstatus.h"
#include "tesk_txrx_queue.h"
#include "tesk_type.h"

// Init flags as the module reads them.
#define TESK_INIT_ROUTE_PCI_IO 0x00000002u         // registers through the PCI I/O configuration window
#define TESK_INIT_ROUTE_IO_PORTS 0x00000004u       // registers through I/O ports
#define TESK_INIT_ROUTE_MASK 0x00000006u
#define TESK_INIT_FW_API_MISMATCH_WARNS 0x00000020u
#define TESK_INIT_BASE_DRIVER 0x00002000u          // registers and NVM through the base driver, always
#define TESK_INIT_BASE_DRIVER_IF_NATIVE 0x00004000u // the same when reached through a native driver
#define TESK_INIT_ENABLE_PCI_COMMAND 0x08000000u
#define TESK_INIT_KEEP_DIRECT_NVM 0x10000000u      // J63: no switch to the Tools ACI
#define TESK_INIT_EEPROM 0x20000000u
#define TESK_INIT_FLASH 0x40000000u
#define TESK_INIT_NVM_MASK (TESK_INIT_EEPROM | TESK_INIT_FLASH)
#define TESK_INIT_START 0x80000000u
// A virtual function keeps only these bits.
#define TESK_INIT_VF_KEPT_BITS 0x000000FFu

// Register windows by generation.
#define TESK_CSR_WINDOW_SIZE_J21_J46 0x20000u
#define TESK_CSR_WINDOW_SIZE_J47 0x40000u
#define TESK_CSR_WINDOW_SIZE_J63 0x100000u
#define TESK_MSIX_WINDOW_SIZE 0x4000u
#define TESK_MSIX_CAUSE_MASK 0x0000FFFFu

// Registers the module reads itself.
#define TESK_REG_STATUS 0x00008u
#define TESK_REG_CTRL_EXT 0x00018u
#define TESK_CTRL_EXT_BIT28 0x10000000u
#define TESK_REG_J46_SEMAPHORE_PROBE 0x05010u
#define TESK_REG_FLASH_FACTS_J23_J46 0x110F4u
#define TESK_REG_FLASH_FACTS_J47 0x11048u
#define TESK_FLASH_PRESENT_BITS_J23_J46 0x2700u
#define TESK_FLASH_PRESENT_BITS_J47 0x1C4u
#define TESK_J63_FLASH_EXPOSED_BIT 0x8u
#define TESK_REG_J63_FLASH_STATUS 0xB6100u
#define TESK_REG_J63_FLASH_ACCESS 0xB6108u
#define TESK_REG_J63_FLASH_SIZE 0xB6138u

// Offsets of the flash window past the register BAR, by generation.
#define TESK_FLASH_OFFSET_J23_J46 0x20000u
#define TESK_FLASH_OFFSET_J47 0x40000u
#define TESK_FLASH_OFFSET_J63 0x100000u

#define TESK_LARGEST_RECEIVE_BUFFER 16384u
#define TESK_TX_PACKET_BUFFER_J21 0x50000u
#define TESK_TX_PACKET_BUFFER 0x28000u
#define TESK_RX_PACKET_BUFFER_J46_AND_LATER 0x60000u
#define TESK_QUEUE_MEMORY_PER_QUEUE_J21 1024u
#define TESK_TX_QUEUE_MEMORY 0x14000u
#define TESK_RX_QUEUE_MEMORY 0x870u

// The J63 NVM facts read at start.
struct TESK_J63_NVM_FACTS {
    bool NvmPresent;
    bool Bank1Valid;
    bool AltStructureEnabled;
    uint32_t ShadowRamSize; // bytes
    bool ShadowRamReady;
    bool BlankFlashDetected;
    bool GlobalBlankFlashDetected;
    bool FlashSizeBit;
    bool FlashMayBeMappedThroughBar;
    bool FlashSizeDiscovered; // the debug-mode probe of the flash size ran
};

// J63 flash road: the flash ownership this module holds and what the
// update road learnt about the reset that makes new firmware active.
struct TESK_J63_FLASH_STATE {
    bool FlashOwned;             // the firmware's NVM resource is held
    bool EmprAllowed;            // the update may be applied with an EMP reset
    bool EmprAvailable;          // the firmware said an EMP reset can apply it
    uint32_t RequiredResetLevel; // TESK_J63_RESET_LEVEL_*
    bool EmprAnnounced;          // the last NVM page write named the EMP reset as enough
};

// J63 debug dump: where the next partial-dump chunk starts.
struct TESK_J63_DEBUG_DUMP_CURSOR {
    uint8_t Initialized;
    uint8_t ClusterId;
    uint16_t NextTable;
    uint32_t NextOffset;
};

// The module state, cleared at each initialization.
struct TESK_MODULE_STATE {
    TESK_J63_NVM_FACTS J63Nvm;
    bool RecoveryMode;
    uint32_t FirmwareUpdateStatus; // of the last tools command
    // ---- Ownership of the J63 tools' command window ----
    int32_t ToolsAciNesting;    // nesting count of the ownership; 0 when not owned
    uint32_t ToolsAciTimestamp; // seconds of the time stamp last written
    uint32_t LargestReceiveBuffer; // bytes
    uint64_t FlashPhysicalAddress; // the flash window's, 0 when there is none
    bool FlashKnown;               // the flash was mapped and identified once for its size
    // J63 flash road.
    TESK_J63_FLASH_STATE J63Flash;
    // J63 debug dump and the firmware-log settings of the last successful
    // set (delivery mechanism and log selector).
    TESK_J63_DEBUG_DUMP_CURSOR DebugDump;
    uint32_t FwLogMechanism;
    uint32_t FwLogSelector;
    // The J21/J23 auto-negotiation control word (0x42A0) as loopback found it.
    uint32_t KeptAutoControl;
};

// How the bypass controller is wired: present, the controller's width and
// its eight field masks.
struct TESK_BYPASS_LAYOUT {
    bool Present;
    uint32_t Width;
    uint32_t Masks[8];
};

// The family's adapter interface, hung in the adapter record.
struct TESK_ADAPTER_INTERFACE {
    tesk_hw Hw;
    uint32_t TxQueueCount;
    uint32_t RxQueueCount;
    uint32_t CurrentTxQueue;
    uint32_t CurrentRxQueue;
    uint32_t TxFifoLayout;
    uint32_t RxFifoLayout;
    uint32_t TxPacketBufferSize;
    uint32_t RxPacketBufferSize;
    uint32_t TxQueueMemorySize;
    uint32_t RxQueueMemorySize;
    TESK_TX_QUEUE *TxQueues; // one per transmit queue, zero-filled at initialization
    TESK_RX_QUEUE *RxQueues;
    uint64_t RxCrcErrorCount; // accumulated from the clear-on-read counter
    uint64_t TxPacketCount;
    uint64_t RxPacketCount;
    uint64_t TxByteCount;
    uint64_t RxByteCount;
    uint32_t LoopbackMode; // the mode the module last applied (KEP_LOOPBACK_*)
    TESK_MODULE_STATE State;
    // The diagnostics' statistics record: clear-on-read hardware counters
    // accumulated by each statistics read.
    uint64_t Statistics[200];
    // The bypass controller's wiring, recorded at initialization.
    TESK_BYPASS_LAYOUT Bypass;
    // Blast transmission: its state (null until its resources are
    // allocated) and the transmit-pool buffer packets are loaded into.
    TESK_TX_BLAST_STATE *TxBlast;
    uint32_t TxBlastBuffer;
};

// The record and interface of a handle, or null.
KEP_ADAPTER_STRUCTURE *_KepTeskGetAdapter(KEP_ADAPTER_HANDLE Handle);
TESK_ADAPTER_INTERFACE *_KepTeskGetInterface(KEP_ADAPTER_HANDLE Handle);
tesk_hw *_KepTeskGetHw(KEP_ADAPTER_HANDLE Handle);

// The register window of a MAC type: 0x100000 on J63, 0x40000 on the J47
// family and virtual functions, 0x20000 below.
uint32_t _KepTeskGetCsrWindowSize(uint64_t MacType);
// True for a virtual-function device ID of the family.
bool _KepTeskIsVfDeviceId(uint16_t DeviceId);

// MAC types.
uint64_t _KepTeskGetMacTypeFromSharedCode(tesk_hw *Hw);
bool _KepTeskSetMacTypeFromIds(KEP_ADAPTER_STRUCTURE *Adapter);

// Initialization steps.
void _KepTeskMapRegisters(KEP_ADAPTER_STRUCTURE *Adapter, const KEP_DEVICE *Device, uint8_t **MappedBase,
                          uint64_t *PhysicalAddress);
[[nodiscard]] KEP_STATUS _KepTeskTestRegisterAccess(KEP_ADAPTER_STRUCTURE *Adapter);
void _KepTeskMapMsixTable(KEP_ADAPTER_STRUCTURE *Adapter, const KEP_DEVICE *Device);
void _KepTeskInitializeLinkSettings(KEP_ADAPTER_HANDLE Handle, KEP_LINK_SETTINGS *Settings);
[[nodiscard]] KEP_STATUS _KepTeskStoreFlashAddress(KEP_ADAPTER_STRUCTURE *Adapter, const KEP_DEVICE *Device,
                                                   uint64_t *FlashPhysicalAddress);
void _KepTeskSetExtendedControlBit28(KEP_ADAPTER_HANDLE Handle, bool On);
[[nodiscard]] KEP_STATUS _KepJ63ReadDebugFlashInfo(KEP_ADAPTER_HANDLE Handle);

// Slot InitializeAdapter (through the module entry) and slot ReleaseAdapter.
[[nodiscard]] KEP_STATUS _KepTeskInitializeAdapter(const KEP_DEVICE_LOCATION *Location, KEP_DEVICE *Device,
                                                   KEP_ADAPTER_HANDLE *Handle, uint32_t InitFlags);
KEP_STATUS _KepTeskReleaseAdapter(KEP_ADAPTER_HANDLE Handle);
// Slots StartAdapter and StopAdapter (tesk_i_start.cpp).
[[nodiscard]] KEP_STATUS _KepTeskStartAdapter(KEP_ADAPTER_HANDLE Handle);
KEP_STATUS _KepTeskStopAdapter(KEP_ADAPTER_HANDLE Handle);
// Slot ResetAdapter of the physical functions (tesk_i_adapter_reset.cpp).
[[nodiscard]] KEP_STATUS _KepTeskResetAdapter(KEP_ADAPTER_HANDLE Handle);

// Register access of the physical functions.
[[nodiscard]] KEP_STATUS _KepTeskReadMacRegister32(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t *Value);
[[nodiscard]] KEP_STATUS _KepTeskWriteMacRegister32(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t Value);
[[nodiscard]] KEP_STATUS _KepTeskReadIoRegister32(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t *Value);
[[nodiscard]] KEP_STATUS _KepTeskWriteIoRegister32(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t Value);
// Mode 1: the I/O-port pair; any other mode: the CSR-window pair.
// 0xC86A0003 when the second flag is 1, else 0.
[[nodiscard]] KEP_STATUS _KepTeskSelectRegisterAccess(KEP_ADAPTER_HANDLE Handle, uint32_t Mode, uint32_t Flag);
void *_KepTeskGetRegisterSetAddress(KEP_ADAPTER_HANDLE Handle, uint64_t *PhysicalAddress);
uint16_t _KepTeskGetIoPortAddress(KEP_ADAPTER_HANDLE Handle);
uint32_t _KepTeskGetMsixTableSize(KEP_ADAPTER_HANDLE Handle);
// The MSI-X vectors' causes (slot 253): vector v takes EICR's queue cause
// bit v, 0 to 15, on every generation.
uint32_t _KepTeskGetOffloadCapabilityMask(KEP_ADAPTER_HANDLE Handle);
uint32_t _KepTeskGetAdapterModuleId(KEP_ADAPTER_HANDLE Handle);

// The operation table.
void _KepTeskFillFunctionTable(KEP_ADAPTER_STRUCTURE *Adapter, uint32_t InitFlags);
[[nodiscard]] KEP_STATUS _KepTeskFillFunctionTableSlot(KEP_ADAPTER_HANDLE Handle, uint32_t InitFlags);
void _KepTeskFillFlashFunctionsJ47(KEP_ADAPTER_STRUCTURE *Adapter);
void _KepTeskFillFlashFunctionsJ63(KEP_ADAPTER_STRUCTURE *Adapter);
[[nodiscard]] KEP_STATUS _KepTeskForceAccessToFlashByRegisters(KEP_ADAPTER_HANDLE Handle, uint32_t InitFlags);
// Whether a J63 whose flash is blank is globally blank: its flash
// registers cannot even read the first dword (tesk_j63_global_blank.cpp).
[[nodiscard]] KEP_STATUS _KepTeskReadGlobalBlankFlash(KEP_ADAPTER_HANDLE Handle, bool *GlobalBlank);
// Maps and identifies the flash (tesk_flash_map.cpp).
[[nodiscard]] KEP_STATUS _KepTeskMapAndIdFlash(KEP_ADAPTER_HANDLE Handle);
KEP_STATUS _KepTeskGetPrivateCount(uint32_t *Count);

// Routines of the start-up and release sequences that belong to features
// not built yet (firmware command interface, capabilities,
// default capabilities and offloads, bypass defaults). Each answers
// KEP_STATUS_NOT_IMPLEMENTED, or does nothing, from tesk_i_pending.cpp.
[[nodiscard]] KEP_STATUS _KepTeskIsRecoveryMode(KEP_ADAPTER_HANDLE Handle, bool *RecoveryMode);
// The PHY set-up of the initialization, run again after a J21/J23 link reset.
[[nodiscard]] KEP_STATUS _KepTeskInitializePhy(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] KEP_STATUS _KepTeskInitAci(KEP_ADAPTER_STRUCTURE *Adapter);
[[nodiscard]] KEP_STATUS _KepTeskCheckFwApiSupport(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] KEP_STATUS _KepTeskSetupFwLogSupport(KEP_ADAPTER_STRUCTURE *Adapter);
[[nodiscard]] KEP_STATUS _KepTeskGetCaps(KEP_ADAPTER_STRUCTURE *Adapter);
[[nodiscard]] KEP_STATUS _KepTeskClearLinkEventMask(KEP_ADAPTER_STRUCTURE *Adapter);
[[nodiscard]] KEP_STATUS _KepTeskShutdownAci(KEP_ADAPTER_STRUCTURE *Adapter);
void _KepTeskInstallFlashWindowOperations(KEP_ADAPTER_STRUCTURE *Adapter);
void _KepTeskSetDefaultCapabilities(KEP_ADAPTER_STRUCTURE *Adapter);
void _KepTeskSetDefaultOffloadConfigurations(KEP_ADAPTER_STRUCTURE *Adapter);
void _KepTeskSetupBypassInterface(KEP_ADAPTER_STRUCTURE *Adapter);
void _KepTeskFreeIpsecSaInfo(KEP_ADAPTER_STRUCTURE *Adapter);
// The J63 flash mode (5 global blank flash, 4 blank flash, else the
// flash-mode byte) and the reset-level check after the page-write and
// write-activate commands, which the tools' command window needs; both
// belong to the J63 flash road (tesk_j63_flash_owner.cpp,
// tesk_j63_activate.cpp).
uint32_t _KepJ63GetFlashMode(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] KEP_STATUS _KepJ63CheckResetLevel(KEP_ADAPTER_HANDLE Handle, const KEP_ADMINQ_DESCRIPTOR *Descriptor);
