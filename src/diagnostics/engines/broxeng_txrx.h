// The single-adapter transmit and receive engines: the link test, transmit
// only (packet by packet or the same packet from a loaded ring), receive
// only, receive count, transmit and receive together (in one loop or as two
// threads) and the loopback-data test; and the calls into the family hooks
// that other engines use.
#pragma once

#include <cstdint>

#include "broxapi.h"
#include "broxtxrx_parameters.h"
#include "kepos_thread.h"
#include "kepstatus.h"

// The packet format word's variant (low 16 bits) that asks for the family's
// same-packet road, and the two formats that mean random packet data.
#define BROX_FORMAT_VARIANT_SAME_PACKET 2u
#define BROX_FORMAT_VARIANT_RANDOM 1u
// The variant whose payloads the custom blast reads from a packet file.
#define BROX_FORMAT_VARIANT_FROM_FILE 3u
#define BROX_FORMAT_RANDOM_DATA_A 0xFF010001ull
#define BROX_FORMAT_RANDOM_DATA_B 0xFF020001ull
// The 802.3 frame whose type field carries its length, of the loopback-data test.
#define BROX_FORMAT_LENGTH_FRAME 0xFF010000ull
// Offload bits that still let the transmit test use the same-packet road.
#define BROX_OFFLOADS_SAME_PACKET_ALLOWED 0x70000000u

// The buffers every engine allocates for a packet or a received frame.
#define BROX_ENGINE_BUFFER_SIZE 16384u

// One half of a transmit-and-receive test run as a thread: what it works
// on and the status it leaves.
typedef struct {
    BROX_ADAPTER_NODE *Node;
    BROX_TXRX_PARAMETERS *Parameters;
    uint8_t *Packet;
    uint32_t PacketLength;
    uint8_t *ReceiveBuffer;
    const uint8_t *Expected;
    uint32_t ExpectedLength;
    const uint8_t *Destination;
    uint32_t Size;
    const uint8_t *Payload;
    uint64_t Remaining;   // packets left to send (limited runs)
    uint32_t PerCall;     // packets handed to the hardware per call
    uint64_t SentAtStart;
    int32_t *StopFlag;
    KEP_THREAD Thread;
    KEP_STATUS Result;
} BROX_TXRX_THREAD_CONTEXT;

KEP_STATUS _BroxGenericTestLink(BROX_ADAPTER_NODE *Node, int32_t *StopFlag);

KEP_STATUS _BroxGenericTestTransmit(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters, void *Unused,
                                    const uint8_t *Destination, uint32_t Size, const uint8_t *Payload,
                                    int32_t *StopFlag);
KEP_STATUS _BroxTransmit(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters, const uint8_t *Destination,
                         uint32_t Size, const uint8_t *Payload, int32_t *StopFlag);
KEP_STATUS _BroxGenericTransmitSamePacket(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters,
                                          const uint8_t *Destination, uint32_t Size, const uint8_t *Payload,
                                          int32_t *StopFlag);

// The custom blast test: the packets built once and loaded into the blast
// rings of every queue, then the family's blast loop; and that loop, which
// re-arms each queue's ring until stopped, counting what the hardware took.
KEP_STATUS _BroxGenericTestCustomBlast(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters,
                                       KEP_LINK_SETTINGS *LinkSettings, const uint8_t *Destination,
                                       const char *PacketFile, int32_t *StopFlag);
KEP_STATUS _BroxCustomBlastTransmit(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters,
                                    const uint8_t *Destination, int32_t *StopFlag);

KEP_STATUS _BroxGenericTestReceive(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters, void *Unused,
                                   uint32_t Size, const uint8_t *Payload, int32_t *StopFlag);
KEP_STATUS _BroxReceive(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters, uint32_t Size,
                        const uint8_t *Payload, int32_t *StopFlag);
KEP_STATUS _BroxGenericTestReceiveCount(BROX_ADAPTER_NODE *Node, KEP_LINK_SETTINGS *LinkSettings,
                                        BROX_TXRX_PARAMETERS *Parameters, int32_t *StopFlag);

KEP_STATUS _BroxGenericTestTransmitAndReceive(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters, void *Unused,
                                              const uint8_t *Destination, uint32_t Size, const uint8_t *Payload,
                                              int32_t *StopFlag);
KEP_STATUS _BroxGenericTransmitAndReceiveSamePacket(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters,
                                                    const uint8_t *Destination, uint32_t Size,
                                                    const uint8_t *Payload, int32_t *StopFlag);
KEP_STATUS _BroxTransmitAndReceiveRandom(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters,
                                         const uint8_t *Destination, uint32_t Size, const uint8_t *Payload,
                                         int32_t *StopFlag);
// Thread routines; each leaves its status in the context.
void _BroxTransmitThread(void *Context);
void _BroxTransmitRandomThread(void *Context);
void _BroxReceiveThread(void *Context);

KEP_STATUS _BroxGenericTestLoopbackData(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters,
                                        uint8_t *Destination, int32_t *StopFlag);

// The family hooks other engines call: 1 for a null node, "not
// implemented" for an empty slot.
KEP_STATUS BroxCallLoopbackHook(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters,
                                KEP_LINK_SETTINGS *LinkSettings, uint32_t PacketSize, const uint8_t *PacketData,
                                int32_t *StopFlag);
KEP_STATUS BroxCallTransmitAndReceiveSlot(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters,
                                          const uint8_t *Destination, uint32_t Size, const uint8_t *Payload,
                                          int32_t *StopFlag);
KEP_STATUS BroxCallExternalLoopbackSetup(BROX_ADAPTER_NODE *Node, uint32_t Argument, BROX_TXRX_PARAMETERS *Parameters);
