// The EEE test of MAC id 72: the port must rest in low-power idle before
// traffic, leave it while frames flow in MAC loopback (seen by a periodic
// check that then ends the traffic) and rest in it again afterwards. The
// EEE support the port had is restored on every path.
#include "broxdiag_engine.h"
#include "broxentries.h"
#include "broxsupport.h"
#include "devicegen_i.h"
#include "kepdebugcategories.h"
#include "keplink.h"
#include "kepos_debug.h"
#include "kepos_time.h"
#include "kepstatus.h"
#include "olvi_d_linktests.h"
#include "olvi_link.h"

namespace {

constexpr const char *kName = "_BroxQ71TestEee";
// EEE parameters: transmit, receive and flow-control LPI enables, forced
// autonegotiation and the low-power-idle state.
constexpr uint32_t kEeeTransmit = BROX_EEE_PARAMETER_TRANSMIT;
constexpr uint32_t kEeeReceive = BROX_EEE_PARAMETER_RECEIVE;
constexpr uint32_t kEeeFlowControl = BROX_EEE_PARAMETER_FLOW_CONTROL;
constexpr uint32_t kEeeForceAutoneg = BROX_EEE_PARAMETER_FORCE_AUTONEG;
constexpr uint32_t kEeeLpiState = BROX_EEE_PARAMETER_LPI_PENDING;
constexpr uint32_t kCallbackIntervalMs = 250;
constexpr uint32_t kSettleFirstMs = 1000;
constexpr uint32_t kSettleSecondMs = 3000;
constexpr uint32_t kAfterTransmitUs = 3000;
constexpr uint64_t kPacketFormat = 0xFF020000ull;
constexpr uint32_t kAllPackets = 0xFFFFFFFFu;

uint32_t Parameter(KEP_ADAPTER_HANDLE Handle, uint32_t Field)
{
    uint32_t value = 0;
    (void)_KepOlviGetEeeParameter(Handle, Field, &value);
    return value;
}

// The traffic part of the test once the adapter runs in MAC loopback or without loopback.
KEP_STATUS RunTraffic(BROX_ADAPTER_NODE *Node, KEP_LINK_SETTINGS *Settings, int32_t *StopFlag, bool Forced)
{
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    KEP_STATUS status = KEP_SUCCESS;
    BROX_TXRX_PARAMETERS start = {};
    const KEP_STATUS started = _BroxStartAdapterForTest(Node, &start, Settings, true);
    if (started != KEP_SUCCESS) {
        KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "%s: Error, adapter did not start. Status code %d.\n", kName,
                      static_cast<int>(started));
        if (Forced) {
            KepDebugPrint(BROX_DEBUG_ENGINE, "%s: Disabling the EEE autoneg.\n", kName);
            (void)_KepOlviSetEeeParameter(handle, kEeeForceAutoneg, 0);
        }
        Settings->LoopbackMode = KEP_LOOPBACK_NONE;
        (void)KepResetLink(handle, Settings, nullptr);
        return started;
    }
    KepDebugPrint(BROX_DEBUG_ENGINE, "%s: Setting the default values in the EEE Setup register.\n", kName);
    (void)_KepOlviSetDefaultEeeParameters(handle);
    KepDebugPrint(BROX_DEBUG_ENGINE, "%s: Enabling the EEE support.\n", kName);
    (void)_KepOlviSetEeeEnabled(handle, true);
    if (Forced) {
        KepDebugPrint(BROX_DEBUG_ENGINE, "%s: Forcing the EEE autoneg.\n", kName);
        (void)_KepOlviSetEeeParameter(handle, kEeeForceAutoneg, 1);
    }
    KepDelayMilliseconds(kSettleFirstMs);
    KepDelayMilliseconds(kSettleSecondMs);
    if (Parameter(handle, kEeeLpiState) == 0) {
        KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "%s: Error, no LPI state before transmit.\n", kName);
        status = BROX_STATUS_LOW_POWER_IDLE_NOT_ACHIEVED;
    }
    // The library's EEE callback ends the traffic once the port left
    // low-power idle, or fails the test past its time limit.
    BROX_EEE_CALLBACK_CONTEXT watch = {Node, StopFlag, &status, 0, 0};
    (void)BroxSetTxRxCallback(Node, BroxEeeTestCallback, kCallbackIntervalMs, &watch);
    BROX_TXRX_PARAMETERS parameters = {};
    parameters.PacketsToSend = kAllPackets;
    parameters.DontResetAdapter = 1;
    parameters.PacketFormat = kPacketFormat;
    const KEP_STATUS traffic =
        BroxTestTransmitAndReceive(Node, Settings, Node->MacAddress, 0, 0, StopFlag, parameters);
    if (traffic != KEP_SUCCESS) {
        KepDebugPrint(BROX_DEBUG_ENGINE, "Failed to run transmit and receive, Status = 0x%08X", traffic);
        status = traffic;
    } else {
        if (watch.Finished != 0) {
            *StopFlag = 0;
        }
        KepDelayMicroseconds(kAfterTransmitUs);
        if (Parameter(handle, kEeeLpiState) == 0) {
            KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "_BroxQ71TestEee: Error, no LPI state after transmit.\n");
            status = BROX_STATUS_LOW_POWER_IDLE_NOT_ACHIEVED;
        }
    }
    (void)BroxClearTxRxCallback(Node);
    if (Forced) {
        KepDebugPrint(BROX_DEBUG_ENGINE, "%s: Disabling the EEE autoneg.\n", kName);
        (void)_KepOlviSetEeeParameter(handle, kEeeForceAutoneg, 0);
    }
    Settings->LoopbackMode = KEP_LOOPBACK_NONE;
    (void)KepResetLink(handle, Settings, nullptr);
    (void)KepStopAdapter(handle);
    return status;
}

} // namespace

