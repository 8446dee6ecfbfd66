// The responder protocol: the 100-byte control packet, the responder that
// echoes every test packet and obeys the control commands, the discovery
// of a responder by broadcast, and the sender tests that judge the link by
// the echoes that come back.
#pragma once

#include <cstdint>

#include "broxdiag_engine.h"

// The control packet: destination, source, the length 100 in host byte
// order, "BROX COMMAND", the command code and 70 bytes of data.
#define BROX_CONTROL_PACKET_SIZE 100u
#define BROX_CONTROL_DATA_OFFSET 30u
#define BROX_CONTROL_DATA_SIZE 70u
// Command codes.
#define BROX_COMMAND_RESET_ADAPTER 1u
#define BROX_COMMAND_STOP 3u
#define BROX_COMMAND_CLEAR_STATISTICS 4u
#define BROX_COMMAND_START_SENDING 5u
#define BROX_COMMAND_STATISTICS 6u
// The statistics summary a statistics reply carries.
#define BROX_STATISTICS_SUMMARY_SIZE 48u
#define BROX_STATISTICS_SUMMARY_COUNTERS 6u
// The packet format of the protocol's test packets (command packets).
#define BROX_RESPONDER_PACKET_FORMAT 0xFF020000ull
// The broadcast address discovery and the packet-count tests send to.
inline constexpr uint8_t kBroxBroadcastMac[6] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
// The stop flag while a test waits for link, and once packets flow.
#define BROX_STOP_FLAG_WAITING_FOR_LINK 3
#define BROX_STOP_FLAG_RUNNING 4

[[nodiscard]] KEP_STATUS _BroxSendCommandPacket(BROX_ADAPTER_NODE *Node, const uint8_t *Destination, uint32_t Command,
                                                const void *Data, uint32_t DataSize);
bool _BroxIsResponderReply(const uint8_t *Packet);

// The responder loop on an adapter already prepared.
[[nodiscard]] KEP_STATUS _BroxGenericResponder(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters,
                                               int32_t *StopFlag);
// The same on the adapter the test prepares and stops.
[[nodiscard]] KEP_STATUS _BroxGenericTestResponder(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters,
                                                   KEP_LINK_SETTINGS *LinkSettings, int32_t *StopFlag);
// The same in the responder test's hook slot (Value unused: the adapter
// is started with its current link settings).
[[nodiscard]] KEP_STATUS _BroxGenericTestResponderHook(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters,
                                                       uint32_t Value, int32_t *StopFlag);
// One pass of the responder over the packets waiting now (the loop's
// body): echoes them and obeys the control packets among them. Buffer
// holds BROX_RESPONDER_BUFFER_SIZE bytes. False when the receive queue's
// resources cannot be read (the responder then ends with
// BROX_STATUS_TRANSMIT_FAILURE).
#define BROX_RESPONDER_BUFFER_SIZE 16392u
bool _BroxServeWaitingPackets(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters, uint8_t *Buffer,
                              int32_t *StopFlag);

[[nodiscard]] KEP_STATUS _BroxDetermineSenderResults(BROX_ADAPTER_NODE *Node);
[[nodiscard]] KEP_STATUS _BroxSendToFindResponder(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters,
                                                  const uint8_t *Destination, uint8_t *ResponderMac,
                                                  int32_t *StopFlag);
[[nodiscard]] KEP_STATUS _BroxFindResponder(BROX_ADAPTER_NODE *Node, uint8_t *ResponderMac,
                                            KEP_LINK_SETTINGS *LinkSettings, int32_t *StopFlag);
[[nodiscard]] KEP_STATUS _BroxTransmitToResponder(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters,
                                                  const uint8_t *ResponderMac, uint32_t PacketSize,
                                                  const uint8_t *Payload, int32_t *StopFlag);
[[nodiscard]] KEP_STATUS _BroxGenericTestSender(BROX_ADAPTER_NODE *Node, uint64_t PacketCount,
                                                KEP_LINK_SETTINGS *LinkSettings, uint32_t PacketSize,
                                                const uint8_t *Payload, int32_t *StopFlag);
[[nodiscard]] KEP_STATUS _BroxRunSenderLockStep(BROX_ADAPTER_NODE *Node, uint64_t PacketCount, uint32_t PacketSize,
                                                const uint8_t *Payload, uint64_t PacketFormat,
                                                const uint8_t *Destination, int32_t *StopFlag);
[[nodiscard]] KEP_STATUS _BroxGenericTestSenderLockStep(BROX_ADAPTER_NODE *Node, uint64_t PacketCount,
                                                        KEP_LINK_SETTINGS *LinkSettings, uint32_t PacketSize,
                                                        const uint8_t *Payload, uint64_t PacketFormat,
                                                        int32_t *StopFlag);

// The packet-count tests: a transmit to the responder at the broadcast
// address; a receiver that asks a sender for PacketsToReceive packets
// with the start command and counts them; and the sender that waits for
// that command, sends the packets and closes with the stop command.
[[nodiscard]] KEP_STATUS _BroxGenericTestTransmitToResponder(BROX_ADAPTER_NODE *Node, KEP_LINK_SETTINGS *LinkSettings,
                                                             BROX_TXRX_PARAMETERS *Parameters, int32_t *StopFlag);
[[nodiscard]] KEP_STATUS _BroxGenericTestReceiveFromSender(BROX_ADAPTER_NODE *Node, KEP_LINK_SETTINGS *LinkSettings,
                                                           BROX_TXRX_PARAMETERS *Parameters, int32_t *StopFlag,
                                                           uint64_t *Summary);
[[nodiscard]] KEP_STATUS _BroxGenericTestSendToReceiver(BROX_ADAPTER_NODE *Node, KEP_LINK_SETTINGS *LinkSettings,
                                                        BROX_TXRX_PARAMETERS *Parameters, int32_t *StopFlag);
