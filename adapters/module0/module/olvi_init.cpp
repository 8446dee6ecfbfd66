// Initialization and release of a 1-gigabit adapter: the family record with
// the shared code's record at its head, the module MAC id, D0, the register
// window and its route, the operation slots, the shared-code set-up, the
// flash and the queue records in the order the init flags ask for, and the
// teardown that gives all of it back.
#include <cstring>

#include "devicegen_i.h"
#include "devicegen_ops_i.h"
#include "fumo_api.h"
#include "fumo_osdep.h"
#include "kepdebugcategories.h"
#include "kepeeprom.h"
#include "kepmemoryaccess.h"
#include "kepoffload.h"
#include "kepos_debug.h"
#include "kepos_io.h"
#include "kepos_memory.h"
#include "kepos_thread.h"
#include "kepos_time.h"
#include "kepphynvm.h"
#include "kepregister.h"
#include "module0.h"
#include "olvi_eeprom.h"
#include "olvi_flash.h"
#include "olvi_flash_module.h"
#include "olvi_i.h"
#include "olvi_link.h"
#include "olvi_phy.h"
#include "olvi_pktbuf.h"
#include "olvi_reset.h"
#include "olvi_standins.h"
#include "olvi_table.h"
#include "olvi_txrx.h"
#include "olvi_timesync.h"
#include "olvi_offload.h"
#include "pci_i.h"

namespace {
// The four virtual-function device IDs: only the low byte of the init flags
// is theirs, and their reset does nothing.
constexpr uint16_t kVirtualFunctionDeviceIds[] = {0x1F60, 0x10CA, 0x1F70, 0x1F71};
// Devices with a single transmit and receive queue among MAC ids 20..62.
constexpr uint16_t kSingleQueueDeviceIds[] = {0x1DE0, 0x1DE1, 0x1DF0, 0x1DF1};

constexpr uint32_t kLowFlagsMask = 0xFFu;
constexpr uint32_t kPacketBufferDefaultSplit = 0;
constexpr uint32_t kPhyIdQ74Mphy = 0x01410C90u;
constexpr uint32_t kPhyModePage = 2;
constexpr uint32_t kPhyModeRegister = 16;
constexpr uint32_t kPhyControlPage = 0;
constexpr uint32_t kPhyControlRegister = 0;
constexpr uint16_t kPhyControlPowerDown = 1u << 11;
constexpr uint32_t kPhyModeShift = 7;            // bits 9:7 of page 2 register 16
constexpr uint32_t kPhyModeMask = 0x7u;
constexpr uint32_t kPhyModeUnsupported = 1;
constexpr uint32_t kPhyModeCopperCheck = 2;      // page 1 register 5, bit 15
constexpr uint32_t kPhyModeFiberCheck = 3;       // page 1 register 17, bit 10
constexpr uint32_t kPhyMediaPage = 1;
constexpr uint32_t kPhyMediaRegisterMode2 = 5;
constexpr uint32_t kPhyMediaRegisterMode3 = 17;
constexpr uint16_t kPhyMediaBitMode2 = 1u << 15;
constexpr uint16_t kPhyMediaBitMode3 = 1u << 10;
constexpr uint8_t kPhyMediaCopper = 1;
constexpr uint8_t kPhyMediaOther = 2;
// The second queue pair of MAC ids 50 and 51 shows in a PHY register.
constexpr uint32_t kPhyTypeWithoutSecondQueue = 7;
constexpr uint32_t kQueuePairPage = 776;
constexpr uint32_t kQueuePairRegister = 19;
constexpr uint16_t kQueuePairValues[] = {0x3C7, 0x1FF};

bool Listed(const uint16_t *Ids, size_t Count, uint16_t DeviceId)
{
    for (size_t i = 0; i < Count; i++) {
        if (Ids[i] == DeviceId) {
            return true;
        }
    }
    return false;
}

// Tolerates a step that later parts build: "Not Implemented" from a stand-in
// lets initialization go on; any other failure is the step's answer.
KEP_STATUS Tolerated(KEP_STATUS Status) { return Status == KEP_STATUS_NOT_IMPLEMENTED ? KEP_SUCCESS : Status; }

void UnmapWindows(KEP_ADAPTER_STRUCTURE *Adapter)
{
    if (Adapter->MsixTableMapping != nullptr) {
        (void)KepUnmapAddress(Adapter->MsixTableMapping, 0, OLVI_MSIX_WINDOW_SIZE);
        Adapter->MsixTableMapping = nullptr;
    }
    if (Adapter->MappedRegisterBase != nullptr) {
        (void)KepUnmapAddress(Adapter->MappedRegisterBase, Adapter->RegisterPhysicalAddress, OLVI_REGISTER_WINDOW_SIZE);
        Adapter->MappedRegisterBase = nullptr;
    }
    if (Adapter->FlashInfo.WindowBase != nullptr) {
        const uint32_t size = OlviIsLom(Adapter->MacType) ? OLVI_LOM_FLASH_WINDOW_SIZE : Adapter->FlashInfo.FlashSize;
        (void)KepUnmapAddress(Adapter->FlashInfo.WindowBase, 0, size);
        Adapter->FlashInfo.WindowBase = nullptr;
    }
}

// Everything the interface holds, and the interface itself.
void FreeInterface(KEP_ADAPTER_STRUCTURE *Adapter)
{
    KEP_OLVI_ADAPTER_INTERFACE *interface = _KepOlviInterface(Adapter);
    if (interface == nullptr) {
        return;
    }
    if (interface->TxQueues != nullptr) {
        KEP_FREE(interface->TxQueues);
    }
    if (interface->RxQueues != nullptr) {
        KEP_FREE(interface->RxQueues);
    }
    if (interface->SavedExtendedControl != nullptr) {
        KEP_FREE(interface->SavedExtendedControl);
    }
    if (interface->PciIoWindowConfigured != 0) {
        KepUninitializeMutex(&Adapter->ConfigWindowMutex);
    }
    KEP_FREE(interface);
    Adapter->AdapterInterface = nullptr;
}

// A failed initialization gives back what it took: the access layer frees
// the record without calling the release slot.
KEP_STATUS Abandon(KEP_ADAPTER_STRUCTURE *Adapter, KEP_STATUS Status)
{
    UnmapWindows(Adapter);
    FreeInterface(Adapter);
    return Status;
}

// Step 5: the device in D0.
KEP_STATUS EnsureD0(KEP_ADAPTER_STRUCTURE *Adapter)
{
    const uint64_t macId = Adapter->MacType;
    uint32_t csr = 0;
    if (macId == KEP_MAC_TYPE_1G_55) {
        if (KepReadPciConfigDword(Adapter->DeviceLocation, OLVI_PM_CSR_DWORD, &csr) == KEP_SUCCESS &&
            (csr & OLVI_PM_STATE_MASK) != 0) {
            KepDebugPrint(KEP_DEBUG_SHARED_CODE, "Resources not available - D3 state\n");
            return KEP_STATUS_PCI_DEVICE_IN_D3;
        }
        return KEP_SUCCESS;
    }
    const bool movable = (macId >= KEP_MAC_TYPE_1G_57 && macId <= KEP_MAC_TYPE_1G_62) || macId == KEP_MAC_TYPE_1G_72;
    if (!movable) {
        return KEP_SUCCESS;
    }
    const uint32_t dword = macId == KEP_MAC_TYPE_1G_72 ? OLVI_PM_CSR_DWORD_Q71 : OLVI_PM_CSR_DWORD;
    if (KepReadPciConfigDword(Adapter->DeviceLocation, dword, &csr) != KEP_SUCCESS ||
        (csr & OLVI_PM_STATE_MASK) == 0) {
        return KEP_SUCCESS;
    }
    (void)KepWritePciConfigDword(Adapter->DeviceLocation, dword, csr & ~OLVI_PM_STATE_MASK);
    KepDelayMilliseconds(1);
    if (KepReadPciConfigDword(Adapter->DeviceLocation, dword, &csr) != KEP_SUCCESS ||
        (csr & OLVI_PM_STATE_MASK) != 0) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "Couldn't move the device to D0, resource is unavailable\n");
        return KEP_STATUS_PCI_DEVICE_IN_D3;
    }
    return KEP_SUCCESS;
}

