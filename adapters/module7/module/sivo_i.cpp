// Bring-up and release of a 100-gigabit adapter inside the access layer,
// the device-ID test and the firmware recovery-mode test.
#include "sivo_i.h"
#include "kepdebugcategories.h"
#include "sivo_vsi.h"
#include "sivo_txrx.h"

#include <initializer_list>

#include "device_i.h"
#include "devicegen_i.h"
#include "device_priv_i.h"
#include "kepbringup.h"
#include "keplink.h"
#include "kepmactypes.h"
#include "kepmemoryaccess.h"
#include "kepos_debug.h"
#include "kepos_memory.h"
#include "module7.h"
#include "sivo_controlq.h"
#include "sivo_ddp.h"
#include "sivo_devids.h"
#include "sivo_osdep.h"
#include "sivo_common.h"
#include "sivo_flex_pipe.h"
#include "sivo_sched.h"
#include "sivo_sched_bw.h"

namespace {
constexpr const char kInitializeName[] = "_KepSivoInitializeAdapter";
// Register facts read at bring-up.
constexpr uint32_t kPfIdRegister = 0x9E880;
constexpr uint32_t kPfIdMask = 0x7;
constexpr uint32_t kFlashModeRegister = 0x75750;
constexpr uint32_t kFirmwareModeRegister = 0x83048;
constexpr uint32_t kFirmwareStateRegister = 0xB6134;
// Device IDs with a mark of their own.
constexpr uint16_t kMarkedDeviceIds[] = {0x18E4, 0x18ED};
// Control-queue defaults of every queue record.
constexpr uint16_t kDefaultEntries = 32;
constexpr uint16_t kDefaultBufferSize = 4096;
// The access layer's register route through the base driver.
constexpr uint32_t kBaseDriverRoute = 1;
// PHY node part numbers that the bring-up looks for, in order, and the node
// type they are searched under.
constexpr uint8_t kPhyPartNumbers[] = {0x2F, 0x31, 0x32, 0x3B};
constexpr uint8_t kPhyNodeType = 0x20;
constexpr uint8_t kPartTamsker = 0x32;
constexpr uint8_t kPartTamskerR9k = 0x3B;
constexpr uint8_t kPartSkellbrae = 0x31;

#define SIVO_TRACE() KepDebugPrint(KEP_DEBUG_ENTRY, "SWT: %s Line %d\n", __func__, __LINE__)

void SetQueueDefaults(sivo_ctrlq *cq)
{
    cq->num_rq_entries = kDefaultEntries;
    cq->num_sq_entries = kDefaultEntries;
    cq->rq_buf_size = kDefaultBufferSize;
    cq->sq_buf_size = kDefaultBufferSize;
}

bool IsMarkedDevice(uint16_t DeviceId)
{
    for (uint16_t id : kMarkedDeviceIds) {
        if (id == DeviceId) {
            return true;
        }
    }
    return false;
}

// Frees the records the shared code still holds (in Tools-AQ mode the
// release keeps the switch records, the scheduler and the port records),
// the transmit/receive control arrays and the family record itself.
void FreeHw(KEP_ADAPTER_STRUCTURE *Adapter, sivo_hw *hw)
{
    sivo_cleanup_filter_mgmt(hw);
    sivo_clear_all_vsi_ctx(hw);
    sivo_sched_cleanup_all(hw);
    // The aggregator records live in the family record, not in the tree.
    sivo_sched_clear_agg(hw);
    sivo_free(hw, hw->port_info);
    sivo_free(hw, hw->tx_queue_ctrl);
    sivo_free(hw, hw->rx_queue_ctrl);
    KEP_FREE(hw);
    Adapter->AdapterInterface = nullptr;
}

// Frees what a failed bring-up made and leaves no family record behind.
KEP_STATUS Fail(KEP_ADAPTER_STRUCTURE *Adapter, sivo_hw *hw, KEP_STATUS Status)
{
    if (hw->adminq_running != 0 && hw->tools_q_in_csr == 0) {
        sivo_shutdown_all_ctrlq(hw, true);
    }
    if (hw->registers_mapped != 0) {
        (void)KepUnmapAddress(Adapter->MappedRegisterBase, hw->registers_pa, SIVO_REGISTER_WINDOW_SIZE);
        Adapter->MappedRegisterBase = nullptr;
    }
    FreeHw(Adapter, hw);
    return Status;
}

bool BaseDriverOffersRegisterAccess(const KEP_ADAPTER_STRUCTURE *Adapter)
{
    return Adapter->DriverlessConnection == kBaseDriverRoute && Adapter->BaseDriverConnected != 0;
}

// Step 20: the PHY ID NVM and the external PHY found in the link topology.
void DiscoverPhys(KEP_ADAPTER_STRUCTURE *Adapter, sivo_hw *hw)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, _KepSivoIsPhyIdNvmSupported(Adapter) ? "Id Eeprom supported!\n"
                                                                     : "Id Eeprom not supported!\n");
    KEP_STATUS status = KEP_SUCCESS;
    if (hw->blank_flash_init == 0) {
        hw->phy_node_part_number = 0;
        for (uint8_t part : kPhyPartNumbers) {
            status = _KepSivoDiscoverPhyHandle(Adapter, part, kPhyNodeType, false);
            if (status == KEP_STATUS_LINK_TOPOLOGY_UNKNOWN) {
                continue;
            }
            if (status == KEP_SUCCESS) {
                if (hw->phy_node_part_number != 0) {
                    KepDebugPrint(KEP_DEBUG_ENTRY, "PHY Handle discovered for Node Type Number %x.\n", part);
                    break;
                }
                continue;
            }
            KepDebugPrint(KEP_DEBUG_ENTRY, "Error during looking for a link topology for Node Part Number %x.\n", part);
            break;
        }
    }
    (void)_KepSivoSetFunctionTable(Adapter, Adapter->InitFlags);
    if (hw->blank_flash_init != 0) {
        return;
    }
    const uint8_t part = hw->phy_node_part_number;
    if (part == kPartTamsker) {
        KepDebugPrint(KEP_DEBUG_ENTRY, "Node Part Number %x - Tamsker detected\n", part);
    } else if (part == kPartTamskerR9k) {
        KepDebugPrint(KEP_DEBUG_ENTRY, "Node Part Number %x - Tamsker R9K detected\n", part);
    } else if (part == kPartSkellbrae) {
        KepDebugPrint(KEP_DEBUG_ENTRY, "Node Part Number %x - Skellbrae detected\n", part);
    }
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_ENTRY, "Error during discovering PHY NVM handle \n");
    }
}

