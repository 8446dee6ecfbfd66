// Bring-up and release of a 40-gigabit adapter on the own-driver road (and
// the driverless facts of the base driver): the family record, register
// access, shared code, flash, admin queue and capabilities in the order the
// InitFlags ask for, and the teardown in reverse.
#include "devicegen_ops_i.h"
#include "dorv_i.h"
#include "dorv_flash_program.h"

#include <cstring>

#include "device_i.h"
#include "devicegen_i.h"
#include "dorv_adminq.h"
#include "dorv_aq_cmds.h"
#include "dorv_common.h"
#include "dorv_osdep.h"
#include "dorv_services.h"
#include "dorv_table.h"
#include "dorviw_type.h"
#include "kepbringup.h"
#include "kepdebugcategories.h"
#include "keplink.h"
#include "kepmactypes.h"
#include "kepmemoryaccess.h"
#include "kepos_debug.h"
#include "kepos_memory.h"
#include "kepos_thread.h"
#include "kepregister.h"
#include "module5.h"

namespace {
constexpr uint32_t kCapabilityBufferSize = 1536;
constexpr uint32_t kMemoryBar = 2;  // BAR kind of a memory window
constexpr uint32_t kRegisterBarIndex = 0;
constexpr uint32_t kMsixBarIndex = 1;
constexpr uint32_t kRegisterLessNvmTimeoutMs = 18000;
constexpr uint16_t kRegisterLessShadowRamWords = 0x8000;
constexpr uint32_t kNoPhyAddress = 0xFFFF;
constexpr uint16_t kDeviceCortinaPhy = 0x37D3;
constexpr uint16_t kDeviceQuorin1 = 0x1587;
constexpr uint16_t kDeviceQuorin2 = 0x1588;

// The RDMA SC interface allocated with the adapter interface is the
// protocol engine's device record; its HW part, the engine's hardware
// record, points back at the adapter record.
using DORV_RDMA_SC_HW_PART = dorviw_hw;
using DORV_RDMA_SC_INTERFACE = dorviw_sc_dev;

void FreeAdapterInterface(KEP_ADAPTER_STRUCTURE *Adapter)
{
    auto *hw = static_cast<struct dorv_hw *>(Adapter->AdapterInterface);
    if (hw == nullptr) {
        return;
    }
    if (hw->tx_queues != nullptr) {
        KEP_FREE(hw->tx_queues);
    }
    if (hw->rx_queues != nullptr) {
        KEP_FREE(hw->rx_queues);
    }
    auto *rdma = static_cast<DORV_RDMA_SC_INTERFACE *>(hw->rdma_sc_interface);
    if (rdma != nullptr) {
        if (rdma->hw != nullptr) {
            KEP_FREE(rdma->hw);
        }
        KEP_FREE(rdma);
    }
    KEP_FREE(hw);
    Adapter->AdapterInterface = nullptr;
}

void UnmapWindows(KEP_ADAPTER_STRUCTURE *Adapter, bool Log)
{
    if (Log) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Unmapping register set\n");
    }
    if (Adapter->MappedRegisterBase != nullptr) {
        (void)KepUnmapAddress(Adapter->MappedRegisterBase, Adapter->RegisterPhysicalAddress,
                              DORV_REGISTER_WINDOW_SIZE);
        Adapter->MappedRegisterBase = nullptr;
    }
    if (Adapter->MsixTableMapping != nullptr) {
        if (Log) {
            KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Unmapping Msi-x BAR\n");
        }
        (void)KepUnmapAddress(Adapter->MsixTableMapping, 0, DORV_MSIX_WINDOW_SIZE);
        Adapter->MsixTableMapping = nullptr;
    }
    if (Adapter->FlashInfo.WindowBase != nullptr) {
        if (Log) {
            KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Unmapping flash BAR\n");
        }
        (void)KepUnmapAddress(Adapter->FlashInfo.WindowBase, 0, Adapter->FlashInfo.WindowSize);
        Adapter->FlashInfo.WindowBase = nullptr;
    }
}

// Everything a failed bring-up allocated goes back.
KEP_STATUS Abandon(KEP_ADAPTER_STRUCTURE *Adapter, KEP_STATUS Status)
{
    struct dorv_hw *hw = _KepDorvHw(Adapter);
    if (hw != nullptr && hw->admin_queue_running) {
        (void)_KepDorvShutdownAdminQ(Adapter);
    }
    UnmapWindows(Adapter, false);
    FreeAdapterInterface(Adapter);
    return Status;
}

