// Bring-up and release of a 10-gigabit adapter: the MAC type of a function,
// the adapter interface with the shared code's record inside, the register
// and MSI-X windows, the register route, the shared-code initialization,
// the J63 NVM facts and firmware interface, the flash address and the
// queue facts, in the order the adapter needs them; and the release that
// gives everything back.
#include "tesk_i.h"

#include <algorithm>
#include <iterator>
#include <cstring>

#include "devicegen_i.h"
#include "devicegen_ops_i.h"
#include "kepdebugcategories.h"
#include "kepvendorid.h"
#include "kepbringup.h"
#include "kepmemoryaccess.h"
#include "kepos_debug.h"
#include "kepos_io.h"
#include "kepos_memory.h"
#include "kepos_time.h"
#include "kepphynvm.h"
#include "kepregister.h"
#include "module3.h"
#include "tesk_api.h"
#include "tesk_flash.h"
#include "tesk_txrx.h"

namespace {
constexpr uint32_t kDebugInitEntry = KEP_DEBUG_INIT | KEP_DEBUG_ENTRY;
constexpr uint32_t kDebugFlashAddress = KEP_DEBUG_INIT | KEP_DEBUG_FLASH;
constexpr uint32_t kResourceMemory = 2u; // BAR kind of a memory window
constexpr uint32_t kRegisterBarIndex = 0;
constexpr uint32_t kMsixBarIndex = 1;
constexpr uint32_t kMsixBarIndexJ21 = 2;
constexpr uint32_t kFlashBarIndexJ21 = 1;
constexpr uint32_t kSmartSpeedOff = 2;
constexpr uint32_t kStopDelayMs = 10;

const uint16_t kVfDeviceIds[] = {0x10ED, 0x152E, 0x1515, 0x1530, 0x1564, 0x1565, 0x15A8, 0x15A9, 0x15B4};

const char *YesNo(bool Value) { return Value ? "YES" : "NO"; }

bool IsJ46OrLater(uint64_t MacType) { return MacType >= KEP_MAC_TYPE_10G_J46 && MacType <= KEP_MAC_TYPE_10G_J63; }

// The base-driver path: flag 0x2000, or 0x4000 with the adapter reached
// through a native driver.
bool BaseDriverPath(const KEP_ADAPTER_STRUCTURE *Adapter, uint32_t Flags)
{
    return (Flags & TESK_INIT_BASE_DRIVER) != 0 ||
           ((Flags & TESK_INIT_BASE_DRIVER_IF_NATIVE) != 0 && Adapter->BaseDriverConnected != 0);
}

// Drops every window the adapter holds; the register window with its
// generation's size.
void UnmapWindows(KEP_ADAPTER_STRUCTURE *Adapter, bool Log)
{
    if (Log) {
        KepDebugPrint(KEP_DEBUG_RELEASE, "Unmapping register set\n");
    }
    if (Adapter->MappedRegisterBase != nullptr) {
        (void)KepUnmapAddress(Adapter->MappedRegisterBase, Adapter->RegisterPhysicalAddress,
                              _KepTeskGetCsrWindowSize(Adapter->MacType));
        Adapter->MappedRegisterBase = nullptr;
    }
    Adapter->RegisterPhysicalAddress = 0;
    if (Adapter->MsixTableMapping != nullptr) {
        (void)KepUnmapAddress(Adapter->MsixTableMapping, 0, TESK_MSIX_WINDOW_SIZE);
        Adapter->MsixTableMapping = nullptr;
    }
    if (Log) {
        KepDebugPrint(KEP_DEBUG_RELEASE, "Unmapping flash BAR\n");
    }
    if (Adapter->FlashInfo.WindowBase != nullptr) {
        (void)KepUnmapAddress(Adapter->FlashInfo.WindowBase, 0, Adapter->FlashInfo.WindowSize);
        Adapter->FlashInfo.WindowBase = nullptr;
    }
}

void FreeInterface(KEP_ADAPTER_STRUCTURE *Adapter)
{
    auto *interface = static_cast<TESK_ADAPTER_INTERFACE *>(Adapter->AdapterInterface);
    if (interface == nullptr) {
        return;
    }
    _KepTeskFreeQueueRecords(interface);
    KEP_FREE(interface);
    Adapter->AdapterInterface = nullptr;
}

// A failed bring-up gives back what it took: the access core destroys the
// record without running its release slot.
KEP_STATUS Abandon(KEP_ADAPTER_STRUCTURE *Adapter, KEP_STATUS Status)
{
    UnmapWindows(Adapter, false);
    FreeInterface(Adapter);
    KepDebugPrint(kDebugInitEntry, "_KepTeskInitializeAdapter returning %x\n", Status);
    return Status;
}

// Step 9: when there is no register window or a route was asked for, and
// the base driver does not carry the registers, fall back to the PCI I/O
// window, then to the I/O ports.
KEP_STATUS ChooseRegisterRoute(KEP_ADAPTER_STRUCTURE *Adapter, uint32_t *Flags)
{
    if (Adapter->MappedRegisterBase != nullptr && (*Flags & TESK_INIT_ROUTE_MASK) == 0) {
        return KEP_SUCCESS;
    }
    if (BaseDriverPath(Adapter, *Flags)) {
        return KEP_SUCCESS;
    }
    KepDebugPrint(KEP_DEBUG_INIT, "Device could not get mapped memory address or access CSR via PCI I/O or Port I/O "
                              "was forced\n");
    uint32_t flags = (*Flags & ~TESK_INIT_ROUTE_IO_PORTS) | TESK_INIT_ROUTE_PCI_IO;
    _KepTeskFillFunctionTable(Adapter, flags);
    if (!KepIsCsrAccessViaPciIoAllowed(Adapter)) {
        flags = (*Flags & ~TESK_INIT_ROUTE_PCI_IO) | TESK_INIT_ROUTE_IO_PORTS;
        _KepTeskFillFunctionTable(Adapter, flags);
        if (!KepIsIoPortAccessSupported() || Adapter->IoBase == 0 ||
            KepCheckIoPortAddress(static_cast<uint32_t>(Adapter->IoBase)) != KEP_SUCCESS) {
            return KEP_STATUS_ADAPTER_INITIALIZATION_FAILED;
        }
    }
    *Flags = flags;
    Adapter->InitFlags = flags;
    return KEP_SUCCESS;
}

// Step 12: the shared code's record for this adapter.
void PrepareHardwareRecord(KEP_ADAPTER_STRUCTURE *Adapter, tesk_hw *Hw)
{
    std::memset(static_cast<void *>(Hw), 0, sizeof(*Hw));
    Hw->csr_base = Adapter->MappedRegisterBase;
    Hw->back = Adapter;
    Hw->adapter_stopped = true;
    Hw->vendor_id = Adapter->VendorId;
    Hw->device_id = Adapter->DeviceId;
    Hw->subsystem_vendor_id = Adapter->SubsystemVendorId;
    Hw->subsystem_device_id = Adapter->SubsystemId;
    Hw->revision_id = Adapter->RevisionId;
    Hw->mac.fc.fc_autoneg_disabled = true;
    Hw->phy.smart_speed = kSmartSpeedOff;
    Hw->force_full_reset = true;
}

// Step 15: the J63 NVM facts, recovery mode and firmware interface.
KEP_STATUS StartJ63(KEP_ADAPTER_STRUCTURE *Adapter, TESK_ADAPTER_INTERFACE *Interface, uint32_t Flags)
{
    tesk_hw *hw = &Interface->Hw;
    if (_KepJ63ReadDebugFlashInfo(Adapter) != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_INIT, "ERROR: Failed to read NVM information.");
        return KEP_STATUS_ADAPTER_INITIALIZATION_FAILED;
    }
    const bool blank = Interface->State.J63Nvm.BlankFlashDetected;
    bool recovery = false;
    if (_KepTeskIsRecoveryMode(Adapter, &recovery) != KEP_SUCCESS) {
        recovery = false;
    }
    Interface->State.RecoveryMode = recovery;
    if (Adapter->InitFlags != 0 && !blank) {
        if (!hw->tools_aci_mode) {
            (void)_KepTeskInitAci(Adapter);
        }
        KEP_STATUS status = _KepTeskCheckFwApiSupport(Adapter);
        if (status == KEP_STATUS_ADMINQ_API_NOT_SUPPORTED) {
            if ((Flags & TESK_INIT_FW_API_MISMATCH_WARNS) == 0) {
                KepDebugPrint(KEP_DEBUG_INIT, "ERROR: Adapter initialization failed due to FW API version mismatch.\n");
                return KEP_STATUS_ADMINQ_API_NOT_SUPPORTED;
            }
            KepDebugPrint(KEP_DEBUG_INIT,
                          "WARNING: FW API version mismatch ignored, adapter initialization will continue.\n");
        } else if (status != KEP_SUCCESS && status != KEP_STATUS_NOT_IMPLEMENTED) {
            // A check that is not built yet does not stop the bring-up.
            KepDebugPrint(KEP_DEBUG_INIT, "ERROR: Cannot check FW API version: %d\n", static_cast<int>(status));
            return KEP_STATUS_ADAPTER_INITIALIZATION_FAILED;
        }
        (void)_KepTeskSetupFwLogSupport(Adapter);
        if (!recovery) {
            status = _KepTeskGetCaps(Adapter);
            if (status != KEP_SUCCESS && status != KEP_STATUS_NOT_IMPLEMENTED) {
                KepDebugPrint(KEP_DEBUG_INIT, "ERROR: Failed to discover device/function capabilities\n");
                return KEP_STATUS_ADAPTER_INITIALIZATION_FAILED;
            }
        }
    }
    if (recovery) {
        if (hw->bus.func != 0) {
            KepDebugPrint(KEP_DEBUG_INIT, "Device is in recovery mode and PF context is not equal to zero.\n");
            return KEP_STATUS_RECOVERY_MODE_PF_CONTEXT;
        }
        if ((Flags & TESK_INIT_START) != 0) {
            KepDebugPrint(KEP_DEBUG_INIT, "Device is in recovery mode.\n");
            return KEP_STATUS_RECOVERY_MODE;
        }
    }
    uint32_t size = 0;
    if (KepReadMacRegister32(Adapter, TESK_REG_J63_FLASH_SIZE, &size) == KEP_SUCCESS) {
        Interface->State.J63Nvm.FlashSizeBit = (size & 0x2u) != 0;
    }
    bool mappable = true;
    if ((Flags & TESK_INIT_BASE_DRIVER) != 0 ||
        ((Flags & TESK_INIT_BASE_DRIVER_IF_NATIVE) != 0 && Adapter->BaseDriverConnected != 0 &&
         KepIsDriverlessMode())) {
        mappable = false;
    }
    Interface->State.J63Nvm.FlashMayBeMappedThroughBar = mappable;
    _KepTeskFillFunctionTable(Adapter, Flags);
    return KEP_SUCCESS;
}

