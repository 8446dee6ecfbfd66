// The 1-gigabit module's per-adapter record, its init flags and MAC-id
// ranges, and the module's bring-up, release, register-window and
// operation-table services.
#pragma once

#include <cstdint>

#include "kepadapter.h"
#include "kephandle.h"
#include "kepmactypes.h"
#include "kepstatus.h"
#include "fumo_hw.h"
#include "olvi_txrx_queue.h"

// ---- Init flags ------------------------------------------------------------------------------

#define OLVI_INIT_ROUTE_MASK 0x6u            // register route
#define OLVI_INIT_ROUTE_MEMORY 0x0u          // memory-mapped register window
#define OLVI_INIT_ROUTE_PCI_IO 0x2u          // PCI I/O configuration window
#define OLVI_INIT_ROUTE_PORT_IO 0x4u         // I/O-port window
#define OLVI_INIT_ROUTE_REFUSED 0x6u         // no such route
#define OLVI_INIT_FLASH_BY_PORT_IO 0x200u    // flash through the I/O-port window
#define OLVI_INIT_BASE_DRIVER 0x2000u        // registers and flash through the native base driver
#define OLVI_INIT_BASE_DRIVER_D3 0x4000u     // the same, while the runtime-D3 flag is set
#define OLVI_INIT_ENABLE_COMMAND 0x8000000u  // memory space and bus mastering before mapping
#define OLVI_INIT_PHY_RESET 0x10000000u      // the tool may reset the PHY
#define OLVI_INIT_NVM 0x20000000u            // detect the EEPROM/NVM
#define OLVI_INIT_FLASH 0x40000000u          // identify and map the flash
#define OLVI_INIT_TXRX 0x80000000u           // prepare transmit and receive

// Arguments of the register-route switch (slot 7): register type and flash kind.
#define OLVI_REGISTER_TYPE_PORT_IO 1u
#define OLVI_FLASH_KIND_PORT_IO 1u

// ---- Windows -------------------------------------------------------------------------------

#define OLVI_REGISTER_WINDOW_SIZE 0x20000u
#define OLVI_MSIX_WINDOW_SIZE 0x4000u
#define OLVI_LOM_FLASH_WINDOW_SIZE 160u
#define OLVI_REGISTER_STATUS 0x8u            // device status: the flush and the access test
#define OLVI_REGISTER_EXTENDED_CONTROL 0x18u
#define OLVI_REGISTER_LAST 0x1FFFFu
#define OLVI_OLD_MAC_REFUSED_FIRST 0x5800u   // refused range of MAC ids up to 5
#define OLVI_OLD_MAC_REFUSED_LAST 0xFFFFu
#define OLVI_MAX_FLASH_WINDOW_SIZE 0x20000u
#define OLVI_MAX_DMA_BUFFER_SIZE 0x4000u

// PCI I/O configuration window: address and data register dwords, enable value.
#define OLVI_PCI_IO_ADDRESS_INDEX 0x26u
#define OLVI_PCI_IO_DATA_INDEX 0x27u
#define OLVI_PCI_IO_ENABLE 0x80000000u

// Indirect register window of the LOM MACs.
#define OLVI_INDIRECT_COMMAND 0x5B60u
#define OLVI_INDIRECT_ADDRESS 0x5B64u
#define OLVI_INDIRECT_READ_DATA 0x5B68u
#define OLVI_INDIRECT_WRITE_DATA 0x5B6Cu
#define OLVI_INDIRECT_COMMAND_READ 1u
#define OLVI_INDIRECT_COMMAND_WRITE 3u
#define OLVI_INDIRECT_DONE 0x4u
#define OLVI_INDIRECT_POLLS 50u
#define OLVI_INDIRECT_POLL_US 2u

// Power-management control/status register dwords (bits 1:0 the power state).
#define OLVI_PM_CSR_DWORD 0x33u              // byte 0xCC
#define OLVI_PM_CSR_DWORD_Q71 0x11u          // byte 0x44
#define OLVI_PM_STATE_MASK 0x3u

// Statistics totals: 86 unsigned 64-bit counters.
#define OLVI_STATISTICS_COUNTERS 86u

