// The module's VSI for the diagnostics and the default link settings: at
// adapter start the VSI's properties are read, marked for this mode and
// written back, its LAN queues configured for traffic class 0, the VSI made
// the port's default VSI for transmit and receive and the port parameters
// set; at stop the default-VSI rules, its transmit queues in the firmware
// (their rings stay, and the next start adds them again), its scheduler
// branch and its queue contexts go. The link settings record gets its
// defaults during the transmit/receive preparation.
#include <cstring>

#include "kepadapter.h"
#include "kepbytes.h"
#include "keplink.h"
#include "kepos_debug.h"
#include "sivo_i.h"
#include "sivo_lan_txq.h"
#include "sivo_osdep.h"
#include "sivo_port.h"
#include "sivo_port_cmds.h"
#include "sivo_sched.h"
#include "sivo_svc_i.h"
#include "sivo_switch_rule.h"
#include "sivo_fltr.h"
#include "sivo_txrx.h"
#include "sivo_txrx_state.h"
#include "sivo_type.h"
#include "sivo_vsi.h"

namespace {
constexpr uint32_t kFpgaAdvertisedSpeeds = 32;
constexpr uint32_t kFpgaForcedSpeed = 0x80;


KEP_STATUS Fail(const char *Line)
{
    SIVO_MODULE_LOG("%s", Line);
    return KEP_STATUS_ADMINQ_COMMAND_FAILED;
}

// The module VSI's context in the VSI table, made for the firmware's own
// VSI when the table has none yet.
sivo_vsi_ctx *VsiOf(sivo_hw *hw)
{
    sivo_vsi_ctx *ctx = sivo_get_vsi_ctx(hw, SIVO_TXRX_VSI_HANDLE);
    if (ctx != nullptr || hw->fw_vsi_num == SIVO_FW_VSI_NUM_NONE) {
        return ctx;
    }
    ctx = static_cast<sivo_vsi_ctx *>(sivo_malloc(hw, sizeof(sivo_vsi_ctx)));
    if (ctx != nullptr) {
        std::memset(ctx, 0, sizeof *ctx);
        ctx->vsi_num = hw->fw_vsi_num;
        hw->vsi_ctx[SIVO_TXRX_VSI_HANDLE] = ctx;
    }
    return ctx;
}
} // namespace

