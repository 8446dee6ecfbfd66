// The transmit/receive test entries that hand on to the family's hook:
// queues and link set up as the test needs, TestProgress around the hook.
#include "broxdiag_engine.h"
#include "broxentries.h"
#include "broxentries_frame.h"
#include "broxsupport.h"
#include "devicegen_i.h"
#include "keplink.h"
#include "kepos_memory.h"
#include "kepos_time.h"
#include "keptxrx.h"

namespace {

constexpr char kStopMissing[] = "Invalid parameter: Event is NULL\n";
constexpr char kNodeMissing[] = "Invalid parameter: pointer to adapter node is invalid\n";
// The packet format variant of packets read from a file.
constexpr uint32_t kPacketsFromFile = 3;
// How long the link gets after the adapter was started for the lock-step.
constexpr uint32_t kLinkSettleMs = 1500;

void SelectQueues(BROX_ADAPTER_NODE *Node, const BROX_TXRX_PARAMETERS &Parameters)
{
    (void)KepSetCurrentTxQueue(Node->AdapterHandle, Parameters.TxQueueNumber);
    (void)KepSetCurrentRxQueue(Node->AdapterHandle, Parameters.RxQueueNumber);
}

// The arguments check shared by the receive, payload and responder tests.
bool ArgumentsGiven(BROX_ADAPTER_NODE *Node, int32_t *StopFlag)
{
    if (StopFlag == nullptr) {
        KepDebugPrint(BROX_DEBUG_TEST_LINES, kStopMissing);
        return false;
    }
    if (Node == nullptr) {
        KepDebugPrint(BROX_DEBUG_TEST_LINES, kNodeMissing);
        return false;
    }
    return true;
}

}  // namespace

KEP_STATUS BroxTestSender(BROX_ADAPTER_NODE *Node, uint32_t Value, KEP_LINK_SETTINGS *LinkSettings,
                          uint32_t PayloadSize, uint32_t Count, int32_t *StopFlag)
{
    if (Node == nullptr) {
        KepDebugPrint(BROX_DEBUG_TEST_LINES, "Invalid parameter: Invalid Adapter Node\n");
        return KEP_INVALID_PARAMETER;
    }
    if (StopFlag == nullptr) {
        KepDebugPrint(BROX_DEBUG_TEST_LINES, kStopMissing);
        return KEP_INVALID_PARAMETER;
    }
    *StopFlag = 0;
    if (LinkSettings != nullptr) {
        (void)KepResetLink(Node->AdapterHandle, LinkSettings, nullptr);
    }
    return _BroxCallTestHook<&BROX_FUNCTION_TABLE::FuncTestSender>(Node, true, Value, LinkSettings,
                                                                   uint16_t(PayloadSize), Count, StopFlag);
}

KEP_STATUS BroxTestTransmitOnQueues(BROX_ADAPTER_NODE *Node, KEP_LINK_SETTINGS *LinkSettings, const uint8_t *Data,
                                    uint32_t PayloadSize, uint32_t Count, int32_t *StopFlag,
                                    BROX_TXRX_PARAMETERS Parameters)
{
    KepDebugPrint(BROX_DEBUG_PARAMETERS, "Entering BroxTestTransmit\n");
    if (BroxPacketPattern(Parameters.PacketFormat) == kPacketsFromFile && (Count == 0 || PayloadSize == 0)) {
        return KEP_INVALID_PARAMETER;
    }
    if (StopFlag == nullptr) {
        KepDebugPrint(BROX_DEBUG_TEST_LINES, kStopMissing);
        return KEP_INVALID_PARAMETER;
    }
    if (Node == nullptr) {
        KepDebugPrint(BROX_DEBUG_PARAMETERS, "Invalid parameter: Adapter node is invalid\n");
        return KEP_INVALID_PARAMETER;
    }
    KepDebugPrint(BROX_DEBUG_TEST_LINES, "Setting queues: TX Queue: %d, RX Queue: %d\n", Parameters.TxQueueNumber,
                  Parameters.RxQueueNumber);
    SelectQueues(Node, Parameters);
    (void)_BroxStartAdapterForTest(Node, &Parameters, LinkSettings, false);
    const KEP_STATUS status = _BroxCallTestHook<&BROX_FUNCTION_TABLE::FuncTestTransmit>(
        Node, true, &Parameters, LinkSettings, Data, uint16_t(PayloadSize), Count, StopFlag);
    KepDebugPrint(BROX_DEBUG_PARAMETERS, "Exiting BroxTestTransmitTest with code %08X\n", status);
    return status;
}

