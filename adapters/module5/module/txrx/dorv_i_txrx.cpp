// The diagnostic transmit/receive set-up of a 40-gigabit adapter: the queue
// records of bring-up, and the start and stop operations that arm and
// disarm the machinery. Only the diagnostics' InitFlags (0x80000000) run
// them; the update tool never sets that bit.
#include <cstring>

#include "devicegen_ops_i.h"
#include "dorv_i.h"
#include "dorv_aq_cmds.h"
#include "dorv_common.h"
#include "dorv_queue.h"
#include "dorv_services.h"
#include "kepbringup.h"
#include "kepdebugcategories.h"
#include "kepmactypes.h"
#include "kepoffload.h"
#include "kepos_debug.h"
#include "kepos_memory.h"
#include "kepregister.h"
#include "dorv_timesync.h"
#include "keptimesync.h"

namespace {
constexpr uint32_t kQueueAllocationValid = 0x80000000u;
constexpr uint32_t kQueueFieldMask = 0x7FFu;
constexpr uint32_t kQueueLastShift = 16;
constexpr uint32_t kSupportedOffloads = 0x09E120DDu;
constexpr uint32_t kSpeedCode0x200 = 0x200u;
constexpr uint32_t kGlpciLbctrl = 0xBE480u;   // bit 13 cleared at bring-up
constexpr uint32_t kLbctrlClearedBit = 1u << 13;
constexpr uint32_t kPfIntVectors = 0xBE494u;  // bits 12-2: first vector of the port's PF
constexpr uint32_t kRxQueueInterrupt = 0x3A000u;
constexpr uint32_t kRxQueueInterruptNext = 0x40001800u;
constexpr uint32_t kRxQueueInterruptLast = 0x47FF1800u;
constexpr uint32_t kInterruptLinkList = 0x347FCu;
constexpr uint32_t kInterruptLinkValue = 0x1Bu;
constexpr uint32_t kInterruptControl = 0x34FFCu;
constexpr uint16_t kMaxFrameSize = 0x2600;
constexpr uint16_t kLinkEventMask = 0x80;
constexpr uint32_t kPromiscuousAll = 7;
constexpr uint32_t kPromiscuousOff = 0;
constexpr uint8_t kVsiSecurityLoopback = 0x1;
constexpr uint16_t kVsiSwitchLoopback = 0x4000;
constexpr uint16_t kVsiValidSections = 3;
// Port parameters of the loopback set-up: with the save-bad-packets bit, byte 0x3.
constexpr uint8_t kPortParameterFlags = 0x1;
// Transmit and receive queue records: one zeroed record per queue.
constexpr uint32_t kQueueRecordSize = sizeof(DORV_QUEUE);



KEP_STATUS NoQueues(KEP_ADAPTER_STRUCTURE *Adapter)
{
    Adapter->InitFlags &= ~DORV_INIT_TXRX;
    KepDebugPrint(KEP_DEBUG_BUS_SCAN, "ERROR: Queues were not allocated for this PF, disable Tx/Rx init\n");
    return KEP_SUCCESS;
}

void *AllocateQueueRecords(uint32_t Count)
{
    void *records = Count != 0 ? KEP_ALLOCATE(Count * kQueueRecordSize) : nullptr;
    if (records != nullptr) {
        std::memset(records, 0, Count * kQueueRecordSize);
    }
    return records;
}

KEP_STATUS SetUpVsiLoopback(KEP_ADAPTER_HANDLE Handle, struct dorv_hw *Hw)
{
    if (dorv_aq_get_vsi_params(Hw, &Hw->vsi_info, nullptr) != DORV_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "%s: Error - failed to setup VSI loopback (SC %d)\n", "_KepDorvStartAdapter",
                      static_cast<int>(Hw->aq.asq_last_status));
        return KEP_STATUS_ADMINQ_COMMAND_FAILED;
    }
    Hw->vsi_info.sec_flags |= kVsiSecurityLoopback;
    Hw->vsi_info.switch_id |= kVsiSwitchLoopback;
    Hw->vsi_info.valid_sections = kVsiValidSections;
    if (dorv_aq_update_vsi_params(Hw, &Hw->vsi_info, nullptr) != DORV_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "%s: Error - failed to setup VSI loopback (SC %d)\n", "_KepDorvStartAdapter",
                      static_cast<int>(Hw->aq.asq_last_status));
        return KEP_STATUS_ADMINQ_COMMAND_FAILED;
    }
    if (dorv_aq_set_port_parameters(Hw, Hw->vsi_info.seid, kPortParameterFlags, true, false, nullptr) != DORV_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "%s: Error - failed to setup default port behavior (SC %d)\n",
                      "_KepDorvStartAdapter", static_cast<int>(Hw->aq.asq_last_status));
        return KEP_STATUS_ADMINQ_COMMAND_FAILED;
    }
    (void)Handle;
    return KEP_SUCCESS;
}
} // namespace