// Step 16: the shared code, unless the adapter was opened without flags or
// its flash is blank.
KEP_STATUS StartSharedCode(KEP_ADAPTER_STRUCTURE *Adapter, sivo_hw *hw)
{
    if (Adapter->InitFlags == 0 || hw->flash_status.blank_flash != 0) {
        hw->pf_id = static_cast<uint8_t>(sivo_rd32(hw, kPfIdRegister) & kPfIdMask);
        return KEP_SUCCESS;
    }
    sivo_status shared = sivo_init_hw(hw);
    if (shared != SIVO_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_ENTRY, "SharedStatus: %d\n", shared);
        if (hw->recovery_mode != 0 && hw->pf_id != 0) {
            KepDebugPrint(KEP_DEBUG_ENTRY, "Device is in recovery mode and PF context is not equal to zero.\n");
            return KEP_STATUS_RECOVERY_MODE_PF_CONTEXT;
        }
        if (hw->recovery_mode != 0 && (Adapter->InitFlags & SIVO_INIT_FLAG_TXRX) != 0) {
            KepDebugPrint(KEP_DEBUG_ENTRY, "Device is in recovery mode.\n");
            return KEP_STATUS_RECOVERY_MODE;
        }
        KepDebugPrint(KEP_DEBUG_ENTRY, "Device not supported by SharedCode.\n");
        return KEP_STATUS_ADAPTER_INITIALIZATION_FAILED;
    }
    if (IsMarkedDevice(hw->device_id)) {
        hw->dev_id_18e4_mark = 1;
    }
    hw->adminq_running = 1;
    hw->ctrlq_started = 1;
    if (sivo_is_sideband_supported(hw)) {
        hw->ctrlq_running[0] = 1; // control-queue type 4, the sideband ring
    }
    KEP_STATUS status = _KepSivoCheckFwApiSupport(Adapter);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_ENTRY, "Cannot check FW API version: %d\n", static_cast<int>(status));
        return KEP_STATUS_ADAPTER_INITIALIZATION_FAILED;
    }
    (void)_KepSivoReleaseToolsAq(Adapter);
    return KEP_SUCCESS;
}