KEP_STATUS _KepSivoInitializeVsi(KEP_ADAPTER_HANDLE Handle)
{
    sivo_hw *hw = _KepSivoGetHw(Handle);
    SIVO_TXRX_STATE *state = _KepSivoTxRxOf(Handle);
    if (hw == nullptr || state == nullptr || hw->port_info == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    sivo_vsi_ctx *ctx = VsiOf(hw);
    if (ctx == nullptr || sivo_aq_get_vsi_params(hw, ctx, nullptr) != SIVO_SUCCESS) {
        return Fail("ERROR: Could not retrieve Vsi parameters context.\n");
    }
    KepPutLe16(ctx->info + SIVO_VSI_PROP_VALID_SECTIONS,
               KepGetLe16(ctx->info + SIVO_VSI_PROP_VALID_SECTIONS) | SIVO_VSI_VALID_SECTIONS_TXRX);
    ctx->info[SIVO_VSI_PROP_SW_ID] = static_cast<uint8_t>(hw->port_info->swid);
    KepPutLe16(ctx->info + SIVO_VSI_PROP_SW_FLAGS, SIVO_VSI_SW_FLAGS_TXRX);
    ctx->info[SIVO_VSI_PROP_FLAGS] = SIVO_VSI_FLAGS_TXRX;
    if (sivo_aq_update_vsi(hw, ctx, nullptr) != SIVO_SUCCESS) {
        return Fail("ERROR: Could not setup Vsi Parameters Context.\n");
    }
    uint16_t queues[SIVO_MAX_TRAFFIC_CLASS] = {};
    queues[0] = static_cast<uint16_t>(state->TxCount);
    if (sivo_cfg_vsi_lan(hw->port_info, SIVO_TXRX_VSI_HANDLE, 0x1, queues) != SIVO_SUCCESS) {
        return Fail("ERROR: Could not set config for Vsi lan.\n");
    }
    if (sivo_cfg_default_vsi(hw->port_info, SIVO_TXRX_VSI_HANDLE, true, SIVO_FLTR_TX) != SIVO_SUCCESS) {
        return Fail("ERROR: sivo_cfg_dflt_vsi FAILED for TX .\n");
    }
    if (sivo_cfg_default_vsi(hw->port_info, SIVO_TXRX_VSI_HANDLE, true, SIVO_FLTR_RX) != SIVO_SUCCESS) {
        return Fail("ERROR: sivo_cfg_dflt_vsi FAILED for RX.\n");
    }
    if (hw->fpga_device == 0) {
        uint16_t value = 0;
        if (sivo_aq_set_port_params(hw->port_info, 0, false, false, false, &value, nullptr) != SIVO_SUCCESS) {
            return Fail("ERROR: sivo_aq_set_port_params failed.\n");
        }
    }
    return KEP_SUCCESS;
}

KEP_STATUS _KepSivoReleaseVsi(KEP_ADAPTER_HANDLE Handle)
{
    sivo_hw *hw = _KepSivoGetHw(Handle);
    if (hw == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (sivo_get_vsi_ctx(hw, SIVO_TXRX_VSI_HANDLE) == nullptr || hw->port_info == nullptr) {
        return KEP_SUCCESS; // never set up
    }
    if (sivo_cfg_default_vsi(hw->port_info, SIVO_TXRX_VSI_HANDLE, false, SIVO_FLTR_TX) != SIVO_SUCCESS) {
        return Fail("ERROR: sivo_cfg_dflt_vsi for TX failed while deinitializing Vsi.\n");
    }
    if (sivo_cfg_default_vsi(hw->port_info, SIVO_TXRX_VSI_HANDLE, false, SIVO_FLTR_RX) != SIVO_SUCCESS) {
        return Fail("ERROR: sivo_cfg_dflt_vsi RX failed while deinitializing Vsi.\n");
    }
    // The queue leaves first: the branch cannot go while they hang from it.
    if (const SIVO_TXRX_STATE *state = _KepSivoTxRxOf(Handle)) {
        for (uint32_t queue = 0; queue < state->TxCount; queue++) {
            _KepSivoRemoveTransmitQueue(Handle, queue);
        }
    }
    if (sivo_rm_vsi_lan_cfg(hw->port_info, SIVO_TXRX_VSI_HANDLE) != SIVO_SUCCESS) {
        return Fail("ERROR: sivo_rm_vsi_lan_cfg failed while deinitializing Vsi.\n");
    }
    sivo_clear_vsi_q_ctx(hw, SIVO_TXRX_VSI_HANDLE);
    return KEP_SUCCESS;
}

KEP_STATUS _KepSivoSetDefaultLinkSettings(KEP_ADAPTER_HANDLE Handle, KEP_LINK_SETTINGS *Settings)
{
    sivo_hw *hw = _KepSivoGetHw(Handle);
    if (hw == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (Settings == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    Settings->Size = sizeof(KEP_LINK_SETTINGS);
    Settings->AutoNegEnabled = 1;
    Settings->AutoNegAdvertisedFlowControl = 0;
    Settings->LoopbackMode = KEP_LOOPBACK_NONE;
    Settings->Reserved0 = 1;
    if (hw->fpga_device != 0) {
        Settings->AutoNegAdvertisedSpeedDuplex = kFpgaAdvertisedSpeeds;
        Settings->ForcedSpeedDuplex = kFpgaForcedSpeed;
    } else {
        uint32_t speeds = 0;
        const KEP_STATUS status = KepGetLinkCapabilities(Handle, &speeds);
        if (status != KEP_SUCCESS) {
            return status;
        }
        Settings->AutoNegAdvertisedSpeedDuplex = speeds;
        Settings->ForcedSpeedDuplex = speeds;
    }
    SIVO_MODULE_LOG("_KepSivoSetDefaultLinkSettings - link settings:\n");
    SIVO_MODULE_LOG("\tAutoNegEnabled: %u\n", Settings->AutoNegEnabled);
    SIVO_MODULE_LOG("\tAutoNegAdvertisedSpeedDuplex: 0x%X\n", Settings->AutoNegAdvertisedSpeedDuplex);
    SIVO_MODULE_LOG("\tAutoNegAdvertisedFlowControl: %u\n", Settings->AutoNegAdvertisedFlowControl);
    SIVO_MODULE_LOG("\tForcedSpeedDuplex: 0x%X\n", Settings->ForcedSpeedDuplex);
    SIVO_MODULE_LOG("\tLoopbackMode: %u\n", Settings->LoopbackMode);
    return KEP_SUCCESS;
}
