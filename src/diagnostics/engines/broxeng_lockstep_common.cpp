// The limits, texts and rebuild rule the lock-step engines share.
#include "broxeng_lockstep_i.h"

#include "kepoffload.h"
#include "kepos_debug.h"

const char kBroxRxDoneFormat[] = "RxDone - PacketsSent = %llu / %llu\n";

void _BroxStartPacketLimits(BROX_ADAPTER_NODE *Node, const BROX_TXRX_PARAMETERS *Parameters, uint64_t SentBase,
                            BroxPacketLimits *Limits)
{
    (void)Node;
    Limits->SentBase = SentBase;
    Limits->SentDone = false;
    Limits->ReceivedDone = BroxWithoutLimit(Parameters->PacketsToReceive);
}

bool _BroxPacketLimitsReached(BROX_ADAPTER_NODE *Node, const BROX_TXRX_PARAMETERS *Parameters,
                              BroxPacketLimits *Limits, const char *RxDoneFormat)
{
    const uint64_t received = BroxCounter(Node, BROX_STATISTIC_PACKETS_RECEIVED) - Limits->ReceivedBase;
    if (!Limits->ReceivedDone && received >= Parameters->PacketsToReceive) {
        Limits->ReceivedDone = true;
        KepDebugPrint(BROX_DEBUG_ENGINE, RxDoneFormat, static_cast<unsigned long long>(received),
                      static_cast<unsigned long long>(Parameters->PacketsToReceive));
    }
    const uint64_t sent = BroxCounter(Node, BROX_STATISTIC_PACKETS_SENT) - Limits->SentBase;
    if (!BroxWithoutLimit(Parameters->PacketsToSend) && sent >= Parameters->PacketsToSend) {
        Limits->SentDone = true;
    }
    return Limits->SentDone && Limits->ReceivedDone;
}

void _BroxPrintLockStepIntroduction(const BROX_TXRX_PARAMETERS *Parameters)
{
    KepDebugPrint(BROX_DEBUG_ENGINE, "This routine performs tx/rx in lock-step. This means\n");
    KepDebugPrint(BROX_DEBUG_ENGINE, "we TX one packet, poll for write-back to show packet is transmitted,\n");
    KepDebugPrint(BROX_DEBUG_ENGINE, "we poll hardware for a packet to receive, and we receive the packet\n");
    if (Parameters->VerifyReceiveData) {
        KepDebugPrint(BROX_DEBUG_ENGINE, "Then we byte compare the sent to the received packet.\n");
    }
}

bool _BroxLockStepRebuilds(const BROX_TXRX_PARAMETERS *Parameters, bool WithOffloads)
{
    return Parameters->GenerateRandomPacketData || Parameters->GenerateRandomPayloadData ||
           Parameters->GenerateRandomPacketSize || (WithOffloads && Parameters->EnableOffloads != 0);
}

KEP_STATUS _BroxPrepareFilterPacket(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters, uint32_t Index)
{
    (void)Parameters;
    (void)Index;
    return (KepGetOffloadMode(Node->AdapterHandle) & KEP_OFFLOAD_FIVE_TUPLE_FILTERS) != 0 ? KEP_STATUS_NOT_IMPLEMENTED
                                                                                          : KEP_SUCCESS;
}

void _BroxPrintLockStepFinish(BROX_ADAPTER_NODE *Node, const BROX_TXRX_PARAMETERS *Parameters, const char *Name,
                              KEP_STATUS Status)
{
    auto count = [Node](uint32_t Counter) { return static_cast<unsigned long long>(BroxCounter(Node, Counter)); };
    KepDebugPrint(BROX_DEBUG_ENGINE, "%s Finish stats:\n", Name);
    KepDebugPrint(BROX_DEBUG_ENGINE, "   PacketsSent: %llu\n", count(BROX_STATISTIC_PACKETS_SENT));
    KepDebugPrint(BROX_DEBUG_ENGINE, "   PacketsReceived: %llu\n", count(BROX_STATISTIC_PACKETS_RECEIVED));
    KepDebugPrint(BROX_DEBUG_ENGINE, "   PacketsToSend: %llu\n",
                  static_cast<unsigned long long>(Parameters->PacketsToSend));
    KepDebugPrint(BROX_DEBUG_ENGINE, "   Verification Success: %llu\n", count(BROX_STATISTIC_VERIFICATION_SUCCESSES));
    KepDebugPrint(BROX_DEBUG_ENGINE, "   Verification Errors: %llu\n", count(BROX_STATISTIC_VERIFICATION_ERRORS));
    KepDebugPrint(BROX_DEBUG_ENGINE, "   Returning code 0x%08x - %s\n", Status, KepGetStatusCodeText(Status));
}

void _BroxPrintBurstFinish(BROX_ADAPTER_NODE *Node, const BROX_TXRX_PARAMETERS *Parameters, const char *Name,
                           KEP_STATUS Status)
{
    auto count = [Node](uint32_t Counter) { return static_cast<unsigned long long>(BroxCounter(Node, Counter)); };
    KepDebugPrint(BROX_DEBUG_ENGINE, "%s Finish stats:\n", Name);
    KepDebugPrint(BROX_DEBUG_ENGINE, "   PacketsSent = %llu\n", count(BROX_STATISTIC_PACKETS_SENT));
    KepDebugPrint(BROX_DEBUG_ENGINE, "   PacketsToSend: %llu\n",
                  static_cast<unsigned long long>(Parameters->PacketsToSend));
    KepDebugPrint(BROX_DEBUG_ENGINE, "   PacketsReceived: %llu\n", count(BROX_STATISTIC_PACKETS_RECEIVED));
    KepDebugPrint(BROX_DEBUG_ENGINE, "   Verification Errors: %llu\n", count(BROX_STATISTIC_VERIFICATION_ERRORS));
    KepDebugPrint(BROX_DEBUG_ENGINE, "   Returning code 0x%08x - %s\n", Status, KepGetStatusCodeText(Status));
}

bool _BroxStartLockStepRun(BROX_ADAPTER_NODE *Node, const BROX_TXRX_PARAMETERS *Parameters, int32_t *StopFlag)
{
    if (!_BroxPollForValidLinkState(Node, StopFlag, 0, Parameters->IgnoreLinkStatus != 0)) {
        KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "Quitting because no valid link or loopback state.\n");
        return false;
    }
    _BroxDetermineAndRunTxRxCallback(Node);
    Node->TestProgress = BROX_LOCKSTEP_PROGRESS;
    return true;
}

void _BroxPrintTransmitFailure(uint32_t Queue, KEP_STATUS Status)
{
    KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "KepTransmitDataAndConfirm on queue %d failed code %08x, %s\n", Queue,
                  Status, KepGetStatusCodeText(Status));
}
