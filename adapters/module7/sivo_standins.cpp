// Stand-ins for services of the 100-gigabit family whose own code is not in
// the tree yet. Each block names the service. Where bring-up cannot go on
// without an answer, the stand-in does the least that service does (the MAC
// type from the device-ID table, the version and PF-context commands,
// opening the firmware channel) or answers as a device without the feature
// would; every other stand-in answers "not supported".
#include "sivo_standins.h"

#include "sivo_controlq.h"
#include "sivo_devids.h"
#include "sivo_i.h"
#include "sivo_osdep.h"

namespace {
constexpr uint16_t kGetVersionOpcode = 0x0001;
constexpr uint16_t kSetPfContextOpcode = 0x0004;
constexpr uint32_t kPfIdRegister = 0x9E880;
constexpr uint32_t kPfIdMask = 0x7;
} // namespace

// Hardware initialization: the MAC type, the PF number and the firmware
// channel (the CSR mailbox, or the control queues).
sivo_status sivo_init_hw(sivo_hw *hw)
{
    sivo_status status = sivo_set_mac_type(hw);
    if (status != SIVO_SUCCESS) {
        return status;
    }
    hw->pf_id = static_cast<uint8_t>(sivo_rd32(hw, kPfIdRegister) & kPfIdMask);
    if (hw->tools_q_in_csr != 0) {
        status = sivo_aq_get_fw_ver(hw, nullptr);
        if (status != SIVO_SUCCESS) {
            sivo_debug_print(hw, SIVO_DBG_ALL, "Tools Q in CSR has failed\n");
        }
        return status;
    }
    status = sivo_init_all_ctrlq(hw);
    if (status != SIVO_SUCCESS) {
        sivo_destroy_all_ctrlq(hw);
    }
    return status;
}

// MAC type from the PCI IDs.
sivo_status sivo_set_mac_type(sivo_hw *hw)
{
    if (hw->vendor_id != SIVO_VENDOR_ID) {
        return SIVO_ERR_DEVICE_NOT_SUPPORTED;
    }
    const KEP_FAMILY_DEVICE_ID_ROW *row = sivo_find_device_id(hw->vendor_id, hw->device_id);
    hw->mac_type = KepFamilyDeviceIdMacType(row, 0);
    if (row != nullptr) {
        hw->switch_mode = (row->Flags & SIVO_DEVID_SWITCH_MODE) != 0 ? 1 : 0;
        hw->bmsm_mode = (row->Flags & SIVO_DEVID_BMSM_MODE) != 0 ? 1 : 0;
        hw->default_dev_id = (row->Flags & SIVO_DEVID_DEFAULT_DEV_ID) != 0 ? 1 : 0;
    }
    sivo_debug_print(hw, SIVO_DBG_ALL, "mac_type: %d\n", static_cast<int>(hw->mac_type));
    return SIVO_SUCCESS;
}

// Device class: the sideband queue.
bool sivo_is_sideband_supported(sivo_hw *hw) { return hw->mac_type >= 4 && hw->mac_type <= 6; }

// Firmware and API version query.
sivo_status sivo_aq_get_fw_ver(sivo_hw *hw, sivo_cmd_details *cd)
{
    KEP_ADMINQ_DESCRIPTOR desc;
    sivo_fill_default_cmd_desc(&desc, kGetVersionOpcode);
    sivo_status status = sivo_aq_send_cmd(hw, &desc, nullptr, 0, cd);
    if (status == SIVO_SUCCESS) {
        hw->fw_build = KepAdminQGetParameter32(&desc, 4);
        hw->fw_branch = KepAdminQGetParameter8(&desc, 8);
        hw->fw_major = KepAdminQGetParameter8(&desc, 9);
        hw->fw_minor = KepAdminQGetParameter8(&desc, 10);
        hw->fw_patch = KepAdminQGetParameter8(&desc, 11);
        hw->api_branch = KepAdminQGetParameter8(&desc, 12);
        hw->api_major = KepAdminQGetParameter8(&desc, 13);
        hw->api_minor = KepAdminQGetParameter8(&desc, 14);
        hw->api_patch = KepAdminQGetParameter8(&desc, 15);
    }
    return status;
}

// PF context command.
sivo_status sivo_aq_set_pf_context(sivo_hw *hw, uint8_t pf_ctx, sivo_cmd_details *cd)
{
    KEP_ADMINQ_DESCRIPTOR desc;
    sivo_fill_default_cmd_desc(&desc, kSetPfContextOpcode);
    KepAdminQSetParameter8(&desc, 0, pf_ctx);
    return sivo_aq_send_cmd(hw, &desc, nullptr, 0, cd);
}

// Queue-shutdown command (not sent in tools-queue mode).
sivo_status sivo_aq_queue_shutdown(sivo_hw *hw, sivo_ctrlq *cq, bool unloading)
{
    if (hw->tools_q_mode != 0) {
        return SIVO_SUCCESS;
    }
    KEP_ADMINQ_DESCRIPTOR desc;
    sivo_fill_default_cmd_desc(&desc, SIVO_AQC_OPC_Q_SHUTDOWN);
    KepAdminQSetParameter8(&desc, 0, unloading ? 1 : 0);
    return sivo_sq_send_cmd(hw, cq, &desc, nullptr, 0, nullptr);
}

// Flexible-pipeline tables: none are built yet, so none are freed.
void sivo_free_flex_tables(sivo_hw *) {}

// Scheduler trees: none are built yet.
void sivo_sched_cleanup_all(sivo_hw *) {}

// Switch filter management: none is built yet.
void sivo_cleanup_filter_mgmt(sivo_hw *) {}

// Flash status at bring-up: read as a flash that is present and not blank.
KEP_STATUS _KepSivoReadDebugFlashInfo(KEP_ADAPTER_STRUCTURE *) { return KEP_SUCCESS; }

// Flash physical address: protected flash mode, nothing exposed.
KEP_STATUS _KepSivoStoreFlashAddress(KEP_ADAPTER_STRUCTURE *) { return KEP_STATUS_FEATURE_NOT_SUPPORTED; }

// Flash window mapping and identification.
KEP_STATUS _KepSivoMapAndIdFlash(KEP_ADAPTER_STRUCTURE *) { return KEP_STATUS_FEATURE_NOT_SUPPORTED; }

// Required reset level after an NVM write or write-activate.
KEP_STATUS _KepSivoCheckResetLevel(KEP_ADAPTER_STRUCTURE *, const KEP_ADMINQ_DESCRIPTOR *)
{
    return KEP_STATUS_FEATURE_NOT_SUPPORTED;
}

// Firmware API version check: no version is refused.
KEP_STATUS _KepSivoCheckFwApiSupport(KEP_ADAPTER_STRUCTURE *) { return KEP_SUCCESS; }

// Internal flags (old-firmware flag): left clear.
void _KepSivoSetInternalFlags(KEP_ADAPTER_STRUCTURE *) {}

// PHY ID NVM: not present.
bool _KepSivoIsPhyIdNvmSupported(KEP_ADAPTER_HANDLE) { return false; }

// PHY discovery in the link topology: nothing found.
KEP_STATUS _KepSivoDiscoverPhyHandle(KEP_ADAPTER_STRUCTURE *, uint8_t, uint8_t, bool)
{
    return KEP_STATUS_LINK_TOPOLOGY_UNKNOWN;
}

// Transmit/receive bring-up.
KEP_STATUS _KepSivoInitializeAdapterTxRx(KEP_ADAPTER_STRUCTURE *) { return KEP_STATUS_FEATURE_NOT_SUPPORTED; }