void ClearFlashWindowFacts(KEP_ADAPTER_STRUCTURE *Adapter)
{
    Adapter->FlashInfo.WindowBase = nullptr;
    Adapter->FlashInfo.WindowSize = 0;
    Adapter->FlashInfo.FlashSize = 0;
    Adapter->FlashInfo.FlashId = 0;
}

// Step 17: link settings and the flash window, and with flag 0x40000000
// the flash mapping.
void PrepareFlash(KEP_ADAPTER_STRUCTURE *Adapter, KEP_DEVICE *Device, TESK_ADAPTER_INTERFACE *Interface,
                  uint32_t Flags)
{
    tesk_hw *hw = &Interface->Hw;
    uint64_t flashAddress = 0;
    if ((Flags & TESK_INIT_FLASH) != 0) {
        if (Adapter->MacType == KEP_MAC_TYPE_10G_J46) {
            uint32_t saved = 0;
            if (KepReadMacRegister32(Adapter, TESK_REG_J46_SEMAPHORE_PROBE, &saved) == KEP_SUCCESS) {
                (void)KepWriteMacRegister32(Adapter, TESK_REG_J46_SEMAPHORE_PROBE, ~saved);
                uint32_t readBack = saved;
                (void)KepReadMacRegister32(Adapter, TESK_REG_J46_SEMAPHORE_PROBE, &readBack);
                if (readBack != saved) {
                    hw->mac.semaphore_register_writable = true;
                    (void)KepWriteMacRegister32(Adapter, TESK_REG_J46_SEMAPHORE_PROBE, saved);
                }
            }
        }
        _KepTeskInitializeLinkSettings(Adapter, &Adapter->LinkSettings);
        ClearFlashWindowFacts(Adapter);
        (void)_KepTeskStoreFlashAddress(Adapter, Device, &flashAddress);
        KepDebugPrint(KEP_DEBUG_INIT, "Mapping the flash\n");
        _KepTeskInstallFlashWindowOperations(Adapter);
        _KepTeskInitializeFlashAccess(Adapter);
        (void)_KepTeskMapAndIdFlash(Adapter);
        return;
    }
    _KepTeskInitializeLinkSettings(Adapter, &Adapter->LinkSettings);
    ClearFlashWindowFacts(Adapter);
    (void)_KepTeskStoreFlashAddress(Adapter, Device, &flashAddress);
}