KEP_STATUS _BroxQ71TestEee(BROX_ADAPTER_NODE *Node, KEP_LINK_SETTINGS *LinkSettings, int32_t *StopFlag)
{
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    KepDebugPrint(BROX_DEBUG_ENGINE, "%s: Running the EEE Test\n", kName);
    const bool initial = Parameter(handle, kEeeTransmit) != 0 && Parameter(handle, kEeeReceive) != 0 &&
                         Parameter(handle, kEeeFlowControl) != 0;
    KEP_STATUS status = KEP_SUCCESS;
    KEP_LINK_SETTINGS current = {};
    KEP_LINK_SETTINGS *settings = LinkSettings;
    const KEP_STATUS reset = KepResetAdapter(handle);
    if (reset != KEP_SUCCESS) {
        KepDebugPrint(BROX_DEBUG_ENGINE, "Failed to reset adapter, KepStatus = 0x%08X", reset);
        status = BROX_STATUS_ADAPTER_NOT_READY;
        if (settings != nullptr) {
            settings->LoopbackMode = KEP_LOOPBACK_NONE;
            (void)KepResetLink(handle, settings, nullptr);
        }
    } else if (settings != nullptr && settings->LoopbackMode == KEP_LOOPBACK_NONE) {
        status = RunTraffic(Node, settings, StopFlag, false);
    } else {
        if (settings == nullptr || settings->LoopbackMode != KEP_LOOPBACK_MAC) {
            if (settings == nullptr) {
                settings = &current;
            }
            const KEP_STATUS got = KepGetLinkSettings(handle, settings);
            if (got != KEP_SUCCESS) {
                KepDebugPrint(BROX_DEBUG_ENGINE, "Failed to get link settings, KepStatus = 0x%08X", got);
                settings->LoopbackMode = KEP_LOOPBACK_NONE;
                (void)KepResetLink(handle, settings, nullptr);
                status = BROX_STATUS_ADAPTER_NOT_READY;
            } else {
                KepDebugPrint(BROX_DEBUG_ENGINE, "%s: Setting the MAC loopback.\n", kName);
                settings->LoopbackMode = KEP_LOOPBACK_MAC;
            }
        }
        if (status == KEP_SUCCESS) {
            status = RunTraffic(Node, settings, StopFlag, true);
        }
    }
    KepDebugPrint(BROX_DEBUG_ENGINE, "%s: Restoring initial state of EEE support.\n", kName);
    (void)_KepOlviSetEeeEnabled(handle, initial);
    return status;
}
