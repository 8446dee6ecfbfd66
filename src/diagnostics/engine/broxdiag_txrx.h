// The packet send and receive primitives every transmit/receive engine
// shares: the queue of the next packet, sending and counting one packet,
// waiting for and receiving one, the address check, the compare, the
// payload CRC, VLAN tags and the IPsec security association.
#pragma once

#include <cstdint>

#include "broxdiag_engine.h"
#include "kepoffload.h"

// The transmit options word: the engines start it at 1; bit 2 asks for a
// VLAN tag insert, bits 16-31 carry the tag.
#define BROX_TX_OPTIONS_DEFAULT 0x1u
#define BROX_TX_OPTIONS_INSERT_VLAN 0x4u
#define BROX_TX_OPTIONS_TAG_SHIFT 16u
// The receive descriptor word a receive call returns: end of packet, CRC
// error, and the stripped tag in bits 16-31.
#define BROX_RX_DESCRIPTOR_END_OF_PACKET 0x1u
#define BROX_RX_DESCRIPTOR_CRC_ERROR 0x2u

// Queue numbers meaning "every queue in turn", and packet counts meaning
// "no limit".
#define BROX_EVERY_QUEUE 0xFFFFFFFFu
#define BROX_NO_PACKET_LIMIT 0xFFFFFFFFu

// The bytes of a test packet the data compare skips (addresses, type and
// the test header), and where the payload CRC sits.
#define BROX_PACKET_COMPARE_START 44u
#define BROX_PAYLOAD_CRC_OFFSET 44u
// Packet formats above this carry a payload CRC.
#define BROX_PACKET_FORMAT_LAST_WITHOUT_CRC 0xFF01FFFFull

// The wait every caller gives the receive poll.
#define BROX_RECEIVE_POLL_TIMEOUT 200u
// The confirmation wait of a confirmed transmit.
#define BROX_CONFIRM_WAIT 500u

// Offload mode bits of EnableOffloads.
#define BROX_OFFLOAD_SEGMENTATION KEP_OFFLOAD_SEGMENTATION
#define BROX_OFFLOAD_RESPONDER_RECEIVE 0x4000u
#define BROX_OFFLOAD_IPSEC KEP_OFFLOAD_IPSEC
// The packet format word of an IPsec packet (its low 16 bits kept).
#define BROX_PACKET_FORMAT_IPSEC 0xFF210000ull

void _BroxSelectTestQueue(BROX_ADAPTER_NODE *Node, const BROX_TXRX_PARAMETERS *Parameters, bool Transmit);
[[nodiscard]] KEP_STATUS _BroxSendOnePacket(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters, uint32_t Queue,
                                            uint8_t *Packet, uint32_t Length, uint32_t *TransmitOptions);
[[nodiscard]] KEP_STATUS _BroxCountTransmittedPacket(BROX_ADAPTER_NODE *Node, const BROX_TXRX_PARAMETERS *Parameters);
uint32_t _BroxPollForReceivedPackets(BROX_ADAPTER_NODE *Node, uint32_t Queue, uint32_t Timeout);
[[nodiscard]] KEP_STATUS _BroxPollForAndReceivePacket(BROX_ADAPTER_NODE *Node, const BROX_TXRX_PARAMETERS *Parameters,
                                                      uint32_t Queue, uint8_t *Buffer, uint32_t *Length,
                                                      int32_t *StopFlag, uint32_t *DescriptorWord);
bool _BroxCheckPacketAddresses(BROX_ADAPTER_NODE *Node, const uint8_t *Packet, const BROX_TXRX_PARAMETERS *Parameters,
                               uint32_t Queue);
bool _BroxCheckReceivedPacketAddress(BROX_ADAPTER_NODE *Node, const uint8_t *Packet,
                                     const BROX_TXRX_PARAMETERS *Parameters);
bool _BroxComparePacketData(BROX_ADAPTER_NODE *Node, const uint8_t *First, uint32_t FirstLength, const uint8_t *Second,
                            uint32_t SecondLength, uint32_t Percentage);
bool _BroxComparePacket(BROX_ADAPTER_NODE *Node, const uint8_t *First, uint32_t FirstLength, const uint8_t *Second,
                        uint32_t SecondLength);
bool _BroxComparePacketSegment(BROX_ADAPTER_NODE *Node, const uint8_t *First, uint32_t FirstLength,
                               const uint8_t *Second, uint32_t SecondLength);
bool _BroxComparePacketDataFromOffset(BROX_ADAPTER_NODE *Node, const uint8_t *First, uint32_t FirstLength,
                                      const uint8_t *Second, uint32_t SecondLength, uint32_t StartOffset);
bool _BroxCheckPacketDataCrc(BROX_ADAPTER_NODE *Node, uint64_t PacketFormat, const uint8_t *Packet, uint32_t Length,
                             const uint8_t *Unused);
bool _BroxValidateReceivedPacket(BROX_ADAPTER_NODE *Node, const BROX_TXRX_PARAMETERS *Parameters, const uint8_t *Packet,
                                 uint32_t Length, const uint8_t *Expected, uint32_t ExpectedLength);
[[nodiscard]] KEP_STATUS _BroxSelectNextVlanTag(BROX_ADAPTER_NODE *Node, const BROX_TXRX_PARAMETERS *Parameters,
                                                uint32_t *TransmitOptions, uint32_t *VlanId);
[[nodiscard]] KEP_STATUS _BroxCheckReceivedVlanTag(BROX_ADAPTER_NODE *Node, const BROX_TXRX_PARAMETERS *Parameters,
                                                   uint32_t SentOptions, uint32_t ReceivedDescriptor, uint32_t VlanId,
                                                   KEP_STATUS ReceiveStatus);
[[nodiscard]] KEP_STATUS _BroXsetIpSec(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters, uint32_t PacketIndex);

// Test support: the program-wide queue rotation counters back at 0.
void _BroxResetQueueRotationForTest(void);
