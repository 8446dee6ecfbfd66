// The generic engines in the shape of their hook slots.
#include "broxeng_slots.h"

#include "broxeng_feature.h"
#include "broxeng_lockstep.h"
#include "broxeng_responder.h"
#include "broxeng_txrx.h"

KEP_STATUS _BroxGenericTestTransmitHook(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters,
                                        KEP_LINK_SETTINGS *LinkSettings, const uint8_t *Data, uint16_t PayloadSize,
                                        uint32_t Count, int32_t *StopFlag)
{
    (void)Count;
    return _BroxGenericTestTransmit(Node, Parameters, LinkSettings, Data, PayloadSize, nullptr, StopFlag);
}

KEP_STATUS _BroxGenericTestReceiveHook(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters,
                                       KEP_LINK_SETTINGS *LinkSettings, uint16_t PayloadSize, uint32_t Count,
                                       int32_t *StopFlag)
{
    (void)Count;
    return _BroxGenericTestReceive(Node, Parameters, LinkSettings, PayloadSize, nullptr, StopFlag);
}

KEP_STATUS _BroxGenericTestTransmitToResponderHook(BROX_ADAPTER_NODE *Node, KEP_LINK_SETTINGS *LinkSettings,
                                                   BROX_TXRX_PARAMETERS *Parameters, uint32_t Value)
{
    (void)Value;
    int32_t stop = 0;
    return _BroxGenericTestTransmitToResponder(Node, LinkSettings, Parameters, &stop);
}

KEP_STATUS _BroxGenericTestReceiveCountHook(BROX_ADAPTER_NODE *Node, KEP_LINK_SETTINGS *LinkSettings,
                                            BROX_TXRX_PARAMETERS *Parameters, uint32_t Value)
{
    (void)Value;
    int32_t stop = 0;
    return _BroxGenericTestReceiveCount(Node, LinkSettings, Parameters, &stop);
}

KEP_STATUS _BroxGenericTestTransmitAndReceiveHook(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters,
                                                  KEP_LINK_SETTINGS *LinkSettings, const uint8_t *Destination,
                                                  uint16_t PayloadSize, uint32_t Count, int32_t *StopFlag)
{
    (void)Count;
    return _BroxGenericTestTransmitAndReceive(Node, Parameters, LinkSettings, Destination, PayloadSize, nullptr,
                                              StopFlag);
}

KEP_STATUS _BroxGenericTestSenderHook(BROX_ADAPTER_NODE *Node, uint32_t Value, KEP_LINK_SETTINGS *LinkSettings,
                                      uint16_t PayloadSize, uint32_t Count, int32_t *StopFlag)
{
    (void)Count;
    return _BroxGenericTestSender(Node, Value, LinkSettings, PayloadSize, nullptr, StopFlag);
}

KEP_STATUS _BroxGenericTestTransmitAndReceiveLockStepHook(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters,
                                                          const uint8_t *Destination, uint16_t PayloadSize,
                                                          uint32_t Count, int32_t *StopFlag)
{
    (void)Count;
    return _BroxGenericTestTransmitAndReceiveLockStep(Node, Parameters, Destination, PayloadSize, nullptr, StopFlag);
}

KEP_STATUS _BroxGenericTestLoopbackDataHook(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters, uint32_t Value,
                                            int32_t *StopFlag)
{
    (void)Value;
    uint8_t destination[6] = {};
    return _BroxGenericTestLoopbackData(Node, Parameters, destination, StopFlag);
}

void _BroxInstallGenericTxRxTests(BROX_FUNCTION_TABLE *Functions)
{
    BROX_FUNCTION_TABLE &f = *Functions;
    f.FuncTransmitAndReceiveSamePacket = _BroxGenericTransmitAndReceiveSamePacket;
    f.FuncTransmitSamePacket = _BroxGenericTransmitSamePacket;
    f.FuncTestLink = _BroxGenericTestLink;
    f.FuncTestTransmit = _BroxGenericTestTransmitHook;
    f.FuncTestReceive = _BroxGenericTestReceiveHook;
    f.FuncTestTransmitToResponder = _BroxGenericTestTransmitToResponderHook;
    f.FuncTestReceiveCount = _BroxGenericTestReceiveCountHook;
    f.FuncTestTransmitAndReceive = _BroxGenericTestTransmitAndReceiveHook;
    f.FuncTestSender = _BroxGenericTestSenderHook;
    f.FuncTestTransmitAndReceiveLockStep = _BroxGenericTestTransmitAndReceiveLockStepHook;
    f.FuncTestLoopbackData = _BroxGenericTestLoopbackDataHook;
    f.FuncUpdateThroughput = _BroxGenericUpdateThroughput;
}