// Steps 10-15: the family record's identity, modes and queue defaults.
KEP_STATUS FillHw(KEP_ADAPTER_STRUCTURE *Adapter, sivo_hw *hw)
{
    hw->adapter = Adapter;
    hw->vendor_id = Adapter->VendorId;
    hw->device_id = Adapter->DeviceId;
    hw->subsystem_vendor_id = Adapter->SubsystemVendorId;
    hw->subsystem_device_id = Adapter->SubsystemId;
    hw->revision_id = Adapter->RevisionId;
    hw->bus_device = static_cast<uint16_t>(KepLocationDevice(&Adapter->DeviceLocation));
    hw->bus_func = static_cast<uint8_t>(KepLocationFunction(&Adapter->DeviceLocation));
    hw->debug_mask = SIVO_DBG_ALL;
    hw->driverless = KepIsDriverlessMode() ? 1 : 0;
    if (sivo_set_mac_type(hw) != SIVO_SUCCESS || hw->mac_type == 0) {
        KepDebugPrint(KEP_DEBUG_ENTRY, "ERROR: Set MAC Type failed.\n");
        return KEP_STATUS_ADAPTER_INITIALIZATION_FAILED;
    }
    for (sivo_ctrlq *cq : {&hw->adminq, &hw->mbxq, &hw->sbq, &hw->dsc_fw_q, &hw->hlp_fw_q, &hw->hlp_sb_q,
                           &hw->ipsec_sb_q}) {
        SetQueueDefaults(cq);
    }
    if (hw->switch_mode != 0 || hw->bmsm_mode != 0) {
        KepDebugPrint(KEP_DEBUG_ENTRY, "Disabling Tx/Rx init flag for BMSM and switch mode\n");
        Adapter->InitFlags &= ~SIVO_INIT_FLAG_TXRX;
    }
    const uint32_t flags = Adapter->InitFlags;
    if ((flags & SIVO_INIT_FLAG_BLANK_FLASH) != 0) {
        hw->blank_flash_init = 1;
        hw->skip_init_reset = 1;
    }
    if ((flags & SIVO_INIT_FLAG_TXRX) != 0 && hw->flash_status.blank_flash == 0) {
        hw->full_init = 1;
    } else {
        hw->full_init = 0;
        hw->skip_init_reset = 1;
    }
    if ((flags & (SIVO_INIT_FLAG_SHADOW_RAM | SIVO_INIT_FLAG_FLASH)) != 0 &&
        (flags & SIVO_INIT_FLAG_REGULAR_ADMINQ) == 0) {
        KepDebugPrint(KEP_DEBUG_ENTRY, "Switch to Tools AQ for EEPROM/NVM access\n");
        hw->tools_q_mode = 1;
        hw->skip_init_reset = 1;
        hw->tools_q_in_csr = _KepSivoIsToolsQInCsrs(Adapter) ? 1 : 0;
    }
    hw->recovery_mode = _KepSivoIsFwRecoveryMode(Adapter) ? 1 : 0;
    return KEP_SUCCESS;
}