KEP_STATUS _KepDorvInitializeTxRxStructures(KEP_ADAPTER_HANDLE Handle)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepDorvAdapter(Handle);
    struct dorv_hw *hw = _KepDorvHw(Handle);
    uint32_t maximum = 0;
    (void)KepGetMaxPacketSize(Handle, &maximum);
    const uint32_t allocation = KepReadMacRegister32Value(Handle, DORV_PFLAN_QALLOC);
    if ((adapter->InitFlags & DORV_INIT_TXRX) == 0) {
        return (allocation & kQueueAllocationValid) != 0 ? KEP_SUCCESS : NoQueues(adapter);
    }
    if ((allocation & kQueueAllocationValid) == 0) {
        return NoQueues(adapter);
    }
    KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Read DORV_PFLAN_QALLOC 0x%x\n", allocation);
    hw->pf_base_queue = allocation & kQueueFieldMask;
    if (hw->func_caps.num_tx_qp != 0) {
        hw->tx_queue_count = hw->func_caps.num_tx_qp;
        hw->rx_queue_count = hw->func_caps.num_rx_qp;
    } else {
        uint32_t count = ((allocation >> kQueueLastShift) & kQueueFieldMask) - (allocation & kQueueFieldMask) + 1;
        hw->tx_queue_count = count;
        hw->rx_queue_count = count;
    }
    KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Queue Counts: Tx = %d, Rx = %d\n", hw->tx_queue_count, hw->rx_queue_count);
    hw->tx_queues = AllocateQueueRecords(hw->tx_queue_count);
    hw->rx_queues = AllocateQueueRecords(hw->rx_queue_count);
    if ((hw->tx_queue_count != 0 && hw->tx_queues == nullptr) ||
        (hw->rx_queue_count != 0 && hw->rx_queues == nullptr)) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "ERROR: allocating memory for Tx/Rx control structures\n");
        return KEP_STATUS_RESOURCE_ALLOCATION_FAILED;
    }
    hw->filter_control.pe_filt_num = 0;
    hw->filter_control.enable_ethtype = true;
    hw->filter_control.enable_macvlan = true;
    if (dorv_set_filter_control(hw, &hw->filter_control) != DORV_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "ERROR: setting up filter control\n");
    }
    adapter->ApiState.SupportedOffloads = kSupportedOffloads;
    // The segmentation parameter's default, where segmentation is supported.
    if ((kSupportedOffloads & KEP_OFFLOAD_SEGMENTATION) != 0) {
        KepSetDefaultOffloadSetting(Handle);
    }
    if ((kSupportedOffloads & KEP_OFFLOAD_TIMESYNC) != 0) {
        _KepDorvSetDefaultTimesyncConfiguration(Handle);
    }
    (void)_KepDorvSetDefaultLinkSettings(Handle, &adapter->LinkSettings);
    hw->speed_0x200_port = (adapter->LinkSettings.AutoNegAdvertisedSpeedDuplex & kSpeedCode0x200) != 0;
    (void)KepWriteMacRegister32(Handle, kGlpciLbctrl, KepReadMacRegister32Value(Handle, kGlpciLbctrl) & ~kLbctrlClearedBit);
    hw->interrupt_vector_base = ((KepReadMacRegister32Value(Handle, kPfIntVectors) >> 2) & kQueueFieldMask) - hw->port;
    if (adapter->MacType == KEP_MAC_TYPE_40G_GENERATION_2 && (adapter->InitFlags & DORV_INIT_LOOPBACK) != 0 &&
        dorv_aq_stop_lldp(hw, true, false, nullptr) != DORV_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "ERROR: disable LLDP agent failed\n");
    }
    return KEP_SUCCESS;
}