// ---- The family's per-adapter record --------------------------------------------------------

// The 1-gigabit family's KEP_ADAPTER_INTERFACE (zero-filled at allocation,
// owned by the module). The shared code's record comes first so that the
// record is reachable from it.
typedef struct {
    fumo_hw Hw;
    uint32_t TxQueueCount;
    uint32_t RxQueueCount;
    uint32_t CurrentTxQueue;
    uint32_t CurrentRxQueue;
    KEP_OLVI_TX_QUEUE *TxQueues;
    KEP_OLVI_RX_QUEUE *RxQueues;
    // Running sums of the counter registers (the counters clear on read).
    uint64_t CrcErrorTotal;
    uint64_t AlignmentErrorTotal;
    uint64_t ReceivedPacketTotal;
    uint64_t TransmittedPacketTotal;
    uint32_t LoopbackMode;     // 0 none, 1 MAC, 2 PHY, 3 SerDes script, 4 external, 5 mPHY
    uint8_t FlashIdentified;
    uint64_t StatisticsTotals[OLVI_STATISTICS_COUNTERS];
    // Adapter state the module keeps for itself.
    uint8_t HardwareInitialized;
    uint8_t AdapterStopped;
    uint8_t PciXMode;
    uint8_t RuntimeD3;
    uint8_t PciIoWindowConfigured;
    uint8_t PhyMediaFlag;      // 1 copper, 2 fibre, as the PHY mode check found it
    uint16_t IoBase;
    uint32_t *SavedExtendedControl;  // MAC id 40 only
    uint32_t LargestBuffer;
    uint8_t KeepPacketBuffer;  // the hardware reset keeps the packet-buffer split
    uint64_t MsixBarAddress;
    uint64_t FlashBarAddress;
    // A virtual function's 32-bit hardware counters as last read and how
    // often each wrapped (receive 0xF10, transmit 0xF14, 0xF18, 0xF34).
    uint32_t VfCounterLast[4];
    uint32_t VfCounterWraps[4];
} KEP_OLVI_ADAPTER_INTERFACE;

// ---- MAC-id ranges ---------------------------------------------------------------------------

inline bool OlviIsLom(uint64_t MacId) { return MacId >= KEP_MAC_TYPE_1G_50 && MacId <= KEP_MAC_TYPE_1G_62; }
inline bool OlviIsServerOrNewer(uint64_t MacId) { return MacId >= KEP_MAC_TYPE_1G_63; }

// ---- Reaching the records --------------------------------------------------------------------

inline KEP_ADAPTER_STRUCTURE *_KepOlviAdapter(KEP_ADAPTER_HANDLE Handle)
{
    return static_cast<KEP_ADAPTER_STRUCTURE *>(Handle);
}
// The family record (null before initialization allocated it).
inline KEP_OLVI_ADAPTER_INTERFACE *_KepOlviInterface(const KEP_ADAPTER_STRUCTURE *Adapter)
{
    return Adapter != nullptr ? static_cast<KEP_OLVI_ADAPTER_INTERFACE *>(Adapter->AdapterInterface) : nullptr;
}
// A registered handle's record, or null (logged by the validity check).
KEP_ADAPTER_STRUCTURE *_KepOlviValidAdapter(KEP_ADAPTER_HANDLE Handle);

// ---- Initialization and release ---------------------------------------------------------------

// MAC id of the adapter record's PCI IDs into its MAC-type word; false for 0.
bool _KepOlviSetMacId(KEP_ADAPTER_STRUCTURE *Adapter);
bool _KepOlviIsVirtualFunctionDeviceId(uint16_t DeviceId);
// One of the four device IDs whose adapters have a single queue each way.
bool _KepOlviIsSingleQueueDeviceId(uint16_t DeviceId);
[[nodiscard]] KEP_STATUS _KepOlviReleaseAdapter(KEP_ADAPTER_HANDLE Handle);
// The slot-0 form of the initializer.
[[nodiscard]] KEP_STATUS _KepOlviInitializeAdapterSlot(KEP_DEVICE_LOCATION Location, KEP_DEVICE *Device,
                                                       KEP_ADAPTER_HANDLE *Handle, uint32_t InitFlags);