// Step 7: how registers are reached.
KEP_STATUS ChooseRegisterAccess(KEP_ADAPTER_STRUCTURE *Adapter, KEP_DEVICE *Device, sivo_hw *hw)
{
    const uint32_t flags = Adapter->InitFlags;
    if ((flags & SIVO_INIT_FLAG_FORCE_BASE_DRIVER) != 0) {
        if (Adapter->BaseDriverConnected == 0) {
            KepDebugPrint(KEP_DEBUG_ENTRY, "ERROR: Base driver mode was forced when base driver is not loaded.\n");
            return KEP_STATUS_CONNECTION_FAILED;
        }
        hw->registers_via_base_driver = 1;
        return KEP_SUCCESS;
    }
    if ((flags & SIVO_INIT_FLAG_ALLOW_BASE_DRIVER_REGISTERS) != 0 && BaseDriverOffersRegisterAccess(Adapter) &&
        KepIsDriverlessMode()) {
        hw->registers_via_base_driver = 1;
        return KEP_SUCCESS;
    }
    (void)_KepSivoGetMemoryAddress(Adapter, Device, &Adapter->MappedRegisterBase, &hw->registers_pa);
    if (hw->registers_pa == 0) {
        KepDebugPrint(KEP_DEBUG_ENTRY, "ERROR: No PCIe resources assigned\n");
        return KEP_STATUS_ADAPTER_INITIALIZATION_FAILED;
    }
    hw->registers_mapped = Adapter->MappedRegisterBase != nullptr ? 1 : 0;
    return KEP_SUCCESS;
}
} // namespace

KEP_ADAPTER_STRUCTURE *_KepSivoGetAdapter(KEP_ADAPTER_HANDLE Handle)
{
    return KepIsAdapterHandleValid(Handle) ? _KepGetAdapterStructure(Handle) : nullptr;
}

sivo_hw *_KepSivoGetHw(KEP_ADAPTER_HANDLE Handle)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepSivoGetAdapter(Handle);
    return adapter != nullptr ? static_cast<sivo_hw *>(adapter->AdapterInterface) : nullptr;
}

uint64_t _KepSivoGetMacTypeFromPci(const PCI_DEVICE *Image)
{
    if (Image == nullptr) {
        return 0;
    }
    auto *hw = static_cast<sivo_hw *>(KEP_ALLOCATE(sizeof(sivo_hw)));
    if (hw == nullptr) {
        return 0;
    }
    hw->vendor_id = Image->VendorId;
    hw->device_id = Image->DeviceId;
    hw->subsystem_vendor_id = Image->SubsystemVendorId;
    hw->subsystem_device_id = Image->SubsystemId;
    hw->revision_id = Image->RevisionId;
    hw->driverless = KepIsDriverlessMode() ? 1 : 0;
    uint64_t macType = sivo_set_mac_type(hw) == SIVO_SUCCESS ? _KepSivoMacTypeFromSharedMacType(hw->mac_type) : 0;
    KEP_FREE(hw);
    return macType;
}

bool _KepSivoIsDeviceIdSupported(const PCI_DEVICE *Image) { return _KepSivoGetMacTypeFromPci(Image) != 0; }

bool _KepSivoSetAdapterMacType(KEP_ADAPTER_STRUCTURE *Adapter)
{
    PCI_DEVICE image = {};
    image.VendorId = Adapter->VendorId;
    image.DeviceId = Adapter->DeviceId;
    image.SubsystemVendorId = Adapter->SubsystemVendorId;
    image.SubsystemId = Adapter->SubsystemId;
    image.RevisionId = Adapter->RevisionId;
    uint64_t macType = _KepSivoGetMacTypeFromPci(&image);
    if (macType == 0) {
        return false;
    }
    Adapter->MacType = macType;
    return true;
}