KEP_STATUS _KepDorvStartAdapter(KEP_ADAPTER_HANDLE Handle)
{
    static const char *const name = "_KepDorvStartAdapter";
    KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s\n", name);
    KEP_ADAPTER_STRUCTURE *adapter = _KepDorvAdapter(Handle);
    struct dorv_hw *hw = _KepDorvHw(Handle);
    if (!hw->adapter_stopped) {
        return KEP_SUCCESS;
    }
    if ((adapter->InitFlags & DORV_INIT_TXRX) == 0) {
        hw->adapter_stopped = false;
        return KEP_SUCCESS;
    }
    dorv_clear_pxe_mode(hw);
    KEP_STATUS status = KepAllocateTransmitResources(Handle, 0xFFFFFFFFu, 0);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "%s: Error - failed to allocate TX resources 0x%X\n", name, status);
        return status;
    }
    status = KepAllocateReceiveResources(Handle, 0xFFFFFFFFu, 0);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "%s: Error - failed to allocate RX resources 0x%X\n", name, status);
        return status;
    }
    dorv_status shared = dorv_init_lan_hmc(hw, hw->tx_queue_count, hw->rx_queue_count, 0, 0);
    if (shared != DORV_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "%s: Error - failed to initialize LAN HMC 0x%X (SC %d)\n", name,
                      KEP_STATUS_ADMINQ_COMMAND_FAILED, shared);
        return KEP_STATUS_ADMINQ_COMMAND_FAILED;
    }
    shared = dorv_configure_lan_hmc(hw, DORV_HMC_MODEL_DIRECT_PREFERRED);
    if (shared != DORV_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "%s: Error - failed to configure LAN HMC 0x%X (SC %d)\n", name,
                      KEP_STATUS_ADMINQ_COMMAND_FAILED, shared);
        return KEP_STATUS_ADMINQ_COMMAND_FAILED;
    }
    if ((adapter->InitFlags & DORV_INIT_LOOPBACK) != 0) {
        status = SetUpVsiLoopback(Handle, hw);
        if (status != KEP_SUCCESS) {
            return status;
        }
    }
    KepDebugPrint(KEP_DEBUG_BUS_SCAN, "%s: Setting up tx/rx resources and programming HW descriptor ring locations\n",
                  name);
    status = _KepDorvSetupQueues(Handle);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "%s: Setup TX and RX resources failed 0x%X\n", name, status);
        return status;
    }
    if (dorv_aq_set_mac_config(hw, kMaxFrameSize, true, 0, false, nullptr) != DORV_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "%s: Error - failed to set mac config (SC %d)\n", name,
                      static_cast<int>(hw->aq.asq_last_status));
        return KEP_STATUS_ADMINQ_COMMAND_FAILED;
    }
    if ((adapter->InitFlags & DORV_INIT_LOOPBACK) != 0) {
        status = KepSetPromiscuousMode(Handle, kPromiscuousAll);
        if (status != KEP_SUCCESS && hw->admin_queue_running) {
            KepDebugPrint(KEP_DEBUG_BUS_SCAN, "%s: Error - setup promiscuous mode failed 0x%X\n", name, status);
            return status;
        }
    }
    for (uint32_t i = 0; i < hw->rx_queue_count; i++) {
        const bool last = i + 1 == hw->rx_queue_count;
        (void)KepWriteMacRegister32(Handle, kRxQueueInterrupt + 4 * i,
                      ((i + 1) << kQueueLastShift) | hw->interrupt_vector_base |
                          (last ? kRxQueueInterruptLast : kRxQueueInterruptNext));
    }
    (void)KepWriteMacRegister32(Handle, kInterruptLinkList + 4 * hw->interrupt_vector_base, kInterruptLinkValue);
    (void)KepWriteMacRegister32(Handle, kInterruptControl + 4 * hw->interrupt_vector_base, 0);
    if (!hw->fpga_platform && dorv_aq_set_phy_int_mask(hw, kLinkEventMask, nullptr) != DORV_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "%s: Error - could not enable Link Events (SC %d)\n", name,
                      static_cast<int>(hw->aq.asq_last_status));
        return KEP_STATUS_ADMINQ_COMMAND_FAILED;
    }
    if (adapter->MacType != KEP_MAC_TYPE_40G_GENERATION_2) {
        _KepDorvRemoveMacSaDaFilter(Handle);
    }
    hw->adapter_stopped = false;
    return KEP_SUCCESS;
}

KEP_STATUS _KepDorvStopAdapter(KEP_ADAPTER_HANDLE Handle)
{
    static const char *const name = "_KepDorvStopAdapter";
    KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s\n", name);
    KEP_ADAPTER_STRUCTURE *adapter = _KepDorvAdapter(Handle);
    struct dorv_hw *hw = _KepDorvHw(Handle);
    KEP_STATUS result = KEP_SUCCESS;
    if ((adapter->InitFlags & DORV_INIT_TXRX) != 0) {
        if ((adapter->InitFlags & DORV_INIT_LOOPBACK) != 0) {
            result = KepSetPromiscuousMode(Handle, kPromiscuousOff);
            if (result != KEP_SUCCESS) {
                KepDebugPrint(KEP_DEBUG_BUS_SCAN, "%s: Error - disable promiscuous mode failed 0x%X\n", name, result);
            }
        }
        dorv_clear_hw(hw);
        if (hw->hmc.signature == DORV_HMC_SIGNATURE) {
            dorv_status shared = dorv_shutdown_lan_hmc(hw);
            if (shared != DORV_SUCCESS) {
                KepDebugPrint(KEP_DEBUG_BUS_SCAN, "%s: Error - failed to shutdown HMC 0x%X (SC %d)\n", name,
                              KEP_STATUS_HARDWARE_FAILURE, shared);
                result = KEP_STATUS_HARDWARE_FAILURE;
            }
        }
    }
    hw->adapter_stopped = true;
    return result;
}
