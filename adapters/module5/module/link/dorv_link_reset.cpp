// Link reset: the link settings applied as a new PHY configuration (speeds,
// autonegotiation, FEC request and pause abilities), the MAC's flow-control
// registers, and the loopback mode of the settings.
#include <cstring>

#include "dorv_i.h"
#include "dorv_link_ops.h"
#include "dorv_module_aq.h"
#include "dorv_services.h"
#include "kepdebugcategories.h"
#include "keplink.h"
#include "kepmactypes.h"
#include "kepos_debug.h"
#include "kepos_memory.h"

namespace {
// Flow-control registers (+ the port offset).
constexpr uint32_t kMacFlowControl = 0x1E4640u;       // bits 4-3
constexpr uint32_t kMacPauseControl = 0x1E2400u;      // bits 3-2
constexpr uint32_t kPauseQuanta = 0x1C0980u;
constexpr uint32_t kFlowControlField = 0x18u;
constexpr uint32_t kFlowControlTransmit = 0x08u;
constexpr uint32_t kPauseReceiveClear = 0x04u;
constexpr uint32_t kPauseReceiveSet = 0x08u;

// Pause settings in the MAC registers and the abilities byte.
void ApplyFlowControl(KEP_ADAPTER_HANDLE Handle, uint32_t FlowControl, uint32_t P, uint8_t *Abilities)
{
    *Abilities = static_cast<uint8_t>(*Abilities & ~DORV_PHY_ABILITY_PAUSE_MASK);
    if (FlowControl == 0) {
        (void)_KepDorvAqModifyRegister32(Handle, kMacFlowControl + P, kFlowControlField, 0);
        (void)_KepDorvAqWriteRegister32(Handle, kMacPauseControl + P, 0);
        (void)_KepDorvAqWriteRegister32(Handle, kPauseQuanta + P, 0);
        return;
    }
    if (FlowControl == 2 || FlowControl == 3) {
        (void)_KepDorvAqModifyRegister32(Handle, kMacFlowControl + P, kFlowControlField, kFlowControlTransmit);
        *Abilities |= DORV_PHY_ABILITY_TX_PAUSE;
    }
    if (FlowControl == 1 || FlowControl == 3) {
        (void)_KepDorvAqModifyRegister32(Handle, kMacPauseControl + P, kPauseReceiveClear, kPauseReceiveSet);
        *Abilities |= DORV_PHY_ABILITY_RX_PAUSE;
    }
}

bool IsSingleSpeed(uint8_t Bits) { return Bits != 0 && (Bits & (Bits - 1u)) == 0; }

void LogSettings(const KEP_LINK_SETTINGS *S)
{
    KepDebugPrint(KEP_DEBUG_BUS_SCAN, "KepDorvResetLink - New specified settings:\n");
    KepDebugPrint(KEP_DEBUG_BUS_SCAN, " AutoNegEnabled               = %d\n", S->AutoNegEnabled & 0xFFu);
    KepDebugPrint(KEP_DEBUG_BUS_SCAN, " AutoNegAdvertisedFlowControl = 0x%X\n", S->AutoNegAdvertisedFlowControl);
    KepDebugPrint(KEP_DEBUG_BUS_SCAN, " AutoNegAdvertisedSpeedDuplex = 0x%X\n", S->AutoNegAdvertisedSpeedDuplex);
    KepDebugPrint(KEP_DEBUG_BUS_SCAN, " ForcedSpeedDuplex            = 0x%X\n", S->ForcedSpeedDuplex);
    KepDebugPrint(KEP_DEBUG_BUS_SCAN, " LoopbackMode                 = 0x%X\n", S->LoopbackMode);
}

// Steps 6 to 12: the new PHY configuration, sent with the Tools AQ held.
KEP_STATUS SendConfiguration(KEP_ADAPTER_HANDLE Handle, const KEP_LINK_SETTINGS *S, uint32_t P)
{
    struct dorv_hw *hw = _KepDorvHw(Handle);
    uint32_t capabilities = 0;
    KEP_STATUS status = KepGetLinkCapabilities(Handle, &capabilities);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "ERROR: Failed to get link capabilities\n");
        return status;
    }
    struct dorv_phy_capabilities abilities = {};
    dorv_status shared = dorv_aq_get_phy_capabilities(hw, false, false, &abilities, nullptr);
    if (shared == DORV_SUCCESS && abilities.phy_type == 0 && abilities.phy_type_ext == 0) {
        shared = dorv_aq_get_phy_capabilities(hw, false, true, &abilities, nullptr);
    }
    if (shared != DORV_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "ERROR: Failed to get PHY capabilities\n");
        return KEP_STATUS_ADAPTER_RESET_FAILED;
    }
    struct dorv_phy_config config = {};
    config.phy_type = abilities.phy_type;
    config.eee_capability = abilities.eee_capability;
    config.eeer = abilities.eeer_val;
    config.low_power_ctrl = abilities.d3_lpan;
    config.phy_type_ext = abilities.phy_type_ext;
    config.fec_config = _KepDorvFecRequestByte(abilities.fec_cfg, S->FecMode);
    uint32_t speed = 0;
    uint8_t newAbilities = 0;
    if ((S->AutoNegEnabled & 0xFFu) != 0) {
        newAbilities = static_cast<uint8_t>(abilities.abilities | DORV_PHY_ABILITY_AUTONEG);
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Autoneg link reset\n");
        speed = S->AutoNegAdvertisedSpeedDuplex;
        if ((speed & ~capabilities) != 0) {
            KepDebugPrint(KEP_DEBUG_BUS_SCAN, "AutoNeg an unsupported speed\n");
        }
    } else {
        newAbilities = static_cast<uint8_t>((abilities.abilities & ~DORV_PHY_ABILITY_LOW_POWER) |
                                            DORV_PHY_ABILITY_LINK_ENABLE);
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Forced link reset\n");
        speed = S->ForcedSpeedDuplex;
        if ((speed & ~capabilities) != 0) {
            KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Forcing an unsupported speed\n");
        }
    }
    ApplyFlowControl(Handle, S->AutoNegAdvertisedFlowControl, P, &newAbilities);
    config.link_speed = _KepDorvLinkSpeedBitsOfSpeedCode(Handle, speed);
    if (_KepDorvIsNewFirmwareGeneration1(Handle, _KepDorvRunningFirmwareVersion(Handle))) {
        if ((abilities.abilities & DORV_PHY_ABILITY_LOW_POWER) == 0 && !IsSingleSpeed(config.link_speed)) {
            KepDebugPrint(KEP_DEBUG_BUS_SCAN, "ERROR: \n");
            return KEP_STATUS_ADAPTER_RESET_FAILED;
        }
        newAbilities = static_cast<uint8_t>(newAbilities & ~DORV_PHY_ABILITY_LOW_POWER);
    }
    if (hw->dev_caps.quorin_enabled) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Speed & duplex settings are not available in current mode\n");
        return KEP_STATUS_NOT_SUPPORTED_IN_MODE;
    }
    config.abilities = static_cast<uint8_t>(newAbilities | DORV_PHY_ABILITY_ATOMIC_LINK);
    if (dorv_aq_set_phy_config(hw, &config, nullptr) != DORV_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "ERROR: AQ set link settings failed\n");
        return KEP_STATUS_ADAPTER_RESET_FAILED;
    }
    return KEP_SUCCESS;
}
} // namespace