KEP_STATUS _KepSivoGetMemoryAddress(KEP_ADAPTER_STRUCTURE *Adapter, const KEP_DEVICE *Device, uint8_t **Virtual,
                                    uint64_t *Physical)
{
    if (Adapter == nullptr || Device == nullptr || Virtual == nullptr || Physical == nullptr) {
        KepDebugPrint(KEP_DEBUG_ENTRY, "%s Error - Invalid parameter\n", "_KepSivoGetMemoryAddress");
        return KEP_INVALID_PARAMETER;
    }
    *Physical = KepGetDeviceBarAddress(Device, 0, KEP_RESOURCE_TYPE_MEMORY);
    KEP_STATUS status = KEP_SUCCESS;
    if (*Physical != 0 && *Virtual == nullptr) {
        void *mapped = nullptr;
        uint32_t length = SIVO_REGISTER_WINDOW_SIZE;
        status = KepMmapAddress(&mapped, *Physical, &length);
        *Virtual = static_cast<uint8_t *>(mapped);
    }
    KepDebugPrint(KEP_DEBUG_ENTRY, "PhysicalAddress=%llx (0x%llx), VirtualAddress=0x%p\n",
                  static_cast<unsigned long long>(*Physical), static_cast<unsigned long long>(*Physical),
                  static_cast<void *>(*Virtual));
    return status;
}

KEP_STATUS _KepSivoInitializeAdapter(const KEP_DEVICE_LOCATION *Location, KEP_DEVICE *Device,
                                     KEP_ADAPTER_HANDLE *Handle, uint32_t InitFlags)
{
    if (Location == nullptr || Device == nullptr || Handle == nullptr) {
        KepDebugPrint(KEP_DEBUG_ENTRY, "%s Error: Invalid parameters.\n", kInitializeName);
        return KEP_INVALID_PARAMETER;
    }
    KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s: PF%d\n", kInitializeName, static_cast<int>(KepLocationFunction(Location)));
    if ((InitFlags & (SIVO_INIT_FLAG_SKIP_1 | SIVO_INIT_FLAG_SKIP_2)) != 0) {
        return KEP_INVALID_PARAMETER;
    }
    KepDebugPrint(KEP_DEBUG_ENTRY, "FPGA support defined!\n");
    KEP_ADAPTER_STRUCTURE *adapter = _KepSivoGetAdapter(*Handle);
    if (adapter == nullptr) {
        KepDebugPrint(KEP_DEBUG_ENTRY, "Invalid adapter handle\n");
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    auto *hw = static_cast<sivo_hw *>(KEP_ALLOCATE(sizeof(sivo_hw)));
    if (hw == nullptr) {
        KepDebugPrint(KEP_DEBUG_ENTRY, "Failed to allocate adapter interface\n");
        return KEP_STATUS_RESOURCE_ALLOCATION_FAILED;
    }
    adapter->AdapterInterface = hw;
    hw->adapter = adapter;
    adapter->InitFlags = InitFlags;
    SIVO_TRACE();

    if ((InitFlags & SIVO_INIT_FLAG_ENABLE_PCI_COMMAND) != 0) {
        (void)KepEnablePciCommandRegister(&adapter->DeviceLocation, true);
    }
    if ((InitFlags & (SIVO_INIT_FLAG_SHADOW_RAM | SIVO_INIT_FLAG_FLASH)) != 0) {
        adapter->InitFlags |= SIVO_INIT_FLAG_SHADOW_RAM | SIVO_INIT_FLAG_FLASH;
    }
    if (!_KepSivoSetAdapterMacType(adapter)) {
        KepDebugPrint(KEP_DEBUG_ENTRY, "Mac not supported\n");
        return Fail(adapter, hw, KEP_STATUS_ADAPTER_INITIALIZATION_FAILED);
    }
    if (adapter->MacType == KEP_MAC_TYPE_100G_W26) {
        adapter->ApiState.VariantFlag = 1;
    }
    KEP_STATUS status = ChooseRegisterAccess(adapter, Device, hw);
    if (status != KEP_SUCCESS) {
        return Fail(adapter, hw, status);
    }
    (void)_KepSivoInitOffloadCapabilities(adapter);
    (void)_KepSivoSetFunctionTable(adapter, adapter->InitFlags);
    SIVO_TRACE();

    if (_KepSivoReadDebugFlashInfo(adapter) != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_ENTRY, "ERROR: Failed to read NVM information.");
        return Fail(adapter, hw, KEP_STATUS_ADAPTER_INITIALIZATION_FAILED);
    }
    KepDebugPrint(KEP_DEBUG_ENTRY, "Hardware physical address: 0x%08x'%08x\n", static_cast<uint32_t>(hw->registers_pa >> 32),
                  static_cast<uint32_t>(hw->registers_pa));
    status = FillHw(adapter, hw);
    if (status != KEP_SUCCESS) {
        return Fail(adapter, hw, status);
    }
    SIVO_TRACE();

    status = StartSharedCode(adapter, hw);
    if (status != KEP_SUCCESS) {
        return Fail(adapter, hw, status);
    }
    if (hw->recovery_mode != 0) {
        if (hw->pf_id != 0) {
            KepDebugPrint(KEP_DEBUG_ENTRY, "Device is in recovery mode and PF context is not equal to zero.\n");
            return Fail(adapter, hw, KEP_STATUS_RECOVERY_MODE_PF_CONTEXT);
        }
        if ((adapter->InitFlags & SIVO_INIT_FLAG_TXRX) != 0) {
            KepDebugPrint(KEP_DEBUG_ENTRY, "Device is in recovery mode.\n");
            return Fail(adapter, hw, KEP_STATUS_RECOVERY_MODE);
        }
    }
    hw->flash_mode_bit = static_cast<uint8_t>(sivo_rd32(hw, kFlashModeRegister) & 1u);
    if ((adapter->InitFlags & SIVO_INIT_FLAG_FLASH) != 0) {
        (void)_KepSivoStoreFlashAddress(adapter);
        (void)_KepSivoMapAndIdFlash(adapter);
    }
    SIVO_TRACE();

    if (hw->adminq_running != 0) {
        DiscoverPhys(adapter, hw);
    }
    _KepSivoSetInternalFlags(adapter);
    (void)_KepSivoSetFunctionTable(adapter, adapter->InitFlags);
    if (hw->blank_flash_init == 0 && hw->full_init != 0) {
        status = _KepSivoInitializeAdapterTxRx(adapter);
        if (status != KEP_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_ENTRY, "ERROR: Failed to initialized Tx/Rx structures.\n");
            return status;
        }
        KepDebugPrint(KEP_DEBUG_ENTRY, "SWT: Initialized Tx/Rx structures.\n");
    }
    SIVO_TRACE();
    return KEP_SUCCESS;
}

