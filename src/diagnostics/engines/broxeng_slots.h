// The generic engines in the shape of their hook slots: the transmit,
// receive, transmit-and-receive, at-speed, sender, lock-step and
// loopback-data slots hand the engines arguments in another order or of
// another kind than the engines take. Each routine here takes its slot's
// arguments and calls its engine: an argument the engine ignores gets the
// slot's neighbour, a packet count or word that stands where the engine
// wants a payload gets no payload (the engine's own pattern), and the
// at-speed slots, which pass no stop flag, give their engines one of their
// own that the engine itself raises when its packets are done.
#pragma once

#include <cstdint>

#include "broxapi.h"
#include "broxtxrx_parameters.h"
#include "kepstatus.h"

KEP_STATUS _BroxGenericTestTransmitHook(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters,
                                        KEP_LINK_SETTINGS *LinkSettings, const uint8_t *Data, uint16_t PayloadSize,
                                        uint32_t Count, int32_t *StopFlag);
KEP_STATUS _BroxGenericTestReceiveHook(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters,
                                       KEP_LINK_SETTINGS *LinkSettings, uint16_t PayloadSize, uint32_t Count,
                                       int32_t *StopFlag);
KEP_STATUS _BroxGenericTestTransmitToResponderHook(BROX_ADAPTER_NODE *Node, KEP_LINK_SETTINGS *LinkSettings,
                                                   BROX_TXRX_PARAMETERS *Parameters, uint32_t Value);
KEP_STATUS _BroxGenericTestReceiveCountHook(BROX_ADAPTER_NODE *Node, KEP_LINK_SETTINGS *LinkSettings,
                                            BROX_TXRX_PARAMETERS *Parameters, uint32_t Value);
KEP_STATUS _BroxGenericTestTransmitAndReceiveHook(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters,
                                                  KEP_LINK_SETTINGS *LinkSettings, const uint8_t *Destination,
                                                  uint16_t PayloadSize, uint32_t Count, int32_t *StopFlag);
// The sender test: Value is the packet count of the engine.
KEP_STATUS _BroxGenericTestSenderHook(BROX_ADAPTER_NODE *Node, uint32_t Value, KEP_LINK_SETTINGS *LinkSettings,
                                      uint16_t PayloadSize, uint32_t Count, int32_t *StopFlag);
KEP_STATUS _BroxGenericTestTransmitAndReceiveLockStepHook(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters,
                                                          const uint8_t *Destination, uint16_t PayloadSize,
                                                          uint32_t Count, int32_t *StopFlag);
// The loopback-data test: the engine writes its destination into a record
// of its own here (Value unused).
KEP_STATUS _BroxGenericTestLoopbackDataHook(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters, uint32_t Value,
                                            int32_t *StopFlag);

// Installs the generic engines the 1-, 10- and 40-gigabit tables share: the
// same-packet loops (3, 4), the link, transmit, receive, at-speed,
// transmit-and-receive and sender tests (27, 28, 30 to 34), the lock-step
// and loopback-data tests (39, 40) and the throughput update (77).
void _BroxInstallGenericTxRxTests(BROX_FUNCTION_TABLE *Functions);
