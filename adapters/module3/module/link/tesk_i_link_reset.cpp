// The link reset of a 10-gigabit port: new link settings (or the ones the
// adapter holds) checked against the port's capabilities, stored, their
// loopback mode applied, and the link set up through the shared code; a
// J23 in transceiver loopback restarts its pipeline, J63 waits for the
// firmware's fresh link information. External loopback runs over the
// port's own link through a plug, so its speed is checked and set up as
// without a loop: the MAC and PHY run the speed the settings ask for.
#include "device_priv_i.h"
#include "kepdebugcategories.h"
#include "kephandle.h"
#include "keplink.h"
#include "kepmactypes.h"
#include "kepos_debug.h"
#include "kepos_time.h"
#include "tesk_api.h"
#include "tesk_i.h"
#include "tesk_J23.h"
#include "tesk_i_link.h"
#include "tesk_i_loopback.h"
#include "tesk_j63_link.h"

namespace {

constexpr uint32_t kDebugResetEntry = KEP_DEBUG_LINK_RESET | KEP_DEBUG_ENTRY;
constexpr uint32_t kJ63LinkInfoAttempts = 20;
constexpr uint32_t kJ63LinkInfoDelayMs = 100;
constexpr uint32_t kJ21SettleMs = 150;

void LogSettings(const KEP_LINK_SETTINGS &Settings)
{
    KepDebugPrint(KEP_DEBUG_LINK_RESET, "KepTeskResetLink - New specified settings:\n");
    KepDebugPrint(KEP_DEBUG_LINK_RESET, " AutoNegEnabled               = %d\n",
                  static_cast<int>(Settings.AutoNegEnabled));
    KepDebugPrint(KEP_DEBUG_LINK_RESET, " AutoNegAdvertisedFlowControl = 0x%X\n",
                  Settings.AutoNegAdvertisedFlowControl);
    KepDebugPrint(KEP_DEBUG_LINK_RESET, " AutoNegAdvertisedSpeedDuplex = 0x%X\n",
                  Settings.AutoNegAdvertisedSpeedDuplex);
    KepDebugPrint(KEP_DEBUG_LINK_RESET, " ForcedSpeedDuplex            = 0x%X\n", Settings.ForcedSpeedDuplex);
    KepDebugPrint(KEP_DEBUG_LINK_RESET, " LoopbackMode                 = 0x%X\n", Settings.LoopbackMode);
}

// Whether the link is set up at the settings' speed: no loop, or the loop
// through a plug outside the port.
bool SetsUpLink(const KEP_LINK_SETTINGS &Settings)
{
    return Settings.LoopbackMode == KEP_LOOPBACK_NONE || Settings.LoopbackMode == KEP_LOOPBACK_EXTERNAL;
}

// The speed to set, or status 1 when the settings ask for a speed the port
// does not have.
KEP_STATUS SpeedToSet(KEP_ADAPTER_HANDLE Handle, const KEP_LINK_SETTINGS &Settings, uint32_t *Speed)
{
    if (Settings.LoopbackMode == KEP_LOOPBACK_NONE) {
        KepDebugPrint(KEP_DEBUG_LINK_RESET, "KEP_LOOPBACK_MODE_NONE is set\n");
    }
    uint32_t capabilities = 0;
    (void)KepGetLinkCapabilities(Handle, &capabilities);
    if (Settings.AutoNegEnabled != 0) {
        KepDebugPrint(KEP_DEBUG_LINK_RESET, "Autoneg link reset\n");
        if ((Settings.AutoNegAdvertisedSpeedDuplex & ~capabilities) != 0) {
            KepDebugPrint(KEP_DEBUG_LINK_RESET,
                          "Unsupported autoneg speed settings 0x%X, adapter capabilities 0x%X\n",
                          Settings.AutoNegAdvertisedSpeedDuplex, capabilities);
            return KEP_INVALID_PARAMETER;
        }
        *Speed = Settings.AutoNegAdvertisedSpeedDuplex;
        return KEP_SUCCESS;
    }
    if ((Settings.ForcedSpeedDuplex & ~capabilities) != 0) {
        KepDebugPrint(KEP_DEBUG_LINK_RESET, "Forcing an unsupported speed\n");
        return KEP_INVALID_PARAMETER;
    }
    KepDebugPrint(KEP_DEBUG_LINK_RESET, "Forced link reset\n");
    *Speed = Settings.ForcedSpeedDuplex;
    return KEP_SUCCESS;
}

// J63: the firmware's link information, asked until it answers.
KEP_STATUS WaitForJ63LinkInfo(tesk_hw *Hw)
{
    for (uint32_t attempt = 0; attempt < kJ63LinkInfoAttempts; attempt++) {
        if (attempt > 0) {
            KepDelayMilliseconds(kJ63LinkInfoDelayMs);
        }
        if (tesk_update_link_info(Hw) == TESK_SUCCESS) {
            return KEP_SUCCESS;
        }
    }
    KepDebugPrint(KEP_DEBUG_LINK_RESET, "Failed to get updated link information\n");
    return KEP_STATUS_ADMINQ_COMMAND_FAILED;
}

} // namespace

KEP_STATUS KepTeskResetLink(KEP_ADAPTER_HANDLE Handle, void *Settings, void *State)
{
    KepDebugPrint(kDebugResetEntry, "Entering KepTeskResetLink ....\n");
    KEP_ADAPTER_STRUCTURE *adapter = _KepTeskGetAdapter(Handle);
    tesk_hw *hw = _KepTeskGetHw(Handle);
    if (adapter == nullptr || hw == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    KEP_LINK_SETTINGS settings = adapter->LinkSettings;
    if (Settings != nullptr) {
        settings = *static_cast<const KEP_LINK_SETTINGS *>(Settings);
        adapter->LinkSettings = settings;
        LogSettings(settings);
    } else if (KepGetLinkSettings(Handle, &settings) != KEP_SUCCESS) {
        // No settings operation: the ones the adapter record holds.
        settings = adapter->LinkSettings;
    }
    KEP_STATUS status = KEP_SUCCESS;
    uint32_t speed = 0;
    if (SetsUpLink(settings)) {
        status = SpeedToSet(Handle, settings, &speed);
    }
    if (status == KEP_SUCCESS) {
        adapter->LinkSettings = settings;
        (void)_KepTeskApplyLoopbackSettings(Handle, &settings);
        if (SetsUpLink(settings)) {
            KepDebugPrint(KEP_DEBUG_LINK_RESET, "Calling tesk_setup_link\n");
            (void)tesk_setup_link(hw, speed, false);
        }
        if (adapter->MacType == KEP_MAC_TYPE_10G_J23 && settings.LoopbackMode == KEP_LOOPBACK_TRANSCEIVER) {
            (void)tesk_reset_pipeline_J23(hw);
        } else if (adapter->MacType == KEP_MAC_TYPE_10G_J63) {
            status = WaitForJ63LinkInfo(hw);
        }
    }
    if (State != nullptr) {
        (void)KepGetLinkState(Handle, State);
        if (adapter->MacType == KEP_MAC_TYPE_10G_J21) {
            KepDelayMilliseconds(kJ21SettleMs);
        }
    }
    return status;
}
