// The engines that play both ends of a cable: the dual-adapter test sends
// from one node, echoes on the other and checks what comes back; the peer
// test repeats it at every link speed both adapters support.
#pragma once

#include <cstdint>

#include "broxdiag_engine.h"

// The speeds of the peer test, slowest first: the capability bit (also the
// advertised speed and the link state's speed word), the packets sent, the
// test progress code while testing it, and the text printed when both
// adapters support it.
struct BROX_PEER_SPEED {
    uint32_t Bit;
    uint64_t Packets;
    int32_t Progress;
    const char *Text;
};
#define BROX_PEER_SPEED_COUNT 12u
extern const BROX_PEER_SPEED kBroxPeerSpeeds[BROX_PEER_SPEED_COUNT];

[[nodiscard]] KEP_STATUS _BroxGenericTestDualAdapterSenderResponder(BROX_ADAPTER_NODE *Sender,
                                                                    BROX_ADAPTER_NODE *Responder,
                                                                    BROX_TXRX_PARAMETERS *Parameters,
                                                                    KEP_LINK_SETTINGS *LinkSettings,
                                                                    uint32_t PacketSize, const uint8_t *Payload,
                                                                    int32_t *StopFlag);
bool _BroxResetAndLinkBothAdapters(BROX_ADAPTER_NODE *Sender, BROX_ADAPTER_NODE *Responder,
                                   KEP_LINK_SETTINGS *LinkSettings, int32_t *StopFlag);
[[nodiscard]] KEP_STATUS _BroxGenericTestPeerSenderResponder(BROX_ADAPTER_NODE *Sender, BROX_ADAPTER_NODE *Responder,
                                                             BROX_TXRX_PARAMETERS *Parameters, int32_t *StopFlag);
