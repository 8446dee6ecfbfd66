// The diagnostics library's smaller services on an adapter node, for its
// callers and its own tests: the test statistics, parameter records, test
// packets built from a parameter record, and the link wait.
#pragma once

#include <cstdint>

#include "broxapi.h"
#include "broxtxrx_parameters.h"
#include "kepstatus.h"

// The packet format of a preset parameter record: type 2 with pattern 0.
#define BROX_PRESET_PACKET_FORMAT 0xFF020000ull
// Every custom packet format carries these bits above its type and variant.
#define BROX_CUSTOM_PACKET_FORMAT_BITS 0xFF000000ull
// The most user payload a built test packet takes.
#define BROX_MAX_TEST_PAYLOAD 16384u

// Zeroes the node's test counters, the adapter's statistics and the per-queue
// received counts (their in-use marks stay); 1 for a null node.
KEP_STATUS BroxClearStatistics(BROX_ADAPTER_NODE *Node);

// A zero-filled parameter record, or null; a preset record clears the
// statistics at start and sends type-2 packets. Freed with KepFreeMemory.
BROX_TXRX_PARAMETERS *BroxAllocateTxrxParameters(uint8_t Preset);

// Builds the test packet the parameters describe into Buffer and returns its
// length; 0 when the node, the parameters or the buffer is null. A null
// destination is the broadcast address; the payload is capped at 16,384 bytes.
uint32_t BroxBuildTransmitPacket(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters,
                                 const uint8_t *Destination, uint32_t PayloadSize, const uint8_t *Payload,
                                 uint8_t *Buffer);

// Builds a packet of one type and variant of the given size into Buffer with
// a preset record of its own; 0 when the node or the buffer is null or no
// record can be had.
uint32_t BroxBuildCustomPacket(BROX_ADAPTER_NODE *Node, const uint8_t *Destination, uint32_t PacketType,
                               uint32_t PacketVariant, uint32_t PacketSize, const uint8_t *Payload,
                               uint32_t PayloadSize, uint8_t *Buffer);

// True when the node's link became valid within the time-out; false for a
// null node.
bool BroxPollForValidLinkState(BROX_ADAPTER_NODE *Node, int32_t *StopFlag, uint32_t TimeoutMilliseconds);

// The packet-by-type builders' name for BroxBuildCustomPacket, with the
// variant called the payload pattern.
uint32_t _BroxBuildCustomPacket(BROX_ADAPTER_NODE *Node, const uint8_t *Destination, uint32_t PacketType,
                                uint32_t Pattern, uint32_t PacketSize, const uint8_t *UserData,
                                uint32_t UserDataLength, uint8_t *Buffer);