KEP_STATUS _KepSivoReleaseAdapter(KEP_ADAPTER_HANDLE Handle)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepSivoGetAdapter(Handle);
    sivo_hw *hw = _KepSivoGetHw(Handle);
    if (adapter == nullptr || hw == nullptr) {
        return KEP_SUCCESS;
    }
    const bool recovery = _KepSivoIsFwRecoveryMode(adapter);
    KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s\n", "_KepSivoReleaseAdapter");
    if (KepStopAdapter(Handle) != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_ENTRY, "Stopping adapter failed\n");
    }
    _KepSivoReleaseTxRx(Handle);
    if (!KepIsDriverlessMode() && (adapter->InitFlags & SIVO_INIT_FLAG_TXRX) != 0) {
        KEP_LINK_SETTINGS settings = {};
        settings.AutoNegEnabled = 1;
        settings.AutoNegAdvertisedSpeedDuplex = 0x80000000u;
        settings.AutoNegAdvertisedFlowControl = 3;
        settings.ForcedSpeedDuplex = 0x80000000u;
        settings.LoopbackMode = 0;
        settings.Reserved0 = 1;
        settings.Reserved1 = 5;
        settings.FecMode = 1;
        if (KepResetLink(Handle, &settings, nullptr) != KEP_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_ENTRY, "Link reset on release failed \n");
        }
    }
    if (hw->flash_status.blank_flash == 0 && adapter->InitFlags != 0 && !recovery) {
        sivo_free_pipe_tables(hw);
    }
    if (hw->tools_q_mode == 0) {
        sivo_sched_cleanup_all(hw);
        sivo_free(hw, hw->port_info);
        hw->port_info = nullptr;
        if (hw->full_init != 0) {
            sivo_cleanup_filter_mgmt(hw);
        }
    }
    if (hw->adminq_running != 0) {
        KepDebugPrint(KEP_DEBUG_ENTRY, "Shutting down AQ\n");
        (void)KepShutdownAdminQ(Handle);
    }
    KepDebugPrint(KEP_DEBUG_ENTRY, "Unmapping register set\n");
    if (hw->registers_mapped != 0) {
        (void)KepUnmapAddress(adapter->MappedRegisterBase, hw->registers_pa, SIVO_REGISTER_WINDOW_SIZE);
        adapter->MappedRegisterBase = nullptr;
    }
    KepDebugPrint(KEP_DEBUG_ENTRY, "Unmapping flash BAR\n");
    if (adapter->FlashInfo.WindowBase != nullptr) {
        (void)KepUnmapAddress(adapter->FlashInfo.WindowBase, 0, adapter->FlashInfo.WindowSize);
        adapter->FlashInfo.WindowBase = nullptr;
    }
    // The copy of a package written in this run goes with the record.
    sivo_free_pkg_copy(hw);
    KepDebugPrint(KEP_DEBUG_ENTRY, "Freeing Adapter Interface\n");
    FreeHw(adapter, hw);
    return KEP_SUCCESS;
}