// Step 8: the PCI I/O configuration window, else the I/O-port window, when
// the memory window is missing or another route is asked for.
KEP_STATUS FallBackRoute(KEP_ADAPTER_STRUCTURE *Adapter, uint32_t *Flags)
{
    const KEP_OLVI_ADAPTER_INTERFACE *interface = _KepOlviInterface(Adapter);
    const bool baseDriver = (*Flags & OLVI_INIT_BASE_DRIVER) != 0;
    const bool runtimeD3Route = interface->RuntimeD3 != 0 && (*Flags & OLVI_INIT_BASE_DRIVER_D3) != 0;
    const bool needed = Adapter->MappedRegisterBase == nullptr || (*Flags & OLVI_INIT_ROUTE_MASK) != 0;
    if (!needed || baseDriver || runtimeD3Route) {
        return KEP_SUCCESS;
    }
    KepDebugPrint(KEP_DEBUG_SHARED_CODE, "Device could not get mapped memory address or access CSR via PCI I/O or Port I/O "
                                   "was forced\n");
    const uint32_t pciIo = (*Flags & ~OLVI_INIT_ROUTE_PORT_IO) | OLVI_INIT_ROUTE_PCI_IO;
    _KepOlviSetupFunctionMappings(Adapter, pciIo);
    if (KepIsCsrAccessViaPciIoAllowed(Adapter)) {
        *Flags = pciIo;
        Adapter->InitFlags = pciIo;
        return KEP_SUCCESS;
    }
    const uint32_t portIo = (*Flags & ~OLVI_INIT_ROUTE_MASK) | OLVI_INIT_ROUTE_PORT_IO;
    _KepOlviSetupFunctionMappings(Adapter, portIo);
    if (!KepIsIoPortAccessSupported() || Adapter->IoBase == 0 ||
        KepCheckIoPortAddress(static_cast<uint32_t>(Adapter->IoBase)) != KEP_SUCCESS ||
        _KepOlviTestRegisterPortIoAccess(Adapter) != KEP_SUCCESS) {
        return KEP_STATUS_ADAPTER_INITIALIZATION_FAILED;
    }
    *Flags = portIo;
    Adapter->InitFlags = portIo;
    return KEP_SUCCESS;
}

