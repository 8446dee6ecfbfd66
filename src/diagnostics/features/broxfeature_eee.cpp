// The generic EEE test: the port, in PHY loopback with EEE enabled and its
// autonegotiation forced, must rest in low-power idle before traffic, leave
// it while frames flow (seen by the periodic EEE callback, which then ends
// the traffic) and rest in it again afterwards. A missing low-power-idle
// state is reported once the run is over; the port's EEE support, its
// loopback and the callback are restored on every way out.
#include "broxdiag_engine.h"
#include "broxentries.h"
#include "broxfeatures.h"
#include "broxsupport.h"
#include "devicegen_i.h"
#include "kepfunctiontable.h"
#include "keplink.h"
#include "kepos_debug.h"
#include "kepos_time.h"
#include "kepstatus.h"

namespace {
constexpr const char *kName = "BroxGenericTestEee";
// EEE settings: the three whose conjunction tells whether EEE was on, the
// forced EEE autonegotiation and the low-power-idle state.
constexpr uint32_t kEeeTransmit = BROX_EEE_PARAMETER_TRANSMIT;
constexpr uint32_t kEeeReceive = BROX_EEE_PARAMETER_RECEIVE;
constexpr uint32_t kEeeFlowControl = BROX_EEE_PARAMETER_FLOW_CONTROL;
constexpr uint32_t kEeeForceAutoneg = BROX_EEE_PARAMETER_FORCE_AUTONEG;
constexpr uint32_t kEeeLpiState = BROX_EEE_PARAMETER_LPI_PENDING;
constexpr uint32_t kCallbackIntervalMs = 250;
constexpr uint32_t kSettleMs = 1000;
constexpr uint32_t kSettleUs = 100;
constexpr uint32_t kAfterTransmitUs = 500;
constexpr uint64_t kPacketFormat = 0xFF020000u;
constexpr uint64_t kAllPackets = 0xFFFFFFFFu;

uint32_t Setting(KEP_ADAPTER_HANDLE Handle, uint32_t Field)
{
    uint32_t value = 0;
    (void)KepGetEeeParameter(Handle, Field, &value);
    return value;
}

bool PhyLoopback(uint32_t Mode) { return Mode == KEP_LOOPBACK_PHY || Mode == KEP_LOOPBACK_EXTERNAL; }

void RestoreEee(KEP_ADAPTER_HANDLE Handle, bool Initial)
{
    KepDebugPrint(BROX_DEBUG_ENGINE, "%s: Restoring initial state of EEE support.\n", kName);
    (void)KepSetEeeEnabled(Handle, Initial);
}
} // namespace

KEP_STATUS BroxGenericTestEee(BROX_ADAPTER_NODE *Node, KEP_LINK_SETTINGS *LinkSettings, int32_t *StopFlag)
{
    if (Node == nullptr || StopFlag == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    KepDebugPrint(BROX_DEBUG_ENGINE, "%s: Running the EEE Test\n", kName);
    const bool initial = Setting(handle, kEeeTransmit) != 0 && Setting(handle, kEeeReceive) != 0 &&
                         Setting(handle, kEeeFlowControl) != 0;
    (void)KepResetAdapter(handle);
    KEP_LINK_SETTINGS local = {};
    KEP_LINK_SETTINGS *settings = LinkSettings;
    if (settings == nullptr) {
        settings = &local;
        (void)KepGetLinkSettings(handle, settings);
        KepDebugPrint(BROX_DEBUG_ENGINE, "%s: Setting the PHY loopback.\n", kName);
        settings->LoopbackMode = KEP_LOOPBACK_PHY;
    }
    const bool forced = PhyLoopback(settings->LoopbackMode);
    KepDebugPrint(BROX_DEBUG_ENGINE, "%s: Setting the default values in the EEE Setup register.\n", kName);
    (void)KepSetDefaultEeeParameters(handle);
    KepDebugPrint(BROX_DEBUG_ENGINE, "%s: Enabling the EEE support.\n", kName);
    (void)KepSetEeeEnabled(handle, true);
    const BROX_TXRX_PARAMETERS start = {};
    const KEP_STATUS started = _BroxStartAdapterForTest(Node, &start, settings, true);
    if (started != KEP_SUCCESS) {
        KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "%s: Error, adapter did not start. Status code %d.\n", kName,
                      static_cast<int>(started));
        RestoreEee(handle, initial);
        return started;
    }
    if (forced) {
        KepDebugPrint(BROX_DEBUG_ENGINE, "%s: Forcing the EEE autoneg.\n", kName);
        (void)KepSetEeeParameter(handle, kEeeForceAutoneg, 1);
    }
    KEP_STATUS result = KEP_SUCCESS;
    KepDelayMilliseconds(kSettleMs);
    KepDelayMicroseconds(kSettleUs);
    if (Setting(handle, kEeeLpiState) == 0) {
        KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "%s: Error, no LPI state before transmit.\n", kName);
        result = BROX_STATUS_LOW_POWER_IDLE_NOT_ACHIEVED;
    }
    BROX_EEE_CALLBACK_CONTEXT context = {Node, StopFlag, &result, 0, 0};
    (void)BroxSetTxRxCallback(Node, BroxEeeTestCallback, kCallbackIntervalMs, &context);
    BROX_TXRX_PARAMETERS parameters = {};
    parameters.PacketsToSend = kAllPackets;
    parameters.PacketFormat = kPacketFormat;
    parameters.DontResetAdapter = 1;
    (void)BroxTestTransmitAndReceive(Node, settings, nullptr, 0, 0, StopFlag, parameters);
    if (context.Finished != 0) {
        *StopFlag = 0;
    }
    KepDelayMicroseconds(kAfterTransmitUs);
    if (Setting(handle, kEeeLpiState) == 0) {
        KepDebugPrint(BROX_DEBUG_ENGINE, "%s: Error, no LPI state after transmit.\n", kName);
        result = BROX_STATUS_LOW_POWER_IDLE_NOT_ACHIEVED;
    }
    (void)BroxClearTxRxCallback(Node);
    if (forced) {
        KepDebugPrint(BROX_DEBUG_ENGINE, "%s: Disabling the EEE autoneg.\n", kName);
        (void)KepSetEeeParameter(handle, kEeeForceAutoneg, 0);
    }
    settings->LoopbackMode = KEP_LOOPBACK_NONE;
    (void)KepResetLink(handle, settings, nullptr);
    (void)KepStopAdapter(handle);
    RestoreEee(handle, initial);
    return result;
}
