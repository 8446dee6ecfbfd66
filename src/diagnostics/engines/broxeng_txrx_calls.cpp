// The family hooks that other engines reach through the test engine.
#include "broxeng_txrx.h"

KEP_STATUS BroxCallLoopbackHook(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters,
                                KEP_LINK_SETTINGS *LinkSettings, uint32_t PacketSize, const uint8_t *PacketData,
                                int32_t *StopFlag)
{
    if (Node == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    if (Node->Functions.FuncLoopback == nullptr) {
        return BROX_EMPTY_FuncLoopback;
    }
    return Node->Functions.FuncLoopback(Node, Parameters, LinkSettings, static_cast<uint16_t>(PacketSize), PacketData,
                                        StopFlag);
}

KEP_STATUS BroxCallTransmitAndReceiveSlot(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters,
                                          const uint8_t *Destination, uint32_t Size, const uint8_t *Payload,
                                          int32_t *StopFlag)
{
    if (Node == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    if (Node->Functions.FuncTransmitAndReceiveSamePacket == nullptr) {
        return BROX_EMPTY_FuncTransmitAndReceiveSamePacket;
    }
    return Node->Functions.FuncTransmitAndReceiveSamePacket(Node, Parameters, Destination, Size, Payload, StopFlag);
}

KEP_STATUS BroxCallExternalLoopbackSetup(BROX_ADAPTER_NODE *Node, uint32_t Argument, BROX_TXRX_PARAMETERS *Parameters)
{
    if (Node == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    if (Node->Functions.FuncSetupExternalLoopback == nullptr) {
        return BROX_EMPTY_FuncSetupExternalLoopback;
    }
    return Node->Functions.FuncSetupExternalLoopback(Node, Argument, Parameters);
}