KEP_STATUS _KepOlviSetupSharedCode(KEP_ADAPTER_STRUCTURE *Adapter, uint32_t InitFlags);
void _KepOlviSetQueueCounts(KEP_ADAPTER_STRUCTURE *Adapter, uint32_t InitFlags);
KEP_STATUS _KepOlviReadBusInfo(KEP_ADAPTER_HANDLE Handle, uint32_t Ignored);
// The supported-offload mask of a MAC id (0xC86A0003 below MAC id 20).
[[nodiscard]] KEP_STATUS _KepOlviOffloadMaskOf(uint64_t MacId, uint32_t Current, uint32_t *Mask);
[[nodiscard]] KEP_STATUS _KepOlviInitOffloadCapabilities(KEP_ADAPTER_HANDLE Handle);
// Mode 2 or 3 of MAC id 69's PHY: the media from PHY page 1; 1 for another mode.
[[nodiscard]] KEP_STATUS _KepOlviCheckPhyMode(KEP_ADAPTER_HANDLE Handle, uint32_t Mode);
// Bring-up steps built by later work answer "Not Implemented" here.
[[nodiscard]] KEP_STATUS _KepOlviStepNotBuilt(const char *Step);

// ---- Register windows ------------------------------------------------------------------------

[[nodiscard]] KEP_STATUS _KepOlviReadMacRegister(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t *Value);
[[nodiscard]] KEP_STATUS _KepOlviWriteMacRegister(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t Value);
[[nodiscard]] KEP_STATUS _KepOlviReadMacRegisterIo(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t *Value);
[[nodiscard]] KEP_STATUS _KepOlviWriteMacRegisterIo(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t Value);
uint32_t _KepOlviTranslateRegisterQ17(KEP_ADAPTER_HANDLE Handle, uint32_t Offset);
// The oldest MAC's register layout: Offset in the newer layout, its place in the older.
uint32_t _KepOlviTranslateOffsetQ17(uint32_t Offset);
[[nodiscard]] KEP_STATUS _KepOlviReadMacRegisterIndirect(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t *Value);
[[nodiscard]] KEP_STATUS _KepOlviWriteMacRegisterIndirect(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t Value);
[[nodiscard]] KEP_STATUS _KepOlviConfigurePciIoWindow(KEP_ADAPTER_HANDLE Handle);
bool _KepOlviIsCsrAccessViaPciIoAllowed(KEP_ADAPTER_HANDLE Handle);
void _KepOlviMapRegisters(KEP_ADAPTER_STRUCTURE *Adapter, const KEP_DEVICE *Device, uint8_t **MappedBase,
                          uint64_t *BarAddress);
void _KepOlviMapMsixTable(KEP_ADAPTER_STRUCTURE *Adapter, const KEP_DEVICE *Device);
[[nodiscard]] KEP_STATUS _KepOlviTestRegisterAccess(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] KEP_STATUS _KepOlviTestRegisterPortIoAccess(KEP_ADAPTER_HANDLE Handle);
void *_KepOlviGetRegisterSetAddress(KEP_ADAPTER_HANDLE Handle, uint64_t *BarAddress);
uint16_t _KepOlviGetIoPortBase(KEP_ADAPTER_HANDLE Handle);
uint32_t _KepOlviGetMsixTableSize(KEP_ADAPTER_HANDLE Handle);

// ---- Operation table ---------------------------------------------------------------------------

void _KepOlviSetupFunctionMappings(KEP_ADAPTER_STRUCTURE *Adapter, uint32_t InitFlags);
// Slot 229: the filler in the slot's form.
KEP_STATUS _KepOlviSetupFunctionMappingsSlot(KEP_ADAPTER_HANDLE Handle, uint32_t InitFlags);
[[nodiscard]] KEP_STATUS _KepOlviSelectRegisterAccess(KEP_ADAPTER_HANDLE Handle, uint32_t RegisterType,
                                                      uint32_t FlashKind);
[[nodiscard]] KEP_STATUS _KepOlviForceAccessToFlashByRegisters(KEP_ADAPTER_HANDLE Handle, bool InitFlags);