KEP_STATUS AllocateAdapterInterface(KEP_ADAPTER_STRUCTURE *Adapter)
{
    auto *hw = static_cast<struct dorv_hw *>(KEP_ALLOCATE(sizeof(struct dorv_hw)));
    if (hw == nullptr) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Failed to allocate adapter interface\n");
        return KEP_STATUS_RESOURCE_ALLOCATION_FAILED;
    }
    *hw = {};
    Adapter->AdapterInterface = hw;
    auto *rdma = static_cast<DORV_RDMA_SC_INTERFACE *>(KEP_ALLOCATE(sizeof(DORV_RDMA_SC_INTERFACE)));
    if (rdma == nullptr) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Failed to allocate RDMA SC interface\n");
        return KEP_STATUS_RESOURCE_ALLOCATION_FAILED;
    }
    *rdma = {};
    hw->rdma_sc_interface = rdma;
    rdma->hw = static_cast<DORV_RDMA_SC_HW_PART *>(KEP_ALLOCATE(sizeof(DORV_RDMA_SC_HW_PART)));
    if (rdma->hw == nullptr) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Failed to allocate RDMA SC (HW part) interface\n");
        return KEP_STATUS_RESOURCE_ALLOCATION_FAILED;
    }
    *rdma->hw = {};
    rdma->hw->back = Adapter;
    return KEP_SUCCESS;
}

uint64_t MacTypeOfRecord(const KEP_ADAPTER_STRUCTURE *Adapter)
{
    KEP_VENDOR_INFORMATION identity = {};
    identity.VendorId = Adapter->VendorId;
    identity.DeviceId = Adapter->DeviceId;
    identity.SubsystemVendorId = Adapter->SubsystemVendorId;
    identity.SubsystemId = Adapter->SubsystemId;
    identity.RevisionId = Adapter->RevisionId;
    PCI_DEVICE image = {};
    (void)KepApplyVendorInformationToPciDevice(&image, &identity);
    return _KepDorvGetMacTypeFromPci(&image);
}

// Steps 6 and 7: the register window, or PCI configuration I/O.
KEP_STATUS ChooseRegisterAccess(KEP_ADAPTER_STRUCTURE *Adapter, KEP_DEVICE *Device)
{
    bool checkPciIo = false;
    if ((Adapter->InitFlags & DORV_INIT_CSR_BY_PCI_IO) != 0) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Access to the CSR via PCI Configuration Space I/O is forced\n");
        _KepDorvFillFunctionTable(Adapter, Adapter->InitFlags);
        checkPciIo = true;
    } else {
        void *address = nullptr;
        uint64_t physical = 0;
        _KepDorvGetMemoryAddress(Device, &address, &physical);
        Adapter->MappedRegisterBase = static_cast<uint8_t *>(address);
        Adapter->RegisterPhysicalAddress = physical;
        if (address != nullptr || (Adapter->InitFlags & DORV_INIT_REGISTER_LESS) != 0 ||
            Adapter->BaseDriverConnected != 0) {
            _KepDorvFillFunctionTable(Adapter, Adapter->InitFlags);
            KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Hardware physical address: 0x%08x'%08x\n",
                          static_cast<uint32_t>(physical >> 32), static_cast<uint32_t>(physical));
            uint64_t msix = KepGetDeviceBarAddress(Device, kMsixBarIndex, kMemoryBar);
            if (msix != 0) {
                void *window = nullptr;
                uint32_t length = DORV_MSIX_WINDOW_SIZE;
                if (KepMmapAddress(&window, msix, &length) == KEP_SUCCESS) {
                    Adapter->MsixTableMapping = window;
                }
            }
        } else {
            KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Device could not get mapped memory address, we switch to PCI "
                                             "Configuration Space I/O mode\n");
            Adapter->InitFlags |= DORV_INIT_CSR_BY_PCI_IO;
            _KepDorvFillFunctionTable(Adapter, Adapter->InitFlags);
            checkPciIo = true;
        }
    }
    if (checkPciIo && !KepIsCsrAccessViaPciIoAllowed(Adapter)) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "PCI CSR access not supported\n");
        if (!KepIsDriverlessMode()) {
            return KEP_STATUS_ADAPTER_INITIALIZATION_FAILED;
        }
    }
    return KEP_SUCCESS;
}

