// The shared loopback engine of the 10-, 40- and 100-gigabit families.
#include "broxdiag_family_loopback.h"

#include "broxdiag_engine.h"
#include "broxeng_lockstep.h"
#include "broxfamilyhooks.h"
#include "devicegen_i.h"
#include "kepadapter.h"
#include "kepeeprom.h"
#include "keplink.h"
#include "keplinkstate.h"
#include "kepos_debug.h"
#include "kepstatus.h"
#include "keptxrx.h"

namespace {

uint64_t &Counter(BROX_ADAPTER_NODE *Node, uint32_t Which) { return Node->Statistics.Counters[Which]; }

// Whether a missed packet lets the engine start the run again: other
// packets came back since the last start and the retries allow it.
bool MayRetry(BROX_ADAPTER_NODE *Node, const BROX_TXRX_PARAMETERS *Parameters, uint64_t SentAtStart,
              uint64_t Retry, uint64_t Limit)
{
    const uint64_t sent = Counter(Node, BROX_STATISTIC_PACKETS_SENT);
    const bool moved = sent > SentAtStart && sent - SentAtStart > 1;
    return moved && (Parameters->ContinueOnMissingPacket == 1 || Retry <= Limit);
}

// Too many receive errors for a test that stops on them.
bool TooManyReceiveErrors(const BROX_FAMILY_LOOPBACK_STEPS &Steps, BROX_ADAPTER_NODE *Node,
                          const BROX_TXRX_PARAMETERS *Parameters)
{
    if (Parameters->StopOnHwStatError == 0) {
        return false;
    }
    const uint64_t errors = KepGetReceiveErrorCount(Node->AdapterHandle);
    KepDebugPrint(BROX_DEBUG_ENGINE, "Errors: %d\n", static_cast<int>(errors));
    if (errors > Parameters->HwStatErrorThreshold) {
        KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "%s", Steps.HardwareErrors);
        return true;
    }
    return false;
}

// Starts the adapter for the next run; the family sets what counts as sent.
void RestartRun(const BROX_FAMILY_LOOPBACK &Family, BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters,
                KEP_LINK_SETTINGS *LinkSettings)
{
    Family.Restarting(Counter(Node, BROX_STATISTIC_PACKETS_SENT));
    (void)_BroxStartAdapterForTest(Node, Parameters, LinkSettings, true);
    KEP_LINK_STATE state = {};
    (void)KepGetLinkState(Node->AdapterHandle, &state);
    Family.Recount(Node, Parameters);
}

// Runs of a fixed length; the engine retries a missed packet itself.
void FixedRuns(BROX_ADAPTER_NODE *, BROX_TXRX_PARAMETERS *Parameters, const KEP_LINK_SETTINGS *LinkSettings)
{
    Parameters->PacketsToSend = BROX_FAMILY_LOOPBACK_PACKETS;
    Parameters->ContinueOnMissingPacket = 0;
    Parameters->AcceptBroadcastPackets = 1;
    if (LinkSettings != nullptr && LinkSettings->LoopbackMode == BROX_LOOPBACK_SWITCH) {
        Parameters->IgnoreLinkStatus = 1;
    }
}

} // namespace

const BROX_FAMILY_LOOPBACK_STEPS kBroxFixedRunLoopbackSteps = {
    FixedRuns,
    nullptr,
    "  Zero packets sent\n",
    "  Returning error due to HW errors (CRC or Alignment errors)\n",
    "  Too many times a packet was expected and not received.\n",
    false,
};

uint64_t _BroxFamilyLoopbackRetryLimit(uint64_t PacketsToSend)
{
    return PacketsToSend >= BROX_FAMILY_LOOPBACK_SCALED_RETRIES_FROM ? PacketsToSend / BROX_FAMILY_LOOPBACK_PACKETS
                                                                     : BROX_FAMILY_LOOPBACK_RETRIES;
}

KEP_STATUS _BroxFamilyLoopback(const BROX_FAMILY_LOOPBACK &Family, BROX_ADAPTER_NODE *Node,
                               BROX_TXRX_PARAMETERS *Parameters, KEP_LINK_SETTINGS *LinkSettings,
                               uint16_t PacketSize, const uint8_t *PacketData, int32_t *StopFlag)
{
    return _BroxFamilyLoopbackWithSteps(Family, kBroxFixedRunLoopbackSteps, Node, Parameters, LinkSettings,
                                        PacketSize, PacketData, StopFlag);
}