// Step 18: queue counts, queue records and buffer sizes.
void PrepareQueues(KEP_ADAPTER_STRUCTURE *Adapter, TESK_ADAPTER_INTERFACE *Interface)
{
    (void)_KepTeskAllocateQueueRecords(Interface); // a missing record fails the queue operations later
    Interface->TxFifoLayout = 0;
    Interface->RxFifoLayout = 0;
    const bool j21 = Adapter->MacType == KEP_MAC_TYPE_10G_J21;
    Interface->TxPacketBufferSize = j21 ? TESK_TX_PACKET_BUFFER_J21 : TESK_TX_PACKET_BUFFER;
    Interface->RxPacketBufferSize = IsJ46OrLater(Adapter->MacType) ? TESK_RX_PACKET_BUFFER_J46_AND_LATER : 0;
    if (j21) {
        Interface->TxQueueMemorySize = TESK_QUEUE_MEMORY_PER_QUEUE_J21 * Interface->TxQueueCount;
        Interface->RxQueueMemorySize = TESK_QUEUE_MEMORY_PER_QUEUE_J21 * Interface->RxQueueCount;
    } else {
        Interface->TxQueueMemorySize = TESK_TX_QUEUE_MEMORY;
        Interface->RxQueueMemorySize = TESK_RX_QUEUE_MEMORY;
    }
}
} // namespace