KEP_STATUS BroxTestTransmit(BROX_ADAPTER_NODE *Node, KEP_LINK_SETTINGS *LinkSettings, const char *PacketFile,
                            uint32_t Count, int32_t *StopFlag, BROX_TXRX_PARAMETERS Parameters)
{
    KepDebugPrint(BROX_DEBUG_PARAMETERS, "Entering BroxTestTransmit\n");
    if (StopFlag != nullptr) {
        *StopFlag = 0;
    }
    if (Node == nullptr || (Count == 0 && BroxPacketPattern(Parameters.PacketFormat) == kPacketsFromFile)) {
        return KEP_INVALID_PARAMETER;
    }
    // The packets go to the broadcast address, the engine's default.
    return _BroxCallTestHook<&BROX_FUNCTION_TABLE::FuncTestTransmitCustomBlast>(Node, true, &Parameters, LinkSettings,
                                                                               nullptr, PacketFile, StopFlag);
}

KEP_STATUS BroxTestReceive(BROX_ADAPTER_NODE *Node, KEP_LINK_SETTINGS *LinkSettings, uint32_t PayloadSize,
                           uint32_t Count, int32_t *StopFlag, BROX_TXRX_PARAMETERS Parameters)
{
    KepDebugPrint(BROX_DEBUG_TEST_LINES, "\nReceive Test Beginning\n");
    if (!ArgumentsGiven(Node, StopFlag)) {
        return KEP_INVALID_PARAMETER;
    }
    *StopFlag = 0;
    if (Parameters.DontResetAdapter == 0) {
        (void)KepResetAdapter(Node->AdapterHandle);
        if (LinkSettings != nullptr) {
            (void)KepResetLink(Node->AdapterHandle, LinkSettings, nullptr);
        }
    }
    (void)KepSetCurrentRxQueue(Node->AdapterHandle, Parameters.RxQueueNumber);
    const KEP_STATUS status = _BroxCallTestHook<&BROX_FUNCTION_TABLE::FuncTestReceive>(
        Node, true, &Parameters, LinkSettings, uint16_t(PayloadSize), Count, StopFlag);
    KepDebugPrint(BROX_DEBUG_TEST_LINES, "\nReceive Test ending returning %08X\n", status);
    return status;
}

KEP_STATUS BroxTestTransmitAndReceive(BROX_ADAPTER_NODE *Node, KEP_LINK_SETTINGS *LinkSettings,
                                      const uint8_t *Destination, uint32_t PayloadSize, uint32_t Count,
                                      int32_t *StopFlag, BROX_TXRX_PARAMETERS Parameters)
{
    KepDebugPrint(BROX_DEBUG_ENTRY_TRACE, "Entering %s\n", "BroxTestTransmitAndReceive");
    if (StopFlag == nullptr) {
        KepDebugPrint(BROX_DEBUG_ENTRY_TRACE, kStopMissing);
        return KEP_INVALID_PARAMETER;
    }
    if (Node == nullptr) {
        KepDebugPrint(BROX_DEBUG_TEST_LINES, kNodeMissing);
        return KEP_INVALID_PARAMETER;
    }
    *StopFlag = 0;
    SelectQueues(Node, Parameters);
    (void)_BroxStartAdapterForTest(Node, &Parameters, LinkSettings, true);
    const KEP_STATUS status = _BroxCallTestHook<&BROX_FUNCTION_TABLE::FuncTestTransmitAndReceive>(
        Node, true, &Parameters, LinkSettings, Destination, uint16_t(PayloadSize), Count, StopFlag);
    KepDebugPrint(BROX_DEBUG_ENTRY_TRACE, "Exiting %s\n", "BroxTestTransmitAndReceive");
    return status;
}