// Step 8: the family record's identity and admin-queue sizes.
void FillHardwareRecord(KEP_ADAPTER_STRUCTURE *Adapter, const KEP_DEVICE_LOCATION *Location)
{
    struct dorv_hw *hw = _KepDorvHw(Adapter);
    hw->hw_addr = Adapter->MappedRegisterBase;
    hw->back = Adapter;
    hw->adapter_stopped = true;
    hw->vendor_id = Adapter->VendorId;
    hw->device_id = Adapter->DeviceId;
    hw->subsystem_vendor_id = Adapter->SubsystemVendorId;
    hw->subsystem_device_id = Adapter->SubsystemId;
    hw->revision_id = Adapter->RevisionId;
    hw->pci_device = static_cast<uint16_t>(KepLocationDevice(Location));
    hw->pci_function = static_cast<uint16_t>(KepLocationFunction(Location));
    hw->get_link_info = true;
    hw->admin_queue_running = false;
    hw->debug_mask = DORV_DEBUG_ALL;
    hw->aq.num_arq_entries = DORV_AQ_RING_ENTRIES;
    hw->aq.num_asq_entries = DORV_AQ_RING_ENTRIES;
    hw->aq.arq_buf_size = DORV_AQ_BUFFER_SIZE;
    hw->aq.asq_buf_size = DORV_AQ_BUFFER_SIZE;
}


// Bring-up past the allocation; a failure is returned for Abandon.
KEP_STATUS BringUp(KEP_ADAPTER_STRUCTURE *Adapter, const KEP_DEVICE_LOCATION *Location, KEP_DEVICE *Device)
{
    if ((Adapter->InitFlags & DORV_INIT_ENABLE_PCI_COMMAND) != 0) {
        (void)KepEnablePciCommandRegister(Location, true);
    }
    if ((Adapter->InitFlags & DORV_INIT_NVM_ANY) != 0) {
        Adapter->InitFlags |= DORV_INIT_NVM_ANY;
    }
    Adapter->MacType = MacTypeOfRecord(Adapter);
    if (Adapter->MacType == 0) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Mac not supported\n");
        return KEP_STATUS_ADAPTER_INITIALIZATION_FAILED;
    }
    if (Adapter->MacType == KEP_MAC_TYPE_40G_GENERATION_2) {
        Adapter->ApiState.VariantFlag = 1;
    }
    KEP_STATUS status = ChooseRegisterAccess(Adapter, Device);
    if (status != KEP_SUCCESS) {
        return status;
    }
    FillHardwareRecord(Adapter, Location);
    struct dorv_hw *hw = _KepDorvHw(Adapter);
    const uint32_t flags = Adapter->InitFlags;
    if ((flags & DORV_INIT_NVM_ANY) != 0 && (flags & DORV_INIT_GENERAL_ADMIN_QUEUE) == 0) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Switch to Tools AQ for EEPROM/NVM access\n");
        hw->use_tools_aq = true;
    }
    // Only a device the shared code does not know ends the bring-up: an NVM
    // it could not size (blank, or registers that read as zero through a
    // base driver) is looked at again by the steps below.
    if (dorv_init_shared_code(hw) == DORV_ERR_DEVICE_NOT_SUPPORTED) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Device not supported by SharedCode.\n");
        return KEP_STATUS_ADAPTER_INITIALIZATION_FAILED;
    }
    hw->debug_firmware = (KepReadMacRegister32Value(Adapter, DORV_GLGEN_FPGA_CTRL) & 1u) != 0;
    if (_KepDorvIsRegisterLess(Adapter)) {
        hw->nvm.timeout = kRegisterLessNvmTimeoutMs;
        hw->nvm.sr_size = kRegisterLessShadowRamWords;
        hw->nvm.blank_nvm_mode = false;
        hw->debug_firmware = false;
        if (Adapter->DeviceId == kDeviceCortinaPhy) {
            Adapter->ApiState.ExternalPhyAddress = kNoPhyAddress;
        }
    }
    _KepDorvFillFunctionTable(Adapter, Adapter->InitFlags);
    if ((flags & DORV_INIT_FLASH) != 0) {
        _KepDorvSetSerialFlashInterface(Adapter); // the blank-mode identification runs over it
        _KepDorvStoreFlashAddress(Adapter);
        status = _KepDorvMapAndIdFlash(Adapter);
        if (status != KEP_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_BUS_SCAN, "ERROR: Flash init/mapping failed.\n");
            return status;
        }
    }
    _KepDorvFillFunctionTable(Adapter, Adapter->InitFlags);
    if ((flags & DORV_INIT_TXRX) != 0 && _KepDorvIsFwInRecoveryMode(Adapter)) {
        return KEP_STATUS_RECOVERY_MODE;
    }
    if (KepIsDriverlessMode()) {
        status = _KepDorvBaseDriverInitialize(Adapter);
        if (status != KEP_SUCCESS) {
            return status;
        }
    } else {
        if ((flags & DORV_INIT_ADMIN_QUEUE_ANY) != 0) {
            status = _KepDorvStartAdminQAndCapabilities(Adapter);
            if (status != KEP_SUCCESS) {
                KepDebugPrint(KEP_DEBUG_BUS_SCAN, "ERROR: Failed to initialized AQ or get capabilities.\n");
                return status;
            }
        }
        uint32_t size = 0;
        if ((flags & DORV_INIT_FLASH) != 0 && Adapter->MacType == KEP_MAC_TYPE_40G_GENERATION_2 &&
            _KepDorvGetFlashMode(Adapter) != DORV_FLASH_MODE_BLANK &&
            _KepDorvAqDiscoverFlashSize(Adapter, &size) == KEP_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Flash size updated to: 0x%X.\n", size);
            if (Adapter->FlashInfo.WindowBase != nullptr) {
                (void)KepUnmapAddress(Adapter->FlashInfo.WindowBase, 0, Adapter->FlashInfo.WindowSize);
                Adapter->FlashInfo.WindowBase = nullptr;
            }
            Adapter->FlashInfo.FlashSize = size;
            (void)_KepDorvMapAndIdFlash(Adapter);
            KepDebugPrint(KEP_DEBUG_BUS_SCAN, "%s: Flash was re-mapped.\n", "_KepDorvInitializeAdapter");
        }
        status = _KepDorvInitializeTxRxStructures(Adapter);
        if (status != KEP_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_BUS_SCAN, "ERROR: Failed to initialized Tx/Rx structures.\n");
            return status;
        }
    }
    if (_KepDorvFillExternalPhyInfo(Adapter) != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Warning: Unable to retrieve external PHY information.\n");
    }
    return KEP_SUCCESS;
}