KEP_ADAPTER_STRUCTURE *_KepTeskGetAdapter(KEP_ADAPTER_HANDLE Handle)
{
    return static_cast<KEP_ADAPTER_STRUCTURE *>(Handle);
}

TESK_ADAPTER_INTERFACE *_KepTeskGetInterface(KEP_ADAPTER_HANDLE Handle)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepTeskGetAdapter(Handle);
    return adapter != nullptr ? static_cast<TESK_ADAPTER_INTERFACE *>(adapter->AdapterInterface) : nullptr;
}

tesk_hw *_KepTeskGetHw(KEP_ADAPTER_HANDLE Handle)
{
    TESK_ADAPTER_INTERFACE *interface = _KepTeskGetInterface(Handle);
    return interface != nullptr ? &interface->Hw : nullptr;
}

uint32_t _KepTeskGetCsrWindowSize(uint64_t MacType)
{
    if (MacType == KEP_MAC_TYPE_10G_J63) {
        return TESK_CSR_WINDOW_SIZE_J63;
    }
    if (MacType >= KEP_MAC_TYPE_10G_J47) {
        return TESK_CSR_WINDOW_SIZE_J47;
    }
    return TESK_CSR_WINDOW_SIZE_J21_J46;
}

bool _KepTeskIsVfDeviceId(uint16_t DeviceId)
{
    return std::find(std::begin(kVfDeviceIds), std::end(kVfDeviceIds), DeviceId) != std::end(kVfDeviceIds);
}

uint64_t _KepTeskGetMacTypeFromSharedCode(tesk_hw *Hw)
{
    if (Hw == nullptr) {
        return 0;
    }
    Hw->mac.type = tesk_mac_unknown;
    if (Hw->vendor_id != KEP_VENDOR_ID) {
        return 0;
    }
    (void)tesk_set_mac_type(Hw);
    return _KepTeskMacTypeFromSharedMacType(Hw->mac.type);
}

uint64_t _KepTeskGetMacTypeFromPci(const PCI_DEVICE *Image)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Entering _KepTeskGetMacTypeFromPci\n");
    if (Image == nullptr) {
        return 0;
    }
    auto *hw = static_cast<tesk_hw *>(KEP_ALLOCATE(sizeof(tesk_hw)));
    if (hw == nullptr) {
        return 0;
    }
    std::memset(static_cast<void *>(hw), 0, sizeof(*hw));
    hw->vendor_id = Image->VendorId;
    hw->device_id = Image->DeviceId;
    hw->revision_id = Image->RevisionId;
    hw->subsystem_vendor_id = Image->SubsystemVendorId;
    hw->subsystem_device_id = Image->SubsystemId;
    const uint64_t type = _KepTeskGetMacTypeFromSharedCode(hw);
    KEP_FREE(hw);
    return type;
}

bool _KepTeskSetMacTypeFromIds(KEP_ADAPTER_STRUCTURE *Adapter)
{
    auto *hw = static_cast<tesk_hw *>(KEP_ALLOCATE(sizeof(tesk_hw)));
    if (hw == nullptr) {
        KepDebugPrint(KEP_DEBUG_MEMORY, "tesk_hw mem allocation failed!");
        return false;
    }
    std::memset(static_cast<void *>(hw), 0, sizeof(*hw));
    hw->vendor_id = Adapter->VendorId;
    hw->device_id = Adapter->DeviceId;
    hw->revision_id = Adapter->RevisionId;
    hw->subsystem_vendor_id = Adapter->SubsystemVendorId;
    hw->subsystem_device_id = Adapter->SubsystemId;
    Adapter->MacType = _KepTeskGetMacTypeFromSharedCode(hw);
    KEP_FREE(hw);
    return Adapter->MacType != 0;
}