KEP_STATUS BroxTestTransmitAndReceiveLockStep(BROX_ADAPTER_NODE *Node, const uint8_t *Destination,
                                              uint32_t PayloadSize, uint32_t Count, int32_t *StopFlag,
                                              BROX_TXRX_PARAMETERS Parameters)
{
    if (Node == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    SelectQueues(Node, Parameters);
    (void)_BroxStartAdapterForTest(Node, &Parameters, nullptr, true);
    return _BroxCallTestHook<&BROX_FUNCTION_TABLE::FuncTestTransmitAndReceiveLockStep>(
        Node, true, &Parameters, Destination, uint16_t(PayloadSize), Count, StopFlag);
}

KEP_STATUS BroxTestLockStepAfterLink(BROX_ADAPTER_NODE *Node, KEP_LINK_SETTINGS *LinkSettings,
                                     const uint8_t *Destination, uint32_t PayloadSize, uint32_t Count,
                                     int32_t *StopFlag, BROX_TXRX_PARAMETERS Parameters)
{
    if (Node == nullptr || StopFlag == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    *StopFlag = 0;
    (void)_BroxStartAdapterForTest(Node, &Parameters, LinkSettings, true);
    if (Parameters.ClearStatsCounts != 0) {
        (void)BroxClearStatistics(Node);
    }
    KepDelayMilliseconds(kLinkSettleMs);
    KEP_STATUS status = KEP_STATUS_NO_LINK;
    if (_BroxPollForValidLinkState(Node, StopFlag, 0, Parameters.IgnoreLinkStatus != 0)) {
        Node->TestProgress = 1;
        do {
            status = _BroxCallTestHook<&BROX_FUNCTION_TABLE::FuncTestTransmitAndReceiveLockStep>(
                Node, false, &Parameters, Destination, uint16_t(PayloadSize), Count, StopFlag);
        } while (status == BROX_STATUS_EXPECTED_PACKET_NOT_RECEIVED && Parameters.ContinueOnMissingPacket != 0 &&
                 !BroxStopRequested(StopFlag));
        Node->TestProgress = 0;
    }
    // A test the caller stopped did what it was asked to.
    return BroxStopRequested(StopFlag) ? KEP_SUCCESS : status;
}

KEP_STATUS BroxTestTransmitAndReceivePayload(BROX_ADAPTER_NODE *Node, uint32_t Value, int32_t *StopFlag,
                                             BROX_TXRX_PARAMETERS Parameters)
{
    KepDebugPrint(BROX_DEBUG_TEST_LINES, "\nTransmit / Receive with Payload Test Beginning\n");
    if (!ArgumentsGiven(Node, StopFlag)) {
        return KEP_INVALID_PARAMETER;
    }
    *StopFlag = 0;
    SelectQueues(Node, Parameters);
    const KEP_STATUS status = _BroxCallTestHook<&BROX_FUNCTION_TABLE::FuncTestLoopbackData>(Node, true, &Parameters,
                                                                                           Value, StopFlag);
    KepDebugPrint(BROX_DEBUG_TEST_LINES, "\nTransmit / Receive with Payload Test Ended with code: 0x%08x\n", status);
    return status;
}

KEP_STATUS BroxTestResponder(BROX_ADAPTER_NODE *Node, uint32_t Value, int32_t *StopFlag,
                             BROX_TXRX_PARAMETERS Parameters)
{
    KepDebugPrint(BROX_DEBUG_TEST_LINES, "\nResponder Test Beginning\n");
    if (!ArgumentsGiven(Node, StopFlag)) {
        return KEP_INVALID_PARAMETER;
    }
    SelectQueues(Node, Parameters);
    const KEP_STATUS status =
        _BroxCallTestHook<&BROX_FUNCTION_TABLE::FuncTestResponder>(Node, false, &Parameters, Value, StopFlag);
    KepDebugPrint(BROX_DEBUG_TEST_LINES, "\nResponder Test Ended with code: %08x\n", status);
    return status;
}

namespace {

// The speed codes of the tests at a given speed.
constexpr uint32_t k10Half = 0x1;
constexpr uint32_t k10Full = 0x2;
constexpr uint32_t k100Half = 0x4;
constexpr uint32_t k100Full = 0x8;
constexpr uint32_t k1000Half = 0x10;
constexpr uint32_t k1000Full = 0x20;
constexpr uint32_t k2500Full = 0x400;

// Link settings and parameters of the transmit side at a speed.
void SetTransmitAtSpeed(uint32_t Code, KEP_LINK_SETTINGS *Settings, BROX_TXRX_PARAMETERS *Parameters)
{
    Parameters->PacketSize = 1024;
    Parameters->PacketFormat = 0xFF010001u;
    Parameters->GenerateRandomPacketData = 1;
    switch (Code) {
    case k10Half:
    case k10Full:
        Parameters->PacketPacingMicrosecondValue = 500;
        Settings->AutoNegEnabled = 0;
        Settings->AutoNegAdvertisedSpeedDuplex = Code;
        Settings->ForcedSpeedDuplex = Code;
        break;
    case k100Half:
    case k100Full:
    case k1000Full:
    case k2500Full:
        Parameters->PacketPacingMicrosecondValue = Code == k100Half || Code == k100Full ? 300 : 2;
        Settings->AutoNegEnabled = 1;
        Settings->AutoNegAdvertisedSpeedDuplex = Code;
        break;
    default:
        Settings->AutoNegEnabled = 1;
        Settings->ForcedSpeedDuplex = 0;
        break;
    }
}

// Link settings of the receive side at a speed.
void SetReceiveAtSpeed(uint32_t Code, KEP_LINK_SETTINGS *Settings)
{
    uint32_t advertised = 0;
    Settings->AutoNegEnabled = 1;
    switch (Code) {
    case k10Half:
    case k10Full:
        Settings->AutoNegEnabled = 0;
        advertised = Code;
        break;
    case k100Half:
    case k100Full:
        advertised = k100Half;
        break;
    case k1000Half:
    case k1000Full:
        advertised = k1000Full;
        break;
    case k2500Full:
        advertised = k2500Full;
        break;
    default:
        break;
    }
    if (advertised != 0) {
        Settings->AutoNegAdvertisedSpeedDuplex = advertised;
    }
    Settings->ForcedSpeedDuplex = advertised;
}

template <auto Member>
KEP_STATUS RunAtSpeed(BROX_ADAPTER_NODE *Node, uint32_t SpeedCode, uint64_t PacketCount, uint32_t Value,
                      bool Transmit)
{
    if (Node == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    KEP_LINK_SETTINGS settings = {};
    (void)KepGetLinkSettings(Node->AdapterHandle, &settings);
    (void)KepResetAdapter(Node->AdapterHandle);
    BROX_TXRX_PARAMETERS *parameters = BroxAllocateTxrxParameters(0);
    if (parameters == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    if (Transmit) {
        parameters->PacketsToSend = PacketCount;
        SetTransmitAtSpeed(SpeedCode, &settings, parameters);
    } else {
        parameters->PacketsToReceive = PacketCount;
        SetReceiveAtSpeed(SpeedCode, &settings);
    }
    const KEP_STATUS status = _BroxCallTestHook<Member>(Node, true, &settings, parameters, Value);
    KEP_FREE(parameters);
    return status;
}

}  // namespace

KEP_STATUS BroxTestTransmitToResponderAtSpeed(BROX_ADAPTER_NODE *Node, uint32_t SpeedCode, uint64_t PacketCount,
                                              uint32_t Value)
{
    return RunAtSpeed<&BROX_FUNCTION_TABLE::FuncTestTransmitToResponder>(Node, SpeedCode, PacketCount, Value, true);
}

KEP_STATUS BroxTestReceiveCountAtSpeed(BROX_ADAPTER_NODE *Node, uint32_t SpeedCode, uint64_t PacketCount,
                                       uint32_t Value)
{
    return RunAtSpeed<&BROX_FUNCTION_TABLE::FuncTestReceiveCount>(Node, SpeedCode, PacketCount, Value, false);
}
