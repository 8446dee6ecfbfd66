// The 40-gigabit loopback engine: one lock-step run of 5,000 packets in the
// loop the link settings ask for, started again (a bounded number of
// times) when a packet went missing after others came back, and the test
// that puts the port into a loopback mode around it and out again.
#include "dorv_d_loopback.h"

#include "broxdiag_engine.h"
#include "broxeng_lockstep.h"
#include "broxfamilyhooks.h"
#include "devicegen_i.h"
#include "kepeeprom.h"
#include "kepfunctiontable.h"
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

// Starts the adapter for the next run and takes back the packet that went
// missing from what was sent.
void RestartRun(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters, KEP_LINK_SETTINGS *LinkSettings)
{
    KepDebugPrint(BROX_DEBUG_ENGINE, "  Resetting and continuing. Packets Sent: %lu\n",
                  static_cast<unsigned long>(Counter(Node, BROX_STATISTIC_PACKETS_SENT)));
    (void)_BroxStartAdapterForTest(Node, Parameters, LinkSettings, true);
    KEP_LINK_STATE state = {};
    (void)KepGetLinkState(Node->AdapterHandle, &state);
    uint64_t &sent = Counter(Node, BROX_STATISTIC_PACKETS_SENT);
    if (Parameters->BytesPerTransmit != 0) {
        sent = Counter(Node, BROX_STATISTIC_PACKETS_RECEIVED);
    } else if (sent != 0) {
        sent--;
    }
}

KEP_STATUS FixedMode(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters, KEP_LINK_SETTINGS *LinkSettings,
                     uint16_t PacketSize, const uint8_t *PacketData, int32_t *StopFlag, uint32_t Mode)
{
    return _BroxDorvTestLoopback(Node, Parameters, LinkSettings, PacketSize, PacketData, StopFlag, Mode);
}

}  // namespace

uint64_t _BroxDorvLoopbackRetryLimit(uint64_t PacketsToSend)
{
    return PacketsToSend >= DORV_DIAG_LOOPBACK_SCALED_RETRIES_FROM ? PacketsToSend / DORV_DIAG_LOOPBACK_PACKETS
                                                                   : DORV_DIAG_LOOPBACK_RETRIES;
}

KEP_STATUS _BroxDorvLoopback(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters,
                             KEP_LINK_SETTINGS *LinkSettings, uint16_t PacketSize, const uint8_t *PacketData,
                             int32_t *StopFlag)
{
    KepDebugPrint(BROX_DEBUG_ENGINE, "Entering %s\n", "_BroxDorvLoopback");
    if (Node == nullptr || Parameters == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    const uint64_t limit = _BroxDorvLoopbackRetryLimit(Parameters->PacketsToSend);
    (void)KepReadAdapterMacAddress(handle, Node->MacAddress);
    Parameters->PacketsToSend = DORV_DIAG_LOOPBACK_PACKETS;
    Parameters->ContinueOnMissingPacket = 0;
    Parameters->AcceptBroadcastPackets = 1;
    if (LinkSettings != nullptr && LinkSettings->LoopbackMode == BROX_LOOPBACK_SWITCH) {
        Parameters->IgnoreLinkStatus = 1;
    }
    (void)_BroxStartAdapterForTest(Node, Parameters, LinkSettings, true);
    uint64_t sentAtStart = Counter(Node, BROX_STATISTIC_PACKETS_SENT);
    KEP_STATUS status = KEP_SUCCESS;
    for (uint64_t retry = 0;; retry++) {
        status = _BroxGenericTestTransmitAndReceiveLockStep(Node, Parameters, Node->MacAddress, PacketSize,
                                                            PacketData, StopFlag);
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
        RestartRun(Node, Parameters, LinkSettings);
        sentAtStart = Counter(Node, BROX_STATISTIC_PACKETS_SENT);
        if (sentAtStart >= Parameters->PacketsToSend) {
            break;
        }
    }
    (void)KepSetTransmitUnit(handle, false);
    (void)KepSetReceiveUnit(handle, false);
    return status;
}

KEP_STATUS _BroxDorvTestLoopback(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters,
                                 KEP_LINK_SETTINGS *LinkSettings, uint16_t PacketSize, const uint8_t *PacketData,
                                 int32_t *StopFlag, uint32_t Mode)
{
    KepDebugPrint(BROX_DEBUG_ENGINE, "Entering %s\n", "_BroxDorvTestLoopback");
    if (Node == nullptr || Parameters == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    (void)KepClearAdapterStatistics(handle);
    (void)KepStartAdapter(handle);
    KEP_LINK_SETTINGS current = {};
    if (LinkSettings == nullptr) {
        (void)KepGetLinkSettings(handle, &current);
        LinkSettings = &current;
    }
    LinkSettings->LoopbackMode = Mode;
    const KEP_STATUS status = _BroxDorvLoopback(Node, Parameters, LinkSettings, PacketSize, PacketData, StopFlag);
    LinkSettings->LoopbackMode = KEP_LOOPBACK_NONE;
    (void)KepResetLink(handle, LinkSettings, nullptr);
    (void)KepStopAdapter(handle);
    return status;
}

KEP_STATUS _BroxDorvTestSwitchLoopback(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters,
                                       KEP_LINK_SETTINGS *LinkSettings, uint16_t PacketSize,
                                       const uint8_t *PacketData, int32_t *StopFlag)
{
    return FixedMode(Node, Parameters, LinkSettings, PacketSize, PacketData, StopFlag, BROX_LOOPBACK_SWITCH);
}

KEP_STATUS _BroxDorvTestMacLoopback(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters,
                                    KEP_LINK_SETTINGS *LinkSettings, uint16_t PacketSize, const uint8_t *PacketData,
                                    int32_t *StopFlag)
{
    return FixedMode(Node, Parameters, LinkSettings, PacketSize, PacketData, StopFlag, KEP_LOOPBACK_MAC);
}

KEP_STATUS _BroxDorvTestPhyLoopback(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters,
                                    KEP_LINK_SETTINGS *LinkSettings, uint16_t PacketSize, const uint8_t *PacketData,
                                    int32_t *StopFlag)
{
    return FixedMode(Node, Parameters, LinkSettings, PacketSize, PacketData, StopFlag, KEP_LOOPBACK_PHY);
}

KEP_STATUS _BroxDorvTestPcsPhyLoopback(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters,
                                       KEP_LINK_SETTINGS *LinkSettings, uint16_t PacketSize,
                                       const uint8_t *PacketData, int32_t *StopFlag)
{
    return FixedMode(Node, Parameters, LinkSettings, PacketSize, PacketData, StopFlag, BROX_LOOPBACK_PCS);
}

// The transceiver loop of this family is its PHY loop.
KEP_STATUS _BroxDorvTestTcvrLoopback(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters,
                                     KEP_LINK_SETTINGS *LinkSettings, uint16_t PacketSize, const uint8_t *PacketData,
                                     int32_t *StopFlag)
{
    return _BroxDorvTestPhyLoopback(Node, Parameters, LinkSettings, PacketSize, PacketData, StopFlag);
}