// The flash step of step 11.
KEP_STATUS FlashStep(KEP_ADAPTER_STRUCTURE *Adapter, uint32_t Flags)
{
    KepDebugPrint(KEP_DEBUG_SHARED_CODE, "FLASH init specified. Detecting FLASH registers\n");
    KEP_STATUS status = Tolerated(_KepOlviSetSerialFlashPins(Adapter));
    if (status == KEP_SUCCESS &&
        (Adapter->MacType == KEP_MAC_TYPE_1G_70 || Adapter->MacType == KEP_MAC_TYPE_1G_72)) {
        status = Tolerated(_KepOlviSetFlswRegisters(Adapter));
    }
    if (status != KEP_SUCCESS) {
        return status;
    }
    // An adapter without a usable flash opens all the same: the size query
    // leaves the flash description empty and the flash slots answer for it.
    uint32_t size = 0;
    const KEP_STATUS sized = _KepOlviGetFlashSize(Adapter, &size);
    if (sized != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "_KepOlviGetFlashSize returned %08X\n", sized);
    }
    _KepOlviSetupFunctionMappings(Adapter, Flags);
    if (Adapter->MacType == KEP_MAC_TYPE_1G_70) {
        status = Tolerated(_KepQ70InstallFlashOperations(Adapter));
    } else if (Adapter->MacType == KEP_MAC_TYPE_1G_72) {
        status = Tolerated(_KepQ71InstallFlashOperations(Adapter));
    }
    return status;
}

void SkipFlash(KEP_ADAPTER_STRUCTURE *Adapter)
{
    const KEP_OLVI_ADAPTER_INTERFACE *interface = _KepOlviInterface(Adapter);
    KepDebugPrint(KEP_DEBUG_SHARED_CODE, "Skipping flash identification. FLASH BAR = 0x%08X'%08X.\n",
                  static_cast<uint32_t>(interface->FlashBarAddress >> 32),
                  static_cast<uint32_t>(interface->FlashBarAddress));
    Adapter->FlashInfo.FlashId = 0;
    Adapter->FlashInfo.FlashSize = 0;
    Adapter->FlashInfo.WindowBase = nullptr;
    Adapter->FlashInfo.WindowSize = 0;
}

// MAC id 69 with its mPHY: the PHY mode decides how the media is read.
KEP_STATUS CheckQ74PhyMode(KEP_ADAPTER_STRUCTURE *Adapter)
{
    const KEP_OLVI_ADAPTER_INTERFACE *interface = _KepOlviInterface(Adapter);
    if (Adapter->MacType != KEP_MAC_TYPE_1G_69 || interface->Hw.phy.id != kPhyIdQ74Mphy) {
        return KEP_SUCCESS;
    }
    uint16_t value = 0;
    if (KepReadPhyRegister16Ex(Adapter, kPhyModePage, kPhyModeRegister, &value) != KEP_SUCCESS) {
        return KEP_SUCCESS;
    }
    const uint32_t mode = (value >> kPhyModeShift) & kPhyModeMask;
    if (mode == kPhyModeCopperCheck || mode == kPhyModeFiberCheck) {
        return _KepOlviCheckPhyMode(Adapter, mode);
    }
    return mode == kPhyModeUnsupported ? KEP_STATUS_PHY_MODE_NOT_SUPPORTED : KEP_SUCCESS;
}

// Step 11: the shared-code set-up and the flash, by the init flags.
KEP_STATUS SetUpSharedCodeAndFlash(KEP_ADAPTER_STRUCTURE *Adapter, uint32_t *Flags)
{
    const bool lom = OlviIsLom(Adapter->MacType);
    KEP_STATUS status = KEP_SUCCESS;
    if ((*Flags & OLVI_INIT_TXRX) != 0) {
        *Flags |= OLVI_INIT_FLASH;
        Adapter->InitFlags = *Flags;
        if (lom && (status = Tolerated(_KepOlviMapAndIdFlash(Adapter))) != KEP_SUCCESS) {
            return status;
        }
        (void)_KepOlviSetupSharedCode(Adapter, *Flags);
        (void)_KepOlviReadBusInfo(Adapter, 0);
        if ((status = CheckQ74PhyMode(Adapter)) != KEP_SUCCESS) {
            return status;
        }
        _KepOlviRegisterLinkModeNames();
        _KepOlviResetLinkSettings(Adapter);
        if (lom) {
            uint32_t words = 0;
            (void)KepGetEepromSize(Adapter, &words);
        }
        return FlashStep(Adapter, *Flags);
    }
    if (lom && (*Flags & OLVI_INIT_NVM) != 0 && (status = Tolerated(_KepOlviMapAndIdFlash(Adapter))) != KEP_SUCCESS) {
        return status;
    }
    (void)_KepOlviSetupSharedCode(Adapter, *Flags);
    (void)_KepOlviReadBusInfo(Adapter, 0);
    _KepOlviRegisterLinkModeNames();
    _KepOlviResetLinkSettings(Adapter);
    if ((*Flags & OLVI_INIT_FLASH) != 0) {
        return FlashStep(Adapter, *Flags);
    }
    SkipFlash(Adapter);
    return KEP_SUCCESS;
}

