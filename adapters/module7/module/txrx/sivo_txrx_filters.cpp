// Receive filtering of the 100-gigabit module's VSI for the diagnostics:
// its promiscuous modes as switch rules, and VLAN filtering through the
// VSI's properties, the port parameters and the VLAN filtering bit.
#include <cstring>

#include "kepos_debug.h"
#include "sivo_fltr.h"
#include "sivo_i.h"
#include "sivo_port_cmds.h"
#include "sivo_svc_i.h"
#include "sivo_txrx.h"
#include "sivo_txrx_state.h"
#include "sivo_type.h"
#include "sivo_vsi.h"

namespace {
constexpr uint32_t kVlanFilteringBit = 1u << 23;
constexpr uint32_t kMaxVlanId = 4095;
// The promiscuous request flags.
constexpr uint32_t kPromiscFlagAll = 0x1u;
constexpr uint32_t kPromiscFlagMulticast = 0x2u;
constexpr uint32_t kPromiscFlagBroadcast = 0x4u;


// The module VSI's properties as the firmware holds them now.
bool ReadVsi(sivo_hw *hw, sivo_vsi_ctx *Ctx)
{
    const sivo_vsi_ctx *own = sivo_get_vsi_ctx(hw, SIVO_TXRX_VSI_HANDLE);
    if (own == nullptr) {
        return false;
    }
    std::memset(Ctx, 0, sizeof *Ctx);
    Ctx->vsi_num = own->vsi_num;
    return sivo_aq_get_vsi_params(hw, Ctx, nullptr) == SIVO_SUCCESS;
}
} // namespace

KEP_STATUS _KepSivoSetPromiscuousMode(KEP_ADAPTER_HANDLE Handle, uint32_t Flags)
{
    sivo_hw *hw = _KepSivoGetHw(Handle);
    if (hw == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    const bool broadcast = (Flags & kPromiscFlagBroadcast) != 0;
    const bool multicast = (Flags & kPromiscFlagMulticast) != 0;
    uint32_t wanted = broadcast && multicast ? 7u : broadcast ? 5u : multicast ? 3u : (Flags & kPromiscFlagAll);
    uint32_t current = 0;
    uint16_t vid = 0;
    sivo_status status = sivo_get_vsi_promisc(hw, SIVO_TXRX_VSI_HANDLE, &current, &vid);
    if (status != SIVO_SUCCESS) {
        SIVO_MODULE_LOG("ERROR: Could not get promiscuous mode - HW Status %d\n", status);
        return KEP_STATUS_ADMINQ_COMMAND_FAILED;
    }
    uint32_t unwanted = current & ~wanted;
    if (unwanted != 0) {
        status = sivo_clear_vsi_promisc(hw, SIVO_TXRX_VSI_HANDLE, &unwanted, 0);
        if (status != SIVO_SUCCESS) {
            SIVO_MODULE_LOG("ERROR: Could not clear promiscuous mode - HW Status %d\n", status);
            return KEP_STATUS_ADMINQ_COMMAND_FAILED;
        }
    }
    uint32_t added = wanted & ~current;
    if (added != 0) {
        status = sivo_set_vsi_promisc(hw, SIVO_TXRX_VSI_HANDLE, &added, 0);
        if (status != SIVO_SUCCESS) {
            SIVO_MODULE_LOG("ERROR: Could not set promiscuous mode - HW Status %d\n", status);
            return KEP_STATUS_ADMINQ_COMMAND_FAILED;
        }
    }
    return KEP_SUCCESS;
}

bool _KepSivoIsVlanIdEnabled(KEP_ADAPTER_HANDLE Handle, uint32_t VlanId)
{
    const SIVO_TXRX_STATE *state = _KepSivoTxRxOf(Handle);
    return state != nullptr && state->VlanFiltering != 0 && VlanId >= 1 && VlanId <= kMaxVlanId;
}

KEP_STATUS _KepSivoSetupVlanFiltering(KEP_ADAPTER_HANDLE Handle, bool Enable)
{
    sivo_hw *hw = _KepSivoGetHw(Handle);
    SIVO_TXRX_STATE *state = _KepSivoTxRxOf(Handle);
    if (hw == nullptr || state == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (!Enable && state->VlanFiltering == 0) {
        return KEP_SUCCESS;
    }
    sivo_vsi_ctx ctx;
    if (!ReadVsi(hw, &ctx)) {
        SIVO_MODULE_LOG("ERROR: Could not get Vsi parameters context.\n");
        return KEP_STATUS_ADMINQ_COMMAND_FAILED;
    }
    uint32_t control = 0;
    (void)_KepSivoReadMacRegister32(Handle, SIVO_REG_VLAN_FILTERING, &control);
    control = Enable ? control | kVlanFilteringBit : control & ~kVlanFilteringBit;
    (void)_KepSivoWriteMacRegister32(Handle, SIVO_REG_VLAN_FILTERING, control);
    ctx.info[SIVO_VSI_PROP_VLAN_FIELD_1] = SIVO_VSI_VLAN_FIELD_1_VALUE;
    ctx.info[SIVO_VSI_PROP_VLAN_FIELD_2] = SIVO_VSI_VLAN_FIELD_2_VALUE;
    if (Enable) {
        ctx.info[SIVO_VSI_PROP_VLAN_FLAGS] &= static_cast<uint8_t>(~SIVO_VSI_VLAN_FLAG_BIT4);
    } else {
        ctx.info[SIVO_VSI_PROP_VLAN_FLAGS] = SIVO_VSI_VLAN_FLAGS_OFF;
    }
    if (sivo_aq_update_vsi(hw, &ctx, nullptr) != SIVO_SUCCESS) {
        SIVO_MODULE_LOG("ERROR: Could not update Vsi parameters context.\n");
        return KEP_STATUS_ADMINQ_COMMAND_FAILED;
    }
    uint16_t value = 0;
    if (sivo_aq_set_port_params(hw->port_info, 0, false, false, Enable, &value, nullptr) != SIVO_SUCCESS) {
        SIVO_MODULE_LOG("ERROR: sivo_aq_set_port_params failed.\n");
        return KEP_STATUS_ADMINQ_COMMAND_FAILED;
    }
    state->VlanFiltering = Enable ? 1 : 0;
    SIVO_MODULE_LOG(Enable ? "VLAN filtering enabled.\n" : "VLAN filtering disabled.\n");
    return KEP_SUCCESS;
}