KEP_STATUS _KepDorvResetLink(KEP_ADAPTER_HANDLE Handle, void *Settings, void *State)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s\n", __func__);
    KEP_ADAPTER_STRUCTURE *adapter = _KepDorvAdapter(Handle);
    struct dorv_hw *hw = _KepDorvHw(Handle);
    if (hw->dev_caps.npar_enable == 1) {
        return State != nullptr ? KepGetLinkState(Handle, State) : KEP_SUCCESS;
    }
    const uint32_t P = _KepDorvPortRegisterOffset(Handle);
    auto *scratch = static_cast<KEP_LINK_SETTINGS *>(KEP_ALLOCATE(sizeof(KEP_LINK_SETTINGS)));
    if (scratch == nullptr) {
        return KEP_STATUS_NOT_ENOUGH_SPACE;
    }
    std::memset(scratch, 0, sizeof(*scratch));
    const KEP_LINK_SETTINGS *S = static_cast<const KEP_LINK_SETTINGS *>(Settings);
    KEP_STATUS result = KEP_SUCCESS;
    bool fillState = true;
    if (adapter->MacType == KEP_MAC_TYPE_40G_GENERATION_1 && hw->fpga_platform && !hw->dev_caps.quorin_enabled &&
        S != nullptr) {
        // The emulation platform only switches the MAC loopback.
        if (!_KepDorvSetLoopbackMode(Handle, S->LoopbackMode)) {
            KepDebugPrint(KEP_DEBUG_BUS_SCAN, "ERROR: Cannot set Loopback = 0x%X\n", S->LoopbackMode);
            result = KEP_STATUS_ADAPTER_RESET_FAILED;
        }
    } else {
        (void)_KepDorvHasLinkChanged(Handle);
        if (S != nullptr) {
            std::memcpy(&adapter->LinkSettings, S, sizeof(KEP_LINK_SETTINGS));
            LogSettings(S);
        } else {
            (void)KepGetLinkSettings(Handle, scratch);
            S = scratch;
        }
        const uint32_t loopback = S->LoopbackMode;
        if ((loopback == 0 || (loopback == 1 && _KepDorvIsNewFirmwareGeneration1(
                                                    Handle, _KepDorvRunningFirmwareVersion(Handle)))) &&
            !_KepDorvSetLoopbackMode(Handle, loopback)) {
            KepDebugPrint(KEP_DEBUG_BUS_SCAN, "ERROR: Failed to set Loopback mode = 0x%X\n", loopback);
            result = KEP_STATUS_ADAPTER_RESET_FAILED;
            fillState = false;
        }
        if (result == KEP_SUCCESS) {
            result = _KepDorvAcquireToolsAq(Handle, true);
            if (result == KEP_SUCCESS) {
                result = SendConfiguration(Handle, S, P);
                (void)_KepDorvReleaseToolsAq(Handle);
            }
            // A configuration the firmware refused leaves the link as it was.
            fillState = result == KEP_SUCCESS || result == KEP_STATUS_NOT_SUPPORTED_IN_MODE;
        }
        if (fillState && loopback != 0 && !_KepDorvSetLoopbackMode(Handle, loopback)) {
            KepDebugPrint(KEP_DEBUG_BUS_SCAN, "ERROR: Failed to set Loopback mode = 0x%X\n", loopback);
            result = KEP_STATUS_ADMINQ_COMMAND_FAILED;
        }
    }
    if (fillState && State != nullptr) {
        (void)KepGetLinkState(Handle, State);
    }
    KEP_FREE(scratch);
    return result;
}