uint8_t _KepSivoGetPfId(KEP_ADAPTER_HANDLE Handle)
{
    sivo_hw *hw = _KepSivoGetHw(Handle);
    return hw != nullptr ? hw->pf_id : 0;
}

KEP_STATUS _KepSivoGetFirmwareRecoveryMode(KEP_ADAPTER_HANDLE Handle, uint32_t *Mode)
{
    sivo_hw *hw = _KepSivoGetHw(Handle);
    if (hw == nullptr || Mode == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    switch ((sivo_rd32(hw, kFirmwareModeRegister) >> 16) & 0xFFu) {
    case 0x0B:
    case 0x30:
        *Mode = 1;
        return KEP_SUCCESS;
    case 0x0C:
    case 0x31:
        *Mode = 2;
        return KEP_SUCCESS;
    case 0x33:
        *Mode = 4;
        return KEP_SUCCESS;
    default:
        break;
    }
    uint32_t state = sivo_rd32(hw, kFirmwareStateRegister);
    *Mode = (state & 0x4u) != 0 ? SIVO_FW_MODE_NOT_RECOVERY : ((state & 0x2u) != 0 ? 6u : SIVO_FW_MODE_NORMAL);
    return KEP_SUCCESS;
}

bool _KepSivoIsFwRecoveryMode(KEP_ADAPTER_HANDLE Handle)
{
    uint32_t mode = SIVO_FW_MODE_NORMAL;
    if (_KepSivoGetFirmwareRecoveryMode(Handle, &mode) != KEP_SUCCESS) {
        return false;
    }
    return mode != SIVO_FW_MODE_NORMAL && mode != SIVO_FW_MODE_NOT_RECOVERY;
}

uint32_t _KepSivoGetFlashModeOfHw(const sivo_hw *hw)
{
    if (hw->flash_status.global_blank_flash != 0) {
        return SIVO_FLASH_MODE_GLOBAL_BLANK;
    }
    if (hw->flash_status.blank_flash != 0) {
        return SIVO_FLASH_MODE_BLANK;
    }
    return hw->flash_mode_bit != 0 ? SIVO_FLASH_MODE_DEBUG : SIVO_FLASH_MODE_NORMAL;
}