// Step 12: queue counts and their record arrays, and the largest buffer.
KEP_STATUS PrepareQueues(KEP_ADAPTER_STRUCTURE *Adapter, uint32_t Flags)
{
    KEP_OLVI_ADAPTER_INTERFACE *interface = _KepOlviInterface(Adapter);
    _KepOlviSetQueueCounts(Adapter, Flags);
    interface->TxQueues = static_cast<KEP_OLVI_TX_QUEUE *>(
        KEP_ALLOCATE(sizeof(KEP_OLVI_TX_QUEUE) * interface->TxQueueCount));
    interface->RxQueues = static_cast<KEP_OLVI_RX_QUEUE *>(
        KEP_ALLOCATE(sizeof(KEP_OLVI_RX_QUEUE) * interface->RxQueueCount));
    if (interface->TxQueues == nullptr || interface->RxQueues == nullptr) {
        return KEP_STATUS_RESOURCE_ALLOCATION_FAILED;
    }
    std::memset(interface->TxQueues, 0, sizeof(KEP_OLVI_TX_QUEUE) * interface->TxQueueCount);
    std::memset(interface->RxQueues, 0, sizeof(KEP_OLVI_RX_QUEUE) * interface->RxQueueCount);
    KepDebugPrint(KEP_DEBUG_SHARED_CODE, "  PCI-X mode = %s\n", interface->PciXMode != 0 ? "TRUE" : "FALSE");
    KepDebugPrint(KEP_DEBUG_SHARED_CODE, "  Memory BAR = 0x%08X'%08X\n",
                  static_cast<uint32_t>(Adapter->RegisterPhysicalAddress >> 32),
                  static_cast<uint32_t>(Adapter->RegisterPhysicalAddress));
    KepDebugPrint(KEP_DEBUG_SHARED_CODE, "  IO BAR     = 0x%04X\n", static_cast<uint32_t>(Adapter->IoBase));
    KepDebugPrint(KEP_DEBUG_SHARED_CODE, "  Flash BAR  = 0x%08X'%08X\n",
                  static_cast<uint32_t>(interface->FlashBarAddress >> 32),
                  static_cast<uint32_t>(interface->FlashBarAddress));
    // The OS layer's DMA limit is not reachable from the module; the cap is
    // the module's own limit.
    interface->LargestBuffer = OLVI_MAX_DMA_BUFFER_SIZE;
    return KEP_SUCCESS;
}

void _KepOlviSetDefaultFeatureConfiguration(KEP_ADAPTER_STRUCTURE *Adapter)
{
    // The segmentation parameter's default, where segmentation is supported.
    if (KepIsOffloadSupported(Adapter, KEP_OFFLOAD_SEGMENTATION)) {
        KepSetDefaultOffloadSetting(Adapter);
    }
    if (KepIsOffloadSupported(Adapter, KEP_OFFLOAD_MAC_SECURITY)) {
        (void)_KepOlviSetDefaultQuellbindConfiguration(Adapter);
    }
    if (KepIsOffloadSupported(Adapter, KEP_OFFLOAD_IPSEC)) {
        (void)KepSetDefaultIpsecConfiguration(Adapter);
    }
    if (KepIsOffloadSupported(Adapter, KEP_OFFLOAD_FIVE_TUPLE_FILTERS)) {
        (void)_KepOlviSetDefaultTupleFilterConfiguration(Adapter);
    }
    if (KepIsOffloadSupported(Adapter, KEP_OFFLOAD_TIMESYNC)) {
        (void)_KepOlviSetDefaultTimesyncConfiguration(Adapter);
    }
}