bool IsQuorinDevice(uint16_t DeviceId) { return DeviceId == kDeviceQuorin1 || DeviceId == kDeviceQuorin2; }

// A Quorin board whose alternate-RAM configuration is still open.
bool QuorinConfigurationOpen(uint16_t DeviceId, const struct dorv_hw *Hw)
{
    return IsQuorinDevice(DeviceId) && Hw->dev_caps.quorin_enabled && Hw->dev_caps.quorin_mode == 1 &&
           (Hw->dev_caps.quorin_status & 1u) != 0;
}
} // namespace

void _KepDorvGetMemoryAddress(const KEP_DEVICE *Device, void **VirtualAddress, uint64_t *PhysicalAddress)
{
    *PhysicalAddress = KepGetDeviceBarAddress(Device, kRegisterBarIndex, kMemoryBar);
    if (*VirtualAddress == nullptr && *PhysicalAddress != 0) {
        uint32_t length = DORV_REGISTER_WINDOW_SIZE;
        if (KepMmapAddress(VirtualAddress, *PhysicalAddress, &length) != KEP_SUCCESS) {
            *VirtualAddress = nullptr;
        }
    }
    KepDebugPrint(KEP_DEBUG_BUS_SCAN, "%s: PhysicalAddress=0x%llX (0x%llX), VirtualAddress=0x%p\n",
                  "_KepDorvGetMemoryAddress", static_cast<unsigned long long>(*PhysicalAddress),
                  static_cast<unsigned long long>(KepGetPhysicalMemoryAddress(*VirtualAddress)), *VirtualAddress);
}