void _KepTeskMapRegisters(KEP_ADAPTER_STRUCTURE *Adapter, const KEP_DEVICE *Device, uint8_t **MappedBase,
                          uint64_t *PhysicalAddress)
{
    const uint64_t bar = KepGetDeviceBarAddress(Device, kRegisterBarIndex, kResourceMemory);
    if (Adapter->MappedRegisterBase == nullptr && bar != 0) {
        void *window = nullptr;
        uint32_t length = _KepTeskGetCsrWindowSize(Adapter->MacType);
        if (KepMmapAddress(&window, bar, &length) == KEP_SUCCESS && window != nullptr) {
            Adapter->MappedRegisterBase = static_cast<uint8_t *>(window);
            Adapter->RegisterPhysicalAddress = bar;
            if (_KepTeskTestRegisterAccess(Adapter) != KEP_SUCCESS) {
                (void)KepUnmapAddress(window, bar, _KepTeskGetCsrWindowSize(Adapter->MacType));
                Adapter->MappedRegisterBase = nullptr;
                Adapter->RegisterPhysicalAddress = 0;
            }
        }
    }
    KepDebugPrint(KEP_DEBUG_INIT, "Hardware physical address: 0x%08x'%08x\n",
                  static_cast<uint32_t>(Adapter->RegisterPhysicalAddress >> 32),
                  static_cast<uint32_t>(Adapter->RegisterPhysicalAddress));
    if (MappedBase != nullptr) {
        *MappedBase = Adapter->MappedRegisterBase;
    }
    if (PhysicalAddress != nullptr) {
        *PhysicalAddress = Adapter->RegisterPhysicalAddress;
    }
}

KEP_STATUS _KepTeskTestRegisterAccess(KEP_ADAPTER_STRUCTURE *Adapter)
{
    uint32_t value = 0;
    const KEP_STATUS status = _KepTeskReadMacRegister32(Adapter, TESK_REG_STATUS, &value);
    if (status == KEP_SUCCESS && value == 0xFFFFFFFFu) {
        KepDebugPrint(KEP_DEBUG_INIT,
                      "_KepTeskTestRegisterAccess: Cannot access to registers - the read register value is 0x%X\n",
                      value);
        return KEP_STATUS_CANNOT_ACCESS_REGISTERS;
    }
    return status;
}

void _KepTeskMapMsixTable(KEP_ADAPTER_STRUCTURE *Adapter, const KEP_DEVICE *Device)
{
    uint64_t bar = 0;
    if (Adapter->MacType == KEP_MAC_TYPE_10G_J21) {
        bar = KepGetDeviceBarAddress(Device, kMsixBarIndexJ21, kResourceMemory);
    }
    if (bar == 0) {
        bar = KepGetDeviceBarAddress(Device, kMsixBarIndex, kResourceMemory);
    }
    if (bar == 0) {
        return;
    }
    void *window = nullptr;
    uint32_t length = TESK_MSIX_WINDOW_SIZE;
    if (KepMmapAddress(&window, bar, &length) == KEP_SUCCESS) {
        Adapter->MsixTableMapping = window;
    }
}

void _KepTeskInitializeLinkSettings(KEP_ADAPTER_HANDLE Handle, KEP_LINK_SETTINGS *Settings)
{
    tesk_hw *hw = _KepTeskGetHw(Handle);
    if (hw == nullptr || Settings == nullptr) {
        return;
    }
    Settings->Size = sizeof(KEP_LINK_SETTINGS);
    Settings->AutoNegAdvertisedFlowControl = 0;
    Settings->LoopbackMode = 0;
    uint32_t speeds = 0;
    bool autoneg = false;
    (void)tesk_get_link_capabilities(hw, &speeds, &autoneg);
    Settings->AutoNegEnabled = autoneg ? 1u : 0u;
    if (autoneg) {
        Settings->AutoNegAdvertisedSpeedDuplex = speeds;
        Settings->ForcedSpeedDuplex = 0xFFFFFFFFu;
    } else {
        Settings->AutoNegAdvertisedSpeedDuplex = 0xFFFFFFFFu;
        Settings->ForcedSpeedDuplex = speeds;
    }
}