KEP_STATUS _BroxFamilyLoopbackWithSteps(const BROX_FAMILY_LOOPBACK &Family, const BROX_FAMILY_LOOPBACK_STEPS &Steps,
                                        BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters,
                                        KEP_LINK_SETTINGS *LinkSettings, uint16_t PacketSize,
                                        const uint8_t *PacketData, int32_t *StopFlag)
{
    if (Family.Name != nullptr) {
        KepDebugPrint(BROX_DEBUG_ENGINE, "Entering %s\n", Family.Name);
    }
    if (Node == nullptr || Parameters == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    const uint64_t limit = _BroxFamilyLoopbackRetryLimit(Parameters->PacketsToSend);
    (void)KepReadAdapterMacAddress(handle, Node->MacAddress);
    Steps.Prepare(Node, Parameters, LinkSettings);
    const uint8_t *destination = Family.Destination(Node, LinkSettings);
    (void)_BroxStartAdapterForTest(Node, Parameters, LinkSettings, true);
    // A status of the start's check ends the test before the first run.
    KEP_STATUS status = Steps.Started != nullptr ? Steps.Started(Node, Parameters, LinkSettings, StopFlag)
                                                 : KEP_SUCCESS;
    const bool started = status == KEP_SUCCESS;
    uint64_t sentAtStart = Counter(Node, BROX_STATISTIC_PACKETS_SENT);
    for (uint64_t retry = 0; started; retry++) {
        status = _BroxGenericTestTransmitAndReceiveLockStep(Node, Parameters, destination, PacketSize, PacketData,
                                                            StopFlag);
        if (status != BROX_STATUS_EXPECTED_PACKET_NOT_RECEIVED) {
            if (status == KEP_SUCCESS && Counter(Node, BROX_STATISTIC_PACKETS_SENT) == 0) {
                KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "%s", Steps.ZeroSent);
                status = BROX_STATUS_NO_PACKETS_TRANSFERRED;
            }
            break;
        }
        if (BroxStopRequested(StopFlag) || !MayRetry(Node, Parameters, sentAtStart, retry, limit) ||
            TooManyReceiveErrors(Steps, Node, Parameters)) {
            break;
        }
        if (!Steps.RestartBeforeLimit && retry == limit) {
            KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "%s", Steps.TooManyRetries);
            break;
        }
        RestartRun(Family, Node, Parameters, LinkSettings);
        if (Steps.RestartBeforeLimit && retry == limit) {
            KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "%s", Steps.TooManyRetries);
            break;
        }
        sentAtStart = Counter(Node, BROX_STATISTIC_PACKETS_SENT);
        if (sentAtStart >= Parameters->PacketsToSend) {
            break;
        }
    }
    (void)KepSetTransmitUnit(handle, false);
    (void)KepSetReceiveUnit(handle, false);
    return status;
}

KEP_STATUS _BroxFamilyLoopbackInMode(BROX_FAMILY_LOOPBACK_ENGINE Engine, BROX_ADAPTER_NODE *Node,
                                     BROX_TXRX_PARAMETERS *Parameters, KEP_LINK_SETTINGS *LinkSettings,
                                     uint16_t PacketSize, const uint8_t *PacketData, int32_t *StopFlag,
                                     uint32_t Mode, const char *ResetFailed, const char *StopFailed)
{
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    LinkSettings->LoopbackMode = Mode;
    const KEP_STATUS status = Engine(Node, Parameters, LinkSettings, PacketSize, PacketData, StopFlag);
    LinkSettings->LoopbackMode = KEP_LOOPBACK_NONE;
    if (KepResetLink(handle, LinkSettings, nullptr) != KEP_SUCCESS && ResetFailed != nullptr) {
        KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "%s", ResetFailed);
    }
    if (KepStopAdapter(handle) != KEP_SUCCESS && StopFailed != nullptr) {
        KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "%s", StopFailed);
    }
    return status;
}
