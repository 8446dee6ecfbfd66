// The shared loopback engine of the 40- and 100-gigabit families.
#include "broxdiag_family_loopback.h"

#include "broxdiag_engine.h"
#include "broxeng_lockstep.h"
#include "broxfamilyhooks.h"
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
bool TooManyReceiveErrors(BROX_ADAPTER_NODE *Node, const BROX_TXRX_PARAMETERS *Parameters)
{
    if (Parameters->StopOnHwStatError == 0) {
        return false;
    }
    const uint64_t errors = KepGetReceiveErrorCount(Node->AdapterHandle);
    KepDebugPrint(BROX_DEBUG_ENGINE, "Errors: %d\n", static_cast<int>(errors));
    if (errors > Parameters->HwStatErrorThreshold) {
        KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "  Returning error due to HW errors (CRC or Alignment errors)\n");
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

} // namespace

uint64_t _BroxFamilyLoopbackRetryLimit(uint64_t PacketsToSend)
{
    return PacketsToSend >= BROX_FAMILY_LOOPBACK_SCALED_RETRIES_FROM ? PacketsToSend / BROX_FAMILY_LOOPBACK_PACKETS
                                                                     : BROX_FAMILY_LOOPBACK_RETRIES;
}

KEP_STATUS _BroxFamilyLoopback(const BROX_FAMILY_LOOPBACK &Family, BROX_ADAPTER_NODE *Node,
                               BROX_TXRX_PARAMETERS *Parameters, KEP_LINK_SETTINGS *LinkSettings,
                               uint16_t PacketSize, const uint8_t *PacketData, int32_t *StopFlag)
{
    KepDebugPrint(BROX_DEBUG_ENGINE, "Entering %s\n", Family.Name);
    if (Node == nullptr || Parameters == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    const uint64_t limit = _BroxFamilyLoopbackRetryLimit(Parameters->PacketsToSend);
    (void)KepReadAdapterMacAddress(handle, Node->MacAddress);
    Parameters->PacketsToSend = BROX_FAMILY_LOOPBACK_PACKETS;
    Parameters->ContinueOnMissingPacket = 0;
    Parameters->AcceptBroadcastPackets = 1;
    if (LinkSettings != nullptr && LinkSettings->LoopbackMode == BROX_LOOPBACK_SWITCH) {
        Parameters->IgnoreLinkStatus = 1;
    }
    const uint8_t *destination = Family.Destination(Node, LinkSettings);
    (void)_BroxStartAdapterForTest(Node, Parameters, LinkSettings, true);
    uint64_t sentAtStart = Counter(Node, BROX_STATISTIC_PACKETS_SENT);
    KEP_STATUS status = KEP_SUCCESS;
    for (uint64_t retry = 0;; retry++) {
        status = _BroxGenericTestTransmitAndReceiveLockStep(Node, Parameters, destination, PacketSize, PacketData,
                                                            StopFlag);
        if (status != BROX_STATUS_EXPECTED_PACKET_NOT_RECEIVED) {
            if (status == KEP_SUCCESS && Counter(Node, BROX_STATISTIC_PACKETS_SENT) == 0) {
                KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "  Zero packets sent\n");
                status = BROX_STATUS_NO_PACKETS_TRANSFERRED;
            }
            break;
        }
        if (BroxStopRequested(StopFlag) || !MayRetry(Node, Parameters, sentAtStart, retry, limit) ||
            TooManyReceiveErrors(Node, Parameters)) {
            break;
        }
        if (retry == limit) {
            KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "  Too many times a packet was expected and not received.\n");
            break;
        }
        RestartRun(Family, Node, Parameters, LinkSettings);
        sentAtStart = Counter(Node, BROX_STATISTIC_PACKETS_SENT);
        if (sentAtStart >= Parameters->PacketsToSend) {
            break;
        }
    }
    (void)KepSetTransmitUnit(handle, false);
    (void)KepSetReceiveUnit(handle, false);
    return status;
}