// Step 13: transmit and receive preparation.
KEP_STATUS PrepareTxRx(KEP_ADAPTER_STRUCTURE *Adapter)
{
    KEP_OLVI_ADAPTER_INTERFACE *interface = _KepOlviInterface(Adapter);
    (void)Tolerated(_KepOlviMarkAdapterTaken(Adapter, true));
    KepDebugPrint(KEP_DEBUG_SHARED_CODE, "TXRX init flag specified. Repartitioning FIFO\n");
    uint32_t level = 0;
    (void)KepPushDebugMaskIfEnabled(KEP_DEBUG_INIT, KEP_DEBUG_MAC_WRITE, &level, false);
    (void)Tolerated(_KepOlviSetPacketBufferAllocation(Adapter, kPacketBufferDefaultSplit));
    (void)KepPopDebugMaskIfEnabled(KEP_DEBUG_INIT, level);
    if (Adapter->MacType == KEP_MAC_TYPE_1G_40) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "Storing EXT Status register for Trallow loopback restoration\n");
        interface->SavedExtendedControl = static_cast<uint32_t *>(KEP_ALLOCATE(2 * sizeof(uint32_t)));
        if (interface->SavedExtendedControl == nullptr) {
            return KEP_STATUS_RESOURCE_ALLOCATION_FAILED;
        }
        interface->SavedExtendedControl[1] = 0;
        (void)KepReadMacRegister32(Adapter, OLVI_REGISTER_EXTENDED_CONTROL, &interface->SavedExtendedControl[0]);
    }
    (void)_KepOlviInitOffloadCapabilities(Adapter);
    _KepOlviSetDefaultFeatureConfiguration(Adapter);
    if (Adapter->MacType == KEP_MAC_TYPE_1G_69) {
        (void)Tolerated(_KepOlviSetMphyGbeMode(Adapter));
        uint16_t control = 0;
        if (KepReadPhyRegister16Ex(Adapter, kPhyControlPage, kPhyControlRegister, &control) == KEP_SUCCESS) {
            (void)KepWritePhyRegister16Ex(Adapter, kPhyControlPage, kPhyControlRegister,
                                          static_cast<uint16_t>(control & ~kPhyControlPowerDown));
        }
    }
    return KEP_SUCCESS;
}

KEP_STATUS BringUp(KEP_ADAPTER_STRUCTURE *Adapter, const KEP_DEVICE_LOCATION *Location, KEP_DEVICE *Device,
                   uint32_t Flags)
{
    KEP_OLVI_ADAPTER_INTERFACE *interface = _KepOlviInterface(Adapter);
    if (!_KepOlviSetMacId(Adapter)) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "Device appears to not be a supported 1gb device\n");
        return KEP_STATUS_ADAPTER_INITIALIZATION_FAILED;
    }
    KEP_STATUS status = EnsureD0(Adapter);
    if (status != KEP_SUCCESS) {
        return status;
    }
    if ((Flags & OLVI_INIT_ENABLE_COMMAND) != 0) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "Setting up command register through PCI\n");
        (void)KepEnablePciCommandRegister(Location, KepIsIoPortAccessSupported() && Adapter->MacType >= KEP_MAC_TYPE_1G_6);
    }
    _KepOlviMapRegisters(Adapter, Device, &Adapter->MappedRegisterBase, &Adapter->RegisterPhysicalAddress);
    uint16_t ioBase = 0;
    KepGetDeviceIoPortAddress(nullptr, Device, &ioBase);
    Adapter->IoBase = ioBase;
    interface->IoBase = ioBase;
    _KepOlviMapMsixTable(Adapter, Device);
    if ((status = FallBackRoute(Adapter, &Flags)) != KEP_SUCCESS) {
        return status;
    }
    KepDebugPrint(KEP_DEBUG_SHARED_CODE, "Setting up default function mappings ...\n");
    _KepOlviSetupFunctionMappings(Adapter, Flags);
    (void)_KepOlviFindFlashAddress(Adapter);
    (void)KepDetectOtp(Adapter);

    std::memset(interface->StatisticsTotals, 0, sizeof(interface->StatisticsTotals));
    interface->Hw.back = Adapter;
    interface->Hw.hw_addr = Adapter->MappedRegisterBase;
    interface->Hw.io_base = ioBase;
    std::memset(interface->Hw.mac.addr, 0, sizeof(interface->Hw.mac.addr));
    interface->Hw.mac.get_link_status = 0;
    interface->AdapterStopped = 1;

    if ((status = SetUpSharedCodeAndFlash(Adapter, &Flags)) != KEP_SUCCESS) {
        return status;
    }
    if ((status = PrepareQueues(Adapter, Flags)) != KEP_SUCCESS) {
        return status;
    }
    if ((Flags & OLVI_INIT_TXRX) != 0 && (status = PrepareTxRx(Adapter)) != KEP_SUCCESS) {
        return status;
    }
    if (Adapter->MacType == KEP_MAC_TYPE_1G_69) {
        Adapter->ApiState.VariantFlag = 1;
    }
    return KEP_SUCCESS;
}
} // namespace

bool _KepOlviIsVirtualFunctionDeviceId(uint16_t DeviceId)
{
    return Listed(kVirtualFunctionDeviceIds, sizeof(kVirtualFunctionDeviceIds) / sizeof(uint16_t), DeviceId);
}