KEP_STATUS _KepDorvInitializeAdapter(const KEP_DEVICE_LOCATION *Location, KEP_DEVICE *Device,
                                     KEP_ADAPTER_HANDLE *Handle, uint32_t InitFlags)
{
    if (Location == nullptr || Device == nullptr || Handle == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s: PF%d\n", __func__, KepLocationFunction(Location));
    auto *adapter = static_cast<KEP_ADAPTER_STRUCTURE *>(*Handle);
    if (adapter == nullptr) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Invalid adapter handle\n");
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    uint32_t flags = InitFlags;
    if (Device->DeviceId == DORV_DEVICE_ID_LOW_FLAGS_ONLY) {
        flags &= 0xFFu;
    }
    adapter->InitFlags = flags;
    if ((flags & DORV_INIT_RETURN_AT_ONCE) != 0) {
        // Answered before anything is allocated.
        return KEP_INVALID_PARAMETER;
    }
    KEP_STATUS status = AllocateAdapterInterface(adapter);
    if (status == KEP_SUCCESS) {
        status = BringUp(adapter, Location, Device);
    }
    return status == KEP_SUCCESS ? KEP_SUCCESS : Abandon(adapter, status);
}

KEP_STATUS _KepDorvInitializeAdapterSlot(KEP_DEVICE_LOCATION Location, KEP_DEVICE *Device, KEP_ADAPTER_HANDLE *Handle,
                                         uint32_t InitFlags)
{
    return _KepDorvInitializeAdapter(&Location, Device, Handle, InitFlags);
}

KEP_STATUS _KepDorvStartAdminQAndCapabilities(KEP_ADAPTER_HANDLE Handle)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepDorvAdapter(Handle);
    struct dorv_hw *hw = _KepDorvHw(Handle);
    if ((adapter->InitFlags & DORV_INIT_ACCEPT_NEWER_API) != 0) {
        hw->accept_newer_api = true;
    }
    KEP_STATUS status = KepInitializeAdminQ(Handle, hw->aq.num_asq_entries);
    KEP_STATUS api = KepCheckFwApiSupport(Handle);
    if (api != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Firmware API check: 0x%X\n", api);
    }
    if (status != KEP_SUCCESS) {
        if (status == KEP_STATUS_TOOLS_ADMINQ_INIT_FAILED || _KepDorvGetFlashMode(Handle) == DORV_FLASH_MODE_BLANK) {
            return KEP_SUCCESS;
        }
        if (status == KEP_STATUS_ADMINQ_API_NOT_SUPPORTED && adapter->InitFlags == DORV_INIT_ACCEPT_NEWER_API) {
            return KEP_SUCCESS;
        }
        if (adapter->InitFlags == DORV_INIT_NVM_ANY && hw->nvm.blank_nvm_mode) {
            return KEP_SUCCESS;
        }
        return status;
    }
    if (_KepDorvDiscoverCapabilities(Handle, true) != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Device Capability discovery failed\n");
        return KEP_STATUS_ADAPTER_INITIALIZATION_FAILED;
    }
    if (_KepDorvDiscoverCapabilities(Handle, false) != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "PF Capability discovery failed\n");
        return KEP_STATUS_ADAPTER_INITIALIZATION_FAILED;
    }
    if (!hw->admin_queue_running || hw->use_tools_aq || _KepDorvIsFwInRecoveryMode(Handle)) {
        return KEP_SUCCESS;
    }
    if (QuorinConfigurationOpen(adapter->DeviceId, hw)) {
        status = _KepDorvCloseAltRamConfiguration(Handle);
        if (status != KEP_SUCCESS) {
            return status;
        }
        if (_KepDorvDiscoverCapabilities(Handle, true) != KEP_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Device Capability discovery failed after closing Alt RAM config\n");
            return KEP_STATUS_ADAPTER_INITIALIZATION_FAILED;
        }
        if ((hw->dev_caps.quorin_status & 1u) != 0) {
            KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Closing AltRAM configuration failed.\n");
            return KEP_STATUS_ADAPTER_INITIALIZATION_FAILED;
        }
    }
    if (_KepDorvGetSwitchConfiguration(Handle) == KEP_SUCCESS) {
        return KEP_SUCCESS;
    }
    if (IsQuorinDevice(adapter->DeviceId) && _KepDorvCloseAltRamConfiguration(Handle) == KEP_SUCCESS &&
        _KepDorvGetSwitchConfiguration(Handle) == KEP_SUCCESS) {
        return KEP_SUCCESS;
    }
    KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Switch configuration discovery failed\n");
    return KEP_STATUS_ADAPTER_INITIALIZATION_FAILED;
}