KEP_STATUS _KepTeskStoreFlashAddress(KEP_ADAPTER_STRUCTURE *Adapter, const KEP_DEVICE *Device,
                                     uint64_t *FlashPhysicalAddress)
{
    uint64_t address = 0;
    KEP_STATUS status = KEP_SUCCESS;
    uint32_t facts = 0;
    const uint64_t mac = Adapter->MacType;
    if (mac == KEP_MAC_TYPE_10G_J21) {
        address = KepGetDeviceBarAddress(Device, kFlashBarIndexJ21, kResourceMemory);
        status = address != 0 ? KEP_SUCCESS : KEP_STATUS_FLASH_DOES_NOT_EXIST;
    } else if (mac == KEP_MAC_TYPE_10G_J23 || mac == KEP_MAC_TYPE_10G_J46) {
        (void)KepReadMacRegister32(Adapter, TESK_REG_FLASH_FACTS_J23_J46, &facts);
        if ((facts & TESK_FLASH_PRESENT_BITS_J23_J46) != 0) {
            address = Adapter->RegisterPhysicalAddress + TESK_FLASH_OFFSET_J23_J46;
        } else {
            status = KEP_STATUS_FLASH_DOES_NOT_EXIST;
        }
    } else if (mac == KEP_MAC_TYPE_10G_J47 || mac == KEP_MAC_TYPE_10G_J47EM_X || mac == KEP_MAC_TYPE_10G_J47EM_A) {
        (void)KepReadMacRegister32(Adapter, TESK_REG_FLASH_FACTS_J47, &facts);
        if ((facts & TESK_FLASH_PRESENT_BITS_J47) != 0) {
            address = Adapter->RegisterPhysicalAddress + TESK_FLASH_OFFSET_J47;
        } else {
            status = KEP_STATUS_FLASH_DOES_NOT_EXIST;
        }
    } else if (mac == KEP_MAC_TYPE_10G_J63) {
        (void)KepReadMacRegister32(Adapter, TESK_REG_FLASH_FACTS_J47, &facts);
        if ((facts & TESK_J63_FLASH_EXPOSED_BIT) == 0) {
            KepDebugPrint(kDebugFlashAddress, "Flash Physical Address: 00000000'00000000 - we are in Protected Flash "
                                              "mode and Flash is not exposed via BAR0/1.\n");
            status = KEP_STATUS_FLASH_DOES_NOT_EXIST;
        } else if ((facts & TESK_FLASH_PRESENT_BITS_J47) == 0) {
            KepDebugPrint(kDebugFlashAddress, "Flash Physical Address: 00000000'00000000 - invalid information about "
                                              "Flash space in BAR0/1.\n");
            status = KEP_STATUS_FLASH_DOES_NOT_EXIST;
        } else {
            address = Adapter->RegisterPhysicalAddress + TESK_FLASH_OFFSET_J63;
        }
    } else {
        status = KEP_STATUS_FLASH_DOES_NOT_EXIST;
    }
    if (status == KEP_SUCCESS) {
        KepDebugPrint(kDebugFlashAddress, "Flash Physical Address: %08X'%08X\n", static_cast<uint32_t>(address >> 32),
                      static_cast<uint32_t>(address));
    }
    if (FlashPhysicalAddress != nullptr) {
        *FlashPhysicalAddress = address;
    }
    TESK_ADAPTER_INTERFACE *interface = _KepTeskGetInterface(Adapter);
    if (interface != nullptr) {
        interface->State.FlashPhysicalAddress = address;
    }
    return status;
}

void _KepTeskSetExtendedControlBit28(KEP_ADAPTER_HANDLE Handle, bool On)
{
    uint32_t value = KepReadMacRegister32Value(Handle, TESK_REG_CTRL_EXT);
    value = On ? (value | TESK_CTRL_EXT_BIT28) : (value & ~TESK_CTRL_EXT_BIT28);
    (void)KepWriteMacRegister32(Handle, TESK_REG_CTRL_EXT, value);
}