bool _KepOlviIsSingleQueueDeviceId(uint16_t DeviceId)
{
    return Listed(kSingleQueueDeviceIds, sizeof(kSingleQueueDeviceIds) / sizeof(uint16_t), DeviceId);
}

bool _KepOlviSetMacId(KEP_ADAPTER_STRUCTURE *Adapter)
{
    KEP_VENDOR_INFORMATION identity = {};
    identity.VendorId = Adapter->VendorId;
    identity.DeviceId = Adapter->DeviceId;
    identity.SubsystemVendorId = Adapter->SubsystemVendorId;
    identity.SubsystemId = Adapter->SubsystemId;
    identity.RevisionId = Adapter->RevisionId;
    PCI_DEVICE image = {};
    (void)KepApplyVendorInformationToPciDevice(&image, &identity);
    KEP_OLVI_ADAPTER_INTERFACE *interface = _KepOlviInterface(Adapter);
    Adapter->MacType = _KepOlviGetMacIdFromPci(&image, interface != nullptr ? &interface->Hw : nullptr);
    return Adapter->MacType != 0;
}

KEP_STATUS _KepOlviInitializeAdapter(const KEP_DEVICE_LOCATION *Location, KEP_DEVICE *Device,
                                     KEP_ADAPTER_HANDLE *Handle, uint32_t InitFlags)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Entering _KepOlviInitializeAdapter\n");
    if (Location == nullptr || Device == nullptr || Handle == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    KepDebugPrint(KEP_DEBUG_SHARED_CODE, "  DeviceInfo      = 0x%p\n", static_cast<void *>(Device));
    KepDebugPrint(KEP_DEBUG_SHARED_CODE, "  Handle          = 0x%p\n", static_cast<void *>(Handle));
    KepDebugPrint(KEP_DEBUG_SHARED_CODE, "  InitFlags       = 0x%08X\n", InitFlags);
    uint32_t flags = InitFlags;
    if (_KepOlviIsVirtualFunctionDeviceId(Device->DeviceId)) {
        flags &= kLowFlagsMask;
    }
    KEP_ADAPTER_STRUCTURE *adapter = _KepOlviValidAdapter(*Handle);
    if (adapter == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if ((flags & OLVI_INIT_ROUTE_MASK) == OLVI_INIT_ROUTE_REFUSED) {
        return KEP_INVALID_PARAMETER;
    }
    adapter->InitFlags = flags;
    auto *interface = static_cast<KEP_OLVI_ADAPTER_INTERFACE *>(KEP_ALLOCATE(sizeof(KEP_OLVI_ADAPTER_INTERFACE)));
    if (interface == nullptr) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "Failed to allocate memory for adapter interface\n");
        return KEP_STATUS_RESOURCE_ALLOCATION_FAILED;
    }
    std::memset(static_cast<void *>(interface), 0, sizeof(*interface));
    adapter->AdapterInterface = interface;
    const KEP_STATUS status = BringUp(adapter, Location, Device, flags);
    return status == KEP_SUCCESS ? KEP_SUCCESS : Abandon(adapter, status);
}

KEP_STATUS _KepOlviInitializeAdapterSlot(KEP_DEVICE_LOCATION Location, KEP_DEVICE *Device, KEP_ADAPTER_HANDLE *Handle,
                                         uint32_t InitFlags)
{
    return _KepOlviInitializeAdapter(&Location, Device, Handle, InitFlags);
}