KEP_STATUS _KepDorvDiscoverCapabilities(KEP_ADAPTER_HANDLE Handle, bool DeviceList)
{
    struct dorv_hw *hw = _KepDorvHw(Handle);
    struct dorv_hw_capabilities &target = DeviceList ? hw->dev_caps : hw->func_caps;
    target = {};
    KEP_STATUS status = _KepDorvAcquireToolsAq(Handle, true);
    if (status != KEP_SUCCESS) {
        return status;
    }
    const uint16_t list = DeviceList ? DORV_AQC_OPC_LIST_DEV_CAPABILITIES : DORV_AQC_OPC_LIST_FUNC_CAPABILITIES;
    uint16_t needed = 0;
    uint32_t size = kCapabilityBufferSize;
    void *buffer = KEP_ALLOCATE(size);
    if (buffer == nullptr) {
        (void)_KepDorvReleaseToolsAq(Handle);
        return KEP_STATUS_RESOURCE_ALLOCATION_FAILED;
    }
    dorv_status shared = dorv_aq_discover_capabilities(hw, buffer, static_cast<uint16_t>(size), &needed, list, nullptr);
    if (shared != DORV_SUCCESS) {
        KEP_FREE(buffer);
        size = needed;
        buffer = size != 0 ? KEP_ALLOCATE(size) : nullptr;
        if (buffer == nullptr) {
            (void)_KepDorvReleaseToolsAq(Handle);
            return KEP_STATUS_RESOURCE_ALLOCATION_FAILED;
        }
        shared = dorv_aq_discover_capabilities(hw, buffer, static_cast<uint16_t>(size), &needed, list, nullptr);
    }
    status = shared == DORV_SUCCESS                         ? KEP_SUCCESS
             : shared == DORV_ERR_ADMIN_QUEUE_CRITICAL_ERROR ? KEP_STATUS_ADMINQ_CRITICAL_ERROR
                                                             : KEP_STATUS_ADMINQ_COMMAND_FAILED;
    (void)_KepDorvReleaseToolsAq(Handle);
    KEP_FREE(buffer);
    return status;
}

KEP_STATUS _KepDorvReleaseAdapter(KEP_ADAPTER_HANDLE Handle)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s\n", __func__);
    KEP_ADAPTER_STRUCTURE *adapter = _KepDorvAdapter(Handle);
    struct dorv_hw *hw = _KepDorvHw(Handle);
    if (hw == nullptr) {
        return KEP_SUCCESS;
    }
    if ((adapter->InitFlags & DORV_INIT_TXRX) != 0) {
        if (!hw->fpga_platform) {
            if ((adapter->InitFlags & DORV_INIT_LOOPBACK) != 0) {
                KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Resetting link before release\n");
                uint32_t capabilities = 0;
                (void)KepGetLinkCapabilities(Handle, &capabilities);
                if (capabilities == 0) {
                    capabilities = 0x80000000u;
                }
                KEP_LINK_SETTINGS settings = {};
                settings.Size = sizeof(settings);
                settings.AutoNegEnabled = 1;
                settings.AutoNegAdvertisedSpeedDuplex = capabilities;
                uint32_t fec = 0;
                (void)KepGetFecMode(Handle, &fec);
                settings.FecMode = fec;
                (void)KepResetLink(Handle, &settings, nullptr); // no link-state record wanted
                KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Link reset done.\n");
            } else {
                (void)_KepDorvSetLoopbackMode(Handle, 0);
            }
        }
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Stopping adapter\n");
        (void)KepStopAdapter(Handle);
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Freeing tx/rx resources\n");
        (void)KepFreeTransmitResources(Handle);
        if (hw->tx_queues != nullptr) {
            KEP_FREE(hw->tx_queues);
            hw->tx_queues = nullptr;
        }
        (void)KepFreeReceiveResources(Handle);
        if (hw->rx_queues != nullptr) {
            KEP_FREE(hw->rx_queues);
            hw->rx_queues = nullptr;
        }
    }
    if (hw->switch_element_list != nullptr) {
        KEP_FREE(hw->switch_element_list);
        hw->switch_element_list = nullptr;
    }
    if (hw->admin_queue_running) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Shutting down AQ\n");
        (void)KepShutdownAdminQ(Handle);
    }
    UnmapWindows(adapter, true);
    KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Freeing PE SC structure\n");
    KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Freeing Adapter Interface\n");
    FreeAdapterInterface(adapter);
    if (adapter->ConfigWindowAddressIndex != 0) {
        KepUninitializeMutex(&adapter->ConfigWindowMutex);
        adapter->ConfigWindowAddressIndex = 0;
    }
    return KEP_SUCCESS;
}