KEP_STATUS _KepJ63ReadDebugFlashInfo(KEP_ADAPTER_HANDLE Handle)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepTeskGetAdapter(Handle);
    if (adapter == nullptr) {
        KepDebugPrint(KEP_DEBUG_INIT, "Adapter handle is not valid!\n");
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    TESK_ADAPTER_INTERFACE *interface = _KepTeskGetInterface(Handle);
    if (interface == nullptr) {
        KepDebugPrint(KEP_DEBUG_INIT, "SIVO INTERFACE is NULL!\n");
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    TESK_J63_NVM_FACTS &facts = interface->State.J63Nvm;
    uint32_t value = 0;
    KEP_STATUS status = KepReadMacRegister32(Handle, TESK_REG_J63_FLASH_STATUS, &value);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_INIT, "Cannot read flash status register: %X\n", status);
        return status;
    }
    facts.NvmPresent = (value & 0x1u) != 0;
    facts.Bank1Valid = (value & 0x100u) != 0;
    facts.AltStructureEnabled = (value & 0x800000u) != 0;
    facts.ShadowRamReady = (value & 0x2000000u) != 0;
    facts.ShadowRamSize = 1024u << ((value >> 5) & 0x7u);
    KepDebugPrint(KEP_DEBUG_FLASH, "NVM Present                  : %s\n", YesNo(facts.NvmPresent));
    KepDebugPrint(KEP_DEBUG_FLASH, "Shadow RAM Size              : %d Bytes\n", static_cast<int>(facts.ShadowRamSize));
    KepDebugPrint(KEP_DEBUG_FLASH, "Bank 1 Valid                 : %s\n", YesNo(facts.Bank1Valid));
    KepDebugPrint(KEP_DEBUG_FLASH, "ALT Structure Enabled        : %s\n", YesNo(facts.AltStructureEnabled));
    KepDebugPrint(KEP_DEBUG_FLASH, "Shadow RAM Ready             : %s\n", YesNo(facts.ShadowRamReady));
    status = KepReadMacRegister32(Handle, TESK_REG_J63_FLASH_ACCESS, &value);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_INIT, "Cannot read flash access register: %X\n", status);
        return status;
    }
    facts.BlankFlashDetected = (value & 0x40u) == 0;
    KepDebugPrint(KEP_DEBUG_FLASH, "Blank Flash Detected         : %s\n", YesNo(facts.BlankFlashDetected));
    facts.GlobalBlankFlashDetected = false;
    if (facts.BlankFlashDetected) {
        bool global = false;
        if (_KepTeskReadGlobalBlankFlash(Handle, &global) == KEP_SUCCESS) {
            facts.GlobalBlankFlashDetected = global;
        }
        KepDebugPrint(KEP_DEBUG_FLASH, "Global Blank Flash Detected  : %s\n", YesNo(facts.GlobalBlankFlashDetected));
    }
    return KEP_SUCCESS;
}