KEP_STATUS _KepOlviReleaseAdapter(KEP_ADAPTER_HANDLE Handle)
{
    KepDebugPrint(KEP_DEBUG_RELEASE, "_KepOlviReleaseAdapter: Begin ");
    if (Handle == nullptr) {
        KepDebugPrint(KEP_DEBUG_RELEASE, "Handle is not valid.\n");
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    KEP_ADAPTER_STRUCTURE *adapter = _KepOlviValidAdapter(Handle);
    if (adapter == nullptr) {
        KepDebugPrint(KEP_DEBUG_RELEASE, "KepAdapter is NULL.\n");
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    KEP_OLVI_ADAPTER_INTERFACE *interface = _KepOlviInterface(adapter);
    if (interface == nullptr) {
        KepDebugPrint(KEP_DEBUG_RELEASE, "Interface is NULL.\n");
        return KEP_INVALID_PARAMETER;
    }
    if (adapter->MsixTableMapping != nullptr) {
        (void)KepUnmapAddress(adapter->MsixTableMapping, 0, OLVI_MSIX_WINDOW_SIZE);
        adapter->MsixTableMapping = nullptr;
    }
    if ((adapter->InitFlags & OLVI_INIT_TXRX) != 0) {
        KepDebugPrint(KEP_DEBUG_RELEASE, "Stopping the adapter\n");
        (void)KepStopAdapter(Handle);
        KepDelayMilliseconds(10);
        if (interface->Hw.phy.id != 0) {
            KepDebugPrint(KEP_DEBUG_RELEASE, "Resetting the PHY\n");
            (void)fumo_phy_hw_reset(&interface->Hw);
        }
        KepDebugPrint(KEP_DEBUG_RELEASE, "Resetting the hardware\n");
        (void)_KepOlviPerformHardwareReset(adapter, true);
        interface->HardwareInitialized = 0;
        (void)Tolerated(_KepOlviMarkAdapterTaken(Handle, false));
        if (adapter->MacType == KEP_MAC_TYPE_1G_64) {
            fumo_shutdown_serdes_link(&interface->Hw);
        }
    }
    KepDebugPrint(KEP_DEBUG_RELEASE, "Freeing tx/rx resources\n");
    (void)Tolerated(_KepOlviFreeQueueResources(Handle));
    KepDebugPrint(KEP_DEBUG_RELEASE, "Unmapping registerset and flash\n");
    UnmapWindows(adapter);
    FreeInterface(adapter);
    KepDebugPrint(KEP_DEBUG_RELEASE, "Freed up IpSec SA Info structures.\n");
    return KEP_SUCCESS;
}

KEP_STATUS _KepOlviSetupSharedCode(KEP_ADAPTER_STRUCTURE *Adapter, uint32_t InitFlags)
{
    KEP_OLVI_ADAPTER_INTERFACE *interface = _KepOlviInterface(Adapter);
    fumo_hw *hw = &interface->Hw;
    const uint64_t macId = Adapter->MacType;
    const bool baseDriverRoute = (InitFlags & OLVI_INIT_BASE_DRIVER) != 0 ||
                                 ((InitFlags & OLVI_INIT_BASE_DRIVER_D3) != 0 && interface->RuntimeD3 != 0);
    const bool explicitFamily = macId == KEP_MAC_TYPE_1G_64 || macId > KEP_MAC_TYPE_1G_65;
    if ((InitFlags & OLVI_INIT_PHY_RESET) == 0) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "Disabling phy reset due to no unload driver init flag\n");
        hw->phy.reset_disable = 1;
    }
    if ((InitFlags & OLVI_INIT_TXRX) != 0) {
        (void)fumo_setup_init_funcs(hw, true);
        if ((InitFlags & OLVI_INIT_ROUTE_PCI_IO) != 0 && macId > KEP_MAC_TYPE_1G_65) {
            // The generic defaults go in first: installed after the family's
            // pointers they would empty its parameter initializers, and the
            // adapter would be left with the null NVM and PHY operations.
            fumo_init_mac_ops_generic(hw);
            fumo_init_phy_ops_generic(hw);
            fumo_init_nvm_ops_generic(hw);
            fumo_init_mbx_ops_generic(hw);
            (void)Tolerated(_KepOlviInstallFamilyFunctionPointers(Adapter));
            (void)fumo_init_mac_params(hw);
            (void)fumo_init_nvm_params(hw);
            (void)fumo_init_phy_params(hw);
            (void)fumo_init_mbx_params(hw);
        }
    } else {
        (void)fumo_setup_init_funcs(hw, false);
        if (((InitFlags & OLVI_INIT_ROUTE_PCI_IO) != 0 || baseDriverRoute) && explicitFamily) {
            fumo_init_mac_ops_generic(hw);
            fumo_init_phy_ops_generic(hw);
            fumo_init_nvm_ops_generic(hw);
            (void)Tolerated(_KepOlviInstallFamilyFunctionPointers(Adapter));
        }
        (void)fumo_init_mac_params(hw);
        if ((InitFlags & OLVI_INIT_NVM) != 0) {
            (void)_KepOlviDetectAndIdEeprom(Adapter, false);
        }
        if (!OlviIsLom(macId)) {
            (void)Tolerated(_KepOlviSetupPhyOps(Adapter));
        }
    }
    if (OlviIsLom(macId)) {
        hw->phy.ops.acquire = fumo_acquire_swflag_rux8lan_mox;
        hw->phy.ops.release = fumo_release_swflag_rux8lan_mox;
    }
    return KEP_SUCCESS;
}

void _KepOlviSetQueueCounts(KEP_ADAPTER_STRUCTURE *Adapter, uint32_t InitFlags)
{
    KEP_OLVI_ADAPTER_INTERFACE *interface = _KepOlviInterface(Adapter);
    const uint64_t macId = Adapter->MacType;
    const bool singleQueue = _KepOlviIsSingleQueueDeviceId(Adapter->DeviceId);
    uint32_t tx = 1;
    uint32_t rx = 1;
    if (macId == KEP_MAC_TYPE_1G_50 || macId == KEP_MAC_TYPE_1G_51) {
        if ((InitFlags & OLVI_INIT_TXRX) != 0 && interface->Hw.phy.type != kPhyTypeWithoutSecondQueue) {
            uint16_t value = 0;
            if (KepReadPhyRegister16Ex(Adapter, kQueuePairPage, kQueuePairRegister, &value) == KEP_SUCCESS &&
                (value == kQueuePairValues[0] || value == kQueuePairValues[1])) {
                tx = 2;
                rx = 2;
            }
        }
    } else if (macId >= KEP_MAC_TYPE_1G_20 && macId <= KEP_MAC_TYPE_1G_62) {
        tx = singleQueue ? 1 : 2;
        rx = 1;
        if (macId == KEP_MAC_TYPE_1G_31 || (macId >= KEP_MAC_TYPE_1G_52 && macId <= KEP_MAC_TYPE_1G_55) ||
            (macId >= KEP_MAC_TYPE_1G_57 && macId <= KEP_MAC_TYPE_1G_62)) {
            rx = singleQueue ? 1 : 2;
        }
    } else {
        uint32_t count = 1;
        switch (macId) {
        case KEP_MAC_TYPE_1G_63:
        case KEP_MAC_TYPE_1G_70:
        case KEP_MAC_TYPE_1G_72: count = 4; break;
        case KEP_MAC_TYPE_1G_64: count = 16; break;
        case KEP_MAC_TYPE_1G_66:
        case KEP_MAC_TYPE_1G_67:
        case KEP_MAC_TYPE_1G_69: count = 8; break;
        case KEP_MAC_TYPE_1G_71: count = 2; break;
        default: count = 1; break;
        }
        tx = count;
        rx = count;
    }
    interface->TxQueueCount = tx;
    interface->RxQueueCount = rx;
}

KEP_STATUS _KepOlviReadBusInfo(KEP_ADAPTER_HANDLE Handle, uint32_t)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepOlviAdapter(Handle);
    KEP_OLVI_ADAPTER_INTERFACE *interface = _KepOlviInterface(adapter);
    if (interface == nullptr) {
        return KEP_SUCCESS;
    }
    (void)fumo_get_bus_info(&interface->Hw);
    if (adapter->MacType <= KEP_MAC_TYPE_1G_62) {
        interface->Hw.bus.func = static_cast<uint16_t>(KepLocationFunction(&adapter->DeviceLocation));
    }
    return KEP_SUCCESS;
}

KEP_STATUS _KepOlviOffloadMaskOf(uint64_t MacId, uint32_t Current, uint32_t *Mask)
{
    if (MacId < KEP_MAC_TYPE_1G_20) {
        *Mask = Current;
        return KEP_STATUS_NOT_IMPLEMENTED;
    }
    uint32_t mask = 0x2055u;
    if (MacId >= KEP_MAC_TYPE_1G_52 && MacId <= KEP_MAC_TYPE_1G_54) {
        mask = 0x6055u;
    } else if (MacId == KEP_MAC_TYPE_1G_64) {
        mask = 0x8E055u;
    }
    if (MacId == KEP_MAC_TYPE_1G_31 || MacId == KEP_MAC_TYPE_1G_52) {
        mask |= 0x10000u;
    }
    if (MacId == KEP_MAC_TYPE_1G_64) {
        mask |= 0x8010000u;
    } else if (MacId > KEP_MAC_TYPE_1G_65) {
        mask |= 0xD610000u;
    }
    if (MacId == KEP_MAC_TYPE_1G_66 || MacId == KEP_MAC_TYPE_1G_67 || MacId == KEP_MAC_TYPE_1G_69) {
        mask |= 0x40000u;
    }
    if (MacId == KEP_MAC_TYPE_1G_61) {
        mask &= ~KEP_OFFLOAD_SEGMENTATION;
    }
    *Mask = mask;
    return KEP_SUCCESS;
}

KEP_STATUS _KepOlviInitOffloadCapabilities(KEP_ADAPTER_HANDLE Handle)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepOlviValidAdapter(Handle);
    if (adapter == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    uint32_t mask = 0;
    const KEP_STATUS status = _KepOlviOffloadMaskOf(adapter->MacType, adapter->ApiState.SupportedOffloads, &mask);
    adapter->ApiState.SupportedOffloads = mask;
    return status;
}

KEP_STATUS _KepOlviCheckPhyMode(KEP_ADAPTER_HANDLE Handle, uint32_t Mode)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepOlviAdapter(Handle);
    KEP_OLVI_ADAPTER_INTERFACE *interface = _KepOlviInterface(adapter);
    if (Mode != kPhyModeCopperCheck && Mode != kPhyModeFiberCheck) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "Incorrect PHY mode.\n");
        return KEP_INVALID_PARAMETER;
    }
    uint16_t value = 0;
    const uint32_t reg = Mode == kPhyModeCopperCheck ? kPhyMediaRegisterMode2 : kPhyMediaRegisterMode3;
    const uint16_t bit = Mode == kPhyModeCopperCheck ? kPhyMediaBitMode2 : kPhyMediaBitMode3;
    if (KepReadPhyRegister16Ex(Handle, kPhyMediaPage, reg, &value) != KEP_SUCCESS) {
        return KEP_SUCCESS;
    }
    interface->PhyMediaFlag = (value & bit) == 0 ? kPhyMediaCopper : kPhyMediaOther;
    return KEP_SUCCESS;
}