KEP_STATUS _KepTeskInitializeAdapter(const KEP_DEVICE_LOCATION *Location, KEP_DEVICE *Device,
                                     KEP_ADAPTER_HANDLE *Handle, uint32_t InitFlags)
{
    // Step 1.
    KepDebugPrint(kDebugInitEntry, "Entering _KepTeskInitializeAdapter\n");
    if (Handle == nullptr || Device == nullptr || Location == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    KEP_ADAPTER_STRUCTURE *adapter = _KepTeskGetAdapter(*Handle);
    if (adapter == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    // Step 2.
    uint32_t flags = InitFlags;
    if (_KepTeskIsVfDeviceId(adapter->DeviceId)) {
        flags &= TESK_INIT_VF_KEPT_BITS;
    }
    if ((flags & TESK_INIT_ROUTE_MASK) == TESK_INIT_ROUTE_MASK) {
        return KEP_INVALID_PARAMETER;
    }
    adapter->InitFlags = flags;
    // Step 3: a re-run on the same record starts again from zero.
    UnmapWindows(adapter, false);
    FreeInterface(adapter);
    auto *interface = static_cast<TESK_ADAPTER_INTERFACE *>(KEP_ALLOCATE(sizeof(TESK_ADAPTER_INTERFACE)));
    if (interface == nullptr) {
        return KEP_STATUS_RESOURCE_ALLOCATION_FAILED;
    }
    std::memset(static_cast<void *>(interface), 0, sizeof(*interface));
    adapter->AdapterInterface = interface;
    // Step 4.
    if (!_KepTeskSetMacTypeFromIds(adapter)) {
        return Abandon(adapter, KEP_STATUS_ADAPTER_INITIALIZATION_FAILED);
    }
    // Step 5.
    if ((flags & TESK_INIT_ENABLE_PCI_COMMAND) != 0) {
        (void)KepEnablePciCommandRegister(&adapter->DeviceLocation, true);
    }
    // Steps 6 to 8.
    _KepTeskMapRegisters(adapter, Device, nullptr, nullptr);
    _KepTeskMapMsixTable(adapter, Device);
    uint16_t ioBase = 0;
    KepGetDeviceIoPortAddress(nullptr, Device, &ioBase);
    adapter->IoBase = ioBase;
    KepDebugPrint(KEP_DEBUG_INIT, "Hardware Port I/O address: 0x%04x\n", ioBase);
    // Steps 9 and 10.
    if (ChooseRegisterRoute(adapter, &flags) != KEP_SUCCESS) {
        return Abandon(adapter, KEP_STATUS_ADAPTER_INITIALIZATION_FAILED);
    }
    _KepTeskFillFunctionTable(adapter, flags);
    // Step 11.
    std::memset(static_cast<void *>(&interface->State), 0, sizeof(interface->State));
    if (IsJ46OrLater(adapter->MacType) && (flags & TESK_INIT_NVM_MASK) != 0) {
        flags |= TESK_INIT_NVM_MASK;
        adapter->InitFlags |= TESK_INIT_NVM_MASK;
    }
    // Step 12.
    tesk_hw *hw = &interface->Hw;
    PrepareHardwareRecord(adapter, hw);
    // Step 13.
    if (adapter->MacType == KEP_MAC_TYPE_10G_J63 && (flags & TESK_INIT_NVM_MASK) != 0 &&
        (flags & TESK_INIT_KEEP_DIRECT_NVM) == 0) {
        KepDebugPrint(KEP_DEBUG_INIT, "Switch to Tools ACI for EEPROM/NVM access\n");
        hw->tools_aci_mode = true;
    }
    // Step 14.
    (void)tesk_init_shared_code(hw);
    if (hw->phy.ops.init != nullptr) {
        (void)hw->phy.ops.init(hw);
    }
    if (hw->mbx[0].ops.init_params != nullptr) {
        hw->mbx[0].ops.init_params(hw);
    }
    // Step 15.
    if (adapter->MacType == KEP_MAC_TYPE_10G_J63) {
        const KEP_STATUS status = StartJ63(adapter, interface, flags);
        if (status != KEP_SUCCESS) {
            return Abandon(adapter, status);
        }
    }
    // Step 16.
    hw->eeprom.semaphore_delay = 0;
    hw->allow_untested_modules = true;
    // Step 17.
    PrepareFlash(adapter, Device, interface, flags);
    // Steps 18 and 19.
    PrepareQueues(adapter, interface);
    interface->State.LargestReceiveBuffer = std::min(KepGetMaximumDmaBufferSize(), TESK_LARGEST_RECEIVE_BUFFER);
    // Step 20.
    if ((flags & TESK_INIT_START) != 0) {
        _KepTeskSetExtendedControlBit28(adapter, true);
        (void)tesk_set_phy_power(hw, true);
        if (adapter->MacType == KEP_MAC_TYPE_10G_J63 && _KepTeskClearLinkEventMask(adapter) != KEP_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_INIT, "Cannot clear Link Status Event mask.\n");
        }
        _KepTeskSetDefaultCapabilities(adapter);
        _KepTeskSetDefaultOffloadConfigurations(adapter);
    } else {
        _KepTeskSetDefaultCapabilities(adapter);
    }
    // Step 21.
    _KepTeskSetupBypassInterface(adapter);
    if (adapter->MacType == KEP_MAC_TYPE_10G_J47EM_X || adapter->MacType == KEP_MAC_TYPE_10G_J47EM_A) {
        adapter->ApiState.VariantFlag = 1;
    }
    (void)tesk_get_bus_info(hw);
    KEP_PHY_EEPROM_INFO phyEeprom = {};
    (void)KepGetPhyEepromInfo(adapter, &phyEeprom);
    KepDebugPrint(kDebugInitEntry, "_KepTeskInitializeAdapter returning %x\n", KEP_SUCCESS);
    return KEP_SUCCESS;
}

KEP_STATUS _KepTeskReleaseAdapter(KEP_ADAPTER_HANDLE Handle)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Entering _KepTeskReleaseAdapter\n");
    KEP_ADAPTER_STRUCTURE *adapter = _KepTeskGetAdapter(Handle);
    if (adapter == nullptr) {
        return KEP_SUCCESS;
    }
    TESK_ADAPTER_INTERFACE *interface = _KepTeskGetInterface(Handle);
    if (interface != nullptr) {
        tesk_hw *hw = &interface->Hw;
        if ((adapter->InitFlags & TESK_INIT_START) != 0) {
            KepDebugPrint(KEP_DEBUG_RELEASE, "Stopping adapter\n");
            (void)tesk_stop_adapter(hw);
            KepDelayMilliseconds(kStopDelayMs);
            KepDebugPrint(KEP_DEBUG_RELEASE, "Resetting adapter\n");
            (void)KepResetAdapter(Handle);
            _KepTeskSetExtendedControlBit28(Handle, false);
        }
        if (adapter->MacType == KEP_MAC_TYPE_10G_J63 && !hw->tools_aci_mode) {
            (void)_KepTeskShutdownAci(adapter);
        }
        KepDebugPrint(KEP_DEBUG_RELEASE, "Freeing tx/rx resources\n");
        _KepTeskFreeTxRxResources(adapter);
        _KepTeskFreeQueueRecords(interface);
    }
    UnmapWindows(adapter, true);
    _KepTeskFreeIpsecSaInfo(adapter);
    KepDebugPrint(KEP_DEBUG_RELEASE, "Freed IpSec Sa Info structures.\n");
    KepDebugPrint(KEP_DEBUG_RELEASE, "Freeing Adapter Interface\n");
    FreeInterface(adapter);
    return KEP_SUCCESS;
}
